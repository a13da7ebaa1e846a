/*
 * Turns rows of the ERP database into JSON bodies, exchanges them with an HTTP API and logs each
 * outcome. The integrar* methods read the production line's settings, store mode and contingency
 * period in members, and hand over to one of six operations. Those differ only in resource,
 * method, body and log key; executar does the common work of lookup, build, send, judge, log and
 * throw. Mode, period, resource and resolve flag live in the object between steps, so an operation
 * called directly runs with whatever was left there, and one object must not serve two operations
 * at once. resolverIntegracao starts from a log row and repeats the operation it names.
 */
#include "CorvantaApi.h"

#include "Conexao.h"
#include "HttpClient.h"
#include "Integracao.h"
#include "core/Errors.h"
#include "core/Query.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace zelta::integration {

namespace {

// BuscarRecurso reads this by position: column 0 is the resource id for the log, column 3 the path
// appended to the host. Reordering the select list would silently break both. The API name is
// compared in upper case, the resource name exactly as given.
const QString sqlBuscaRecurso = QStringLiteral(
    "SELECT R.ID_INTEGRACAO_RECURSO , A.ID_INTEGRACAO_API , R.NOME_RECURSO , R.STORED_PROCEDURE "
    "FROM ZELTA_MAT.INTEGRACAO_RECURSO R INNER JOIN ZELTA_MAT.INTEGRACAO_API A "
    "ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API "
    "WHERE Upper(A.NOME) = 'CORVANTAAPI' AND R.NOME_RECURSO = :NOME_RECURSO");

// Keeps digits in their order and cuts after the twentieth, so "12.34/5-6" becomes "123456". Text
// without digits gives an empty string, not a null.
QString digits20(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits.left(20);
}

// The company document of a cnpj query: its digits, at most 20.
RowSet cnpjRows(RowSet set) {
    // Depends on the alias "cnpj" in the two company queries; a set without that column passes
    // through unchanged.
    const int column = set.column(QStringLiteral("cnpj"));
    if (column >= 0) {
        // The column is declared as text because the cells are replaced by digit strings, where
        // leading zeros count. Nulls are left null rather than turned into empty text.
        set.kinds[column] = JsonColumnKind::Text;
        for (QVariantList& row : set.rows) {
            if (!row[column].isNull())
                row[column] = digits20(row[column].toString());
        }
    }
    return set;
}

} // namespace

// resolverIntegracao parses this same pattern back from the log, so the two formats must change
// together.
QString chaveData(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Ids travel as double, so a plain conversion could put an exponent or a fraction into the log
// key. 1234.0 gives "1234", while 12.5 gives "12.500000".
QString chaveId(double id) {
    // The limit of 1e15 lies below 2^53, so a double still holds each whole number exactly there
    // and the cast to qlonglong cannot overflow. Larger values and infinities take the fixed-point
    // branch.
    if (id == std::floor(id) && std::fabs(id) < 1e15)
        return QString::number(static_cast<qlonglong>(id));
    return QString::number(id, 'f', 6);
}

// ---- Queries ------------------------------------------------------------------------------

QString TDMCorvantaAPI::Q_LinhaProducaoOrdemCompra() {
    // The LEFT JOIN keeps an order without a production line in the result, with null line
    // columns. A missing row therefore means that the order itself does not exist.
    return QStringLiteral(
        "SELECT lp.utiliza_integ_api_corvanta, lp.modo_operacao_integracao, lp.id_linha_producao,\n"
        "       oc.id_ordem_compra_integracao\n"
        "  FROM zelta_pec.ordem_compra_gado oc\n"
        "  LEFT JOIN zelta_pcp.linha_producao lp ON lp.id_linha_producao = oc.id_linha_producao\n"
        " WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado");
}

// The MAX aggregates without GROUP BY yield exactly one row, even for a date without matching
// lots, when all three columns are null. Callers must therefore decide on the flag's value, not on
// whether a row came back. Each MAX is taken on its own over all lines of the date.
QString TDMCorvantaAPI::Q_LinhaProducao() {
    return QStringLiteral(
        "SELECT MAX(lp.utiliza_integ_api_corvanta) AS utiliza_integ_api_corvanta,\n"
        "       MAX(lp.modo_operacao_integracao) AS modo_operacao_integracao,\n"
        "       MAX(lp.id_linha_producao) AS id_linha_producao\n"
        "  FROM zelta_pec.lote_abate la\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
        "  JOIN zelta_pcp.linha_producao lp ON lp.id_linha_producao = oc.id_linha_producao\n"
        " WHERE la.data = :data_abate\n"
        "   AND oc.id_ordem_compra_integracao IS NOT NULL");
}

// A period counts as open while data_fim is null. With several open ones the highest id wins; with
// none the single row holds null, which GravarLogIntegracao later stores as 0.
QString TDMCorvantaAPI::Q_CorvantaApi_Contingencia() {
    return QStringLiteral("SELECT MAX(c.id_corvantaapi_contingencia) AS id_corvantaapi_contingencia\n"
                          "  FROM zelta_pcp.corvantaapi_contingencia c\n"
                          " WHERE c.id_linha_producao = :id_linha_producao\n"
                          "   AND c.data_fim IS NULL");
}

// Fetches the id under which the other side knows the order; excluirRecebimento sends that one
// instead of the local id.
QString TDMCorvantaAPI::Q_OrdemCompraGado() {
    return QStringLiteral("SELECT oc.id_ordem_compra_integracao\n"
                          "  FROM zelta_pec.ordem_compra_gado oc\n"
                          " WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado");
}

// The alias cnpj is what cnpjRows searches for, so it must stay.
QString TDMCorvantaAPI::Q_recebimento_cnpj() {
    // The digits of the document are taken in code (portable across the engines).
    return QStringLiteral("SELECT e.cgc AS cnpj\n"
                          "  FROM zelta_pec.ordem_compra_gado oc\n"
                          "  JOIN zelta_fis.empresa e ON e.codigo_empresa = oc.codigo_empresa\n"
                          " WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado");
}

// An order can have several receivings; each row repeats the order's integration id and slaughter
// date. The fixed sort keeps repeated sends of the same data in the same row order.
QString TDMCorvantaAPI::q_recebimento_gado() {
    return QStringLiteral(
        "SELECT r.ID_RECEBIMENTO_GADO, r.DATA_EMISSAO, r.CONFERENTE, r.ID_PROPRIEDADE_RURAL,\n"
        "       r.ID_ORDEM_COMPRA_GADO, r.ID_ENTIDADE_PROPRIETARIO, r.OBSERVACAO, r.ID_PESAGEM_GADO,\n"
        "       r.MEIO_TRANSPORTE, r.PECUARISTA_PRINCIPAL, r.KM_RECEBIMENTO, r.KM_NEGOCIADO,\n"
        "       r.DATA_EMBARQUE, r.DATA_CHEGADA, r.PLACA_CAMINHAO, r.VALOR_FRETE, r.KM_NEGOCIADO_TERRA,\n"
        "       r.TEMPO_VIAGEM, r.CABECAS_NEGOCIADA, r.UF_PLACA, r.USUARIO_FECHAMENTO, r.DATA_FECHAMENTO,\n"
        "       oc.ID_ORDEM_COMPRA_INTEGRACAO, oc.DATA_ABATE\n"
        "  FROM zelta_pec.recebimento_gado r\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = r.id_ordem_compra_gado\n"
        " WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        " ORDER BY r.id_recebimento_gado");
}

// Items carry no order id of their own here, so they are reached through their receiving, which
// keeps them in step with the rows of q_recebimento_gado.
QString TDMCorvantaAPI::q_recebimento_gado_item() {
    return QStringLiteral(
        "SELECT i.ID_ITEM_RECEBIMENTO_GADO, i.ID_ESPECIE_GADO, i.ID_RECEBIMENTO_GADO, i.QUANTIDADE, "
        "i.ID_RACA\n"
        "  FROM zelta_pec.item_recebimento_gado i\n"
        "  JOIN zelta_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado\n"
        " WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        " ORDER BY i.id_item_recebimento_gado");
}

// Goes from pen to item to receiving to reach the order. Pen rows without a receiving item drop
// out through the inner joins.
QString TDMCorvantaAPI::q_recebimento_curral() {
    return QStringLiteral(
        "SELECT c.ID_LOTE_ABATE_CURRAL, c.ID_LOTE_ABATE, c.QUANTIDADE, c.NUMERO_CURRAL, c.OBSERVACAO,\n"
        "       c.ID_ITEM_RECEBIMENTO_GADO, c.SITUACAO, c.QUANTIDADE_MORTO, c.QUANTIDADE_REJEITADO,\n"
        "       c.RASTREADO, c.QUANTIDADE_EMERGENCIA\n"
        "  FROM zelta_pec.lote_abate_curral c\n"
        "  JOIN zelta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = "
        "c.id_item_recebimento_gado\n"
        "  JOIN zelta_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado\n"
        " WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        " ORDER BY c.id_lote_abate_curral");
}

// The IN subquery returns a weighing once even when several receivings of the order point to it; a
// join would repeat it. Because of p.* a column added to the table also enters the row set sent as
// JSON.
QString TDMCorvantaAPI::q_recebimento_balancao() {
    return QStringLiteral(
        "SELECT p.*\n"
        "  FROM zelta_pec.pesagem_gado p\n"
        " WHERE p.id_pesagem_gado IN (SELECT r.id_pesagem_gado FROM zelta_pec.recebimento_gado r\n"
        "                              WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado)\n"
        " ORDER BY p.id_pesagem_gado");
}

// Selects by the note's own order id, not through the receivings, so notes count even before a
// receiving refers to the order. The column list follows the table.
QString TDMCorvantaAPI::q_recebimento_nota_produtor() {
    return QStringLiteral("SELECT n.*\n"
                          "  FROM zelta_pec.nota_fiscal_produtor n\n"
                          " WHERE n.id_ordem_compra_gado = :id_ordem_compra_gado\n"
                          " ORDER BY n.id_nota_fiscal_produtor");
}

QString TDMCorvantaAPI::q_recebimento_nota_produtor_item() {
    return QStringLiteral(
        "SELECT i.*\n"
        "  FROM zelta_pec.item_nota_fiscal_produtor i\n"
        "  JOIN zelta_pec.nota_fiscal_produtor n ON n.id_nota_fiscal_produtor = i.id_nota_fiscal_produtor\n"
        " WHERE n.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        " ORDER BY i.id_item_nota_fiscal_produtor");
}

// Lots whose purchase order has no integration id are left out. q_lote_abate_curral repeats the
// same two conditions, so that no pen row is sent without its lot; change them together.
QString TDMCorvantaAPI::q_lote_abate() {
    return QStringLiteral(
        "SELECT oc.id_ordem_compra_integracao, la.id_lote_abate, la.data, la.sequencia, la.numero_lote,\n"
        "       la.id_ordem_compra_gado, la.integral, la.situacao_lote, la.rastreado, la.habilitado_ue,\n"
        "       la.qtde_graxa_boi, la.qtde_graxa_vaca, la.data_fechamento, la.usuario_fechamento\n"
        "  FROM zelta_pec.lote_abate la\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
        " WHERE la.data = :data_abate\n"
        "   AND oc.id_ordem_compra_integracao IS NOT NULL\n"
        " ORDER BY la.id_lote_abate");
}

// Uses the date and integration id conditions of q_lote_abate, reached here through the pen's lot.
QString TDMCorvantaAPI::q_lote_abate_curral() {
    return QStringLiteral(
        "SELECT c.id_lote_abate_curral, c.id_lote_abate, c.id_item_recebimento_gado, c.numero_curral,\n"
        "       c.quantidade, c.quantidade_morto, c.quantidade_rejeitado, c.quantidade_emergencia, "
        "c.situacao\n"
        "  FROM zelta_pec.lote_abate_curral c\n"
        "  JOIN zelta_pec.lote_abate la ON la.id_lote_abate = c.id_lote_abate\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
        " WHERE la.data = :data_abate\n"
        "   AND oc.id_ordem_compra_integracao IS NOT NULL\n"
        " ORDER BY c.id_lote_abate_curral");
}

// Same alias as in Q_recebimento_cnpj, for the same reason: cnpjRows finds the column by that
// name. The company is the one of the lot's purchase order.
QString TDMCorvantaAPI::q_lote_abate_cnpj() {
    return QStringLiteral(
        "SELECT e.cgc AS cnpj\n"
        "  FROM zelta_pec.lote_abate la\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
        "  JOIN zelta_fis.empresa e ON e.codigo_empresa = oc.codigo_empresa\n"
        " WHERE la.id_lote_abate = :id_lote_abate");
}

// Gives at most the one lot asked for, as long as id_lote_abate is unique, and no row when its
// order has no integration id.
QString TDMCorvantaAPI::q_carcaca_pesagem_lote() {
    return QStringLiteral(
        "SELECT oc.id_ordem_compra_integracao, la.id_lote_abate, la.data_encerramento, "
        "la.usuario_encerramento\n"
        "  FROM zelta_pec.lote_abate la\n"
        "  JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
        " WHERE la.id_lote_abate = :id_lote_abate\n"
        "   AND oc.id_ordem_compra_integracao IS NOT NULL");
}

QString TDMCorvantaAPI::q_carcaca_pesagem() {
    return QStringLiteral(
        "SELECT ID_CARCACA_PESAGEM, ID_CLASSIFICACAO_PESAGEM, CARCACA1, CARCACA2, PESO1, PESO2,\n"
        "       ID_QUALIDADE_CARCACA, ID_TIPIFICACAO_GADO, ID_LOTE_ABATE, ID_ESPECIE_GADO,\n"
        "       ID_TIPIFICACAO_CARCACA, ID_ENDERECO_ALMOXARIFADO, ORIGEM, MODIFICADO, TARA,\n"
        "       ID_OCORRENCIA_ABATE, NOME_TERMINAL\n"
        "  FROM zelta_pec.carcaca_pesagem\n"
        " WHERE id_lote_abate = :id_lote_abate\n"
        " ORDER BY id_carcaca_pesagem");
}

// COALESCE prefers the text key and falls back to the numeric one cast to text, so
// resolverIntegracao can read dates and ids alike from the single column chave.
QString TDMCorvantaAPI::q_log_integracao() {
    return QStringLiteral(
        "SELECT l.identificador, a.nome AS nomeAPI,\n"
        "       COALESCE(l.chave_caracter, CAST(l.chave AS VARCHAR(100))) AS chave,\n"
        "       l.id_corvantaapi_contingencia\n"
        "  FROM zelta_mat.integracao_log l\n"
        "  JOIN zelta_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso\n"
        "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api\n"
        " WHERE l.id_integracao_log = :id_integracao_log");
}

QString TDMCorvantaAPI::Q_InsereLog() {
    return QStringLiteral(
        "SELECT zelta_mat_pkg_integracao_log_inserir_log(:p_id_integracao_recurso, :p_identificador, "
        ":p_chave,\n"
        "       :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, :p_resolve_pendencia,\n"
        "       :p_id_corvantaapi_contingencia) FROM dual");
}

// ---- The client ---------------------------------------------------------------------------

tCorvantaApi::tCorvantaApi(const QSqlDatabase& dataBase) : FDataBase(dataBase) {
    CarregarDadosApi();
    FResolve = false;
}

tCorvantaApi::~tCorvantaApi() = default;

// Runs a query with one named parameter and reads the result into a RowSet, so the Query ends with
// this call and no payload statement is left open when the log is written.
RowSet tCorvantaApi::rows(const QString& sql, const QString& parameter, const QVariant& value) {
    Query q(FDataBase);
    q.sql(sql).bind(parameter, value).exec();
    return RowSet::read(q);
}

void tCorvantaApi::CarregarDadosApi() {
    Query q(FDataBase);
    q.sql(QStringLiteral(
              "SELECT i.url, i.usuario, i.senha FROM zelta_mat.integracao_api i WHERE nome = 'CORVANTAAPI'"))
        .exec();
    // Without an API row the client is still built, with an empty host and port 0. BuscarRecurso
    // then finds nothing either, and the operations return an empty result instead of failing.
    if (!q.next())
        return;
    const QString url = q.value(0).toString().trimmed();
    // The host is the URL up to its second ":" (scheme included), the port what follows.
    const qsizetype first = url.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : url.indexOf(QLatin1Char(':'), first + 1);
    FHost = second < 0 ? QString() : url.left(second);
    // With fewer than two colons the whole URL becomes the port text, fails the number check below
    // and ends in the Error.
    QString portText = second < 0 ? url : url.mid(second + 1);
    // One closing slash is tolerated. Anything else after the port, such as "8080/api", is
    // refused, since paths come from the resource table.
    if (portText.endsWith(QLatin1Char('/')))
        portText.chop(1);
    FUsuario = q.value(1).toString();
    FSenha = q.value(2).toString();
    // The ok flag separates unreadable text from a number; the range test then refuses 0, negative
    // values and anything above 65535. FPorta is assigned only after both checks.
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw Error(
            QStringLiteral("Porta de comunicação não detectada na url CorvantaAPI\" Por favor verifique"));
    FPorta = port;
}

void tCorvantaApi::CarregarContingencia(const QVariant& id_linha_producao) {
    Query q(FDataBase);
    q.sql(TDMCorvantaAPI::Q_CorvantaApi_Contingencia())
        .bind(QStringLiteral("id_linha_producao"), id_linha_producao)
        .exec();
    // Replaces the period left by an earlier operation, also when there is none now, so a log row
    // cannot land under another line's period.
    FidCorvantaAPIContingencia = q.next() ? q.value(0) : QVariant();
    // The value is already copied, so the statement can be closed before the log write that
    // follows.
    q.raw().finish();
}

// Sets the three FServico* members that EnviarRequisicao and GravarLogIntegracao read, so it must
// run before them.
bool tCorvantaApi::BuscarRecurso(const QString& nome) {
    Query q(FDataBase);
    q.sql(sqlBuscaRecurso).bind(QStringLiteral("NOME_RECURSO"), nome).exec();
    if (q.next()) {
        FServicoIdRecurso = q.value(0).toLongLong();
        FServico = q.value(3).toString();
        FServicoHost = FHost + FServico;
        return true;
    }
    // Nothing was found, which can mean two things. If the API is registered, the missing resource
    // is a setup error and throws; if the API itself is absent, the installation does not use it
    // and false lets executar end quietly.
    FServico.clear();
    Query api(FDataBase);
    api.sql(QStringLiteral("SELECT 1 FROM zelta_mat.integracao_api a WHERE upper(a.nome) = 'CORVANTAAPI'"))
        .exec();
    if (api.next())
        throw Error(QStringLiteral("Recurso ") + nome +
                    QStringLiteral(" não parametrizado na CorvantaAPI! Por forvor verifique"));
    return false;
}

// Does not throw for the failures that httpSend reports. They come back as text in place of the
// answer, so that they pass through TratarRetorno and reach the log before executar raises the
// error.
QString tCorvantaApi::EnviarRequisicao(const QByteArray& method, const QByteArray& json) {
    HttpRequest request;
    request.method = method;
    // The configured host and port with the resource's path.
    QUrl url(FServicoHost);
    url.setPort(FPorta);
    request.url = url;
    request.body = json;
    request.headers = {{"Content-Type", "application/json"}};
    request.user = FUsuario;
    request.password = FSenha;
    const HttpAnswer answer = httpSend(request);
    // The prefix also makes the text invalid JSON. An error page whose body happens to be
    // {"result":1,"status":"ok"} can therefore not be read as a success by TratarRetorno.
    const QString prefix = QStringLiteral("Erro na requisição") + FServico;
    switch (answer.failure) {
    case HttpAnswer::Failure::None:
        return QString::fromUtf8(answer.body);
    case HttpAnswer::Failure::HttpStatus:
        return prefix + QString::fromUtf8(answer.body);
    // Failures other than an HTTP status are described by errorText, not by the body.
    default:
        return prefix + answer.errorText;
    }
}

// Accepts an answer only as a JSON object with both "result" and "status" and a non-null "result".
// Anything else, including the error texts of EnviarRequisicao and an empty string, counts as
// failure with the raw text as message.
TResultado tCorvantaApi::TratarRetorno(const QString& jsonEnvio, const QString& resposta) const {
    TResultado r;
    r.jsonEnvio = jsonEnvio;
    r.jsonRetorno = resposta;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(resposta.toUtf8(), &error);
    const QJsonObject object = document.object();
    const bool wellFormed = error.error == QJsonParseError::NoError && document.isObject();
    if (wellFormed && object.contains(QStringLiteral("result")) &&
        object.contains(QStringLiteral("status")) && !object.value(QStringLiteral("result")).isNull()) {
        const QJsonValue value = object.value(QStringLiteral("result"));
        // The API may write the code as number or as text: 1, 1.0 and " 1 " succeed, while 0, 2
        // and the boolean true, which converts to "true", do not.
        r.result = value.isDouble() ? value.toDouble() == 1
                                    : value.toVariant().toString().trimmed() == QLatin1String("1");
        const QJsonValue status = object.value(QStringLiteral("status"));
        // A null status leaves the message empty; executar then falls back to the raw answer for
        // its error text.
        if (!status.isNull())
            r.mensagemRetorno = status.toVariant().toString();
    } else {
        r.result = false;
        r.mensagemRetorno = resposta;
    }
    // FResolve only changes the wording of a success, so a repeated send that fails again is
    // logged like a first failure.
    if (r.result)
        r.situacaoIntegracao = FResolve ? QStringLiteral("Resolvido") : QStringLiteral("Executada");
    else
        r.situacaoIntegracao = QStringLiteral("Falha na Execução");
    // Must come last. Offline there is no answer, so the steps above have just judged an empty
    // string as a failure; this turns it into a success and keeps executar from throwing.
    if (FModoOperacao == tModoOperacao::toffline) {
        r.result = true;
        r.situacaoIntegracao = QStringLiteral("Offline");
    }
    return r;
}

// Takes the resource id from the last BuscarRecurso and the period from the member set before the
// operation. The identifier and key written here are what resolverIntegracao later uses to repeat
// the call.
void tCorvantaApi::GravarLogIntegracao(const QString& chave, const QString& identificador,
                                       const TResultado& resultado) {
    // No open period is logged as 0. The member itself is changed, so idContingencia() returns 0
    // afterwards, not null.
    if (FidCorvantaAPIContingencia.isNull() || !FidCorvantaAPIContingencia.isValid())
        FidCorvantaAPIContingencia = 0;
    // The row records what the API received, so it is written on the integration
    // connection and stays whatever happens to the caller's transaction.
    LogEntry entry;
    entry.procedimento = true;
    entry.idRecurso = FServicoIdRecurso;
    entry.prefixo = identificador;
    entry.chave = chave;
    entry.situacao = resultado.situacaoIntegracao;
    entry.jsonEnvio = resultado.jsonEnvio;
    entry.jsonRetorno = resultado.jsonRetorno;
    entry.mensagem = resultado.mensagemRetorno;
    entry.idContingencia = FidCorvantaAPIContingencia.toLongLong();
    entry.when = QDateTime::currentDateTime();
    TConexao::GravaLogProcedimento(FDataBase, entry);
}

// Returns in two cases only: with a default result, where result is false and nothing was logged,
// when the API is not registered, or with result true. Failed exchanges leave through the
// exception, after their log row is written.
TResultado tCorvantaApi::executar(const QString& recurso, const QByteArray& method,
                                  const std::function<OrderedJson()>& corpo, const QString& chave,
                                  const QString& identificador) {
    TResultado resultado;
    if (!BuscarRecurso(recurso))
        return resultado;
    // The body is built offline too, because it is stored in the log as jsonEnvio. It is built
    // after the lookup, so an unregistered API costs no payload queries.
    const OrderedJson body = corpo();
    const QByteArray text = body.text();
    // Starts empty and stays so offline, where no request is made.
    QString resposta = resultado.jsonRetorno;
    if (FModoOperacao == tModoOperacao::tonline)
        resposta = EnviarRequisicao(method, text);
    resultado = TratarRetorno(QString::fromUtf8(text), resposta);
    // The log comes before the throw; the other way round, refused exchanges would leave no row to
    // resolve later.
    GravarLogIntegracao(chave, identificador, resultado);
    if (!resultado.result) {
        // A refused answer without a status text is still a failure for the caller, and
        // an empty answer says so.
        QString message =
            resultado.mensagemRetorno.isEmpty() ? resultado.jsonRetorno : resultado.mensagemRetorno;
        if (message.trimmed().isEmpty())
            message = QStringLiteral("Resposta vazia da API");
        throw Error(message);
    }
    return resultado;
}

// Sends the whole receiving as seven lists read with the same order id, so a repeated send carries
// the current state of the tables, not the JSON stored in the log.
TResultado tCorvantaApi::enviarRecebimento(double id) {
    return executar(
        QStringLiteral("Recebimento"), "PUT",
        [&] {
            // The lambda captures by reference, which is sound because executar calls it before
            // returning, while id is still alive.
            const QString p = QStringLiteral("id_ordem_compra_gado");
            OrderedJson body;
            body.add(QStringLiteral("cnpj"),
                     DataSetParaJSONList(cnpjRows(rows(TDMCorvantaAPI::Q_recebimento_cnpj(), p, id))));
            body.add(QStringLiteral("recebimento"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_gado(), p, id)));
            body.add(QStringLiteral("recebimento_item"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_gado_item(), p, id)));
            body.add(QStringLiteral("recebimento_curral"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_curral(), p, id)));
            body.add(QStringLiteral("recebimento_pesagens"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_balancao(), p, id)));
            body.add(QStringLiteral("recebimento_npr"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_nota_produtor(), p, id)));
            body.add(QStringLiteral("recebimento_npr_item"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_recebimento_nota_produtor_item(), p, id)));
            return body;
        },
        chaveId(id), QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
}

// The body's id_ordem_compra_gado holds the integration id, while the log key holds the local one.
// resolverIntegracao needs the local id to run this method again.
TResultado tCorvantaApi::excluirRecebimento(double id) {
    return executar(
        QStringLiteral("Recebimento"), "POST",
        [&] {
            Query q(FDataBase);
            q.sql(TDMCorvantaAPI::Q_OrdemCompraGado())
                .bind(QStringLiteral("id_ordem_compra_gado"), id)
                .exec();
            // A missing order and a null integration id both end as JSON null.
            // integrarRecebimentoGado refuses a null id beforehand, but direct calls and
            // resolverIntegracao do not pass that check.
            const QVariant integracao = q.next() ? q.value(0) : QVariant();
            OrderedJson body;
            body.add(QStringLiteral("id_ordem_compra_gado"),
                     integracao.isNull() ? QJsonValue() : QJsonValue(integracao.toDouble()));
            return body;
        },
        chaveId(id), QStringLiteral("excluirRecebimento (Ordem Compra Gado)"));
}

// Sends lots and pens of one date. No company document goes along, unlike in the receiving and the
// weighings.
TResultado tCorvantaApi::enviarEscalaAbate(const QDate& data) {
    return executar(
        QStringLiteral("EscalaAbate"), "PUT",
        [&] {
            const QString p = QStringLiteral("data_abate");
            OrderedJson body;
            body.add(QStringLiteral("lote_abate"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_lote_abate(), p, data)));
            body.add(QStringLiteral("lote_abate_curral"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_lote_abate_curral(), p, data)));
            return body;
        },
        chaveData(data), QStringLiteral("enviarEscalaAbate (Data Abate)"));
}

// The date alone identifies what to withdraw, so no query is run for the body.
TResultado tCorvantaApi::excluirEscalaAbate(const QDate& data) {
    return executar(
        QStringLiteral("EscalaAbate"), "POST",
        [&] {
            OrderedJson body;
            body.add(QStringLiteral("data_abate"), jsonDateTime(data));
            return body;
        },
        chaveData(data), QStringLiteral("excluirEscalaAbate (Data Abate)"));
}

// All three lists are keyed by the lot, not by the date; the date matters only to
// integrarPesagensAbate for finding the line settings.
TResultado tCorvantaApi::enviarPesagensAbate(double idLote) {
    return executar(
        QStringLiteral("PesagemAbate"), "PUT",
        [&] {
            const QString p = QStringLiteral("id_lote_abate");
            OrderedJson body;
            body.add(QStringLiteral("cnpj"),
                     DataSetParaJSONList(cnpjRows(rows(TDMCorvantaAPI::q_lote_abate_cnpj(), p, idLote))));
            body.add(QStringLiteral("lote_abate"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_carcaca_pesagem_lote(), p, idLote)));
            body.add(QStringLiteral("carcaca_pesagem"),
                     DataSetParaJSONList(rows(TDMCorvantaAPI::q_carcaca_pesagem(), p, idLote)));
            return body;
        },
        chaveId(idLote), QStringLiteral("enviarPesagensAbate (id_lote_abate)"));
}

// Withdraws by the local lot id, the same one that keys the log row.
TResultado tCorvantaApi::excluirPesagensAbate(double idLote) {
    return executar(
        QStringLiteral("PesagemAbate"), "POST",
        [&] {
            OrderedJson body;
            body.add(QStringLiteral("id_lote_abate"), idLote);
            return body;
        },
        chaveId(idLote), QStringLiteral("excluirPesagensAbate (id_lote_abate)"));
}

// Checks before acting: an unknown order or a line that does not use the API returns an empty
// result without a log row, and a missing integration id throws before anything is sent or logged.
TResultado tCorvantaApi::integrarRecebimentoGado(double id, tOperacao operacao) {
    Query q(FDataBase);
    q.sql(TDMCorvantaAPI::Q_LinhaProducaoOrdemCompra())
        .bind(QStringLiteral("id_ordem_compra_gado"), id)
        .exec();
    if (!q.next() || !UsaIntegracaoApi(q.value(QStringLiteral("utiliza_integ_api_corvanta"))))
        return {};
    if (q.value(QStringLiteral("id_ordem_compra_integracao")).isNull())
        throw Error(QStringLiteral("Ordem de Compra Integração não Informada!"));
    // Zero means online and any other value offline. This overwrites a mode set earlier through
    // setModoOperacao.
    FModoOperacao = ModoOperacaoIntegracao(q.value(QStringLiteral("modo_operacao_integracao"))) != 0
                        ? tModoOperacao::toffline
                        : tModoOperacao::tonline;
    // Copied out before finish(), after which the query's values can no longer be read.
    const QVariant linha = q.value(QStringLiteral("id_linha_producao"));
    // A statement left open keeps the embedded database's read lock, which would hold the
    // log writes of the independent connection back.
    q.raw().finish();
    CarregarContingencia(linha);
    return operacao == tOperacao::tInsere ? enviarRecebimento(id) : excluirRecebimento(id);
}

// Follows integrarRecebimentoGado, but finds the settings through the lots of the date and has no
// separate check for the integration id, because Q_LinhaProducao already skips orders without one.
TResultado tCorvantaApi::integrarEscalaAbate(const QDate& data, tOperacao operacao) {
    Query q(FDataBase);
    q.sql(TDMCorvantaAPI::Q_LinhaProducao()).bind(QStringLiteral("data_abate"), data).exec();
    if (!q.next() || !UsaIntegracaoApi(q.value(QStringLiteral("utiliza_integ_api_corvanta"))))
        return {};
    FModoOperacao = ModoOperacaoIntegracao(q.value(QStringLiteral("modo_operacao_integracao"))) != 0
                        ? tModoOperacao::toffline
                        : tModoOperacao::tonline;
    const QVariant linha = q.value(QStringLiteral("id_linha_producao"));
    q.raw().finish();
    CarregarContingencia(linha);
    return operacao == tOperacao::tInsere ? enviarEscalaAbate(data) : excluirEscalaAbate(data);
}

// The settings come from the date, the data from the lot, so the caller must pass the date on
// which the lot is slaughtered; a date without integrated lots yields null settings.
TResultado tCorvantaApi::integrarPesagensAbate(double idLote, const QDate& data, tOperacao operacao) {
    Query q(FDataBase);
    q.sql(TDMCorvantaAPI::Q_LinhaProducao()).bind(QStringLiteral("data_abate"), data).exec();
    if (!q.next() || !UsaIntegracaoApi(q.value(QStringLiteral("utiliza_integ_api_corvanta"))))
        return {};
    FModoOperacao = ModoOperacaoIntegracao(q.value(QStringLiteral("modo_operacao_integracao"))) != 0
                        ? tModoOperacao::toffline
                        : tModoOperacao::tonline;
    const QVariant linha = q.value(QStringLiteral("id_linha_producao"));
    q.raw().finish();
    CarregarContingencia(linha);
    return operacao == tOperacao::tInsere ? enviarPesagensAbate(idLote) : excluirPesagensAbate(idLote);
}

// Repeats a logged operation with current data and logs it as a new exchange. An unknown log id,
// another API's row or an unknown identifier gives an empty result.
TResultado tCorvantaApi::resolverIntegracao(double id_log) {
    // The destructor clears FResolve on each way out, including the Error thrown by executar.
    // Otherwise the next ordinary send would be logged as "Resolvido".
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FResolve};
    Query q(FDataBase);
    q.sql(TDMCorvantaAPI::q_log_integracao()).bind(QStringLiteral("id_integracao_log"), id_log).exec();
    if (!q.next())
        return {};
    // The new row keeps the contingency period of the original one instead of the line's currently
    // open period.
    FidCorvantaAPIContingencia = q.value(QStringLiteral("id_corvantaapi_contingencia"));
    // Forces a real send, even if the line is still set to offline. The mode stays online
    // afterwards, until an integrar* call or setModoOperacao changes it.
    FModoOperacao = tModoOperacao::tonline;
    FResolve = true;
    if (q.value(QStringLiteral("nomeAPI")).toString().toUpper() != QLatin1String("CORVANTAAPI"))
        return {};
    const QString identificador = q.value(QStringLiteral("identificador")).toString();
    const QString chave = q.value(QStringLiteral("chave")).toString().trimmed();
    q.raw().finish(); // the log row is read; its lock must not hold the new row back
    // The key is read both ways, and only the reading that fits the identifier is used: a date key
    // gives 0 as number, an id key gives an invalid QDate.
    const double id = chave.toDouble();
    const QDate data = QDate::fromString(chave, QStringLiteral("dd/MM/yyyy"));
    // These texts must equal, letter for letter, the identifiers that the six operations pass to
    // executar. Changing one there makes rows already logged under the old text impossible to
    // repeat.
    if (identificador == QLatin1String("enviarRecebimento (Ordem Compra Gado)"))
        return enviarRecebimento(id);
    if (identificador == QLatin1String("excluirRecebimento (Ordem Compra Gado)"))
        return excluirRecebimento(id);
    if (identificador == QLatin1String("enviarEscalaAbate (Data Abate)"))
        return enviarEscalaAbate(data);
    if (identificador == QLatin1String("excluirEscalaAbate (Data Abate)"))
        return excluirEscalaAbate(data);
    if (identificador == QLatin1String("enviarPesagensAbate (id_lote_abate)"))
        return enviarPesagensAbate(id);
    if (identificador == QLatin1String("excluirPesagensAbate (id_lote_abate)"))
        return excluirPesagensAbate(id);
    return {};
}

} // namespace zelta::integration
