/*
 * Manages one database connection, which is either borrowed from a host through adopt() or opened
 * here from the Params lines. own_ records which of the two it is, so close() knows whether to
 * remove the connection or only drop the handle. open() first closes what was there, picks the
 * driver from the server name, and ends with the after-connect step that sets the session's role
 * and company. Other code reaches the connection through Data_Base(), which goes through the
 * global pointer and throws when nothing is open.
 */
#include "DataModule.h"

#include "Errors.h"
#include "Query.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace zelta {

TDataModule_Library* DataModule_Library = nullptr;

namespace {
const QString ownConnectionName = QStringLiteral("Data_Base");
}

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent) {}

TDataModule_Library::~TDataModule_Library() {
    close();
    // Another module may have become the global one meanwhile; its pointer must survive this
    // destructor.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

void TDataModule_Library::adopt(const QSqlDatabase& hostConnection) {
    database_ = hostConnection;
    own_ = false;
}

void TDataModule_Library::detach() {
    database_ = QSqlDatabase();
}

bool TDataModule_Library::connected() const {
    return database_.isValid() && database_.isOpen();
}

void TDataModule_Library::close() {
    // Emitted while the handle is still held, so directly connected listeners can finish with
    // their statements before the connection goes away.
    emit datasetsClosing();
    if (own_ && database_.isValid()) {
        database_.close();
        // Qt expects no QSqlDatabase copy to refer to a connection when it is removed, so the
        // member is emptied before removeDatabase().
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(ownConnectionName);
        own_ = false;
        return;
    }
    detach();
}

QString TDataModule_Library::param(const QString& name) const {
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void TDataModule_Library::setActiveLanguage(int language) {
    if (language_ == language)
        return;
    language_ = language;
    emit languageChanged(language);
}

QString TDataModule_Library::roleName() {
    QSettings settings(QStringLiteral("Zelta"), QStringLiteral("recebimento"));
    // The default applies only when the key is absent. A key stored as empty text stays empty, and
    // the after-connect step then leaves out SET ROLE.
    return settings.value(QStringLiteral("database/role"), QStringLiteral("ZELTA_USER")).toString();
}

QString TDataModule_Library::rolePassword() {
    QSettings settings(QStringLiteral("Zelta"), QStringLiteral("recebimento"));
    return settings.value(QStringLiteral("database/rolePassword")).toString();
}

void TDataModule_Library::open() {
    close();
    const QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    QSqlDatabase db;
    if (server.startsWith(QLatin1String("postgresql://")) ||
        server.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(server);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ownConnectionName);
        // A server on a local socket folder is written postgresql:///db?host=/run/postgresql.
        const QUrlQuery query(url);
        db.setHostName(query.hasQueryItem(QStringLiteral("host"))
                           ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                           : url.host());
        db.setPort(url.port(5432));
        // The path starts with a slash that is not part of the name: "/erp" becomes "erp".
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ownConnectionName);
        // A name ending in ".db" is taken as the file itself; otherwise it is a folder, so
        // "/data/loja" opens "/data/loja/erp.db".
        db.setDatabaseName(server.endsWith(QLatin1String(".db")) ? server
                                                                 : server + QStringLiteral("/erp.db"));
    }
    db.setUserName(param(QStringLiteral("USER NAME")));
    db.setPassword(param(QStringLiteral("PASSWORD")));
    if (!db.open()) {
        // The text is copied first because the next two lines give up the handle and remove the
        // connection it came from.
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ownConnectionName);
        throw DatabaseError(reason);
    }
    // Stored before the after-connect step, which works on database_. If that step throws, close()
    // can still remove the connection because own_ is already set.
    database_ = db;
    own_ = true;
    Database1AfterConnect();
}

void TDataModule_Library::Database1AfterConnect() {
    if (isPostgres(database_)) {
        // PostgreSQL roles are granted to the login, so no password travels with SET ROLE.
        const QString role = roleName().trimmed();
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!role.isEmpty()) {
            if (!identifier.match(role).hasMatch())
                throw Error(QStringLiteral("Invalid role name in the installation settings: %1").arg(role));
            // A utility statement: PostgreSQL cannot prepare it, so it runs as plain text
            // (the role name was checked to be a plain identifier above).
            QSqlQuery setRole(database_);
            // PostgreSQL folds an unquoted name to lower case anyway, so ZELTA_USER runs as SET
            // ROLE zelta_user.
            if (!setRole.exec(QStringLiteral("SET ROLE ") + role.toLower()))
                throw DatabaseError(setRole.lastError().text());
        }
    }
    Query(database_).sql(QStringLiteral("SELECT zelta_set_nls_parameters() FROM dual")).exec();
    bool ok = false;
    // A missing, empty or non-numeric parameter leaves ok false, and company 1 is used.
    double empresa = param(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        empresa = 1;
    Query(database_)
        .sql(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(:empresa) FROM dual"))
        .bind(QStringLiteral("empresa"), empresa)
        .exec();
}

QSqlDatabase Data_Base() {
    if (!DataModule_Library || !DataModule_Library->connected())
        throw Error(QStringLiteral("Database \"Data_Base\" is not connected"));
    return DataModule_Library->Database1();
}

bool isPostgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

} // namespace zelta
