// The pens-and-lots dialog of a receiving item.
#include "U_RecebimentoGadoDetalheRecebimentoDetalhe.h"

#include "DialogosItem.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/AjusteColunas.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Decimal.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/NumericEdit.h"
#include "framework/Transaction.h"
#include "framework/UpdateSql.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zelta {

// Lets a clerk spread the heads of one receiving item over pens and change the slaughter lot
// number of its order. Pen rows live in Q_Curral, a dataset with cached updates. Posting or
// deleting a row fires its events, which lead to gravarCurral, where the cached change and the
// lot's state are written in one transaction. FormShow must run before the clerk works: it reads
// the pens, the caption for a pen and the lot number, and decides what stays editable. Moving to a
// new item or closing first settles a pending pen row, then compares the pens in the database with
// the quantity received, then writes a changed lot number, and last hands over to the base dialog.
TF_RecebimentoGadoDetalheRecebimentoDetalhe* F_RecebimentoGadoDetalheRecebimentoDetalhe = nullptr;

namespace {

// The accented literals are UTF-8 and double as field names, so "Número Curral" has to decode to
// the same text in the SQL alias, the field definition and each lookup.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Blank means null, empty or spaces. A zero is not blank, because its text is "0"; callers that
// treat 0 as "nothing" test for it themselves, as recebimentoAberto does.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

/// The largest value a NUMERIC(10) column holds (pen numbers, counts, lot numbers).
const Decimal& limiteNumerico() {
    // Ten nines: 9999999999 passes and 10000000000 is refused. numeroLoteEditado and validarNumero
    // share this bound, so a value too wide for the column is stopped before the database sees it.
    static const Decimal limite(Q_INT64_C(9999999999));
    return limite;
}

/// A whole number as the statements take it (ids are whole numbers).
QVariant inteiro(const QVariant& value) {
    // A blank or unreadable value becomes a null variant. Bound into "ID = :ID" it matches no row,
    // so a query made without an order or item number comes back empty.
    if (vazio(value))
        return {};
    const auto d = Decimal::fromVariant(value, 0);
    return d ? QVariant(d->units()) : QVariant();
}

/// The grid's columns, in order.  The row's state SITUACAO (the hidden "..." column of the
/// layout) is not offered: this dialog never changes it, it only copies it into the lot.
const QStringList& colunasCurral() {
    // The position matters as well as the name: the pen number is column 0, and verificarAlocacao
    // sends the focus there by that index.
    static const QStringList colunas = {s("Número Curral"),
                                        QStringLiteral("Quantidade"),
                                        QStringLiteral("QUANTIDADE_MORTO"),
                                        QStringLiteral("QUANTIDADE_REJEITADO"),
                                        QStringLiteral("QUANTIDADE_EMERGENCIA"),
                                        s("Observação"),
                                        QStringLiteral("RASTREADO"),
                                        QStringLiteral("DATA"),
                                        QStringLiteral("SEQUENCIA"),
                                        QStringLiteral("NUMERO_LOTE")};
    return colunas;
}

/// The counts of a pen row and their captions.
struct Contagem {
    const char* campo;
    const char* legenda;
};
// Q_CurralBeforePost walks this table to fill empty counts and check their range. A further count
// would also have to be added to the SQL statements, the field definitions and the sum in
// cabecasAlocadas.
constexpr Contagem contagens[] = {{"Quantidade", "Vivos"},
                                  {"QUANTIDADE_MORTO", "Mortos"},
                                  {"QUANTIDADE_REJEITADO", "Rejeitados"},
                                  {"QUANTIDADE_EMERGENCIA", "Emergência"}};

} // namespace

// --- creation --------------------------------------------------------------------------------

TF_RecebimentoGadoDetalheRecebimentoDetalhe::TF_RecebimentoGadoDetalheRecebimentoDetalhe(
    const ContextoItem& contexto, QWidget* parent)
    : TCF_OrdemCompraRecebimentoItem(contexto, parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimentoDetalhe"));
    setWindowTitle(QStringLiteral("Itens do Recebimento Gado"));
    // The datasets come first because montarTela builds the grid's model on *Q_Curral.
    criarDatasets();
    montarTela();
}

TF_RecebimentoGadoDetalheRecebimentoDetalhe::~TF_RecebimentoGadoDetalheRecebimentoDetalhe() {
    // The global may already point to a newer dialog, since the factory and FormShow both
    // overwrite it. It is cleared only while it still refers to this object, so destroying an old
    // dialog leaves a newer one reachable.
    if (F_RecebimentoGadoDetalheRecebimentoDetalhe == this)
        F_RecebimentoGadoDetalheRecebimentoDetalhe = nullptr;
}

QString TF_RecebimentoGadoDetalheRecebimentoDetalhe::mensagemExcessoAlocacao() {
    return s("A quantidade de cabeças distribuídas nos currais não pode ultrapassar a quantidade recebida!");
}

QString TF_RecebimentoGadoDetalheRecebimentoDetalhe::mensagemAlteracoesPendentes() {
    return s("Existem alterações pendentes na Alocação de Currais! Deseja gravar? ");
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::criarDatasets() {
    Q_Curral = new Dataset(this);
    Q_Curral->setName(QStringLiteral("Q_Curral"));
    // The column aliases become the field names used throughout. The LEFT JOIN keeps pens that
    // have no slaughter lot yet, with their lot columns empty. CARCACA_PESAGEM counts the carcass
    // weighings of the row's lot, and Q_CurralAfterScroll uses it to decide whether the pen may be
    // deleted.
    Q_Curral->sql() << s("SELECT L.NUMERO_CURRAL \"Número Curral\",")
                    << QStringLiteral("       L.QUANTIDADE \"Quantidade\",")
                    << s("       L.OBSERVACAO \"Observação\",") << QStringLiteral("       L.ID_LOTE_ABATE,")
                    << QStringLiteral("       L.ID_LOTE_ABATE_CURRAL,")
                    << QStringLiteral("       L.ID_ITEM_RECEBIMENTO_GADO,")
                    << QStringLiteral("       L.SITUACAO,") << QStringLiteral("       L.QUANTIDADE_MORTO,")
                    << QStringLiteral("       L.QUANTIDADE_REJEITADO,")
                    << QStringLiteral("       L.QUANTIDADE_EMERGENCIA,")
                    << QStringLiteral("       (SELECT COUNT(*) FROM ZELTA_PEC.CARCACA_PESAGEM CP")
                    << QStringLiteral("         WHERE CP.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CARCACA_PESAGEM,")
                    << QStringLiteral("       L.RASTREADO,") << QStringLiteral("       LA.DATA,")
                    << QStringLiteral("       LA.NUMERO_LOTE,") << QStringLiteral("       LA.SEQUENCIA")
                    << QStringLiteral("  FROM ZELTA_PEC.LOTE_ABATE_CURRAL L")
                    << QStringLiteral(
                           "  LEFT JOIN ZELTA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = L.ID_LOTE_ABATE")
                    << QStringLiteral(" WHERE L.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO")
                    << QStringLiteral(" ORDER BY L.ID_LOTE_ABATE_CURRAL");
    struct Definicao {
        const char* nome;
        FieldKind tipo;
        const char* legenda;
    };
    // Fields without a caption are keys and helper values that the grid does not show. They are
    // still needed by the write statements and by the rules on deleting.
    const Definicao definicoes[] = {
        {"Número Curral", FieldKind::Float, "Local"},
        {"Quantidade", FieldKind::Float, "Vivos"},
        {"Observação", FieldKind::Text, "Observação"},
        {"ID_LOTE_ABATE", FieldKind::Float, nullptr},
        {"ID_LOTE_ABATE_CURRAL", FieldKind::Float, nullptr},
        {"ID_ITEM_RECEBIMENTO_GADO", FieldKind::Float, nullptr},
        {"SITUACAO", FieldKind::Text, "..."},
        {"QUANTIDADE_MORTO", FieldKind::Float, "Mortos"},
        {"QUANTIDADE_REJEITADO", FieldKind::Float, "Rejeitados"},
        {"QUANTIDADE_EMERGENCIA", FieldKind::Float, "Emergência"},
        {"CARCACA_PESAGEM", FieldKind::Float, nullptr},
        {"RASTREADO", FieldKind::Float, "Rastreado"},
        {"DATA", FieldKind::Date, "Data Abate"},
        {"NUMERO_LOTE", FieldKind::Float, "Lote"},
        {"SEQUENCIA", FieldKind::Float, "Sequência"},
    };
    for (const Definicao& d : definicoes) {
        FieldDef def;
        def.name = s(d.nome);
        def.kind = d.tipo;
        if (d.legenda)
            def.displayLabel = s(d.legenda);
        // Scale 0 makes the numeric fields whole numbers, which suits ids, head counts and pen
        // numbers alike.
        if (d.tipo == FieldKind::Float)
            def.scale = 0;
        Q_Curral->defineField(def);
    }
    Upd_Curral = new UpdateSql;
    // Just the pen table's own columns are written. DATA, NUMERO_LOTE and SEQUENCIA come from the
    // joined lot and CARCACA_PESAGEM is computed, so none of them appears here.
    Upd_Curral->insertSql =
        s("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (NUMERO_CURRAL, QUANTIDADE, OBSERVACAO, ID_LOTE_ABATE, "
          "ID_LOTE_ABATE_CURRAL, ID_ITEM_RECEBIMENTO_GADO, SITUACAO, QUANTIDADE_MORTO, QUANTIDADE_REJEITADO, "
          "RASTREADO, QUANTIDADE_EMERGENCIA) VALUES (:\"Número Curral\", :\"Quantidade\", :\"Observação\", "
          ":ID_LOTE_ABATE, :ID_LOTE_ABATE_CURRAL, :ID_ITEM_RECEBIMENTO_GADO, :SITUACAO, :QUANTIDADE_MORTO, "
          ":QUANTIDADE_REJEITADO, :RASTREADO, :QUANTIDADE_EMERGENCIA)");
    // The links to the lot and to the item are left out on purpose of the SET list: editing a pen
    // does not move it to another lot or item. The row is found by the old value of its key.
    Upd_Curral->modifySql =
        s("UPDATE ZELTA_PEC.LOTE_ABATE_CURRAL SET NUMERO_CURRAL = :\"Número Curral\", QUANTIDADE = "
          ":\"Quantidade\", OBSERVACAO = :\"Observação\", SITUACAO = :SITUACAO, QUANTIDADE_MORTO = "
          ":QUANTIDADE_MORTO, QUANTIDADE_REJEITADO = :QUANTIDADE_REJEITADO, RASTREADO = :RASTREADO, "
          "QUANTIDADE_EMERGENCIA = :QUANTIDADE_EMERGENCIA WHERE ID_LOTE_ABATE_CURRAL = "
          ":OLD_ID_LOTE_ABATE_CURRAL");
    Upd_Curral->deleteSql = QStringLiteral(
        "DELETE FROM ZELTA_PEC.LOTE_ABATE_CURRAL WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL");
    // With cached updates a post or delete changes just the dataset. The statements above run when
    // gravarCurral calls applyUpdates, which lets it wrap them and the lot's update in one
    // transaction.
    Q_Curral->setCachedUpdates(true);
    Q_Curral->setUpdateObject(Upd_Curral);
    Q_Curral->setKeyFields(QStringLiteral("ID_LOTE_ABATE_CURRAL"));
    Q_Curral->afterInsert = [this](Dataset&) {
        Q_CurralAfterInsert();
    };
    Q_Curral->beforePost = [this](Dataset&) {
        Q_CurralBeforePost();
    };
    Q_Curral->afterPost = [this](Dataset&) {
        Q_CurralAfterPost();
    };
    Q_Curral->afterDelete = [this](Dataset&) {
        Q_CurralAfterDelete();
    };
    // The delete button depends on the current row, so it is worked out again on each move and,
    // through afterOpen below, after each reading of the pens, when the result may be empty.
    Q_Curral->afterScroll = [this](Dataset&) {
        Q_CurralAfterScroll();
    };
    Q_Curral->afterOpen = [this](Dataset&) {
        Q_CurralAfterScroll();
    };
    // A row whose write failed and whose edit the clerk then cancels goes back to what the
    // database holds: nothing is left looking written.
    Q_Curral->afterCancel = [this](Dataset& d) {
        // The flag keeps this out of the way while gravarCurral is running and doing its own
        // recovery. An unmodified row has nothing to take back.
        if (!gravandoCurral_ && d.active() && !d.isEmpty() &&
            d.updateStatus() != Dataset::RowStatus::Unmodified)
            d.revertRecord();
    };
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::montarTela() {
    // The item's quantity and the order's lot number, under species and breed.
    auto* labelQuantidade = new QLabel(QStringLiteral("Quantidade"), Panel5);
    DBEdit2 = new NumericEdit(Panel5);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setFixedWidth(80);
    labelQuantidade->setBuddy(DBEdit2);
    new NumericEditBinding(DBEdit2, item(), QStringLiteral("Quantidade"));
    LabelNumeroLote = new QLabel(QStringLiteral("Lote"), Panel5);
    // A whole number with thousands separators.
    edtNumeroLote = new NumericEdit(Panel5);
    edtNumeroLote->setObjectName(QStringLiteral("edtNumeroLote"));
    edtNumeroLote->setFixedWidth(110);
    edtNumeroLote->setDecimals(0);
    edtNumeroLote->setNegativeAllowed(false);
    LabelNumeroLote->setBuddy(edtNumeroLote);
    auto* linha = new QHBoxLayout;
    linha->addWidget(DBEdit2);
    linha->addSpacing(24);
    linha->addWidget(LabelNumeroLote);
    linha->addWidget(edtNumeroLote);
    linha->addStretch();
    itemLayout()->addWidget(labelQuantidade, 2, 0);
    itemLayout()->addLayout(linha, 2, 1, 1, 3);
    // QLineEdit sends textEdited for typing and not for setText. The flag also covers
    // mostrarNumeroLote filling the edit, so a number loaded from the database is not mistaken for
    // one the clerk entered.
    connect(edtNumeroLote, &QLineEdit::textEdited, this, [this] {
        if (!carregandoLote_)
            numeroLoteDigitado_ = true;
    });

    // "Alocação": the pens of the item.
    GroupBox18 = new QGroupBox(s("Alocação"), this);
    GroupBox18->setObjectName(QStringLiteral("GroupBox18"));
    auto* h = new QHBoxLayout(GroupBox18);
    cxGrid1 = new QTableView(GroupBox18);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    DS_Curral = new DatasetModel(*Q_Curral, this);
    DS_Curral->setColumns(colunasCurral());
    DS_Curral->setReadOnly(false);
    // "Rastreado" is a check box (1 ticked, 0 clear); the lot's columns are only shown.
    DS_Curral->setCheckColumn(QStringLiteral("RASTREADO"), 1, 0);
    // These three belong to the lot and are not in the update statement, so a value typed there
    // could not be saved.
    for (const char* campo : {"DATA", "SEQUENCIA", "NUMERO_LOTE"})
        DS_Curral->setColumnReadOnly(QString::fromLatin1(campo));
    cxGrid1->setModel(DS_Curral);
    DS_Curral->attachView(cxGrid1);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    cxGrid1->verticalHeader()->hide();
    // Columns sized to their titles and contents whenever the pens are read.
    AjusteColunas::instalar(cxGrid1);
    cxGrid1->setMinimumSize(900, 220);
    h->addWidget(cxGrid1, 1);

    auto* botoes = new QVBoxLayout;
    auto botao = [this](const char* nome, const char* texto, const char* dica) {
        auto* b = new QToolButton(GroupBox18);
        b->setObjectName(QString::fromUtf8(nome));
        b->setText(s(texto));
        b->setToolTip(s(dica));
        // Without focus on click, pressing a button does not take the focus from the edit in use,
        // so that edit's exit does not run by itself. SpeedButton4Click calls ExecutaOnExit for
        // this reason.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(28, 26);
        return b;
    };
    SpeedButton4 = botao("SpeedButton4", "+", "Inclui Alocação Curral");
    b_alteraAlocacao = botao("b_alteraAlocacao", "...", "Altera Item no Controle de Recebimento do Gado");
    SpeedButton7 = botao("SpeedButton7", "-", "Exclui Alocação Curral");
    botoes->addWidget(SpeedButton4);
    botoes->addWidget(b_alteraAlocacao);
    botoes->addWidget(SpeedButton7);
    botoes->addStretch();
    h->addLayout(botoes);
    clientLayout()->addWidget(GroupBox18, 1);

    // The grid's popup: its items click the buttons (nothing while a button is disabled).
    PopupMenuCurral = new QMenu(this);
    PopupMenuCurral->setObjectName(QStringLiteral("PopupMenuCurral"));
    AdicionaCurral = addMenuItem(PopupMenuCurral, QStringLiteral("AdicionaCurral"),
                                 QStringLiteral("Adiciona "), QKeySequence(Qt::Key_Insert), SpeedButton4);
    ExcluiCurral = addMenuItem(PopupMenuCurral, QStringLiteral("ExcluiCurral"), QStringLiteral("Exclui"),
                               QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton7);
    // A shortcut of this context works while the focus is in the widget that owns the action or in
    // one of its children. Adding the actions to the grid is what ties Ins and Ctrl+Del to the
    // grid and its cell editors instead of the whole dialog.
    for (QAction* a : PopupMenuCurral->actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxGrid1->addAction(a);
    }
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates. Mapping from the grid
    // itself would shift the menu by the height of the header.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuCurral->exec(cxGrid1->viewport()->mapToGlobal(at)); });

    // The handlers can leave by exception, as when gravarCurral rethrows a failed write. Qt does
    // not support exceptions travelling through its signal dispatch, hence the guarded
    // connections.
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connectGuarded(b_alteraAlocacao, &QToolButton::clicked, this, [this] { b_alteraAlocacaoClick(); });

    // Qt builds the tab chain pair by pair, so these calls have to stay in sequence: each one
    // starts from the widget placed by the one before.
    setTabOrder(DBEdit1, DBEdit5);
    setTabOrder(DBEdit5, DBEdit2);
    setTabOrder(DBEdit2, edtNumeroLote);
    setTabOrder(edtNumeroLote, cxGrid1);
}

// --- state -----------------------------------------------------------------------------------

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::recebimentoAberto() const {
    // The closing date can arrive in several forms. Blank means open, and a valid date means
    // closed. Otherwise the value is read as a number: 0 or less is open, a positive number is
    // closed, and text that is no number counts as closed too.
    const QVariant fechamento = contexto().dataFechamento ? contexto().dataFechamento() : QVariant();
    if (vazio(fechamento))
        return true;
    if (fechamento.canConvert<QDateTime>() && fechamento.toDateTime().isValid())
        return false;
    bool ok = false;
    const double numero = fechamento.toDouble(&ok);
    return ok && numero <= 0;
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::corrigivel() const {
    // True when the clerk is able to repair the pens: the receiving is open, no slaughter lot is
    // closed, and the dialog is neither a read-only display nor barred from updating.
    // verificarAlocacao relies on this before it refuses anything.
    const bool somenteLeitura = SaveObjectsNow || !SavedObjects.empty();
    return recebimentoAberto() && !escalaAbate_ && !somenteLeitura && !NO_Update;
}

QString TF_RecebimentoGadoDetalheRecebimentoDetalhe::legendaCurral() const {
    // FormShow stores the company's own word for a pen as this field's label, so the messages name
    // the column as the grid's header does.
    Field* f = Q_Curral->findField(s("Número Curral"));
    return f ? f->displayLabel() : QStringLiteral("Local");
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::ajustarEdicaoGrade(bool editavel) {
    // Model and view are switched together. The view's triggers stop typing from opening an
    // editor, while the model's flag is what b_alteraAlocacaoClick checks before it puts a row
    // into edit.
    DS_Curral->setReadOnly(!editavel);
    cxGrid1->setEditTriggers(editavel ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::focarGrade(int coluna) {
    cxGrid1->setFocus(Qt::OtherFocusReason);
    // With no rows, or with a negative column, the grid just takes the focus. The dataset's record
    // number serves directly as the model's row.
    if (Q_Curral->active() && !Q_Curral->isEmpty() && coluna >= 0)
        cxGrid1->setCurrentIndex(DS_Curral->index(Q_Curral->recNo(), coluna));
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::abrirCurral() {
    // The parameter is set between close and open so that the rows belong to the item's present
    // id. While the item has no id the parameter is null and the list is empty.
    Q_Curral->close();
    Q_Curral->setParam(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
                       inteiro(item().fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).value()));
    Q_Curral->open();
}

// --- showing -----------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::FormShow() {
    F_RecebimentoGadoDetalheRecebimentoDetalhe = this;
    // 1. The base: the species code gets the focus.
    TCF_OrdemCompraRecebimentoItem::FormShow();
    // Read before the pens are opened, because opening them runs Q_CurralAfterScroll, which
    // already looks at escalaAbate_. The answer is kept until the next showing and is also used by
    // corrigivel.
    escalaAbate_ = contexto().verificaExisteEscalaAbate && contexto().verificaExisteEscalaAbate();
    const bool somenteLeitura = SaveObjectsNow || !SavedObjects.empty();

    // What an earlier showing switched off comes back first.
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit5),
                       static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(SpeedButton12),
                       static_cast<QWidget*>(b_raca), static_cast<QWidget*>(SpeedButton4)})
        w->setEnabled(true);
    // The steps below mostly switch things off. Without this reset, a dialog shown earlier for a
    // frozen order would keep its controls disabled for the next one.
    B_Novo->setEnabled(true);

    // 2. A closed receiving's item and pens are read-only (the grid stays browsable).
    const bool aberto = recebimentoAberto();
    HabilitaControles(Panel5, aberto);
    HabilitaControles(GroupBox18, aberto);
    // HabilitaControles has just treated the whole panel alike. The two description edits are set
    // back to read-only because they are not for typing, even in an open receiving.
    DBEditEspecie->setReadOnly(true);
    DBEditDescricaoRaca->setReadOnly(true);
    // A disabled grid could not be scrolled or selected in. It is enabled again here, and editing
    // is governed by ajustarEdicaoGrade instead.
    cxGrid1->setEnabled(true);
    ajustarEdicaoGrade(aberto);

    // 3. A pending pen row is posted (written at once); the item's pens are read again.
    if (Q_Curral->active() && Q_Curral->editing())
        Q_Curral->post();
    // This closes the dataset, so a row still in edit has to be posted before this point.
    abrirCurral();

    // 4. The lot number can be changed only with manual lot numbers and before the first
    //    carcass weighing of the order.
    const QVariant ordem = inteiro(contexto().numeroOrdem ? contexto().numeroOrdem() : QVariant());
    Query carcacas;
    carcacas
        .sql(QStringLiteral(
            "select /*PRG#3282*/ 1 from zelta_pec.carcaca_pesagem cp , zelta_pec.lote_abate lo "
            "where lo.id_lote_abate = cp.id_lote_abate and lo.id_ordem_compra_gado = :ordem_compra"))
        .bind(QStringLiteral("ordem_compra"), ordem)
        .exec();
    const QString tipo = contexto().tipoLoteAbate ? contexto().tipoLoteAbate() : QString();
    // One weighing found is enough to lock the number. Both conditions must hold: no weighing for
    // the order, and lot type "M", the one atualizarNumeroLote accepts.
    const bool loteEditavel = !carcacas.next() && tipo == QLatin1String("M");
    edtNumeroLote->setEnabled(loteEditavel && !somenteLeitura);
    {
        // The background follows the enabled state, using the dialog's palette as source. Taking
        // it from the edit's own palette would pick up the colour left by an earlier showing.
        QPalette p = edtNumeroLote->palette();
        p.setColor(QPalette::Base,
                   palette().color(edtNumeroLote->isEnabled() ? QPalette::Base : QPalette::Button));
        edtNumeroLote->setPalette(p);
    }

    // 5. The company's name for a pen.
    Query local;
    local
        .sql(QStringLiteral(
            "SELECT local_recebimento_animais FROM zelta_pec.parametros p ,zelta_pec.ordem_compra_gado "
            "oc WHERE oc.codigo_empresa = p.codigo_empresa AND oc.id_ordem_compra_gado = "
            ":id_ordem_compra_gado"))
        .bind(QStringLiteral("id_ordem_compra_gado"), ordem)
        .exec();
    QString legenda = QStringLiteral("Local");
    if (local.next() && !vazio(local.value(0)))
        legenda = local.value(0).toString();
    {
        FieldDef def;
        def.name = s("Número Curral");
        def.kind = FieldKind::Float;
        def.scale = 0;
        def.displayLabel = legenda;
        // The dataset is already open here, so the label is set twice: in the definition, and on
        // the live field if there is one. The signal after it makes the view redraw its headers
        // with the new caption.
        Q_Curral->defineField(def);
        if (Field* f = Q_Curral->findField(s("Número Curral")))
            f->setDisplayLabel(legenda);
        emit DS_Curral->headerDataChanged(Qt::Horizontal, 0, DS_Curral->columnCount() - 1);
    }

    // 6. The order's lot number, remembered to see whether the clerk changes it.
    mostrarNumeroLote(numeroLoteDaOrdem());

    // 7. A closed slaughter lot of the order freezes the item, its lot number, new items and
    //    new pens.
    if (escalaAbate_) {
        // This runs last because earlier steps enable some of the same controls; step 4, for
        // instance, may have opened the lot number.
        for (QWidget* w : {static_cast<QWidget*>(DBEdit5), static_cast<QWidget*>(b_raca),
                           static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(SpeedButton12),
                           static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(edtNumeroLote)})
            w->setEnabled(false);
        ajustarEdicaoGrade(false);
        B_Novo->setEnabled(false);
        SpeedButton4->setEnabled(false);
    }
    // The steps above enabled or disabled the whole pens box, delete button included. Its state is
    // derived again here from the current row.
    Q_CurralAfterScroll();
}

double TF_RecebimentoGadoDetalheRecebimentoDetalhe::numeroLoteDaOrdem() const {
    Query q;
    q.sql(QStringLiteral("SELECT NUMERO_LOTE FROM ZELTA_PEC.LOTE_ABATE L WHERE L.ID_ORDEM_COMPRA_GADO = "
                         ":ID_ORDEM_COMPRA_GADO"))
        .bind(QStringLiteral("ID_ORDEM_COMPRA_GADO"),
              inteiro(contexto().numeroOrdem ? contexto().numeroOrdem() : QVariant()))
        .exec();
    // An order without a lot gives 0, and so does a lot whose number is null. An emptied edit also
    // counts as 0, so clearing it for such an order is no change.
    if (!q.next())
        return 0;
    return q.value(0).toDouble();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::mostrarNumeroLote(double numero) {
    // The flag surrounds setValue so that filling the edit does not count as typing. Afterwards
    // the shown number becomes the one to compare with, and the typed mark is cleared.
    carregandoLote_ = true;
    edtNumeroLote->setValue(Decimal::fromDouble(numero, 0).value_or(Decimal()));
    carregandoLote_ = false;
    numeroLoteLembrado_ = numero;
    numeroLoteDigitado_ = false;
}

QVariant TF_RecebimentoGadoDetalheRecebimentoDetalhe::numeroLoteEditado() const {
    // There are two kinds of "no number" here. An empty edit means 0, which is a valid lot number,
    // while a null result means the text cannot be stored: not a whole number, negative, or above
    // the limit. So 1500 gives 1500, and 10000000000 gives null.
    if (edtNumeroLote->text().trimmed().isEmpty())
        return qlonglong(0);
    const std::optional<Decimal> numero = edtNumeroLote->number();
    if (!numero || !numero->fitsScale(0) || numero->isNegative() || *numero > limiteNumerico())
        return {};
    return numero->rounded(0).units();
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::numeroLoteAlterado() const {
    if (!numeroLoteDigitado_)
        return false;
    const QVariant numero = numeroLoteEditado();
    // An unusable entry counts as changed, so that atualizarNumeroLote is called and reports it.
    // Otherwise the numbers decide: with 120 remembered, retyping 120 is no change, while clearing
    // the edit gives 0 and is one.
    return numero.isNull() || numero.toLongLong() != qRound64(numeroLoteLembrado_);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::atualizarNumeroLote() {
    const QString tipo = contexto().tipoLoteAbate ? contexto().tipoLoteAbate() : QString();
    // For other lot types the number is not the clerk's to set, so nothing is written and no
    // message appears.
    if (tipo != QLatin1String("M"))
        return;
    const QVariant numero = numeroLoteEditado();
    if (numero.isNull()) {
        // The focus goes back to the edit before the message, but a disabled edit cannot take it.
        if (edtNumeroLote->isEnabled())
            edtNumeroLote->setFocus(Qt::OtherFocusReason);
        Abortar(s("O número do lote deve ser um número inteiro de 0 a 9.999.999.999!"));
    }
    const QVariant ordem = inteiro(contexto().numeroOrdem ? contexto().numeroOrdem() : QVariant());
    Query q;
    // Opened on the query's own connection and before the update runs. If the update throws,
    // commit is not reached and the remembered number stays as it was, so the change is still seen
    // as pending at the next attempt.
    SaveTransaction gravacao(q.database());
    q.sql(QStringLiteral("update /*PRG# 3413*/ zelta_pec.lote_abate set numero_lote = :numero_lote where "
                         "id_ordem_compra_gado = :id_ordem_compra_gado"))
        .bind(QStringLiteral("numero_lote"), numero)
        .bind(QStringLiteral("id_ordem_compra_gado"), ordem)
        .exec();
    gravacao.commit();
    // The number just written becomes the one to compare with. Without this, the next close would
    // write the same number again.
    numeroLoteLembrado_ = numero.toDouble();
    numeroLoteDigitado_ = false;
}

// --- pens --------------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterInsert() {
    // The id is drawn as soon as the row is created, because it is the dataset's key and the
    // insert statement sends it.
    Q_Curral->fieldByName(QStringLiteral("ID_LOTE_ABATE_CURRAL"))
        .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_lote_abate_curral")));
    // Ties the pen to the item. SpeedButton4Click saves the item before appending, so that the id
    // refers to a stored row.
    Q_Curral->fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"))
        .setValue(item().fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).value());
    // This starting state also reaches the lot: gravarCurral copies SITUACAO into it when a row
    // with a lot is saved.
    Q_Curral->fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("C"));
    for (const char* campo : {"QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO", "QUANTIDADE_EMERGENCIA"})
        Q_Curral->fieldByName(QString::fromLatin1(campo)).setValue(0);
    Query q;
    q.sql(QStringLiteral("SELECT COALESCE(o.rastreado,0) FROM zelta_pec.ordem_compra_gado o WHERE "
                         "o.id_ordem_compra_gado = :id_ordem_compra_gado"))
        .bind(QStringLiteral("id_ordem_compra_gado"),
              inteiro(contexto().numeroOrdem ? contexto().numeroOrdem() : QVariant()))
        .exec();
    // A new pen takes the order's tracking mark as its default, and the clerk can change it by the
    // check box. If the order is not found it starts clear.
    Q_Curral->fieldByName(QStringLiteral("RASTREADO")).setValue(q.next() ? q.value(0).toDouble() : 0.0);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::validarNumero(const QString& campo, const QString& legenda,
                                                                bool permiteNegativo) const {
    const QVariant valor = Q_Curral->fieldByName(campo).value();
    // Null passes, since whether a field may be empty is for the caller to decide:
    // Q_CurralBeforePost refuses an empty pen number but turns an empty count into 0.
    if (valor.isNull())
        return;
    // A number too large for a decimal of 18 digits is beyond the column anyway.
    std::optional<Decimal> numero;
    try {
        numero = Decimal::fromVariant(valor, 0);
    } catch (const Error&) {
    }
    // The sign is tested before the size, so -12345678901 is reported as negative, not as too
    // long. A value of 12345678901 reaches the second test and is over the limit.
    if (numero && !permiteNegativo && numero->isNegative())
        Abortar(s("O valor de \"") + legenda + s("\" não pode ser negativo!"));
    // A value that could not be turned into a decimal ends up here with numero empty and gets the
    // same message as one with too many digits.
    if (!numero || numero->abs() > limiteNumerico())
        Abortar(s("O valor de \"") + legenda + s("\" ultrapassa o limite de 10 dígitos!"));
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralBeforePost() {
    // Nothing is written that the pens could not hold: a pen number, counts of zero or more
    // (an empty count is 0), numbers within their columns.
    const QString legenda = legendaCurral();
    // Checked separately because validarNumero accepts null.
    if (Q_Curral->fieldByName(s("Número Curral")).isNull())
        Abortar(s("Informe o campo \"") + legenda + s("\"!"));
    validarNumero(s("Número Curral"), legenda, false);
    for (const Contagem& c : contagens) {
        Field& f = Q_Curral->fieldByName(QString::fromLatin1(c.campo));
        // Storing 0 keeps nulls out of the counts written from here, and the later range check
        // then has a value to test.
        if (f.isNull())
            f.setValue(0);
        validarNumero(f.name(), s(c.legenda), false);
    }
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::gravarCurral(bool exclusao) {
    // Writing or undoing can make the dataset fire events that lead back here. The flag turns such
    // a nested call into a no-op.
    if (gravandoCurral_)
        return;
    gravandoCurral_ = true;
    // The destructor clears the flag on each way out, including the rethrow below. It does so
    // after the recovery code has finished, so the afterCancel handler stays quiet until then.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{gravandoCurral_};
    QSqlDatabase db = Q_Curral->database();
    // The transaction, the cached updates and the lot query all use the dataset's connection. On
    // another connection the lot's update would not be committed or rolled back together with the
    // pen.
    SaveTransaction gravacao(db);
    try {
        Q_Curral->applyUpdates();
        // After a delete the current row is a neighbour of the one removed, and its state has
        // nothing to do with this write. So the lot is updated just for a posted row.
        if (!exclusao && Q_Curral->active() && !Q_Curral->isEmpty()) {
            const QVariant lote = inteiro(Q_Curral->fieldByName(QStringLiteral("ID_LOTE_ABATE")).value());
            // A pen that is not yet in a slaughter lot has no lot to copy its state to.
            if (!lote.isNull()) {
                Query q(db);
                q.sql(QStringLiteral(
                          "update /*PRG# 3413*/ zelta_pec.lote_abate set situacao_lote = :situacao_lote "
                          "where id_lote_abate = :id_lote_abate"))
                    .bind(QStringLiteral("situacao_lote"),
                          Q_Curral->fieldByName(QStringLiteral("SITUACAO")).value())
                    .bind(QStringLiteral("id_lote_abate"), lote)
                    .exec();
            }
        }
        gravacao.commit();
    } catch (...) {
        // The database is put back first, and then the dataset is brought in line with it.
        gravacao.rollback();
        // A failure during this recovery is swallowed on purpose, so that the caller gets the
        // original error and not a secondary one.
        try {
            if (exclusao) {
                // The row comes back: nothing was deleted.
                Q_Curral->cancelUpdates();
            } else if (Q_Curral->active() && !Q_Curral->isEmpty() && !Q_Curral->editing()) {
                // Back into edit with what was typed; the write is tried again at the next post.
                Q_Curral->edit();
            }
        } catch (...) {
        }
        // Passing the error on stops the caller's remaining steps: after a failed post
        // SpeedButton4Click appends no new row, and FormClose goes no further.
        throw;
    }
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterPost() {
    gravarCurral(false);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterDelete() {
    gravarCurral(true);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterScroll() {
    // A pen can be deleted when the receiving is open, no slaughter lot is closed and there is a
    // current row. The count is read from the row after this test, because without a current row
    // there is none to read.
    bool pode = recebimentoAberto() && !escalaAbate_ && Q_Curral->active() && !Q_Curral->isEmpty();
    if (pode) {
        Field* carcacas = Q_Curral->findField(QStringLiteral("CARCACA_PESAGEM"));
        // One weighed carcass in the row's lot is enough to keep the pen, as the weighing refers
        // to that lot.
        pode = !carcacas || carcacas->asFloat() <= 0;
    }
    if (SaveObjectsNow || !SavedObjects.empty())
        pode = false; // a read-only display keeps every button off
    SpeedButton7->setEnabled(pode);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled())
        return;
    // A pen row needs the item saved.
    ExecutaOnExit();
    // Saving gives the item a stored row that the pen can refer to. The item then goes back into
    // edit so the clerk can carry on with it.
    Grava();
    item().edit();
    const QVariant id = inteiro(item().fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).value());
    // The pens may have been opened for another id, or for none while the item was new. They are
    // read again only if the id differs, which avoids a needless query on repeated clicks.
    if (!Q_Curral->active() || Q_Curral->param(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")) != id)
        abrirCurral();
    // A row left in edit is written first. If that fails, the exception leaves before append and
    // the clerk stays on the faulty row.
    if (Q_Curral->editing())
        Q_Curral->post();
    Q_Curral->append();
    const int coluna = DS_Curral->columnOf(s("Número Curral"));
    focarGrade(coluna);
    // Opens the editor on the pen number at once, since that is the field Q_CurralBeforePost
    // insists on.
    cxGrid1->edit(DS_Curral->index(Q_Curral->recNo(), coluna));
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::SpeedButton7Click() {
    if (!SpeedButton7->isEnabled() || !Q_Curral->active() || Q_Curral->isEmpty())
        return;
    if (item().state() == Dataset::State::Insert) {
        Grava();
        item().edit();
    }
    if (!messages().confirm(IDS_0()))
        return;
    // This is written immediately: the afterDelete event calls gravarCurral(true). If the database
    // refuses, the row is restored and the error leaves this method.
    Q_Curral->deleteRecord();
    Q_CurralAfterScroll();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::b_alteraAlocacaoClick() {
    // The button can be enabled while the grid is read-only, as when a closed slaughter lot has
    // frozen the pens; step 7 of FormShow does not disable it. The model's flag covers that case.
    if (!b_alteraAlocacao->isEnabled() || !Q_Curral->active() || Q_Curral->isEmpty() || DS_Curral->readOnly())
        return;
    Q_Curral->edit();
    // With no current cell the column is -1, and the focus then goes to the first column.
    focarGrade(std::max(0, cxGrid1->currentIndex().column()));
}

// --- over-allocation ---------------------------------------------------------------------------

TF_RecebimentoGadoDetalheRecebimentoDetalhe::Alocacao
TF_RecebimentoGadoDetalheRecebimentoDetalhe::cabecasAlocadas() const {
    // Each row is summed with its empty counts as 0 (one empty count must not empty the
    // whole sum), and a negative count is never let through.
    Query q;
    // The sum comes from the database, not from the grid, so a row still in edit is not counted;
    // B_NovoClick and FormClose settle it first. A row with 10 alive, 2 rejected and the other
    // counts null gives 12. An item without pens gives 0 through the outer COALESCE. NEGATIVOS
    // counts rows with at least one count below zero.
    q.sql(QStringLiteral(
              "SELECT /*PRG# 3413*/ COALESCE(SUM(COALESCE(C.QUANTIDADE,0) + COALESCE(C.QUANTIDADE_MORTO,0) + "
              "COALESCE(C.QUANTIDADE_REJEITADO,0) + COALESCE(C.QUANTIDADE_EMERGENCIA,0)),0) QUANTIDADE, "
              "COUNT(CASE WHEN C.QUANTIDADE < 0 OR C.QUANTIDADE_MORTO < 0 OR C.QUANTIDADE_REJEITADO < 0 OR "
              "C.QUANTIDADE_EMERGENCIA < 0 THEN 1 END) NEGATIVOS FROM ZELTA_PEC.LOTE_ABATE_CURRAL C WHERE "
              "C.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO"))
        .bind(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
              inteiro(item().fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).value()))
        .exec();
    Alocacao a;
    if (q.next()) {
        a.cabecas = q.value(0).toDouble();
        a.negativo = q.value(1).toDouble() > 0;
    }
    return a;
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::verificarAlocacao() {
    // Refusing here would trap the clerk: a read-only or frozen dialog could not be closed, and
    // nothing in it could be changed to satisfy the check.
    if (!corrigivel())
        return true; // nothing the clerk could correct here
    const Alocacao alocacao = cabecasAlocadas();
    const Decimal recebida = Decimal::fromVariant(item().fieldByName(QStringLiteral("Quantidade")).value(), 0)
                                 .value_or(Decimal(0));
    const Decimal alocada = Decimal::fromVariant(alocacao.cabecas, 0).value_or(Decimal(0));
    // With 50 heads received, pens adding up to 50 pass and 51 are refused. The separate test for
    // negatives is needed because 55 and -5 also add up to 50.
    if (recebida >= alocada && !alocacao.negativo)
        return true;
    messages().error(mensagemExcessoAlocacao());
    if (item().state() == Dataset::State::Insert) {
        Grava();
        item().edit();
    }
    // Column 0 of the current row, so the clerk can start correcting at once.
    focarGrade(0);
    return false;
}

// --- buttons and closing ---------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::B_GravaClick() {
    // The breed's exit runs (and the edit left runs its own).
    if (podeFocar(DBEdit5))
        DBEdit5->setFocus(Qt::OtherFocusReason);
    // The focus has moved by now, so the exits of the edits have run and the base saves the values
    // they settled.
    TCF_OrdemCompraRecebimentoItem::B_GravaClick();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::B_NovoClick() {
    if (!B_Novo->isEnabled())
        return;
    ExecutaOnExit();
    // The pens of this item are checked as on closing before the next item starts.
    if (Q_Curral->active() && Q_Curral->editing())
        Q_Curral->post();
    // The order matters: the pending row is posted before this check so that it is counted. If the
    // check fails, neither the lot number nor a new item is touched.
    if (!verificarAlocacao())
        return;
    // Done while the dialog still stands on the current item, before the base starts the next one.
    if (numeroLoteAlterado())
        atualizarNumeroLote();
    TCF_OrdemCompraRecebimentoItem::B_NovoClick();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::FormClose(bool& canClose) {
    canClose = true;
    const bool somenteLeitura = SaveObjectsNow || !SavedObjects.empty() || NO_Update;
    // 1. The breed edit takes the focus, so the edit left runs its exit (a species refused
    //    keeps the dialog open).
    if (!somenteLeitura && focusWidget() == DBEdit1 && item().editing()) {
        // The typed text is put into the item first, so that the exit code works on what the edit
        // shows and not on the earlier value.
        commitBindings(Panel5);
        DBEdit1Exit();
    }
    if (podeFocar(DBEdit5))
        DBEdit5->setFocus(Qt::OtherFocusReason);

    // 2. A pen row being edited: written, or dropped.
    if (Q_Curral->active() && Q_Curral->editing()) {
        // Yes writes the row through the same events as any other post. No cancels it, and the
        // afterCancel handler then also takes back a change whose earlier write had failed.
        if (messages().confirm(mensagemAlteracoesPendentes()))
            Q_Curral->post();
        else
            Q_Curral->cancel();
    }

    // 3. No more heads in the pens than received.
    if (!verificarAlocacao()) {
        // Leaving here skips the lot number and the base's question about saving, so the clerk is
        // not asked about an item that has to stay open anyway.
        canClose = false;
        return;
    }

    // 4. The lot number the clerk changed.
    if (!somenteLeitura && numeroLoteAlterado())
        atualizarNumeroLote();

    // 5. The base: the question whether to save the item.
    TCF_OrdemCompraRecebimentoItem::FormClose(canClose);
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the grid (or in a cell being edited) moves to the next editable cell, from the
    // last back to the first; the cell's text is kept as the current cell changes.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        watched->isWidgetType() && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        // A cell being edited has its own widget inside the grid. Testing for descendants makes
        // the keys work the same there as in the grid itself.
        const bool naGrade = w == cxGrid1 || cxGrid1->isAncestorOf(w);
        // Ins and Ctrl+Del in the grid are the grid's own (Ins elsewhere is "&Novo").
        QAction* item = nullptr;
        if (naGrade && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier)
            item = AdicionaCurral;
        else if (naGrade && key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier)
            item = ExcluiCurral;
        if (item) {
            // Qt sends ShortcutOverride ahead of the key press. Accepting it tells Qt not to look
            // for a matching shortcut, so the key arrives next as a plain key press, and the
            // action is triggered at that point, once.
            event->accept();
            if (event->type() == QEvent::KeyPress && item->isEnabled())
                item->trigger();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return TCF_OrdemCompraRecebimentoItem::eventFilter(watched, event);
        // Qt passes an unhandled key press up from child to parent, and this filter may see it at
        // several levels. Comparing with the focus widget limits the move to the widget that
        // received the key.
        if (naGrade && w == QApplication::focusWidget() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // The returns inside leave just this lambda. Enter is consumed afterwards in either
            // case, even if there was no current cell or no other cell to go to.
            guard([this] {
                const QModelIndex atual = cxGrid1->currentIndex();
                if (!atual.isValid())
                    return;
                const int colunas = DS_Curral->columnCount();
                for (int passo = 1; passo <= colunas; ++passo) {
                    // The remainder wraps from the last column to the first. With 10 columns and
                    // the cursor on RASTREADO (6), steps 1 to 3 give the read-only columns 7, 8
                    // and 9, and step 4 gives (6 + 4) % 10 = 0, the pen number. The final step
                    // comes back to the starting cell, so the loop ends even if nothing else is
                    // editable.
                    const int c = (atual.column() + passo) % colunas;
                    const QModelIndex proxima = DS_Curral->index(atual.row(), c);
                    if (!cxGrid1->isColumnHidden(c) && (DS_Curral->flags(proxima) & Qt::ItemIsEditable)) {
                        cxGrid1->setCurrentIndex(proxima);
                        cxGrid1->setFocus(Qt::OtherFocusReason);
                        return;
                    }
                }
            });
            return true;
        }
    }
    return TCF_OrdemCompraRecebimentoItem::eventFilter(watched, event);
}

// --- the entry's factory ------------------------------------------------------------------------

void preencherDialogoCurral(DialogosItem& dialogos) {
    // Fills one slot of the dialog table with a function that builds this dialog. The caller owns
    // the result through the unique_ptr, and the destructor clears the global pointer set here.
    dialogos.curral = [](const ContextoItem& contexto, QWidget* parent) -> std::unique_ptr<TF_DetailGrid5> {
        auto dialogo = std::make_unique<TF_RecebimentoGadoDetalheRecebimentoDetalhe>(contexto, parent);
        // Set at creation, so the global is already valid between building the dialog and its
        // first FormShow.
        F_RecebimentoGadoDetalheRecebimentoDetalhe = dialogo.get();
        return dialogo;
    };
}

} // namespace zelta
