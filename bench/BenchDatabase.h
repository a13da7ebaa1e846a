#pragma once
// What the database benchmarks share: running a generating statement (any error ends the run,
// a benchmark on half a plant means nothing) and a fresh, migrated ERP database on either
// engine for a generated plant.
#include "ErpDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace bench {

inline void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(query.lastError().text()), qPrintable(sql.left(300)));
        std::abort();
    }
}

/// A new, migrated ERP database: in `sqliteFolder` on SQLite; on PostgreSQL the database
/// `pgDatabase` (dropped and created again) on the server of ZELTA_TEST_PG.
inline QSqlDatabase freshDatabase(bool postgres, const QString& sqliteFolder, const QString& pgDatabase) {
    erp::Location location;
    if (postgres) {
        const erp::Location server = erp::Location::parse(qEnvironmentVariable("ZELTA_TEST_PG"));
        {
            QSqlDatabase admin = erp::open(QStringLiteral("bench_admin"), server);
            run(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + pgDatabase);
            run(admin, QStringLiteral("CREATE DATABASE ") + pgDatabase);
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
        location = server;
        location.pgDatabase = pgDatabase;
    } else {
        location.sqliteFolder = sqliteFolder;
    }
    QSqlDatabase db =
        erp::open(postgres ? QStringLiteral("bench_pg") : QStringLiteral("bench_sqlite"), location);
    erp::createOrMigrate(db);
    return db;
}

} // namespace bench
