#include "SqliteFunctions.h"

#include "SqliteExtension.h"
#include "SqliteIntegration.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

namespace erp::sqlite {

std::string textArg(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int run(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message) {
        if (error)
            *error = message;
        sqlite3_free(message);
    }
    return rc;
}

namespace {

// nextval('schema.sequence'): the sequences live in main.erp_sequence.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string name = textArg(argv[0]);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "UPDATE main.erp_sequence SET value = value + increment WHERE name = lower(?1) RETURNING value",
        -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        sqlite3_result_int64(ctx, sqlite3_column_int64(stmt, 0));
    } else if (rc == SQLITE_DONE) {
        const std::string message = "relation \"" + name + "\" does not exist";
        sqlite3_result_error(ctx, message.c_str(), -1);
    } else {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    }
    sqlite3_finalize(stmt);
}

// zelta_sysdate(): the server's local date and time, to the second.
void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    Session* session = sessionOf(sqlite3_context_db_handle(ctx));
    sqlite3_result_double(ctx, session ? session->empresa : 1);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Session* session = sessionOf(sqlite3_context_db_handle(ctx));
    if (session && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        session->empresa = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

struct Function {
    const char* name;
    int arguments;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Function functions[] = {
    {"nextval", 1, nextval, false},
    {"zelta_sysdate", 0, sysdate, false},
    {"zelta_pkg_zelta_get_empresa", 0, getEmpresa, false},
    {"zelta_pkg_zelta_set_empresa", 1, setEmpresa, false},
};

} // namespace

int registerFunctions(sqlite3* db) {
    for (const Function& f : functions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.body, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return registerIntegrationFunctions(db);
}

} // namespace erp::sqlite
