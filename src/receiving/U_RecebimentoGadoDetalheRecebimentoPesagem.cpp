// The lot-weighing screen of a receiving item.
#include "U_RecebimentoGadoDetalheRecebimentoPesagem.h"

#include "DialogosItem.h"
#include "U_RecebimentoGado.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/AjusteColunas.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Field.h"
#include "framework/FieldFormat.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/NumericEdit.h"
#include "framework/Transaction.h"
#include "framework/UpdateSql.h"
#include "scale/ConexaoBalanca.h"
#include "scale/DialogoPortaSerial.h"
#include "scale/TextRoutines.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelta {

// Set by the constructor and cleared by the destructor, so it is null while no such screen exists;
// with several instances it points to the one created last.
TF_RecebimentoGadoDetalheRecebimentoPesagem* F_RecebimentoGadoDetalheRecebimentoPesagem = nullptr;

namespace {

// Turns a UTF-8 literal into a QString. Texts with accents, such as "Líquido", go through here;
// the plain ASCII names and formats use fromLatin1 instead.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The stored columns of a weighing. criarDatasets builds the select, its GROUP BY, the insert and
// the update from this one list, so a column added here reaches all four statements, and it also
// needs its entry in the field table there. PESO_VIVO is absent because it is calculated by the
// select and must not be written.
const char* const kCamposPesagem[] = {
    "ID_LOTE_ABATE_PESAGEM",
    "ID_LOTE_ABATE_CURRAL",
    "ID_ITEM_RECEBIMENTO_GADO",
    "NUMERO_CURRAL",
    "QUANTIDADE",
    "PESO",
    "TARA",
    "MANUAL",
    "TIPO_PESAGEM",
    "DATA_CRIACAO",
    "USUARIO_CRIACAO",
};

const QString kCorBotao = QStringLiteral("palette(button)");

// Shows whether a box takes typing. The background changes on whatever widget is passed, but the
// read-only flag is set just on line edits.
void pintar(QWidget* w, bool somenteLeitura) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(somenteLeitura);
    w->setStyleSheet(somenteLeitura ? QStringLiteral("background: palette(button);")
                                    : QStringLiteral("background: white;"));
}

// Creates a numeric box that refuses negatives: 0 decimals for pen and heads, 4 for tare and
// weight. Zero is still accepted here, which is why B_ConfirmaClick checks the weight and the
// quantity again before a weighing is stored.
NumericEdit* caixa(QWidget* parent, const char* nome, int decimais) {
    auto* e = new NumericEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDecimals(decimais);
    e->setNegativeAllowed(false);
    e->setMinimumWidth(110);
    return e;
}

// Decides whether the undo of a weighing takes its extra row locks with SELECT ... FOR UPDATE.
bool postgres() {
    return isPostgres(Data_Base());
}

} // namespace

// --- creation ------------------------------------------------------------------------------

TF_RecebimentoGadoDetalheRecebimentoPesagem::TF_RecebimentoGadoDetalheRecebimentoPesagem(
    const ContextoItem& contexto, QWidget* parent)
    : TCF_OrdemCompraRecebimentoItem(contexto, parent) {
    // The datasets have to exist before the screen is built: montarTela dereferences both of them
    // to create the grid models.
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimentoPesagem"));
    setWindowTitle(s("Itens do Recebimento de Matéria Prima"));
    F_RecebimentoGadoDetalheRecebimentoPesagem = this;
    setKeyPreview(true);
    criarDatasets();
    montarTela();
    // The port dialog is held as a replaceable function, so a caller can put another one in its
    // place and b_ConfiguracaoClick runs without opening a window.
    configurarPorta = [this](QSerialPort& porta) {
        return DialogoPortaSerial::configurar(porta, this);
    };
}

TF_RecebimentoGadoDetalheRecebimentoPesagem::~TF_RecebimentoGadoDetalheRecebimentoPesagem() {
    // Closes the scale also when the window is destroyed without an accepted FormClose.
    if (conexao_)
        conexao_->fechar();
    // Clears the global only if it still points here, so destroying an older instance does not
    // lose the pointer to a newer one.
    if (F_RecebimentoGadoDetalheRecebimentoPesagem == this)
        F_RecebimentoGadoDetalheRecebimentoPesagem = nullptr;
}

// Defines both datasets with cached updates: a post or delete changes just the cache, and the
// afterPost and afterDelete handlers then write it with applyUpdates inside a transaction of their
// own. The screen therefore has no separate save step for its grids.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::criarDatasets() {
    // The weighings, grouped by every column so that each row also carries its live weight.
    Q_Pesagem = new Dataset(this);
    Q_Pesagem->setName(QStringLiteral("Q_Pesagem"));
    QStringList colunas;
    for (const char* c : kCamposPesagem)
        colunas << QString::fromLatin1(c);
    // The key is among the grouped columns, so a group is a single weighing and the SUM merely
    // yields its PESO or 0: a row of 500 with type V gives PESO_VIVO 500, the same row with type M
    // gives 0. The newest weighing comes first.
    Q_Pesagem->sql() << QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QLatin1Char(',')
                     << QStringLiteral(
                            "       SUM(CASE WHEN TIPO_PESAGEM = 'V' THEN PESO ELSE 0 END) PESO_VIVO")
                     << QStringLiteral("  FROM ZELTA_PEC.LOTE_ABATE_PESAGEM")
                     << QStringLiteral(" WHERE ID_ITEM_RECEBIMENTO_GADO = :id_item_recebimento_gado")
                     << QStringLiteral(" GROUP BY ") + colunas.join(QStringLiteral(", "))
                     << QStringLiteral(" ORDER BY ID_LOTE_ABATE_PESAGEM DESC");
    // Names must match the columns of the select above. The weights carry scale 4, like the boxes
    // they are typed into, the whole numbers 0, and text and date -1.
    const struct {
        const char* nome;
        FieldKind tipo;
        const char* rotulo;
        const char* formato;
        int escala;
    } campos[] = {
        {"ID_LOTE_ABATE_PESAGEM", FieldKind::Float, "", "", 0},
        {"ID_LOTE_ABATE_CURRAL", FieldKind::Float, "", "", 0},
        {"ID_ITEM_RECEBIMENTO_GADO", FieldKind::Float, "", "", 0},
        {"NUMERO_CURRAL", FieldKind::Float, "Local", "", 0},
        {"QUANTIDADE", FieldKind::Float, "Quantidade", "#,##0", 0},
        {"PESO", FieldKind::Float, "Peso Líquido", "#,##0.00", 4},
        {"TARA", FieldKind::Float, "Tara", "#,##0.00", 4},
        {"MANUAL", FieldKind::Float, "Manual", "", 0},
        {"TIPO_PESAGEM", FieldKind::Text, "Tipo", "", -1},
        {"DATA_CRIACAO", FieldKind::Date, "Data", "dd/mm/yyyy", -1},
        {"USUARIO_CRIACAO", FieldKind::Text, "Usuário", "", -1},
        {"PESO_VIVO", FieldKind::Float, "Peso Vivo", "#,##0.00", 4},
    };
    for (const auto& c : campos) {
        FieldDef def;
        def.name = QString::fromLatin1(c.nome);
        def.kind = c.tipo;
        def.displayLabel = s(c.rotulo);
        def.displayFormat = QString::fromLatin1(c.formato);
        def.scale = c.escala;
        Q_Pesagem->defineField(def);
    }
    UpdateSQLPesagem = new UpdateSql;
    QStringList parametros;
    QStringList atribuicoes;
    // For PESO this yields ":PESO" for the insert and "PESO = :PESO" for the update. The update
    // sets the key column too, so its WHERE goes by the separate :OLD_ parameter.
    for (const QString& c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    UpdateSQLPesagem->insertSql =
        QStringLiteral("INSERT INTO ZELTA_PEC.LOTE_ABATE_PESAGEM (%1) VALUES (%2)")
            .arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
    UpdateSQLPesagem->modifySql =
        QStringLiteral("UPDATE ZELTA_PEC.LOTE_ABATE_PESAGEM SET %1 WHERE ID_LOTE_ABATE_PESAGEM = "
                       ":OLD_ID_LOTE_ABATE_PESAGEM")
            .arg(atribuicoes.join(QStringLiteral(", ")));
    UpdateSQLPesagem->deleteSql =
        QStringLiteral("DELETE FROM ZELTA_PEC.LOTE_ABATE_PESAGEM WHERE ID_LOTE_ABATE_PESAGEM = "
                       ":OLD_ID_LOTE_ABATE_PESAGEM");
    Q_Pesagem->setCachedUpdates(true);
    Q_Pesagem->setUpdateObject(UpdateSQLPesagem);
    Q_Pesagem->setKeyFields(QStringLiteral("ID_LOTE_ABATE_PESAGEM"));
    // Each reopening of the list decides again whether the species may be changed, so abrirListas
    // needs no call of its own for that.
    Q_Pesagem->afterOpen = [this](Dataset&) {
        HabilitarEspecie();
    };
    Q_Pesagem->afterInsert = [this](Dataset&) {
        Q_PesagemAfterInsert();
    };
    Q_Pesagem->beforePost = [this](Dataset&) {
        Q_PesagemBeforePost();
    };
    // Post and delete share one writer: applyUpdates sends whatever waits in the cache, and in
    // both cases the item's quantity has to be summed again.
    Q_Pesagem->afterPost = [this](Dataset&) {
        gravarPesagens();
    };
    Q_Pesagem->afterDelete = [this](Dataset&) {
        gravarPesagens();
    };

    // The pen allocations.  The counts belong to the database (they follow the weighings):
    // the screen writes only the remarks, the tracking and the situation.
    Q_LoteAbateCurral = new Dataset(this);
    Q_LoteAbateCurral->setName(QStringLiteral("Q_LoteAbateCurral"));
    Q_LoteAbateCurral->sql()
        << QStringLiteral("SELECT /*PRG# 3413*/ LAC.NUMERO_CURRAL, LAC.QUANTIDADE, LAC.OBSERVACAO, "
                          "LAC.ID_LOTE_ABATE,")
        << QStringLiteral("       LAC.ID_LOTE_ABATE_CURRAL, LAC.ID_ITEM_RECEBIMENTO_GADO, LAC.SITUACAO,")
        << QStringLiteral("       LAC.QUANTIDADE_MORTO, LAC.QUANTIDADE_REJEITADO, LAC.QUANTIDADE_EMERGENCIA,")
        << QStringLiteral("       (SELECT COUNT(*) FROM ZELTA_PEC.CARCACA_PESAGEM CP")
        << QStringLiteral("         WHERE CP.ID_LOTE_ABATE = LAC.ID_LOTE_ABATE) CARCACA_PESAGEM,")
        << QStringLiteral("       LAC.RASTREADO") << QStringLiteral("  FROM ZELTA_PEC.LOTE_ABATE_CURRAL LAC")
        << QStringLiteral(" WHERE LAC.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO")
        << QStringLiteral(" ORDER BY LAC.NUMERO_CURRAL, LAC.ID_LOTE_ABATE_CURRAL");
    const struct {
        const char* nome;
        FieldKind tipo;
        const char* rotulo;
        const char* formato;
    } alocacao[] = {
        {"NUMERO_CURRAL", FieldKind::Float, "Local", ""},
        {"QUANTIDADE", FieldKind::Float, "Vivos", "#,##"},
        {"QUANTIDADE_MORTO", FieldKind::Float, "Mortos", "#,##"},
        {"QUANTIDADE_REJEITADO", FieldKind::Float, "Rejeitados", "#,##"},
        {"QUANTIDADE_EMERGENCIA", FieldKind::Float, "Emergência", "#,##"},
        {"OBSERVACAO", FieldKind::Text, "Observação", ""},
        {"RASTREADO", FieldKind::Float, "Rastreado", ""},
        {"SITUACAO", FieldKind::Text, "...", ""},
        {"ID_LOTE_ABATE", FieldKind::Float, "Lote", ""},
        {"ID_LOTE_ABATE_CURRAL", FieldKind::Float, "", ""},
        {"ID_ITEM_RECEBIMENTO_GADO", FieldKind::Float, "", ""},
        {"CARCACA_PESAGEM", FieldKind::Float, "", ""},
    };
    for (const auto& c : alocacao) {
        FieldDef def;
        def.name = QString::fromLatin1(c.nome);
        def.kind = c.tipo;
        def.displayLabel = s(c.rotulo);
        def.displayFormat = QString::fromLatin1(c.formato);
        Q_LoteAbateCurral->defineField(def);
    }
    // There is no insert statement, since the afterInsert handler below refuses new rows; just an
    // update of these three columns or a delete can come from this dataset.
    Upd_Curral = new UpdateSql;
    Upd_Curral->modifySql = QStringLiteral(
        "UPDATE ZELTA_PEC.LOTE_ABATE_CURRAL SET OBSERVACAO = :OBSERVACAO, SITUACAO = :SITUACAO, "
        "RASTREADO = :RASTREADO WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL");
    Upd_Curral->deleteSql = QStringLiteral(
        "DELETE FROM ZELTA_PEC.LOTE_ABATE_CURRAL WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL");
    Q_LoteAbateCurral->setCachedUpdates(true);
    Q_LoteAbateCurral->setUpdateObject(Upd_Curral);
    Q_LoteAbateCurral->setKeyFields(QStringLiteral("ID_LOTE_ABATE_CURRAL"));
    Q_LoteAbateCurral->afterInsert = [](Dataset&) {
        throw Abort(); // allocations are made by the weighings, never here: the row goes
    };
    Q_LoteAbateCurral->afterPost = [this](Dataset&) {
        Q_LoteAbateCurralAfterPost();
    };
}

// Builds the screen from top to bottom: the weighing group, then the two grids side by side, and
// the signals last. It reads no data; FormShow opens the lists and decides which controls are
// usable.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::montarTela() {
    b_Configuracao = addSpeedButton(QStringLiteral("b_Configuracao"), QStringLiteral("Configurar"),
                                    QStringLiteral("Configurar a porta serial da balança"));
    // Stays disabled until ConfigurarPortaBalanca finds a station whose port can be configured.
    b_Configuracao->setEnabled(false);

    // Group "Pesagem": the display, the boxes, the kind, the lamp, Manual and the button.
    GroupBoxPesagem = new QGroupBox(QStringLiteral("Pesagem"), this);
    auto* gp = new QVBoxLayout(GroupBoxPesagem);
    pnlVisorPesagem = new QFrame(GroupBoxPesagem);
    pnlVisorPesagem->setObjectName(QStringLiteral("pnlVisorPesagem"));
    // The #name selector keeps the black background on the frame; a bare rule would pass down to
    // the labels inside it.
    pnlVisorPesagem->setStyleSheet(QStringLiteral("#pnlVisorPesagem { background: black; }"));
    auto* visor = new QGridLayout(pnlVisorPesagem);
    const auto rotuloVisor = [this](const QString& texto) {
        auto* l = new QLabel(texto, pnlVisorPesagem);
        l->setStyleSheet(QStringLiteral("color: white; font-size: 11pt;"));
        return l;
    };
    const auto valorVisor = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("0.000"), pnlVisorPesagem);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(190);
        return l;
    };
    LblPesoBruto = valorVisor("LblPesoBruto");
    LblTara = valorVisor("LblTara");
    LblPesoLiquido = valorVisor("LblPesoLiquido");
    visor->addWidget(rotuloVisor(QStringLiteral("Peso Bruto")), 0, 0);
    visor->addWidget(rotuloVisor(QStringLiteral("Tara")), 0, 1);
    visor->addWidget(rotuloVisor(s("Líquido")), 0, 2);
    visor->addWidget(LblPesoBruto, 1, 0);
    visor->addWidget(LblTara, 1, 1);
    visor->addWidget(LblPesoLiquido, 1, 2);
    Label_pesagem_desativada = new QLabel(pnlVisorPesagem);
    Label_pesagem_desativada->setObjectName(QStringLiteral("Label_pesagem_desativada"));
    Label_pesagem_desativada->setStyleSheet(
        QStringLiteral("color: red; font-size: 14pt; font-weight: bold;"));
    Label_pesagem_desativada->setAlignment(Qt::AlignCenter);
    // The strip is kept 11 pixels high while it has no text. setFixedHeight sets minimum and
    // maximum together, so the code that shows a message must release both before the text can
    // take the height it needs.
    Label_pesagem_desativada->setFixedHeight(11);
    visor->addWidget(Label_pesagem_desativada, 2, 0, 1, 3);
    gp->addWidget(pnlVisorPesagem);
    // Starts the display in yellow, the colour tratarLeitura uses for a reading that is not
    // stable; a stable one turns it lime.
    for (QLabel* l : {LblPesoBruto, LblTara, LblPesoLiquido})
        l->setStyleSheet(QStringLiteral("color: yellow; font-size: 26pt; font-weight: bold;"));

    auto* entradas = new QGridLayout;
    LabelLocal = new QLabel(QStringLiteral("Local (F9)"), GroupBoxPesagem);
    NumEditLocal = caixa(GroupBoxPesagem, "NumEditLocal", 0);
    NumEditTara = caixa(GroupBoxPesagem, "NumEditTara", 4);
    NumEditQuantidade = caixa(GroupBoxPesagem, "NumEditQuantidade", 0);
    NumEditPeso = caixa(GroupBoxPesagem, "NumEditPeso", 4);
    entradas->addWidget(LabelLocal, 0, 0);
    entradas->addWidget(new QLabel(QStringLiteral("Tara (F8)"), GroupBoxPesagem), 0, 1);
    entradas->addWidget(new QLabel(QStringLiteral("Quantidade(F7)"), GroupBoxPesagem), 0, 2);
    entradas->addWidget(new QLabel(QStringLiteral("Peso (F6)"), GroupBoxPesagem), 0, 3);
    entradas->addWidget(NumEditLocal, 1, 0);
    entradas->addWidget(NumEditTara, 1, 1);
    entradas->addWidget(NumEditQuantidade, 1, 2);
    entradas->addWidget(NumEditPeso, 1, 3);
    gp->addLayout(entradas);

    auto* linha = new QHBoxLayout;
    RadioButtonVivo = new QRadioButton(QStringLiteral("Vivos"), GroupBoxPesagem);
    RadioButtonMorto = new QRadioButton(QStringLiteral("Mortos"), GroupBoxPesagem);
    RadioButtonRejeitado = new QRadioButton(QStringLiteral("Rejeitados"), GroupBoxPesagem);
    RadioButtonEmergencia = new QRadioButton(s("Emergência"), GroupBoxPesagem);
    RadioButtonVivo->setObjectName(QStringLiteral("RadioButtonVivo"));
    RadioButtonMorto->setObjectName(QStringLiteral("RadioButtonMorto"));
    RadioButtonRejeitado->setObjectName(QStringLiteral("RadioButtonRejeitado"));
    RadioButtonEmergencia->setObjectName(QStringLiteral("RadioButtonEmergencia"));
    RadioButtonVivo->setChecked(true);
    // The four buttons share one parent, so Qt keeps them exclusive: picking one clears the
    // others, and tipoPesagem can take the first it finds checked.
    for (QRadioButton* r : {RadioButtonVivo, RadioButtonMorto, RadioButtonRejeitado, RadioButtonEmergencia})
        linha->addWidget(r);
    linha->addStretch();
    LedConfirma = new QLabel(GroupBoxPesagem);
    LedConfirma->setObjectName(QStringLiteral("LedConfirma"));
    LedConfirma->setFixedSize(22, 22);
    acenderLed(false, QString());
    CheckBoxManual = new QCheckBox(QStringLiteral("Manual"), GroupBoxPesagem);
    CheckBoxManual->setObjectName(QStringLiteral("CheckBoxManual"));
    b_confirma = new QToolButton(GroupBoxPesagem);
    b_confirma->setObjectName(QStringLiteral("b_confirma"));
    b_confirma->setText(QStringLiteral("(F5) Confirma"));
    b_confirma->setMinimumSize(120, 30);
    linha->addWidget(LedConfirma);
    linha->addWidget(CheckBoxManual);
    linha->addWidget(b_confirma);
    gp->addLayout(linha);
    itemLayout()->addWidget(GroupBoxPesagem, 2, 0, 1, 4);

    // Group "Pesagens": the weighings, with the undo and the change buttons.
    auto* grupoPesagens = new QGroupBox(QStringLiteral("Pesagens"), this);
    auto* lp = new QHBoxLayout(grupoPesagens);
    auto* painelPesagens = new QWidget(grupoPesagens); // the grid with its footer under it
    auto* colunaPesagens = new QVBoxLayout(painelPesagens);
    colunaPesagens->setContentsMargins(0, 0, 0, 0);
    colunaPesagens->setSpacing(0);
    DBGridPesagem = new QTableView(painelPesagens);
    DBGridPesagem->setObjectName(QStringLiteral("DBGridPesagem"));
    DS_Pesagem = new DatasetModel(*Q_Pesagem, this);
    DS_Pesagem->setColumns(
        {QStringLiteral("NUMERO_CURRAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("PESO")});
    // The pen number of a stored weighing stays fixed; quantity and weight may be edited in the
    // grid. Each such edit is posted, and so passes through Q_PesagemBeforePost and
    // gravarPesagens.
    DS_Pesagem->setReadOnly(false);
    DS_Pesagem->setColumnReadOnly(QStringLiteral("NUMERO_CURRAL"));
    DS_Pesagem->setPostEachEdit(true);
    DS_Pesagem->setFooterSum(QStringLiteral("QUANTIDADE"), QStringLiteral("#,##"));
    // The footer under PESO adds up PESO_VIVO, not PESO: with 500 of type V and 300 of type M it
    // shows 500. The footer under QUANTIDADE counts the heads of all types, so the two totals need
    // not describe the same animals.
    DS_Pesagem->setFooterSum(QStringLiteral("PESO"), QStringLiteral("#,##0.00"), QStringLiteral("PESO_VIVO"));
    DS_Pesagem->attachView(DBGridPesagem);
    colunaPesagens->addWidget(DBGridPesagem);
    new GridFooter(DBGridPesagem, *DS_Pesagem, painelPesagens);
    lp->addWidget(painelPesagens, 1);
    auto* botoes = new QVBoxLayout;
    SpeedButtonEstornaUltimaPesagem = new QToolButton(grupoPesagens);
    SpeedButtonEstornaUltimaPesagem->setObjectName(QStringLiteral("SpeedButtonEstornaUltimaPesagem"));
    SpeedButtonEstornaUltimaPesagem->setText(QStringLiteral("Estornar"));
    SpeedButtonEstornaUltimaPesagem->setToolTip(s("Estorna última pesagem"));
    btnAlterar = new QToolButton(grupoPesagens);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setText(QStringLiteral("Alterar"));
    btnAlterar->setToolTip(QStringLiteral("Altera Item da Pesagem"));
    for (QToolButton* b : {SpeedButtonEstornaUltimaPesagem, btnAlterar}) {
        b->setMinimumWidth(80);
        // Without a focus policy, a click on these buttons leaves the focus in the box or grid the
        // clerk was using.
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    lp->addLayout(botoes);

    // Group "Alocação": the pen allocations.
    auto* grupoAlocacao = new QGroupBox(s("Alocação"), this);
    auto* la = new QVBoxLayout(grupoAlocacao);
    la->setSpacing(0);
    DBGridAlocacao = new QTableView(grupoAlocacao);
    DBGridAlocacao->setObjectName(QStringLiteral("DBGridAlocacao"));
    DS_LoteAbateCurral = new DatasetModel(*Q_LoteAbateCurral, this);
    DS_LoteAbateCurral->setColumns(
        {QStringLiteral("NUMERO_CURRAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_MORTO"),
         QStringLiteral("QUANTIDADE_REJEITADO"), QStringLiteral("QUANTIDADE_EMERGENCIA"),
         QStringLiteral("OBSERVACAO"), QStringLiteral("RASTREADO"), QStringLiteral("SITUACAO")});
    DS_LoteAbateCurral->setReadOnly(false);
    for (const char* c : {"NUMERO_CURRAL", "QUANTIDADE", "QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO",
                          "QUANTIDADE_EMERGENCIA"}) {
        DS_LoteAbateCurral->setColumnReadOnly(QString::fromLatin1(c));
        // The pen number identifies a place, so a sum of it would mean nothing; the four head
        // counts get one.
        if (qstrcmp(c, "NUMERO_CURRAL") != 0)
            DS_LoteAbateCurral->setFooterSum(QString::fromLatin1(c), QStringLiteral("#,##"));
    }
    // Both columns appear as check boxes over stored values: 1 and 0 for RASTREADO, the letters R
    // and C for SITUACAO. The letter is also what Q_LoteAbateCurralAfterPost copies to the lot.
    DS_LoteAbateCurral->setCheckColumn(QStringLiteral("RASTREADO"), 1, 0);
    DS_LoteAbateCurral->setCheckColumn(QStringLiteral("SITUACAO"), QStringLiteral("R"), QStringLiteral("C"));
    DS_LoteAbateCurral->setPostEachEdit(true);
    DS_LoteAbateCurral->attachView(DBGridAlocacao);
    la->addWidget(DBGridAlocacao);
    new GridFooter(DBGridAlocacao, *DS_LoteAbateCurral, grupoAlocacao);

    for (QTableView* grade : {DBGridPesagem, DBGridAlocacao}) {
        AjusteColunas::instalar(grade);
        grade->verticalHeader()->setDefaultSectionSize(22);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->setMinimumHeight(130);
    }

    auto* grades = new QHBoxLayout;
    // The widths are shared 4 to 7 because the allocation grid shows eight columns and the
    // weighing grid three.
    grades->addWidget(grupoPesagens, 4);
    grades->addWidget(grupoAlocacao, 7);
    clientLayout()->addLayout(grades, 1);
    resize(1180, 700);

    // Tab order of the boxes; the Tara box is read-only until F8.
    pintar(NumEditTara, true);
    pintar(NumEditPeso, true);
    // Tab goes from pen to quantity to weight and leaves out the tare, which is reached with F8.
    setTabOrder(NumEditLocal, NumEditQuantidade);
    setTabOrder(NumEditQuantidade, NumEditPeso);

    // The handlers refuse by throwing, and an exception must not escape into Qt's event loop;
    // connectGuarded stands between the two. A new button that can abort needs the same kind of
    // connection.
    connectGuarded(b_confirma, &QToolButton::clicked, this, [this] { B_ConfirmaClick(); });
    connectGuarded(SpeedButtonEstornaUltimaPesagem, &QToolButton::clicked, this,
                   [this] { SpeedButtonEstornaUltimaPesagemClick(); });
    connectGuarded(btnAlterar, &QToolButton::clicked, this, [this] { btnAlterarClick(); });
    connectGuarded(CheckBoxManual, &QCheckBox::clicked, this, [this] { CheckBoxManualClick(); });
    connectGuarded(b_Configuracao, &QToolButton::clicked, this, [this] { b_ConfiguracaoClick(); });
    setOnExit(NumEditTara, [this] { NumEditTaraExit(); });
}

// --- show and close ------------------------------------------------------------------------

QVariant TF_RecebimentoGadoDetalheRecebimentoPesagem::idItem() const {
    return item().fieldByName(QStringLiteral("id_item_recebimento_gado")).value();
}

// Reads both lists again for the current item. They go together because a stored weighing also
// changes the pen counts in the database, so refreshing just the weighings would leave old counts
// in the allocation grid.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::abrirListas() {
    const QVariant id = idItem();
    Q_Pesagem->close();
    Q_Pesagem->setParam(QStringLiteral("id_item_recebimento_gado"), id);
    Q_Pesagem->open();
    Q_LoteAbateCurral->close();
    Q_LoteAbateCurral->setParam(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), id);
    Q_LoteAbateCurral->open();
}

// Runs after the base has prepared the item. The lists are opened first; then come the pen
// caption, the right to type weights and finally the scale, whose setup reads the state of the
// Manual box and so must follow it.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormShow() {
    TCF_OrdemCompraRecebimentoItem::FormShow();
    NumEditLocal->clearValue();
    abrirListas();

    // The company's name for a pen.
    Query local;
    local
        .sql(
            QStringLiteral("SELECT p.local_recebimento_animais FROM zelta_pec.parametros p WHERE "
                           "p.codigo_empresa = (SELECT oc.codigo_empresa FROM zelta_pec.ordem_compra_gado oc "
                           "WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado)"))
        .bind(QStringLiteral("id_ordem_compra_gado"),
              item().fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).value())
        .exec();
    // The name comes from the parameters of the company that owns the order. No row, a null or
    // only blanks leave the default caption "Local" in place.
    const QString nomeLocal = local.next() ? local.value(0).toString().trimmed() : QString();
    if (!nomeLocal.isEmpty()) {
        LabelLocal->setText(nomeLocal + QStringLiteral("(F9)"));
        Q_Pesagem->fieldByName(QStringLiteral("NUMERO_CURRAL")).setDisplayLabel(nomeLocal);
        Q_LoteAbateCurral->fieldByName(QStringLiteral("NUMERO_CURRAL")).setDisplayLabel(nomeLocal);
        // The views read their captions again only when told, so the change of label is announced
        // by hand for all columns of both grids.
        emit DS_Pesagem->headerDataChanged(Qt::Horizontal, 0, DS_Pesagem->columnCount() - 1);
        emit DS_LoteAbateCurral->headerDataChanged(Qt::Horizontal, 0, DS_LoteAbateCurral->columnCount() - 1);
    }

    // A new item starts with one head, the same figure AtualizarQuantidadeItem gives an item
    // without weighings.
    if (item().state() == Dataset::State::Insert)
        item().fieldByName(QStringLiteral("Quantidade")).setValue(1);

    // Manual only for a user allowed to type weights.
    Dataset* funcionario = contexto().Q_Funcionario;
    // A missing, closed or empty employee dataset counts as no permission, and so does any value
    // other than 1.
    const bool podeDigitar =
        funcionario && funcionario->active() && !funcionario->isEmpty() &&
        funcionario->fieldByName(QStringLiteral("permite_pesomanual_recebimento")).asInteger() == 1;
    CheckBoxManual->setChecked(false);
    CheckBoxManual->setEnabled(podeDigitar);
    // setChecked does not emit clicked, so the handler is called directly; it locks the weight box
    // and clears the weight and the lamp left from an earlier show.
    CheckBoxManualClick();
    pintar(NumEditTara, true);

    // Settings given to this dialog win over those of the receiving entry; with neither, a
    // default-constructed set is used.
    estacao_ = parametro_ ? *parametro_
                          : (F_RecebimentoGado ? F_RecebimentoGado->parametroPeriferico
                                               : TParametrizacaoPeriferico{});
    if (estacao_.Parametrizado) {
        pnlVisorPesagem->setVisible(true);
        ConfigurarPortaBalanca();
    } else {
        // No scale connection is made on this path, and the message stays on the display after the
        // warning is closed. Confirming is not disabled: a user allowed to tick Manual can still
        // type weights.
        messages().show(Messages::Kind::Warning,
                        s("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em "
                          "Parâmetros da Produção!"),
                        s("Atenção"), Messages::Buttons::Ok, Messages::Answer::Ok);
        Label_pesagem_desativada->setMinimumHeight(0);
        Label_pesagem_desativada->setMaximumHeight(QWIDGETSIZE_MAX);
        Label_pesagem_desativada->setText(s("Pesagem desativada. Balança não parametrizada."));
        b_Configuracao->setEnabled(false);
    }
    focar(NumEditLocal);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::ConfigurarPortaBalanca() {
    // Returns before a connection is created. There is no port to set up, so the Configurar button
    // goes off too.
    if (estacao_.TerminalSemPortaSerial == 1 && estacao_.balancaComunicacao != QLatin1String("I")) {
        Label_pesagem_desativada->setMinimumHeight(0);
        Label_pesagem_desativada->setMaximumHeight(QWIDGETSIZE_MAX);
        Label_pesagem_desativada->setText(s("Pesagem desativada. Terminal sem porta serial."));
        b_Configuracao->setEnabled(false);
        return;
    }
    Label_pesagem_desativada->setFixedHeight(11);
    Label_pesagem_desativada->clear();
    b_Configuracao->setEnabled(true);

    // The dialog can be shown more than once. The earlier connection is destroyed first, otherwise
    // two of them would deliver readings to tratarLeitura. Deleting a null pointer on the first
    // show does nothing.
    delete conexao_;
    conexao_ = new ConexaoBalanca(estacao_, TelaPesagem::Lote, this);
    // A new connection does not know the state of the Manual box, so it is told here; later
    // changes come from CheckBoxManualClick.
    conexao_->setDescartarLeituras(CheckBoxManual->isChecked());
    // Readings arrive through a plain connect, so the guard inside the lambda catches what
    // tratarLeitura may throw.
    connect(conexao_, &ConexaoBalanca::leituraTratada, this,
            [this](const LeituraPeso& leitura, const QString&) { guard([&] { tratarLeitura(leitura); }); });
    // The entry's serial scale is taken over while this screen reads: given back at close.
    if (conexao_->usaPortaSerial()) {
        // Has to happen before abrir(), because a serial port cannot be opened twice. An entry
        // with a connection object hands it over to this one; without such an object, the entry is
        // asked to release the port, if it gave a callback for that.
        ConexaoBalanca* entrada = contexto().conexaoBalanca ? contexto().conexaoBalanca() : nullptr;
        if (entrada)
            conexao_->assumir(*entrada);
        else if (contexto().liberarPortaSerialEntrada)
            contexto().liberarPortaSerialEntrada();
    }
    conexao_->abrir();
    // A scale read over TCP has no serial port to configure.
    if (conexao_->usaTcp())
        b_Configuracao->setEnabled(false);
}

// The base may refuse to close. The scale is closed only after it agreed, otherwise the window
// would stay open with no readings coming in.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormClose(bool& canClose) {
    TCF_OrdemCompraRecebimentoItem::FormClose(canClose);
    if (!canClose)
        return;
    if (conexao_)
        conexao_->fechar();
}

// --- the scale -----------------------------------------------------------------------------

QString TF_RecebimentoGadoDetalheRecebimentoPesagem::formatarPeso(const Decimal& valor) const {
    // Uses the station's weight mask with the default separators. A value that is not finite
    // cannot go through the mask and is written as plain text with 3 decimals.
    const double numero = valor.toVariant().toDouble();
    if (std::isfinite(numero)) {
        const FormatoNumerico formato;
        return formatFloat(estacao_.MascaraStringPeso, numero, formato.separadorDecimal,
                           formato.separadorMilhar);
    }
    return valor.toText(3);
}

// Handles one reading of the scale. The weight box holds a value only right after a stable one:
// with tare 20, a stable 1520.5 puts 1500.5 in the box and lights the lamp. If the next reading is
// unstable, the box returns to zero and the lamp goes out, while the display still shows the net
// weight in yellow, and B_ConfirmaClick then refuses for lack of a weight.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::tratarLeitura(const LeituraPeso& leitura) {
    if (CheckBoxManual->isChecked() || estacao_.TerminalSemPortaSerial == 1)
        return; // dropped: the weight is typed
    // Cleared before the exibir test, so even a reading that is not displayed takes away the
    // previous weight.
    NumEditPeso->setValue(Decimal());
    if (!leitura.exibir)
        return;
    const Decimal tara = NumEditTara->value();
    // Rounds to the 4 decimals of the weight box; a reading that cannot be converted counts as
    // zero.
    const Decimal peso = Decimal::fromDouble(leitura.peso, 4).value_or(Decimal());
    LblPesoBruto->setText(leitura.texto);
    LblTara->setText(formatarPeso(tara));
    LblPesoLiquido->setText(formatarPeso(peso - tara));
    const QString cor = leitura.estavel ? QStringLiteral("lime") : QStringLiteral("yellow");
    for (QLabel* l : {LblPesoBruto, LblTara, LblPesoLiquido})
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 26pt; font-weight: bold;").arg(cor));
    if (leitura.estavel) {
        NumEditPeso->setValue(peso - tara);
        acenderLed(true, QStringLiteral("lime"));
    } else {
        acenderLed(false, QString());
    }
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::acenderLed(bool aceso, const QString& cor) {
    // The state is kept in a property beside the colour, so ledAceso can answer without reading
    // the style sheet.
    LedConfirma->setProperty("aceso", aceso);
    LedConfirma->setStyleSheet(QStringLiteral("border: 1px solid #444; border-radius: 11px; background: %1;")
                                   .arg(aceso ? cor : QStringLiteral("#2a2a2a")));
}

bool TF_RecebimentoGadoDetalheRecebimentoPesagem::ledAceso() const {
    return LedConfirma->property("aceso").toBool();
}

// Switches between typed and scale weights. While Manual is ticked, the connection is told to
// discard readings, and tratarLeitura drops any that still arrive, so a reading cannot overwrite
// what is being typed. Without a configured scale there is no connection, hence the null test.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::CheckBoxManualClick() {
    const bool manual = CheckBoxManual->isChecked();
    pintar(NumEditPeso, !manual);
    if (conexao_)
        conexao_->setDescartarLeituras(manual);
    // A weight typed while Manual was ticked is never stored as one from the scale, and a
    // scale weight never as a typed one: the box and the lamp start again.
    NumEditPeso->setValue(Decimal());
    acenderLed(false, QString());
}

// Locks the tare box again as soon as it loses the focus. The value stays and is subtracted from
// the readings that follow, until F8 opens the box again.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::NumEditTaraExit() {
    pintar(NumEditTara, true);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled() || !conexao_)
        return;
    conexao_->reconfigurarPorta([this](QSerialPort& porta) { configurarPorta(porta); });
}

// --- keys ----------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::focar(QWidget* w) {
    // Selecting the whole content lets the next number typed replace the old one.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    w->setFocus(Qt::OtherFocusReason);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormKeyPress(QKeyEvent* event) {
    // Handles F5 to F9 and leaves other keys to the base, which decides itself whether to accept
    // them. F6 is consumed even without Manual but then moves nothing, because the weight box is
    // read-only.
    switch (event->key()) {
    case Qt::Key_F9:
        focar(NumEditLocal);
        break;
    case Qt::Key_F8:
        pintar(NumEditTara, false);
        focar(NumEditTara);
        break;
    case Qt::Key_F7:
        focar(NumEditQuantidade);
        break;
    case Qt::Key_F6:
        if (CheckBoxManual->isChecked())
            focar(NumEditPeso);
        break;
    case Qt::Key_F5:
        // Goes through the button so that the guarded connection catches a refusal; a direct call
        // to B_ConfirmaClick would throw out of the key handler.
        b_confirma->click();
        break;
    default:
        TCF_OrdemCompraRecebimentoItem::FormKeyPress(event);
        return;
    }
    event->accept();
}

// --- confirming a weighing -------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_ConfirmaClick() {
    // Runs after a success and after a failure alike: the lists are read again and the focus goes
    // to the quantity, ready for the next weighing.
    const auto depois = [this] {
        abrirListas();
        focar(NumEditQuantidade);
    };
    try {
        if (NumEditPeso->value() <= Decimal())
            Abortar(s("Peso não informado!"));
        if (NumEditQuantidade->value() <= Decimal())
            Abortar(s("Quantidade não informada!"));
        // A weighing row carries the key of its item, so a new item is saved before its first
        // weighing. ExecutaOnExit comes first, so that the field being typed is included. The item
        // then returns to edit, since the clerk keeps working on it.
        if (item().state() == Dataset::State::Insert) {
            ExecutaOnExit();
            Grava();
            item().edit();
        }
        IncluirPesagem();
    } catch (...) {
        // The row may still be in insert, or back in edit after gravarPesagens failed; cancel
        // drops it before the lists are reopened. The refresh runs under guard so that a second
        // error there does not replace the one being rethrown.
        Q_Pesagem->cancel();
        guard(depois);
        throw;
    }
    depois();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::IncluirPesagem() {
    // append fires Q_PesagemAfterInsert, which fills the key, the item and type V; the boxes are
    // then copied over that. The checks and the database write both happen inside post(), through
    // the beforePost and afterPost handlers, so an error in either comes out of that call.
    Q_Pesagem->append();
    Q_Pesagem->fieldByName(QStringLiteral("numero_curral")).setAsDecimal(NumEditLocal->value());
    Q_Pesagem->fieldByName(QStringLiteral("quantidade")).setAsDecimal(NumEditQuantidade->value());
    Q_Pesagem->fieldByName(QStringLiteral("peso")).setAsDecimal(NumEditPeso->value());
    Q_Pesagem->fieldByName(QStringLiteral("tara")).setAsDecimal(NumEditTara->value());
    // This flag decides later whether the weight may be edited: Q_PesagemBeforePost refuses a new
    // weight on a row with 0.
    Q_Pesagem->fieldByName(QStringLiteral("manual")).setValue(CheckBoxManual->isChecked() ? 1 : 0);
    const QString tipo = tipoPesagem();
    if (!tipo.isEmpty())
        Q_Pesagem->fieldByName(QStringLiteral("tipo_pesagem")).setValue(tipo);
    // The date is the server's, so a wrong clock on the workstation does not reach the record. The
    // time of day is dropped.
    Q_Pesagem->fieldByName(QStringLiteral("data_criacao")).setValue(DataHoraServidor().date());
    Q_Pesagem->fieldByName(QStringLiteral("usuario_criacao")).setValue(UsuarioAtual());
    Q_Pesagem->post();
}

// Gives the letter stored in TIPO_PESAGEM. Only V enters PESO_VIVO and so the weight footer. An
// empty answer makes IncluirPesagem keep the V set at insert.
QString TF_RecebimentoGadoDetalheRecebimentoPesagem::tipoPesagem() const {
    if (RadioButtonVivo->isChecked())
        return QStringLiteral("V");
    if (RadioButtonMorto->isChecked())
        return QStringLiteral("M");
    if (RadioButtonRejeitado->isChecked())
        return QStringLiteral("R");
    if (RadioButtonEmergencia->isChecked())
        return QStringLiteral("E");
    return QString();
}

// --- writing weighings and allocations -----------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterInsert() {
    // The key is drawn at insert, so a cancelled row leaves a gap in the sequence. The undo takes
    // the largest key of the item as its newest weighing, and therefore needs keys that grow.
    Q_Pesagem->fieldByName(QStringLiteral("id_lote_abate_pesagem"))
        .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_lote_abate_pesagem")));
    Q_Pesagem->fieldByName(QStringLiteral("id_item_recebimento_gado")).setValue(idItem());
    Q_Pesagem->fieldByName(QStringLiteral("tipo_pesagem")).setValue(QStringLiteral("V"));
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemBeforePost() {
    Field& peso = Q_Pesagem->fieldByName(QStringLiteral("PESO"));
    // A weighing taken from the scale keeps its weight; its quantity may still be corrected. Both
    // values are compared as decimals of 4 places, so 500 and 500.0000 count as equal and an edit
    // of the quantity alone passes. New rows are not in the Edit state and skip this test.
    if (Q_Pesagem->state() == Dataset::State::Edit &&
        Q_Pesagem->fieldByName(QStringLiteral("MANUAL")).asInteger() == 0 &&
        Decimal::fromVariant(peso.value(), 4) != Decimal::fromVariant(peso.oldValue(), 4)) {
        messages().show(Messages::Kind::Warning,
                        s("Não é Possível Alterar o peso de uma Pesagem Automática. "), QString(),
                        Messages::Buttons::Ok, Messages::Answer::Ok);
        // Cancelling first puts the stored weight back in the grid, so the refused value does not
        // stay on screen.
        Q_Pesagem->cancel();
        throw Abort();
    }
    if (peso.asDecimal() <= Decimal())
        Abortar(s("Peso não informado!"));
    if (Q_Pesagem->fieldByName(QStringLiteral("QUANTIDADE")).asDecimal() <= Decimal())
        Abortar(s("Quantidade não informada!"));
}

// Writes the waiting weighings, the item's new quantity and the item row in one transaction, so
// the quantity cannot be stored without the weighing behind it. It serves new, edited and deleted
// rows; with nothing waiting it returns at once.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::gravarPesagens() {
    if (!Q_Pesagem->updatesPending())
        return;
    Dataset& it = item();
    SaveTransaction save(Q_Pesagem->database());
    try {
        // Must come before the quantity is summed: AtualizarQuantidadeItem reads the table, not
        // the dataset, and would miss this change.
        Q_Pesagem->applyUpdates();
        AtualizarQuantidadeItem();
        if (it.editing()) {
            it.post();
            it.applyUpdates();
        }
        save.commit();
    } catch (...) {
        save.rollback();
        // The change stays on screen, in edit, to be corrected or left; the item too.
        try {
            // In a nested call the outer transaction owns the recovery and reloads the lists, so
            // the row is left alone. A deleted row cannot be edited, and an empty list has none.
            // Errors in this block are swallowed so that the cause of the failure is the one
            // reported.
            if (!save.nested() && Q_Pesagem->recordCount() > 0 && !Q_Pesagem->editing() &&
                Q_Pesagem->updateStatus() != Dataset::RowStatus::Deleted)
                Q_Pesagem->edit();
        } catch (...) {
        }
        try {
            if (it.active() && !it.editing() && !it.isEmpty())
                it.edit();
        } catch (...) {
        }
        throw;
    }
    // Posting ended the edit of the item, but the clerk is still working on it, so it is opened
    // again.
    if (it.active() && !it.editing() && !it.isEmpty())
        it.edit();
    // A post or delete does not reopen the list, so afterOpen does not run and the species
    // controls are updated here.
    HabilitarEspecie();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::AtualizarQuantidadeItem() {
    Query q(Q_Pesagem->database());
    // Sums the heads of all types on the same connection as the weighings, so it also sees rows
    // not yet committed. Weighings of 10 and 5 heads give 15; with none left, the COALESCE gives
    // 1, not 0.
    q.sql(QStringLiteral(" SELECT COALESCE(SUM(quantidade),1) quantidade ") +
          QStringLiteral("FROM zelta_pec.lote_abate_pesagem WHERE id_item_recebimento_gado = "
                         ":id_item_recebimento_gado"))
        .bind(QStringLiteral("id_item_recebimento_gado"), idItem())
        .exec();
    const QVariant soma = q.next() ? q.value(0) : QVariant(1);
    Dataset& it = item();
    // The field can be changed only in edit. gravarPesagens relies on this: it finds the item in
    // edit afterwards and posts it.
    if (!it.editing())
        it.edit();
    it.fieldByName(QStringLiteral("Quantidade")).setValue(soma);
}

// The species is fixed once the item has weighings; deleting the last one frees it again. A closed
// list counts as having none.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::HabilitarEspecie() {
    const bool semPesagem = !Q_Pesagem->active() || Q_Pesagem->isEmpty();
    DBEdit1->setEnabled(semPesagem);
    SpeedButton12->setEnabled(semPesagem);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::btnAlterarClick() {
    // A change already in progress is written first. If that post is refused it throws, and the
    // row stays as it is instead of starting a new edit.
    if (Q_Pesagem->editing())
        Q_Pesagem->post();
    if (Q_Pesagem->active() && !Q_Pesagem->isEmpty())
        Q_Pesagem->edit();
}

// Writes the edited allocation and copies its SITUACAO to its slaughter lot in the same
// transaction, so the two cannot differ after a failure. An allocation whose lot is null or 0 has
// no lot to update. On error the row returns to edit and the exception goes on to the caller.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_LoteAbateCurralAfterPost() {
    Dataset& q = *Q_LoteAbateCurral;
    if (!q.updatesPending())
        return;
    SaveTransaction save(q.database());
    try {
        q.applyUpdates();
        const QVariant lote = q.fieldByName(QStringLiteral("ID_LOTE_ABATE")).value();
        if (!lote.isNull() && lote.toDouble() != 0) {
            Query(q.database())
                .sql(QStringLiteral(
                    "UPDATE /*PRG# 3413*/ zelta_pec.lote_abate SET situacao_lote = :situacao_lote "
                    "WHERE id_lote_abate = :id_lote_abate"))
                .bind(QStringLiteral("situacao_lote"), q.fieldByName(QStringLiteral("SITUACAO")).value())
                .bind(QStringLiteral("id_lote_abate"), lote)
                .exec();
        }
        save.commit();
    } catch (...) {
        save.rollback();
        try {
            if (!q.editing() && !q.isEmpty())
                q.edit();
        } catch (...) {
        }
        throw;
    }
}

// --- undoing the newest weighing -------------------------------------------------------------

double TF_RecebimentoGadoDetalheRecebimentoPesagem::ObterUltimaPesagemItemRecebimento(
    double vIdItemRecebimentoGado) {
    Query q;
    q.sql(QStringLiteral(" select max(id_lote_abate_pesagem) id_lote_abate_pesagem ") +
          QStringLiteral("from zelta_pec.lote_abate_pesagem where id_item_recebimento_gado = "
                         ":id_item_recebimento_gado"))
        .bind(QStringLiteral("id_item_recebimento_gado"), vIdItemRecebimentoGado)
        .exec();
    // MAX over no rows still returns one row, holding null, so the null test is what detects an
    // item without weighings.
    const QVariant id = q.next() ? q.value(0) : QVariant();
    if (id.isNull())
        Abortar(s("Não existe pesagem a estornar!"));
    return id.toDouble();
}

// Refuses the undo when the weighing's pen allocation already belongs to a slaughter lot. A null
// or 0 lot passes, and so does a weighing without an allocation, because the join then returns no
// row.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::VerificarMontagemEscalaAbate(double vIdLoteAbatePesagem) {
    Query q;
    q.sql(QStringLiteral("select lac.id_lote_abate from zelta_pec.lote_abate_curral lac "
                         "join zelta_pec.lote_abate_pesagem lap on lap.id_lote_abate_curral = "
                         "lac.id_lote_abate_curral where lap.id_lote_abate_pesagem = :id_lote_abate_pesagem"))
        .bind(QStringLiteral("id_lote_abate_pesagem"), vIdLoteAbatePesagem)
        .exec();
    if (q.next() && !q.value(0).isNull() && q.value(0).toDouble() != 0)
        Abortar(s("A pesagem não pode ser estornada! Este lote já foi alocado na escala de abate"));
}

// Looks at the lots of the whole order, not just those of this item: one lot with both a release
// date and a release user blocks the undo. DISTINCT 1 reduces any number of such lots to a single
// row.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::VerificarLotesLiberadosFaturamento(
    double vIdItemRecebimentoGado) {
    Query q;
    q.sql(QStringLiteral(" SELECT DISTINCT 1 LoteLiberado ") +
          QStringLiteral("FROM zelta_pec.lote_abate l, zelta_pec.recebimento_gado r, "
                         "zelta_pec.item_recebimento_gado ir WHERE r.id_ordem_compra_gado = "
                         "l.id_ordem_compra_gado AND ir.id_recebimento_gado = r.id_recebimento_gado AND "
                         "l.data_liberacao_fat IS NOT NULL AND l.usuario_liberacao_fat IS NOT NULL AND "
                         "ir.id_item_recebimento_gado = :id_item_recebimento_gado"))
        .bind(QStringLiteral("id_item_recebimento_gado"), vIdItemRecebimentoGado)
        .exec();
    if (q.next() && q.value(0).toInt() == 1)
        Abortar(s("A pesagem não pode ser estornada. Lotes já liberados para o faturamento"));
}

// Deletes through the dataset, so afterDelete runs gravarPesagens and the item's quantity follows.
// If the weighing is not in the list, nothing is deleted. The allocations are reopened either way,
// because their counts change in the database and not in this dataset.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::EstornarUltimaPesagem(double vIdLoteabatePesagem) {
    if (Q_Pesagem->locate(QStringLiteral("id_lote_abate_pesagem"), vIdLoteabatePesagem))
        Q_Pesagem->deleteRecord();
    Q_LoteAbateCurral->close();
    Q_LoteAbateCurral->open();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::SpeedButtonEstornaUltimaPesagemClick() {
    if (Q_Pesagem->editing())
        Q_Pesagem->cancel();
    const QVariant item = idItem();
    QSqlDatabase db = Q_Pesagem->database();
    // The newest weighing, both checks and the delete in one transaction: the item row is
    // locked first (as every weighing of the item does), then the weighing's allocation and
    // the order's lots, so nobody schedules or releases them between the checks and the
    // delete.
    SaveTransaction save(db);
    try {
        // Sets the quantity to itself: the value does not change, but the row stays locked until
        // the transaction ends. It works the same on both kinds of database, so it stands outside
        // the PostgreSQL test below.
        Query(db)
            .sql(QStringLiteral("UPDATE zelta_pec.item_recebimento_gado SET quantidade = quantidade "
                                "WHERE id_item_recebimento_gado = :id"))
            .bind(QStringLiteral("id"), item)
            .exec();
        // Read after the item is locked, so a weighing stored by another workstation during the
        // wait is already counted as the newest.
        const double ultima = ObterUltimaPesagemItemRecebimento(item.toDouble());
        if (postgres()) {
            // Locks the allocation row that the first check reads; the next statement locks the
            // lots of the order that the second check reads.
            Query(db)
                .sql(QStringLiteral("SELECT lac.id_lote_abate_curral FROM zelta_pec.lote_abate_curral lac "
                                    "WHERE lac.id_lote_abate_curral = (SELECT lap.id_lote_abate_curral FROM "
                                    "zelta_pec.lote_abate_pesagem lap WHERE lap.id_lote_abate_pesagem = :id) "
                                    "FOR UPDATE"))
                .bind(QStringLiteral("id"), ultima)
                .exec();
            Query(db)
                .sql(QStringLiteral("SELECT l.id_lote_abate FROM zelta_pec.lote_abate l WHERE "
                                    "l.id_ordem_compra_gado = (SELECT r.id_ordem_compra_gado FROM "
                                    "zelta_pec.recebimento_gado r JOIN zelta_pec.item_recebimento_gado ir ON "
                                    "ir.id_recebimento_gado = r.id_recebimento_gado WHERE "
                                    "ir.id_item_recebimento_gado = :id) FOR UPDATE"))
                .bind(QStringLiteral("id"), item)
                .exec();
        }
        VerificarMontagemEscalaAbate(ultima);
        VerificarLotesLiberadosFaturamento(item.toDouble());
        // The weighings as the database holds them now (another workstation may have added one).
        Q_Pesagem->close();
        Q_Pesagem->open();
        // The delete starts a SaveTransaction inside this one. gravarPesagens sees that it is
        // nested and does not put the row back in edit; the catch below reloads both lists
        // instead.
        EstornarUltimaPesagem(ultima);
        save.commit();
    } catch (...) {
        save.rollback();
        // Shows again what the database holds after the rollback. The guard keeps a failed reload
        // from hiding the original error.
        guard([this] { abrirListas(); });
        throw;
    }
}

// --- saving and leaving ------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_GravaClick() {
    // An open weighing is posted first, since that changes the item's quantity. If it is refused,
    // the exception stops here and the item is not saved.
    if (Q_Pesagem->editing())
        Q_Pesagem->post();
    TCF_OrdemCompraRecebimentoItem::B_GravaClick();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_SairClick() {
    // Leaving saves what is open instead of discarding it: first the item, then the weighing being
    // edited. A refusal in either throws before the base closes the window, so the clerk stays on
    // the screen and can correct it.
    if (item().editing()) {
        ExecutaOnExit();
        Grava();
    }
    if (Q_Pesagem->editing())
        Q_Pesagem->post();
    TCF_OrdemCompraRecebimentoItem::B_SairClick();
}

// --- the entry's factory -------------------------------------------------------------------------

void preencherDialogoPesagemLote(DialogosItem& dialogos) {
    // Stores just the recipe; a dialog is created each time the entry calls it. The result is
    // returned as the base type, and the caller owns it through the unique_ptr.
    dialogos.pesagemLote = [](const ContextoItem& contexto,
                              QWidget* parent) -> std::unique_ptr<TF_DetailGrid5> {
        return std::make_unique<TF_RecebimentoGadoDetalheRecebimentoPesagem>(contexto, parent);
    };
}

} // namespace zelta
