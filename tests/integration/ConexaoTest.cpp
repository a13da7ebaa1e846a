// The integration connection: sending JSON to a configured resource over real loopback
// HTTP(S) and the log it leaves, on both engines.
#include "IntegrationFixture.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "integration/Conexao.h"
#include "integration/HttpClient.h"
#include "integration/Integracao.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace zelta;
using namespace zelta::integration;
using zelta::stub::StubAnswer;

namespace {

// Error raised when an answer lacks the expected members. Here it comes from the malformed answer,
// and also from operations that send nothing and so have no answer to look at.
const QString fora =
    QStringLiteral("Atenção Json fora do padrão esperado pelo Corvanta ERP! Campos esperados: "
                   "status e message, por favor verifique!");

// Kept at file level because qInstallMessageHandler takes a plain function pointer, which cannot
// carry state.
QStringList captured;
// Messages are collected and not passed on to the previous handler, so they do not reach the usual
// output while this one is installed.
void capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    captured << text;
}

// Members keep the order in which they are added, so the body and the log column can be compared
// as plain text. The accented letters would show a wrong encoding on the way to either.
OrderedJson sample() {
    OrderedJson json;
    json.add(QStringLiteral("documento"), QStringLiteral("Teste"));
    json.add(QStringLiteral("descricao"), QStringLiteral("Bezerro nelore ção"));
    json.add(QStringLiteral("peso"), 412.5);
    return json;
}

// A port on loopback where nobody listens.
quint16 closedPort() {
    // Port 0 lets the system choose a free port. It has to be read before close(), since a server
    // that is not listening reports 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

namespace zelta::test {

// Drives RequestJson through send(), which turns both ways it can end, a returned text or a raised
// Error, into one value. A test can then check the outcome and afterwards the log rows in the
// database.
class ConexaoTest : public IntegrationTest {
protected:
    struct Outcome {
        QString result; // returned text (empty when it throws)
        QString error;  // raised message (empty when it returns)
    };
    // The defaults describe an insertion that wants just the status back ("N") for key 77.
    // Repeated calls with the default key count as exchanges of the same record, so later ones can
    // resolve earlier pending rows; pass another chave to avoid that.
    Outcome send(const QString& operacao = QStringLiteral("I"), const QString& retorno = QStringLiteral("N"),
                 const QString& chave = QStringLiteral("77")) {
        // A new connection object for each call: what one exchange knows about an earlier one has
        // to come from the database or from static state.
        TConexao conexao;
        int status = 0;
        Outcome outcome;
        // Only Error becomes an outcome. An exception of another type leaves send() and fails the
        // test.
        try {
            outcome.result = conexao.RequestJson(QStringLiteral("CorvantaWebhooks"), operacao,
                                                 QStringLiteral("webhooks/recebimento"), chave, sample(),
                                                 status, operacao, retorno);
        } catch (const Error& e) {
            outcome.error = e.message();
        }
        return outcome;
    }
    // A column name cannot be a bound value, so it is joined into the SQL; callers pass literals.
    // Row 10 is the resource the log rows of these tests refer to.
    QVariant recursoColumn(const QString& column) {
        return scalar(QStringLiteral("SELECT ") + column +
                      QStringLiteral(" FROM zelta_mat.integracao_recurso WHERE id_integracao_recurso = 10"));
    }
};

TEST_P(ConexaoTest, CleanAnswerIsSentAsConfiguredAndLogged) {
    webhookConfigurado();
    // The answer says "mensagem" on purpose, to see it renamed before it is logged.
    stub.enqueue({200, "{\"status\":\"OK\",\"mensagem\":\"Recebido\"}"});
    const Outcome outcome = send();
    EXPECT_EQ(outcome.error, QString());
    // With "N" the caller gets the value of status alone, not the whole JSON.
    EXPECT_EQ(outcome.result, QStringLiteral("OK"));

    ASSERT_EQ(stub.requests().size(), 1);
    const auto& request = stub.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/webhooks/recebimento"); // the URL's trailing "/" is not doubled
    EXPECT_TRUE(request.headers.value("content-type").startsWith("application/json"));
    EXPECT_EQ(request.headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // Basic authentication is the base64 of the UTF-8 bytes of "user:password".
    EXPECT_EQ(request.headers.value("authorization"),
              "Basic " + (QStringLiteral("integrador:") + apiPassword()).toUtf8().toBase64());
    EXPECT_EQ(QString::fromUtf8(request.body), QString::fromUtf8(sample().text()));

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["id_integracao_recurso"].toInt(), 10);
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("77"));
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Integração Concluida"));
    // 0 means nothing is left to resolve; pending rows carry 1.
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 0);
    EXPECT_EQ(rows[0]["json_envio"].toString(), QString::fromUtf8(sample().text()));
    // "mensagem" became "message" before the answer was looked at and logged.
    EXPECT_EQ(rows[0]["json_retorno"].toString(),
              QStringLiteral("{\"status\":\"OK\",\"message\":\"Recebido\"}"));
    EXPECT_EQ(rows[0]["mensagem_retorno"].toString(), rows[0]["json_retorno"].toString());
    EXPECT_FALSE(rows[0]["timestamp_log"].isNull());
    // A clean first exchange sets both the resource's last message and its pointer. The refused
    // connection further down changes the message but leaves the pointer null.
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(), QStringLiteral("Integração OK"));
    EXPECT_FALSE(recursoColumn(QStringLiteral("ponteiro_integracao")).isNull());
}

TEST_P(ConexaoTest, EveryOutcomeLeavesItsLogRows) {
    // situacoes and resolves run in parallel, one entry per expected log row, and must have the
    // same length.
    struct Case {
        const char* name;
        StubAnswer answer;
        QString retorno;       // "N" or not
        QString result;        // expected returned text (when no error)
        QString error;         // expected raised text
        QStringList situacoes; // one per log row
        QList<int> resolves;
    };
    // The 403 answer has no body, so the expected text is the code with its own description,
    // wrapped as error JSON. It is returned, not raised.
    const QString erro403 = TConexao::RetornaErroJson(QStringLiteral("403 : Permissão negada"));
    // What decides the outcome is the answer together with retorno. With "S" even a failed status
    // comes back whole. With "N" a status that reports failure raises its message and leaves two
    // rows: the exchange itself concluded (0), then the refusal still pending (1). HTTP errors
    // return the server's text, and the 500 is filed under the server while the 403 is filed under
    // the client. A malformed answer and a time-out are raised.
    const QList<Case> cases{
        {"whole answer without N",
         {200, "{\"status\":\"Falhou\",\"message\":\"x\"}"},
         QStringLiteral("S"),
         QStringLiteral("{\"status\":\"Falhou\",\"message\":\"x\"}"),
         QString(),
         {QStringLiteral("Integração Concluida")},
         {0}},
        {"no status member",
         {200, "{\"statusCode\":1,\"message\":\"x\"}"},
         QStringLiteral("N"),
         QStringLiteral("{\"statusCode\":1,\"message\":\"x\"}"),
         QString(),
         {QStringLiteral("Integração Concluida")},
         {0}},
        {"business error",
         StubAnswer::businessError(QStringLiteral("Nota recusada")),
         QStringLiteral("N"),
         QString(),
         QStringLiteral("Nota recusada"),
         {QStringLiteral("Integração Concluida"), QStringLiteral("Integração Pendente (Cliente)")},
         {0, 1}},
        {"malformed",
         StubAnswer::malformed(),
         QStringLiteral("N"),
         QString(),
         fora,
         {QStringLiteral("Integração Pendente (Cliente)")},
         {1}},
        {"server error",
         StubAnswer::httpError(500, "Falha interna"),
         QStringLiteral("N"),
         QStringLiteral("Falha interna"),
         QString(),
         {QStringLiteral("Integração Pendente (Servidor)")},
         {1}},
        {"forbidden without text",
         StubAnswer::httpError(403),
         QStringLiteral("N"),
         erro403,
         QString(),
         {QStringLiteral("Integração Pendente (Cliente)")},
         {1}},
        {"slow but within the time-out",
         StubAnswer::slow(150),
         QStringLiteral("N"),
         QStringLiteral("OK"),
         QString(),
         {QStringLiteral("Integração Concluida")},
         {0}},
        {"time-out",
         StubAnswer::noAnswer(),
         QStringLiteral("N"),
         QString(),
         QStringLiteral("Read timed out."),
         {QStringLiteral("Integração Pendente (Cliente)")},
         {1}},
    };
    webhookConfigurado();
    // 400 ms leaves room for the answer delayed by 150 ms and still ends the unanswered request
    // quickly.
    setReadTimeoutMs(400);
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows pile up across the cases, so the count taken here separates the new ones. The first
        // two cases leave one row each; the business error then starts at 2 and finds its own rows
        // at indexes 2 and 3.
        const int before = static_cast<int>(logRows().size());
        stub.enqueue(c.answer);
        // Each case has its own key, 1 to 8. With a shared key, the next exchange would resolve
        // the pending row of the one before.
        const Outcome outcome = send(QStringLiteral("I"), c.retorno, QString::number(++key));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.error, c.error);
        const auto rows = logRows().mid(before);
        // Must be an ASSERT: the loop indexes both expected lists by row number and would run past
        // their end if there were extra rows.
        ASSERT_EQ(rows.size(), c.situacoes.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["situacao"].toString(), c.situacoes[i]);
            EXPECT_EQ(rows[i]["resolve_integracao"].toInt(), c.resolves[i]);
            EXPECT_EQ(rows[i]["chave"].toString(), QString::number(key));
        }
    }
    // An HTTP error keeps what the server said as the row's message.
    const auto rowsHttp = logRows();
    EXPECT_TRUE(std::any_of(rowsHttp.begin(), rowsHttp.end(), [](const LogRow& r) {
        return r["situacao"].toString() == QStringLiteral("Integração Pendente (Servidor)") &&
               r["mensagem_retorno"].toString() == QLatin1String("Falha interna");
    }));
    // The malformed answer is kept as sent, with the reason as the message.
    const auto rows = logRows();
    const auto malformed = std::find_if(rows.begin(), rows.end(), [](const LogRow& r) {
        return r["json_retorno"].toString() == QLatin1String("{\"result\":1}");
    });
    // Stops the test before the end iterator is dereferenced.
    ASSERT_NE(malformed, rows.end());
    EXPECT_EQ((*malformed)["mensagem_retorno"].toString(), fora);
    // The business error's second row carries the error JSON of the answer's message.
    const auto business = std::find_if(rows.begin(), rows.end(), [](const LogRow& r) {
        // The search takes the earliest match. That is the business error's row, because the 403
        // case, whose error JSON comes from the same function, runs later.
        return r["json_retorno"].toString().contains(QLatin1String("\"errorCode\":\"404\""));
    });
    ASSERT_NE(business, rows.end());
    EXPECT_EQ((*business)["json_retorno"].toString(),
              TConexao::RetornaErroJson(QStringLiteral("Nota recusada")));
}

TEST_P(ConexaoTest, RefusedConnectionIsLoggedAs10061AndRaised) {
    // The API is set up by hand so that its URL leads to the closed port and not to the stub.
    api(1, QStringLiteral("CorvantaWebhooks"), QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    recurso(10, 1, QStringLiteral("RecebimentoAnimais"), QStringLiteral("webhooks/recebimento"));
    const Outcome outcome = send();
    EXPECT_EQ(outcome.error, refusedConnectionText());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Conexão Recusada (Servidor não está online)"));
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 1);
    // No answer ever arrived, so json_retorno holds an error JSON built from the raised text.
    EXPECT_EQ(rows[0]["json_retorno"].toString(), TConexao::RetornaErroJson(refusedConnectionText()));
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(),
              QStringLiteral("Não Houve Integração"));
    EXPECT_TRUE(recursoColumn(QStringLiteral("ponteiro_integracao")).isNull()); // no clean exchange yet
}

TEST_P(ConexaoTest, WithoutAServerInTheSessionTheAdoptedDatabaseIsUsed) {
    webhookConfigurado();
    // Replaces the session parameters with the password alone. Without SERVER NAME the log has to
    // go to the database that was handed over, and the single row below shows that it got there.
    DataModule_Library->Params = QStringList{QStringLiteral("PASSWORD=") + sessionPassword()};
    stub.enqueue(StubAnswer::ok());
    EXPECT_EQ(send().result, QStringLiteral("OK"));
    ASSERT_EQ(logRows().size(), 1);
}

TEST_P(ConexaoTest, ConsultationSendsNothingAndIsOutsideTheExpectedForm) {
    webhookConfigurado();
    // No answer is queued because none should be asked for. The missing answer is then treated
    // like one without the expected members, so the call raises that error and still logs a row.
    const Outcome outcome = send(QStringLiteral("G"));
    EXPECT_EQ(outcome.error, fora);
    EXPECT_TRUE(stub.requests().isEmpty());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("CONSULTA"));
}

TEST_P(ConexaoTest, DeleteCarriesTheBodyAndOtherLettersArePatch) {
    webhookConfigurado();
    stub.enqueue(StubAnswer::ok());
    EXPECT_EQ(send(QStringLiteral("D")).result, QStringLiteral("OK"));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests()[0].method, "DELETE");
    // HTTP does not require a body on DELETE, and clients may drop it, so it is compared
    // explicitly.
    EXPECT_EQ(QString::fromUtf8(stub.requests()[0].body), QString::fromUtf8(sample().text()));
    stub.enqueue(StubAnswer::ok());
    // The whole word works as well as the letter; here it becomes a PUT.
    EXPECT_EQ(send(QStringLiteral("Update")).result, QStringLiteral("OK"));
    EXPECT_EQ(stub.requests()[1].method, "PUT");
    // An unknown letter is logged as PATCH, but no request leaves: the stub still counts 2, while
    // the log has 3 rows.
    EXPECT_EQ(send(QStringLiteral("X")).error, fora);
    EXPECT_EQ(stub.requests().size(), 2);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("EXCLUSÃO"));
    EXPECT_EQ(rows[1]["identificador"].toString(), QStringLiteral("ALTERAÇÃO"));
    EXPECT_EQ(rows[2]["identificador"].toString(), QStringLiteral("PATCH"));
}

TEST_P(ConexaoTest, LaterExchangesSupersedePendingOnes) {
    webhookConfigurado();
    // The stub hands out the answers in the order queued: a 500, a 503, then a success, all for
    // key 77.
    stub.enqueue(StubAnswer::httpError(500, "Falha"));
    stub.enqueue(StubAnswer::httpError(503, "Fora do ar"));
    stub.enqueue(StubAnswer::ok());
    send();
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(),
              QStringLiteral("Integração com pendências"));
    send();
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    // The second failure takes over from the first: the old row goes from 1 to 0 and points to the
    // new row, so one row per key stays pending.
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 0);
    EXPECT_EQ(rows[0]["id_resolve_integracao"], rows[1]["id_integracao_log"]);
    EXPECT_EQ(rows[1]["resolve_integracao"].toInt(), 1);

    EXPECT_EQ(send().result, QStringLiteral("OK"));
    // Read again, since the third exchange also changed the second row and the earlier copy does
    // not follow the database.
    rows = logRows();
    ASSERT_EQ(rows.size(), 3);
    // Now the success resolves the 503 row in the same way, and its own row starts at 0 with no
    // link, as nothing follows it.
    EXPECT_EQ(rows[1]["resolve_integracao"].toInt(), 0);
    EXPECT_EQ(rows[1]["id_resolve_integracao"], rows[2]["id_integracao_log"]);
    EXPECT_EQ(rows[2]["resolve_integracao"].toInt(), 0);
    EXPECT_TRUE(rows[2]["id_resolve_integracao"].isNull());
    // A success that resolved a pending row leaves the resource's status alone.
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(),
              QStringLiteral("Integração com pendências"));

    // Another key is a first exchange again.
    stub.enqueue(StubAnswer::ok());
    // Key 78 has no pending row to resolve, so this success does write the resource's status,
    // unlike the one before it.
    EXPECT_EQ(send(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("78")).result,
              QStringLiteral("OK"));
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(), QStringLiteral("Integração OK"));
}

TEST_P(ConexaoTest, MissingUrlOrResourceLogsNothing) {
    api(1, QStringLiteral("CorvantaWebhooks"), QString());
    recurso(10, 1, QStringLiteral("RecebimentoAnimais"), QStringLiteral("webhooks/recebimento"));
    // A missing URL is returned as error JSON, not raised, and neither a request nor a log row
    // follows.
    EXPECT_EQ(send().result, TConexao::RetornaErroJson(QStringLiteral("URL API não informado.")));
    EXPECT_TRUE(stub.requests().isEmpty());

    // A configured API whose resource is unknown: sent, but nothing to log against.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = '%1'").arg(stub.baseUrl()));
    // stored_procedure is the column matched against the service path. With another path there,
    // the log finds no resource to refer to.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_recurso SET stored_procedure = 'outro/caminho'"));
    stub.enqueue(StubAnswer::ok());
    // The exchange does not depend on the log: the answer still comes back although no row can be
    // written.
    EXPECT_EQ(send().result, QStringLiteral("OK"));
    EXPECT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_P(ConexaoTest, ConfigurationQueries) {
    webhookConfigurado(QStringLiteral("webhooks/recebimento"));
    TConexao conexao;
    // Names match without regard to case, and a part of the API's name is enough: "webhooks" finds
    // the configured API, "Outra" does not.
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("webhooks"), QStringLiteral("recebimentoanimais")));
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("Outra"), QStringLiteral("RecebimentoAnimais")));
    EXPECT_TRUE(RecursoIntegracaoConfigurado(QStringLiteral("CorvantaWebhooks"),
                                             QStringLiteral("RecebimentoAnimais")));
    // From resource name to service path; the call further down goes the other way. Either one
    // hands back its input when nothing matches, so callers never get an empty name.
    EXPECT_EQ(
        conexao.RetornaNomeServico(QStringLiteral("CorvantaWebhooks"), QStringLiteral("RecebimentoAnimais")),
        QStringLiteral("webhooks/recebimento"));
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("CorvantaWebhooks"), QStringLiteral("Nada")),
              QStringLiteral("Nada"));
    EXPECT_EQ(
        conexao.RetornaRecursoServico(QStringLiteral("webhooks"), QStringLiteral("WEBHOOKS/RECEBIMENTO")),
        QStringLiteral("RecebimentoAnimais"));
    EXPECT_EQ(conexao.RetornaRecursoServico(QStringLiteral("webhooks"), QStringLiteral("x")),
              QStringLiteral("x"));
    // Words and letters both map to an operation, and whatever is neither a deletion nor an
    // insertion counts as an update.
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("Delete")), QStringLiteral("delete"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("I")), QStringLiteral("insert"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("x")), QStringLiteral("update"));
    // The id is passed as text but written as a JSON number, without quotes.
    EXPECT_EQ(TConexao::RetornaHeadJson(QStringLiteral("Doc"), QStringLiteral("insert"), QStringLiteral("12"))
                  .text(),
              "{\"documento\":\"Doc\",\"operacao\":\"insert\",\"id_integracao\":12}");
    // Without a URL the API does not count; an empty URL is no URL.
    for (const char* semUrl : {"NULL", "''"}) {
        SCOPED_TRACE(semUrl);
        exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = %1").arg(QLatin1String(semUrl)));
        EXPECT_FALSE(
            conexao.RecursoHabilitado(QStringLiteral("webhooks"), QStringLiteral("RecebimentoAnimais")));
        EXPECT_FALSE(RecursoIntegracaoConfigurado(QStringLiteral("CorvantaWebhooks"),
                                                  QStringLiteral("RecebimentoAnimais")));
        EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("CorvantaWebhooks"),
                                             QStringLiteral("RecebimentoAnimais")),
                  QStringLiteral("RecebimentoAnimais"));
        // The second pass inserts id 5 again, so the row from the first pass must go first.
        exec(QStringLiteral("DELETE FROM zelta_mat.integracao_api WHERE id_integracao_api = 5"));
        exec(QStringLiteral("INSERT INTO zelta_mat.integracao_api (id_integracao_api, nome, url)"
                            " VALUES (5, 'PROTHEUS', %1)")
                 .arg(QLatin1String(semUrl)));
        // The name matches, but an API without a URL is not counted.
        EXPECT_FALSE(ExisteIntegracaoProtheus());
    }
}

TEST_P(ConexaoTest, SpoolLeftByACrashIsWrittenByTheNextConnection) {
    webhookConfigurado();
    // What a run that ended while the screen held its lock left beside the database.
    const QString spool = TConexao::arquivoSpool(db());
    {
        // The inner block closes the file, which writes out its buffer before the connection reads
        // it.
        QFile file(spool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One record per line. The outer status is the HTTP code 200; the one escaped inside
        // jsonRetorno is the answer's own "OK", and the logged situation is the one a live
        // exchange with that answer gets.
        file.write("{\"servico\":\"webhooks/recebimento\",\"tipo\":0,\"nomeApi\":\"CorvantaWebhooks\","
                   "\"jsonEnvio\":\"{}\",\"jsonRetorno\":\"{\\\"status\\\":\\\"OK\\\"}\",\"chave\":\"77\","
                   "\"status\":200,\"when\":\"2026-12-14T10:00:00.000\"}\n");
    }
    // Nothing is called on this object: creating it is what stands for the next run.
    TConexao conexao;
    EXPECT_TRUE(TConexao::flushPendingLogWrites());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("77"));
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Integração Concluida"));
    // The file has to go once its records are stored, or a later connection would log them a
    // second time.
    EXPECT_FALSE(QFile::exists(spool));
}

TEST_P(ConexaoTest, LogIsCommittedIndependentlyOfTheScreensTransaction) {
    webhookConfigurado();
    exec(QStringLiteral(
        "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
    // From here the screen's connection holds an uncommitted change, as when a user is in the
    // middle of an edit.
    ASSERT_TRUE(db().transaction());
    exec(QStringLiteral("UPDATE zelta_fis.empresa SET razao_social = 'Alterada' WHERE codigo_empresa = 1"));
    stub.enqueue(StubAnswer::ok());
    EXPECT_EQ(send().result, QStringLiteral("OK"));
    // 0 means the row was written at once and not queued, since this transaction does not lock the
    // log's tables.
    EXPECT_EQ(TConexao::pendingLogWrites(), 0);
    // The rollback undoes the screen's change but not the log row, which shows that the log
    // commits outside this transaction.
    ASSERT_TRUE(db().rollback());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Integração Concluida"));
}

TEST_P(ConexaoTest, LogWaitingForTheScreensLockIsWrittenAfterItsRollback) {
    webhookConfigurado();
    // The screen's transaction holds the log's own tables (as when the API client logged
    // through the ERP's procedure in the same transaction).
    ASSERT_TRUE(db().transaction());
    // The marker 'tela' does two jobs: it locks the resource row the log wants to update, and it
    // would show up at the end if the rollback had not removed it.
    exec(QStringLiteral(
        "UPDATE zelta_mat.integracao_recurso SET ultima_mensagem = 'tela' WHERE id_integracao_recurso = 10"));
    exec(
        QStringLiteral("INSERT INTO zelta_mat.integracao_api (id_integracao_api, nome) VALUES (99, 'Tela')"));
    stub.enqueue(StubAnswer::ok());
    // The caller gets its answer without waiting for the lock; only the log entry is held back.
    EXPECT_EQ(send().result, QStringLiteral("OK"));
    // The blocked entry is queued. The rollback then frees the tables and the flush can write it,
    // returning true once nothing is left.
    EXPECT_EQ(TConexao::pendingLogWrites(), 1);
    ASSERT_TRUE(db().rollback());
    EXPECT_TRUE(TConexao::flushPendingLogWrites());
    EXPECT_EQ(TConexao::pendingLogWrites(), 0);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["situacao"].toString(), QStringLiteral("Integração Concluida"));
    // The final text comes from the delayed write, so the resource's status is updated along with
    // the log row.
    EXPECT_EQ(recursoColumn(QStringLiteral("ultima_mensagem")).toString(), QStringLiteral("Integração OK"));
}

TEST_P(ConexaoTest, NoSecretInLogRowsOrOutput) {
    // The list outlives a single test, and this suite can run more than once in the process.
    captured.clear();
    // The handler applies to the whole process. No ASSERT stands between here and its restoration,
    // because an early return would leave capture installed.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    webhookConfigurado();
    setReadTimeoutMs(300);
    stub.enqueue(StubAnswer::ok());
    stub.enqueue(StubAnswer::httpError(401, "Unauthorized"));
    stub.enqueue(StubAnswer::noAnswer());
    // The three calls meet a success, a 401 and a time-out, in the order queued. The fourth,
    // below, meets a refused connection, so each kind of log entry and message is searched.
    send();
    send();
    send();
    const Outcome refused = [&] {
        exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = 'http://127.0.0.1:%1'")
                 .arg(closedPort()));
        return send();
    }();
    qInstallMessageHandler(previous);
    const QString text = allLogText() + captured.join(QLatin1Char('\n')) + refused.error + refused.result;
    EXPECT_FALSE(text.contains(apiPassword()));
    EXPECT_FALSE(text.contains(sessionPassword()));
    // The header carries the password in base64, so a logged header would pass the two plain-text
    // checks above.
    EXPECT_FALSE(text.contains(
        QString::fromLatin1((QStringLiteral("integrador:") + apiPassword()).toUtf8().toBase64())));
    // Guards against an empty search: the four calls must have left at least four rows.
    EXPECT_GE(logRows().size(), 4);
}

TEST_P(ConexaoTest, HttpsWithTrustedAndUntrustedCertificates) {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    // Makes a self-signed certificate for localhost. -nodes leaves the key without a passphrase,
    // since QSslKey below is given none. execute() also returns a non-zero value when the program
    // cannot be started, so a machine without openssl skips the test.
    const int rc = QProcess::execute(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
         QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=DNS:localhost"), QStringLiteral("-batch")});
    if (rc != 0)
        GTEST_SKIP() << "openssl is not available";
    QFile certFile(cert);
    QFile keyFile(key);
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    zelta::stub::IntegrationStub tls;
    // The certificate is set before start(), so the base URL used below already belongs to the
    // encrypted server.
    tls.setTls(certificate, QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    ASSERT_TRUE(tls.start());
    api(1, QStringLiteral("CorvantaWebhooks"), tls.baseUrl());
    recurso(10, 1, QStringLiteral("RecebimentoAnimais"), QStringLiteral("webhooks/recebimento"));

    // Not trusted: refused by the client, logged and raised.
    const Outcome untrusted = send();
    EXPECT_FALSE(untrusted.error.isEmpty());
    // The handshake fails before any HTTP is sent, so the stub sees no request; the failure is
    // still logged as pending.
    EXPECT_TRUE(tls.requests().isEmpty());
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows()[0]["resolve_integracao"].toInt(), 1);

    // Trusted by this test: delivered.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // Adding the self-signed certificate as an authority makes it its own issuer, which is enough
    // for the client to accept it.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const Outcome trusted = send();
    // The default configuration applies to the whole process, so it is put back before the checks:
    // the ASSERT below could end the test early.
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(trusted.error, QString());
    EXPECT_EQ(trusted.result, QStringLiteral("OK"));
    // One request in total, the trusted one; the refused attempt never counted.
    ASSERT_EQ(tls.requests().size(), 1);
    EXPECT_TRUE(tls.requests()[0].encrypted);
}

// ---- The outside ERP's resource procedure -------------------------------------------------

TEST_P(ConexaoTest, OutsideErpProcedureIsCalledWithBoundValues) {
    // No such API is configured yet. After the next line a name that merely contains the expected
    // word is enough.
    EXPECT_FALSE(ExisteIntegracaoProtheus());
    api(5, QStringLiteral("Protheus ERP"), stub.baseUrl());
    EXPECT_TRUE(ExisteIntegracaoProtheus());
    recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
            QStringLiteral("ZELTA_MAT.PKG_INTEGRACAO_PROTHEUS.RECEBIMENTO_ANIMAIS"));

    // The last argument selects the operation: 2 is logged as a deletion and 0 as an insertion.
    EXPECT_TRUE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("123"), 2));
    // The quote in the key would break the SQL if the value were joined into the text. It reaches
    // the log unchanged, so it travels as a bound value.
    EXPECT_TRUE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("12'4"), 0));
    EXPECT_TRUE((*messagesGuard)->shown.isEmpty());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["chave"].toString(), QStringLiteral("123"));
    EXPECT_EQ(rows[0]["identificador"].toString(), QStringLiteral("EXCLUSÃO"));
    EXPECT_EQ(rows[0]["resolve_integracao"].toInt(), 1);
    EXPECT_EQ(rows[1]["chave"].toString(), QStringLiteral("12'4"));
    EXPECT_EQ(rows[1]["identificador"].toString(), QStringLiteral("INCLUSÃO"));
}

TEST_P(ConexaoTest, OutsideErpProcedureRefusals) {
    // The API exists but has no resource, so the call returns false and tells the user which one
    // is missing.
    api(5, QStringLiteral("PROTHEUS"), stub.baseUrl());
    EXPECT_FALSE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("1"), 0));
    ASSERT_EQ((*messagesGuard)->shown.size(), 1);
    EXPECT_EQ(
        (*messagesGuard)->shown[0].text,
        QStringLiteral(
            "Recurso (RECEBIMENTOANIMAIS) não lozalizado no Console de Integração. Por favor verifique."));
    EXPECT_EQ((*messagesGuard)->shown[0].kind, Messages::Kind::Information);

    // A configured text that is not a plain procedure name is never run.
    exec(QStringLiteral("CREATE TABLE zelta_mat.alvo (x INTEGER)"));
    // Joined into a SELECT, this text would run a function and then drop the table. The count
    // further down needs the table to exist, so it fails if any of it was run.
    recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
            QStringLiteral("zelta_sysdate() FROM dual; DROP TABLE zelta_mat.alvo; --"));
    EXPECT_FALSE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("1"), 0));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_mat.alvo")).toInt(), 0);
    // A plain name of no existing procedure neither.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_recurso SET stored_procedure = 'ZELTA_MAT.NAO_EXISTE'"));
    EXPECT_FALSE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("1"), 0));
    // The plain name of the existing procedure runs, without a message.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_recurso SET stored_procedure ="
                        " 'zelta_mat.pkg_integracao_protheus.recebimento_animais'"));
    EXPECT_TRUE(
        ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, QStringLiteral("1"), 1));
    // One message for each of the three refusals: missing resource, text that is no procedure
    // name, unknown procedure. The successful call adds none.
    EXPECT_EQ((*messagesGuard)->shown.size(), 3);
    // The single row belongs to the successful call; refused calls leave nothing in the log.
    EXPECT_TRUE(logRows().size() == 1);
    // Four parts are too many and give an empty name. Up to three are trimmed, put in lower case
    // and joined by underscores, which is how the procedure is named in the database.
    EXPECT_EQ(nomeProcedimentoProtheus(QStringLiteral("A.B.C.D")), QString());
    EXPECT_EQ(nomeProcedimentoProtheus(QStringLiteral(" Zelta.Pkg.Prc ")), QStringLiteral("zelta_pkg_prc"));
}

TEST_P(ConexaoTest, IntegrationSwitchesOfTheLine) {
    // The two lines hold opposite values in both columns, 1 and 0 against 0 and 1, so reading the
    // wrong column or the wrong row would show.
    exec(QStringLiteral("INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
                        " utiliza_integ_api_corvanta, modo_operacao_integracao) VALUES (1, 1, 'L1', 1, 0)"));
    exec(QStringLiteral("INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
                        " utiliza_integ_api_corvanta, modo_operacao_integracao) VALUES (2, 1, 'L2', 0, 1)"));
    Query q(db());
    q.sql(QStringLiteral(
              "SELECT utiliza_integ_api_corvanta, modo_operacao_integracao FROM zelta_pcp.linha_producao"
              " ORDER BY id_linha_producao"))
        .exec();
    ASSERT_TRUE(q.next());
    // Both helpers read the row the query currently stands on, so next() must have succeeded
    // first.
    EXPECT_TRUE(UsaIntegracaoApi(q));
    EXPECT_EQ(ModoOperacaoIntegracao(q), 0);
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(UsaIntegracaoApi(q));
    EXPECT_EQ(ModoOperacaoIntegracao(q), 1);
    // A null value counts as switched off.
    EXPECT_FALSE(UsaIntegracaoApi(QVariant()));
}

ZELTA_DB_TEST_SUITE(ConexaoTest);

} // namespace zelta::test
