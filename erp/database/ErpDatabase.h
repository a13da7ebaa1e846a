#pragma once
// The stand-in ERP database.
//
// The ERP keeps its data in the schemas zelta, zelta_pec, zelta_mat, zelta_fin,
// zelta_ven, zelta_fis, zelta_pcp, zelta_fro and zelta_rh.  On PostgreSQL these are
// real schemas of one database; on SQLite (the embedded default) the database is a
// folder holding one file per schema, attached under the schema's name to every
// connection opened on the folder's main file, so the same schema-qualified SQL runs
// on both engines.
//
// The ERP's functions and procedures that the module calls exist on both engines
// under the same callable names: PL/pgSQL on PostgreSQL, C functions registered on
// every SQLite connection of the process (see SqliteExtension.h).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace erp {

enum class Engine { Sqlite, Postgres };

/// Any failure of the stand-in database (cannot open, cannot migrate, refused version).
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

/// The schemas of the ERP, in the order they are created.
const QStringList& schemaNames();

/// Where a database lives.  For SQLite, a folder (its main file is erp.db); for
/// PostgreSQL, a URL "postgresql://user:password@host:port/dbname" or a libpq
/// key=value string ("host=/tmp/sock port=5432 dbname=x user=y").
struct Location {
    Engine engine = Engine::Sqlite;
    QString sqliteFolder;
    QString pgHost;
    int pgPort = 5432;
    QString pgDatabase;
    QString pgUser;
    QString pgPassword;

    /// Parses a folder path, a postgresql:// URL or a libpq key=value string.
    static Location parse(const QString& text);
    /// The main file of an embedded database.
    QString sqliteMainFile() const;
    /// A libpq-style description without the password, for messages.
    QString describe() const;
};

/// Opens a connection under the given Qt connection name.  SQLite files are created
/// when missing (the folder must be creatable); the ERP functions are registered on it.
/// Throws DatabaseError with one clear line on failure.
QSqlDatabase open(const QString& connectionName, const Location& location);

/// Engine of an open connection.
Engine engineOf(const QSqlDatabase& db);

/// The schema version this build creates and understands.
int currentSchemaVersion();

/// The schema version of an existing database; 0 when it holds no schema yet.
int schemaVersion(QSqlDatabase& db);

/// Creates the schema on an empty database or upgrades an older one, each migration
/// in its own transaction.  Refuses (DatabaseError) a database newer than this build.
/// `upTo` stops at a given version (tests of the migrations); 0 means the current one.
void createOrMigrate(QSqlDatabase& db, int upTo = 0);

/// Runs one statement, throwing DatabaseError with the driver's text on failure.
void exec(QSqlDatabase& db, const QString& sql);

/// Fills the demo plant (companies, lines, farmers, orders for the coming days...)
/// into a database that has the schema and no companies yet.  `today` is the date
/// the demo orders are placed around.
void seedDemoData(QSqlDatabase& db);

/// True when the database holds no company yet (fresh).
bool isEmpty(QSqlDatabase& db);

/// The database user of a connection's session, as zelta_usuario() answers it.  On
/// SQLite the host sets it after the login (upper-cased); on PostgreSQL the session
/// user is the login role itself and this does nothing.
void setSessionUser(QSqlDatabase& db, const QString& login);

/// The role every ERP login is granted and that the module sets after connecting on
/// PostgreSQL; created (without login) by createOrMigrate when the server allows it.
inline constexpr const char* kSessionRole = "zelta_user";

/// Users of the ERP.  On PostgreSQL a login role; on SQLite a row of zelta.usuario
/// with a salted password hash.  `checkPassword` answers whether the password fits.
void createUser(QSqlDatabase& db, const QString& login, const QString& password);
bool checkPassword(QSqlDatabase& db, const QString& login, const QString& password);

} // namespace erp
