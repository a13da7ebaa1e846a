#pragma once
// The yard-scale simulator: sends a profile's weights as frames of one protocol, at a
// fixed rate, to every client of a loopback TCP port and/or to a pseudo-terminal.

#include "PseudoTerminal.h"
#include "ScaleFrames.h"
#include "WeightProfile.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace zelta::sim {

struct SimulatorSettings {
    Protocol protocol = Protocol::Toledo;
    FrameOptions frame;
    WeightProfile profile = WeightProfile::fixed(0);
    double framesPerSecond = 10;
    double dropShare = 0;
    double garbleShare = 0;
    unsigned seed = 54321u;
};

class YardScaleSimulator : public QObject {
    Q_OBJECT
public:
    explicit YardScaleSimulator(SimulatorSettings settings, QObject* parent = nullptr);
    ~YardScaleSimulator() override;

    /// Listens on a TCP port (0 = any free one); false with error() when it cannot.
    bool listenTcp(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 tcpPort() const;
    /// Opens a pseudo-terminal; false with error() when it cannot.
    bool openPseudoTerminal();
    QString pseudoTerminalPath() const;

    void start();
    void stop();
    bool running() const { return timer_.isActive(); }
    QString error() const { return error_; }

    /// Sends one frame for the current time now (the timer calls it).
    void tick();
    /// Connected TCP clients.
    int clientCount() const;

    /// Called with each reading and the bytes sent (empty when dropped); for the console.
    std::function<void(const Reading&, const QByteArray&)> onFrame;

private:
    SimulatorSettings settings_;
    FaultInjector faults_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::unique_ptr<PseudoTerminal> pty_;
    QTcpServer* server_ = nullptr;
    QList<QPointer<QTcpSocket>> clients_;
    QString error_;
};

} // namespace zelta::sim
