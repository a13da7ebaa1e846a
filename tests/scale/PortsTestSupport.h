#pragma once
// Helpers of the port tests: a private temporary folder for PORT.INI, the line
// settings a pseudo-terminal's master sees, and waiting on the event loop.

#include "PseudoTerminal.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>
#include <termios.h>

namespace zelta::test {

/// Points the module's temporary folder (TMPDIR) at a fresh folder for one test.
class PrivateTempFolder {
public:
    PrivateTempFolder() : previous_(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir_.path().toLocal8Bit()); }
    ~PrivateTempFolder() {
        if (previous_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous_);
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

/// The termios of a pseudo-terminal's slave, read through its master.
inline termios lineSettings(const sim::PseudoTerminal& pty) {
    termios tio{};
    ::tcgetattr(pty.masterFd(), &tio);
    return tio;
}

/// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

/// A serial station record on a port.
inline TParametrizacaoPeriferico serialStation(const QString& port) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = port;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.balancaComunicacao = QStringLiteral("S");
    return p;
}

} // namespace zelta::test
