/*
 * Looks up integration resources in the configuration tables and runs the database procedure
 * configured for one of them. ChamaRecursoProtheus turns the enum into a resource name, fetches
 * the configured procedure, reduces it to one plain identifier, checks that it exists and calls it
 * with bound arguments. Inside an open transaction a savepoint encloses the call, so undoing a
 * failure covers just the procedure's work. The other public functions answer smaller questions
 * from the same tables or from single column values.
 */
#include "Integracao.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "framework/Messages.h"
#include "framework/Transaction.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace zelta {

QString nomeRecursoProtheus(TRecursoIntegracaoProtheus recurso) {
    // Indexed by the enum value, so the names must stay in the order of
    // TRecursoIntegracaoProtheus; a new member needs its entry at the same position.
    static const char* const names[] = {
        "riGRUPO",
        "riFAMILIA",
        "riPRODUTO",
        "riRECEBIMENTOANIMAIS",
        "riACERTOPECUARISTA",
        "riABATE",
        "riQUARTEIO",
        "riDESOSSA",
        "riRECLASSIFICACAO",
        "riREPROCESSO",
        "riINVENTARIO",
        "riROMANEIOEXPEDICAO",
        "riDEVOLUCAOFISICA",
        "riRECEPCAOPRODUTO",
    };
    return QString::fromLatin1(names[static_cast<int>(recurso)]).mid(2);
}

bool ExisteIntegracaoProtheus() {
    Query q;
    q.sql(QStringLiteral("SELECT 1 FROM zelta_mat.integracao_api i"
                         " WHERE upper(i.nome) LIKE '%PROTHEUS%' AND i.url IS NOT NULL AND i.url <> ''"))
        .exec();
    return q.next();
}

QString nomeProcedimentoProtheus(const QString& configured) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*){0,2}$"));
    const QString name = configured.trimmed();
    if (!plain.match(name).hasMatch() || name.contains(QLatin1Char('$')) || name.contains(QLatin1Char('#')))
        return QString();
    return name.toLower().replace(QLatin1Char('.'), QLatin1Char('_'));
}

namespace {

// Expects the lower-case name from nomeProcedimentoProtheus; PostgreSQL also stores unquoted names
// in lower case, so the exact comparison finds them.
bool procedureExists(const QString& name) {
    Query q;
    if (isPostgres(Data_Base())) {
        q.sql(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = :name"))
            .bind(QStringLiteral("name"), name);
    } else {
        q.sql(QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = :name"))
            .bind(QStringLiteral("name"), name);
    }
    q.exec();
    return q.next();
}

// Savepoint commands cannot be prepared (PostgreSQL): they run as plain text.
void savepointCommand(QSqlDatabase& db, const QString& command) {
    QSqlQuery q(db);
    if (!q.exec(command))
        throw DatabaseError(q.lastError().text());
}

} // namespace

// True means that the call ran without an exception; rows returned by the procedure are read and
// discarded. Each path that returns false first reports one message through informa.
bool ChamaRecursoProtheus(TRecursoIntegracaoProtheus Recurso, const QString& Id, int Operacao,
                          const QString& Extra, QString* mensagem) {
    const auto informa = [mensagem](const QString& texto) {
        if (mensagem)
            *mensagem = texto;
        else
            messages().information(texto);
    };
    const QString nome = nomeRecursoProtheus(Recurso);
    QString configured;
    {
        Query q;
        q.sql(QStringLiteral("SELECT ir.stored_procedure"
                             "  FROM zelta_mat.integracao_recurso ir, zelta_mat.integracao_api ia"
                             " WHERE ir.nome_recurso = :nome_recurso"
                             "   AND ir.id_integracao_api = ia.id_integracao_api"
                             "   AND upper(ia.nome) LIKE '%PROTHEUS%'"
                             "   AND ia.url IS NOT NULL AND ia.url <> ''"))
            .bind(QStringLiteral("nome_recurso"), nome)
            .exec();
        if (!q.next()) {
            informa(QStringLiteral("Recurso (") + nome +
                    QStringLiteral(") não lozalizado no Console de Integração. Por favor verifique."));
            return false;
        }
        // Just the first matching row is used if several APIs configure the resource.
        configured = q.value(0).toString();
    }
    // Values other than 0 and 1 all become D, so a caller must not pass an undefined operation.
    const QString letra = Operacao == 0   ? QStringLiteral("I")
                          : Operacao == 1 ? QStringLiteral("U")
                                          : QStringLiteral("D");
    // A failed call must not poison the caller's transaction.
    QSqlDatabase db = Data_Base();
    bool savepoint = false;
    const QString savepointName = QStringLiteral("zelta_recurso_protheus");
    try {
        const QString procedure = nomeProcedimentoProtheus(configured);
        // An empty name is refused before the catalogue is queried. No savepoint exists yet, so
        // this return has nothing to undo.
        if (procedure.isEmpty() || !procedureExists(procedure)) {
            informa(QStringLiteral("Procedimento \"") + configured.trimmed() +
                    QStringLiteral("\" do recurso (") + nome +
                    QStringLiteral(") não existe no banco de dados. Por favor verifique."));
            return false;
        }
        // PostgreSQL accepts SAVEPOINT just inside a transaction block. The flag is set after the
        // command succeeds, so the handler does not roll back to a savepoint that was never made.
        if (inTransaction(db)) {
            savepointCommand(db, QStringLiteral("SAVEPOINT ") + savepointName);
            savepoint = true;
        }
        Query call(db);
        const bool extra = Recurso == TRecursoIntegracaoProtheus::riRECLASSIFICACAO;
        call.sql(QStringLiteral("SELECT ") + procedure +
                 (extra ? QStringLiteral("(:id, :operacao, :extra)") : QStringLiteral("(:id, :operacao)")) +
                 QStringLiteral(" FROM dual"))
            .bind(QStringLiteral("id"), Id)
            .bind(QStringLiteral("operacao"), letra);
        // Bound under the same condition that put :extra into the SQL, so placeholders and values
        // match.
        if (extra)
            call.bind(QStringLiteral("extra"), Extra);
        call.exec();
        // SQLite evaluates a SELECT as its rows are fetched, so the loop runs the statement to its
        // end. finish() then resets it before the savepoint is released.
        while (call.next()) {
        }
        call.raw().finish();
        if (savepoint)
            savepointCommand(db, QStringLiteral("RELEASE SAVEPOINT ") + savepointName);
    } catch (const std::exception& e) {
        if (savepoint) {
            try {
                // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE must follow to
                // remove it. Both run before informa, so the transaction is already restored when
                // the message is shown.
                savepointCommand(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName);
                savepointCommand(db, QStringLiteral("RELEASE SAVEPOINT ") + savepointName);
            } catch (const std::exception&) {
                // The caller's transaction is gone; its own end reports that.
            }
        }
        informa(messageOf(e));
        return false;
    }
    return true;
}

// The resource name is matched without regard to case, unlike the exact match in
// ChamaRecursoProtheus.
bool RecursoIntegracaoConfigurado(const QString& NomeApi, const QString& NomeRecurso) {
    Query q;
    q.sql(QStringLiteral("SELECT a.nome FROM zelta_mat.integracao_recurso r"
                         "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
                         " WHERE upper(r.nome_recurso) = upper(:recurso)"
                         "   AND a.url IS NOT NULL AND a.url <> ''"))
        .bind(QStringLiteral("recurso"), NomeRecurso)
        .exec();
    while (q.next()) {
        // Testing the API name here and not with LIKE keeps % and _ in NomeApi literal. Protheus
        // matches an API called "Erp PROTHEUS", and an empty NomeApi matches any API that has the
        // resource.
        if (q.value(0).toString().toUpper().contains(NomeApi.toUpper()))
            return true;
    }
    return false;
}

// Null and numbers other than 1 mean no, so a value of 2 does not switch the integration on.
bool UsaIntegracaoApi(const QVariant& value) {
    return !value.isNull() && value.toInt() == 1;
}

bool UsaIntegracaoApi(const Query& query) {
    return UsaIntegracaoApi(query.value(QStringLiteral("utiliza_integ_api_corvanta")));
}

// Null or text that is not a number converts to 0, which is the online mode.
int ModoOperacaoIntegracao(const QVariant& value) {
    return value.toInt();
}

int ModoOperacaoIntegracao(const Query& query) {
    return ModoOperacaoIntegracao(query.value(QStringLiteral("modo_operacao_integracao")));
}

} // namespace zelta
