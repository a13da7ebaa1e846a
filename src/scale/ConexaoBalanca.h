#pragma once
// The scale connection of one weighing screen: everything between the station's scale
// and the weight a screen shows and takes.  Each weighing screen (truck weighing dialog,
// receiving entry, lot weighing) owns one ConexaoBalanca and keeps no port code of its own.
//
// It owns
// - the station record it was opened for (a copy of the receiving list's
//   parametroPeriferico; the list may reload its own at any time);
// - the port the record names: a serial port (balancaComunicacao "S") or a TCP client
//   ("I"), opened and closed through AbrirPortaPeriferico / FecharPortaPeriferico;
// - the frame splitter (the station's start and stop characters, the screen's buffer
//   limit): it cuts the serial line, and the TCP stream of a model-route scale (TOLEDO,
//   LIDER); for the generic reader a TCP arrival is one reading as received;
// - the queue of readings, handed to the reader one per TempoEspera milliseconds by a
//   timer (never a blocking sleep); a stable weight clears the queue, the splitter and
//   the port's buffers;
// - the reader (LeituraBalanca for the screen kind: model route or generic reader);
// - the last stable weight Numero, with the moment it was read.
//
// Typical use by a screen:
//
//   conexao_ = new ConexaoBalanca(F_RecebimentoGado->parametroPeriferico, TelaPesagem::Caminhao, this);
//   connect(conexao_, &ConexaoBalanca::pesoExibido, this, [this](const QString& t, bool estavel) {
//       lblPesoBruto->setText(t); pintar(estavel); });
//   conexao_->abrir();                 // FormShow: ConfigurarBalanca, open, detect / check
//   ... W := conexao_->Numero() ...     // b_PesoBrutoClick, b_TaraClick
//   conexao_->fechar();                // FormClose
//
// The lot weighing takes the entry's serial port over while it is open:
//
//   lote.assumir(entrada);   // the entry stops reading and closes its serial port
//   lote.abrir();
//   ...
//   lote.fechar();           // gives the port back: the entry reads again, its Numero is 0
//
// A scale that goes away (serial device removed, TCP peer closed, or a network scale
// that stops answering keep-alive probes: about 11 s after its cable is pulled) is told
// once with the port messages, Numero is kept, and the connection retries every
// IntervaloNovaTentativa milliseconds (a timer, no busy loop) until the port opens
// again; reading then resumes.
//
// All of it runs on the UI thread.  Slots run through the guard: nothing thrown reaches
// the event loop.

#include "scale/FrameSplitter.h"
#include "scale/LeituraBalanca.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace zelta {

/// The port settings a weighing screen's components have before the station's settings
/// are applied.  They stay in force where the station names a baud rate or data bits
/// outside the supported lists, and where no station settings apply.
struct PadroesPortaBalanca {
    QString porta;                                        // "COM1" truck screens, "COM2" lot weighing
    qint32 baud = 2400;                                   // 2400 truck screens, 9600 lot weighing
    QSerialPort::DataBits dados = QSerialPort::Data8;     // 8
    QSerialPort::Parity paridade = QSerialPort::NoParity; // none
    QSerialPort::StopBits parada = QSerialPort::OneStop;  // 1
    /// Truck screens: no handshake, DTR and RTS off.  Lot weighing: hardware handshake
    /// (CTS output flow, RTS handshake), DTR off.
    QSerialPort::FlowControl fluxo = QSerialPort::NoFlowControl;
    bool dtr = false;
    bool rts = false; // only where the flow is not hardware (the handshake drives RTS)
    /// Buffer limit of the frame splitter: 1000 on the truck screens, the splitter's
    /// default on the lot weighing.
    qsizetype limiteQuadro = 1000;

    static PadroesPortaBalanca de(TelaPesagem tela);
};

/// Where a connection stands.
enum class EstadoConexaoBalanca {
    Fechada,    // not opened, closed, or nothing to open for this station
    Lendo,      // the port is open (TCP: connected) and readings are handled
    Conectando, // TCP: connecting
    Ausente,    // the scale went away; retrying with a pause until it comes back
    Cedida,     // the serial port was handed over to another screen (lot weighing)
};

class ConexaoBalanca : public QObject {
    Q_OBJECT
public:
    /// Pause between attempts to reopen a scale that went away (default).
    static constexpr int IntervaloNovaTentativa = 2000;

    /// A connection for a screen kind, on a copy of the station record.  Nothing is
    /// opened yet; the port components get the screen's defaults and the reader is
    /// configured (ConfigurarBalanca) as a screen does when it is shown.
    ConexaoBalanca(const TParametrizacaoPeriferico& parametro, TelaPesagem tela, QObject* parent = nullptr);
    /// Closes the port (giving a taken-over port back first).
    ~ConexaoBalanca() override;

    ConexaoBalanca(const ConexaoBalanca&) = delete;
    ConexaoBalanca& operator=(const ConexaoBalanca&) = delete;

    const TParametrizacaoPeriferico& parametro() const { return parametro_; }
    TelaPesagem tela() const { return tela_; }
    const PadroesPortaBalanca& padroes() const { return padroes_; }

    // --- opening and closing -------------------------------------------------------------

    /// Opens the scale as a screen does when it is shown.  Serial ("S") when the station
    /// allows it (truck screens: TerminalSemPortaSerial = 0; lot weighing: not 1):
    /// AbrirPortaPeriferico, then on the truck screens DetectarPortaSerialBalanca, which
    /// reads the port itself (no reading slot runs while it probes).  TCP ("I"):
    /// AbrirPortaPeriferico and VerificarConexaoBalancaIP.  Problems are told with the
    /// port messages.  Numero restarts at 0.  Answers whether readings now arrive (the
    /// serial port is open or the TCP client connected).
    bool abrir();
    /// Whether abrir() has a port to open for this station and screen.
    bool usaPortaSerial() const;
    bool usaTcp() const;

    /// Closes the port: FecharPortaPeriferico (serial settings stored in PORT.INI) when
    /// `salvarConfiguracao`, else a plain close (the truck weighing dialog).  Stops
    /// retrying, drops queued readings, and gives a taken-over port back.
    void fechar(bool salvarConfiguracao = true);

    /// The port setup button: closes the serial port, lets `configurar` change its
    /// settings (the setup dialog), then either stores them in PORT.INI and opens the
    /// port with them (receiving entry, lot weighing), or, with `reaplicarEstacao`, opens
    /// it again with the station's settings (truck weighing dialog).  Nothing for TCP or
    /// while the port is handed over.
    void reconfigurarPorta(const std::function<void(QSerialPort&)>& configurar,
                           bool reaplicarEstacao = false);

    EstadoConexaoBalanca estado() const { return estado_; }
    bool lendo() const { return estado_ == EstadoConexaoBalanca::Lendo; }

    /// Pause between attempts to reopen a scale that went away.
    void setIntervaloNovaTentativa(int ms) {
        novaTentativa_.setInterval(ms > 0 ? ms : IntervaloNovaTentativa);
    }
    int intervaloNovaTentativa() const { return novaTentativa_.interval(); }
    /// Attempts made since the scale went away (0 while it reads).
    int tentativas() const { return tentativas_; }

    // --- hand-over between screens -------------------------------------------------------

    /// The lot weighing takes the serial port of the receiving entry: when `dona` reads
    /// a serial scale, its settings are stored (PORT.INI), its port cleared and closed and
    /// it stops reading (estado Cedida) until this connection gives it back.  Call before
    /// abrir().  Nothing for a TCP scale (one client per screen).
    void assumir(ConexaoBalanca& dona);
    /// Gives a taken-over port back (fechar() does it too): this connection closes its
    /// serial port, and the owner opens its port again and reads with Numero at 0, so
    /// the next weight it takes is a new stable reading.
    void devolver();
    /// The connection this one took its port from, if any.
    ConexaoBalanca* dona() const { return dona_; }

    // --- the weight ----------------------------------------------------------------------

    /// The last stable weight: 0 after abrir() and after a port is given back; kept while
    /// later readings are unstable and while the scale is away.
    double Numero() const { return numero_; }
    /// When Numero was last set by a stable reading (null while none since opening).
    QDateTime momentoNumero() const { return momentoNumero_; }
    /// Milliseconds since Numero was last set by a stable reading, -1 while none.
    qint64 idadeNumeroMs() const;
    /// "estável há N s" for a display, empty while no stable weight was read.
    QString textoIdadeNumero() const;
    /// The text of the last displayed reading.
    QString textoExibido() const { return textoExibido_; }

    /// Readings are dropped (still received and discarded): the lot weighing's Manual
    /// box.  The lot weighing also drops them on a station marked without serial port.
    void setDescartarLeituras(bool descartar) { descartar_ = descartar; }
    bool descartaLeituras() const;

    /// Hands one reading (a frame of the serial line, or a TCP arrival) to the queue, as
    /// the port does.  For tools and tests that feed readings without a port.
    void receberLeitura(const QString& leitura);
    /// Readings waiting for their TempoEspera turn.
    qsizetype leiturasPendentes() const { return fila_.quantidade(); }

    /// The reader (model route / generic reader state) of this screen.
    LeituraBalanca& leitor() { return leitor_; }

    /// The port components, for the setup dialog and for checks.
    QSerialPort& portaSerial() { return serial_; }
    QTcpSocket& socket() { return socket_; }
    /// A one-line description of the port ("serial COM1 (/dev/ttyS0), 9600 baud", "TCP host:port").
    QString descricao() const;

signals:
    /// Every reading handled (after its TempoEspera turn), with what it gave.
    void leituraTratada(const zelta::LeituraPeso& leitura, const QString& texto);
    /// The display changes: the weight text and whether it is stable (green / lime) or
    /// not (yellow).
    void pesoExibido(const QString& texto, bool estavel);
    /// A stable weight was read: Numero is now `numero`.
    void numeroAlterado(double numero);
    /// Numero went back to 0 without a reading (opening, port given back).
    void numeroZerado();
    void estadoAlterado(zelta::EstadoConexaoBalanca estado);

private:
    void setEstado(EstadoConexaoBalanca estado);
    void tratarProxima();
    void tratar(const QString& leitura);
    void zerarNumero();
    bool abrirSerial(const QString& nome, bool avisar);
    QString portaAlvo() const;
    void ceder();
    void retomar();
    void aoErroSerial(QSerialPort::SerialPortError erro);
    void aoDesconectarTcp();
    void perdeu();
    void novaTentativa();

    TParametrizacaoPeriferico parametro_;
    TelaPesagem tela_;
    PadroesPortaBalanca padroes_;
    QSerialPort serial_;
    QTcpSocket socket_;
    FrameSplitter splitter_;
    FilaLeiturasBalanca fila_;
    LeituraBalanca leitor_;
    QTimer ritmo_;         // hands the queued readings over, one per TempoEspera
    QTimer novaTentativa_; // reopens a scale that went away
    EstadoConexaoBalanca estado_ = EstadoConexaoBalanca::Fechada;
    QPointer<ConexaoBalanca> dona_;     // whose port this one took over
    QPointer<ConexaoBalanca> tomadora_; // who took this one's port
    double numero_ = 0;
    QDateTime momentoNumero_;
    QElapsedTimer relogioNumero_;
    QString textoExibido_;
    bool descartar_ = false;
    bool ocupada_ = false;  // inside a port routine: the reading slots stand aside
    QString portaLida_;     // serial device last read (detection may have moved it)
    QString portaAssumida_; // serial device taken over from dona_
    bool avisouAusencia_ = false;
    int tentativas_ = 0;
};

} // namespace zelta

Q_DECLARE_METATYPE(zelta::LeituraPeso)
Q_DECLARE_METATYPE(zelta::EstadoConexaoBalanca)
