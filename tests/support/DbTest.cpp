/*
 * Gives each database test its own copy of a schema that is migrated once per process and engine.
 * The first TestDatabase of an engine builds the template; later ones copy its files on SQLite or
 * create a database from it on PostgreSQL. SetUp makes the copy and has DataModule_Library adopt
 * its connection, and TearDown undoes the two in reverse order. Qt keeps connections by name, so
 * the code lets go of its QSqlDatabase handles before it calls removeDatabase with that name.
 */
#include "DbTest.h"

#include "core/DataModule.h"
#include "core/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <mutex>

namespace zelta::test {
namespace {

std::atomic<int> counter{0};

// Unique on the server too: a test process killed earlier may have left its databases behind
// under a process id that is now another's.
QString uniqueName(const QString& prefix) {
    // Drawn once per process, so names differ only in their last part within one run:
    // test_4242_77_1, then test_4242_77_2. The prefixes used here are lower case with underscores,
    // which lets the names stand unquoted in CREATE DATABASE.
    static const quint32 run = QRandomGenerator::global()->bounded(1u << 30);
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(run)
        .arg(++counter);
}

erp::Location serverLocation() {
    return erp::Location::parse(qEnvironmentVariable("ZELTA_TEST_PG"));
}

// The schema is built once per test process into a template, which every test copies:
// a folder of files on SQLite, a template database on PostgreSQL.
QTemporaryDir& sqliteTemplate() {
    static QTemporaryDir dir;
    static std::once_flag once;
    std::call_once(once, [] {
        erp::Location location;
        location.sqliteFolder = dir.path();
        {
            // The inner block ends the life of this handle before removeDatabase; Qt warns that a
            // connection is still in use otherwise. The same pattern returns for each short-lived
            // connection below.
            QSqlDatabase db = erp::open(QStringLiteral("sqlite_template"), location);
            erp::createOrMigrate(db);
            // Closed before a test copies the files, so no copy is taken while this connection has
            // them open.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite_template"));
    });
    return dir;
}

// Stays empty until the template database exists, which is how the exit handler knows whether
// there is anything to drop.
QString& postgresTemplateName() {
    static QString name;
    return name;
}

void dropPostgresTemplate() {
    if (postgresTemplateName().isEmpty())
        return;
    {
        QSqlDatabase admin = erp::open(QStringLiteral("pg_admin_exit"), serverLocation());
        erp::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + postgresTemplateName());
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg_admin_exit"));
}

const QString& postgresTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString name = uniqueName(QStringLiteral("zelta_tmpl"));
        {
            QSqlDatabase admin = erp::open(QStringLiteral("pg_admin"), serverLocation());
            erp::exec(admin, QStringLiteral("CREATE DATABASE ") + name);
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg_admin"));
        postgresTemplateName() = name;
        // Registered after the call above has constructed the static name. Exit work runs in
        // reverse order, so the handler still finds the string alive. Doing both before the
        // migration means a template whose migration fails is dropped too.
        std::atexit(dropPostgresTemplate);
        erp::Location location = serverLocation();
        location.pgDatabase = name;
        {
            QSqlDatabase db = erp::open(QStringLiteral("pg_template"), location);
            erp::createOrMigrate(db);
            // PostgreSQL refuses to copy a template database that has other sessions, so this one
            // must end before the first test database is created.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg_template"));
    });
    return postgresTemplateName();
}

} // namespace

bool postgresAvailable() {
    return !qEnvironmentVariableIsEmpty("ZELTA_TEST_PG");
}

TestDatabase::TestDatabase(erp::Engine engine)
    : engine_(engine), connectionName_(uniqueName(QStringLiteral("test"))) {
    if (engine == erp::Engine::Sqlite) {
        folder_ = std::make_unique<QTemporaryDir>();
        const QDir source(sqliteTemplate().path());
        for (const QString& file : source.entryList({QStringLiteral("*.db")}, QDir::Files))
            QFile::copy(source.filePath(file), QDir(folder_->path()).filePath(file));
        location_.engine = erp::Engine::Sqlite;
        location_.sqliteFolder = folder_->path();
    } else {
        const QString templateName = postgresTemplate();
        pgName_ = uniqueName(QStringLiteral("zelta_test"));
        // Derived from the unique connection name, so it cannot replace a connection that is
        // already open.
        const QString admin = connectionName_ + QStringLiteral("_admin");
        {
            QSqlDatabase db = erp::open(admin, serverLocation());
            erp::exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(pgName_, templateName));
            db.close();
        }
        QSqlDatabase::removeDatabase(admin);
        location_ = serverLocation();
        location_.pgDatabase = pgName_;
    }
    db_ = erp::open(connectionName_, location_);
}

TestDatabase::~TestDatabase() {
    db_.close();
    // The member is itself a handle on the connection and has to be emptied before the name is
    // removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    if (!pgName_.isEmpty()) {
        const QString admin = connectionName_ + QStringLiteral("_drop");
        {
            QSqlDatabase db = erp::open(admin, serverLocation());
            // QSqlQuery reports a failed drop by its return value, not by an exception, which
            // suits a destructor. FORCE ends sessions still connected, such as a second connection
            // a test opened through location().
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
            db.close();
        }
        QSqlDatabase::removeDatabase(admin);
    }
}

void DbTest::SetUp() {
    // A skip leaves SetUp here with database_ still null; TearDown runs all the same and copes
    // with that.
    if (GetParam() == erp::Engine::Postgres && !postgresAvailable())
        GTEST_SKIP() << "ZELTA_TEST_PG is not set";
    database_ = std::make_unique<TestDatabase>(GetParam());
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library;
    DataModule_Library->adopt(database_->db());
}

void DbTest::TearDown() {
    // The library object goes first, while the connection it adopted still exists.
    if (DataModule_Library) {
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    database_.reset();
}

void DbTest::exec(const QString& sql) {
    QSqlQuery query(db());
    // ASSERT_TRUE returns from this helper only; the calling test is marked as failed but runs on.
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QVariant DbTest::scalar(const QString& sql) {
    Query query(db());
    query.sql(sql).exec();
    // A query without rows gives an invalid QVariant, which converts to 0 or an empty string.
    return query.next() ? query.value(0) : QVariant();
}

std::string engineName(const ::testing::TestParamInfo<erp::Engine>& info) {
    return info.param == erp::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

} // namespace zelta::test
