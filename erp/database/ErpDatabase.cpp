/*
 * Turns one line of text into an open SQLite or PostgreSQL connection and brings that database up
 * to the schema held in the program's Qt resources. Location::parse chooses the engine and open
 * makes the connection; after that the engine is read back from the connection's driver, so later
 * calls need only the QSqlDatabase. createOrMigrate compares the version recorded in erp_schema
 * with the numbered scripts and applies what is lacking, each version in its own transaction. It
 * has to run before isEmpty, which reads a table of the schema. Failures while opening or
 * migrating are thrown as DatabaseError.
 */
#include "ErpDatabase.h"

#include "SchemaTranslator.h"
#include "SqliteExtension.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <map>

namespace erp {

// grantSessionRole builds its grants from this list, so on PostgreSQL every name here must exist
// as a schema by the end of the migrations: a missing one raises an error its handler does not
// catch, and the whole step is rolled back.
const QStringList& schemaNames() {
    static const QStringList names{
        QStringLiteral("zelta"),     QStringLiteral("zelta_pec"), QStringLiteral("zelta_mat"),
        QStringLiteral("zelta_fin"), QStringLiteral("zelta_ven"), QStringLiteral("zelta_fis"),
        QStringLiteral("zelta_pcp"), QStringLiteral("zelta_fro"), QStringLiteral("zelta_rh"),
    };
    return names;
}

// Tries the forms from strictest to loosest: a PostgreSQL URL, then key=value pairs, and whatever
// remains is a SQLite folder. Unknown keys are ignored, and absent ones leave the field as
// Location initialises it.
Location Location::parse(const QString& text) {
    Location location;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql://")) ||
        trimmed.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(trimmed);
        location.engine = Engine::Postgres;
        location.pgHost = url.host();
        location.pgPort = url.port(5432);
        // The URL path keeps its leading slash: "/erp" has to become "erp".
        location.pgDatabase = url.path().mid(1);
        location.pgUser = url.userName();
        location.pgPassword = url.password();
        const QUrlQuery query(url);
        // A socket folder contains slashes and cannot stand in the host part of a URL, so it
        // arrives percent-encoded in the query: host=%2Ftmp gives /tmp and overrides the URL's
        // host.
        if (query.hasQueryItem(QStringLiteral("host"))) // unix socket folder
            location.pgHost = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        return location;
    }
    // The whole text must consist of pairs, each starting with a word and "=". "host=db port=5433"
    // matches; "/data/x=1" does not, because of its leading slash, and stays a folder. A relative
    // folder named "x=1" would be read as a pair.
    static const QRegularExpression keyValue(QStringLiteral("^(\\w+=\\S*\\s*)+$"));
    if (keyValue.match(trimmed).hasMatch()) {
        location.engine = Engine::Postgres;
        const QStringList pairs = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& pair : pairs) {
            // Splits at the first "=" only, so password=a=b yields the value "a=b".
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = pair.left(eq);
            const QString value = pair.mid(eq + 1);
            if (key == QLatin1String("host"))
                location.pgHost = value;
            else if (key == QLatin1String("port"))
                location.pgPort = value.toInt();
            else if (key == QLatin1String("dbname"))
                location.pgDatabase = value;
            else if (key == QLatin1String("user"))
                location.pgUser = value;
            else if (key == QLatin1String("password"))
                location.pgPassword = value;
        }
        return location;
    }
    location.engine = Engine::Sqlite;
    location.sqliteFolder = trimmed;
    return location;
}

QString Location::sqliteMainFile() const {
    return QDir(sqliteFolder).absoluteFilePath(QStringLiteral("erp.db"));
}

// Leaves out the password, since open puts this text into its error message.
QString Location::describe() const {
    if (engine == Engine::Sqlite)
        return sqliteFolder;
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(pgHost)
        .arg(pgPort)
        .arg(pgDatabase, pgUser);
}

// The name registers the connection with Qt, and opening again under the same name replaces the
// earlier one. On failure the registration is removed before the throw, so a caller may retry with
// the same name.
QSqlDatabase open(const QString& connectionName, const Location& location) {
    QSqlDatabase db;
    if (location.engine == Engine::Sqlite) {
        sqlite::install();
        // SQLite creates a missing database file but not a missing folder. mkpath also succeeds
        // when the folder already exists.
        if (!QDir().mkpath(location.sqliteFolder))
            throw DatabaseError(
                QStringLiteral("Cannot create the database folder %1").arg(location.sqliteFolder));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(location.sqliteMainFile());
        // Milliseconds: a statement that meets another connection's lock waits up to five seconds
        // before it fails. The PostgreSQL connect_timeout below is in seconds.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(location.pgHost);
        db.setPort(location.pgPort);
        db.setDatabaseName(location.pgDatabase);
        db.setUserName(location.pgUser);
        db.setPassword(location.pgPassword);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        // One line: the drivers' texts span several.
        const QString reason = db.lastError().text().simplified();
        // Qt requires that no QSqlDatabase copy still refers to a connection when it is removed,
        // so the handle is dropped first; the error text had to be read before that.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DatabaseError(
            QStringLiteral("Cannot open the ERP database at %1: %2").arg(location.describe(), reason));
    }
    return db;
}

// Every driver other than QPSQL counts as SQLite.
Engine engineOf(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

// Throws on failure, which is what makes transaction roll back when a script breaks. The message
// quotes at most the first 400 characters of the statement.
void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().text() + QStringLiteral("\nin: ") + sql.left(400));
}

namespace {

struct Migration {
    int version;
    QStringList resources;
};

// Migrations are the files schema/NNN_name.sql: all files with the same NNN make one
// version, applied in the order of their names in one transaction.  Version 000 is the
// bookkeeping every database starts with.
std::vector<Migration> migrations() {
    std::vector<Migration> list;
    const QDir dir(QStringLiteral(":/erp/schema"));
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3})_.*\\.sql$"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int version = match.captured(1).toInt();
        // Comparing with the last entry is enough, because three-digit prefixes make name order
        // equal number order and keep equal versions adjacent. 001_a, 001_b and 002_c give version
        // 1 with two files and version 2 with one.
        if (list.empty() || list.back().version != version)
            list.push_back({version, {}});
        list.back().resources << dir.filePath(name);
    }
    return list;
}

QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Missing schema resource %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// Looks only in SQLite's main file or PostgreSQL's public schema, so a table of the same name
// elsewhere does not count.
bool tableExists(QSqlDatabase& db, const QString& table) {
    QSqlQuery query(db);
    if (engineOf(db) == Engine::Sqlite) {
        query.prepare(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = :t"));
    } else {
        query.prepare(QStringLiteral(
            "SELECT 1 FROM information_schema.tables WHERE table_schema = 'public' AND table_name = :t"));
    }
    query.bindValue(QStringLiteral(":t"), table);
    return query.exec() && query.next();
}

void applyScript(QSqlDatabase& db, const QString& script) {
    for (const QString& statement : translateScript(script, engineOf(db)))
        exec(db, statement);
}

// A failed commit takes the same path as an exception from work: roll back, then rethrow the
// original error. Both engines undo table definitions too, so a half-applied script leaves nothing
// behind.
void transaction(QSqlDatabase& db, const std::function<void()>& work) {
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    try {
        work();
        if (!db.commit())
            throw DatabaseError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

// The role the module sets after connecting may use every table, sequence and routine
// of the ERP.  Roles belong to the whole server: the role is created once, by whoever
// may create roles (several databases may race to create it); without that right the
// grants are left to the administrator.
void grantSessionRole(QSqlDatabase& db) {
    QString grants;
    for (const QString& schema : schemaNames()) {
        grants += QStringLiteral(
                      "    EXECUTE 'GRANT USAGE ON SCHEMA %1 TO %2';\n"
                      "    EXECUTE 'GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2';\n"
                      "    EXECUTE 'GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2';\n")
                      .arg(schema, QLatin1String(kSessionRole));
    }
    // The inner block absorbs only the race to create the role. A missing privilege reaches the
    // outer handler, which undoes everything this block did, earlier grants included, yet keeps
    // the surrounding transaction usable. The lone % in RAISE is no arg() placeholder, so it
    // survives for SQLERRM.
    exec(db, QStringLiteral("DO $$\nBEGIN\n"
                            "    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN\n"
                            "        BEGIN\n"
                            "            CREATE ROLE %1 NOLOGIN;\n"
                            "        EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;\n"
                            "        END;\n"
                            "    END IF;\n%2"
                            "    EXECUTE 'GRANT SELECT ON dual, erp_schema TO %1';\n"
                            "    IF to_regclass('all_users') IS NOT NULL THEN\n"
                            "        EXECUTE 'GRANT SELECT ON all_users TO %1';\n"
                            "    END IF;\n"
                            "EXCEPTION WHEN insufficient_privilege THEN\n"
                            "    RAISE NOTICE 'role %1 not set up: %', SQLERRM;\n"
                            "END\n$$")
                 .arg(QLatin1String(kSessionRole), grants));
}

} // namespace

int currentSchemaVersion() {
    const auto list = migrations();
    return list.empty() ? 0 : list.back().version;
}

// Gives 0 both without the table and with an empty one, where max() is NULL and converts to 0.
int schemaVersion(QSqlDatabase& db) {
    if (!tableExists(db, QStringLiteral("erp_schema")))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT max(version) FROM erp_schema")) || !query.next())
        throw DatabaseError(query.lastError().text());
    return query.value(0).toInt();
}

// Zero or a negative upTo means the newest version. With versions 1 to 5, a database at 2 and upTo
// 4, it applies 3 and 4. An upTo below the found version applies nothing; there is no downgrade.
void createOrMigrate(QSqlDatabase& db, int upTo) {
    const int target = upTo > 0 ? upTo : currentSchemaVersion();
    const int found = schemaVersion(db);
    if (found > currentSchemaVersion()) {
        throw DatabaseError(
            QStringLiteral("The ERP database has schema version %1, newer than version %2 of this "
                           "build; use a newer build or another database.")
                .arg(found)
                .arg(currentSchemaVersion()));
    }
    // Applying version 000 records no row here, so if version 1 then fails, the next start finds 0
    // and runs these scripts again. They must tolerate tables that already exist.
    if (found == 0) {
        transaction(db, [&] {
            for (const Migration& migration : migrations()) {
                if (migration.version == 0) {
                    for (const QString& resource : migration.resources)
                        applyScript(db, readResource(resource));
                }
            }
        });
    }
    for (const Migration& migration : migrations()) {
        // Only the highest recorded version is compared, so a new script needs a number above all
        // released ones; a file added to an already applied version never reaches existing
        // databases.
        if (migration.version <= found || migration.version > target || migration.version == 0)
            continue;
        transaction(db, [&] {
            for (const QString& resource : migration.resources)
                applyScript(db, readResource(resource));
            // The row is written in the same transaction as the scripts, so a failure leaves the
            // database at the previous version and the next start resumes there.
            QSqlQuery query(db);
            query.prepare(QStringLiteral("INSERT INTO erp_schema (version, applied) VALUES (:v, :a)"));
            query.bindValue(QStringLiteral(":v"), migration.version);
            query.bindValue(QStringLiteral(":a"),
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (!query.exec())
                throw DatabaseError(query.lastError().text());
        });
    }
    if (engineOf(db) == Engine::Postgres) {
        // The ERP's routines are replaced on every start, so a newer build brings its own.
        // Every file of postgres/, in the order of the names.
        transaction(db, [&] {
            const QDir dir(QStringLiteral(":/erp/postgres"));
            for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
                for (const QString& statement : splitPostgresRoutines(readResource(dir.filePath(name))))
                    exec(db, statement);
            }
            // Has to follow the migrations, because GRANT ON ALL TABLES covers only tables that
            // exist at that moment. Running it on every start picks up new ones.
            grantSessionRole(db);
        });
    }
}

// Does nothing on PostgreSQL, or when the connection has no SQLite handle or session. The login is
// stored trimmed and in capitals: " ana " becomes "ANA".
void setSessionUser(QSqlDatabase& db, const QString& login) {
    if (engineOf(db) != Engine::Sqlite)
        return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    // The variant holds the pointer itself, so constData() points to a sqlite3* and needs one
    // dereference. The type name check above makes this cast valid.
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (sqlite::Session* session = sqlite::sessionOf(connection))
        session->usuario = login.trimmed().toUpper().toStdString();
}

// Judges by zelta_fis.empresa alone, whatever other tables hold, and throws if that table has not
// been created yet.
bool isEmpty(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM zelta_fis.empresa")) || !query.next())
        throw DatabaseError(query.lastError().text());
    return query.value(0).toInt() == 0;
}

} // namespace erp
