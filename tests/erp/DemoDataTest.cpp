// The demo plant seeds on both engines and gives the receiving list something to show
// on its first screen: tomorrow's orders of the first line of company 1, one in each state a
// new user walks through (see the README's "Your first truckload"), the authorizer of the
// documentation check, the station on the simulator and the integrations on the stub.
#include "DbTest.h"

#include "core/Query.h"

#include <QDate>
#include <QSysInfo>

using zelta::Query;
using zelta::test::DbTest;

// Seeds the demo plant before each test and keeps the two values the queries share: tomorrow's
// date and the id of the first active 'M' line of company 1 by description.
class DemoDataTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Without a usable database the base SetUp skips the test, and seeding must not be
        // attempted.
        if (IsSkipped())
            return;
        // Both variables are cleared before seeding so that values from the developer's
        // environment cannot change the outcome: the tests below expect the station under this
        // machine's host name and the authorizer with the default password.
        qunsetenv("ClientName");
        qunsetenv("ZELTA_DEMO_AUTHORIZER_PASSWORD");
        erp::seedDemoData(db());
        tomorrow = QDate::currentDate().addDays(1);
        linha = scalar(QStringLiteral(
                           "SELECT id_linha_producao FROM zelta_pcp.linha_producao WHERE codigo_empresa = 1 "
                           "AND ativa = 1 AND tipo_processo = 'M' ORDER BY descricao"))
                    .toDouble();
    }

    // Runs a query that names both :linha and :data and returns the first column of its first row.
    // Without a row the result is a null QVariant, which converts to 0, so the "greater than"
    // checks fail plainly instead of reading a missing value.
    QVariant forTomorrow(const QString& sql) {
        Query query(db());
        query.sql(sql).bind(QStringLiteral("linha"), linha).bind(QStringLiteral("data"), tomorrow).exec();
        return query.next() ? query.value(0) : QVariant();
    }

    QDate tomorrow;
    double linha = 0;
};

TEST_P(DemoDataTest, TomorrowHasOrdersOfTheFirstLineInSeveralStatuses) {
    EXPECT_FALSE(erp::isEmpty(db()));
    // DISTINCT counts statuses and not orders, so many orders in one state cannot satisfy the
    // check.
    EXPECT_GE(forTomorrow(QStringLiteral("SELECT count(DISTINCT situacao) FROM zelta_pec.ordem_compra_gado "
                                         "WHERE id_linha_producao = :linha AND data_abate = :data"))
                  .toInt(),
              3);
    // What the list shows: company 1 closes orders without approval, so 'FE' and 'RE'.
    const QString listed = QStringLiteral("SELECT count(*) FROM zelta_pec.ordem_compra_gado c JOIN "
                                          "zelta_pec.parametros r ON r.codigo_empresa = "
                                          "c.codigo_empresa WHERE c.id_linha_producao = :linha AND "
                                          "c.data_abate = :data AND ((r.aprovacao_ordem_compra "
                                          "= 1 AND c.situacao IN ('AP', 'RE')) OR (r.aprovacao_ordem_compra "
                                          "= 0 AND c.situacao IN ('FE', 'RE')))");
    // The status filter follows the company's approval setting: with approval on, 'AP' and 'RE'
    // orders count; with it off, 'FE' and 'RE'. At least three must pass whichever branch applies.
    EXPECT_GE(forTomorrow(listed).toInt(), 3);
}

TEST_P(DemoDataTest, TomorrowHasHeadsToReceiveAndReceivedOfBothSexes) {
    // %1 takes the sex, while the line and date stay bound parameters. The sex is stored with the
    // species, hence the join; a sum over no rows is NULL, reads as 0 and fails the check.
    const QString aReceber = QStringLiteral(
        "SELECT sum(CASE WHEN e.sexo = '%1' THEN i.quantidade ELSE 0 END) FROM zelta_pec.ordem_compra_gado c "
        "JOIN zelta_pec.item_ordem_compra_gado i ON i.id_ordem_compra_gado = c.id_ordem_compra_gado "
        "JOIN zelta_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado "
        "WHERE c.id_linha_producao = :linha AND c.data_abate = :data");
    // Here the quantities come from the receiving items and from the species recorded on arrival,
    // not from what the order asked for.
    const QString recebido = QStringLiteral(
        "SELECT sum(CASE WHEN e.sexo = '%1' THEN ir.quantidade ELSE 0 END) FROM zelta_pec.ordem_compra_gado "
        "c "
        "JOIN zelta_pec.recebimento_gado r ON r.id_ordem_compra_gado = c.id_ordem_compra_gado "
        "JOIN zelta_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado "
        "JOIN zelta_pec.especie_gado e ON e.id_especie_gado = ir.id_especie_gado "
        "WHERE c.id_linha_producao = :linha AND c.data_abate = :data");
    // Each sex is checked by itself, because a total over both could hide that one of them has
    // nothing ordered or nothing received.
    for (const char* sexo : {"M", "F"}) {
        const double toReceive = forTomorrow(aReceber.arg(QLatin1String(sexo))).toDouble();
        const double received = forTomorrow(recebido.arg(QLatin1String(sexo))).toDouble();
        EXPECT_GT(toReceive, 0) << sexo;
        EXPECT_GT(received, 0) << sexo;
        EXPECT_LT(received, toReceive) << sexo; // some animals are still on the road
    }
    // The received order's receiving is closed and its farm is at a known distance.
    EXPECT_GT(
        forTomorrow(QStringLiteral("SELECT count(*) FROM zelta_pec.ordem_compra_gado c JOIN "
                                   "zelta_pec.recebimento_gado r ON r.id_ordem_compra_gado = "
                                   "c.id_ordem_compra_gado WHERE c.id_linha_producao = :linha AND "
                                   "c.data_abate = :data AND c.situacao = 'RE' AND r.data_fechamento IS NOT "
                                   "NULL"))
            .toInt(),
        0);
    // max ignores NULL distances, so one order whose farm has a known distance above zero is
    // enough.
    EXPECT_GT(
        forTomorrow(QStringLiteral("SELECT max(zelta_pec_distancia_propriedade_rural(c.id_propriedade_rural, "
                                   "c.codigo_empresa, 'A')) FROM zelta_pec.ordem_compra_gado c WHERE "
                                   "c.id_linha_producao = :linha AND c.data_abate = :data"))
            .toDouble(),
        0);
}

TEST_P(DemoDataTest, ConfigurationStationAndIntegrationsAreSetUp) {
    Query config(db());
    config
        .sql(QStringLiteral("SELECT utiliza_ordem_recebimento, lotes_abate_manual_reservados FROM "
                            "zelta.config_zelta"))
        .exec();
    // ASSERT ends the test here, since the values below cannot be read without a row.
    ASSERT_TRUE(config.next());
    // Both settings must be off in the demo plant.
    EXPECT_EQ(config.value(0).toInt(), 0);
    EXPECT_EQ(config.value(1).toInt(), 0);

    // The station is looked up by the machine's host name, cut to 15 characters and in upper case.
    // This is the same form NomeEstacao gives a fallback name, so the row is found on whatever
    // computer seeded the data.
    Query station(db());
    station
        .sql(QStringLiteral(
            "SELECT i.comunicacao, i.ip, i.ip_porta FROM zelta_pcp.parametro_balanca p JOIN "
            "zelta_pcp.parametro_balanca_item i ON i.id_parametro_balanca = p.id_parametro_balanca "
            "WHERE p.estacao = :estacao AND p.codigo_empresa = 1"))
        .bind(QStringLiteral("estacao"), QSysInfo::machineHostName().left(15).toUpper())
        .exec();
    ASSERT_TRUE(station.next());
    EXPECT_EQ(station.value(0).toString(), QStringLiteral("I"));
    // The loopback address and port keep the demo scale on this machine, with no real indicator
    // involved.
    EXPECT_EQ(station.value(1).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(station.value(2).toInt(), 4001);

    // Exactly one row is expected, so a resource registered twice fails just like a missing one.
    // The name is compared in upper case, which leaves its stored spelling free; the last check of
    // this test looks it up by the exact spelling.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT count(*) FROM zelta_mat.integracao_recurso r JOIN zelta_mat.integracao_api "
                         "a ON a.id_integracao_api = r.id_integracao_api WHERE upper(a.nome) = "
                         "'CORVANTAWEBHOOKS' AND r.nome_recurso = 'RecebimentoAnimais' AND a.url IS NOT "
                         "NULL"))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT url FROM zelta_mat.integracao_api WHERE nome = 'CORVANTAAPI'"))
                  .toString(),
              QStringLiteral("http://127.0.0.1:8765"));
    // Only the start of the address is fixed and the path after it may vary. The closing slash
    // belongs to the check, so a longer port number beginning with the same digits would not pass.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT url FROM zelta_mat.integracao_api WHERE nome = 'CorvantaWebhooks'"))
            .toString()
            .startsWith(QStringLiteral("http://127.0.0.1:8765/")));
}

// Tomorrow on the first line: one order in every state of the walk through the detail.
TEST_P(DemoDataTest, TomorrowHasAnOrderInEveryStateOfTheDetail) {
    // Ends in "AND " so that each state's condition can be appended directly. The alias c is part
    // of the contract: the fragments below refer to it to count rows of the order being examined.
    const QString ordens = QStringLiteral("SELECT count(*) FROM zelta_pec.ordem_compra_gado c WHERE "
                                          "c.id_linha_producao = :linha AND c.data_abate = :data AND ");
    const QString recebimentos = QStringLiteral("(SELECT count(*) FROM zelta_pec.recebimento_gado r WHERE "
                                                "r.id_ordem_compra_gado = c.id_ordem_compra_gado)");
    const QString abertos = QStringLiteral("(SELECT count(*) FROM zelta_pec.recebimento_gado r WHERE "
                                           "r.id_ordem_compra_gado = c.id_ordem_compra_gado AND "
                                           "r.data_fechamento IS NULL)");
    // Counts the receivings whose weighing record still lacks the tare or the gross weight. The
    // inner join leaves out receivings that have no weighing record.
    const QString aPesar = QStringLiteral(
        "(SELECT count(*) FROM zelta_pec.recebimento_gado r JOIN zelta_pec.pesagem_gado p ON "
        "p.id_pesagem_gado = r.id_pesagem_gado WHERE r.id_ordem_compra_gado = c.id_ordem_compra_gado AND "
        "(p.tara IS NULL OR p.peso_bruto IS NULL))");
    // Gives NULL for an order without items, as the arrivals sum does for an order without
    // arrivals. In SQL NULL equals nothing, so such an order never passes as "all arrived".
    const QString pedidas =
        QStringLiteral("(SELECT sum(i.quantidade) FROM zelta_pec.item_ordem_compra_gado i "
                       "WHERE i.id_ordem_compra_gado = c.id_ordem_compra_gado)");
    const QString chegadas = QStringLiteral(
        "(SELECT sum(i.quantidade) FROM zelta_pec.item_recebimento_gado i JOIN zelta_pec.recebimento_gado r "
        "ON r.id_recebimento_gado = i.id_recebimento_gado WHERE r.id_ordem_compra_gado = "
        "c.id_ordem_compra_gado)");
    const QString notas = QStringLiteral("(SELECT count(*) FROM zelta_pec.nota_fiscal_produtor n WHERE "
                                         "n.id_ordem_compra_gado = c.id_ordem_compra_gado)");
    // Keeps orders that are already further along from standing in for an earlier state. A
    // settlement that exists but is not closed does not exclude the order, and neither does a lot
    // without a closing date. The leading " AND" lets it follow a finished condition.
    const QString semAcertoNemLote = QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM zelta_pec.acerto a WHERE a.id_ordem_compra_gado = "
        "c.id_ordem_compra_gado AND a.encerrado = 1) AND NOT EXISTS (SELECT 1 FROM zelta_pec.lote_abate l "
        "WHERE l.id_ordem_compra_gado = c.id_ordem_compra_gado AND l.data_fechamento IS NOT NULL)");
    // Each entry pairs a label for the failure message with a condition on c. In the "ready to
    // close" entry, %1 = %2 says every receiving is still open, %3 = 0 that none waits for a
    // weight, %4 = %5 that the heads ordered equal the heads arrived, and %6 > 0 that an invoice
    // exists. The arguments go into one arg call, which fills all the places in a single pass and
    // may use %1 twice.
    const struct {
        const char* estado;
        QString condicao;
    } estados[] = {
        // The walk's order: nothing arrived yet, and its destination asks for the documentation check.
        {"open, no receiving, documentation check",
         QStringLiteral(
             "c.situacao = 'FE' AND %1 = 0 AND EXISTS (SELECT 1 FROM zelta_pec.destino_abate d "
             "WHERE d.id_destino_abate = c.id_destino_abate AND d.exige_conferencia_assinatura = 1)")
             .arg(recebimentos)},
        {"a load waiting for its tare",
         QStringLiteral("c.situacao = 'FE' AND %1 > 0").arg(aPesar) + semAcertoNemLote},
        {"ready to close: all arrived and weighed, invoiced, open",
         QStringLiteral("c.situacao = 'FE' AND %1 > 0 AND %1 = %2 AND %3 = 0 AND %4 = %5 AND %6 > 0")
                 .arg(recebimentos, abertos, aPesar, pedidas, chegadas, notas) +
             semAcertoNemLote},
        {"closed", QStringLiteral("c.situacao = 'RE' AND %1 > 0 AND %2 = 0").arg(recebimentos, abertos)},
        {"settlement closed",
         QStringLiteral("EXISTS (SELECT 1 FROM zelta_pec.acerto a WHERE "
                        "a.id_ordem_compra_gado = c.id_ordem_compra_gado AND a.encerrado = 1 "
                        "AND a.cancelado = 0)")},
        {"slaughter lot closed", QStringLiteral("EXISTS (SELECT 1 FROM zelta_pec.lote_abate l WHERE "
                                                "l.id_ordem_compra_gado = c.id_ordem_compra_gado AND "
                                                "l.data_fechamento IS NOT NULL)")},
    };
    // At least one order per state is enough. The last three conditions do not exclude one
    // another, so a single closed order may count for more than one of them.
    for (const auto& e : estados)
        EXPECT_GE(forTomorrow(ordens + e.condicao).toInt(), 1) << e.estado;
}

// Both ways of weighing the animals of a load have a line with orders for tomorrow: counted
// into pens, and weighed group by group (with a load already weighed so).
TEST_P(DemoDataTest, EachWeighingKindHasALineWithOrdersForTomorrow) {
    // forTomorrow does not fit here: it is tied to one line, while this test looks at all 'M'
    // lines of company 1 and only asks that each value of pesagem_item_recebimento has an open
    // order.
    for (int kind : {0, 1}) {
        Query query(db());
        query
            .sql(QStringLiteral(
                "SELECT count(*) FROM zelta_pec.ordem_compra_gado c JOIN zelta_pcp.linha_producao l "
                "ON l.id_linha_producao = c.id_linha_producao WHERE l.codigo_empresa = 1 AND "
                "l.tipo_processo = 'M' AND l.pesagem_item_recebimento = :kind AND "
                "c.data_abate = :data AND c.situacao = 'FE'"))
            .bind(QStringLiteral("kind"), kind)
            .bind(QStringLiteral("data"), tomorrow)
            .exec();
        ASSERT_TRUE(query.next());
        EXPECT_GE(query.value(0).toInt(), 1) << kind;
    }
    // Counted over the whole table, with no restriction to a line or to tomorrow.
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.lote_abate_pesagem")).toInt(), 1);
}

// The documentation check's second login: AUTORIZADOR with the README's demo password, as the
// module checks logins (a salted hash in the embedded database, a login role on PostgreSQL).
TEST_P(DemoDataTest, TheAuthorizerLogsInWithTheDemoPassword) {
    // On PostgreSQL only the role's existence and its right to log in are checked, not its
    // password. The name is in lower case because the server folds unquoted identifiers that way.
    if (postgres()) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = 'autorizador' AND "
                                        "rolcanlogin"))
                      .toInt(),
                  1);
        return;
    }
    // The login is given in lower case although the table holds it in upper case, so the login
    // must match regardless of case; the next check shows that the password must not.
    EXPECT_TRUE(erp::checkPassword(db(), QStringLiteral("autorizador"), QStringLiteral("autoriza2026")));
    EXPECT_FALSE(erp::checkPassword(db(), QStringLiteral("autorizador"), QStringLiteral("Autoriza2026")));
    const QString hash =
        scalar(QStringLiteral("SELECT senha_hash FROM zelta.usuario WHERE login = 'AUTORIZADOR'")).toString();
    EXPECT_FALSE(hash.contains(QStringLiteral("autoriza2026"))); // never in the clear
}

ZELTA_DB_TEST_SUITE(DemoDataTest);

// The demo password is an installation setting: another value replaces the README's.
class DemoAuthorizerPasswordTest : public DbTest {};

// Uses a fixture that does not seed by itself, because the variable has to be in the environment
// at the moment the data is created.
TEST_P(DemoAuthorizerPasswordTest, TheSettingReplacesTheDemoPassword) {
    if (postgres())
        GTEST_SKIP() << "a server's role is created once and never changed by the demo";
    qputenv("ZELTA_DEMO_AUTHORIZER_PASSWORD", "outra senha");
    erp::seedDemoData(db());
    // Removed right after seeding: the environment belongs to the whole test process, and a value
    // left behind would reach later tests.
    qunsetenv("ZELTA_DEMO_AUTHORIZER_PASSWORD");
    EXPECT_TRUE(erp::checkPassword(db(), QStringLiteral("AUTORIZADOR"), QStringLiteral("outra senha")));
    // The setting must replace the default password, not add a second one that also works.
    EXPECT_FALSE(erp::checkPassword(db(), QStringLiteral("AUTORIZADOR"), QStringLiteral("autoriza2026")));
}

ZELTA_DB_TEST_SUITE(DemoAuthorizerPasswordTest);
