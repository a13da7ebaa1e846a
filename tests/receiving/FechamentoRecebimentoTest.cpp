// Closing and reopening an order's receiving on the order detail, as the clerk does it:
// the list opens on the order, the detail shows it, "&Fechar" / "&Reabrir" is clicked and
// the questions are answered.  The maker's API and the webhook are loopback stubs (one
// each); the outside ERP is the stand-in procedure that queues a row in the log.  Every
// case checks that the receiving ended wholly closed or wholly open, what each peer
// received, and that the log tells exactly that.
#include "../integration/IntegrationFixture.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "integration/Conexao.h"
#include "integration/HttpClient.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSqlError>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <thread>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace zelta;
using namespace zelta::integration;
using zelta::stub::IntegrationStub;
using zelta::stub::StubAnswer;

namespace zelta::test {

namespace {

// The ampersand is Qt's mark for the shortcut letter and is part of what text() returns, so it
// must stay in the string for the exact comparisons of the caption.
const QString fechar = QStringLiteral("&Fechar");
const QString reabrir = QStringLiteral("&Reabrir");
// A click that gets as far as asking must show one of these two questions as its first message.
const QString perguntaFechar = QStringLiteral("Confirma o Fechamento do Recebimento Gado?");
const QString perguntaReabrir = QStringLiteral("Confirma a Reabertura do Recebimento Gado?");
// The trailing space and carriage return belong to the text. The actual reason follows directly
// after them, so the cases build their expected message by appending to this prefix.
const QString webhookErro = QStringLiteral("Erro ao comunicar com o WebHooks \r");

// Gives a port on which nothing listens, so that a connection to it is refused at once instead of
// timing out. Listening on port 0 lets the system choose a free one. The number has to be read
// before close(), because a server that is not listening reports port 0.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Holds the second stub, the fixed rows and the helpers that read back a result. SetUp writes the
// rows once per test; baseline() then puts back whatever a case may have changed, which allows
// many cases to run on one database. A typical run is baseline, optional fechado, abrir, the
// click, and then fechamento, pedidos, log and mostrados to compare the outcome.
class FechamentoRecebimentoTest : public IntegrationTest {
protected:
    // The seeded orders carry this date as their slaughter date, and the list has to find them by
    // it when it opens.
    QDate abate = QDate::currentDate().addDays(1);
    IntegrationStub apiStub; // the maker's API; `stub` is the webhook

    void SetUp() override {
        IntegrationTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so without this test the
        // seeding below would go on after the test was already given up.
        if (IsSkipped())
            return;
        // A fatal failure here ends SetUp and keeps the test body from running without its API
        // stub.
        ASSERT_TRUE(apiStub.start());
        // The tax number is stored with its punctuation on purpose: the request to the API is
        // expected to carry it as bare digits, 12345678000190.
        exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, cgc)"
                            " VALUES (1, 'Frigorífico Zelta', '12.345.678/0001-90')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra,"
                            " pesagem_recebimento) VALUES (1, 0, 1)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa,"
                            " exibicao_assessor_recebimento) VALUES (1, 'R')"));
        exec(QStringLiteral("INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados,"
                            " utiliza_ordem_recebimento) VALUES (0, 0)"));
        // The last two columns switch the maker's API on and set operation mode 0, in which
        // requests are really sent. The contingency cases change the mode to 1.
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
            " ativa, tipo_processo, utiliza_integ_api_corvanta, modo_operacao_integracao)"
            " VALUES (1, 1, 'Bovinos', 1, 'M', 1, 0)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj)"
                            " VALUES (20, 20, 'João Pecuarista', '123.456.789-00')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade,"
                            " descricao) VALUES (30, 20, 'Fazenda Boa Vista')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo,"
                            " codigo_material_recebimento) VALUES (1, 'Boi', 'M', 5001)"));
        // Both orders start in situation FE, the open state the cases expect before a closing and
        // after a reopening. The integration number is the order number times 91, so order 100
        // becomes 9100, which is the number the withdrawal request must contain.
        for (int ordem : {100, 101}) {
            Query(db())
                .sql(QStringLiteral(
                    "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa,"
                    " id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario,"
                    " id_propriedade_rural, id_ordem_compra_integracao)"
                    " VALUES (:o, 1, 1, :c, :a, 'FE', 20, 30, :i)"))
                .bind(QStringLiteral("o"), ordem)
                .bind(QStringLiteral("c"), QDate::currentDate().addDays(-5))
                .bind(QStringLiteral("a"), abate)
                .bind(QStringLiteral("i"), ordem * 91)
                .exec();
        }
        // Two loads of order 100 (the lower number identifies the order's receiving to the
        // outside ERP), with their animals; order 101 has none.
        for (int recebimento : {1001, 1002}) {
            // No closing date is given, so the loads start open.
            Query(db())
                .sql(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado,"
                                    " id_ordem_compra_gado, id_propriedade_rural, id_entidade_proprietario,"
                                    " data_emissao) VALUES (:r, 100, 30, 20, :d)"))
                .bind(QStringLiteral("r"), recebimento)
                .bind(QStringLiteral("d"), QDate::currentDate())
                .exec();
            // The item number is the receiving number times ten, giving 10010 and 10020, so the
            // items cannot collide.
            exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado,"
                                " id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, 9)")
                     .arg(recebimento * 10)
                     .arg(recebimento));
        }
        // Two invoices for order 100 make the webhook receive two requests, one for each, which is
        // what allows the cases to fail the first and accept the second. QString::arg replaces
        // every %1, so 800 serves as both the key and the invoice number. The items below get the
        // numbers 900 and 901.
        for (int nota : {800, 801}) {
            exec(QStringLiteral("INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor,"
                                " id_ordem_compra_gado, id_entidade, id_propriedade_rural,"
                                " codigo_natureza_operacao, modelo_documento_fiscal,"
                                " numero_nota_fiscal_produtor, data_emissao, valor_total)"
                                " VALUES (%1, 100, 20, 30, 1901, 4, %1, '2026-12-14', 9000)")
                     .arg(nota));
            exec(QStringLiteral(
                     "INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor,"
                     " id_nota_fiscal_produtor, id_especie_gado, quantidade, valor)"
                     " VALUES (%1, %2, 1, 9, 9000)")
                     .arg(nota + 100)
                     .arg(nota));
        }
    }

    // Undoes SetUp in reverse: the stub added by this class goes first, the base and its resources
    // last.
    void TearDown() override {
        apiStub.close();
        IntegrationTest::TearDown();
    }

    // The configuration every case starts from: the maker's API, the webhook and the
    // outside ERP's receiving resource, all configured.
    void baseline() {
        // The rows that point to others go first: the log names a resource and a resource names an
        // API. What follows clears the tables that single cases fill, such as the settlement, the
        // slaughter lot and the contingency period.
        exec(QStringLiteral("DELETE FROM zelta_mat.integracao_log"));
        exec(QStringLiteral("DELETE FROM zelta_mat.integracao_recurso"));
        exec(QStringLiteral("DELETE FROM zelta_mat.integracao_api"));
        exec(QStringLiteral("DELETE FROM zelta_pcp.corvantaapi_contingencia"));
        exec(QStringLiteral("DELETE FROM zelta_pec.acerto"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate"));
        // The integration number is cleared as well, because the reopening of a receiving that
        // came from the API is refused as long as one is set.
        exec(QStringLiteral("UPDATE zelta_pec.recebimento_gado SET data_fechamento = NULL,"
                            " usuario_fechamento = NULL, id_recebimento_gado_integra = NULL"));
        // Recomputes the integration number instead of trusting the present one, since one case
        // sets it to null for every order.
        exec(QStringLiteral(
            "UPDATE zelta_pec.ordem_compra_gado SET situacao = 'FE', data_fechamento = NULL,"
            " usuario_fechamento = NULL, id_ordem_compra_integracao = id_ordem_compra_gado * 91"));
        // The case without invoices moves them to order 101; this brings them back.
        exec(QStringLiteral("UPDATE zelta_pec.nota_fiscal_produtor SET id_ordem_compra_gado = 100"));
        exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET utiliza_integ_api_corvanta = 1, "
                            "modo_operacao_integracao = 0"));
        // The numbers given here come back in the expected log rows and in the statements of the
        // cases: API 3 with resource 30 for the maker, API 5 with resource 50 for the outside ERP.
        // The webhook is API 1 with resource 10.
        api(3, QStringLiteral("CORVANTAAPI"), apiStub.baseUrl());
        recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
        webhookConfigurado();
        // The .invalid domain is reserved and never resolves, so nothing could be reached at this
        // address by mistake. The resource below holds the name of a database procedure, not a URL
        // path.
        api(5, QStringLiteral("PROTHEUS"), QStringLiteral("http://protheus.invalid:8080"));
        recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
                QStringLiteral("zelta_mat.pkg_integracao_protheus.recebimento_animais"));
        // Requests from the previous case would be counted in the next one if they stayed here.
        stub.clearRequests();
        apiStub.clearRequests();
        stub.setDefaultAnswer(StubAnswer::ok());
        apiStub.setDefaultAnswer(StubAnswer::ok());
        // Two cases lower the time-out to 300 ms; left like that, it could fail the cases after
        // them.
        setReadTimeoutMs(5000);
        (*messagesGuard)->shown.clear();
        (*messagesGuard)->answers.clear();
    }

    // Puts an order in the closed state by plain updates, without the screen. No peer is told and
    // no log row appears, so all that a reopening case finds later comes from the reopening. The
    // order's own closing date and user are not filled in.
    void fechado(int ordem) {
        exec(QStringLiteral("UPDATE zelta_pec.recebimento_gado SET data_fechamento = '2026-12-14 10:00:00',"
                            " usuario_fechamento = 'CLERK' WHERE id_ordem_compra_gado = %1")
                 .arg(ordem));
        exec(QStringLiteral(
                 "UPDATE zelta_pec.ordem_compra_gado SET situacao = 'RE' WHERE id_ordem_compra_gado = %1")
                 .arg(ordem));
    }

    // The list on tomorrow's orders, positioned on the order, and its detail shown.
    struct Telas {
        // Only the list is owned here, and it is destroyed with the struct. The detail is a
        // borrowed pointer, null until abrir has found it.
        std::unique_ptr<TF_RecebimentoGado> lista;
        TF_RecebimentoGadoDetalhe* detalhe = nullptr;
    };
    // Opens the two screens in the order a clerk does. Events are processed after each show so
    // that work queued by the opening is done before the next step. The checks are EXPECT because
    // the ASSERT macros cannot be used in a function that returns a value; the caller therefore
    // has to test detalhe for null before using it.
    Telas abrir(int ordem) {
        Telas t;
        t.lista = std::make_unique<TF_RecebimentoGado>();
        t.lista->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(t.lista->MainTable->locate(QStringLiteral("Número Ordem Compra"), double(ordem)));
        // The detail is taken from the global pointer, so it has to exist by the time the list has
        // been shown.
        t.detalhe = F_RecebimentoGadoDetalhe;
        EXPECT_NE(t.detalhe, nullptr);
        if (!t.detalhe)
            return t;
        // The detail works on the row of the list, so it needs the table, already positioned on
        // the order, before it is shown.
        t.detalhe->MainTable = t.lista->MainTable;
        t.detalhe->show();
        QCoreApplication::processEvents();
        return t;
    }

    // Receivings of the order closed: all (1), none (0) or some (-1).
    int fechamento(int ordem) {
        // count(*) takes all the loads, count(data_fechamento) below just those with a closing
        // date. With two loads, 2 closed gives 1, none gives 0 and 1 closed gives -1.
        const int total = scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado"
                                                " WHERE id_ordem_compra_gado = %1")
                                     .arg(ordem))
                              .toInt();
        const int fechados =
            scalar(QStringLiteral("SELECT count(data_fechamento) FROM zelta_pec.recebimento_gado"
                                  " WHERE id_ordem_compra_gado = %1")
                       .arg(ordem))
                .toInt();
        // Zero closed is tested first, so an order without receivings, such as 101, counts as open
        // and not as wholly closed, although 0 equals its total.
        return fechados == 0 ? 0 : fechados == total ? 1 : -1;
    }

    // "METHOD path body" of every request a stub got.
    static QStringList pedidos(const IntegrationStub& s) {
        // The requests keep the order in which the stub lists them, and the cases compare them by
        // position.
        QStringList list;
        for (const auto& r : s.requests())
            list << QString::fromUtf8(r.method + ' ' + r.path + ' ' + r.body);
        return list;
    }

    // "resource|identifier|key|situation|pending" of every log row, sorted (rows that
    // waited for a lock get their ids later than the rows written at once).
    QStringList log() {
        QStringList list;
        for (const LogRow& row : logRows())
            list << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(row["id_integracao_recurso"].toInt())
                        .arg(row["identificador"].toString(), row["chave"].toString(),
                             row["situacao"].toString())
                        .arg(row["resolve_integracao"].toInt());
        // The order of the rows carries no meaning here, so the caller has to sort its expected
        // list in the same way before comparing.
        list.sort();
        return list;
    }

    // The texts stay in the order in which they were shown, which puts the confirmation question
    // first.
    QStringList mostrados() const {
        QStringList list;
        for (const auto& m : (*messagesGuard)->shown)
            list << m.text;
        return list;
    }
};

// One table of cases: the click, what each peer got, the log, and the state left behind.
TEST_P(FechamentoRecebimentoTest, WhollyClosedOrWhollyOpenAndTheLogTellsTheTruth) {
    // Fragments to be searched for anywhere in a webhook body. The operation and the invoice
    // number stand together, so a request with the right invoice but the wrong operation does not
    // match.
    const QString insert800 = QStringLiteral("\"operacao\":\"insert\",\"id_integracao\":800");
    const QString insert801 = QStringLiteral("\"operacao\":\"insert\",\"id_integracao\":801");
    const QString delete800 = QStringLiteral("\"operacao\":\"delete\",\"id_integracao\":800");
    const QString delete801 = QStringLiteral("\"operacao\":\"delete\",\"id_integracao\":801");
    // A prefix only, since the rest of the body depends on the data. Some of its content is
    // checked separately at the end of the loop.
    const QString put = QStringLiteral("PUT /api/recebimento {\"cnpj\":[{\"cnpj\":\"12345678000190\"}]");
    // The number is the integration number, 100 * 91 = 9100, and not the order number that the log
    // shows as its key.
    const QString withdraw = QStringLiteral("POST /api/recebimento {\"id_ordem_compra_gado\":9100}");
    const QString hook = QStringLiteral("POST /webhooks/recebimento {\"documento\":\"RecebimentoAnimais\"");
    // Read as resource 30, identifier, key (order 100), situation and a final 0 for nothing left
    // to resolve. A failed or offline sending ends in 1.
    const QString apiOk = QStringLiteral("30|enviarRecebimento (Ordem Compra Gado)|100|Executada|0");
    const QString apiFail =
        QStringLiteral("30|enviarRecebimento (Ordem Compra Gado)|100|Falha na Execução|1");
    const QString apiOffline = QStringLiteral("30|enviarRecebimento (Ordem Compra Gado)|100|Offline|1");
    const QString withdrawOk = QStringLiteral("30|excluirRecebimento (Ordem Compra Gado)|100|Executada|0");
    const QString hookOk = QStringLiteral("10|INCLUSÃO|100|Integração Concluida|0");
    const QString hookDelOk = QStringLiteral("10|EXCLUSÃO|100|Integração Concluida|0");
    const QString hookClient = QStringLiteral("10|INCLUSÃO|100|Integração Pendente (Cliente)|1");
    const QString hookServer = QStringLiteral("10|INCLUSÃO|100|Integração Pendente (Servidor)|1");
    // Same situation as the row before it, but no longer pending: when the sending for a later
    // invoice of the same closing is logged, the earlier failure stops asking to be resolved.
    const QString hookServerSuperseded = QStringLiteral("10|INCLUSÃO|100|Integração Pendente (Servidor)|0");
    // The key is 1001, the lowest receiving of the order, and not 100 as in the other rows. A
    // waiting row is pending by nature and ends in 1.
    const QString queueIn = QStringLiteral("50|INCLUSÃO|1001|Aguardando Protheus|1");
    const QString queueOut = QStringLiteral("50|EXCLUSÃO|1001|Aguardando Protheus|1");
    const QString refused = refusedConnectionText();
    // The expected text goes through the same conversion function of TConexao that the integration
    // offers, so the case does not repeat its wording.
    const QString erro403 = TConexao::RetornaErroJson(QStringLiteral("403 : Permissão negada"));
    using A = Messages::Answer;
    // The cases are built before a screen exists. Their lambdas capture this variable by reference
    // and see the detail that the loop has stored in it by the time they run.
    TF_RecebimentoGadoDetalhe* detalheAberto = nullptr; // the detail of the running case

    // The defaults describe a closing that has no effect: order 100, open before and after,
    // answered Yes, no requests, no log rows and no further message. A case names just what
    // differs. Designated initialisers must follow the order of declaration, so a new field has to
    // be placed where the existing cases still compile.
    struct Case {
        const char* name;
        std::function<void()> arrange = {}; // configuration and stub answers, before the screen opens
        bool fechadoAntes = false;
        int ordem = 100;
        A resposta = A::Yes;
        std::function<void()> depoisDeAbrir = {}; // what changes while the screen is shown
        // When set, the loop also calls the click handler directly and expects that not even the
        // question appears.
        bool desabilitado = false;                // the button is disabled when clicked
        // what must hold afterwards
        bool fechadoDepois = false;
        QStringList api = {};      // requests to the maker's API, each starting so
        QStringList webhook = {};  // requests to the webhook, each holding this
        QStringList logRows = {};  // log()
        QStringList mostrado = {}; // texts shown after the question, each holding this
    };
    // Returns a function instead of running the statement at once: baseline() would wipe out a
    // change made while the table is being built. The statement is captured by value because the
    // parameter is gone when the outer lambda returns. The helpers below work the same way.
    auto sql = [&](const char* statement) {
        return [&, statement] {
            exec(QString::fromUtf8(statement));
        };
    };
    // Sets the default answer, which holds for each request until baseline() restores the good
    // one.
    auto apiAnswer = [&](StubAnswer a) {
        return [&, a] {
            apiStub.setDefaultAnswer(a);
        };
    };
    // Queues answers for single requests. When the queue is used up the default applies, so one
    // queued error followed by the default lets just the first invoice fail.
    auto hookAnswers = [&](QList<StubAnswer> answers) {
        return [&, answers] {
            for (const StubAnswer& a : answers)
                stub.enqueue(a);
        };
    };
    // API 3 is the maker's API as baseline() numbers it. The resource path stays the same; only
    // the address in front of it changes.
    auto apiUrl = [&](const QString& url) {
        return [&, url] {
            exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = '%1' WHERE id_integracao_api = 3")
                     .arg(url));
        };
    };
    // The ports are found once, before the loop, and the addresses are then fixed for the cases
    // that use them.
    const QString closedApi = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    const QString closedHook = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    // Used at two moments. Inserted before the screen opens, the settlement leaves the button
    // disabled; inserted while the screen is shown, it is found only after the click, and the
    // refusal comes as a message.
    auto acertoEncerrado =
        sql("INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado)"
            " VALUES (1, 100, 1, 0)");
    // In mode 1 the closing goes through without a request to the API. The log keeps an Offline
    // row that is still pending.
    auto contingencia = sql("UPDATE zelta_pcp.linha_producao SET modo_operacao_integracao = 1");

    // The expected rows show the order of the work: API, webhook, then the queue of the outside
    // ERP. A failing API leaves no webhook request and no queue row. A failing webhook leaves the
    // API's row as executed, but the order returns to its earlier state and nothing is queued. A
    // missing resource or an address without port is found before anything is sent, so these cases
    // have no log rows at all.
    const QList<Case> cases{
        {.name = "close",
         .fechadoDepois = true,
         .api = {put},
         .webhook = {insert800, insert801},
         .logRows = {apiOk, hookOk, hookOk, queueIn}},
        {.name = "close answered No", .resposta = A::No},
        {.name = "disabled button",
         .depoisDeAbrir = [&] { detalheAberto->B_FecharRecebimento->setEnabled(false); },
         .desabilitado = true},
        {.name = "order without receivings: the procedure refuses",
         .ordem = 101,
         .mostrado = {QStringLiteral("A ordem de compra 101 não possui recebimentos para fechar!")}},
        {.name = "API refused",
         .arrange = apiUrl(closedApi),
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("Erro na requisição/api/recebimento") + refused}},
        {.name = "API slower than the read time-out",
         .arrange =
             [&] {
                 // The stub answers after 1500 ms, far beyond these 300 ms. The request has
                 // already arrived by then, so it is expected in the list although the closing
                 // fails.
                 setReadTimeoutMs(300);
                 apiStub.setDefaultAnswer(StubAnswer::slow(1500));
             },
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("Erro na requisição/api/recebimentoRead timed out.")}},
        {.name = "API answers 200 without JSON",
         .arrange = apiAnswer({200, "<html>erro</html>"}),
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("<html>erro</html>")}},
        {.name = "API answers only a result",
         .arrange = apiAnswer(StubAnswer::malformed()),
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("{\"result\":1}")}},
        {.name = "API refuses with a status",
         .arrange = apiAnswer(StubAnswer::businessError(QStringLiteral("Ordem inexistente"))),
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("Ordem inexistente")}},
        {.name = "API refuses without a status",
         .arrange = apiAnswer({200, "{\"result\":0,\"status\":null}"}),
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("{\"result\":0,\"status\":null}")}},
        {.name = "API answers nothing",
         .arrange = apiAnswer({200, ""}),
         .api = {put},
         .logRows = {apiFail},
         .mostrado = {QStringLiteral("Resposta vazia da API")}},
        {.name = "order without integration id",
         .arrange = sql("UPDATE zelta_pec.ordem_compra_gado SET id_ordem_compra_integracao = NULL"),
         .mostrado = {QStringLiteral("Ordem de Compra Integração não Informada!")}},
        {.name = "contingency without an open period",
         .arrange = contingencia,
         .fechadoDepois = true,
         .webhook = {insert800, insert801},
         .logRows = {apiOffline, hookOk, hookOk, queueIn}},
        {.name = "contingency with an open period",
         .arrange =
             [&] {
                 // Adds a period with a start and no end to the mode change. The outcome must be
                 // the same as without a period.
                 contingencia();
                 exec(QStringLiteral(
                     "INSERT INTO zelta_pcp.corvantaapi_contingencia (id_corvantaapi_contingencia,"
                     " id_linha_producao, data_inicio) VALUES (7, 1, '2026-12-14 08:00:00')"));
             },
         .fechadoDepois = true,
         .webhook = {insert800, insert801},
         .logRows = {apiOffline, hookOk, hookOk, queueIn}},
        {.name = "webhook business error",
         .arrange = hookAnswers({StubAnswer::businessError(QStringLiteral("Nota recusada"))}),
         .api = {put},
         .webhook = {insert800},
         .logRows = {apiOk, hookOk, hookClient},
         .mostrado = {webhookErro + QStringLiteral("Nota recusada")}},
        {.name = "webhook HTTP 500",
         .arrange = hookAnswers({StubAnswer::httpError(500, "Falha"), StubAnswer::httpError(500, "Falha")}),
         .api = {put},
         .webhook = {insert800, insert801},
         .logRows = {apiOk, hookServerSuperseded, hookServer},
         .mostrado = {webhookErro + QStringLiteral("Falha")}},
        {.name = "webhook 403 without text",
         .arrange = hookAnswers({StubAnswer::httpError(403), StubAnswer::ok()}),
         .api = {put},
         .webhook = {insert800, insert801},
         .logRows = {apiOk, hookOk, QStringLiteral("10|INCLUSÃO|100|Integração Pendente (Cliente)|0")},
         .mostrado = {webhookErro + erro403}},
        {.name = "webhook silent",
         .arrange =
             [&] {
                 // Silence is set as the default and not queued, so a second request would get no
                 // answer either. None is expected: the time-out on invoice 800 ends the sending,
                 // whereas after an HTTP 500 the next invoice is still tried.
                 setReadTimeoutMs(300);
                 stub.setDefaultAnswer(StubAnswer::noAnswer());
             },
         .api = {put},
         .webhook = {insert800},
         .logRows = {apiOk, hookClient},
         .mostrado = {webhookErro + QStringLiteral("Read timed out.")}},
        {.name = "webhook down",
         .arrange =
             [&] {
                 // Nothing reaches the stub, so the list of requests stays empty. The single log
                 // row has its own situation for a refused connection and stays pending.
                 exec(QStringLiteral(
                          "UPDATE zelta_mat.integracao_api SET url = '%1' WHERE id_integracao_api = 1")
                          .arg(closedHook));
             },
         .api = {put},
         .logRows = {apiOk, QStringLiteral("10|INCLUSÃO|100|Conexão Recusada (Servidor não está online)|1")},
         .mostrado = {webhookErro + refused}},
        {.name = "first of two invoices refused",
         .arrange = hookAnswers({StubAnswer::httpError(500, "Falha"), StubAnswer::ok()}),
         .api = {put},
         .webhook = {insert800, insert801},
         .logRows = {apiOk, hookOk, hookServerSuperseded},
         .mostrado = {webhookErro + QStringLiteral("Falha")}},
        {.name = "no invoices",
         .arrange = sql("UPDATE zelta_pec.nota_fiscal_produtor SET id_ordem_compra_gado = 101"),
         .api = {put},
         .logRows = {apiOk},
         .mostrado = {webhookErro +
                      QStringLiteral("Não foi encontrado nenhuma nota fiscal para o recebimento 100")}},
        {.name = "webhook not configured (empty URL)",
         .arrange = sql("UPDATE zelta_mat.integracao_api SET url = '' WHERE id_integracao_api = 1"),
         .fechadoDepois = true,
         .api = {put},
         .logRows = {apiOk, queueIn}},
        {.name = "no outside ERP",
         .arrange =
             [&] {
                 // With the whole API gone the closing succeeds and simply has no queue row. The
                 // next case removes the resource alone, and there the closing is refused: a
                 // configured ERP without its resource counts as an error.
                 exec(QStringLiteral("DELETE FROM zelta_mat.integracao_recurso WHERE id_integracao_api = 5"));
                 exec(QStringLiteral("DELETE FROM zelta_mat.integracao_api WHERE id_integracao_api = 5"));
             },
         .fechadoDepois = true,
         .api = {put},
         .webhook = {insert800, insert801},
         .logRows = {apiOk, hookOk, hookOk}},
        {.name = "outside ERP without the resource",
         .arrange = sql("DELETE FROM zelta_mat.integracao_recurso WHERE id_integracao_recurso = 50"),
         .mostrado = {QStringLiteral(
             "Recurso (RECEBIMENTOANIMAIS) não lozalizado no Console de Integração. Por favor verifique.")}},
        {.name = "bad API address",
         .arrange = apiUrl(QStringLiteral("http://127.0.0.1")),
         .mostrado = {QStringLiteral(
             "Porta de comunicação não detectada na url CorvantaAPI\" Por favor verifique")}},
        {.name = "reopen",
         .fechadoAntes = true,
         .api = {withdraw},
         .webhook = {delete800, delete801},
         .logRows = {withdrawOk, hookDelOk, hookDelOk, queueOut}},
        {.name = "reopen answered No", .fechadoAntes = true, .resposta = A::No, .fechadoDepois = true},
        {.name = "reopen of a receiving from the integration API (not the first row)",
         .arrange = sql("UPDATE zelta_pec.recebimento_gado SET id_recebimento_gado_integra = 77"
                        " WHERE id_recebimento_gado = 1002"),
         .fechadoAntes = true,
         .fechadoDepois = true,
         .mostrado = {QStringLiteral("Atenção! Não é possível reabrir o Recebimento pois o mesmo foi "
                                     "originado da API de Integração.")}},
        {.name = "reopen with the settlement closed: the screen is read-only",
         .arrange = acertoEncerrado,
         .fechadoAntes = true,
         .desabilitado = true,
         .fechadoDepois = true},
        {.name = "reopen with the settlement closed meanwhile",
         .fechadoAntes = true,
         .depoisDeAbrir = acertoEncerrado,
         .fechadoDepois = true,
         .mostrado = {QStringLiteral(
             "O acerto da ordem de compra 100 está encerrado; o recebimento não pode ser reaberto!")}},
        {.name = "reopen with a slaughter lot closed",
         .arrange =
             sql("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, numero_lote,"
                 " data_fechamento) VALUES (40, 100, '2026-12-16', 7, '2026-12-16 15:00:00')"),
         .fechadoAntes = true,
         .fechadoDepois = true,
         .mostrado = {QStringLiteral(
             "A ordem de compra 100 possui lote de abate fechado; o recebimento não pode ser reaberto!")}},
        {.name = "reopen: the webhook fails after the API withdrew",
         .arrange = hookAnswers({StubAnswer::businessError(QStringLiteral("Nota bloqueada"))}),
         .fechadoAntes = true,
         .fechadoDepois = true,
         .api = {withdraw},
         .webhook = {delete800},
         .logRows = {withdrawOk, hookDelOk,
                     QStringLiteral("10|EXCLUSÃO|100|Integração Pendente (Cliente)|1")},
         .mostrado = {webhookErro + QStringLiteral("Nota bloqueada")}},
    };

    // The sequence matters. The state is reset, the order is closed if needed, the case makes its
    // changes, and only then do the screens open, so that they load the arranged data. The screens
    // are local to the loop and are gone before the next case resets the tables.
    for (const Case& c : cases) {
        // All cases share one test, so this name is what tells which one failed.
        SCOPED_TRACE(c.name);
        baseline();
        if (c.fechadoAntes)
            fechado(c.ordem);
        if (c.arrange)
            c.arrange();
        Telas telas = abrir(c.ordem);
        // A fatal failure ends the whole test, including the cases not yet run, so it is kept for
        // what the following lines cannot do without.
        ASSERT_NE(telas.detalhe, nullptr);
        TF_RecebimentoGadoDetalhe& detalhe = *telas.detalhe;
        detalheAberto = &detalhe;
        // Checks the starting point: the caption must already reflect the state in the database
        // before anything is clicked.
        ASSERT_EQ(detalhe.B_FecharRecebimento->text(), c.fechadoAntes ? reabrir : fechar);
        // Changes made here are unknown to the open screen, like those of another workstation.
        // Whatever was shown during the opening is discarded below, so the first message counted
        // is the question.
        if (c.depoisDeAbrir)
            c.depoisDeAbrir();
        (*messagesGuard)->shown.clear();
        (*messagesGuard)->answers = {c.resposta};
        if (c.desabilitado) {
            EXPECT_FALSE(detalhe.B_FecharRecebimento->isEnabled());
            // Qt delivers no click to a disabled button, so the mouse click below proves nothing
            // about the handler. The direct call does.
            detalhe.B_FecharRecebimentoClick(); // the handler itself does nothing either
        }
        QTest::mouseClick(detalhe.B_FecharRecebimento, Qt::LeftButton);
        // Log rows that had to wait for a lock are written now. Without this they could be missing
        // when the log is compared further down.
        EXPECT_TRUE(TConexao::flushPendingLogWrites());

        const QStringList shown = mostrados();
        if (c.desabilitado) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        } else {
            // Fatal because first() must not be called on an empty list.
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.first(), c.fechadoAntes ? perguntaReabrir : perguntaFechar);
            // Without the question, what remains are the messages of the outcome, compared by
            // count and by position.
            const QStringList after = shown.mid(1);
            EXPECT_EQ(after.size(), c.mostrado.size()) << after.join(QLatin1Char('\n')).toStdString();
            // Stops at the shorter list. A difference in length has already been reported, and the
            // loop must not read past the end of either.
            for (int i = 0; i < std::min(after.size(), c.mostrado.size()); ++i)
                EXPECT_TRUE(after[i].contains(c.mostrado[i])) << after[i].toStdString() << "\n  should hold\n"
                                                              << c.mostrado[i].toStdString();
        }
        // A partly closed order gives -1, which matches neither expected value, so this line is
        // what catches a closing that stopped halfway.
        EXPECT_EQ(fechamento(c.ordem), c.fechadoDepois ? 1 : 0);
        // The order carries its own situation beside the dates of its loads, and the two must
        // agree: RE when closed, FE when open.
        EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado"
                                        " WHERE id_ordem_compra_gado = %1")
                             .arg(c.ordem))
                      .toString(),
                  c.fechadoDepois ? QStringLiteral("RE") : QStringLiteral("FE"));
        // The caption must follow the final state and not the attempt: after a refused closing it
        // still offers to close.
        EXPECT_EQ(detalhe.B_FecharRecebimento->text(), c.fechadoDepois ? reabrir : fechar);
        // The header shows the order's closing as the database holds it.
        const auto* usuario = detalhe.findChild<QLabel*>(QString::fromUtf8("DBText_UsuárioFechamento"));
        ASSERT_NE(usuario, nullptr);
        // A null user is read as an empty text, which is what the label must show for an open
        // order.
        EXPECT_EQ(usuario->text(),
                  scalar(QStringLiteral("SELECT COALESCE(usuario_fechamento, '') FROM "
                                        "zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = %1")
                             .arg(c.ordem))
                      .toString());

        // The counts are compared as well as the contents, so a request sent twice is noticed even
        // when its text is right.
        const QStringList api = pedidos(apiStub);
        EXPECT_EQ(api.size(), c.api.size()) << api.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < std::min(api.size(), c.api.size()); ++i)
            EXPECT_TRUE(api[i].startsWith(c.api[i])) << api[i].toStdString();
        // Applies to closings that reached the API, also those that failed afterwards. A
        // withdrawal contains just the order's number and is left out.
        if (!c.api.isEmpty() && c.api.first() == put && !api.isEmpty()) {
            // The API gets the receivings as the closing left them: both loads, closed.
            EXPECT_TRUE(api.first().contains(QLatin1String("\"id_recebimento_gado\":1001")));
            EXPECT_TRUE(api.first().contains(QLatin1String("\"id_recebimento_gado\":1002")));
            EXPECT_TRUE(api.first().contains(QLatin1String("\"data_fechamento\":\"")));
        }
        const QStringList hooks = pedidos(stub);
        EXPECT_EQ(hooks.size(), c.webhook.size()) << hooks.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < std::min(hooks.size(), c.webhook.size()); ++i) {
            EXPECT_TRUE(hooks[i].startsWith(hook)) << hooks[i].toStdString();
            EXPECT_TRUE(hooks[i].contains(c.webhook[i])) << hooks[i].toStdString();
        }
        // A copy is sorted because the case is constant; log() returns its rows sorted too.
        QStringList expectedLog = c.logRows;
        expectedLog.sort();
        EXPECT_EQ(log(), expectedLog);
        // Nothing may be left waiting after the flush, or it would turn up in the log of the next
        // case.
        EXPECT_EQ(TConexao::pendingLogWrites(), 0);
    }
}

// The order detail reads the order number of the list's row and sends it as digits.
TEST_P(FechamentoRecebimentoTest, OperationsCalledWithoutClicking) {
    baseline();
    Telas telas = abrir(100);
    ASSERT_NE(telas.detalhe, nullptr);
    TF_RecebimentoGadoDetalhe& detalhe = *telas.detalhe;
    // Without the webhook resource nothing is posted and the answer is false.
    exec(QStringLiteral("UPDATE zelta_mat.integracao_api SET url = NULL WHERE id_integracao_api = 1"));
    // The URL is null here, while the table of cases uses an empty one. Both have to count as not
    // configured.
    EXPECT_FALSE(detalhe.EnviarWebhookRecebimento(QStringLiteral("100"), QStringLiteral("I")));
    EXPECT_TRUE(stub.requests().isEmpty());
    // The procedure's letter decides the state shown.
    ASSERT_TRUE(db().transaction());
    // The methods are called without the click, so no question is asked and no peer is involved.
    // The transaction around both calls is rolled back, and the order is left as it was.
    detalhe.FecharReabrirRecebimento(100, QStringLiteral("F"));
    EXPECT_EQ(detalhe.B_FecharRecebimento->text(), reabrir);
    detalhe.FecharReabrirRecebimento(100, QStringLiteral("R"));
    EXPECT_EQ(detalhe.B_FecharRecebimento->text(), fechar);
    ASSERT_TRUE(db().rollback());
    // A receiving from the API anywhere in the order refuses the reopening.
    exec(QStringLiteral("UPDATE zelta_pec.recebimento_gado SET id_recebimento_gado_integra = 5"
                        " WHERE id_recebimento_gado = 1002"));
    // The mark is on 1002, the second load, so looking at the first row alone would not be enough.
    // Order 101 has no receivings and must pass without an exception.
    EXPECT_THROW(detalhe.ValidaRecebimentoIntegracao(100), Abort);
    EXPECT_NO_THROW(detalhe.ValidaRecebimentoIntegracao(101));
}

// Of two simultaneous closes on the server the second waits for the first and is refused
// with the procedure's message: the peers are told once.
TEST_P(FechamentoRecebimentoTest, SecondSimultaneousCloseIsRefusedByTheProcedure) {
    // The case needs a second connection that waits for a lock of the first, which the embedded
    // database does not offer here.
    if (!postgres())
        GTEST_SKIP() << "one workstation per embedded database";
    baseline();
    // Read on this thread and copied into the other, because a Qt database connection may be used
    // only by the thread that opened it. The other thread makes its own clone from the name.
    const QString mainName = db().connectionName();
    // A connection of its own for watching the server, as the main one is in the middle of the
    // closing while the slot below runs.
    QSqlDatabase admin = QSqlDatabase::cloneDatabase(db(), QStringLiteral("fechamento_admin"));
    ASSERT_TRUE(admin.open());
    QString refusal;
    // Declared out here so that the thread started by the slot can still be joined after the
    // click.
    std::thread other;
    // While this close waits for the API, another workstation closes the same order: its
    // call must wait for this transaction, then find the receiving closed.
    QObject::connect(&apiStub, &IntegrationStub::requestReceived, &apiStub, [&] {
        // The thread writes refusal by reference, so nobody may read that text before the join.
        other = std::thread([&refusal, mainName] {
            const QString name = QStringLiteral("fechamento_outra");
            {
                // The inner block makes the handle go away before removeDatabase is called, which
                // Qt requires for a connection that is no longer in use.
                QSqlDatabase outra = QSqlDatabase::cloneDatabase(mainName, name);
                if (!outra.open()) {
                    // A failed connection also ends up in refusal, so the comparison at the end
                    // fails and prints the cause.
                    refusal = outra.lastError().text();
                } else {
                    outra.transaction();
                    QSqlQuery call(outra);
                    // This call blocks on the lock held by the first closing and returns only when
                    // that transaction has ended. The error it then gets is the text that the test
                    // expects.
                    if (!call.exec(QStringLiteral("SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_"
                                                  "recebimento_oc(100, 'F') FROM dual")))
                        refusal = call.lastError().text();
                    // Releases the query, which would otherwise still be active when its
                    // connection is rolled back and closed.
                    call = QSqlQuery();
                    outra.rollback();
                    outra.close();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        // Until the other call waits on this transaction's lock.
        for (int i = 0; i < 500; ++i) {
            // Asks every 10 ms, at most 500 times, so about 5 seconds. As soon as some session of
            // this database waits for a lock, the loop ends and the first closing can go on.
            QSqlQuery waiting(admin);
            waiting.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                        " AND datname = current_database()"));
            if (waiting.next() && waiting.value(0).toInt() > 0)
                break;
            QThread::msleep(10);
        }
    });
    Telas telas = abrir(100);
    ASSERT_NE(telas.detalhe, nullptr);
    (*messagesGuard)->answers = {Messages::Answer::Yes};
    QTest::mouseClick(telas.detalhe->B_FecharRecebimento, Qt::LeftButton);
    // If the API was never called, no thread was started, and joining it would throw an exception.
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_EQ(fechamento(100), 1);
    // The first workstation sees its question and nothing else; the refusal belongs to the second
    // alone.
    EXPECT_EQ(mostrados(), QStringList{perguntaFechar});
    EXPECT_TRUE(refusal.contains(QStringLiteral("O recebimento da ordem de compra 100 já está fechado!")))
        << refusal.toStdString();
    // Two requests would mean that the second closing had got past the procedure as well.
    EXPECT_EQ(pedidos(apiStub).size(), 1);
    admin.close();
    // The variable has to let go of the connection before it can be removed under its name.
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fechamento_admin"));
}

// On PostgreSQL the main connection dies between the API and the webhook: nothing is
// committed, the API's row stays in the log, and the screen shows the open state.
TEST_P(FechamentoRecebimentoTest, MainBackendKilledBetweenTheApiAndTheWebhook) {
    if (!postgres())
        GTEST_SKIP() << "a backend to kill";
    baseline();
    // Taken on the main connection itself, before the click, since this is the server process to
    // be ended.
    const QVariant pid = scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // Has its own server process, so it survives the kill and can still read the tables
    // afterwards.
    QSqlDatabase admin = QSqlDatabase::cloneDatabase(db(), QStringLiteral("fechamento_admin"));
    ASSERT_TRUE(admin.open());
    Telas telas = abrir(100);
    ASSERT_NE(telas.detalhe, nullptr);
    // The request has arrived and the API still gives its answer, so that step counts as done. The
    // loss of the connection is noticed at the next use of the database, in the webhook step.
    QObject::connect(&apiStub, &IntegrationStub::requestReceived, &apiStub, [&] {
        QSqlQuery kill(admin);
        kill.prepare(QStringLiteral("SELECT pg_terminate_backend(:pid)"));
        kill.bindValue(QStringLiteral(":pid"), pid);
        kill.exec();
    });
    (*messagesGuard)->answers = {Messages::Answer::Yes};
    QTest::mouseClick(telas.detalhe->B_FecharRecebimento, Qt::LeftButton);
    const QStringList shown = mostrados();
    // Exactly the question and one error. The size is fatal because the next line reads the second
    // entry.
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[1].startsWith(webhookErro)) << shown[1].toStdString();
    // The caption must return to the open state although the main connection can no longer be
    // asked.
    EXPECT_EQ(telas.detalhe->B_FecharRecebimento->text(), fechar);
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_EQ(pedidos(apiStub).size(), 1);
    // Gives log rows that are still waiting a chance to be written. The result is not tested here;
    // the rows read below decide.
    TConexao::flushPendingLogWrites();
    // Read through the second connection, because the server process of the main one is gone.
    QSqlQuery q(admin);
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT count(data_fechamento), count(*) FROM zelta_pec.recebimento_gado"
                              " WHERE id_ordem_compra_gado = 100")));
    ASSERT_TRUE(q.next());
    // The procedure had already closed the loads inside the lost transaction; zero closing dates
    // show that the server undid it.
    EXPECT_EQ(q.value(0).toInt(), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT identificador, situacao FROM zelta_mat.integracao_log")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    // The row of the API survives the lost transaction, so the log still tells that the maker
    // received the closing. There is no row for the webhook, to which nothing was sent.
    EXPECT_EQ(rows, QStringList{QStringLiteral("enviarRecebimento (Ordem Compra Gado)|Executada")});
    q = QSqlQuery();
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fechamento_admin"));
    telas.lista.reset();
}

// Tests written with TEST_P run only once their suite is instantiated, so the fixture has to be
// named here.
ZELTA_DB_TEST_SUITE(FechamentoRecebimentoTest);

} // namespace zelta::test
