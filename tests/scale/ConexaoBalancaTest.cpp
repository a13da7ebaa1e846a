// The scale connection of a weighing screen, on pseudo-terminals and loopback TCP: what
// reaches the display and Numero, pacing, hand-over between the entry and the lot
// weighing, a scale that goes away and comes back, and detection with a reader attached.
#include "scale/ConexaoBalanca.h"
#include "PortsTestSupport.h"
#include "ScaleFrames.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"
#include "scale/Rotinas.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the bytes of one reading, so a test can choose the weight and whether the scale calls it
// stable.
QByteArray lider(double weight, bool stable) {
    return sim::frame(sim::Protocol::Lider, weight, stable);
}

// Couples a serial station with the reading rules of the protocol that lider() sends; without them
// the connection could not decode the frames. An empty port suits tests that feed readings
// directly or switch to TCP.
TParametrizacaoPeriferico liderOn(const QString& port) {
    TParametrizacaoPeriferico p = serialStation(port);
    readProtocol(p, sim::Protocol::Lider);
    return p;
}

// The port field is a signed 16-bit number, so ports above 32767 are stored as negative: 40000
// becomes -25536. Reading the same 16 bits as unsigned gives the port back.
TParametrizacaoPeriferico liderOnTcp(quint16 port) {
    TParametrizacaoPeriferico p = liderOn(QString());
    p.balancaComunicacao = u"I"_s;
    p.balancaIP = u"127.0.0.1"_s;
    p.balancaIpPorta = static_cast<std::int16_t>(port);
    return p;
}

QString unavailable(const QString& name) {
    return u"Porta de Comunicação parametrizada \""_s + name + u"\" não existe ou está indisponível."_s;
}

// The scale's end of a line: a pseudo-terminal's master or the accepted TCP client.
class ScaleEnd {
public:
    virtual ~ScaleEnd() = default;
    // Asked for before the connection is constructed, so the end must already have its device path
    // or port number.
    virtual TParametrizacaoPeriferico station() const = 0;
    /// After the connection opened: true when the scale end is ready to send.
    virtual bool attach() { return true; }
    // Call it after attach() has returned true; the TCP end has no client to write to before that.
    virtual void send(const QByteArray& bytes) = 0;
};

// A pseudo-terminal has no accept step, so the inherited attach() is enough.
class PtyEnd final : public ScaleEnd {
public:
    TParametrizacaoPeriferico station() const override { return liderOn(pty_.slavePath()); }
    void send(const QByteArray& bytes) override { pty_.write(bytes); }

private:
    sim::PseudoTerminal pty_;
};

class TcpEnd final : public ScaleEnd {
public:
    // Listening starts in the constructor without a fixed port, so the system picks a free one and
    // station() can report it.
    TcpEnd() { server_.listen(QHostAddress::LocalHost); }
    TParametrizacaoPeriferico station() const override { return liderOnTcp(server_.serverPort()); }
    bool attach() override {
        // The connection is accepted through the event loop, so the test must wait for it after
        // abrir().
        if (!waitFor([this] { return server_.hasPendingConnections(); }))
            return false;
        client_ = server_.nextPendingConnection();
        return client_ != nullptr;
    }
    void send(const QByteArray& bytes) override {
        client_->write(bytes);
        // Hands the bytes to the socket at once instead of leaving them for the next turn of the
        // event loop.
        client_->flush();
    }

private:
    QTcpServer server_;
    // Owned by server_: a socket from nextPendingConnection() is a child of its server and is
    // deleted with it.
    QTcpSocket* client_ = nullptr;
};

// The smallest weighing screen: the display label fed by the connection's signals.
class TestScreen : public QWidget {
public:
    // Both connections use the widget as context, so they end when the screen is destroyed, which
    // happens before the connection object since the tests declare it later.
    explicit TestScreen(ConexaoBalanca& conexao) {
        auto* layout = new QVBoxLayout(this);
        display.setObjectName(u"lblPesoBruto"_s);
        layout->addWidget(&display);
        layout->addWidget(&age);
        // Shows unstable weights too, in yellow. The display can therefore run ahead of Numero(),
        // which holds stable weights.
        QObject::connect(&conexao, &ConexaoBalanca::pesoExibido, this,
                         [this](const QString& text, bool stable) {
                             display.setText(text);
                             display.setStyleSheet(stable ? u"color: green"_s : u"color: yellow"_s);
                         });
        // The age is refreshed when Numero changes, not as time passes, so the label shows the age
        // at the last change.
        QObject::connect(&conexao, &ConexaoBalanca::numeroAlterado, this,
                         [this, &conexao] { age.setText(conexao.textoIdadeNumero()); });
    }
    // The labels are members but also children of the widget through its layout. Members are
    // destroyed before the QWidget base and leave their parent then, so the parent does not delete
    // them.
    QLabel display;
    QLabel age;
};

} // namespace

TEST(ConexaoBalanca, StableWeightIsKeptThroughUnstableGarbledAndDroppedFrames) {
    for (const bool overTcp : {false, true}) {
        SCOPED_TRACE(overTcp ? "TCP" : "pseudo-terminal");
        ScriptedMessages::Guard messages;
        // Opening a serial port stores its settings in the temporary folder; a private one keeps
        // runs from affecting each other.
        PrivateTempFolder temp;
        std::unique_ptr<ScaleEnd> scale;
        if (overTcp)
            scale = std::make_unique<TcpEnd>();
        else
            scale = std::make_unique<PtyEnd>();
        ConexaoBalanca conexao(scale->station(), TelaPesagem::Caminhao);
        TestScreen screen(conexao);
        ASSERT_TRUE(conexao.abrir());
        // After abrir(), because the TCP end waits here for the client which that call creates.
        ASSERT_TRUE(scale->attach());
        EXPECT_EQ(conexao.Numero(), 0);
        // An age of -1 means that no stable weight has been read yet, which differs from an age of
        // 0 ms.
        EXPECT_EQ(conexao.idadeNumeroMs(), -1);
        EXPECT_TRUE(conexao.textoIdadeNumero().isEmpty());

        // The wait watches the display because an unstable weight leaves Numero untouched.
        scale->send(lider(1200, false));
        ASSERT_TRUE(waitFor([&] { return screen.display.text() == u"1.200"_s; }));
        EXPECT_EQ(conexao.Numero(), 0); // nothing stable yet
        EXPECT_FALSE(conexao.momentoNumero().isValid());

        scale->send(lider(21000, true));
        ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 21000; }));
        // Kept to show below that later unstable frames do not renew the time of the stable
        // weight.
        const QDateTime readAt = conexao.momentoNumero();
        EXPECT_TRUE(readAt.isValid());
        EXPECT_GE(conexao.idadeNumeroMs(), 0);
        // The number of seconds is left open because it depends on how fast the test runs.
        EXPECT_TRUE(QRegularExpression(u"^estável há \\d+ s$"_s).match(screen.age.text()).hasMatch())
            << screen.age.text().toStdString();

        // Unstable: shown, but the stable weight and its time stay.
        scale->send(lider(23000, false));
        ASSERT_TRUE(waitFor([&] { return screen.display.text() == u"23.000"_s; }));
        EXPECT_EQ(conexao.Numero(), 21000);
        EXPECT_EQ(conexao.momentoNumero(), readAt);

        // Garbled frames (letters for digits, a frame cut short, noise without
        // delimiters) and a dropped one (nothing sent) change nothing; the frame after
        // them is read as usual.
        scale->send("\x02"
                    "E+ABCDEF\x03");
        // This frame has no closing \x03, so the reader has to find the start of the next one by
        // itself. E is a hexadecimal digit, hence the split after \x02.
        scale->send("\x02"
                    "E+0310");
        scale->send("#@!+-?");
        // Serves as a marker: once 500 is displayed, the bad input sent before it has been dealt
        // with. Being unstable, it leaves 21000 in place.
        scale->send(lider(500, false));
        ASSERT_TRUE(waitFor([&] { return screen.display.text() == u"500"_s; }));
        EXPECT_EQ(conexao.Numero(), 21000);
        EXPECT_EQ(conexao.momentoNumero(), readAt);
        EXPECT_TRUE(messages->shown.isEmpty());
        conexao.fechar();
        EXPECT_EQ(conexao.estado(), EstadoConexaoBalanca::Fechada);
    }
}

TEST(ConexaoBalanca, ReadingsWaitTheirTurnAndAStableWeightClearsTheQueue) {
    TParametrizacaoPeriferico p = liderOn(QString());
    // With a waiting time set, readings are queued and handled one by one from the event loop
    // instead of at once on arrival.
    p.TempoEspera = 30;
    ConexaoBalanca conexao(p, TelaPesagem::Caminhao);
    QStringList shown;
    QObject::connect(&conexao, &ConexaoBalanca::pesoExibido, [&](const QString& t, bool) { shown << t; });
    // The frames go in directly, without an open port, so the test decides exactly what is queued
    // and when.
    for (const QByteArray& f : {lider(100, false), lider(200, true), lider(300, false), lider(400, false)})
        conexao.receberLeitura(QString::fromLatin1(f));
    // The event loop has not run since the frames arrived, so the count is exact; waitFor below
    // lets it run.
    EXPECT_EQ(conexao.leiturasPendentes(), 4); // none handled before its turn
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 200; }));
    EXPECT_EQ(conexao.leiturasPendentes(), 0); // what waited behind the stable weight is gone
    // 300 and 400 never reach the display: the stable 200 ends the wait, and older movement behind
    // it has no value for the weighing.
    EXPECT_EQ(shown, (QStringList{u"100"_s, u"200"_s}));
}

TEST(ConexaoBalanca, LotWeighingDropsReadingsWithoutSerialPortOrInManualMode) {
    // The value 1 stops the lot weighing even on a TCP station, while 2 does not. The truck screen
    // handles readings with 1 as well, so the setting cannot be judged without knowing the screen.
    const struct {
        TelaPesagem screen;
        int withoutSerialPort;
        bool manual;
        bool handled;
    } cases[] = {
        {TelaPesagem::Lote, 0, false, true}, {TelaPesagem::Lote, 1, false, false},
        {TelaPesagem::Lote, 0, true, false}, {TelaPesagem::Caminhao, 1, false, true},
        {TelaPesagem::Lote, 2, false, true},
    };
    for (const auto& c : cases) {
        // The port number is a placeholder: abrir() is not called, so nothing connects to it.
        TParametrizacaoPeriferico p = liderOnTcp(4001);
        p.TerminalSemPortaSerial = c.withoutSerialPort;
        ConexaoBalanca conexao(p, c.screen);
        conexao.setDescartarLeituras(c.manual);
        conexao.receberLeitura(QString::fromLatin1(lider(900, true)));
        // Checked without waiting: with no waiting time set, receberLeitura() handles the reading
        // before it returns.
        EXPECT_EQ(conexao.Numero(), c.handled ? 900 : 0)
            << int(c.screen) << " " << c.withoutSerialPort << " " << c.manual;
    }
}

TEST(ConexaoBalanca, EachScreenOpensItsOwnKindOfPortWithItsDefaults) {
    // The setting that rules out a serial port differs by screen: 2 for the truck, 1 for the lot.
    // The truck's TCP link works with 1, and an empty link type selects neither kind of port.
    const struct {
        TelaPesagem screen;
        QString link;
        int withoutSerialPort;
        bool serial;
        bool tcp;
    } cases[] = {
        {TelaPesagem::Caminhao, u"S"_s, 0, true, false}, {TelaPesagem::Caminhao, u"S"_s, 2, false, false},
        {TelaPesagem::Lote, u"S"_s, 2, true, false},     {TelaPesagem::Lote, u"S"_s, 1, false, false},
        {TelaPesagem::Caminhao, u"I"_s, 1, false, true}, {TelaPesagem::Lote, u""_s, 0, false, false},
    };
    for (const auto& c : cases) {
        TParametrizacaoPeriferico p;
        p.balancaComunicacao = c.link;
        p.TerminalSemPortaSerial = c.withoutSerialPort;
        const ConexaoBalanca conexao(p, c.screen);
        EXPECT_EQ(conexao.usaPortaSerial(), c.serial) << int(c.screen) << c.withoutSerialPort;
        EXPECT_EQ(conexao.usaTcp(), c.tcp) << int(c.screen) << c.withoutSerialPort;
    }

    // A baud rate outside the supported list keeps the screen's own default.
    const struct {
        TelaPesagem screen;
        int stationBaud;
        // The rate read back from the terminal itself, so it shows what was applied and not what
        // was asked for.
        speed_t line;
    } rates[] = {
        {TelaPesagem::Caminhao, 4000, B2400},
        {TelaPesagem::Lote, 4000, B9600},
        {TelaPesagem::Caminhao, 19200, B19200},
        {TelaPesagem::Lote, 19200, B19200},
    };
    for (const auto& r : rates) {
        ScriptedMessages::Guard messages;
        PrivateTempFolder temp;
        // Declared before the connection, so the terminal outlives it and the port is closed while
        // the device still exists.
        sim::PseudoTerminal pty;
        TParametrizacaoPeriferico p = liderOn(pty.slavePath());
        p.BitsSegundos = r.stationBaud;
        ConexaoBalanca conexao(p, r.screen);
        ASSERT_TRUE(conexao.abrir());
        const termios line = lineSettings(pty);
        EXPECT_EQ(cfgetispeed(&line), r.line) << int(r.screen) << " " << r.stationBaud;
        EXPECT_TRUE(messages->shown.isEmpty());
    }
}

TEST(ConexaoBalanca, LotWeighingTakesTheEntrysPortAndGivesItBackWithNumeroAtZero) {
    ScriptedMessages::Guard messages;
    PrivateTempFolder temp;
    sim::PseudoTerminal pty;
    const TParametrizacaoPeriferico p = liderOn(pty.slavePath());
    ConexaoBalanca entrada(p, TelaPesagem::Caminhao);
    int entryReadings = 0;
    // Counts readings the entry handled. Numero alone could not show that it stayed silent while
    // the port was lent.
    QObject::connect(&entrada, &ConexaoBalanca::leituraTratada, [&] { ++entryReadings; });
    ASSERT_TRUE(entrada.abrir());
    pty.write(lider(32000, true)); // the truck's gross weight
    ASSERT_TRUE(waitFor([&] { return entrada.Numero() == 32000; }));

    {
        // The scope matters: destroying this object is what gives the port back to the entry.
        ConexaoBalanca lote(p, TelaPesagem::Lote);
        // Must come before lote.abrir(): until then the entry holds the serial port, which one
        // screen at a time may use.
        lote.assumir(entrada);
        EXPECT_EQ(entrada.estado(), EstadoConexaoBalanca::Cedida);
        EXPECT_FALSE(entrada.portaSerial().isOpen());
        EXPECT_TRUE(QFile::exists(PastaTemporaria() + u"PORT.INI"_s)); // the entry's settings kept
        ASSERT_TRUE(lote.abrir());
        // Taken after the hand-over, so readings of the entry's own time do not count.
        const int before = entryReadings;
        pty.write(lider(850, true));
        ASSERT_TRUE(waitFor([&] { return lote.Numero() == 850; }));
        EXPECT_EQ(entryReadings, before); // the entry does not read meanwhile
        EXPECT_EQ(entrada.Numero(), 32000);
        // The refusal keeps the entry from competing with the lot weighing for bytes of the same
        // line.
        EXPECT_FALSE(entrada.abrir()); // nor can it reopen the port while it is lent
    }                                  // the lot weighing closes

    EXPECT_EQ(entrada.estado(), EstadoConexaoBalanca::Lendo);
    EXPECT_TRUE(entrada.portaSerial().isOpen());
    EXPECT_EQ(entrada.Numero(), 0); // a tare pressed now never takes the old gross weight
    // An unstable weight comes first to show that the entry is reading again and that the zero
    // gives way to a stable weight, not to a moving one.
    pty.write(lider(14000, false));
    ASSERT_TRUE(waitFor([&] { return entrada.textoExibido() == u"14.000"_s; }));
    EXPECT_EQ(entrada.Numero(), 0);
    pty.write(lider(14000, true));
    ASSERT_TRUE(waitFor([&] { return entrada.Numero() == 14000; }));
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST(ConexaoBalanca, TcpScaleHasOneClientPerScreen) {
    ScriptedMessages::Guard messages;
    sim::SimulatorSettings settings;
    settings.protocol = sim::Protocol::Lider;
    settings.profile = sim::WeightProfile::fixed(6400);
    // A steady stream of identical frames, so it does not matter which one a screen sees first
    // after connecting.
    settings.framesPerSecond = 50;
    sim::YardScaleSimulator scale(settings);
    ASSERT_TRUE(scale.listenTcp());
    scale.start();
    const TParametrizacaoPeriferico p = liderOnTcp(scale.tcpPort());
    ConexaoBalanca entrada(p, TelaPesagem::Caminhao);
    ASSERT_TRUE(entrada.abrir());
    ConexaoBalanca lote(p, TelaPesagem::Lote);
    // Over TCP there is nothing to lend, as the scale accepts several clients. The call leaves the
    // entry reading, and both screens get 6400 from their own connections.
    lote.assumir(entrada);
    EXPECT_EQ(entrada.estado(), EstadoConexaoBalanca::Lendo);
    ASSERT_TRUE(lote.abrir());
    EXPECT_TRUE(waitFor([&] { return entrada.Numero() == 6400 && lote.Numero() == 6400; }));
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST(ConexaoBalanca, SerialScaleThatGoesAwayIsToldOnceAndReadAgainWhenBack) {
    ScriptedMessages::Guard messages;
    PrivateTempFolder temp;
    // The station names a stable device name (like a udev link of a USB adapter); the
    // device behind it disappears and a new one appears under the same name.
    QTemporaryDir links;
    // Stands for the stable name: a symbolic link that can be pointed at another terminal while
    // the station's configuration stays the same.
    const QString device = links.filePath(u"ttyBalanca"_s);
    auto first = std::make_unique<sim::PseudoTerminal>();
    ASSERT_TRUE(QFile::link(first->slavePath(), device));
    ConexaoBalanca conexao(liderOn(device), TelaPesagem::Caminhao);
    // A short interval lets several attempts fit into the waiting time of the test.
    conexao.setIntervaloNovaTentativa(40);
    ASSERT_TRUE(conexao.abrir());
    first->write(lider(18000, true));
    ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 18000; }));

    // Destroying the terminal breaks the open port. The link is then removed, so the attempts that
    // follow find no device under the name.
    first.reset(); // cable pulled
    QFile::remove(device);
    ASSERT_TRUE(waitFor([&] { return conexao.estado() == EstadoConexaoBalanca::Ausente; }));
    // Several attempts with a single message show that the retries go on without telling the user
    // again.
    ASSERT_TRUE(waitFor([&] { return conexao.tentativas() >= 3 && messages->shown.size() == 1; }));
    EXPECT_EQ(messages->shown[0].text, unavailable(device));
    EXPECT_EQ(messages->shown[0].caption, captionAdvertencia());
    EXPECT_EQ(conexao.Numero(), 18000); // kept while the scale is away

    sim::PseudoTerminal second; // plugged in again
    ASSERT_TRUE(QFile::link(second.slavePath(), device));
    // Wait until the port is open again before sending, so the frame is not written to a terminal
    // nobody reads yet.
    ASSERT_TRUE(waitFor([&] { return conexao.lendo(); }));
    second.write(lider(19500, true));
    ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 19500; }));
    EXPECT_EQ(messages->shown.size(), 1); // told once
}

TEST(ConexaoBalanca, TcpScaleAbsentIsToldAndReadWhenItStartsStopsAndRestarts) {
    ScriptedMessages::Guard messages;
    // The probe learns a free port and releases it at the end of its block. The first connection
    // is then refused, and the simulator can take the same port later.
    quint16 port = 0;
    {
        QTcpServer probe; // a free port nobody listens on
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    sim::SimulatorSettings settings;
    settings.protocol = sim::Protocol::Lider;
    settings.framesPerSecond = 50;

    ConexaoBalanca conexao(liderOnTcp(port), TelaPesagem::Caminhao);
    conexao.setIntervaloNovaTentativa(40);
    // False means that the scale was not reached now. The connection still keeps trying on its
    // own, which the attempt counter below shows.
    EXPECT_FALSE(conexao.abrir());
    ASSERT_EQ(messages->shown.size(), 1);
    const QString told = unavailable(u"127.0.0.1:"_s + QString::number(port));
    EXPECT_EQ(messages->shown[0].text, told);
    EXPECT_EQ(messages->shown[0].caption, captionAdvertencia());
    EXPECT_EQ(conexao.estado(), EstadoConexaoBalanca::Ausente);
    ASSERT_TRUE(waitFor([&] { return conexao.tentativas() >= 2; }));

    // The profile is set before the simulator is constructed from the settings.
    settings.profile = sim::WeightProfile::fixed(12000);
    auto scale = std::make_unique<sim::YardScaleSimulator>(settings);
    ASSERT_TRUE(scale->listenTcp(QHostAddress::LocalHost, port));
    scale->start();
    ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 12000; }));
    EXPECT_EQ(messages->shown.size(), 1); // the scale that arrived late is not told again

    scale.reset(); // indicator switched off
    ASSERT_TRUE(waitFor([&] { return conexao.estado() == EstadoConexaoBalanca::Ausente; }));
    // The second message belongs to a new outage. Once the scale has been read, its next loss is
    // told again, and again once however many attempts follow.
    ASSERT_TRUE(waitFor([&] { return conexao.tentativas() >= 3 && messages->shown.size() == 2; }));
    EXPECT_EQ(messages->shown[1].text, told);
    EXPECT_EQ(conexao.Numero(), 12000);

    // A new weight is needed because 12000 was kept during the outage: waiting for that value
    // would succeed before the scale was back.
    settings.profile = sim::WeightProfile::fixed(12500);
    scale = std::make_unique<sim::YardScaleSimulator>(settings);
    ASSERT_TRUE(scale->listenTcp(QHostAddress::LocalHost, port));
    scale->start();
    ASSERT_TRUE(waitFor([&] { return conexao.Numero() == 12500; }));
    EXPECT_EQ(messages->shown.size(), 2);
}

TEST(ConexaoBalanca, DetectionFindsTheScaleWhileTheConnectionReadsIt) {
    ScriptedMessages::Guard messages;
    PrivateTempFolder temp;
    sim::SimulatorSettings settings;
    settings.protocol = sim::Protocol::Lider;
    settings.profile = sim::WeightProfile::fixed(27000);
    settings.framesPerSecond = 100;
    sim::YardScaleSimulator scale(settings);
    ASSERT_TRUE(scale.openPseudoTerminal());
    // The scale must already be sending when abrir() looks for it, as detection relies on frames
    // arriving.
    scale.start();
    TParametrizacaoPeriferico p = liderOn(scale.pseudoTerminalPath());
    p.detectar_porta_serial = 1;
    ConexaoBalanca conexao(p, TelaPesagem::Caminhao);
    ASSERT_TRUE(conexao.abrir());
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->shown.value(0).text.toStdString();
    // QSerialPort reports its name without the /dev/ prefix, so a terminal /dev/pts/3 is called
    // pts/3 and the prefix is added back.
    EXPECT_EQ(u"/dev/"_s + conexao.portaSerial().portName(), scale.pseudoTerminalPath());
    EXPECT_TRUE(waitFor([&] { return conexao.Numero() == 27000; }));
}

TEST(ConexaoBalanca, PortSettingsOfTwoUsersAreKeptApart) {
    QTemporaryDir home;
    const QByteArray ana = home.filePath(u"ana/.cache"_s).toLocal8Bit();
    const QByteArray beto = home.filePath(u"beto/.cache"_s).toLocal8Bit();
    ScopedEnv sharedTmp("TMPDIR", home.path().toLocal8Bit()); // the machine's temporary folder

    // Acts as one user for the length of the call. The folder returned is worked out while the
    // variable is still set, since `user` is destroyed after the return value has been built.
    auto store = [](const QByteArray& cache, qint32 baud) {
        ScopedEnv user("XDG_CACHE_HOME", cache);
        QSerialPort port;
        port.setPortName(u"/dev/ttyS2"_s);
        port.setBaudRate(baud);
        SalvarConfiguracaoPorta(port, QString(), u"PORT.INI"_s);
        return PastaTemporaria();
    };
    // Starts at 1200 so that a result of 19200 or 4800 must come from the stored file. 0 means
    // that no settings were found.
    auto load = [](const QByteArray& cache) {
        ScopedEnv user("XDG_CACHE_HOME", cache);
        QSerialPort port;
        port.setBaudRate(1200);
        return CarregarConfiguracaoPorta(port, QString(), u"PORT.INI"_s) ? port.baudRate() : 0;
    };
    // The order is the test: Beto must find nothing while only Ana has stored, and Ana's rate must
    // survive Beto storing his own.
    const QString anaFolder = store(ana, 19200);
    EXPECT_EQ(load(beto), 0); // nothing of Ana's reaches Beto
    const QString betoFolder = store(beto, 4800);
    EXPECT_EQ(load(ana), 19200);
    EXPECT_EQ(load(beto), 4800);

    EXPECT_EQ(anaFolder, QString::fromLocal8Bit(ana) + u"/CORVANTA/"_s);
    EXPECT_NE(anaFolder, betoFolder);
    EXPECT_FALSE(QFile::exists(home.filePath(u"CORVANTA"_s))); // nothing in the shared folder
    // The mask picks the read and write bits of group and others, and none may be set: the folder
    // is for its owner.
    EXPECT_EQ(QFile::permissions(anaFolder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(ConexaoBalanca, PortSetupStoresTheChosenSettingsOrReappliesTheStations) {
    const struct {
        bool reapplyStation; // the truck weighing dialog
        speed_t line;
        // The two outcomes exclude each other here: either the chosen rate stays on the line and
        // is stored, or the station's 19200 returns and no file is written.
        bool stored;
    } cases[] = {{false, B4800, true}, {true, B19200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reapplyStation ? "dialog" : "entry");
        ScriptedMessages::Guard messages;
        PrivateTempFolder temp;
        sim::PseudoTerminal pty;
        TParametrizacaoPeriferico p = liderOn(pty.slavePath());
        p.BitsSegundos = 19200;
        ConexaoBalanca conexao(p, TelaPesagem::Caminhao);
        ASSERT_TRUE(conexao.abrir());
        // Opening the port has already stored this file. Removing it makes its presence afterwards
        // the work of reconfigurarPorta().
        QFile::remove(PastaTemporaria() + u"PORT.INI"_s);
        // The function passed in stands for the port setup dialog and picks 4800, a rate that
        // differs from the station's so that the line shows which one won.
        conexao.reconfigurarPorta([](QSerialPort& port) { port.setBaudRate(4800); }, c.reapplyStation);
        EXPECT_TRUE(conexao.lendo());
        EXPECT_TRUE(conexao.portaSerial().isOpen());
        const termios line = lineSettings(pty);
        EXPECT_EQ(cfgetispeed(&line), c.line);
        EXPECT_EQ(QFile::exists(PastaTemporaria() + u"PORT.INI"_s), c.stored);
        // The reading checks that the connection still listens after the port was set up again,
        // not merely that the port is open.
        pty.write(lider(3100, true));
        EXPECT_TRUE(waitFor([&] { return conexao.Numero() == 3100; }));
        EXPECT_TRUE(messages->shown.isEmpty());
    }
}

TEST(ConexaoBalanca, TestScreenShowsTheSimulatorsTruckSettling) {
    for (const bool overTcp : {false, true}) {
        SCOPED_TRACE(overTcp ? "TCP" : "pseudo-terminal");
        ScriptedMessages::Guard messages;
        PrivateTempFolder temp;
        sim::SimulatorSettings settings;
        settings.protocol = sim::Protocol::Toledo;
        settings.profile = sim::WeightProfile::truck(32000, 2);
        settings.framesPerSecond = 50;
        sim::YardScaleSimulator scale(settings);
        ASSERT_TRUE(overTcp ? scale.listenTcp() : scale.openPseudoTerminal());
        scale.start();
        TParametrizacaoPeriferico p =
            overTcp ? liderOnTcp(scale.tcpPort()) : liderOn(scale.pseudoTerminalPath());
        // Replaces the rules of the other protocol, which liderOn() and liderOnTcp() have just
        // filled in, by those the simulator sends.
        readProtocol(p, sim::Protocol::Toledo);
        ConexaoBalanca conexao(p, TelaPesagem::Caminhao);
        TestScreen screen(conexao);
        screen.resize(240, 80);
        ASSERT_TRUE(conexao.abrir());
        // What the clerk sees the moment the truck settles after driving on.
        bool sawMoving = false;
        QString settledText, settledStyle;
        // Connected after the screen's own slot. Qt calls slots in the order of connection, so the
        // label already shows the new text and colour when this one reads them.
        QObject::connect(&conexao, &ConexaoBalanca::pesoExibido, &screen, [&](const QString&, bool stable) {
            // A stable frame counts once movement has been seen, so a scale at rest before the
            // truck arrives is not taken for the result. The test for an empty text keeps the
            // first such frame.
            if (!stable)
                sawMoving = true;
            else if (sawMoving && settledText.isEmpty()) {
                settledText = screen.display.text();
                settledStyle = screen.display.styleSheet();
                // Pictures are saved when the variable names a folder; an ordinary run writes
                // none.
                if (!qEnvironmentVariableIsEmpty("ZELTA_SCREENSHOTS"))
                    screen.grab().save(qEnvironmentVariable("ZELTA_SCREENSHOTS") +
                                       (overTcp ? u"/tcp.png"_s : u"/pty.png"_s));
            }
        });
        // The limit is given explicitly because the truck needs time to drive on and settle before
        // the first stable frame counts.
        ASSERT_TRUE(waitFor([&] { return !settledText.isEmpty(); }, 8000));
        EXPECT_EQ(settledText, u"32.000"_s);
        EXPECT_EQ(settledStyle, u"color: green"_s);
        EXPECT_EQ(conexao.Numero(), 32000);
        EXPECT_TRUE(messages->shown.isEmpty());
    }
}
