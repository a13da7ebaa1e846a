// The demo plant seeds on both engines and gives the receiving list something to show
// on its first screen: tomorrow's orders of the first line of company 1.
#include "DbTest.h"

#include "core/Query.h"

#include <QDate>
#include <QSysInfo>

using zelta::Query;
using zelta::test::DbTest;

class DemoDataTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        qunsetenv("ClientName");
        erp::seedDemoData(db());
        tomorrow = QDate::currentDate().addDays(1);
        linha = scalar(QStringLiteral(
                           "SELECT id_linha_producao FROM zelta_pcp.linha_producao WHERE codigo_empresa = 1 "
                           "AND ativa = 1 AND tipo_processo = 'M' ORDER BY descricao"))
                    .toDouble();
    }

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
    EXPECT_GE(forTomorrow(listed).toInt(), 3);
}

TEST_P(DemoDataTest, TomorrowHasHeadsToReceiveAndReceivedOfBothSexes) {
    const QString aReceber = QStringLiteral(
        "SELECT sum(CASE WHEN e.sexo = '%1' THEN i.quantidade ELSE 0 END) FROM zelta_pec.ordem_compra_gado c "
        "JOIN zelta_pec.item_ordem_compra_gado i ON i.id_ordem_compra_gado = c.id_ordem_compra_gado "
        "JOIN zelta_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado "
        "WHERE c.id_linha_producao = :linha AND c.data_abate = :data");
    const QString recebido = QStringLiteral(
        "SELECT sum(CASE WHEN e.sexo = '%1' THEN ir.quantidade ELSE 0 END) FROM zelta_pec.ordem_compra_gado "
        "c "
        "JOIN zelta_pec.recebimento_gado r ON r.id_ordem_compra_gado = c.id_ordem_compra_gado "
        "JOIN zelta_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado "
        "JOIN zelta_pec.especie_gado e ON e.id_especie_gado = ir.id_especie_gado "
        "WHERE c.id_linha_producao = :linha AND c.data_abate = :data");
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
    ASSERT_TRUE(config.next());
    EXPECT_EQ(config.value(0).toInt(), 0);
    EXPECT_EQ(config.value(1).toInt(), 0);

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
    EXPECT_EQ(station.value(1).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(station.value(2).toInt(), 4001);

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
}

ZELTA_DB_TEST_SUITE(DemoDataTest);
