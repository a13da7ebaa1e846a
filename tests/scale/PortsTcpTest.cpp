// The network side of the scale's port routines, on loopback.
#include "PortsTestSupport.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"
#include "scale/Rotinas.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

namespace {

// Connects sockets to a simulated scale on loopback and checks the connection, the messages and
// the reconnection. AbrirPortaPeriferico returns false for a socket even when the connection
// succeeds, so the tests call VerificarConexaoBalancaIP afterwards to learn the outcome.
// networkStation stores the port in a signed 16-bit field, where numbers above 32767 turn negative
// and have to be read back as unsigned.
TParametrizacaoPeriferico networkStation(const QString& address, quint16 port) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = u"I"_s;
    p.balancaIP = address;
    p.balancaIpPorta = static_cast<std::int16_t>(port);
    return p;
}

// A loopback port nobody listens on.
quint16 closedPort() {
    // Listening on port 0 lets the system pick a free port; once the server closes, connecting to
    // that number is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

TEST(PortsTcp, ConnectsReadsAndDisconnects) {
    ScriptedMessages::Guard messages;
    sim::SimulatorSettings settings;
    settings.protocol = sim::Protocol::Lider;
    settings.profile = sim::WeightProfile::fixed(12340);
    settings.framesPerSecond = 20;
    sim::YardScaleSimulator scale(settings);
    ASSERT_TRUE(scale.listenTcp());
    scale.start();

    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(AbrirPortaPeriferico(&socket, networkStation(u"127.0.0.1"_s, scale.tcpPort())));
    EXPECT_GE(clock.elapsed(), 245); // the pause before connecting
    EXPECT_TRUE(VerificarConexaoBalancaIP(socket));
    EXPECT_TRUE(messages->shown.isEmpty());
    ASSERT_TRUE(waitFor([&] { return socket.bytesAvailable() > 0; }));
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x02 escape.
    EXPECT_TRUE(socket.readAll().contains("\x02"
                                          "E+012340\x03"));

    FecharPortaPeriferico(&socket);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    // The simulator learns of the disconnection a little later, so its client count is waited for.
    EXPECT_TRUE(waitFor([&] { return scale.clientCount() == 0; }));

    // Opening again reconnects.
    AbrirPortaPeriferico(&socket, networkStation(u"127.0.0.1"_s, scale.tcpPort()));
    EXPECT_TRUE(VerificarConexaoBalancaIP(socket));
}

TEST(PortsTcp, RefusedPortIsToldWithAddressAndPort) {
    ScriptedMessages::Guard messages;
    const quint16 port = closedPort();
    QTcpSocket socket;
    AbrirPortaPeriferico(&socket, networkStation(u"127.0.0.1"_s, port));
    EXPECT_FALSE(VerificarConexaoBalancaIP(socket));
    // Checked after both calls, so exactly one message covers the whole failed attempt.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].caption, u".:: Advertência ::."_s);
    EXPECT_EQ(messages->shown[0].text,
              u"Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
              u"indisponível."_s.arg(port));
}

TEST(PortsTcp, MissingAddressOrPortFailsAtOnce) {
    ScriptedMessages::Guard messages;
    QTcpSocket socket;
    AbrirPortaPeriferico(&socket, networkStation(u"127.0.0.1"_s, 0));
    // The message is already there without asking for the connection state, and its text differs
    // from the one for a refused port.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].text.startsWith(
        u"Não foi possível abrir a porta de comunicação \"127.0.0.1:0\r"_s))
        << messages->shown[0].text.toStdString();
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

TEST(PortsTcp, PortAbove32767Connects) {
    ScriptedMessages::Guard messages;
    sim::SimulatorSettings settings;
    sim::YardScaleSimulator scale(settings);
    // Find a free port in the upper half.
    quint16 port = 0;
    // Starting from the process id keeps parallel runs apart. The last candidate is below 65000,
    // so adding 97 cannot overflow 16 bits.
    for (quint16 candidate = 40000 + static_cast<quint16>(::getpid() % 1000); candidate < 65000;
         candidate += 97)
        if (scale.listenTcp(QHostAddress::LocalHost, candidate)) {
            port = candidate;
            break;
        }
    // The port stays 0 when no candidate could be used, which fails here.
    ASSERT_GT(port, 32767);
    const TParametrizacaoPeriferico p = networkStation(u"127.0.0.1"_s, port);
    // For example, 40000 is stored as 40000 - 65536 = -25536.
    EXPECT_LT(p.balancaIpPorta, 0);
    QTcpSocket socket;
    AbrirPortaPeriferico(&socket, p);
    EXPECT_TRUE(VerificarConexaoBalancaIP(socket));
    // Confirms that the negative stored value was turned back into the real port number.
    EXPECT_EQ(socket.peerPort(), port);
    EXPECT_TRUE(messages->shown.isEmpty());
}
