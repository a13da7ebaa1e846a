#pragma once
// The probe's engine: a station record read through the scale connection of a truck
// weighing screen (ConexaoBalanca), so the probe shows exactly what such a screen reads.

#include "scale/ConexaoBalanca.h"
#include "scale/LeituraBalanca.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zelta::probe {

struct ProbeReading {
    QString raw; ///< the reading as received
    LeituraPeso result;
};

class ScaleProbe : public QObject {
    Q_OBJECT
public:
    explicit ScaleProbe(TParametrizacaoPeriferico station, QObject* parent = nullptr);

    /// Opens the station's port ("S" serial, "I" TCP) as a truck weighing screen does;
    /// false when it could not (the reason was told through the messages).  `detect`
    /// also looks for the scale on the other serial ports when the station asks for it.
    bool open(bool detect);
    void close();
    QString describe() const;
    /// The connection the probe reads through.
    ConexaoBalanca& connection() { return *connection_; }

    std::function<void(const ProbeReading&)> onReading;
    /// Called when the connection changes state (scale gone, back, ...).
    std::function<void(EstadoConexaoBalanca)> onState;

private:
    TParametrizacaoPeriferico station_;
    std::unique_ptr<ConexaoBalanca> connection_;
};

} // namespace zelta::probe
