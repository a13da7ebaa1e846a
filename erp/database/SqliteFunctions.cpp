/*
 * Implements the core group of SQL functions and the helpers the other groups build on. SQLite
 * calls a body with a context; the body takes the connection from it, reads session state through
 * sessionOf() or runs its own SQL through Statement, then sets one result or an error on that
 * context. Statement carries a failure flag from prepare through bind to step, so a body can chain
 * calls and test ok() once, after stepping. Company and user come from the connection's Session
 * and steer the permission lookups. registerFunctions() runs the groups in turn and stops at the
 * first that fails.
 */
#include "SqliteFunctions.h"

#include "ErrorWording.h"
#include "SqliteExtension.h"
#include "SqliteIntegration.h"
#include "SqliteScale.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

#include <cmath>
#include <cstdlib>

namespace erp::sqlite {

// A null gives an empty string here, so a body that must tell null from empty tests
// sqlite3_value_type first.
std::string textArg(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// On success `error` is left as it was; a caller reusing one string must judge by the returned
// code, not by the text. `error` may be null.
int run(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message) {
        if (error)
            *error = message;
        // The message is allocated by sqlite3_exec and belongs to the caller, so it is freed even
        // when nobody wants the text.
        sqlite3_free(message);
    }
    return rc;
}

// Year first and fixed width, so these texts sort and compare in time order, and julianday() can
// read them.
std::string now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// The name is looked up afresh on each call, so a login during the connection takes effect at
// once. The fallbacks are USER, then USERNAME, then a fixed name, which keeps the result from
// being empty.
std::string sessionUser(sqlite3* db) {
    const Session* session = sessionOf(db);
    if (session && !session->usuario.empty())
        return session->usuario;
    // Before the host has logged a user in, the embedded database belongs to the
    // workstation's own user.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QStringLiteral("ZELTA");
    // Upper case matches the form Session::usuario is kept in, since the permission queries
    // compare the name with plain equality.
    return user.toUpper().toStdString();
}

// A failed prepare leaves stmt_ null and ok_ false; later binds and steps then do nothing, and
// finalising null is harmless.
Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, double value) {
    if (ok_)
        ok_ = sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as sessionUser(db) may be bound
// directly.
Statement& Statement::bind(int index, const std::string& value) {
    if (ok_)
        ok_ = sqlite3_bind_text(stmt_, index, value.c_str(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (ok_)
        ok_ = sqlite3_bind_null(stmt_, index) == SQLITE_OK;
    return *this;
}

Statement& Statement::bind(int index, sqlite3_value* value) {
    if (ok_)
        ok_ = sqlite3_bind_value(stmt_, index, value) == SQLITE_OK;
    return *this;
}

// False means either the end of the rows or an error; ok() tells them apart and has to be read
// after the step.
bool Statement::step() {
    if (!ok_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        ok_ = false;
    return false;
}

bool Statement::exec() {
    while (step()) {
    }
    return ok_;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

double Statement::number(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// No row, a null first column and an error all come back as nothing. Callers that treat nothing as
// a default check ok() first, or an SQL error would pass for that default.
std::optional<double> Statement::numberValue() {
    if (!step() || isNull(0))
        return std::nullopt;
    return number(0);
}

std::optional<std::string> Statement::textValue() {
    if (!step() || isNull(0))
        return std::nullopt;
    return text(0);
}

// This is the connection's latest error, not one stored per statement, so read it before doing
// anything else on the connection.
std::string Statement::error() const {
    return sqlite3_errmsg(db_);
}

// Stops at the first failure; functions registered before it stay on the connection.
int registerAll(sqlite3* db, const Function* functions, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Function& f = functions[i];
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so it may be set
        // just for bodies that depend on nothing but their arguments.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.body, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

namespace {

void resultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// nextval('schema.sequence'): the sequences live in main.erp_sequence.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string name = textArg(argv[0]);
    // The argument is trimmed and lowered before the comparison, so names must be stored in lower
    // case. RETURNING gives the value after the increment: value 10 with increment 1 answers 11.
    Statement stmt(db, "UPDATE main.erp_sequence SET value = value + increment WHERE name = lower(trim(?1)) "
                       "RETURNING value");
    stmt.bind(1, name);
    if (stmt.step()) {
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(stmt.number(0)));
    } else if (stmt.ok()) {
        // The update ran but matched no row, so the sequence is unknown. The message quotes the
        // name as the caller wrote it.
        const std::string message = "relation \"" + name + "\" does not exist";
        sqlite3_result_error(ctx, message.c_str(), -1);
    } else {
        sqlite3_result_error(ctx, stmt.error().c_str(), -1);
    }
}

// zelta_sysdate(): the server's local date and time, to the second.
void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, now());
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    Session* session = sessionOf(sqlite3_context_db_handle(ctx));
    // A connection without a session answers company 1, the same as a new Session.
    sqlite3_result_double(ctx, session ? session->empresa : 1);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Session* session = sessionOf(sqlite3_context_db_handle(ctx));
    // A null argument leaves the current company unchanged.
    if (session && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        session->empresa = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

// zelta_set_nls_parameters(): the session's date and number conventions.  SQLite keeps
// dates as ISO text whatever the session, so only the mark is kept.
void setNls(sqlite3_context* ctx, int, sqlite3_value**) {
    if (Session* session = sessionOf(sqlite3_context_db_handle(ctx)))
        session->nlsSet = true;
    sqlite3_result_null(ctx);
}

void usuario(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, sessionUser(sqlite3_context_db_handle(ctx)));
}

// The rights of the session user: 1 = may not; a user without a row has every right.
void right(sqlite3_context* ctx, const char* sql) {
    // numberValue() gives nothing for a missing row and for a null right, and both end as 0, that
    // is, allowed. An SQL error must therefore be caught before value_or, or it would grant the
    // right.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    Statement stmt(db, sql);
    stmt.bind(1, sessionUser(db));
    const auto value = stmt.numberValue();
    if (!stmt.ok()) {
        sqlite3_result_error(ctx, stmt.error().c_str(), -1);
        return;
    }
    sqlite3_result_double(ctx, value.value_or(0));
}

void noInsert(sqlite3_context* ctx, int, sqlite3_value**) {
    right(ctx, "SELECT no_insert FROM zelta.usuario_direito WHERE usuario = ?1");
}
void noUpdate(sqlite3_context* ctx, int, sqlite3_value**) {
    right(ctx, "SELECT no_update FROM zelta.usuario_direito WHERE usuario = ?1");
}
void noDelete(sqlite3_context* ctx, int, sqlite3_value**) {
    right(ctx, "SELECT no_delete FROM zelta.usuario_direito WHERE usuario = ?1");
}

// zelta_permissao_empresa(codigo_empresa): 1 when the session user may work for the
// company: a user limited to some companies (rows in usuario_empresa) only for those.
void permissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // Without this test a user who has no rows in usuario_empresa would get 1 even for a null
    // company.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_double(ctx, 0);
        return;
    }
    Statement stmt(
        db, "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM zelta.usuario_empresa WHERE usuario = ?1) "
            "OR EXISTS (SELECT 1 FROM zelta.usuario_empresa WHERE usuario = ?1 AND codigo_empresa = ?2) "
            "THEN 1 ELSE 0 END");
    stmt.bind(1, sessionUser(db)).bind(2, argv[0]);
    const auto value = stmt.numberValue();
    if (!stmt.ok()) {
        sqlite3_result_error(ctx, stmt.error().c_str(), -1);
        return;
    }
    sqlite3_result_double(ctx, value.value_or(0));
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The erp:: prefix is needed: the plain name would find this SQL body instead of the wording
    // function.
    const QString wording = erp::mensagemErro(QString::fromStdString(textArg(argv[0])));
    resultText(ctx, wording.toStdString());
}

// zelta_diferenca_data_hora(d1, d2): d1 - d2 in days, fractions included.
void diferencaDataHora(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // julianday() yields null for a null or unreadable date, and so does the subtraction; the
    // result is then null. Noon minus the previous day's midnight gives 1.5.
    Statement stmt(db, "SELECT julianday(?1) - julianday(?2)");
    stmt.bind(1, argv[0]).bind(2, argv[1]);
    const auto value = stmt.numberValue();
    if (value)
        sqlite3_result_double(ctx, *value);
    else
        sqlite3_result_null(ctx);
}

// zelta_horas(dias): a span of days as hours with the minutes in the first two
// decimals (1.5 days → 36.00, 0.1 day → 2.24).
void horas(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = sqlite3_value_double(argv[0]);
    // Rounding to whole minutes before splitting keeps 60 out of the decimals: 0.99999 day is
    // 1439.99 minutes, rounded to 1440, giving 24.00 and not 23.60. The sign is set aside because
    // floor would push negative spans away from zero; -0.1 becomes -2.24.
    const double minutes = std::round(std::fabs(days) * 1440.0);
    const double hours = std::floor(minutes / 60.0);
    const double rest = minutes - hours * 60.0;
    const double value = hours + rest / 100.0;
    sqlite3_result_double(ctx, days < 0 ? -value : value);
}

// zelta_so_numero(texto): the digits of a text.
void soNumero(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string digits;
    // Comparing with '0' to '9' skips the bytes of accented UTF-8 letters too. The result stays
    // text, so leading zeros survive: "012.345-6" gives "0123456".
    for (const char c : textArg(argv[0])) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (digits.empty())
        sqlite3_result_null(ctx); // as Oracle, an empty text is null
    else
        resultText(ctx, digits);
}

// The last field is false for bodies that read tables, the clock or the session, or that write;
// the true ones work from their arguments.
const Function functions[] = {
    {"nextval", 1, nextval, false},
    {"zelta_sysdate", 0, sysdate, false},
    {"zelta_pkg_zelta_get_empresa", 0, getEmpresa, false},
    {"zelta_pkg_zelta_set_empresa", 1, setEmpresa, false},
    {"zelta_set_nls_parameters", 0, setNls, false},
    {"zelta_usuario", 0, usuario, false},
    {"zelta_pkg_zelta_get_no_insert", 0, noInsert, false},
    {"zelta_pkg_zelta_get_no_update", 0, noUpdate, false},
    {"zelta_pkg_zelta_get_no_delete", 0, noDelete, false},
    {"zelta_permissao_empresa", 1, permissaoEmpresa, false},
    {"zelta_pkg_erro_mensagem_erro", 1, mensagemErro, true},
    {"zelta_diferenca_data_hora", 2, diferencaDataHora, true},
    {"zelta_horas", 1, horas, true},
    {"zelta_so_numero", 1, soNumero, true},
};

} // namespace

int registerCoreFunctions(sqlite3* db) {
    return registerAll(db, functions);
}

// Every group of functions; a new SqliteXxx.cpp adds its registration line here.
int registerFunctions(sqlite3* db) {
    using Group = int (*)(sqlite3*);
    const Group groups[] = {
        registerCoreFunctions,
        registerReceivingFunctions,
        registerScaleFunctions,
        registerIntegrationFunctions,
        registerUserFunctions,
        registerUnicodeFunctions,
    };
    // The order of the groups does not matter to SQL that calls nextval, because the bodies
    // prepare their statements when called, after registration.
    for (const Group group : groups) {
        if (const int rc = group(db); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace erp::sqlite
