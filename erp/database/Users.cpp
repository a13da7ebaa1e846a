#include "ErpDatabase.h"
#include "SqliteFunctions.h"

#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>
#include <string>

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

// A hash of a random secret, made at the cost of a real one: an unknown login is checked
// against it, so the answer takes as long as for a known login.
const std::string& dummyHash() {
    static const std::string hash = [] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        char text[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(text, reinterpret_cast<const char*>(secret), sizeof secret,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return std::string();
        return std::string(text);
    }();
    return hash;
}

// The one check of an embedded login: the stored hash (empty for an unknown login, then
// the dummy hash is checked at the same cost) against the password as typed.  An empty
// password never passes.
bool verifyHash(const std::string& stored, const char* password, std::size_t length) {
    if (sodium_init() < 0)
        return false;
    const std::string& hash = stored.empty() ? dummyHash() : stored;
    if (hash.empty())
        return false;
    const bool fits =
        crypto_pwhash_str_verify(hash.c_str(), password, static_cast<unsigned long long>(length)) == 0;
    return fits && !stored.empty() && length > 0;
}

// Qt names the handle after the struct behind libpq's typedef.
PGconn* pgHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}

// zelta_verifica_senha(login, senha): 1 when the password fits the login's hash in
// zelta.usuario, else 0.  The login is compared in upper case, the password as given.
void verificaSenha(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_double(ctx, 0);
        return;
    }
    const std::string login = QString::fromStdString(sqlite::textArg(argv[0])).toUpper().toStdString();
    const auto* password = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int length = sqlite3_value_bytes(argv[1]);
    sqlite::Statement stmt(sqlite3_context_db_handle(ctx),
                           "SELECT senha_hash FROM zelta.usuario WHERE login = ?1");
    stmt.bind(1, login);
    const std::string stored = stmt.textValue().value_or(std::string());
    if (!stmt.ok()) {
        sqlite3_result_error(ctx, stmt.error().c_str(), -1);
        return;
    }
    sqlite3_result_double(
        ctx, verifyHash(stored, password ? password : "", password ? static_cast<std::size_t>(length) : 0)
                 ? 1
                 : 0);
}

const sqlite::Function userFunctions[] = {
    {"zelta_verifica_senha", 2, verificaSenha, false},
};

} // namespace

namespace sqlite {
int registerUserFunctions(sqlite3* db) {
    return registerAll(db, userFunctions);
}
} // namespace sqlite

void createUser(QSqlDatabase& db, const QString& login, const QString& password) {
    requirePlainLogin(login);
    if (engineOf(db) == Engine::Postgres) {
        // Role names cannot be bound; the name is checked above.  The password never
        // reaches the server in clear: libpq turns it into the server's verifier (SCRAM)
        // here, and only that is quoted by the server's own quote_literal.
        const QString role = login.toLower();
        PGconn* conn = pgHandle(db);
        if (!conn)
            throw DatabaseError(QStringLiteral("No PostgreSQL connection to set the password on"));
        const QByteArray secret = password.toUtf8();
        char* verifier = PQencryptPasswordConn(conn, secret.constData(), role.toUtf8().constData(), nullptr);
        if (!verifier)
            throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        const QString encrypted = QString::fromLatin1(verifier);
        PQfreemem(verifier);
        QSqlQuery quote(db);
        quote.prepare(QStringLiteral("SELECT quote_literal(:p)"));
        quote.bindValue(QStringLiteral(":p"), encrypted);
        if (!quote.exec() || !quote.next())
            throw DatabaseError(quote.lastError().text());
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
    const std::string stored = query.next() ? query.value(0).toString().toStdString() : std::string();
    const QByteArray secret = password.toUtf8();
    return verifyHash(stored, secret.constData(), static_cast<std::size_t>(secret.size()));
}

} // namespace erp
