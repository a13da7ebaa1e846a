#pragma once
// The probe's engine: a station record, the port it names, and each reading turned into
// a weight the way the truck weighing screens do it (frame splitter on a serial line,
// one reading per arrival on TCP, the station's routine for the weight and stability).

#include "scale/FrameSplitter.h"
#include "scale/LeituraBalanca.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace zelta::probe {

struct ProbeReading {
    QString raw; ///< the reading as received
    LeituraPeso result;
};

class ScaleProbe : public QObject {
    Q_OBJECT
public:
    explicit ScaleProbe(TParametrizacaoPeriferico station, QObject* parent = nullptr);

    /// Opens the station's port ("S" serial, "I" TCP); false when it could not (the
    /// reason was told through the messages).  `detect` also looks for the scale on
    /// the other serial ports when the station asks for it.
    bool open(bool detect);
    void close();
    QString describe() const;

    std::function<void(const ProbeReading&)> onReading;

private:
    void receive(const QString& reading);
    void handle(const QString& reading);

    TParametrizacaoPeriferico station_;
    QSerialPort serial_;
    QTcpSocket socket_;
    FrameSplitter splitter_;
    LeituraBalanca reader_;
    // With a station wait time, readings queue and are handed over one per wait, as on
    // the weighing screens.
    FilaLeiturasBalanca queue_;
    QTimer pace_;
};

} // namespace zelta::probe
