/*
 * Opens, closes, probes and remembers the line to a weighing scale, which is either a QSerialPort
 * or a QTcpSocket passed as a plain QObject and told apart by cast. Opening first closes the
 * component, and closing an open serial port stores its settings in an INI file that a later
 * opening can load when the station record is not set up. A TCP opening just starts the
 * connection, so its outcome is asked for afterwards with VerificarConexaoBalancaIP. Waits go
 * through Pausa, which keeps socket and serial notifiers quiet, so code that needs incoming data
 * or a connection result must fetch it itself. Detection tries port names one by one until one
 * delivers bytes.
 */
#include "scale/Rotinas.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "framework/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

const QString portIniSection = u"ComPort"_s;
// Dynamic property names that carry the address and port from abrirTcp to
// VerificarConexaoBalancaIP on the socket itself, so no shared variable is needed.
const char* const hostProperty = "zeltaBalancaHost";
const char* const portProperty = "zeltaBalancaPorta";

// These three text functions define the words stored in the INI file. CarregarConfiguracaoPorta
// compares against parityText and flowText, so changing a word there makes files already written
// lose that setting on load.
QString stopBitsText(QSerialPort::StopBits bits) {
    switch (bits) {
    case QSerialPort::OneStop:
        return u"1"_s;
    case QSerialPort::OneAndHalfStop:
        return u"1.5"_s;
    case QSerialPort::TwoStop:
        return u"2"_s;
    }
    return u"1"_s;
}

QString parityText(QSerialPort::Parity parity) {
    switch (parity) {
    case QSerialPort::NoParity:
        return u"None"_s;
    case QSerialPort::EvenParity:
        return u"Even"_s;
    case QSerialPort::OddParity:
        return u"Odd"_s;
    case QSerialPort::MarkParity:
        return u"Mark"_s;
    case QSerialPort::SpaceParity:
        return u"Space"_s;
    }
    return u"None"_s;
}

QString flowText(QSerialPort::FlowControl flow) {
    switch (flow) {
    case QSerialPort::NoFlowControl:
        return u"None"_s;
    case QSerialPort::HardwareControl:
        return u"Hardware"_s;
    case QSerialPort::SoftwareControl:
        return u"Software"_s;
    }
    return u"None"_s;
}

// A blank folder means the user's own folder from PastaTemporaria. Otherwise a missing slash is
// added: "/tmp/x" and "PORT.INI" give "/tmp/x/PORT.INI".
QString iniPath(const QString& pasta, const QString& arquivo) {
    QString folder = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + arquivo;
}

// The rates the station may name; any other value leaves the port's rate as it was.
bool supportedBaud(int baud) {
    static const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return std::find(std::begin(rates), std::end(rates), baud) != std::end(rates);
}

// Copies the record to the port before it is opened. A rate or data bit count outside the accepted
// values leaves the port's current one, while stop bits, parity and flow control always get a
// value.
void applyStationSettings(QSerialPort& porta, const TParametrizacaoPeriferico& p) {
    porta.setPortName(DispositivoPortaSerial(p.PortaComunicacao));
    if (supportedBaud(p.BitsSegundos))
        porta.setBaudRate(p.BitsSegundos);
    switch (p.BitsDados) {
    case 5:
        porta.setDataBits(QSerialPort::Data5);
        break;
    case 6:
        porta.setDataBits(QSerialPort::Data6);
        break;
    case 7:
        porta.setDataBits(QSerialPort::Data7);
        break;
    case 8:
        porta.setDataBits(QSerialPort::Data8);
        break;
    default:
        break;
    }
    // termios knows one or two stop bits; a UART set for two sends one and a half with
    // five data bits, so 1.5 (and any other value) asks for two.
    porta.setStopBits(p.BitsParada == 1.0 ? QSerialPort::OneStop : QSerialPort::TwoStop);
    switch (p.Paridade) {
    case TParidadePeriferico::ppNenhum:
        porta.setParity(QSerialPort::NoParity);
        break;
    case TParidadePeriferico::ppPar:
        porta.setParity(QSerialPort::EvenParity);
        break;
    case TParidadePeriferico::ppImpar:
        porta.setParity(QSerialPort::OddParity);
        break;
    case TParidadePeriferico::ppMarca:
        porta.setParity(QSerialPort::MarkParity);
        break;
    // Any parity not listed above ends up as space parity, not as none.
    default:
        porta.setParity(QSerialPort::SpaceParity);
        break;
    }
    switch (p.ControleFluxo) {
    case TControleFluxo::cfHardware:
        porta.setFlowControl(QSerialPort::HardwareControl);
        break;
    case TControleFluxo::cfSoftware:
        porta.setFlowControl(QSerialPort::SoftwareControl);
        break;
    default:
        porta.setFlowControl(QSerialPort::NoFlowControl);
        break;
    }
}

QString portaIndisponivel(const QString& nome) {
    return u"Porta de Comunicação parametrizada"_s + u' ' + u'"' + nome + u'"' + u' ' +
           u"não existe ou está indisponível."_s;
}

// Returns true only with the port open and its buffers emptied. The settings go in first, and the
// availability check comes before the real open so that a missing or busy port can be named to the
// user.
bool abrirSerial(QSerialPort& porta, const TParametrizacaoPeriferico& p) {
    if (p.Parametrizado)
        applyStationSettings(porta, p);
    else
        CarregarConfiguracaoPorta(porta, QString(), u"PORT.INI"_s);
    if (p.PortaComunicacao.isEmpty())
        return false;
    if (!PortaSerialDisponivel(p.PortaComunicacao)) {
        messages().warning(portaIndisponivel(p.PortaComunicacao), captionAdvertencia());
        return false;
    }
    // A failure here (the port taken between the check and the open) is not told again.
    if (!porta.open(QIODevice::ReadWrite)) {
        porta.close();
        return false;
    }
    // Drops bytes already waiting, so that the first reading does not begin with leftovers from
    // before the opening.
    porta.clear(QSerialPort::AllDirections);
    return true;
}

// Starts the connection and returns without waiting for it. Just the failures known at once are
// told here: no address, port 0, or a socket already back in the unconnected state with an error.
// A refusal that arrives later is seen by VerificarConexaoBalancaIP.
void abrirTcp(QTcpSocket& socket, const TParametrizacaoPeriferico& p) {
    const quint16 port = PortaTcpBalanca(p);
    socket.abort();
    socket.close();
    Pausa(250);
    // Kept on the socket for the connection check, which must name the scale's address
    // even after a refused connection has cleared the peer.
    socket.setProperty(hostProperty, p.balancaIP.trimmed());
    // Both properties are set before the address and port are examined, so the later check names
    // the current values even when no connection was attempted.
    socket.setProperty(portProperty, port);
    QString causa;
    if (p.balancaIP.trimmed().isEmpty())
        causa = u"Endereço da balança não informado."_s;
    else if (port == 0)
        causa = u"Porta TCP da balança não informada ou inválida."_s;
    else {
        socket.connectToHost(p.balancaIP.trimmed(), port);
        if (socket.state() == QAbstractSocket::UnconnectedState &&
            socket.error() != QAbstractSocket::UnknownSocketError)
            causa = socket.errorString();
    }
    if (!causa.isEmpty())
        messages().warning(u"Não foi possível abrir a porta de comunicação"_s + u' ' + u'"' + p.balancaIP +
                               u':' + QString::number(port) + u'\r' + causa,
                           captionAdvertencia());
}

} // namespace

// Returns the folder path with a trailing slash and creates the folder when needed. The path comes
// back even if creation fails, so a caller cannot take it as proof that the folder exists.
QString PastaTemporaria() {
    // A folder of the user's own: on a machine several people use (a terminal server)
    // one user's port settings never reach another's.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.cache"_s;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString folder = base + u"CORVANTA/"_s;
    // Runs on each call, so a folder that already existed is also narrowed to its owner.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Waits about the given time while the event loop keeps running; zero or a negative value returns
// at once. Timers still fire during the wait, so a caller's objects can be touched by timer slots
// before it returns.
void Pausa(int ms) {
    if (ms <= 0)
        return;
    // Without an application object there is no event loop to run, so the thread simply sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    // Neither user input nor socket notifiers: no reading slot of any screen (serial
    // line or TCP client) runs inside a pause; painting and timers go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

// Turns a Windows style name into the Linux device, counting from zero: "COM3" gives "/dev/ttyS2".
// The match ignores case and takes one to three digits. Anything else, "COM0" included, comes back
// trimmed but otherwise unchanged.
QString DispositivoPortaSerial(const QString& nome) {
    const QString n = nome.trimmed();
    static const QRegularExpression com(u"^COM([0-9]{1,3})$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(n);
    if (m.hasMatch()) {
        const int number = m.captured(1).toInt();
        if (number >= 1)
            return u"/dev/ttyS"_s + QString::number(number - 1);
    }
    return n;
}

// Compares devices rather than spellings. QSerialPort reports its name without the "/dev/" prefix,
// so "COM3", "ttyS2" and "/dev/ttyS2" must all count as one port. Two blank names are also equal.
bool MesmaPortaSerial(const QString& a, const QString& b) {
    auto device = [](const QString& name) {
        const QString d = DispositivoPortaSerial(name);
        return d.startsWith(QLatin1Char('/')) || d.isEmpty() ? d : u"/dev/"_s + d;
    };
    return device(a) == device(b);
}

// The order matters, because detection stops at the first port that answers: COM1 to COM20 first,
// then the USB adapters found now, sorted by name.
QStringList CandidatosPortaSerial() {
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << u"COM"_s + QString::number(i);
    QDir dev(u"/dev"_s);
    // Device nodes are neither regular files nor folders, so QDir lists them only with the System
    // filter.
    QStringList usb = dev.entryList({u"ttyUSB*"_s, u"ttyACM*"_s}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : std::as_const(usb))
        names << u"/dev/"_s + name;
    return names;
}

// True means an open serial port. A TCP socket gives false even when the connection is under way,
// so for sockets the result must come from VerificarConexaoBalancaIP.
bool AbrirPortaPeriferico(QObject* componente, const TParametrizacaoPeriferico& parametros) {
    PastaTemporaria();
    // Closing first is needed for reopening the same port: the availability probe opens the device
    // with a second QSerialPort, which fails while this one still holds it.
    FecharPortaPeriferico(componente);
    if (auto* serial = qobject_cast<QSerialPort*>(componente))
        return abrirSerial(*serial, parametros);
    if (auto* socket = qobject_cast<QTcpSocket*>(componente)) {
        abrirTcp(*socket, parametros);
        return false;
    }
    messages().warning(u"Dispositivo desconhecido."_s + u'\r' + u"Entre em contato com o suporte técnico!"_s,
                       captionAdvertencia());
    return false;
}

void FecharPortaPeriferico(QObject* componente) {
    if (auto* serial = qobject_cast<QSerialPort*>(componente)) {
        // A port that is not open leaves the INI file alone, so settings that were never in use do
        // not replace the stored ones.
        if (!serial->isOpen())
            return;
        // Saved before the close, while the port still carries the settings it was working with.
        SalvarConfiguracaoPorta(*serial, QString(), u"PORT.INI"_s);
        serial->clear(QSerialPort::AllDirections);
        serial->close();
        return;
    }
    if (auto* socket = qobject_cast<QTcpSocket*>(componente)) {
        if (socket->state() == QAbstractSocket::UnconnectedState && !socket->isOpen())
            return;
        socket->abort();
        socket->close();
    }
}

void SalvarConfiguracaoPorta(QSerialPort& porta, const QString& pasta, const QString& arquivo) {
    QSettings ini(iniPath(pasta, arquivo), QSettings::IniFormat);
    ini.beginGroup(portIniSection);
    ini.setValue(u"Port"_s, porta.portName());
    ini.setValue(u"BaudRate"_s, porta.baudRate());
    ini.setValue(u"DataBits"_s, static_cast<int>(porta.dataBits()));
    ini.setValue(u"StopBits"_s, stopBitsText(porta.stopBits()));
    ini.setValue(u"Parity"_s, parityText(porta.parity()));
    ini.setValue(u"FlowControl"_s, flowText(porta.flowControl()));
    ini.endGroup();
    // Writes the file now, so a load that follows directly finds the new values.
    ini.sync();
}

// Returns false and leaves the port untouched when the file does not exist. Otherwise each entry
// is applied on its own, and a missing or unreadable one keeps the port's present setting, so true
// does not mean that every value was taken.
bool CarregarConfiguracaoPorta(QSerialPort& porta, const QString& pasta, const QString& arquivo) {
    const QString path = iniPath(pasta, arquivo);
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(portIniSection);
    const QString name = ini.value(u"Port"_s).toString();
    if (!name.isEmpty())
        porta.setPortName(name);
    bool ok = false;
    const int baud = ini.value(u"BaudRate"_s).toInt(&ok);
    if (ok && baud > 0)
        porta.setBaudRate(baud);
    const int data = ini.value(u"DataBits"_s).toInt(&ok);
    if (ok && data >= 5 && data <= 8)
        porta.setDataBits(static_cast<QSerialPort::DataBits>(data));
    // Text other than "1" selects two stop bits, so a stored "1.5" is loaded as two, the same
    // choice applyStationSettings makes.
    const QString stop = ini.value(u"StopBits"_s).toString();
    if (stop == u"1"_s)
        porta.setStopBits(QSerialPort::OneStop);
    else if (!stop.isEmpty())
        porta.setStopBits(QSerialPort::TwoStop);
    const QString parity = ini.value(u"Parity"_s).toString();
    // Looks the word up through parityText, which keeps reading and writing in step. The
    // comparison is case-sensitive, and an unknown word matches nothing.
    for (auto value : {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity,
                       QSerialPort::MarkParity, QSerialPort::SpaceParity})
        if (parity == parityText(value))
            porta.setParity(value);
    const QString flow = ini.value(u"FlowControl"_s).toString();
    for (auto value :
         {QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl})
        if (flow == flowText(value))
            porta.setFlowControl(value);
    return true;
}

// Tests by really opening the device for reading and writing, then releasing it. A port already
// held, even by this program, counts as unavailable, and a blank name is refused without a try.
bool PortaSerialDisponivel(const QString& nome) {
    const QString device = DispositivoPortaSerial(nome);
    if (device.isEmpty())
        return false;
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

// Gives a connection started by abrirTcp about 600 ms to complete, then warns and returns false if
// the socket is not connected.
bool VerificarConexaoBalancaIP(QTcpSocket& socket) {
    Pausa(300);
    // Pausa holds back socket notifiers, so the connection's progress is handled here, between the
    // waits. The second round picks up a step that could only start after the first, such as
    // connecting once the host name is resolved.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Pausa(300);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    const QVariant host = socket.property(hostProperty);
    // The peer name and port serve as a fallback for a socket that did not pass through abrirTcp.
    const QString nome = host.isValid() ? host.toString() : socket.peerName();
    const QVariant port = socket.property(portProperty);
    const uint numero = port.isValid() ? port.toUInt() : socket.peerPort();
    messages().warning(u"Porta de Comunicação parametrizada"_s + u' ' + u'"' + nome + u':' +
                           QString::number(numero) + u'"' + u' ' + u"não existe ou está indisponível."_s,
                       captionAdvertencia());
    return false;
}

// Listens on one port for at least 31 x 4 = 124 ms and returns the first bytes that arrive, up to
// 1024, or an empty text when the port cannot be opened or stays silent. The bytes may be part of
// a reading, so they show that something is sending, not what it weighs. After a successful open
// the port stays open under the tried name.
QString LerPortaSerial(QSerialPort& porta, const QString& nome) {
    // The probe reads the port itself: a reader connected to the port's signals must
    // not run inside the waits and take what the scale sends.
    const QSignalBlocker semSinais(porta);
    porta.close();
    porta.setPortName(DispositivoPortaSerial(nome));
    if (!porta.open(QIODevice::ReadWrite))
        return QString();
    for (int i = 0; i < 31; ++i) {
        Pausa(4);
        // Needed because Pausa lets no notifier run: without this call the port's buffer would
        // stay empty and read would find nothing.
        porta.waitForReadyRead(0); // takes what the line holds now, without waiting
        const QByteArray data = porta.read(1024);
        if (!data.isEmpty())
            return QString::fromLatin1(data);
    }
    return QString();
}

// Runs only when the record asks for detection with the value 1. The current port is tried first,
// then the candidates in order, and any bytes received count as the scale. On success the port is
// left open on the one that answered.
void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, QSerialPort& porta,
                                const QStringList& candidatos) {
    if (parametros.detectar_porta_serial != 1)
        return;
    // Copied before probing, since LerPortaSerial renames the port on each try and the loop still
    // needs the original name.
    const QString atual = porta.portName();
    if (!LerPortaSerial(porta, atual).isEmpty())
        return;
    for (const QString& nome : candidatos) {
        if (MesmaPortaSerial(nome, atual))
            continue; // just found silent
        if (LerPortaSerial(porta, nome).isEmpty())
            continue;
        // The database is written only when the port found differs from the record as a device, so
        // "COM3" against "/dev/ttyS2" causes no update.
        if (!MesmaPortaSerial(nome, parametros.PortaComunicacao))
            GravarPortaSerialBalanca(parametros, nome);
        return;
    }
    messages().warning(u"Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                       u"Estação de Trabalho!!"_s);
}

// Stores the name as the candidate list spells it, "COM3" rather than its device path. A blank
// name is ignored, so it never replaces the stored port.
void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta) {
    if (porta.trimmed().isEmpty())
        return;
    Query q(Data_Base());
    q.sql(u"SELECT zelta_pcp_pkg_parametro_balanca_item_setar_porta_serial_balanca("
          u":p_id_parametro_balanca_item, :p_porta) FROM dual"_s);
    q.bind(u"p_id_parametro_balanca_item"_s, parametros.id_parametro_balanca_item.toDouble());
    q.bind(u"p_porta"_s, porta);
    q.exec();
}

// A result of 0 is what abrirTcp treats as no usable port, and it then warns instead of
// connecting.
quint16 PortaTcpBalanca(const TParametrizacaoPeriferico& parametros) {
    return static_cast<quint16>(parametros.balancaIpPorta);
}

} // namespace zelta
