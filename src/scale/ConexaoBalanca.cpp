#include "scale/ConexaoBalanca.h"

#include "framework/Guard.h"
#include "framework/Messages.h"
#include "scale/Rotinas.h"

#include <QPointer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

const QString portIni = u"PORT.INI"_s;

// Marks a connection busy inside a port routine, also when the routine throws.
class Ocupada {
public:
    explicit Ocupada(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Ocupada() { flag_ = previous_; }
    Ocupada(const Ocupada&) = delete;
    Ocupada& operator=(const Ocupada&) = delete;

private:
    bool& flag_;
    bool previous_;
};

QString portaIndisponivel(const QString& nome) {
    return u"Porta de Comunicação parametrizada"_s + u' ' + u'"' + nome + u'"' + u' ' +
           u"não existe ou está indisponível."_s;
}

// The device a port is on, as a name the port routines take back.  QSerialPort answers a
// device outside /dev with a cut name, so the name asked for is kept while the port is
// still on it (detection may have moved it to another device).
QString nomeDispositivo(const QSerialPort& porta, const QString& pedido) {
    QSerialPort igual;
    igual.setPortName(DispositivoPortaSerial(pedido));
    return igual.portName() == porta.portName() ? pedido : porta.portName();
}

// A network scale whose cable is pulled sends nothing more, not even a close: the
// connection would look alive for hours.  Keep-alive probes every few seconds find a
// peer that no longer answers (a scale that is on but idle still answers them).
void manterVivo(QTcpSocket& socket) {
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return;
    const int idle = 5, interval = 2, count = 3; // about 11 s to notice
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
}

} // namespace

PadroesPortaBalanca PadroesPortaBalanca::de(TelaPesagem tela) {
    PadroesPortaBalanca p;
    if (tela == TelaPesagem::Lote) {
        p.porta = u"COM2"_s;
        p.baud = 9600;
        p.fluxo = QSerialPort::HardwareControl;
        p.dtr = false;
        p.rts = false;
        p.limiteQuadro = FrameSplitter::LimitePadrao;
    } else {
        p.porta = u"COM1"_s;
        p.baud = 2400;
        p.fluxo = QSerialPort::NoFlowControl;
        p.dtr = false;
        p.rts = false;
        p.limiteQuadro = 1000;
    }
    return p;
}

ConexaoBalanca::ConexaoBalanca(const TParametrizacaoPeriferico& parametro, TelaPesagem tela, QObject* parent)
    : QObject(parent), parametro_(parametro), tela_(tela), padroes_(PadroesPortaBalanca::de(tela)),
      leitor_(tela) {
    serial_.setPortName(DispositivoPortaSerial(padroes_.porta));
    serial_.setBaudRate(padroes_.baud);
    serial_.setDataBits(padroes_.dados);
    serial_.setParity(padroes_.paridade);
    serial_.setStopBits(padroes_.parada);
    serial_.setFlowControl(padroes_.fluxo);
    ConfigurarFrameSplitter(splitter_, parametro_, padroes_.limiteQuadro);
    leitor_.ConfigurarBalanca(parametro_);

    ritmo_.setTimerType(Qt::PreciseTimer);
    ritmo_.setInterval(LeituraBalanca::TempoEspera(parametro_));
    novaTentativa_.setInterval(IntervaloNovaTentativa);

    connect(&ritmo_, &QTimer::timeout, this, [this] { guard([this] { tratarProxima(); }); });
    connect(&novaTentativa_, &QTimer::timeout, this, [this] { guard([this] { novaTentativa(); }); });
    connectGuarded(&serial_, &QSerialPort::readyRead, this, [this] {
        // Inside a port routine the routine reads the port itself.
        if (ocupada_ || estado_ != EstadoConexaoBalanca::Lendo)
            return;
        splitter_.feed(serial_.readAll(), [this](const QString& quadro) { receberLeitura(quadro); });
    });
    connectGuarded(&serial_, &QSerialPort::errorOccurred, this,
                   [this](QSerialPort::SerialPortError erro) { aoErroSerial(erro); });
    connectGuarded(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (ocupada_ || estado_ != EstadoConexaoBalanca::Lendo)
            return;
        const QByteArray chegada = socket_.readAll();
        // TCP is a stream: one arrival may hold several frames, a piece of one, or a
        // frame cut short before a good one.  The model route's frames have their start
        // and end characters, so they are cut like the serial line's; the generic reader
        // takes each arrival as one reading.
        if (parametro_.TipoRotinaBalanca != u"G"_s)
            splitter_.feed(chegada, [this](const QString& quadro) { receberLeitura(quadro); });
        else
            receberLeitura(QString::fromLatin1(chegada));
    });
    connectGuarded(&socket_, &QTcpSocket::connected, this, [this] {
        if (ocupada_)
            return; // abrir() decides
        if (estado_ == EstadoConexaoBalanca::Ausente || estado_ == EstadoConexaoBalanca::Conectando) {
            novaTentativa_.stop();
            avisouAusencia_ = false;
            socket_.readAll(); // what queued before this moment is stale
            manterVivo(socket_);
            setEstado(EstadoConexaoBalanca::Lendo);
        }
    });
    // Socket errors raise nothing and show nothing; a lost peer is told once (perdeu).
    connectGuarded(&socket_, &QTcpSocket::disconnected, this, [this] { aoDesconectarTcp(); });
    connectGuarded(&socket_, &QTcpSocket::errorOccurred, this, [this] { aoDesconectarTcp(); });
}

ConexaoBalanca::~ConexaoBalanca() {
    guard([this] { fechar(); });
}

bool ConexaoBalanca::usaPortaSerial() const {
    if (parametro_.balancaComunicacao != u"S"_s)
        return false;
    return tela_ == TelaPesagem::Caminhao ? parametro_.TerminalSemPortaSerial == 0
                                          : parametro_.TerminalSemPortaSerial != 1;
}

bool ConexaoBalanca::usaTcp() const {
    return parametro_.balancaComunicacao == u"I"_s;
}

bool ConexaoBalanca::descartaLeituras() const {
    return descartar_ || (tela_ == TelaPesagem::Lote && parametro_.TerminalSemPortaSerial == 1);
}

void ConexaoBalanca::setEstado(EstadoConexaoBalanca estado) {
    if (estado != EstadoConexaoBalanca::Ausente)
        tentativas_ = 0;
    if (estado_ == estado)
        return;
    estado_ = estado;
    emit estadoAlterado(estado);
}

QString ConexaoBalanca::portaAlvo() const {
    if (!portaLida_.isEmpty())
        return portaLida_;
    if (!portaAssumida_.isEmpty())
        return portaAssumida_;
    return parametro_.PortaComunicacao;
}

bool ConexaoBalanca::abrirSerial(const QString& nome, bool avisar) {
    if (!avisar && !PortaSerialDisponivel(nome))
        return false;
    TParametrizacaoPeriferico p = parametro_;
    p.PortaComunicacao = nome;
    AbrirPortaPeriferico(&serial_, p);
    return serial_.isOpen();
}

bool ConexaoBalanca::abrir() {
    if (estado_ == EstadoConexaoBalanca::Cedida)
        return false; // the port is with another screen until it is given back
    Ocupada ocupada(ocupada_);
    novaTentativa_.stop();
    ritmo_.stop();
    fila_.limpar();
    splitter_.clear();
    avisouAusencia_ = false;
    zerarNumero();

    if (usaPortaSerial()) {
        portaLida_.clear();
        const QString nome = portaAssumida_.isEmpty() ? parametro_.PortaComunicacao : portaAssumida_;
        abrirSerial(nome, true);
        // The truck screens look for the scale when the station asks for it; the probe
        // reads the port itself, so no reading slot takes its data meanwhile.
        if (tela_ == TelaPesagem::Caminhao && !nome.isEmpty())
            DetectarPortaSerialBalanca(parametro_, serial_);
        if (serial_.isOpen()) {
            portaLida_ = nomeDispositivo(serial_, nome);
            serial_.clear(QSerialPort::AllDirections);
            splitter_.clear();
            setEstado(EstadoConexaoBalanca::Lendo);
            return true;
        }
        if (nome.isEmpty()) {
            setEstado(EstadoConexaoBalanca::Fechada);
            return false;
        }
        // Told already by the port routines; keep trying quietly.
        avisouAusencia_ = true;
        setEstado(EstadoConexaoBalanca::Ausente);
        novaTentativa_.start();
        return false;
    }
    if (usaTcp()) {
        setEstado(EstadoConexaoBalanca::Conectando);
        AbrirPortaPeriferico(&socket_, parametro_);
        if (VerificarConexaoBalancaIP(socket_)) {
            socket_.readAll();
            manterVivo(socket_);
            setEstado(EstadoConexaoBalanca::Lendo);
            return true;
        }
        avisouAusencia_ = true;
        setEstado(EstadoConexaoBalanca::Ausente);
        novaTentativa_.start();
        return false;
    }
    setEstado(EstadoConexaoBalanca::Fechada);
    return false;
}

void ConexaoBalanca::fechar(bool salvarConfiguracao) {
    {
        Ocupada ocupada(ocupada_);
        novaTentativa_.stop();
        ritmo_.stop();
        fila_.limpar();
        splitter_.clear();
        if (salvarConfiguracao) {
            FecharPortaPeriferico(&serial_);
            FecharPortaPeriferico(&socket_);
        } else {
            serial_.close();
            socket_.abort();
        }
        tomadora_ = nullptr;
        setEstado(EstadoConexaoBalanca::Fechada);
    }
    if (dona_) {
        QPointer<ConexaoBalanca> dona = dona_;
        dona_ = nullptr;
        portaAssumida_.clear();
        dona->retomar();
    }
}

void ConexaoBalanca::reconfigurarPorta(const std::function<void(QSerialPort&)>& configurar,
                                       bool reaplicarEstacao) {
    if (!usaPortaSerial() || estado_ == EstadoConexaoBalanca::Cedida)
        return;
    Ocupada ocupada(ocupada_);
    novaTentativa_.stop();
    ritmo_.stop();
    fila_.limpar();
    splitter_.clear();
    if (serial_.isOpen())
        serial_.close();
    if (configurar)
        configurar(serial_);
    if (reaplicarEstacao) {
        abrirSerial(portaAlvo(), true);
    } else {
        SalvarConfiguracaoPorta(serial_, QString(), portIni);
        if (serial_.open(QIODevice::ReadWrite))
            serial_.clear(QSerialPort::AllDirections);
    }
    if (serial_.isOpen()) {
        portaLida_ = nomeDispositivo(serial_, portaAlvo());
        avisouAusencia_ = false;
        setEstado(EstadoConexaoBalanca::Lendo);
    } else {
        messages().warning(portaIndisponivel(serial_.portName()), captionAdvertencia());
        avisouAusencia_ = true;
        setEstado(EstadoConexaoBalanca::Ausente);
        novaTentativa_.start();
    }
}

void ConexaoBalanca::assumir(ConexaoBalanca& dona) {
    if (&dona == this || !usaPortaSerial() || !dona.usaPortaSerial())
        return;
    if (dona.estado_ != EstadoConexaoBalanca::Lendo && dona.estado_ != EstadoConexaoBalanca::Ausente)
        return;
    portaAssumida_ = dona.portaAlvo();
    dona.ceder();
    dona.tomadora_ = this;
    dona_ = &dona;
}

void ConexaoBalanca::ceder() {
    Ocupada ocupada(ocupada_);
    novaTentativa_.stop();
    ritmo_.stop();
    fila_.limpar();
    splitter_.clear();
    if (serial_.isOpen()) {
        // Stored even when the close that follows fails; a failure to store is ignored.
        SalvarConfiguracaoPorta(serial_, QString(), portIni);
        serial_.clear(QSerialPort::AllDirections);
        serial_.close();
    }
    setEstado(EstadoConexaoBalanca::Cedida);
}

void ConexaoBalanca::devolver() {
    if (dona_)
        fechar();
}

void ConexaoBalanca::retomar() {
    if (estado_ != EstadoConexaoBalanca::Cedida)
        return;
    tomadora_ = nullptr;
    // A fresh reader: nothing read before the hand-over counts towards stability.
    FormatoNumerico formato = leitor_.formatoNumerico();
    leitor_ = LeituraBalanca(tela_);
    leitor_.setFormatoNumerico(formato);
    leitor_.ConfigurarBalanca(parametro_);
    zerarNumero();
    Ocupada ocupada(ocupada_);
    fila_.limpar();
    splitter_.clear();
    avisouAusencia_ = false;
    if (abrirSerial(portaAlvo(), true)) {
        serial_.clear(QSerialPort::AllDirections);
        setEstado(EstadoConexaoBalanca::Lendo);
        return;
    }
    avisouAusencia_ = true; // the port routine told it
    setEstado(EstadoConexaoBalanca::Ausente);
    novaTentativa_.start();
}

void ConexaoBalanca::zerarNumero() {
    numero_ = 0;
    momentoNumero_ = QDateTime();
    relogioNumero_.invalidate();
    emit numeroZerado();
}

qint64 ConexaoBalanca::idadeNumeroMs() const {
    return relogioNumero_.isValid() ? relogioNumero_.elapsed() : -1;
}

QString ConexaoBalanca::textoIdadeNumero() const {
    const qint64 ms = idadeNumeroMs();
    if (ms < 0)
        return QString();
    return u"estável há "_s + QString::number(ms / 1000) + u" s"_s;
}

void ConexaoBalanca::receberLeitura(const QString& leitura) {
    if (descartaLeituras())
        return;
    if (LeituraBalanca::TempoEspera(parametro_) == 0) {
        tratar(leitura);
        return;
    }
    fila_.enfileirar(leitura);
    if (!ritmo_.isActive())
        ritmo_.start();
}

void ConexaoBalanca::tratarProxima() {
    if (ocupada_)
        return;
    if (fila_.vazia()) {
        ritmo_.stop();
        return;
    }
    tratar(fila_.retirar());
}

void ConexaoBalanca::tratar(const QString& leitura) {
    if (descartaLeituras())
        return;
    const LeituraPeso r = leitor_.ProcessarLeituraBalanca(parametro_, leitura);
    if (r.exibir && r.estavel) {
        numero_ = r.peso;
        momentoNumero_ = QDateTime::currentDateTime();
        relogioNumero_.start();
        // What waits behind a stable weight is old news.
        fila_.limpar();
        splitter_.clear();
        if (serial_.isOpen())
            serial_.clear(QSerialPort::AllDirections);
    }
    if (r.exibir)
        textoExibido_ = r.texto;
    emit leituraTratada(r, leitura);
    if (r.exibir)
        emit pesoExibido(r.texto, r.estavel);
    if (r.exibir && r.estavel)
        emit numeroAlterado(numero_);
}

void ConexaoBalanca::aoErroSerial(QSerialPort::SerialPortError erro) {
    if (ocupada_ || erro == QSerialPort::NoError)
        return;
    if (erro == QSerialPort::ResourceError || erro == QSerialPort::ReadError) {
        if (estado_ == EstadoConexaoBalanca::Lendo)
            perdeu();
        return;
    }
    serial_.clearError();
}

void ConexaoBalanca::aoDesconectarTcp() {
    if (ocupada_ || !usaTcp())
        return;
    if (estado_ == EstadoConexaoBalanca::Lendo && socket_.state() != QAbstractSocket::ConnectedState)
        perdeu();
}

void ConexaoBalanca::perdeu() {
    setEstado(EstadoConexaoBalanca::Ausente);
    QString nome;
    {
        // Closing a port raises its own signals; they find the connection busy.
        Ocupada ocupada(ocupada_);
        ritmo_.stop();
        fila_.limpar();
        splitter_.clear();
        if (usaTcp()) {
            nome = parametro_.balancaIP.trimmed() + u':' + QString::number(PortaTcpBalanca(parametro_));
            socket_.abort();
        } else {
            nome = parametro_.PortaComunicacao;
            if (!portaLida_.isEmpty() && !MesmaPortaSerial(portaLida_, parametro_.PortaComunicacao))
                nome = portaLida_;
            serial_.clear(QSerialPort::AllDirections);
            serial_.close();
        }
    }
    novaTentativa_.start();
    if (avisouAusencia_)
        return;
    avisouAusencia_ = true;
    // Told after the port's own signal has returned: a modal box must not run inside it.
    QMetaObject::invokeMethod(
        this,
        [texto = portaIndisponivel(nome)] {
            guard([&] { messages().warning(texto, captionAdvertencia()); });
        },
        Qt::QueuedConnection);
}

void ConexaoBalanca::novaTentativa() {
    if (estado_ != EstadoConexaoBalanca::Ausente || ocupada_)
        return;
    ++tentativas_;
    if (usaTcp()) {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            return;
        socket_.abort();
        const quint16 porta = PortaTcpBalanca(parametro_);
        if (!parametro_.balancaIP.trimmed().isEmpty() && porta != 0)
            socket_.connectToHost(parametro_.balancaIP.trimmed(), porta); // connected() resumes
        return;
    }
    if (!usaPortaSerial())
        return;
    Ocupada ocupada(ocupada_);
    const QString nome = portaAlvo();
    if (!abrirSerial(nome, false))
        return;
    novaTentativa_.stop();
    portaLida_ = nome;
    serial_.clear(QSerialPort::AllDirections);
    splitter_.clear();
    avisouAusencia_ = false;
    setEstado(EstadoConexaoBalanca::Lendo);
}

QString ConexaoBalanca::descricao() const {
    if (usaTcp())
        return u"TCP %1:%2"_s.arg(parametro_.balancaIP).arg(PortaTcpBalanca(parametro_));
    return u"serial %1 (%2), %3 baud"_s
        .arg(parametro_.PortaComunicacao, DispositivoPortaSerial(parametro_.PortaComunicacao))
        .arg(parametro_.BitsSegundos);
}

} // namespace zelta
