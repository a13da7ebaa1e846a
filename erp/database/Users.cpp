#include "ErpDatabase.h"

#include <sodium.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace erp {
namespace {

void requirePlainLogin(const QString& login) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,29}$"));
    if (!plain.match(login).hasMatch())
        throw DatabaseError(QStringLiteral("Invalid user name: %1").arg(login));
}

void ensureSodium() {
    if (sodium_init() < 0)
        throw DatabaseError(QStringLiteral("libsodium could not be initialised"));
}

} // namespace

void createUser(QSqlDatabase& db, const QString& login, const QString& password) {
    requirePlainLogin(login);
    if (engineOf(db) == Engine::Postgres) {
        // Role names cannot be bound; the name is checked above, the password is quoted
        // by the server's own quote_literal.
        QSqlQuery quote(db);
        quote.prepare(QStringLiteral("SELECT quote_literal(:p)"));
        quote.bindValue(QStringLiteral(":p"), password);
        if (!quote.exec() || !quote.next())
            throw DatabaseError(quote.lastError().text());
        const QString role = login.toLower();
        QSqlQuery exists(db);
        exists.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :r"));
        exists.bindValue(QStringLiteral(":r"), role);
        if (!exists.exec())
            throw DatabaseError(exists.lastError().text());
        const QString verb = exists.next() ? QStringLiteral("ALTER ROLE ") : QStringLiteral("CREATE ROLE ");
        exec(db, verb + role + QStringLiteral(" LOGIN PASSWORD ") + quote.value(0).toString());
        // Every login may take the ERP's session role, which holds the rights on its data.
        QSqlQuery hasRole(db);
        hasRole.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :r"));
        hasRole.bindValue(QStringLiteral(":r"), QLatin1String(kSessionRole));
        if (hasRole.exec() && hasRole.next())
            exec(db, QStringLiteral("GRANT %1 TO %2").arg(QLatin1String(kSessionRole), role));
        return;
    }
    ensureSodium();
    const QByteArray secret = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DatabaseError(QStringLiteral("Out of memory while hashing a password"));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM zelta.usuario WHERE login = :l"));
    query.bindValue(QStringLiteral(":l"), login.toUpper());
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    query.prepare(QStringLiteral("INSERT INTO zelta.usuario (login, senha_hash) VALUES (:l, :h)"));
    query.bindValue(QStringLiteral(":l"), login.toUpper());
    query.bindValue(QStringLiteral(":h"), QString::fromLatin1(hash));
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
}

bool checkPassword(QSqlDatabase& db, const QString& login, const QString& password) {
    if (engineOf(db) == Engine::Postgres) {
        // A role's password is checked by logging in with it.
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(db, QStringLiteral("erp_password_probe"));
        probe.setUserName(login.toLower());
        probe.setPassword(password);
        const bool ok = probe.open();
        probe.close();
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("erp_password_probe"));
        return ok;
    }
    ensureSodium();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT senha_hash FROM zelta.usuario WHERE login = :l"));
    query.bindValue(QStringLiteral(":l"), login.toUpper());
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    if (!query.next())
        return false;
    const QByteArray hash = query.value(0).toString().toLatin1();
    const QByteArray secret = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

} // namespace erp
