// End to end: a station loaded from the database, the simulator's truck on its line, and
// the probe reading the weight settle to stable, over TCP and over a pseudo-terminal.
#include "DbTest.h"
#include "PortsTestSupport.h"
#include "ScaleProbe.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"
#include "scale/ParametrizacaoPerifericoLoader.h"

#include <gtest/gtest.h>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

namespace {

// Runs a whole weighing in one process. SetUp stores a station row that fits the simulator's
// frames and builds a simulator whose 32000 truck repeats every 2.5 s. Each test then opens one
// line, starts the simulator, adds the item row that names the line, loads the station and lets
// the probe read it. That order is needed because the TCP port or terminal path is known only once
// the line is open.
class SimulatorStationTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it is checked here
        // before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        temp = std::make_unique<PrivateTempFolder>();
        exec(
            u"INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'toledo', 't')"_s);
        // The station reads TOLEDO frames: weight at STX+4 (6 digits), the status word B
        // at STX+2 is '0' when the indicator is at rest.
        exec(u"INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
             u"inicio_string, fim_string, posicoes_peso, tamanho_string, posicoes_estab, caracter_estab, "
             u"utiliza_estabilizacao_balancao, quantidade_verificacao_peso, bits_segundos, bits_dados, "
             u"bits_parada, "
             u"paridade, controle_fluxo) VALUES (1, 1, 'YARD', 2, 13, 4, 6, 2, '0', 1, 3, 9600, 8, 1, "
             u"'Nenhum', "
             u"'Nenhum')"_s);
        sim::SimulatorSettings settings;
        settings.profile = sim::WeightProfile::truck(32000, 2.5);
        settings.framesPerSecond = 50;
        scale = std::make_unique<sim::YardScaleSimulator>(settings);
    }
    void TearDown() override {
        // The simulator goes before its folder. After an early return from SetUp both pointers are
        // null and reset does nothing.
        scale.reset();
        temp.reset();
        DbTest::TearDown();
    }

    // Reads until a stable 32000 follows unstable readings; true when it did in time.
    bool truckSettles(probe::ScaleProbe& probe) {
        bool sawMoving = false, settled = false;
        probe.onReading = [&](const probe::ProbeReading& r) {
            if (!r.result.exibir)
                return;
            // A stable 32000 counts only after an unstable reading, so a weight that never moved
            // does not pass.
            if (!r.result.estavel)
                sawMoving = true;
            else if (sawMoving && r.result.peso == 32000)
                settled = true;
        };
        // 8000 ms spans just over three 2.5 s cycles, so a probe that joins in mid-weighing still
        // meets another truck.
        return waitFor([&] { return settled; }, 8000);
    }

    std::unique_ptr<PrivateTempFolder> temp;
    std::unique_ptr<sim::YardScaleSimulator> scale;
};

} // namespace

TEST_P(SimulatorStationTest, TruckSettlesOverTcp) {
    ScriptedMessages::Guard messages;
    ASSERT_TRUE(scale->listenTcp());
    scale->start();
    exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
         u"id_balanca, comunicacao, ip, ip_porta) VALUES (1, 1, 1, 'I', '127.0.0.1', %1)"_s.arg(
             scale->tcpPort()));
    const TParametrizacaoPeriferico station = CarregarParametrizacaoPeriferico(1, u"YARD"_s);
    // The station row names no model: TOLEDO comes through the item's id_balanca, from a row that
    // holds it in lower case.
    ASSERT_EQ(station.Balanca, u"TOLEDO"_s);
    probe::ScaleProbe probe(station);
    ASSERT_TRUE(probe.open(false));
    EXPECT_TRUE(truckSettles(probe));
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(SimulatorStationTest, TruckSettlesOverAPseudoTerminal) {
    ScriptedMessages::Guard messages;
    ASSERT_TRUE(scale->openPseudoTerminal());
    scale->start();
    exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
         u"id_balanca, comunicacao, porta) VALUES (1, 1, 1, 'S', '%1')"_s.arg(scale->pseudoTerminalPath()));
    const TParametrizacaoPeriferico station = CarregarParametrizacaoPeriferico(1, u"YARD"_s);
    // The path must keep its case through the loader, or the probe would open another device name.
    ASSERT_EQ(station.PortaComunicacao, scale->pseudoTerminalPath());
    probe::ScaleProbe probe(station);
    ASSERT_TRUE(probe.open(false));
    EXPECT_TRUE(truckSettles(probe));
    EXPECT_TRUE(messages->shown.isEmpty());
}

ZELTA_DB_TEST_SUITE(SimulatorStationTest);
