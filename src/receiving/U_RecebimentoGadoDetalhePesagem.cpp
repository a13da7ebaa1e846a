/*
 * Edits the detail screen's current row of Q_Pesagem, one truck weighing, in a dialog that can
 * take the gross weight and the tare from a scale or a configured file. The constructor builds the
 * controls and binds them to that dataset; FormShow then picks the weight source, opens the scale
 * connection and starts the clock that ages the reading. The two weight buttons meet in tomarPeso,
 * which packs source, reading, date and scale model for pesagem_caminhao to apply. b_PesagemClick
 * fills the row from a general weighing instead. FormClose stops the clock once the base form
 * agrees to close.
 */
#include "U_RecebimentoGadoDetalhePesagem.h"

#include "DialogosDetalhe.h"
#include "U_RecebimentoGado.h"
#include "U_RecebimentoGadoDetalhe.h"
#include "core/Errors.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobal5.h"
#include "scale/ConexaoBalanca.h"
#include "scale/DialogoPortaSerial.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace zelta {

// Points to the dialog constructed last, without owning it: the constructor sets it and the
// destructor clears it.
TF_RecebimentoGadoDetalhePesagem* F_RecebimentoGadoDetalhePesagem = nullptr;

namespace {
// Decodes UTF-8 because field names such as "Peso Líquido" carry accents; read as Latin-1, the "í"
// would become two characters and the name would no longer match.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// With comHora the edit shows hours and minutes, as in 05/03/2024 14:30, and is wider to fit them;
// without it only 05/03/2024 shows and the time part of the value stays out of sight.
QDateTimeEdit* dataEdit(QWidget* parent, const char* name, bool comHora) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(comHora ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(comHora ? 140 : 110);
    return edit;
}

QLineEdit* linha(QWidget* parent, const char* name, int largura) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

/// The weight edits of the dialog: whole kilograms without a thousands separator while
/// shown (the grids group them); typing shows the value as it is.
class PesoEditBinding : public LineEditBinding {
public:
    using LineEditBinding::LineEditBinding;

protected:
    // Falls back to the plain display for a missing or null field and while the edit has focus, so
    // rounding never replaces the text under the user's cursor. A virtual call made while the base
    // constructor runs cannot reach this override, which is why the constructor of the dialog
    // calls refresh() on each new PesoEditBinding.
    void show(Field* field) override {
        if (!field || field->isNull() || edit_->hasFocus()) {
            LineEditBinding::show(field);
            return;
        }
        // Rounds to the nearest whole number, halves away from zero: 15230.4 shows as 15230 and
        // 15230.5 as 15231. Only the text of the edit is set here, not the field.
        edit_->setText(QString::number(qRound64(field->asFloat())));
    }
};

QToolButton* botao(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(100);
    return b;
}
} // namespace

// Keeps a reference to the detail screen and dereferences its Q_Pesagem at once, so that dataset
// must already exist, and the detail must outlive the dialog. No scale is touched here; that waits
// for FormShow.
TF_RecebimentoGadoDetalhePesagem::TF_RecebimentoGadoDetalhePesagem(TF_RecebimentoGadoDetalhe& detalhe,
                                                                   QWidget* parent)
    : TF_DetailGrid5(parent), detalhe_(detalhe) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhePesagem"));
    setWindowTitle(QStringLiteral("Recebimento Gado Detalhe Pesagem"));
    F_RecebimentoGadoDetalhePesagem = this;
    Dataset& q = *detalhe_.Q_Pesagem;

    b_Configuracao = addSpeedButton(QStringLiteral("b_Configuracao"), QStringLiteral("Configurar"),
                                    QStringLiteral("Configurar a porta serial da balança"));
    // Stays disabled until FormShow has opened a connection that really uses a serial port.
    b_Configuracao->setEnabled(false);

    // The scale display.
    pnlVisorPesagem = new QFrame(this);
    pnlVisorPesagem->setObjectName(QStringLiteral("pnlVisorPesagem"));
    pnlVisorPesagem->setAutoFillBackground(true);
    // The #pnlVisorPesagem selector keeps the black background on the panel itself; a bare rule
    // would spread to the child labels too.
    pnlVisorPesagem->setStyleSheet(QStringLiteral("#pnlVisorPesagem { background: black; }"));
    auto* visor = new QHBoxLayout(pnlVisorPesagem);
    auto* tituloVisor = new QLabel(QStringLiteral("Peso Bruto"), pnlVisorPesagem);
    tituloVisor->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
    lblPesoBruto = new QLabel(QStringLiteral("0"), pnlVisorPesagem);
    lblPesoBruto->setObjectName(QStringLiteral("lblPesoBruto"));
    lblPesoBruto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPesoBruto->setMinimumWidth(260);
    lblIdadePeso = new QLabel(pnlVisorPesagem);
    lblIdadePeso->setObjectName(QStringLiteral("lblIdadePeso"));
    lblIdadePeso->setStyleSheet(QStringLiteral("color: white; font-size: 10pt;"));
    lblIdadePeso->setMinimumWidth(120);
    visor->addWidget(tituloVisor);
    visor->addStretch();
    visor->addWidget(lblPesoBruto);
    visor->addWidget(lblIdadePeso);
    // Called for the style as much as for the text: the label has no colour or size of its own
    // until mostrarPeso sets them.
    mostrarPeso(QStringLiteral("0"), false);
    clientLayout()->addWidget(pnlVisorPesagem);

    // Group "Pesagem".
    auto* grupoPesagem = new QGroupBox(QStringLiteral("Pesagem"), this);
    auto* g = new QGridLayout(grupoPesagem);
    b_PesoBruto =
        botao(grupoPesagem, "b_PesoBruto", QStringLiteral("Peso &Bruto"), QStringLiteral("Ler o peso bruto"));
    DBNumEdit1 = linha(grupoPesagem, "DBNumEdit1", 110);
    DBNumEdit1->setAlignment(Qt::AlignRight);
    AdrockDBDateTimeEdit1 = dataEdit(grupoPesagem, "AdrockDBDateTimeEdit1", false);
    b_Tara = botao(grupoPesagem, "b_Tara", QStringLiteral("         &Tara"), QStringLiteral("Ler a tara"));
    DBNumEdit2 = linha(grupoPesagem, "DBNumEdit2", 110);
    DBNumEdit2->setAlignment(Qt::AlignRight);
    AdrockDBDateTimeEdit2 = dataEdit(grupoPesagem, "AdrockDBDateTimeEdit2", false);
    DBEditLiquido = linha(grupoPesagem, "DBEditLiquido", 110);
    DBEditLiquido->setAlignment(Qt::AlignRight);
    // Not for typing: the net is worked out by calcularLiquido, which runs when either weight edit
    // is left.
    DBEditLiquido->setReadOnly(true);
    DBEditBalanceiro = linha(grupoPesagem, "DBEditBalanceiro", 140);
    DBEditBalanceiro->setReadOnly(true);
    b_Pesagem = botao(grupoPesagem, "b_Pesagem", QStringLiteral(" Pesagem"),
                      QStringLiteral("Buscar uma pesagem geral"));
    DBMemoObservacao = new QPlainTextEdit(grupoPesagem);
    DBMemoObservacao->setObjectName(QStringLiteral("DBMemoObservacao"));
    DBMemoObservacao->setMaximumHeight(60);
    g->addWidget(b_PesoBruto, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Peso Bruto"), grupoPesagem), 0, 1);
    g->addWidget(DBNumEdit1, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Data Peso Bruto"), grupoPesagem), 0, 3);
    g->addWidget(AdrockDBDateTimeEdit1, 0, 4);
    g->addWidget(b_Tara, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Tara"), grupoPesagem), 1, 1);
    g->addWidget(DBNumEdit2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data Tara"), grupoPesagem), 1, 3);
    g->addWidget(AdrockDBDateTimeEdit2, 1, 4);
    g->addWidget(b_Pesagem, 2, 0);
    g->addWidget(new QLabel(QStringLiteral("Líquido"), grupoPesagem), 2, 1);
    g->addWidget(DBEditLiquido, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Balanceiro"), grupoPesagem), 2, 3);
    g->addWidget(DBEditBalanceiro, 2, 4);
    g->addWidget(new QLabel(QStringLiteral("Observação"), grupoPesagem), 3, 0);
    g->addWidget(DBMemoObservacao, 3, 1, 1, 4);
    clientLayout()->addWidget(grupoPesagem);

    // Group "Transportadora".
    auto* grupoTransp = new QGroupBox(QStringLiteral("Transportadora"), this);
    auto* t = new QGridLayout(grupoTransp);
    DBEditPlaca = linha(grupoTransp, "DBEditPlaca", 100);
    DBEditKm = linha(grupoTransp, "DBEditKm", 80);
    DBEditKm->setReadOnly(true);
    DBEditKm->setAlignment(Qt::AlignRight);
    DBDateEmbarque = dataEdit(grupoTransp, "DBDateEmbarque", true);
    DBDateChegada = dataEdit(grupoTransp, "DBDateChegada", true);
    DBEditMotorista = linha(grupoTransp, "DBEditMotorista", 220);
    DBEditQtdeBovino = linha(grupoTransp, "DBEditQtdeBovino", 60);
    DBEditQtdeBovino->setAlignment(Qt::AlignRight);
    t->addWidget(new QLabel(QStringLiteral("Placa"), grupoTransp), 0, 0);
    t->addWidget(DBEditPlaca, 0, 1);
    t->addWidget(new QLabel(QStringLiteral("Distância Percorrida"), grupoTransp), 0, 2);
    t->addWidget(DBEditKm, 0, 3);
    t->addWidget(new QLabel(QStringLiteral("Km"), grupoTransp), 0, 4);
    t->addWidget(new QLabel(QStringLiteral("Embarque"), grupoTransp), 1, 0);
    t->addWidget(DBDateEmbarque, 1, 1);
    t->addWidget(new QLabel(QStringLiteral("Chegada"), grupoTransp), 1, 2);
    t->addWidget(DBDateChegada, 1, 3, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("Motorista"), grupoTransp), 2, 0);
    t->addWidget(DBEditMotorista, 2, 1, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("Qtde Bovino"), grupoTransp), 2, 3);
    t->addWidget(DBEditQtdeBovino, 2, 4);
    clientLayout()->addWidget(grupoTransp);

    (new PesoEditBinding(DBNumEdit1, q, s("Peso Bruto")))->refresh();
    // Bindings find their fields by name, accents included. A field renamed in the weighing query
    // must be renamed here and also in FormShow and b_PesagemClick, which write some of the same
    // fields directly.
    new DateTimeEditBinding(AdrockDBDateTimeEdit1, q, s("Data Peso Bruto"));
    (new PesoEditBinding(DBNumEdit2, q, s("Tara")))->refresh();
    new DateTimeEditBinding(AdrockDBDateTimeEdit2, q, s("Data Tara"));
    new LineEditBinding(DBEditLiquido, q, s("Peso Líquido"));
    new LineEditBinding(DBEditBalanceiro, q, s("Balanceiro"));
    new MemoBinding(DBMemoObservacao, q, s("Observação"));
    auto* placa = new LineEditBinding(DBEditPlaca, q, s("Placa"));
    // A plate typed as abc1d23 becomes ABC1D23. The plate that b_PesagemClick takes from a general
    // weighing is written to the field directly, not typed through this edit.
    placa->setUpperCase(true);
    new LineEditBinding(DBEditKm, q, s("Km Rodado"));
    new DateTimeEditBinding(DBDateEmbarque, q, s("Data Embarque"));
    new DateTimeEditBinding(DBDateChegada, q, s("Data Chegada"));
    new LineEditBinding(DBEditMotorista, q, s("Motorista"));
    new LineEditBinding(DBEditQtdeBovino, q, s("Quantidade Bovino"));

    FirstTabField = DBEditPlaca;
    // Opened at a size that shows every field (a window manager would otherwise be free to
    // map it at the toolbar's size).
    resize(sizeHint().expandedTo(QSize(900, 560)));
    // Hooks the recalculation of the net to leaving an edit, not to each keystroke, so a
    // half-typed weight is not used.
    setOnExit(DBNumEdit1, [this] { DBNumEdit1Exit(); });
    setOnExit(DBNumEdit2, [this] { DBNumEdit2Exit(); });
    connectGuarded(b_PesoBruto, &QToolButton::clicked, this, [this] { b_PesoBrutoClick(); });
    connectGuarded(b_Tara, &QToolButton::clicked, this, [this] { b_TaraClick(); });
    connectGuarded(b_Pesagem, &QToolButton::clicked, this, [this] { b_PesagemClick(); });
    connectGuarded(b_Configuracao, &QToolButton::clicked, this, [this] { b_ConfiguracaoClick(); });

    // Held in a replaceable member instead of being called directly by the button, so another way
    // of setting the port can be put in place of the dialog.
    configurarPorta = [this](QSerialPort& porta) {
        return DialogoPortaSerial::configurar(porta, this);
    };
    // One tick per second only refreshes the age text. Without it the age would stand still
    // between two readings. FormShow starts the clock and FormClose stops it.
    relogio_.setInterval(1000);
    connectGuarded(&relogio_, &QTimer::timeout, this, [this] { mostrarIdade(); });
}

TF_RecebimentoGadoDetalhePesagem::~TF_RecebimentoGadoDetalhePesagem() {
    // Clears the global only if it still points here: a second dialog constructed meanwhile has
    // taken it over and must keep it.
    if (F_RecebimentoGadoDetalhePesagem == this)
        F_RecebimentoGadoDetalhePesagem = nullptr;
}

Dataset& TF_RecebimentoGadoDetalhePesagem::pesagem() const {
    return *detalhe_.Q_Pesagem;
}

double TF_RecebimentoGadoDetalhePesagem::Numero() const {
    // Without a connection the reading is 0, so a caller cannot tell "no scale" from a scale that
    // reads zero.
    return conexao_ ? conexao_->Numero() : 0.0;
}

// Runs the set-up afresh on every show: parameters, weight source, connection and date are all
// read again, so a changed configuration takes effect the next time the dialog is shown.
void TF_RecebimentoGadoDetalhePesagem::FormShow() {
    TF_DetailGrid5::FormShow();
    arquivo_balancao = BuscaConfig(QStringLiteral("arquivo_balancao"));
    if (F_RecebimentoGado && F_RecebimentoGado->Q_Empresa && F_RecebimentoGado->Q_Empresa->active()) {
        // Closed, given its company and opened again, so that the row read belongs to the company
        // now chosen in the list. When the list or its company dataset is not available,
        // Q_Parametro is left as it stands.
        detalhe_.Q_Parametro->close();
        detalhe_.Q_Parametro->setParam(
            QStringLiteral("codigo_empresa"),
            F_RecebimentoGado->Q_Empresa->fieldByName(s("CODIGO_EMPRESA")).value());
        detalhe_.Q_Parametro->open();
    }
    // No configured file, whether null or an empty text, means that the weight comes from the
    // scale; any other text selects the file and no connection is created.
    const bool usaBalanca = arquivo_balancao.isNull() || arquivo_balancao.toString().isEmpty();
    pnlVisorPesagem->setVisible(usaBalanca);
    b_Configuracao->setEnabled(false);
    delete conexao_;
    // A record set on the dialog itself wins over the one held by the receiving list; with
    // neither, a default-constructed one is used.
    const TParametrizacaoPeriferico parametro =
        parametro_
            ? *parametro_
            : (F_RecebimentoGado ? F_RecebimentoGado->parametroPeriferico : TParametrizacaoPeriferico{});
    if (usaBalanca) {
        conexao_ = new ConexaoBalanca(parametro, TelaPesagem::Caminhao, this);
        // The signals are connected before abrir() is called, so nothing emitted while the
        // connection opens is lost.
        connect(conexao_, &ConexaoBalanca::pesoExibido, this,
                [this](const QString& texto, bool estavel) { mostrarPeso(texto, estavel); });
        connect(conexao_, &ConexaoBalanca::numeroAlterado, this, [this] { mostrarIdade(); });
        connect(conexao_, &ConexaoBalanca::numeroZerado, this, [this] { mostrarIdade(); });
        mostrarPeso(QStringLiteral("0"), false);
        const bool aberta = conexao_->abrir();
        // Both conditions are needed: a connection that failed to open, or one that does not use a
        // serial port, leaves the button disabled.
        if (aberta && conexao_->usaPortaSerial())
            b_Configuracao->setEnabled(true);
        relogio_.start();
    }
    // The station's record decides the display (and the box) whatever the weights' source:
    // a station not set up still weighs from Numero (0) or the file.
    if (parametro.Parametrizado) {
        pnlVisorPesagem->setVisible(true);
    } else {
        messages().show(Messages::Kind::Warning,
                        s("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação "
                          "em Parâmetros da Produção!"),
                        s("Atenção"), Messages::Buttons::Ok, Messages::Answer::Ok);
        pnlVisorPesagem->setVisible(false);
    }
    mostrarIdade();
    // The server's day at midnight, not the workstation's clock: 05/03/2024 14:35 on the server
    // gives 05/03/2024 00:00. The weight buttons and the general search use this value later.
    Data = QDateTime(DataHoraServidor().date(), QTime(0, 0));
    // Only a new weighing gets today's dates; a row opened for editing keeps the ones it was saved
    // with.
    if (pesagem().state() == Dataset::State::Insert) {
        pesagem().fieldByName(s("Data Peso Bruto")).setValue(Data);
        pesagem().fieldByName(s("Data Tara")).setValue(Data);
    }
}

void TF_RecebimentoGadoDetalhePesagem::FormClose(bool& canClose) {
    TF_DetailGrid5::FormClose(canClose);
    // The base form may refuse to close. The dialog then stays in use, so the clock and the
    // connection must keep running.
    if (!canClose)
        return;
    relogio_.stop();
    if (arquivo_balancao.isNull() && conexao_)
        conexao_->fechar(false); // the dialog keeps no port settings
}

// Lime marks a stable reading and yellow one that is still moving or not yet taken.
void TF_RecebimentoGadoDetalhePesagem::mostrarPeso(const QString& texto, bool estavel) {
    lblPesoBruto->setText(texto);
    lblPesoBruto->setStyleSheet(estavel
                                    ? QStringLiteral("color: lime; font-size: 36pt; font-weight: bold;")
                                    : QStringLiteral("color: yellow; font-size: 36pt; font-weight: bold;"));
    // Repeats the state as a dynamic property, so it can be read without parsing the style sheet.
    lblPesoBruto->setProperty("estavel", estavel);
}

// Called by the clock, by each change or zeroing of the reading, and once at show; the text is
// blank without a connection.
void TF_RecebimentoGadoDetalhePesagem::mostrarIdade() {
    lblIdadePeso->setText(conexao_ ? conexao_->textoIdadeNumero() : QString());
}

void TF_RecebimentoGadoDetalhePesagem::tomarPeso(PesoCaminhao peso) {
    // Must come first: text still sitting in an edit has to reach the dataset before the weight is
    // applied to the same row.
    commitBindings(this);
    const Dataset& parametro = *detalhe_.Q_Parametro;
    pesagem_caminhao::FontePeso fonte;
    fonte.arquivo = arquivo_balancao;
    fonte.numero = Numero();
    fonte.data = Data;
    // The model stays empty when the parameter dataset is closed or has no row, which avoids
    // reading a field from no record.
    fonte.modeloBalanca = parametro.active() && !parametro.isEmpty()
                              ? parametro.fieldByName(s("balanca")).asString()
                              : QString();
    QDateTimeEdit* edit = peso == PesoCaminhao::Bruto ? AdrockDBDateTimeEdit1 : AdrockDBDateTimeEdit2;
    // Focus is handed over as a callback on the date edit that belongs to the chosen weight, so
    // the shared weighing code needs no knowledge of this dialog's controls.
    pesagem_caminhao::tomarPeso(pesagem(), peso, opcoes_, fonte, [edit] { edit->setFocus(); });
}

void TF_RecebimentoGadoDetalhePesagem::b_PesoBrutoClick() {
    tomarPeso(PesoCaminhao::Bruto);
}
void TF_RecebimentoGadoDetalhePesagem::b_TaraClick() {
    tomarPeso(PesoCaminhao::Tara);
}

// Gross weight and tare both enter into the net, so leaving either edit runs the same calculation
// on the whole row.
void TF_RecebimentoGadoDetalhePesagem::DBNumEdit1Exit() {
    pesagem_caminhao::calcularLiquido(pesagem());
}
void TF_RecebimentoGadoDetalhePesagem::DBNumEdit2Exit() {
    pesagem_caminhao::calcularLiquido(pesagem());
}

void TF_RecebimentoGadoDetalhePesagem::b_PesagemClick() {
    using namespace pesagem_caminhao;
    // The day to search falls back in steps: the list's dataAbate(), then the date taken at show,
    // and the server's current date only if both are invalid.
    QDate dia = F_RecebimentoGado ? F_RecebimentoGado->dataAbate() : QDate();
    if (!dia.isValid())
        dia = Data.isValid() ? Data.date() : DataHoraServidor().date();
    const bool sqlite = pesagem().database().driverName() == QLatin1String("QSQLITE");
    const QVariant escolhida = pesquisarPesagensGerais(opcoes_, dia, sqlite);
    // A null choice, or a chosen weighing that lerPesagemGeral cannot return, ends here with the
    // row untouched.
    if (escolhida.isNull())
        return;
    const std::optional<PesagemGeral> geral = lerPesagemGeral(escolhida);
    if (!geral)
        return;
    aplicarPesagemGeral(pesagem(), *geral);
    // The plate is set in a step of its own after aplicarPesagemGeral, and replaces whatever plate
    // was typed before.
    pesagem().fieldByName(s("Placa")).setValue(geral->placa);
}

void TF_RecebimentoGadoDetalhePesagem::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled() || !conexao_)
        return;
    // The lambda looks up configurarPorta when it runs, so a routine assigned after construction
    // is the one used.
    conexao_->reconfigurarPorta([this](QSerialPort& porta) { configurarPorta(porta); }, true);
}

// Registers how the detail screen obtains this dialog. The detail is passed both as data source
// and as Qt parent, while the unique_ptr owns the dialog: it must be released before the detail is
// destroyed, or the parent would delete it a first time.
void preencherDialogoPesagem(DialogosDetalhe& dialogos) {
    dialogos.pesagem = [](TF_RecebimentoGadoDetalhe& detalhe) -> std::unique_ptr<TF_DetailGrid5> {
        return std::make_unique<TF_RecebimentoGadoDetalhePesagem>(detalhe, &detalhe);
    };
}

} // namespace zelta
