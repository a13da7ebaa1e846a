/*
 * Sends simulated scale frames from a timer. Each tick takes the profile's reading for the elapsed
 * time, encodes it, passes it through the fault injector and writes what is left to the connected
 * TCP clients and the pseudo-terminal, then reports to onFrame. Both outputs are optional and are
 * looked up on every tick, so they can be opened before or after start().
 */
#include "YardScaleSimulator.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace zelta::sim {

// faults_ reads settings_, not the moved-from parameter, which relies on settings_ being declared
// first in the class.
YardScaleSimulator::YardScaleSimulator(SimulatorSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      faults_(settings_.dropShare, settings_.garbleShare, settings_.seed) {
    settings_.profile.setSeed(settings_.seed);
    timer_.setTimerType(Qt::PreciseTimer);
    const double rate = settings_.framesPerSecond > 0 ? settings_.framesPerSecond : 10;
    // Rounds to whole milliseconds, so 30 frames per second gives 33 ms. The minimum of 1 matters
    // because a zero interval would fire on every pass of the event loop.
    timer_.setInterval(std::max(1, static_cast<int>(1000.0 / rate + 0.5)));
    connect(&timer_, &QTimer::timeout, this, &YardScaleSimulator::tick);
}

YardScaleSimulator::~YardScaleSimulator() = default;

bool YardScaleSimulator::listenTcp(const QHostAddress& address, quint16 port) {
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* client = server_->nextPendingConnection()) {
                clients_.append(client);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                // A scale ignores whatever its listener sends.
                connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
            }
        });
    }
    if (!server_->listen(address, port)) {
        error_ = server_->errorString();
        return false;
    }
    return true;
}

quint16 YardScaleSimulator::tcpPort() const {
    return server_ ? server_->serverPort() : 0;
}

bool YardScaleSimulator::openPseudoTerminal() {
    // Replaces pty_ only after a successful open; a failed attempt leaves an earlier terminal
    // working.
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->isOpen()) {
        error_ = pty->error();
        return false;
    }
    pty_ = std::move(pty);
    return true;
}

QString YardScaleSimulator::pseudoTerminalPath() const {
    return pty_ ? pty_->slavePath() : QString();
}

void YardScaleSimulator::start() {
    // Restarts the profile at time zero, also after stop(), which leaves the clock running.
    clock_.start();
    timer_.start();
}

void YardScaleSimulator::stop() {
    timer_.stop();
}

int YardScaleSimulator::clientCount() const {
    return static_cast<int>(
        std::count_if(clients_.begin(), clients_.end(), [](const QPointer<QTcpSocket>& c) {
            return c && c->state() == QAbstractSocket::ConnectedState;
        }));
}

void YardScaleSimulator::tick() {
    // Lets tick() be called by hand without start().
    if (!clock_.isValid())
        clock_.start();
    const Reading reading = settings_.profile.at(static_cast<double>(clock_.elapsed()) / 1000.0);
    const QByteArray bytes =
        faults_.apply(frame(settings_.protocol, reading.weight, reading.stable, settings_.frame));
    if (!bytes.isEmpty()) {
        // Sockets delete themselves after disconnecting, which nulls their pointers; these must go
        // first because the loop below dereferences without a check.
        clients_.removeIf([](const QPointer<QTcpSocket>& c) { return c.isNull(); });
        for (const QPointer<QTcpSocket>& client : std::as_const(clients_))
            if (client->state() == QAbstractSocket::ConnectedState)
                client->write(bytes);
        if (pty_) {
            pty_->readAll(); // a scale ignores its listener
            // Nobody reading: keep at most a couple of frames queued, so a reader that
            // opens the line later starts near the present weight.
            if (pty_->pending() > 2 * bytes.size())
                pty_->discardUnread();
            pty_->write(bytes);
        }
    }
    if (onFrame)
        onFrame(reading, bytes);
}

} // namespace zelta::sim
