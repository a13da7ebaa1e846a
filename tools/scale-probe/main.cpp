// scale-probe: shows what a station's scale sends and what the module reads from it.
//
//   scale-probe --company 1                          # this workstation's station, embedded database
//   scale-probe --database postgresql://... --station BALANCA01 --company 2
//   scale-probe --company 1 --tcp 127.0.0.1:4001     # the station's reading settings, another port
//   scale-probe --serial /dev/ttyUSB0 --protocol toledo --baud 9600   # no database at all
//
// One line per reading: time, the reading as received, the weight and whether it is
// stable.  Ctrl-C ends it cleanly.
#include "ScaleFrames.h"
#include "ScaleProbe.h"

#include "ErpDatabase.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/ServerRoutines.h"
#include "framework/Messages.h"
#include "scale/ParametrizacaoPerifericoLoader.h"
#include "scale/Rotinas.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace zelta;
using namespace Qt::StringLiterals;

namespace {

// onSignal writes to the second descriptor and a notifier in main watches the first. Both are -1
// until the pair is made, and the handlers are installed only after that.
int signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one and Qt's functions
// are not, so the handler just sends a byte and the event loop does the quitting.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Message boxes of the port routines, printed instead of shown.
class ConsoleMessages final : public Messages {
public:
    // Returns at once with Ok or the default answer, so a routine that asks a question does not
    // hold up the console.
    Answer show(Kind, const QString& text, const QString& caption, Buttons buttons,
                Answer defaultAnswer) override {
        QTextStream err(stderr);
        QString line = text;
        // On a terminal a carriage return would move back to the start of the line and let the
        // rest overwrite it.
        line.replace(u'\r', u' ');
        err << (caption.isEmpty() ? QString() : caption + u' ') << line << Qt::endl;
        return buttons == Buttons::Ok ? Answer::Ok : defaultAnswer;
    }
};

// Makes control characters visible: a reading of 0x02, "12", 0x0D is printed as <02>12<0d>. Spaces
// stay as they are.
QString printable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += u"<%1>"_s.arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Fills in the reading settings that otherwise come with the station's database row. The port and
// line settings are left to the caller.
void applyProtocol(TParametrizacaoPeriferico& p, sim::Protocol protocol) {
    const sim::ReaderSettings s = sim::readerSettings(protocol);
    p.Balanca = s.model;
    p.TipoRotinaBalanca = s.routine;
    p.CaracterInicio = s.startCode;
    p.CaracterFim = s.endCode;
    p.PosicoesInicioPeso = s.weightPosition;
    p.TamanhoString = s.weightLength;
    p.PosicoesInicioEstab = s.stabilityPosition;
    p.CaracterEstab = QString(QLatin1Char(s.stableMark));
    p.protocoloCapturaPeso = static_cast<std::int16_t>(s.captureProtocol);
    // Frames without a stability mark are judged by counting equal readings.
    p.UtilizaEstabilizacaoBalanca = protocol == sim::Protocol::Plain ? 0 : 1;
    p.UtilizaEstabilizacaoBalancao = 1;
    p.QuantidadeVerificacaoPeso = 3;
    p.MascaraStringPeso = u"#,##0"_s;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The same default database as the stand-in ERP.
    QCoreApplication::setOrganizationName(u"Zelta"_s);
    // AppDataLocation is built from the organization and application names, so both must be set
    // before the default database folder is looked up.
    QCoreApplication::setApplicationName(u"zelta-erp"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Done before the first port or database routine runs: this is a console application without
    // widgets, so a real message box could not be shown.
    installMessages(std::make_unique<ConsoleMessages>());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Opens a scale station's port as the receiving screens do and prints every "
        u"reading with its weight and stability."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"database"_s, u"Embedded database folder or postgresql:// URL (default: the ERP's own)."_s,
         u"location"_s},
        {u"company"_s, u"Company code of the station row."_s, u"code"_s},
        {u"station"_s, u"Station name (default: this workstation's)."_s, u"name"_s},
        {u"item"_s, u"Scale item id (default: the station's default item)."_s, u"id"_s},
        {u"serial"_s, u"Read this serial port instead (device path or COMn)."_s, u"port"_s},
        {u"tcp"_s, u"Read this network scale instead (host:port)."_s, u"address"_s},
        {u"protocol"_s, u"Without a station: toledo, lider, generic, p2 or plain (default toledo)."_s,
         u"name"_s, u"toledo"_s},
        {u"baud"_s, u"Baud rate of --serial (default: the station's, else 9600)."_s, u"rate"_s},
        {u"detect"_s, u"Look for the scale on the other serial ports when the station asks for it "
                      u"(stores a port found elsewhere, as the module does)."_s},
        {u"seconds"_s, u"Stop after this many seconds."_s, u"n"_s},
        {u"until-stable"_s, u"Stop at the first stable weight (exit code 0; 3 when none came)."_s},
    });
    parser.process(app);

    TParametrizacaoPeriferico station;
    // --company alone decides where the settings come from. Without it --database, --station and
    // --item have no effect, and with it --protocol has none.
    const bool fromDatabase = parser.isSet(u"company"_s);
    if (fromDatabase) {
        try {
            const QString where = parser.isSet(u"database"_s)
                                      ? parser.value(u"database"_s)
                                      : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QSqlDatabase db = erp::open(u"probe"_s, erp::Location::parse(where));
            DataModule_Library = new TDataModule_Library;
            DataModule_Library->adopt(db);
            const QString name = parser.isSet(u"station"_s) ? parser.value(u"station"_s) : NomeEstacao();
            const int company = parser.value(u"company"_s).toInt();
            // Without --item the empty text converts to 0.
            station = CarregarParametrizacaoPeriferico(company, name, parser.value(u"item"_s).toInt());
            // A record whose Parametrizado is false is treated as no station found.
            if (!station.Parametrizado) {
                err << "No scale station \"" << name << "\" for company " << company << '\n';
                return 1;
            }
            out << "station " << name << ", company " << company << ", model " << station.Balanca
                << ", routine " << station.TipoRotinaBalanca << Qt::endl;
        } catch (const erp::DatabaseError& e) {
            err << e.text() << '\n';
            return 1;
        } catch (const std::exception& e) {
            err << messageOf(e) << '\n';
            return 1;
        }
    } else {
        if (!parser.isSet(u"serial"_s) && !parser.isSet(u"tcp"_s)) {
            err << "Give a station (--company, --station) or a port (--serial or --tcp); see --help\n";
            return 2;
        }
        const auto protocol = sim::protocolFromName(parser.value(u"protocol"_s));
        if (!protocol) {
            err << "Unknown protocol: " << parser.value(u"protocol"_s) << '\n';
            return 2;
        }
        station.Parametrizado = true;
        // Line settings for a station made up from options alone; --baud can still replace the
        // rate further down.
        station.BitsSegundos = 9600;
        station.BitsDados = 8;
        station.BitsParada = 1;
        applyProtocol(station, *protocol);
    }
    // The port options apply to both kinds of station. With --company they replace only the port
    // and keep the reading settings from the database.
    if (parser.isSet(u"serial"_s)) {
        station.balancaComunicacao = u"S"_s;
        station.PortaComunicacao = NomePortaEstacao(parser.value(u"serial"_s));
        // At 0 the note below about a station without a serial port is not printed for a port
        // named on the command line.
        station.TerminalSemPortaSerial = 0;
    }
    // Handled after --serial, so the network scale wins when both are given.
    if (parser.isSet(u"tcp"_s)) {
        const QString address = parser.value(u"tcp"_s);
        // The last colon separates the port, so an IPv6 address keeps its own colons: "::1:4001"
        // gives the host ::1 and the port 4001.
        const qsizetype colon = address.lastIndexOf(u':');
        bool ok = false;
        // ":4001" has no host; its colon is at 0, ok stays false and the option is refused.
        const uint port = colon > 0 ? address.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535) {
            err << "Give --tcp as host:port\n";
            return 2;
        }
        station.balancaComunicacao = u"I"_s;
        station.balancaIP = address.left(colon);
        // The field is a signed 16-bit number, so a port above 32767 is stored as a negative one:
        // 50000 becomes -15536. Converting it back through quint16 gives 50000 again.
        station.balancaIpPorta = static_cast<std::int16_t>(static_cast<quint16>(port));
    }
    if (parser.isSet(u"baud"_s))
        station.BitsSegundos = parser.value(u"baud"_s).toInt();
    // Can only stop a station from the database, since the branch without one insists on --serial
    // or --tcp and each of them sets the kind.
    if (station.balancaComunicacao != u"S"_s && station.balancaComunicacao != u"I"_s) {
        err << "The station names no scale port (COMUNICACAO is neither S nor I)\n";
        return 1;
    }

    if (station.balancaComunicacao == u"S"_s && station.TerminalSemPortaSerial == 1)
        out << "note: this station is marked without a serial port (TERMINAL_SEM_PORTA_SERIAL = 1); "
               "the truck weighing screens will not open it"
            << Qt::endl;
    if (station.TempoEspera > 0)
        out << "readings handed over one per " << station.TempoEspera << " ms, as on the weighing screens"
            << Qt::endl;
    // The probe takes its own copy of the record, so the options must all have been applied by
    // now.
    probe::ScaleProbe scale(station);
    out << "opening " << scale.describe() << Qt::endl;
    // The reason for a failure has gone to the console through ConsoleMessages, so nothing is
    // added here.
    if (!scale.open(parser.isSet(u"detect"_s)))
        return 1;

    int exitCode = 0;
    const bool untilStable = parser.isSet(u"until-stable"_s);
    // Starts out as "none came"; only a stable reading turns it into 0. A time limit or Ctrl-C
    // before that leaves 3.
    if (untilStable)
        exitCode = 3;
    // Set after open(). A reading handed over before this point is dropped, because ScaleProbe
    // checks for an empty callback. The captured locals outlive the event loop, which is where
    // readings are delivered.
    scale.onReading = [&](const probe::ProbeReading& r) {
        // Pads the reading to 24 characters so that the weights line up; a longer one is printed
        // in full.
        out << QTime::currentTime().toString(u"HH:mm:ss.zzz"_s) << "  " << printable(r.raw).leftJustified(24)
            << "  ";
        if (r.result.exibir)
            out << "peso " << r.result.texto << " (" << r.result.peso << ")  "
                << (r.result.estavel ? "estável" : "instável");
        else
            out << "sem peso";
        // Flushes too, so each reading shows at once even when the output goes to a pipe.
        out << Qt::endl;
        if (untilStable && r.result.estavel) {
            exitCode = 0;
            QCoreApplication::quit();
        }
    };

    scale.onState = [&](EstadoConexaoBalanca state) {
        // The two states handled here are the only ones printed; others pass in silence.
        if (state == EstadoConexaoBalanca::Ausente)
            out << QTime::currentTime().toString(u"HH:mm:ss.zzz"_s) << "  scale gone; retrying every "
                << ConexaoBalanca::IntervaloNovaTentativa << " ms" << Qt::endl;
        else if (state == EstadoConexaoBalanca::Lendo)
            out << QTime::currentTime().toString(u"HH:mm:ss.zzz"_s) << "  reading again" << Qt::endl;
    };

    // If the pair cannot be made the handlers are not installed, and Ctrl-C ends the process in
    // the system's default way, without the close below.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // The byte is never read from the pair, as the first one already ends the program.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // Fractions are accepted: 2.5 becomes 2500 ms.
    if (parser.isSet(u"seconds"_s))
        QTimer::singleShot(static_cast<int>(parser.value(u"seconds"_s).toDouble() * 1000), &app,
                           &QCoreApplication::quit);
    app.exec();
    // The time limit, a signal and the first stable weight all merely end the event loop, so the
    // port is closed here in each case.
    scale.close();
    out << "closed" << Qt::endl;
    return exitCode;
}
