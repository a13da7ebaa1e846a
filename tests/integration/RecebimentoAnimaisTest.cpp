// The receiving message of the webhook API: one message per producer invoice, over
// loopback HTTP to the stub, and the log rows it leaves.
#include "IntegrationFixture.h"

#include "core/Errors.h"
#include "integration/Conexao.h"
#include "integration/HttpClient.h"
#include "integration/RecebimentoAnimais.h"

#include <QTcpServer>

using namespace zelta;
using namespace zelta::integration;
using zelta::stub::StubAnswer;

namespace zelta::test {

// The tests seed order 100 through zelta_* tables, call post() with an operation letter, and
// compare the stub's recorded requests and the log rows with byte-exact messages. The two invoices
// of notas() are opposites: 800 has its optional data filled in, while 801 leaves out nearly
// everything, so the pair shows both the values and the defaults that replace missing ones.
class RecebimentoAnimaisTest : public IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would run without a prepared database.
        if (IsSkipped())
            return;
        exec(QStringLiteral(
            "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao)"
            " VALUES (1, 1, 'Bovinos')"));
        // The id 100 is what post() passes as text, what the log stores in its "chave" column, and
        // what the "no invoice" message names.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa,"
            " id_linha_producao, data_compra, data_abate) VALUES (100, 1, 1, '2026-12-10', '2026-12-16')"));
        // The punctuated document reaches the message as it stands, as mensagem800 shows: nothing
        // strips the dots and the dash.
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj)"
                            " VALUES (20, 20, 'João Pecuarista', '123.456.789-00')"));
        // With no cpf_cnpj on this entity, invoice 801 must send an empty "cnpj" text rather than
        // null.
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (21, "
                            "21, 'Sem Doc')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao,"
            " cnpj_propriedade) VALUES (30, 20, 'Fazenda Boa Vista', '11.222.333/0001-44')"));
        // Material 5001 is what the message sends as "codigo_produto"; the species id 1 does not
        // appear in it.
        exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo,"
                            " codigo_material_recebimento) VALUES (1, 'Boi', 'M', 5001)"));
    }

    void notas() {
        // Invoice 800 has no data_entrada, which the message sends as null. Model 5 goes out as
        // "55", and the total 15000.5 is the header's own value, not the sum of the items
        // (12345.67 + 0).
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado, "
            "id_entidade,"
            " id_propriedade_rural, codigo_natureza_operacao, modelo_documento_fiscal, especie,"
            " numero_nota_fiscal_produtor, serie, chave_acesso, data_emissao, valor_total)"
            " VALUES (800, 100, 20, 30, 1901, 5, 'NFP', 123, '1', "
            "'35261212345678000190550010000001231000001234',"
            " '2026-12-14', 15000.5)"));
        // The unit price is derived, not stored: 12345.67 / 10 = 1234.567, sent as 1234.57.
        exec(QStringLiteral("INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor,"
                            " id_nota_fiscal_produtor, id_especie_gado, quantidade, valor) VALUES (900, 800, "
                            "1, 10, 12345.67)"));
        // Zero heads and zero value cover the division: the unit price must come out as 0, and the
        // item is still sent.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor,"
            " id_nota_fiscal_produtor, id_especie_gado, quantidade, valor) VALUES (901, 800, 1, 0, 0)"));
        // No property, series, access key, total or items here. The message turns the missing
        // texts into "", the total into 0 and model 4 into "04", and it leaves out the "itens" key
        // altogether instead of sending an empty list.
        exec(QStringLiteral("INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, "
                            "id_ordem_compra_gado, id_entidade,"
                            " codigo_natureza_operacao, modelo_documento_fiscal, "
                            "numero_nota_fiscal_produtor, data_emissao, data_entrada)"
                            " VALUES (801, 100, 21, 5102, 4, 124, '2026-12-15', '2026-12-15')"));
    }

    QString post(const QString& letra) {
        // A new object for each call, so no state of an earlier post can carry over, which matters
        // to the test that posts several times in a loop.
        TRecebimentoAnimais webhook;
        return webhook.Post_RecebimentoAnimais(QStringLiteral("100"), letra, QStringLiteral("N"));
    }

    static QByteArray mensagem800(const char* operacao) {
        return QByteArray("{\"documento\":\"RecebimentoAnimais\",\"operacao\":\"") + operacao +
               "\",\"id_integracao\":800,\"dados\":{\"codigo_empresa\":1,\"tipo\":\"B\",\"id_ordem_compra\":"
               "100,"
               "\"modelo_documento\":\"55\",\"especie\":\"NFP\",\"documento\":123,\"serie\":\"1\","
               "\"chave_acesso\":\"35261212345678000190550010000001231000001234\",\"cnpj\":\"123.456.789-"
               "00\","
               "\"cnpj_propriedade_rural\":\"11.222.333/0001-44\",\"data_emissao\":\"2026-12-14 00:00:00\","
               "\"data_entrada\":null,\"valor_total\":15000.5,\"itens\":["
               "{\"codigo_produto\":5001,\"quantidade\":10,\"valor_unitario\":1234.57,\"valor_total\":12345."
               "67},"
               "{\"codigo_produto\":5001,\"quantidade\":0,\"valor_unitario\":0,\"valor_total\":0}]}}";
    }
    static QByteArray mensagem801(const char* operacao) {
        return QByteArray("{\"documento\":\"RecebimentoAnimais\",\"operacao\":\"") + operacao +
               "\",\"id_integracao\":801,\"dados\":{\"codigo_empresa\":1,\"tipo\":\"N\",\"id_ordem_compra\":"
               "100,"
               "\"modelo_documento\":\"04\",\"especie\":\"\",\"documento\":124,\"serie\":\"\",\"chave_"
               "acesso\":\"\","
               "\"cnpj\":\"\",\"cnpj_propriedade_rural\":\"\",\"data_emissao\":\"2026-12-15 00:00:00\","
               "\"data_entrada\":\"2026-12-15 00:00:00\",\"valor_total\":0}}";
    }
};

TEST_P(RecebimentoAnimaisTest, ClosingSendsOneMessagePerInvoiceInOrder) {
    webhookConfigurado();
    notas();
    // No answer is queued, so the stub's default one has to count as success for the result to be
    // OK.
    EXPECT_EQ(post(QStringLiteral("I")), QStringLiteral("OK"));
    // A fatal check, since the lines below index into the list and would read past its end if a
    // request were missing.
    ASSERT_EQ(stub.requests().size(), 2);
    EXPECT_EQ(stub.requests()[0].method, "POST");
    // The configured URL ends in "/" and is joined with a relative path; one slash must remain
    // between them.
    EXPECT_EQ(stub.requests()[0].path, "/webhooks/recebimento");
    EXPECT_EQ(stub.requests()[0].body, mensagem800("insert"));
    EXPECT_EQ(stub.requests()[1].body, mensagem801("insert"));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    for (const auto& row : rows) {
        // Both rows carry the order's id as their key, not the invoice's 800 or 801.
        EXPECT_EQ(row["chave"].toString(), QStringLiteral("100"));
        EXPECT_EQ(row["identificador"].toString(), QStringLiteral("INCLUSÃO"));
        EXPECT_EQ(row["situacao"].toString(), QStringLiteral("Integração Concluida"));
    }
    EXPECT_EQ(rows[0]["json_envio"].toString(), QString::fromUtf8(mensagem800("insert")));
}

TEST_P(RecebimentoAnimaisTest, ReopeningPostsDeletesLoggedAsExclusions) {
    webhookConfigurado();
    notas();
    EXPECT_EQ(post(QStringLiteral("D")), QStringLiteral("OK"));
    ASSERT_EQ(stub.requests().size(), 2);
    // A deletion is still an HTTP POST; it differs in the body's "operacao" and in the log's
    // identifier.
    EXPECT_EQ(stub.requests()[0].method, "POST");
    EXPECT_EQ(stub.requests()[0].body, mensagem800("delete"));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["identificador"].toString(), QStringLiteral("EXCLUSÃO"));
}

TEST_P(RecebimentoAnimaisTest, FailuresBecomeTheResult) {
    struct Case {
        const char* name;
        QList<StubAnswer> answers;
        QString result;
        int requests;
    };
    // The request count tells the two kinds of failure apart. A business error or a malformed
    // answer ends the loop at invoice 800, giving one request; an HTTP error lets invoice 801 go
    // out too, and the later success does not replace the failure text.
    const QList<Case> cases{
        {"business error stops the loop",
         {StubAnswer::businessError(QStringLiteral("Nota duplicada"))},
         QStringLiteral("Nota duplicada"),
         1},
        {"malformed answer",
         {StubAnswer::malformed()},
         QStringLiteral(
             "Atenção Json fora do padrão esperado pelo Corvanta ERP! Campos esperados: status e message, "
             "por favor verifique!"),
         1},
        {"HTTP error on the first invoice: both sent, the first failure is the result",
         {StubAnswer::httpError(500, "Falha"), StubAnswer::ok()},
         QStringLiteral("Falha"),
         2},
        {"HTTP error on the last invoice",
         {StubAnswer::ok(), StubAnswer::httpError(502, "Gateway")},
         QStringLiteral("Gateway"),
         2},
    };
    webhookConfigurado();
    notas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier requests would add to the count. The answers need no clearing: each case queues
        // exactly as many as the requests it expects, so none is left for the next one.
        stub.clearRequests();
        for (const StubAnswer& a : c.answers)
            stub.enqueue(a);
        EXPECT_EQ(post(QStringLiteral("I")), c.result);
        EXPECT_EQ(stub.requests().size(), c.requests);
    }
}

TEST_P(RecebimentoAnimaisTest, RefusedConnectionIsReturnedNotRaised) {
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the listener at once leaves a port number
    // on which a connection is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closed = probe.serverPort();
    probe.close();
    // Set up by hand instead of through webhookConfigurado(), whose URL points at the running
    // stub.
    api(1, QStringLiteral("CorvantaWebhooks"), QStringLiteral("http://127.0.0.1:%1").arg(closed));
    recurso(10, 1, QStringLiteral("RecebimentoAnimais"), QStringLiteral("webhooks/recebimento"));
    notas();
    EXPECT_EQ(post(QStringLiteral("I")), refusedConnectionText());
    // One row for two invoices: a refused connection stops the loop after the first, unlike an
    // HTTP error. The attempt is still logged.
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows()[0]["situacao"].toString(),
              QStringLiteral("Conexão Recusada (Servidor não está online)"));
}

TEST_P(RecebimentoAnimaisTest, NoInvoiceOrNoResource) {
    // The order of the steps is the test: without a configured resource the post is a silent OK
    // even though no invoice exists, and only after the configuration does the missing invoice
    // become the result.
    EXPECT_EQ(post(QStringLiteral("I")), QStringLiteral("OK")); // not configured
    webhookConfigurado();
    EXPECT_EQ(post(QStringLiteral("I")),
              QStringLiteral("Não foi encontrado nenhuma nota fiscal para o recebimento 100"));
    // Neither of the two calls may have sent or logged anything.
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
}

ZELTA_DB_TEST_SUITE(RecebimentoAnimaisTest);

} // namespace zelta::test
