/*
 * Writes the integration log and keeps each resource's latest status. Both SQL functions turn
 * their arguments into Value objects and end in inserirLog(), which takes a sequence number, marks
 * older pending entries of the same key as resolved by the new one, inserts the new entry and
 * updates the resource. The statements go through the local exec(), which reports failure by code
 * and text, and the SQL functions turn that into an error of the calling statement. The sequence
 * comes from the SQL function nextval, so that must be registered on the same connection before
 * these routines are called.
 */
#include "SqliteIntegration.h"

#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace erp::sqlite {

namespace {

// A bound value: text, a number or null.
struct Value {
    // Says which of the fields below holds the value; the others keep their defaults. A default
    // Value is a null.
    enum class Kind { Null, Text, Real, Int } kind = Kind::Null;
    std::string text;
    double real = 0;
    sqlite3_int64 integer = 0;

    static Value of(sqlite3_value* v) {
        Value value;
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            value.kind = Kind::Int;
            value.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            value.kind = Kind::Real;
            value.real = sqlite3_value_double(v);
            break;
        // Text and blobs both end here and are kept as text.
        default:
            value.kind = Kind::Text;
            value.text = textArg(v);
            break;
        }
        return value;
    }
    static Value text_(const std::string& t) {
        Value value;
        value.kind = Kind::Text;
        value.text = t;
        return value;
    }
    static Value int_(sqlite3_int64 i) {
        Value value;
        value.kind = Kind::Int;
        value.integer = i;
        return value;
    }
};

// Runs one statement with positional values; answers the first column of the first row.
int exec(sqlite3* db, const char* sql, const std::vector<Value>& values, std::optional<sqlite3_int64>* first,
         std::string* error) {
    // Steps to the end even after `first` is filled, so a write is carried through. `first` must
    // come in empty: it takes the first non-null value of column 0 and is not overwritten. It may
    // be null for writes, while `error` must point to a string.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return rc;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, the vector from 0.
        const int at = static_cast<int>(i) + 1;
        const Value& v = values[i];
        switch (v.kind) {
        case Value::Kind::Null:
            sqlite3_bind_null(stmt, at);
            break;
        case Value::Kind::Text:
            sqlite3_bind_text(stmt, at, v.text.c_str(), -1, SQLITE_TRANSIENT);
            break;
        case Value::Kind::Real:
            sqlite3_bind_double(stmt, at, v.real);
            break;
        case Value::Kind::Int:
            sqlite3_bind_int64(stmt, at, v.integer);
            break;
        }
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && !first->has_value() && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            *first = sqlite3_column_int64(stmt, 0);
    }
    // The text is read before sqlite3_finalize, while it still describes the failed step.
    if (rc != SQLITE_DONE)
        *error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Calls inside this unnamed namespace find this function before the one of the same name in
// SqliteFunctions.h. A call from outside the unnamed namespace in this file would be ambiguous.
std::string now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Day first, for the resource's ponteiro_integracao; unlike now(), this text does not sort in time
// order.
std::string nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
}

// The comparison is exact, case included; null, numbers and other texts are not clean.
bool isClean(const Value& situacao) {
    return situacao.kind == Value::Kind::Text &&
           (situacao.text == "Executada" || situacao.text == "Resolvido");
}

// The body of inserir_log; also used by the sample outside-ERP procedure.
int inserirLog(sqlite3* db, const std::vector<Value>& a, std::string* error) {
    // a: recurso, identificador, chave, situacao, envio, retorno, mensagem, resolve_pendencia, contingencia
    const bool limpa = isClean(a[3]);
    // Null, zero, "0" and an empty text ask for no pending mark; other texts do, even "N".
    const bool pendenciaPedida = (a[7].kind == Value::Kind::Int && a[7].integer != 0) ||
                                 (a[7].kind == Value::Kind::Real && a[7].real != 0) ||
                                 (a[7].kind == Value::Kind::Text && a[7].text != "0" && !a[7].text.empty());
    // 1 leaves the entry pending. "Executada" with 0 gives 0, "Executada" with 1 gives 1, and a
    // status that is not clean gives 1 whatever was asked.
    const sqlite3_int64 resolve = limpa && !pendenciaPedida ? 0 : 1;

    std::optional<sqlite3_int64> id;
    int rc = exec(db, "SELECT nextval('zelta_mat.sq_integracao_log')", {}, &id, error);
    if (rc != SQLITE_OK)
        return rc;
    // An unknown sequence has already failed above with nextval's own error; this catches a
    // sequence whose value came back null.
    if (!id) {
        *error = "Sequence zelta_mat.sq_integracao_log não existe!";
        return SQLITE_ERROR;
    }
    // Has to run before the insert: afterwards the new entry, if pending, would match the same
    // condition and be marked as resolved by itself. It runs whatever the new status is, so the
    // newest entry takes over the pending mark. A null identifier or key equals nothing in SQL and
    // resolves no entry.
    rc = exec(db,
              "UPDATE zelta_mat.integracao_log SET resolve_integracao = 0, id_resolve_integracao = ?1"
              " WHERE id_integracao_recurso = ?2 AND identificador = ?3"
              "   AND COALESCE(chave_caracter, chave) = ?4 AND resolve_integracao = 1",
              {Value::int_(*id), a[0], a[1], a[2]}, nullptr, error);
    if (rc != SQLITE_OK)
        return rc;
    // ?5 is used twice: the key goes into both chave and chave_caracter, so the eleven values fill
    // twelve columns. The COALESCE above then finds it whichever column an older entry used.
    rc = exec(db,
              "INSERT INTO zelta_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
              " identificador, chave, chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno,"
              " resolve_integracao, id_corvantaapi_contingencia)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
              {Value::int_(*id), a[0], Value::text_(now()), a[1], a[2], a[3], a[4], a[5], a[6],
               Value::int_(resolve), a[8]},
              nullptr, error);
    if (rc != SQLITE_OK)
        return rc;
    // ponteiro_integracao moves forward just for a clean status; after any other one it still
    // shows the time of the last clean entry.
    if (limpa) {
        return exec(db,
                    "UPDATE zelta_mat.integracao_recurso SET ultima_mensagem = ?1, ponteiro_integracao = ?2"
                    " WHERE id_integracao_recurso = ?3",
                    {a[3], Value::text_(nowText()), a[0]}, nullptr, error);
    }
    return exec(
        db, "UPDATE zelta_mat.integracao_recurso SET ultima_mensagem = ?1 WHERE id_integracao_recurso = ?2",
        {a[3], a[0]}, nullptr, error);
}

// inserirLog reads positions 0 to 8 without checking the size; the registration with nine
// arguments guarantees them.
void inserirLogFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::vector<Value> a;
    for (int i = 0; i < argc; ++i)
        a.push_back(Value::of(argv[i]));
    std::string error;
    if (inserirLog(sqlite3_context_db_handle(ctx), a, &error) != SQLITE_OK) {
        sqlite3_result_error(ctx, error.c_str(), -1);
        return;
    }
    sqlite3_result_null(ctx);
}

void protheusRecebimentoAnimais(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // The value is read with its type before textArg() touches the same argument, because asking
    // SQLite for text may convert the value in place.
    const Value id = Value::of(argv[0]);
    const std::string operacao = textArg(argv[1]);
    // Codes are compared as they come, so a lower-case "i" is refused, as is null, which arrives
    // as an empty text.
    if (operacao != "I" && operacao != "U" && operacao != "D") {
        const std::string message = "Operação de integração inválida: " + operacao;
        sqlite3_result_error(ctx, message.c_str(), -1);
        return;
    }
    std::string error;
    std::optional<sqlite3_int64> recurso;
    // min() answers one row even when nothing matches, with a null that leaves `recurso` empty:
    // the call then succeeds and logs nothing. Among several matches the lowest id wins.
    if (exec(db,
             "SELECT min(r.id_integracao_recurso) FROM zelta_mat.integracao_recurso r"
             "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
             " WHERE upper(a.nome) LIKE '%PROTHEUS%' AND r.nome_recurso = 'RECEBIMENTOANIMAIS'",
             {}, &recurso, &error) != SQLITE_OK) {
        sqlite3_result_error(ctx, error.c_str(), -1);
        return;
    }
    if (recurso) {
        const char* identificador = operacao == "I" ? "INCLUSÃO" : operacao == "U" ? "ALTERAÇÃO" : "EXCLUSÃO";
        Value chave = id;
        // A numeric id is logged as text, so id 57 is stored under the key "57"; null stays null.
        if (chave.kind != Value::Kind::Text && chave.kind != Value::Kind::Null)
            chave = Value::text_(textArg(argv[0]));
        // The positions follow inserirLog's list. The status is not a clean one, so the entry is
        // pending, and it resolves an earlier pending entry of the same animal receipt and
        // operation: a second "U" for id 57 replaces the first, while an "I" for 57 stays pending.
        const std::vector<Value> a{Value::int_(*recurso),
                                   Value::text_(identificador),
                                   chave,
                                   Value::text_("Aguardando Protheus"),
                                   Value(),
                                   Value(),
                                   Value(),
                                   Value::int_(1),
                                   Value()};
        if (inserirLog(db, a, &error) != SQLITE_OK) {
            sqlite3_result_error(ctx, error.c_str(), -1);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

} // namespace

// Registered without SQLITE_DETERMINISTIC because both write; SQLite must run them on each call.
// The fixed argument counts make a call with another number of arguments fail when it is prepared.
int registerIntegrationFunctions(sqlite3* db) {
    int rc = sqlite3_create_function_v2(db, "zelta_mat_pkg_integracao_log_inserir_log", 9, SQLITE_UTF8,
                                        nullptr, inserirLogFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_function_v2(db, "zelta_mat_pkg_integracao_protheus_recebimento_animais", 2,
                                      SQLITE_UTF8, nullptr, protheusRecebimentoAnimais, nullptr, nullptr,
                                      nullptr);
}

} // namespace erp::sqlite
