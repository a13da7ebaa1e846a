#pragma once
// Helpers of the port tests: a private temporary folder for PORT.INI, the line
// settings a pseudo-terminal's master sees, and waiting on the event loop.

#include "PseudoTerminal.h"
#include "ScaleFrames.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>
#include <termios.h>

namespace zelta::test {

/// Sets an environment variable for one scope and puts the previous value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

/// Points the module's temporary folder (the user's cache folder, and TMPDIR) at a fresh
/// folder for one test.
class PrivateTempFolder {
public:
    PrivateTempFolder()
        : tmp_("TMPDIR", dir_.path().toLocal8Bit()), cache_("XDG_CACHE_HOME", dir_.path().toLocal8Bit()) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    ScopedEnv tmp_;
    ScopedEnv cache_;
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

/// Gives a station record the reading settings of one of the simulator's protocols
/// (start and end codes, weight and mark positions, model and routine); stability by the
/// scale's mark, weights shown with "#,##0".
inline void readProtocol(TParametrizacaoPeriferico& p, sim::Protocol protocol) {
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
    p.UtilizaEstabilizacaoBalanca = 1;
    p.UtilizaEstabilizacaoBalancao = 1;
    p.QuantidadeVerificacaoPeso = 3;
    p.MascaraStringPeso = QStringLiteral("#,##0");
}

} // namespace zelta::test
