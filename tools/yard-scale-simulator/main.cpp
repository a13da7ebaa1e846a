// yard-scale-simulator: a yard scale's indicator for tests, demos and new stations.
//
//   yard-scale-simulator --tcp 0 --profile truck:32000            # any free loopback port
//   yard-scale-simulator --pty --protocol lider --profile fixed:18500
//
// Prints one line per endpoint ("tcp 127.0.0.1:PORT", "pty /dev/pts/N") and, with
// --verbose, every frame.  Runs until interrupted (or --seconds).
#include "YardScaleSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace zelta::sim;

namespace {

// Both ends of a socket pair that main fills in: onSignal writes to [1] and the event loop watches
// [0]. It has to be global because a signal handler receives nothing but the signal number.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and stream output are not allowed. It
// therefore writes one byte with the async-signal-safe write() and leaves the actual quit to the
// notifier in main. The value of the byte carries no meaning.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Makes a frame readable on one line for --verbose. Printable ASCII is kept and the rest becomes
// two-digit lowercase hex in angle brackets, so the bytes 02 30 0D come out as "<02>0<0d>".
QString printable(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // would not format as two hex digits.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// Returns 2 when the command line is unusable, 1 when an endpoint cannot be opened, and otherwise
// the event loop's result. Options are checked before any endpoint is opened, except for the port
// and address, which are checked just before listening.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yard-scale-simulator"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates a yard scale's indicator transmitting its weight continuously.\n"
        "Profiles: fixed:KG, truck:GROSS[:CYCLE_SECONDS[:TARE]] (with TARE every second pass is the "
        "truck back unloaded), noise:KG:AMPLITUDE."));
    parser.addHelpOption();
    // Options with a default can be read below without asking whether they were given. "tcp" and
    // "seconds" have none, so isSet() has to guard them.
    parser.addOptions({
        {QStringLiteral("protocol"), QStringLiteral("toledo, lider, generic, p2 or plain (default toledo)."),
         QStringLiteral("name"), QStringLiteral("toledo")},
        {QStringLiteral("tcp"), QStringLiteral("Listen on this TCP port (0 = any free port)."),
         QStringLiteral("port")},
        {QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal and print its path.")},
        {QStringLiteral("rate"), QStringLiteral("Frames per second (default 10)."), QStringLiteral("n"),
         QStringLiteral("10")},
        {QStringLiteral("profile"), QStringLiteral("Weight profile (default truck:32000)."),
         QStringLiteral("profile"), QStringLiteral("truck:32000")},
        {QStringLiteral("division"), QStringLiteral("Scale division in kg (default 10)."),
         QStringLiteral("kg"), QStringLiteral("10")},
        {QStringLiteral("decimals"), QStringLiteral("Implied decimals of the weight digits (default 0)."),
         QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("checksum"), QStringLiteral("Toledo: append the checksum byte.")},
        {QStringLiteral("tare"), QStringLiteral("Toledo: tare field in kg (default 0)."),
         QStringLiteral("kg"), QStringLiteral("0")},
        {QStringLiteral("drop"), QStringLiteral("Share of frames dropped, 0..1."), QStringLiteral("share"),
         QStringLiteral("0")},
        {QStringLiteral("garble"), QStringLiteral("Share of frames garbled, 0..1."), QStringLiteral("share"),
         QStringLiteral("0")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the random parts."), QStringLiteral("n"),
         QStringLiteral("54321")},
        {QStringLiteral("seconds"), QStringLiteral("Stop after this many seconds."), QStringLiteral("n")},
        {QStringLiteral("verbose"), QStringLiteral("Print every frame sent.")},
    });
    // Prints a message and exits the process itself on --help or an unknown option, so the code
    // below sees only options declared above.
    parser.process(app);

    SimulatorSettings settings;
    const auto protocol = protocolFromName(parser.value(QStringLiteral("protocol")));
    if (!protocol) {
        err << "Unknown protocol: " << parser.value(QStringLiteral("protocol")) << '\n';
        return 2;
    }
    settings.protocol = *protocol;
    auto profile = WeightProfile::parse(parser.value(QStringLiteral("profile")));
    if (!profile) {
        err << "Unknown profile: " << parser.value(QStringLiteral("profile")) << '\n';
        return 2;
    }
    bool ok = true;
    // Reads an option as a double. A bad value is reported and clears ok, but parsing goes on, so
    // "--rate x --drop y" reports both mistakes in one run before main returns 2.
    auto number = [&](const char* name) {
        bool good = false;
        const double v = parser.value(QLatin1String(name)).toDouble(&good);
        if (!good) {
            err << "Not a number for --" << name << ": " << parser.value(QLatin1String(name)) << '\n';
            ok = false;
        }
        return v;
    };
    profile->setDivision(number("division"));
    settings.profile = *profile;
    settings.framesPerSecond = number("rate");
    // The cast truncates, so 2.9 counts as 2 decimals.
    settings.frame.decimals = static_cast<int>(number("decimals"));
    settings.frame.tare = number("tare");
    settings.frame.checksum = parser.isSet(QStringLiteral("checksum"));
    settings.dropShare = number("drop");
    settings.garbleShare = number("garble");
    settings.seed = static_cast<unsigned>(number("seed"));
    if (!ok)
        return 2;
    if (!parser.isSet(QStringLiteral("tcp")) && !parser.isSet(QStringLiteral("pty"))) {
        err << "Say where to transmit: --tcp PORT and/or --pty\n";
        return 2;
    }

    YardScaleSimulator simulator(settings);
    if (parser.isSet(QStringLiteral("tcp"))) {
        const QHostAddress address(parser.value(QStringLiteral("bind")));
        // Reuses ok, which is known to be true here, for the port conversion.
        const uint port = parser.value(QStringLiteral("tcp")).toUInt(&ok);
        // The range test must come before the quint16 cast below, which would silently turn 70000
        // into 4464. The address is null when --bind is not a numeric IP address, so a host name
        // is refused.
        if (!ok || port > 65535 || address.isNull()) {
            err << "Invalid --tcp port or --bind address\n";
            return 2;
        }
        if (!simulator.listenTcp(address, static_cast<quint16>(port))) {
            err << "Cannot listen on TCP port " << port << ": " << simulator.error() << '\n';
            return 1;
        }
        // Prints the port the simulator reports, not the one requested, because --tcp 0 lets the
        // system choose. Qt::endl flushes, so a script reading this through a pipe gets the line
        // at once.
        out << "tcp " << address.toString() << ':' << simulator.tcpPort() << Qt::endl;
    }
    if (parser.isSet(QStringLiteral("pty"))) {
        if (!simulator.openPseudoTerminal()) {
            err << "Cannot open a pseudo-terminal: " << simulator.error() << '\n';
            return 1;
        }
        out << "pty " << simulator.pseudoTerminalPath() << Qt::endl;
    }
    out << "protocol " << protocolName(settings.protocol) << ", " << settings.framesPerSecond
        << " frames per second" << Qt::endl;
    // The callback holds a reference to out, which is declared before the simulator and so
    // outlives it. An empty byte array stands for a dropped frame, whose weight is still printed.
    if (parser.isSet(QStringLiteral("verbose")))
        simulator.onFrame = [&out](const Reading& r, const QByteArray& bytes) {
            out << r.weight << (r.stable ? " stable  " : " moving  ")
                << (bytes.isEmpty() ? QStringLiteral("(dropped)") : printable(bytes)) << Qt::endl;
        };

    // Ctrl-C and SIGTERM end the loop cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        // Turns the handler's byte into an ordinary event, so quit() runs inside the loop and main
        // returns normally, destroying the simulator and then app.
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        // Handlers are installed only once the socket pair exists, so onSignal never writes to
        // descriptor -1. If socketpair() fails, the signals keep their default action and still
        // end the process.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // By default, writing to a connection the peer has closed can raise SIGPIPE and kill the
    // process. Ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    // Fractions work: 2.5 seconds becomes 2500 ms. The timer can fire only once exec() is running.
    if (parser.isSet(QStringLiteral("seconds")))
        QTimer::singleShot(static_cast<int>(number("seconds") * 1000), &app, &QCoreApplication::quit);

    // Started last, after the endpoints are open and onFrame is set, so that no frame goes out
    // before they are in place.
    simulator.start();
    return app.exec();
}
