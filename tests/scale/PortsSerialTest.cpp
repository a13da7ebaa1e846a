// The serial side of the scale's port routines, on pseudo-terminals.
#include "PortsTestSupport.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"
#include "scale/Rotinas.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <QTimer>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

namespace {

// Exercises the serial port routines from name to line: translating COM names, applying a
// station's settings, opening, probing and closing. The settings tests start from
// truckScreenDefaults, so a value taken from the station or from PORT.INI can be told from one
// left untouched. Pseudo-terminals stand in for the scale's line, and a missing device path is
// used where only the settings or the refusal matter. Closing an open port writes PORT.INI, which
// is read back when a station is not set up, so those tests work in a private temporary folder.
// Messages to the user are captured and compared instead of being displayed.
const QString advertencia = u".:: Advertência ::."_s;

// The weighing screens' port before the station's settings are applied.
void truckScreenDefaults(QSerialPort& port) {
    // The 2400 baud and 8 data bits set here are the values LineSettingsFollowTheStationRules
    // expects to survive when the station's own are not accepted.
    port.setPortName(u"COM1"_s);
    port.setBaudRate(2400);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

// COM n stands for /dev/ttyS(n-1), ignoring case and surrounding blanks: " COM20 " gives
// /dev/ttyS19. COM0 would need line -1, so it passes through unchanged, as do names that are not
// COM names.
TEST(PortsNames, ComNamesStandForTheBuiltInLines) {
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},           {"com3", "/dev/ttyS2"},
        {" COM20 ", "/dev/ttyS19"},       {"COM0", "COM0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"ttyACM1", "ttyACM1"},
        {"/dev/pts/7", "/dev/pts/7"},     {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DispositivoPortaSerial(QString::fromUtf8(c.name)), QString::fromUtf8(c.device)) << c.name;
    // Two names are the same port when they lead to the same device, so COM2 equals /dev/ttyS1,
    // and the "/dev/" prefix makes no difference.
    EXPECT_TRUE(MesmaPortaSerial(u"COM2"_s, u"/dev/ttyS1"_s));
    EXPECT_TRUE(MesmaPortaSerial(u"ttyUSB0"_s, u"/dev/ttyUSB0"_s));
    EXPECT_FALSE(MesmaPortaSerial(u"COM2"_s, u"COM3"_s));
}

TEST(PortsNames, DetectionTriesCom1ToCom20First) {
    const QStringList candidates = CandidatosPortaSerial();
    // Stops the test here when the list is short, because at(19) below needs at least 20 entries.
    ASSERT_GE(candidates.size(), 20);
    EXPECT_EQ(candidates.first(), u"COM1"_s);
    EXPECT_EQ(candidates.at(19), u"COM20"_s);
    // What follows the twenty COM names may depend on the machine, so only the prefix is checked
    // and an empty remainder passes.
    for (qsizetype i = 20; i < candidates.size(); ++i)
        EXPECT_TRUE(candidates.at(i).startsWith(u"/dev/tty"_s)) << candidates.at(i).toStdString();
}

TEST(PortsPause, PaintingAndTimersGoOnWhileWaiting) {
    int fired = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&fired] { ++fired; });
    // A 10 ms timer could fire about twelve times in the 120 ms pause. Three are enough to show
    // that events are handled during the wait, without failing on a busy machine.
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    Pausa(120);
    // The 5 ms below the requested 120 allow for timer granularity.
    EXPECT_GE(clock.elapsed(), 115);
    EXPECT_GE(fired, 3);
}

TEST(PortsSerial, OpensTheStationPortWithItsSettings) {
    PrivateTempFolder temp;
    ScriptedMessages::Guard messages;
    sim::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen()) << pty.error().toStdString();
    QSerialPort port;
    truckScreenDefaults(port);
    TParametrizacaoPeriferico p = serialStation(pty.slavePath());
    // Each of these five settings differs from truckScreenDefaults, so a setting that was not
    // applied would be noticed.
    p.BitsSegundos = 19200;
    p.BitsDados = 7;
    p.BitsParada = 2;
    p.Paridade = TParidadePeriferico::ppPar;
    p.ControleFluxo = TControleFluxo::cfHardware;

    ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(messages->shown.isEmpty());
    // What reached the line (a pseudo-terminal keeps the rate, stop bits and handshake;
    // it always forces eight data bits without parity, so those are checked on the port).
    const termios tio = lineSettings(pty);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);

    // Reading what the scale sends.
    pty.write("\x02+0 001230000000\r");
    // The frame is 17 bytes: the start character, 15 characters of text and the carriage return.
    // They may arrive in pieces, so the test waits for all of them before reading.
    ASSERT_TRUE(waitFor([&] { return port.bytesAvailable() >= 17; }));
    EXPECT_EQ(port.readAll(), QByteArray("\x02+0 001230000000\r"));
}

TEST(PortsSerial, LineSettingsFollowTheStationRules) {
    PrivateTempFolder temp;
    ScriptedMessages::Guard messages;
    const struct {
        int baud;
        int dataBits;
        // Only 1 gives one stop bit in this table; 1.5, 2 and 0 all come out as two.
        double stopBits;
        TParidadePeriferico parity;
        TControleFluxo flow;
        qint32 expectBaud;
        QSerialPort::DataBits expectData;
        QSerialPort::StopBits expectStop;
        QSerialPort::Parity expectParity;
        QSerialPort::FlowControl expectFlow;
    } cases[] = {
        // A rate or data bits outside the lists leave the port's own (2400, 8).
        {4000, 9, 1, TParidadePeriferico::ppNenhum, TControleFluxo::cfNenhum, 2400, QSerialPort::Data8,
         QSerialPort::OneStop, QSerialPort::NoParity, QSerialPort::NoFlowControl},
        {9600, 5, 1.5, TParidadePeriferico::ppImpar, TControleFluxo::cfSoftware, 9600, QSerialPort::Data5,
         QSerialPort::TwoStop, QSerialPort::OddParity, QSerialPort::SoftwareControl},
        {4800, 6, 2, TParidadePeriferico::ppMarca, TControleFluxo::cfNenhum, 4800, QSerialPort::Data6,
         QSerialPort::TwoStop, QSerialPort::MarkParity, QSerialPort::NoFlowControl},
        {115200, 7, 0, TParidadePeriferico::ppEspaco, TControleFluxo::cfHardware, 115200, QSerialPort::Data7,
         QSerialPort::TwoStop, QSerialPort::SpaceParity, QSerialPort::HardwareControl},
        {128000, 8, 1, TParidadePeriferico::ppPar, TControleFluxo::cfNenhum, 128000, QSerialPort::Data8,
         QSerialPort::OneStop, QSerialPort::EvenParity, QSerialPort::NoFlowControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        QSerialPort port;
        truckScreenDefaults(port);
        // A port that does not exist: the settings are applied, the open is refused.
        TParametrizacaoPeriferico p = serialStation(u"/dev/zelta-no-such-port"_s);
        p.BitsSegundos = c.baud;
        p.BitsDados = c.dataBits;
        p.BitsParada = c.stopBits;
        p.Paridade = c.parity;
        p.ControleFluxo = c.flow;
        // The settings are in place even though the open fails, so they are applied before or
        // regardless of it. A closed QSerialPort merely keeps the values, which lets rates such as
        // 128000 be checked without hardware.
        EXPECT_FALSE(AbrirPortaPeriferico(&port, p));
        EXPECT_EQ(port.baudRate(), c.expectBaud);
        EXPECT_EQ(port.dataBits(), c.expectData);
        EXPECT_EQ(port.stopBits(), c.expectStop);
        EXPECT_EQ(port.parity(), c.expectParity);
        EXPECT_EQ(port.flowControl(), c.expectFlow);
    }
}

TEST(PortsSerial, MissingOrBusyPortIsToldWithItsName) {
    PrivateTempFolder temp;
    ScriptedMessages::Guard messages;
    QSerialPort port;
    EXPECT_FALSE(AbrirPortaPeriferico(&port, serialStation(u"COM3"_s)));
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Messages::Kind::Warning);
    EXPECT_EQ(messages->shown[0].caption, advertencia);
    // The message quotes the name as configured, COM3, and not the device it stands for.
    EXPECT_EQ(messages->shown[0].text,
              u"Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível."_s);

    // A line another program holds is just as unavailable.
    sim::PseudoTerminal pty;
    QSerialPort holder;
    holder.setPortName(pty.slavePath());
    // QSerialPort opens a line for exclusive use, so while `holder` has it, a second open is
    // refused.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_FALSE(PortaSerialDisponivel(pty.slavePath()));
    EXPECT_FALSE(AbrirPortaPeriferico(&port, serialStation(pty.slavePath())));
    ASSERT_EQ(messages->shown.size(), 2);
    EXPECT_TRUE(messages->shown[1].text.contains(u'"' + pty.slavePath() + u'"'));
    holder.close();
    // Availability follows the present state of the line: once the holder closes it, the same path
    // is available again.
    EXPECT_TRUE(PortaSerialDisponivel(pty.slavePath()));
}

TEST(PortsSerial, StationNotSetUpTakesPortIniAndOpensNothing) {
    PrivateTempFolder temp;
    ScriptedMessages::Guard messages;
    {
        QSerialPort saved;
        saved.setPortName(u"/dev/ttyUSB3"_s);
        saved.setBaudRate(4800);
        saved.setDataBits(QSerialPort::Data7);
        saved.setParity(QSerialPort::OddParity);
        saved.setStopBits(QSerialPort::TwoStop);
        saved.setFlowControl(QSerialPort::SoftwareControl);
        // The port being saved was never opened; its properties alone are enough to write the
        // file.
        SalvarConfiguracaoPorta(saved, QString(), u"PORT.INI"_s);
    }
    EXPECT_TRUE(QFile::exists(PastaTemporaria() + u"PORT.INI"_s));
    // Shows that PORT.INI lands inside this test's private folder, so a file in the user's own
    // temporary folder is not touched.
    EXPECT_TRUE(PastaTemporaria().startsWith(temp.path()));
    EXPECT_TRUE(PastaTemporaria().endsWith(u"/CORVANTA/"_s));

    QSerialPort port;
    truckScreenDefaults(port);
    // The result is false and no message appears, yet the port takes over the saved settings. All
    // six values checked below differ from truckScreenDefaults, so they can only come from
    // PORT.INI.
    EXPECT_FALSE(AbrirPortaPeriferico(&port, TParametrizacaoPeriferico{}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(port.portName(), u"ttyUSB3"_s);
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.parity(), QSerialPort::OddParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(port.flowControl(), QSerialPort::SoftwareControl);
}

TEST(PortsSerial, ClosingStoresTheSettingsThenCloses) {
    PrivateTempFolder temp;
    ScriptedMessages::Guard messages;
    sim::PseudoTerminal pty;
    QSerialPort port;
    TParametrizacaoPeriferico p = serialStation(pty.slavePath());
    p.BitsSegundos = 38400;
    ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
    FecharPortaPeriferico(&port);
    EXPECT_FALSE(port.isOpen());
    QSettings ini(PastaTemporaria() + u"PORT.INI"_s, QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"ComPort/BaudRate"_s).toInt(), 38400);
    EXPECT_EQ(u"/dev/"_s + ini.value(u"ComPort/Port"_s).toString(), pty.slavePath());

    // A closed port is left alone: no settings written.
    QFile::remove(PastaTemporaria() + u"PORT.INI"_s);
    FecharPortaPeriferico(&port);
    EXPECT_FALSE(QFile::exists(PastaTemporaria() + u"PORT.INI"_s));

    // Opening again first closes (and stores) the open port.
    ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
    // The file is still missing when the first open succeeds on a closed port. This second call
    // finds the port open, so closing it is what writes PORT.INI again.
    ASSERT_TRUE(AbrirPortaPeriferico(&port, p));
    EXPECT_TRUE(QFile::exists(PastaTemporaria() + u"PORT.INI"_s));
    EXPECT_TRUE(port.isOpen());
}

TEST(PortsSerial, UnknownDeviceIsTold) {
    ScriptedMessages::Guard messages;
    QObject other;
    // The device is passed as a plain QObject, so its kind is only known at run time; one that is
    // neither a serial port nor a socket is refused with a message.
    EXPECT_FALSE(AbrirPortaPeriferico(&other, serialStation(u"COM1"_s)));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text,
              u"Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"_s);
    EXPECT_EQ(messages->shown[0].caption, advertencia);
}

TEST(PortsSerial, ProbingReadsTheFirstTextOrNothing) {
    sim::SimulatorSettings settings;
    settings.profile = sim::WeightProfile::fixed(18500);
    settings.framesPerSecond = 50;
    sim::YardScaleSimulator simulator(settings);
    ASSERT_TRUE(simulator.openPseudoTerminal());
    simulator.start();
    sim::PseudoTerminal silent;

    QSerialPort port;
    // Silence gives an empty text but leaves the port open, unlike the missing device at the end,
    // which gives an empty text and a closed port.
    EXPECT_TRUE(LerPortaSerial(port, silent.slavePath()).isEmpty());
    EXPECT_TRUE(port.isOpen());
    // The same port object is still open on the silent line, so probing has to move it to the new
    // path.
    const QString text = LerPortaSerial(port, simulator.pseudoTerminalPath());
    // The weight 18500 travels padded to six digits, hence 018500.
    EXPECT_TRUE(text.contains(u"018500"_s)) << text.toStdString();
    EXPECT_EQ(u"/dev/"_s + port.portName(), simulator.pseudoTerminalPath());
    EXPECT_TRUE(LerPortaSerial(port, u"/dev/zelta-no-such-port"_s).isEmpty());
    EXPECT_FALSE(port.isOpen());
}
