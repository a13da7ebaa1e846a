// The client of the maker's API against the loopback stub: what it sends, how it reads
// the answers, contingency mode and the log rows written through the ERP's procedure.
#include "IntegrationFixture.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "integration/Conexao.h"
#include "integration/CorvantaApi.h"
#include "integration/HttpClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace zelta;
using namespace zelta::integration;
using zelta::stub::StubAnswer;

namespace zelta::test {

class CorvantaApiTest : public IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again here
        // before the inserts need a database.
        if (IsSkipped())
            return;
        // The cgc is stored with its punctuation on purpose: the bodies must carry digits only,
        // 12345678000190.
        exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, cgc)"
                            " VALUES (1, 'Frigorífico Zelta', '12.345.678/0001-90')"));
        // The line uses the API (1) in normal mode (0). Tests set modo_operacao_integracao to 1
        // for contingency, or utiliza_integ_api_corvanta to 0 to switch the exchange off.
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
            " utiliza_integ_api_corvanta, modo_operacao_integracao) VALUES (1, 1, 'Bovinos', 1, 0)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa,"
                            " id_linha_producao, data_compra, data_abate, id_ordem_compra_integracao)"
                            " VALUES (100, 1, 1, '2026-12-10', '2026-12-16', 9100)"));
        // observacao is not filled and data_emissao has no time, so the closing test can check
        // that a null column is left out and that a bare date is sent with 00:00:00.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado,"
            " data_emissao, placa_caminhao, km_recebimento) VALUES (500, 100, '2026-12-14', 'ABC1D23', "
            "182.5)"));
    }

    // The paths go into the stored_procedure column of each resource and start with a slash, so
    // the url must not end in one. The ids matter to the tests: receivings are logged under
    // resource 30.
    void configure(const QString& url) {
        api(3, QStringLiteral("CORVANTAAPI"), url);
        recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
        recurso(31, 3, QStringLiteral("EscalaAbate"), QStringLiteral("/api/escala"));
        recurso(32, 3, QStringLiteral("PesagemAbate"), QStringLiteral("/api/pesagens"));
    }
    void configure() { configure(stub.baseUrl()); }

    // What one call gave: either resultado is filled and error is empty, or error holds the raised
    // text and resultado keeps its defaults. Tests check error first for that reason.
    struct Run {
        TResultado resultado;
        QString error;
    };
    // Only the program's own Error becomes a text to compare. Any other exception goes on to
    // GoogleTest and fails the test.
    template <typename F> Run run(F&& call) {
        Run r;
        try {
            r.resultado = call();
        } catch (const Error& e) {
            r.error = e.message();
        }
        return r;
    }
    // Builds a new client for each call, so a url changed between two calls is picked up. The
    // constructor stands outside run(): an Error raised while it reads the address is not turned
    // into Run::error.
    Run integrar(tOperacao operacao) {
        tCorvantaApi api(db());
        return run([&] { return api.integrarRecebimentoGado(100, operacao); });
    }
};

TEST_P(CorvantaApiTest, AddressIsSplitIntoHostAndPort) {
    api(3, QStringLiteral("CORVANTAAPI"), QStringLiteral("https://api.exemplo.com.br:8443"));
    tCorvantaApi api(db());
    EXPECT_EQ(api.host(), QStringLiteral("https://api.exemplo.com.br"));
    EXPECT_EQ(api.porta(), 8443);
    exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = 'https://api.exemplo.com.br'"));
    try {
        // The address is checked in the constructor, so no operation has to be called to get the
        // error.
        tCorvantaApi broken(db());
        FAIL() << "a URL without a port must be refused";
    } catch (const Error& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Porta de comunicação não detectada na url CorvantaAPI\" Por favor verifique"));
    }
}

TEST_P(CorvantaApiTest, ClosingSendsTheReceivingAndLogsIt) {
    configure();
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
    // One item of 18 head, tied to receiving 500, which must come back as the only entry of
    // recebimento_item.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado,"
        " id_especie_gado, quantidade) VALUES (700, 500, 1, 18)"));
    // The answer has to be queued before the call, since the client waits for it inside
    // integrar().
    stub.enqueue({200, "{\"result\":1,\"status\":\"Recebimento gravado\"}"});
    const Run r = integrar(tOperacao::tInsere);
    ASSERT_EQ(r.error, QString());
    EXPECT_TRUE(r.resultado.result);
    EXPECT_EQ(r.resultado.situacaoIntegracao, QStringLiteral("Executada"));
    EXPECT_EQ(r.resultado.mensagemRetorno, QStringLiteral("Recebimento gravado"));

    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(stub.requests().size(), 1);
    const auto& request = stub.requests()[0];
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.path, "/api/recebimento");
    // The user is stored with a space on both sides and must be sent that way: the text encoded is
    // " integrador :" followed by the password, with nothing trimmed.
    EXPECT_EQ(request.headers.value("authorization"),
              "Basic " + (QStringLiteral(" integrador :") + apiPassword()).toUtf8().toBase64());
    // The members come in the order of the queries, with lower-case column names.
    const QByteArray body = request.body;
    // Compared as raw bytes, because QJsonObject sorts its keys and the order of the members would
    // be lost after parsing. The checks on the parsed object below look at values only.
    EXPECT_TRUE(body.startsWith(
        "{\"cnpj\":[{\"cnpj\":\"12345678000190\"}],\"recebimento\":[{\"id_recebimento_gado\":500,"
        "\"data_emissao\":\"2026-12-14 00:00:00\""))
        << body.constData();
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(json.keys().size(), 7);
    const QJsonObject recebimento = json[QStringLiteral("recebimento")].toArray()[0].toObject();
    EXPECT_FALSE(recebimento.contains(QStringLiteral("observacao"))); // null columns are left out
    // 182.5 is exact in binary, so the doubles can be compared for equality.
    EXPECT_EQ(recebimento[QStringLiteral("km_recebimento")].toDouble(), 182.5);
    EXPECT_EQ(recebimento[QStringLiteral("placa_caminhao")].toString(), QStringLiteral("ABC1D23"));
    // This column belongs to the purchase order, not to the receiving, so the query has to join
    // the two.
    EXPECT_EQ(recebimento[QStringLiteral("id_ordem_compra_integracao")].toInt(), 9100);
    EXPECT_EQ(json[QStringLiteral("recebimento_item")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("quantidade")]
                  .toInt(),
              18);
    EXPECT_EQ(json[QStringLiteral("recebimento_npr")].toArray().size(), 0);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["id_integracao_recurso"].toInt(), 30);
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("100"));
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Executada"));
    // The log must hold the very text that was sent, byte for byte, not a second rendering of the
    // same data.
    EXPECT_EQ(rows[0]["json_envio"].toString(), QString::fromUtf8(body));
    EXPECT_EQ(rows[0]["mensagem_retorno"].toString(), QStringLiteral("Recebimento gravado"));
    // An exchange that succeeded leaves nothing to resend; failed and offline rows carry 1 here.
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 0);
    // toInt() gives 0 for NULL as well, so this reads as "no contingency period" however the
    // column is stored.
    EXPECT_EQ(rows[0]["id_corvantaapi_contingencia"].toInt(), 0);
}

// A withdrawal uses POST where a closing uses PUT. The member is named id_ordem_compra_gado but
// carries the integration id 9100, while the log row keeps the order's own key, 100.
TEST_P(CorvantaApiTest, WithdrawingSendsTheIntegrationId) {
    configure();
    stub.enqueue(StubAnswer::ok());
    const Run r = integrar(tOperacao::tDelete);
    ASSERT_EQ(r.error, QString());
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests()[0].method, "POST");
    EXPECT_EQ(stub.requests()[0].body, "{\"id_ordem_compra_gado\":9100}");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("100"));
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("excluirRecebimento (Ordem Compra Gado)"));
}

TEST_P(CorvantaApiTest, ContingencyLogsOfflineWithTheOpenPeriod) {
    configure();
    exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET modo_operacao_integracao = 1"));
    // No contingency period exists yet. The operation still counts as a success for the caller,
    // though it was only logged, and its row gets no period id.
    const Run none = integrar(tOperacao::tInsere);
    ASSERT_EQ(none.error, QString());
    EXPECT_TRUE(none.resultado.result);
    EXPECT_EQ(none.resultado.situacaoIntegracao, QStringLiteral("Offline"));

    // Period 6 already has its end date, so it must not be picked although it belongs to the same
    // line.
    exec(QStringLiteral(
        "INSERT INTO zelta_pcp.corvantaapi_contingencia (id_corvantaapi_contingencia, id_linha_producao,"
        " data_inicio, data_fim) VALUES (6, 1, '2026-12-01 08:00:00', '2026-12-01 09:00:00')"));
    // Period 7 has no data_fim, which is what makes it the open one. The second operation has to
    // be logged with 7.
    exec(QStringLiteral(
        "INSERT INTO zelta_pcp.corvantaapi_contingencia (id_corvantaapi_contingencia, id_linha_producao,"
        " data_inicio) VALUES (7, 1, '2026-12-14 08:00:00')"));
    // A different operation from the first one. Its row therefore leaves the earlier row marked
    // for resending, while in RefusedAndSilentServers a repeated tInsere clears the mark of the
    // row before it.
    const Run open = integrar(tOperacao::tDelete);
    ASSERT_EQ(open.error, QString());
    // Covers both calls: in contingency mode nothing reaches the server, with or without an open
    // period.
    EXPECT_TRUE(stub.requests().isEmpty());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Offline"));
    EXPECT_EQ(rows[0]["id_corvantaapi_contingencia"].toInt(), 0);
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 1); // to be resent
    EXPECT_EQ(rows[1]["situacao"].toString(), QStringLiteral("Offline"));
    EXPECT_EQ(rows[1]["id_corvantaapi_contingencia"].toInt(), 7);
}

// Runs one closing for each kind of answer. Whatever the outcome, the exchange must leave exactly
// one log row, also when the call ends in an exception.
TEST_P(CorvantaApiTest, AnswersAndFailures) {
    struct Case {
        const char* name;
        StubAnswer answer;
        // Chooses the situation and the resend mark expected in the log row.
        bool result;
        QString mensagem; // mensagemRetorno or raised text
        // Tells whether mensagem is expected as the text of an Error or in the returned result.
        bool raised;
    };
    // Kept in variables because the same bytes serve as the answer and as the expected error text.
    const QByteArray onlyResult = "{\"result\":1}";
    const QByteArray onlyStatus = "{\"status\":\"OK\"}";
    // Success takes both members, with result at 1. For a refusal the error is the status text;
    // when status is null or one of the members is missing, it is the whole body, so {"result":1}
    // alone is a failure that raises {"result":1}. An HTTP error is put together without
    // separators: "Erro na requisição" + "/api/recebimento" + "Falha interna". An empty body fails
    // even with code 200.
    const QList<Case> cases{
        {"success with status",
         {200, "{\"result\":1,\"status\":\"Gravado\"}"},
         true,
         QStringLiteral("Gravado"),
         false},
        {"refused by the API",
         {200, "{\"result\":0,\"status\":\"Ordem inexistente\"}"},
         false,
         QStringLiteral("Ordem inexistente"),
         true},
        {"refused without status text",
         {200, "{\"result\":0,\"status\":null}"},
         false,
         QStringLiteral("{\"result\":0,\"status\":null}"),
         true},
        {"only result", {200, onlyResult}, false, QString::fromUtf8(onlyResult), true},
        {"only status", {200, onlyStatus}, false, QString::fromUtf8(onlyStatus), true},
        {"not JSON", {200, "<html>erro</html>"}, false, QStringLiteral("<html>erro</html>"), true},
        {"HTTP error", StubAnswer::httpError(500, "Falha interna"), false,
         QStringLiteral("Erro na requisição/api/recebimentoFalha interna"), true},
        {"empty answer", {200, ""}, false, QStringLiteral("Resposta vazia da API"), true},
    };
    configure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one log that keeps growing. With three rows present before the fourth
        // case, mid(3) leaves just the row that case wrote; this relies on logRows() sorting by
        // id.
        const int before = static_cast<int>(logRows().size());
        stub.enqueue(c.answer);
        const Run r = integrar(tOperacao::tInsere);
        if (c.raised) {
            EXPECT_EQ(r.error, c.mensagem);
        } else {
            EXPECT_EQ(r.error, QString());
            EXPECT_EQ(r.resultado.mensagemRetorno, c.mensagem);
        }
        const auto rows = logRows().mid(before);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["situacao"].toString(),
                  c.result ? QStringLiteral("Executada") : QStringLiteral("Falha na Execução"));
        // Has to be read before the next case runs, because a later attempt at the same operation
        // can clear the mark of an earlier failure.
        EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), c.result ? 0 : 1);
    }
}

TEST_P(CorvantaApiTest, LogRowsOutliveTheCallersRollback) {
    // The caller's transaction holds the log's own tables (as when the outside ERP's
    // procedure queued a row in it): the row of the exchange the API received must still
    // be there after that transaction is rolled back.
    configure();
    // A second API with its own resource, so that the row queued by the caller can be told from
    // the row of the exchange.
    exec(QStringLiteral(
        "INSERT INTO zelta_mat.integracao_api (id_integracao_api, nome, url) VALUES (5, 'PROTHEUS', 'x')"));
    exec(QStringLiteral("INSERT INTO zelta_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                        " nome_recurso) VALUES (50, 5, 'RECEBIMENTOANIMAIS')"));
    // The configuration is inserted before this point; inside the transaction it would vanish with
    // the rollback.
    ASSERT_TRUE(db().transaction());
    // Writes a log row through the procedure and leaves it uncommitted, which keeps the log table
    // in use by the caller while the exchange runs.
    exec(
        QStringLiteral("SELECT zelta_mat_pkg_integracao_log_inserir_log(50, 'INCLUSÃO', '1001', 'Aguardando',"
                       " NULL, NULL, NULL, 1, NULL) FROM dual"));
    // Also changes, without committing, resource 30, the one the exchange is logged under.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_recurso SET ultima_mensagem = 'tela'"
                        " WHERE id_integracao_recurso = 30"));
    stub.enqueue(StubAnswer::ok());
    // The open transaction must not make the operation fail: the API has received the data by
    // then, and the caller has to see a success.
    ASSERT_EQ(integrar(tOperacao::tInsere).error, QString());
    EXPECT_EQ(stub.requests().size(), 1);
    ASSERT_TRUE(db().rollback());
    // Comes after the rollback because until then the caller's transaction can keep a log write
    // waiting. Once it has ended, whatever is pending must go through, leaving a count of 0.
    EXPECT_TRUE(TConexao::flushPendingLogWrites());
    EXPECT_EQ(TConexao::pendingLogWrites(), 0);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1); // the queued row went with the rollback; the exchange stays
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Executada"));
    // Once the row is in the database, no spool file may stay on disk, or the same exchange would
    // be recorded in two places.
    EXPECT_FALSE(QFile::exists(TConexao::arquivoSpool(db())));
}

// Two ways of getting no answer: nobody listens on the port, or the server accepts the request and
// stays silent. Both must raise an error and be logged as failures.
TEST_P(CorvantaApiTest, RefusedAndSilentServers) {
    // Listening on port 0 makes the system choose a free port. Closing the probe leaves a number
    // on which nobody listens, so the connection is refused at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closed = probe.serverPort();
    probe.close();
    configure(QStringLiteral("http://127.0.0.1:%1").arg(closed));
    const Run refused = integrar(tOperacao::tInsere);
    EXPECT_EQ(refused.error, QStringLiteral("Erro na requisição/api/recebimento") + refusedConnectionText());

    // API row 3 already exists, so its url is changed instead of calling configure() again. The
    // next integrar() builds a new client and reads the stub's address.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = '%1'").arg(stub.baseUrl()));
    // Shorter than the fixture's 5000 ms, so that the silent server costs the test 0.3 s. TearDown
    // sets the value back.
    setReadTimeoutMs(300);
    stub.enqueue(StubAnswer::noAnswer());
    const Run silent = integrar(tOperacao::tInsere);
    EXPECT_EQ(silent.error, QStringLiteral("Erro na requisição/api/recebimentoRead timed out."));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    // The caller and the log must get the same text.
    EXPECT_EQ(rows[0]["mensagem_retorno"].toString(), refused.error);
    EXPECT_EQ(rows[1]["situacao"].toString(), QStringLiteral("Falha na Execução"));
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 0); // superseded by the second attempt
    // The older failure points at the row that took its place, so only the latest attempt stays
    // open.
    EXPECT_EQ(rows[0]["id_resolve_integracao"], rows[1]["id_integracao_log"]);
}

// Logs a withdrawal while offline, then resends it by the id of its log row, and checks that the
// two rows are linked.
TEST_P(CorvantaApiTest, ResendingALoggedOperationIsResolved) {
    configure();
    // The line stays in contingency mode during the resend too. resolverIntegracao has to contact
    // the server all the same, where a normal call would only log another Offline row.
    exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET modo_operacao_integracao = 1"));
    exec(QStringLiteral(
        "INSERT INTO zelta_pcp.corvantaapi_contingencia (id_corvantaapi_contingencia, id_linha_producao,"
        " data_inicio) VALUES (7, 1, '2026-12-14 08:00:00')"));
    ASSERT_EQ(integrar(tOperacao::tDelete).error, QString());
    const auto offline = logRows();
    ASSERT_EQ(offline.size(), 1);

    stub.enqueue(StubAnswer::ok());
    tCorvantaApi api(db());
    const Run r = run([&] { return api.resolverIntegracao(offline[0]["id_integracao_log"].toDouble()); });
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.resultado.situacaoIntegracao, QStringLiteral("Resolvido"));
    ASSERT_EQ(stub.requests().size(), 1);
    // The resend must carry the same body as a direct withdrawal, integration id included.
    EXPECT_EQ(stub.requests()[0].body, "{\"id_ordem_compra_gado\":9100}");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["situacao"].toString(), QStringLiteral("Resolvido"));
    // The new row keeps period 7 of the row it resolves, so the exchange can still be traced to
    // that contingency.
    EXPECT_EQ(rows[1]["id_corvantaapi_contingencia"].toInt(), 7);
    // The offline row is closed, not deleted: its mark goes to 0 and it points at the row of the
    // resend.
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 0);
    EXPECT_EQ(rows[0]["id_resolve_integracao"], rows[1]["id_integracao_log"]);
    // A normal operation afterwards is not a resend.
    stub.enqueue(StubAnswer::ok());
    // The client was built while the line was in contingency mode and is used again here. Getting
    // "Executada" shows that it reads the mode at each call and keeps no resend state from the
    // call before.
    exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET modo_operacao_integracao = 0"));
    EXPECT_EQ(run([&] {
                  return api.integrarRecebimentoGado(100, tOperacao::tDelete);
              }).resultado.situacaoIntegracao,
              QStringLiteral("Executada"));
}

// Withdraws a schedule by its date and weighings by their lot id. No lot 4321 is inserted, so the
// withdrawal must not depend on finding its rows.
TEST_P(CorvantaApiTest, ScheduleAndWeighingWithdrawals) {
    configure();
    // Two answers for two calls, queued ahead.
    stub.enqueue(StubAnswer::ok());
    stub.enqueue(StubAnswer::ok());
    tCorvantaApi api(db());
    ASSERT_EQ(run([&] { return api.excluirEscalaAbate(QDate(2026, 12, 16)); }).error, QString());
    ASSERT_EQ(run([&] { return api.excluirPesagensAbate(4321); }).error, QString());
    ASSERT_EQ(stub.requests().size(), 2);
    EXPECT_EQ(stub.requests()[0].path, "/api/escala");
    EXPECT_EQ(stub.requests()[0].body, "{\"data_abate\":\"2026-12-16 00:00:00\"}");
    EXPECT_EQ(stub.requests()[1].body, "{\"id_lote_abate\":4321}");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    // The same date has two forms: 16/12/2026 as the key in the log, 2026-12-16 00:00:00 in the
    // body.
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("16/12/2026"));
    EXPECT_EQ(rows[1]["chave"].toString(), QStringLiteral("4321"));
}

// Builds the chain the queries follow: item 700 of the receiving, lot 40 of order 100, pen row 41
// joining the two, and weighing 42 of the lot. A missing link would empty one of the expected
// lists.
TEST_P(CorvantaApiTest, ScheduleAndWeighingsOfASlaughterDate) {
    configure();
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado,"
        " id_especie_gado, quantidade) VALUES (700, 500, 1, 18)"));
    // The time of day in data_encerramento must survive as 15:30:00 in the weighings body, while
    // data, given without a time, is sent with 00:00:00.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, numero_lote,"
        " sequencia, data_encerramento) VALUES (40, 100, '2026-12-16', 7, 1, '2026-12-16 15:30:00')"));
    // The counts of dead, rejected and emergency animals and the situation are not given here, yet
    // the body must carry them as 0, 0, 0 and "C".
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.lote_abate_curral (id_lote_abate_curral, id_item_recebimento_gado,"
        " id_lote_abate, numero_curral, quantidade) VALUES (41, 700, 40, 12, 18)"));
    // Only carcaca1 and peso1 are filled, and the expected body has no member for any other
    // weight.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, carcaca1, peso1)"
        " VALUES (42, 40, 1, 131.25)"));
    stub.enqueue(StubAnswer::ok());
    stub.enqueue(StubAnswer::ok());
    tCorvantaApi api(db());
    ASSERT_EQ(run([&] { return api.integrarEscalaAbate(QDate(2026, 12, 16), tOperacao::tInsere); }).error,
              QString());
    ASSERT_EQ(
        run([&] { return api.integrarPesagensAbate(40, QDate(2026, 12, 16), tOperacao::tInsere); }).error,
        QString());
    ASSERT_EQ(stub.requests().size(), 2);
    EXPECT_EQ(stub.requests()[0].method, "PUT");
    EXPECT_EQ(stub.requests()[0].path, "/api/escala");
    // The whole text is compared, so member order, number format and the set of columns are all
    // fixed. A column added to the query, or moved in it, has to be changed here as well.
    EXPECT_EQ(
        stub.requests()[0].body,
        "{\"lote_abate\":[{\"id_ordem_compra_integracao\":9100,\"id_lote_abate\":40,"
        "\"data\":\"2026-12-16 00:00:00\",\"sequencia\":1,\"numero_lote\":7,\"id_ordem_compra_gado\":100}],"
        "\"lote_abate_curral\":[{\"id_lote_abate_curral\":41,\"id_lote_abate\":40,"
        "\"id_item_recebimento_gado\":700,\"numero_curral\":12,\"quantidade\":18,\"quantidade_morto\":0,"
        "\"quantidade_rejeitado\":0,\"quantidade_emergencia\":0,\"situacao\":\"C\"}]}");
    EXPECT_EQ(stub.requests()[1].path, "/api/pesagens");
    // Unlike the schedule, the weighings start with the company's cnpj, and their lot entry has
    // the closing time in place of the date, sequence and number.
    EXPECT_EQ(
        stub.requests()[1].body,
        "{\"cnpj\":[{\"cnpj\":\"12345678000190\"}],\"lote_abate\":[{\"id_ordem_compra_integracao\":9100,"
        "\"id_lote_abate\":40,\"data_encerramento\":\"2026-12-16 15:30:00\"}],"
        "\"carcaca_pesagem\":[{\"id_carcaca_pesagem\":42,\"carcaca1\":1,\"peso1\":131.25,\"id_lote_abate\":"
        "40}]}");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    // The identifier names what the key stands for: a schedule is logged by its slaughter date,
    // weighings by their lot.
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("enviarEscalaAbate (Data Abate)"));
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("16/12/2026"));
    EXPECT_EQ(rows[1]["identificador"].toString(), QStringLiteral("enviarPesagensAbate (id_lote_abate)"));
    EXPECT_EQ(rows[1]["chave"].toString(), QStringLiteral("40"));
}

// The steps add or remove one setting at a time, so their order matters: each expected result
// depends on what the earlier steps left in the tables.
TEST_P(CorvantaApiTest, WhatIsNotConfiguredDoesNothingOrSaysSo) {
    // No API and no resource: nothing at all.
    EXPECT_EQ(integrar(tOperacao::tInsere).error, QString());
    // The API without the resource.
    api(3, QStringLiteral("CORVANTAAPI"), stub.baseUrl());
    // An API without its resource is a setup error and is raised, whereas a missing API is passed
    // over in silence.
    EXPECT_EQ(integrar(tOperacao::tInsere).error,
              QStringLiteral("Recurso Recebimento não parametrizado na CorvantaAPI! Por forvor verifique"));
    recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
    // An order without its integration id.
    exec(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_ordem_compra_integracao = NULL"));
    // The order's integration id is required before anything is sent, since the API knows the
    // order by it.
    EXPECT_EQ(integrar(tOperacao::tInsere).error,
              QStringLiteral("Ordem de Compra Integração não Informada!"));
    // A line that does not use the API.
    exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET utiliza_integ_api_corvanta = 0"));
    // The integration id is still NULL here, so the empty error also shows that the line's switch
    // is checked before the id.
    EXPECT_EQ(integrar(tOperacao::tInsere).error, QString());
    EXPECT_TRUE(stub.requests().isEmpty());
    // The two calls that raised an error are included: a setup problem found before sending leaves
    // no log row.
    EXPECT_TRUE(logRows().isEmpty());
}

// TEST_P bodies run only for the parameters their suite is instantiated with, so a new suite needs
// such a line too.
ZELTA_DB_TEST_SUITE(CorvantaApiTest);

} // namespace zelta::test
