// Locating the scale among serial ports (pseudo-terminals) and storing where it was found.
#include "DbTest.h"
#include "PortsTestSupport.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"
#include "scale/Rotinas.h"

#include <gtest/gtest.h>

#include <QSerialPort>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the search for the scale against a real database row and pseudo-terminals. SetUp stores
// station item 7 with port COM3 and starts a simulated scale that keeps sending a fixed weight;
// `silent` is a line that opens but carries no data. Each test passes its own candidate list to
// DetectarPortaSerialBalanca, then checks the messages, the state of the port object and the port
// stored in the row. As the row starts at COM3, reading COM3 afterwards means that no new location
// was stored.
class PortsDetectionTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        temp = std::make_unique<PrivateTempFolder>();
        exec(u"INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
             u"VALUES (1, 1, 'YARD')"_s);
        exec(
            u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
            u"porta, comunicacao, detectar_porta_serial) VALUES (7, 1, 'COM3', 'S', 1)"_s);
        sim::SimulatorSettings settings;
        settings.profile = sim::WeightProfile::fixed(21000);
        settings.framesPerSecond = 50;
        scale = std::make_unique<sim::YardScaleSimulator>(settings);
        // If this fails, the test body does not run, but TearDown still does.
        ASSERT_TRUE(scale->openPseudoTerminal());
        scale->start();
    }
    TParametrizacaoPeriferico station(const QString& port) {
        TParametrizacaoPeriferico p = serialStation(port);
        p.detectar_porta_serial = 1;
        p.id_parametro_balanca_item = 7.0;
        return p;
    }
    QString storedPort() {
        return scalar(
                   u"SELECT porta FROM zelta_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 7"_s)
            .toString();
    }

    void TearDown() override {
        // Either pointer may still be null when SetUp returned early; reset() accepts that.
        scale.reset();
        temp.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<PrivateTempFolder> temp;
    std::unique_ptr<sim::YardScaleSimulator> scale;
    sim::PseudoTerminal silent;
};

} // namespace

TEST_P(PortsDetectionTest, FindsTheScaleOnTheSecondCandidateAndStoresIt) {
    ScriptedMessages::Guard messages;
    const TParametrizacaoPeriferico p = station(u"COM3"_s);
    QSerialPort port;
    port.setPortName(u"/dev/zelta-no-such-port"_s); // the configured port is missing
    // The silent line comes first, so the search has to go past a candidate that opens but sends
    // nothing.
    DetectarPortaSerialBalanca(p, port, {silent.slavePath(), scale->pseudoTerminalPath()});
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(storedPort(), scale->pseudoTerminalPath());
    EXPECT_TRUE(port.isOpen());
    // QSerialPort reports the name without "/dev/", so the prefix is put back before comparing.
    EXPECT_EQ(u"/dev/"_s + port.portName(), scale->pseudoTerminalPath());
}

TEST_P(PortsDetectionTest, ScaleOnItsOwnPortStoresNothing) {
    ScriptedMessages::Guard messages;
    const TParametrizacaoPeriferico p = station(scale->pseudoTerminalPath());
    QSerialPort port;
    ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
    // The scale's path is not among the candidates, so the port can only end on it by being
    // recognised where it already was.
    DetectarPortaSerialBalanca(p, port, {silent.slavePath()});
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(storedPort(), u"COM3"_s);
    EXPECT_EQ(u"/dev/"_s + port.portName(), scale->pseudoTerminalPath());

    // Found among the candidates under the station's own name: nothing stored either.
    port.setPortName(silent.slavePath());
    // The port object now names the silent line while the station still names the scale's path.
    // The scale is found as a candidate, but its path equals the station's own setting, so the row
    // keeps COM3.
    DetectarPortaSerialBalanca(p, port, {scale->pseudoTerminalPath()});
    EXPECT_EQ(storedPort(), u"COM3"_s);
}

TEST_P(PortsDetectionTest, SilentEverywhereWarnsAndStoresNothing) {
    ScriptedMessages::Guard messages;
    scale->stop();
    const TParametrizacaoPeriferico p = station(u"COM3"_s);
    QSerialPort port;
    port.setPortName(silent.slavePath());
    sim::PseudoTerminal alsoSilent;
    // Covers both ways a candidate can fail: a device that does not exist and one that exists but
    // stays silent.
    DetectarPortaSerialBalanca(p, port, {u"/dev/zelta-no-such-port"_s, alsoSilent.slavePath()});
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Messages::Kind::Warning);
    EXPECT_EQ(messages->shown[0].buttons, Messages::Buttons::Ok);
    EXPECT_EQ(messages->shown[0].text,
              u"Atenção! Balança não localizada! Verifique se a Balança está ligada e "
              u"conectada na Estação de Trabalho!!"_s);
    EXPECT_EQ(storedPort(), u"COM3"_s);
    EXPECT_EQ(u"/dev/"_s + port.portName(), alsoSilent.slavePath()); // left on the last name probed
}

TEST_P(PortsDetectionTest, FindsTheScaleWhileAReaderDrainsThePort) {
    // A screen's reader is connected to the port and takes everything that arrives; the
    // probe still sees the scale, on its own port and on another candidate.
    const struct { bool onItsOwnPort; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onItsOwnPort ? "own port" : "other candidate");
        ScriptedMessages::Guard messages;
        // The second case stores the scale's path, so the row is put back to COM3 to keep the
        // cases independent of each other and of their order.
        exec(
            u"UPDATE zelta_pcp.parametro_balanca_item SET porta = 'COM3' WHERE id_parametro_balanca_item = 7"_s);
        const TParametrizacaoPeriferico p = station(c.onItsOwnPort ? scale->pseudoTerminalPath() : u"COM3"_s);
        QSerialPort port;
        qint64 drained = 0;
        // readAll() empties the port's buffer on every arrival, so a probe that looked only at
        // what is left in the buffer could miss the scale.
        QObject::connect(&port, &QSerialPort::readyRead, [&] { drained += port.readAll().size(); });
        if (c.onItsOwnPort) {
            ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
            ASSERT_TRUE(waitFor([&] { return drained > 0; })); // the reader is really reading
        } else {
            port.setPortName(silent.slavePath());
        }
        DetectarPortaSerialBalanca(p, port, {silent.slavePath(), scale->pseudoTerminalPath()});
        EXPECT_TRUE(messages->shown.isEmpty()) << messages->shown.value(0).text.toStdString();
        EXPECT_EQ(u"/dev/"_s + port.portName(), scale->pseudoTerminalPath());
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(storedPort(), c.onItsOwnPort ? u"COM3"_s : scale->pseudoTerminalPath());
        port.close();
    }
}

TEST_P(PortsDetectionTest, DetectionOffLeavesThePortAlone) {
    ScriptedMessages::Guard messages;
    TParametrizacaoPeriferico p = station(u"COM3"_s);
    p.detectar_porta_serial = 0;
    QSerialPort port;
    port.setPortName(silent.slavePath());
    // A working scale is the only candidate, so ignoring the switch would show up as an open port
    // or a changed row.
    DetectarPortaSerialBalanca(p, port, {scale->pseudoTerminalPath()});
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(storedPort(), u"COM3"_s);
}

ZELTA_DB_TEST_SUITE(PortsDetectionTest);
