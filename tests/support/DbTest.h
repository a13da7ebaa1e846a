#pragma once
// Database tests run on both engines.  A test derived from DbTest gets a fresh ERP
// database with the whole schema and no rows (SQLite always; PostgreSQL when
// ZELTA_TEST_PG holds a libpq connection string, which scripts/test always sets),
// adopted as the library's connection "Data_Base" the way DBSync adopts the host's.
//
//   class MyTest : public zelta::test::DbTest {};
//   TEST_P(MyTest, Something) { exec("INSERT ..."); ... }
//   ZELTA_DB_TEST_SUITE(MyTest);

#include "ErpDatabase.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace zelta::test {

/// A fresh database of one engine, dropped (PostgreSQL) or deleted (SQLite) when destroyed.
class TestDatabase {
public:
    explicit TestDatabase(erp::Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    erp::Engine engine() const { return engine_; }
    QSqlDatabase& db() { return db_; }
    const QString& connectionName() const { return connectionName_; }
    /// Where the database lives (a folder or a libpq string): open a second connection with it.
    const erp::Location& location() const { return location_; }

private:
    erp::Engine engine_;
    QString connectionName_;
    erp::Location location_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString pgName_;
    QSqlDatabase db_;
};

/// True when the PostgreSQL tests can run.
bool postgresAvailable();

class DbTest : public ::testing::TestWithParam<erp::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase& db() { return database_->db(); }
    TestDatabase& database() { return *database_; }
    bool postgres() const { return GetParam() == erp::Engine::Postgres; }
    /// Runs one statement (fixture set-up), failing the test on error.
    void exec(const QString& sql);
    /// First column of the first row of a query.
    QVariant scalar(const QString& sql);

private:
    std::unique_ptr<TestDatabase> database_;
};

std::string engineName(const ::testing::TestParamInfo<erp::Engine>& info);

} // namespace zelta::test

#define ZELTA_DB_TEST_SUITE(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(erp::Engine::Sqlite, erp::Engine::Postgres),  \
                             ::zelta::test::engineName)
