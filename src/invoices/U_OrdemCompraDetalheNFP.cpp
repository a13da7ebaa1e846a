/*
 * Runs the producer-invoice form: header fields, a grid of items and a grid of sanitary
 * certificates. The constructors build the widgets, then the datasets, then the bindings; FormShow
 * loads the invoice and locks the form when the order's settlement is closed.
 * ID_NOTA_FISCAL_PRODUTOR links the three datasets, so it must be settled before items or
 * certificates are opened. Actions that add child rows go through gravaCabecalho first, so that
 * the header row exists. The order detail reaches all this through the small adapter at the end.
 */
#include "U_OrdemCompraDetalheNFP.h"

#include "INotaFiscalProdutor.h"
#include "U_OrdemCompraDetalheNFPItem.h"
#include "ValoresNota.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobal5.h"
#include "framework/Transaction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelta {

// Points to the form constructed last, or to nothing once that form is destroyed.
TF_OrdemCompraDetalheNFP* F_OrdemCompraDetalheNFP = nullptr;

namespace {

// The buddy makes an accelerator in the caption work: Alt+M on "&Modelo" moves the focus to the
// model list.
QLabel* rotulo(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A width of 0 leaves the minimum width as Qt sets it.
QLineEdit* edit(QWidget* parent, const QString& name, int width = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (width > 0)
        e->setMinimumWidth(width);
    return e;
}

// A name shown beside a code: read-only, skipped by the tab key.
QLineEdit* nome(QWidget* parent, const QString& name) {
    QLineEdit* e = edit(parent, name, 260);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Without a focus policy the button does not take the focus when clicked, so the code field beside
// it keeps it, and the tab key passes it by.
QToolButton* lookupButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* gridButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(90, 26);
    return b;
}

// No edit triggers: a double click or a key opens no editor. The certificate buttons lift this for
// their own grid while a number is being typed.
QTableView* grid(QWidget* parent, const QString& name) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QString moneyFormat() {
    return QStringLiteral("###,###,##0.00");
}

} // namespace

// --- layout ---------------------------------------------------------------------------------

TCF_OrdemCompraNFP::TCF_OrdemCompraNFP(QWidget* parent) : TF_DetailGrid5(parent) {
    // This constructor only creates and arranges widgets. It touches no dataset, since those are
    // created later by the derived class, which also connects most of the buttons.
    setWindowTitle(QStringLiteral("Notas Fiscais dos Produtores"));
    resize(860, 640);

    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* h = new QGridLayout(Panel1);
    DBLookupComboBoxModelo = new QComboBox(Panel1);
    DBLookupComboBoxModelo->setObjectName(QStringLiteral("DBLookupComboBoxModelo"));
    DBLookupComboBoxModelo->setMinimumWidth(250);
    DBComboBoxEspecie = new QComboBox(Panel1);
    DBComboBoxEspecie->setObjectName(QStringLiteral("DBComboBoxEspecie"));
    DBComboBoxEspecie->addItems(
        {QStringLiteral("NF"), QStringLiteral("NFe"), QStringLiteral("NFP"), QStringLiteral("GTA")});
    // The species is not chosen by hand. FormShow disables the list again after it has switched
    // the whole panel.
    DBComboBoxEspecie->setEnabled(false);
    DBEditNumero = edit(Panel1, QStringLiteral("DBEditNumero"), 110);
    // Nine characters here and three in the series are also the room the access key has for them
    // (positions 26 to 34 and 23 to 25).
    DBEditNumero->setMaxLength(9);
    DBEditSerie = edit(Panel1, QStringLiteral("DBEditSerie"), 50);
    DBEditSerie->setMaxLength(3);
    DBDateEmissao = new QDateEdit(Panel1);
    DBDateEmissao->setObjectName(QStringLiteral("DBDateEmissao"));
    DBDateEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DBDateEmissao->setCalendarPopup(true);
    DBDateEntrada = new QDateEdit(Panel1);
    DBDateEntrada->setObjectName(QStringLiteral("DBDateEntrada"));
    DBDateEntrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DBDateEntrada->setCalendarPopup(true);
    DBEditPecuarista = edit(Panel1, QStringLiteral("DBEditPecuarista"), 90);
    SpeedButtonPecuarista = lookupButton(Panel1, QStringLiteral("SpeedButtonPecuarista"),
                                         QStringLiteral("Pesquisa Pecuarista (F3)"));
    DBTextPecuarista = nome(Panel1, QStringLiteral("DBTextPecuarista"));
    DBEditPropriedade = edit(Panel1, QStringLiteral("DBEditPropriedade"), 90);
    SpeedButtonPropriedade = lookupButton(Panel1, QStringLiteral("SpeedButtonPropriedade"),
                                          QStringLiteral("Pesquisa Propriedade Rural (F3)"));
    DBTextPropriedade = nome(Panel1, QStringLiteral("DBTextPropriedade"));
    DBEditNatureza = edit(Panel1, QStringLiteral("DBEditNatureza"), 90);
    SpeedButtonNatureza = lookupButton(Panel1, QStringLiteral("SpeedButtonNatureza"),
                                       QStringLiteral("Pesquisa Natureza Operação (F3)"));
    DBTextNatureza = nome(Panel1, QStringLiteral("DBTextNatureza"));
    DBEditChaveAcesso = edit(Panel1, QStringLiteral("DBEditChaveAcesso"), 420);

    int row = 0;
    h->addWidget(rotulo(Panel1, QStringLiteral("&Modelo"), DBLookupComboBoxModelo), row, 0);
    h->addWidget(DBLookupComboBoxModelo, row, 1, 1, 3);
    h->addWidget(rotulo(Panel1, QStringLiteral("Espécie"), DBComboBoxEspecie), row, 4);
    h->addWidget(DBComboBoxEspecie, row, 5);
    ++row;
    h->addWidget(rotulo(Panel1, QStringLiteral("Número"), DBEditNumero), row, 0);
    h->addWidget(DBEditNumero, row, 1);
    h->addWidget(rotulo(Panel1, QStringLiteral("Série"), DBEditSerie), row, 2);
    h->addWidget(DBEditSerie, row, 3);
    h->addWidget(rotulo(Panel1, QStringLiteral("Emissão"), DBDateEmissao), row, 4);
    h->addWidget(DBDateEmissao, row, 5);
    h->addWidget(rotulo(Panel1, QStringLiteral("Entrada"), DBDateEntrada), row, 6);
    h->addWidget(DBDateEntrada, row, 7);
    // Adds one line made of code, lookup button and name. It advances the shared `row` itself, so
    // the order of the calls below is the order on the screen, and the caller must advance `row`
    // again before adding anything else.
    const auto codigo = [&](const QString& caption, QLineEdit* code, QToolButton* button, QLineEdit* name) {
        ++row;
        h->addWidget(rotulo(Panel1, caption, code), row, 0);
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(code);
        box->addWidget(button);
        h->addLayout(box, row, 1);
        h->addWidget(name, row, 2, 1, 6);
    };
    codigo(QStringLiteral("Pecuarista"), DBEditPecuarista, SpeedButtonPecuarista, DBTextPecuarista);
    codigo(QStringLiteral("Propriedade"), DBEditPropriedade, SpeedButtonPropriedade, DBTextPropriedade);
    codigo(QStringLiteral("Natureza"), DBEditNatureza, SpeedButtonNatureza, DBTextNatureza);
    ++row;
    h->addWidget(rotulo(Panel1, QStringLiteral("Chave Acesso"), DBEditChaveAcesso), row, 0);
    h->addWidget(DBEditChaveAcesso, row, 1, 1, 7);
    clientLayout()->addWidget(Panel1);

    Panel2 = new QGroupBox(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* v = new QGridLayout(Panel2);
    DBEditValorTotal = edit(Panel2, QStringLiteral("DBEditValorTotal"), 110);
    DBEditBaseCalculo = edit(Panel2, QStringLiteral("DBEditBaseCalculo"), 110);
    DBEditAliquota = edit(Panel2, QStringLiteral("DBEditAliquota"), 70);
    DBEditValorIcms = edit(Panel2, QStringLiteral("DBEditValorIcms"), 110);
    DBEditIcmsFrete = edit(Panel2, QStringLiteral("DBEditIcmsFrete"), 110);
    // The header's ICMS comes from its items.
    for (QLineEdit* e : {DBEditBaseCalculo, DBEditAliquota, DBEditValorIcms}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    for (QLineEdit* e :
         {DBEditValorTotal, DBEditBaseCalculo, DBEditAliquota, DBEditValorIcms, DBEditIcmsFrete})
        e->setAlignment(Qt::AlignRight);
    v->addWidget(rotulo(Panel2, QStringLiteral("Valor Total"), DBEditValorTotal), 0, 0);
    v->addWidget(DBEditValorTotal, 1, 0);
    v->addWidget(rotulo(Panel2, QStringLiteral("Base Cálculo ICMS"), DBEditBaseCalculo), 0, 1);
    v->addWidget(DBEditBaseCalculo, 1, 1);
    v->addWidget(rotulo(Panel2, QStringLiteral("Alíquota ICMS"), DBEditAliquota), 0, 2);
    v->addWidget(DBEditAliquota, 1, 2);
    v->addWidget(rotulo(Panel2, QStringLiteral("Valor ICMS"), DBEditValorIcms), 0, 3);
    v->addWidget(DBEditValorIcms, 1, 3);
    v->addWidget(rotulo(Panel2, QStringLiteral("ICMS Frete Origem"), DBEditIcmsFrete), 0, 4);
    v->addWidget(DBEditIcmsFrete, 1, 4);
    clientLayout()->addWidget(Panel2);

    // FormShow hides this whole panel unless the configured country code is 5860.
    PnlControleTimbrado = new QGroupBox(this);
    PnlControleTimbrado->setObjectName(QStringLiteral("PnlControleTimbrado"));
    auto* t = new QHBoxLayout(PnlControleTimbrado);
    DBETimbrado = edit(PnlControleTimbrado, QStringLiteral("DBETimbrado"), 120);
    DBEditDataValidade = edit(PnlControleTimbrado, QStringLiteral("DBEditDataValidade"), 100);
    DBEditDataValidade->setReadOnly(true);
    DBEditDataValidade->setFocusPolicy(Qt::NoFocus);
    DBComboBoxFormaPagamento = new QComboBox(PnlControleTimbrado);
    DBComboBoxFormaPagamento->setObjectName(QStringLiteral("DBComboBoxFormaPagamento"));
    DBComboBoxFormaPagamento->addItems({QStringLiteral("CONTADO"), QStringLiteral("CREDITO")});
    t->addWidget(rotulo(PnlControleTimbrado, QStringLiteral("Nº Timbrado"), DBETimbrado));
    t->addWidget(DBETimbrado);
    t->addWidget(rotulo(PnlControleTimbrado, QStringLiteral("Validade"), DBEditDataValidade));
    t->addWidget(DBEditDataValidade);
    t->addWidget(rotulo(PnlControleTimbrado, QStringLiteral("Forma Pagamento"), DBComboBoxFormaPagamento));
    t->addWidget(DBComboBoxFormaPagamento);
    t->addStretch();
    clientLayout()->addWidget(PnlControleTimbrado);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent because addTab below hands it over to the tab widget; the same
    // holds for the certificates tab.
    TabSheetItens = new QWidget;
    TabSheetItens->setObjectName(QStringLiteral("TabSheetItens"));
    auto* itens = new QVBoxLayout(TabSheetItens);
    auto* itemButtons = new QHBoxLayout;
    SpeedButtonIncluiItem = gridButton(TabSheetItens, QStringLiteral("SpeedButtonIncluiItem"),
                                       QStringLiteral("Inclui"), QStringLiteral("Inclui Itens na NFP"));
    SpeedButtonAlteraItem = gridButton(TabSheetItens, QStringLiteral("SpeedButtonAlteraItem"),
                                       QStringLiteral("Altera"), QStringLiteral("Altera Itens na NFP"));
    SpeedButtonExcluiItem = gridButton(TabSheetItens, QStringLiteral("SpeedButtonExcluiItem"),
                                       QStringLiteral("Exclui"), QStringLiteral("Exclui Itens na NFP"));
    B_GerarItens = gridButton(TabSheetItens, QStringLiteral("B_GerarItens"), QStringLiteral("&Gerar Itens "),
                              QStringLiteral("Gerar os itens a partir do recebimento"));
    itemButtons->addWidget(SpeedButtonIncluiItem);
    itemButtons->addWidget(SpeedButtonAlteraItem);
    itemButtons->addWidget(SpeedButtonExcluiItem);
    itemButtons->addStretch();
    itemButtons->addWidget(B_GerarItens);
    itens->addLayout(itemButtons);
    DBGridItens = grid(TabSheetItens, QStringLiteral("DBGridItens"));
    itens->addWidget(DBGridItens);
    PageControl1->addTab(TabSheetItens, QStringLiteral("Itens"));

    TabSheetAtestados = new QWidget;
    TabSheetAtestados->setObjectName(QStringLiteral("TabSheetAtestados"));
    auto* atestados = new QVBoxLayout(TabSheetAtestados);
    auto* certButtons = new QHBoxLayout;
    B_AdicionaAtestado = gridButton(TabSheetAtestados, QStringLiteral("B_AdicionaAtestado"),
                                    QStringLiteral("&Adiciona"), QStringLiteral("Adiciona um atestado"));
    B_ModificaAtestado = gridButton(TabSheetAtestados, QStringLiteral("B_ModificaAtestado"),
                                    QStringLiteral("&Modifica"), QStringLiteral("Modifica o atestado"));
    B_GravaAtestado = gridButton(TabSheetAtestados, QStringLiteral("B_GravaAtestado"),
                                 QStringLiteral("Grava"), QStringLiteral("Grava o atestado"));
    B_ExcluiAtestado = gridButton(TabSheetAtestados, QStringLiteral("B_ExcluiAtestado"),
                                  QStringLiteral("&Exclui"), QStringLiteral("Exclui o atestado"));
    for (QToolButton* b : {B_AdicionaAtestado, B_ModificaAtestado, B_GravaAtestado, B_ExcluiAtestado})
        certButtons->addWidget(b);
    certButtons->addStretch();
    atestados->addLayout(certButtons);
    DBGridAtestados = grid(TabSheetAtestados, QStringLiteral("DBGridAtestados"));
    atestados->addWidget(DBGridAtestados);
    PageControl1->addTab(TabSheetAtestados, QStringLiteral("Atestados Sanitários"));
    // The stretch factor gives the tabs the height left over by the panels above, so the grids
    // grow with the window.
    clientLayout()->addWidget(PageControl1, 1);

    PopupMenuAtestado = new QMenu(this);
    PopupMenuAtestado->setObjectName(QStringLiteral("PopupMenuAtestado"));
    AdicionaAtestado1 =
        addMenuItem(PopupMenuAtestado, QStringLiteral("AdicionaAtestado1"), QStringLiteral("&Adiciona"),
                    QKeySequence(Qt::Key_Insert), B_AdicionaAtestado);
    ModificaAtestado1 =
        addMenuItem(PopupMenuAtestado, QStringLiteral("ModificaAtestado1"), QStringLiteral("&Modifica"),
                    QKeySequence(Qt::Key_Return), B_ModificaAtestado);
    GravaAtestado1 = addMenuItem(PopupMenuAtestado, QStringLiteral("GravaAtestado1"), QStringLiteral("Grava"),
                                 {}, B_GravaAtestado);
    ExcluiAtestado1 =
        addMenuItem(PopupMenuAtestado, QStringLiteral("ExcluiAtestado1"), QStringLiteral("&Exclui"),
                    QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluiAtestado);
    // With the widget context a shortcut only fires while the grid itself has the focus. With Qt's
    // default window context, Return or Insert would be caught everywhere in the form.
    for (QAction* item : PopupMenuAtestado->actions())
        item->setShortcutContext(Qt::WidgetShortcut);
    // The actions have to belong to the grid as well as to the menu: the widget context depends on
    // it, and teclaDaGrade searches the grid's own action list.
    DBGridAtestados->addActions(PopupMenuAtestado->actions());
    DBGridAtestados->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridAtestados, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuAtestado->exec(DBGridAtestados->mapToGlobal(at)); });

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back. A new field needs both its neighbours' calls changed. The read-only fields
    // and lookup buttons are absent because they take no focus.
    setTabOrder(DBLookupComboBoxModelo, DBEditNumero);
    setTabOrder(DBEditNumero, DBEditSerie);
    setTabOrder(DBEditSerie, DBDateEmissao);
    setTabOrder(DBDateEmissao, DBDateEntrada);
    setTabOrder(DBDateEntrada, DBEditPecuarista);
    setTabOrder(DBEditPecuarista, DBEditPropriedade);
    setTabOrder(DBEditPropriedade, DBEditNatureza);
    setTabOrder(DBEditNatureza, DBEditChaveAcesso);
    setTabOrder(DBEditChaveAcesso, DBEditValorTotal);
    setTabOrder(DBEditValorTotal, DBEditIcmsFrete);
    setTabOrder(DBEditIcmsFrete, DBETimbrado);
    setTabOrder(DBETimbrado, DBComboBoxFormaPagamento);
    FirstTabField = DBLookupComboBoxModelo;
}

// --- the form ---------------------------------------------------------------------------------

std::function<std::unique_ptr<TF_DetailGrid5>(TF_OrdemCompraDetalheNFP&)>&
TF_OrdemCompraDetalheNFP::itemForm() {
    // The factory is one static object returned by reference, so whoever assigns to it changes the
    // item form for every invoice form from then on. It may also be emptied; SpeedButtonItemClick
    // then does nothing after saving the header. The default gives the invoice form to the item
    // form twice, as its source of data and as its parent widget.
    static std::function<std::unique_ptr<TF_DetailGrid5>(TF_OrdemCompraDetalheNFP&)> factory =
        [](TF_OrdemCompraDetalheNFP& nota) -> std::unique_ptr<TF_DetailGrid5> {
        return std::make_unique<TF_OrdemCompraDetalheNFPItem>(nota, &nota);
    };
    return factory;
}

TF_OrdemCompraDetalheNFP::TF_OrdemCompraDetalheNFP(QWidget* parent) : TCF_OrdemCompraNFP(parent) {
    setObjectName(QStringLiteral("F_OrdemCompraDetalheNFP"));
    // Must run before ligaControles, which dereferences Q_NotaFiscal and hands the two grid models
    // to their views.
    criaDatasets();
    ligaControles();
    F_OrdemCompraDetalheNFP = this;
}

// Clears the global pointer only if it still refers to this form. When a second form was created
// meanwhile, the pointer belongs to that one and has to survive the end of the first.
TF_OrdemCompraDetalheNFP::~TF_OrdemCompraDetalheNFP() {
    if (F_OrdemCompraDetalheNFP == this)
        F_OrdemCompraDetalheNFP = nullptr;
}

// Defines each dataset with its query, the kinds of its fields, its write statements and its event
// hooks. Nothing is opened here: the key parameters start as Null and FormShow supplies the real
// values.
void TF_OrdemCompraDetalheNFP::criaDatasets() {
    const auto dataset = [this](const QString& name) {
        auto* d = new Dataset(this);
        d->setName(name);
        return d;
    };
    // Declares a field's kind in advance, so that it does not depend on what the database reports
    // for a computed or empty column. The label is optional.
    const auto define = [](Dataset* d, const QString& name, FieldKind kind,
                           const QString& label = QString()) {
        FieldDef def;
        def.name = name;
        def.kind = kind;
        def.displayLabel = label;
        d->defineField(def);
    };

    Q_NotaFiscal = dataset(QStringLiteral("Q_NotaFiscal"));
    // The quoted aliases are more than captions. They are the field names used by the bindings and
    // the handlers, and also the parameter names in the insert and update statements below. A
    // changed alias has to be changed in all of those places, accents included.
    Q_NotaFiscal->sql()
        << QStringLiteral("SELECT N.ID_NOTA_FISCAL_PRODUTOR,")
        << QStringLiteral("       N.CODIGO_NATUREZA_OPERACAO \"Código Natureza Operação\",")
        << QStringLiteral("       NAT.NOME \"Descrição Natureza Operação\",")
        << QStringLiteral("       N.ID_ORDEM_COMPRA_GADO, N.ID_PROPRIEDADE_RURAL, N.ID_ENTIDADE,")
        << QStringLiteral("       E.CODIGO_ENTIDADE \"Código Pecuarista\",")
        << QStringLiteral("       E.NOME \"Pecuarista\",")
        << QStringLiteral("       PR.DESCRICAO \"Propriedade Rural\",")
        << QStringLiteral("       N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número Nota Fiscal\",")
        << QStringLiteral("       N.DATA_EMISSAO \"Data Emissão\",")
        << QStringLiteral("       N.DATA_ENTRADA \"Data Entrada\",")
        << QStringLiteral("       N.VALOR_ICMS \"Valor Icms\",")
        << QStringLiteral("       N.ALIQUOTA_ICMS \"Alíquota ICMS\",")
        << QStringLiteral("       N.VALOR_TOTAL \"Valor Total\",")
        << QStringLiteral("       N.SERIE \"Serie Nota Fiscal\",")
        << QStringLiteral("       N.BASE_CALCULO_ICMS, N.MODELO_DOCUMENTO_FISCAL,")
        << QStringLiteral("       CASE N.MODELO_DOCUMENTO_FISCAL WHEN 1 THEN '1 - Nota Fiscal Avulsa'")
        << QStringLiteral(
               "            WHEN 4 THEN '4 - Nota Fiscal de Produtor' END Descricao_documento_fiscal,")
        << QStringLiteral("       N.ESPECIE, N.CHAVE_ACESSO, N.VALOR_ICMS_FRETE_REC_ORIGEM,")
        << QStringLiteral("       N.ID_CONTROLE_TIMBRADO, N.FORMA_PAGAMENTO, N.ID_RECEBIMENTO_GADO,")
        << QStringLiteral("       CT.NUMERO_TIMBRADO, CT.DATA_VALIDADE")
        << QStringLiteral("  FROM zelta_pec.nota_fiscal_produtor N")
        << QStringLiteral("  JOIN zelta_ven.entidade E ON E.id_entidade = N.id_entidade")
        << QStringLiteral("  LEFT JOIN zelta_pec.propriedade_rural PR ON PR.id_propriedade_rural = "
                          "N.id_propriedade_rural")
        << QStringLiteral("  LEFT JOIN zelta_mat.natureza_operacao NAT")
        << QStringLiteral("         ON NAT.codigo_natureza_operacao = N.codigo_natureza_operacao")
        << QStringLiteral("  LEFT JOIN zelta_fis.controle_timbrado CT ON CT.id_controle_timbrado = "
                          "N.id_controle_timbrado")
        << QStringLiteral(" WHERE N.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR");
    // Ids are declared Float because the form carries them as double, which holds whole numbers
    // exactly up to 2^53. The names contain accents, hence the conversion from UTF-8.
    for (const char* name :
         {"ID_NOTA_FISCAL_PRODUTOR", "Código Natureza Operação", "ID_ORDEM_COMPRA_GADO",
          "ID_PROPRIEDADE_RURAL", "ID_ENTIDADE", "Código Pecuarista", "Número Nota Fiscal", "Valor Icms",
          "Alíquota ICMS", "Valor Total", "BASE_CALCULO_ICMS", "MODELO_DOCUMENTO_FISCAL",
          "VALOR_ICMS_FRETE_REC_ORIGEM", "ID_CONTROLE_TIMBRADO", "ID_RECEBIMENTO_GADO", "NUMERO_TIMBRADO"})
        define(Q_NotaFiscal, QString::fromUtf8(name), FieldKind::Float);
    for (const char* name :
         {"Descrição Natureza Operação", "Pecuarista", "Propriedade Rural", "Serie Nota Fiscal",
          "Descricao_documento_fiscal", "ESPECIE", "CHAVE_ACESSO", "FORMA_PAGAMENTO"})
        define(Q_NotaFiscal, QString::fromUtf8(name), FieldKind::Text);
    for (const char* name : {"Data Emissão", "Data Entrada", "DATA_VALIDADE"})
        define(Q_NotaFiscal, QString::fromUtf8(name), FieldKind::Date);
    Q_NotaFiscal->setKeyFields(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
    // Comparing with Null matches no row, so a dataset opened before FormShow sets the id would
    // come up empty.
    Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), QVariant());

    // ID_ENTIDADE comes from the producer's code; a receiving id of 0 means none.
    const QString valores = QStringLiteral(
        ":\"Código Natureza Operação\", :ID_ORDEM_COMPRA_GADO, :ID_PROPRIEDADE_RURAL, "
        "(SELECT MIN(E.ID_ENTIDADE) FROM zelta_ven.entidade E WHERE E.CODIGO_ENTIDADE = :\"Código "
        "Pecuarista\"), "
        ":\"Número Nota Fiscal\", :\"Data Emissão\", :\"Data Entrada\", :\"Alíquota ICMS\", :\"Valor Icms\", "
        ":\"Valor Total\", :\"Serie Nota Fiscal\", :BASE_CALCULO_ICMS, :MODELO_DOCUMENTO_FISCAL, :ESPECIE, "
        ":CHAVE_ACESSO, :VALOR_ICMS_FRETE_REC_ORIGEM, :ID_CONTROLE_TIMBRADO, :FORMA_PAGAMENTO, "
        "NULLIF(CAST(:ID_RECEBIMENTO_GADO AS NUMERIC(15)), 0)");
    // The values in `valores` follow the order of this column list after the id. A column added to
    // one must be added at the same place in the other, and to the update statement, which spells
    // out its own pairs.
    UpdNotaFiscal.insertSql =
        QStringLiteral(
            "INSERT INTO zelta_pec.nota_fiscal_produtor (ID_NOTA_FISCAL_PRODUTOR, CODIGO_NATUREZA_OPERACAO, "
            "ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE, NUMERO_NOTA_FISCAL_PRODUTOR, "
            "DATA_EMISSAO, DATA_ENTRADA, ALIQUOTA_ICMS, VALOR_ICMS, VALOR_TOTAL, SERIE, BASE_CALCULO_ICMS, "
            "MODELO_DOCUMENTO_FISCAL, ESPECIE, CHAVE_ACESSO, VALOR_ICMS_FRETE_REC_ORIGEM, "
            "ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO, ID_RECEBIMENTO_GADO) VALUES "
            "(:ID_NOTA_FISCAL_PRODUTOR, ") +
        valores + QStringLiteral(")");
    // The producer is stored as an entity id but edited as a code, so the statement looks the id
    // up again at each save. MIN keeps the subquery to a single row when several entities share a
    // code, and gives Null when none has it.
    UpdNotaFiscal.modifySql = QStringLiteral(
        "UPDATE zelta_pec.nota_fiscal_produtor SET CODIGO_NATUREZA_OPERACAO = :\"Código Natureza Operação\", "
        "ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL, "
        "ID_ENTIDADE = (SELECT MIN(E.ID_ENTIDADE) FROM zelta_ven.entidade E "
        "WHERE E.CODIGO_ENTIDADE = :\"Código Pecuarista\"), "
        "NUMERO_NOTA_FISCAL_PRODUTOR = :\"Número Nota Fiscal\", DATA_EMISSAO = :\"Data Emissão\", "
        "DATA_ENTRADA = :\"Data Entrada\", ALIQUOTA_ICMS = :\"Alíquota ICMS\", VALOR_ICMS = :\"Valor Icms\", "
        "VALOR_TOTAL = :\"Valor Total\", SERIE = :\"Serie Nota Fiscal\", BASE_CALCULO_ICMS = "
        ":BASE_CALCULO_ICMS, "
        "MODELO_DOCUMENTO_FISCAL = :MODELO_DOCUMENTO_FISCAL, ESPECIE = :ESPECIE, CHAVE_ACESSO = "
        ":CHAVE_ACESSO, "
        "VALOR_ICMS_FRETE_REC_ORIGEM = :VALOR_ICMS_FRETE_REC_ORIGEM, ID_CONTROLE_TIMBRADO = "
        ":ID_CONTROLE_TIMBRADO, "
        "FORMA_PAGAMENTO = :FORMA_PAGAMENTO, "
        "ID_RECEBIMENTO_GADO = NULLIF(CAST(:ID_RECEBIMENTO_GADO AS NUMERIC(15)), 0) "
        "WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR");
    UpdNotaFiscal.deleteSql = QStringLiteral("DELETE FROM zelta_pec.nota_fiscal_produtor WHERE "
                                             "ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR");
    Q_NotaFiscal->setUpdateObject(&UpdNotaFiscal);
    // The rules for new, opened, saved and deleted headers hang on the dataset and not on the
    // buttons, so they also apply when the header is saved on the way to an item or a certificate.
    Q_NotaFiscal->onNewRecord = [this](Dataset&) {
        Q_NotaFiscalAfterInsert();
    };
    Q_NotaFiscal->afterOpen = [this](Dataset&) {
        Q_NotaFiscalAfterOpen();
    };
    Q_NotaFiscal->beforePost = [this](Dataset&) {
        Q_NotaFiscalBeforePost();
    };
    Q_NotaFiscal->beforeDelete = [this](Dataset&) {
        Q_NotaFiscalBeforeDelete();
    };

    Q_ItemNotaFiscal = dataset(QStringLiteral("Q_ItemNotaFiscal"));
    // The unit price is computed in whole cents. A value of 100.00 for 3 head gives (2 * 10000 +
    // 3) / 6 = 3333, shown as 33.33; a value of 0.05 for 2 head gives (10 + 2) / 4 = 3, so 0.025
    // goes up to 0.03. Adding the quantity to the doubled value is what does the rounding, and the
    // casts keep the division whole until the final 100.0.
    Q_ItemNotaFiscal->sql()
        << QStringLiteral("SELECT I.ID_ITEM_NOTA_FISCAL_PRODUTOR, I.ID_NOTA_FISCAL_PRODUTOR,")
        << QStringLiteral(
               "       I.ID_ESPECIE_GADO \"Código\", EG.DESCRICAO \"Espécie\", I.QUANTIDADE \"Quantidade\",")
        // value / quantity to the cent, half away from zero, in whole cents on both engines
        << QStringLiteral("       CASE WHEN COALESCE(I.QUANTIDADE, 0) = 0 THEN 0")
        << QStringLiteral("            ELSE (2 * CAST(ROUND(COALESCE(I.VALOR, 0) * 100) AS BIGINT) + "
                          "CAST(I.QUANTIDADE AS BIGINT))")
        << QStringLiteral("                 / (2 * CAST(I.QUANTIDADE AS BIGINT)) / 100.0 END \"Unitário\",")
        << QStringLiteral(
               "       I.VALOR \"Valor Total\", I.OBSERVACAO, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS, "
               "I.VALOR_ICMS")
        << QStringLiteral("  FROM zelta_pec.item_nota_fiscal_produtor I")
        << QStringLiteral("  JOIN zelta_pec.especie_gado EG ON EG.id_especie_gado = I.id_especie_gado")
        << QStringLiteral(" WHERE I.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR")
        << QStringLiteral(" ORDER BY I.ID_ITEM_NOTA_FISCAL_PRODUTOR");
    for (const char* name :
         {"ID_ITEM_NOTA_FISCAL_PRODUTOR", "ID_NOTA_FISCAL_PRODUTOR", "Código", "Quantidade", "Unitário",
          "Valor Total", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS"})
        define(Q_ItemNotaFiscal, QString::fromUtf8(name), FieldKind::Float);
    // These three were already declared above without a label; the repeat supplies the caption
    // shown in the grid.
    define(Q_ItemNotaFiscal, QStringLiteral("BASE_CALCULO_ICMS"), FieldKind::Float,
           QStringLiteral("Base Cálculo"));
    define(Q_ItemNotaFiscal, QStringLiteral("ALIQUOTA_ICMS"), FieldKind::Float, QStringLiteral("ICMS"));
    define(Q_ItemNotaFiscal, QStringLiteral("VALOR_ICMS"), FieldKind::Float, QStringLiteral("Valor ICMS"));
    define(Q_ItemNotaFiscal, QStringLiteral("Espécie"), FieldKind::Text);
    define(Q_ItemNotaFiscal, QStringLiteral("OBSERVACAO"), FieldKind::Text);
    Q_ItemNotaFiscal->setKeyFields(QStringLiteral("ID_ITEM_NOTA_FISCAL_PRODUTOR"));
    Q_ItemNotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), QVariant());
    // "Unitário" is missing on purpose: it is derived from value and quantity and has no column to
    // be stored in.
    Upd_ItemNotaFiscal.insertSql =
        QStringLiteral("INSERT INTO zelta_pec.item_nota_fiscal_produtor (ID_ITEM_NOTA_FISCAL_PRODUTOR, "
                       "ID_NOTA_FISCAL_PRODUTOR, "
                       "ID_ESPECIE_GADO, QUANTIDADE, VALOR, OBSERVACAO, BASE_CALCULO_ICMS, ALIQUOTA_ICMS, "
                       "VALOR_ICMS) VALUES "
                       "(:ID_ITEM_NOTA_FISCAL_PRODUTOR, :ID_NOTA_FISCAL_PRODUTOR, :\"Código\", "
                       ":\"Quantidade\", :\"Valor Total\", "
                       ":OBSERVACAO, :BASE_CALCULO_ICMS, :ALIQUOTA_ICMS, :VALOR_ICMS)");
    // The invoice id is not among the updated columns, so an edit cannot move an item to another
    // invoice.
    Upd_ItemNotaFiscal.modifySql = QStringLiteral(
        "UPDATE zelta_pec.item_nota_fiscal_produtor SET ID_ESPECIE_GADO = :\"Código\", QUANTIDADE = "
        ":\"Quantidade\", "
        "VALOR = :\"Valor Total\", OBSERVACAO = :OBSERVACAO, BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS, "
        "ALIQUOTA_ICMS = :ALIQUOTA_ICMS, VALOR_ICMS = :VALOR_ICMS "
        "WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = :OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR");
    Upd_ItemNotaFiscal.deleteSql =
        QStringLiteral("DELETE FROM zelta_pec.item_nota_fiscal_produtor WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = "
                       ":OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR");
    Q_ItemNotaFiscal->setUpdateObject(&Upd_ItemNotaFiscal);
    // A new item gets its own id from the sequence and its parent from the form's current invoice
    // id, read when the row is created. That id must therefore belong to a saved header by then.
    // The ICMS columns start at 0 so that they are not Null if nobody fills them.
    Q_ItemNotaFiscal->onNewRecord = [this](Dataset& q) {
        q.fieldByName(QStringLiteral("ID_ITEM_NOTA_FISCAL_PRODUTOR"))
            .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_item_nota_fiscal_produtor")));
        q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(ID_NOTA_FISCAL_PRODUTOR);
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("VALOR_ICMS")).setValue(0.0);
    };
    // Sets up formats, checks and the price calculation each time the items are opened. A field
    // that is not found is skipped.
    Q_ItemNotaFiscal->afterOpen = [](Dataset& q) {
        for (const char* name : {"Valor Total", "Unitário", "BASE_CALCULO_ICMS", "VALOR_ICMS"})
            if (Field* f = q.findField(QString::fromUtf8(name)))
                f->setDisplayFormat(moneyFormat());
        // Exact values: more decimals or digits than the column holds are refused.
        const struct {
            const char* field;
            const char* label;
            int scale;
            int digits;
        } exatas[] = {{"Quantidade", "Quantidade", 0, 10},
                      {"Valor Total", "Valor Total", nfp::escalaValor, 15},
                      {"BASE_CALCULO_ICMS", "Base Cálculo ICMS", nfp::escalaValor, 15},
                      {"ALIQUOTA_ICMS", "ICMS", nfp::escalaAliquota, 7},
                      {"VALOR_ICMS", "Valor ICMS", nfp::escalaValor, 15}};
        // With scale 0 and 10 digits a quantity of 12.5 is refused, since a head count has no
        // decimals. The two ICMS amounts and the total share one scale, while the rate has its
        // own.
        for (const auto& c : exatas) {
            if (Field* f = q.findField(QString::fromUtf8(c.field))) {
                // The check below refuses what does not fit, naming the field as the clerk
                // knows it (the column's own refusal would name the column).
                f->setScale(-1);
                const QString label = QString::fromUtf8(c.label);
                // Scale, digits and label are captured by value because the validator runs long
                // after this loop, when the table it reads from no longer exists.
                const int scale = c.scale;
                const int digits = c.digits;
                f->onValidate = [label, scale, digits](Field&, const QVariant& valor) {
                    nfp::validaCasas(valor, scale, digits, label);
                };
            }
        }
        // The grid's unit price follows what is typed (to the cent, half away from zero).
        const auto unitario = [](Field& f) {
            // Repeats in memory what the query computes at opening, because the query's result
            // does not change while the clerk types. A value of 250.00 for 3 head gives 83.33. A
            // missing quantity or value counts as 0, and a quantity of 0 gives a price of 0
            // instead of a division.
            Dataset& d = f.dataset();
            const Decimal total =
                nfp::exato(d.fieldByName(QStringLiteral("Valor Total")).value(), nfp::escalaValor)
                    .value_or(Decimal());
            const Decimal cabecas =
                nfp::exato(d.fieldByName(QStringLiteral("Quantidade")).value(), nfp::escalaQuantidade, 10)
                    .value_or(Decimal());
            d.fieldByName(QStringLiteral("Unitário"))
                .setAsDecimal(cabecas.isZero() ? Decimal() : total.divided(cabecas, 2, Decimal::HalfUp));
        };
        // Only the two inputs trigger the calculation. "Unitário" has no such handler, so writing
        // it does not start the calculation again.
        for (const char* name : {"Valor Total", "Quantidade"})
            if (Field* f = q.findField(QString::fromUtf8(name)))
                f->onChange = unitario;
    };
    DS_ItemNotaFiscal = new DatasetModel(*Q_ItemNotaFiscal, this);
    // The ids and OBSERVACAO stay in the dataset but are not shown in the grid.
    DS_ItemNotaFiscal->setColumns({QStringLiteral("Código"), QStringLiteral("Espécie"),
                                   QStringLiteral("Quantidade"), QStringLiteral("Unitário"),
                                   QStringLiteral("Valor Total"), QStringLiteral("BASE_CALCULO_ICMS"),
                                   QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("VALOR_ICMS")});

    Q_AtestadoSanitario = dataset(QStringLiteral("Q_AtestadoSanitario"));
    Q_AtestadoSanitario->sql() << QStringLiteral("SELECT A.* FROM zelta_pec.atestado_sanitario A")
                               << QStringLiteral(
                                      " WHERE A.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR")
                               << QStringLiteral(" ORDER BY A.ID_ATESTADO_SANITARIO");
    define(Q_AtestadoSanitario, QStringLiteral("ID_ATESTADO_SANITARIO"), FieldKind::Float,
           QStringLiteral("Código"));
    define(Q_AtestadoSanitario, QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), FieldKind::Float);
    define(Q_AtestadoSanitario, QStringLiteral("NUMERO_ATESTADO"), FieldKind::Text,
           QStringLiteral("Atestados Sanitários"));
    Q_AtestadoSanitario->setKeyFields(QStringLiteral("ID_ATESTADO_SANITARIO"));
    Q_AtestadoSanitario->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), QVariant());
    Upd_AtestadoSanitario.insertSql =
        QStringLiteral("INSERT INTO zelta_pec.atestado_sanitario (ID_ATESTADO_SANITARIO, "
                       "ID_NOTA_FISCAL_PRODUTOR, NUMERO_ATESTADO) "
                       "VALUES (:ID_ATESTADO_SANITARIO, :ID_NOTA_FISCAL_PRODUTOR, :NUMERO_ATESTADO)");
    Upd_AtestadoSanitario.modifySql =
        QStringLiteral("UPDATE zelta_pec.atestado_sanitario SET NUMERO_ATESTADO = :NUMERO_ATESTADO "
                       "WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO");
    Upd_AtestadoSanitario.deleteSql = QStringLiteral(
        "DELETE FROM zelta_pec.atestado_sanitario WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO");
    Q_AtestadoSanitario->setUpdateObject(&Upd_AtestadoSanitario);
    // Works as for the items: own id from a sequence, parent from the form's current invoice id.
    Q_AtestadoSanitario->onNewRecord = [this](Dataset& q) {
        q.fieldByName(QStringLiteral("ID_ATESTADO_SANITARIO"))
            .setValue(ProximoSequencial(QStringLiteral("ZELTA_PEC.SQ_ATESTADO_SANITARIO")));
        q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(ID_NOTA_FISCAL_PRODUTOR);
    };
    // A certificate without a number is not kept.
    Q_AtestadoSanitario->beforePost = [](Dataset& q) {
        // Raising Abort stops the post before anything is written. B_GravaAtestadoClick tests for
        // the blank number itself and cancels the row, so this check is for the other ways a row
        // can be posted, such as leaving it in the grid.
        if (q.fieldByName(QStringLiteral("NUMERO_ATESTADO")).asString().trimmed().isEmpty())
            throw Abort();
    };
    // Each certificate goes to the database as soon as its row is posted; it does not wait for the
    // next save of the invoice.
    Q_AtestadoSanitario->afterPost = [this](Dataset&) {
        gravaAtestados();
    };
    DS_AtestadoSanitario = new DatasetModel(*Q_AtestadoSanitario, this);
    // The number has to stay in second place: the add and change buttons open the editor at column
    // 1.
    DS_AtestadoSanitario->setColumns(
        {QStringLiteral("ID_ATESTADO_SANITARIO"), QStringLiteral("NUMERO_ATESTADO")});

    Q_modeloDocumentoFiscal = dataset(QStringLiteral("Q_modeloDocumentoFiscal"));
    // The same five codes and captions are repeated in ligaControles, and the codes also appear in
    // the query of the webhook message. A new fiscal model has to be added in each of them.
    Q_modeloDocumentoFiscal->sql()
        << QStringLiteral("SELECT 1 modelo_documento_fiscal, '1B - Nota Fiscal Avulsa' "
                          "descricao_documento_fiscal FROM dual")
        << QStringLiteral("UNION ALL SELECT 4, '04 - Nota Fiscal de Produtor' FROM dual")
        << QStringLiteral("UNION ALL SELECT 5, '55 - Nota Fiscal Eletrônica' FROM dual")
        << QStringLiteral("UNION ALL SELECT 6, '01 - Nota Fiscal Modelo 1' FROM dual")
        << QStringLiteral("UNION ALL SELECT 7, 'GTA - Guia Trânsito Animal' FROM dual");
    define(Q_modeloDocumentoFiscal, QStringLiteral("modelo_documento_fiscal"), FieldKind::Float);
    define(Q_modeloDocumentoFiscal, QStringLiteral("descricao_documento_fiscal"), FieldKind::Text);

    Q_Consulta_Acerto = dataset(QStringLiteral("Q_Consulta_Acerto"));
    // Returns a row only for a settlement that is closed and not cancelled. The test `cancelado <>
    // 1` is not true for Null, so a settlement with no value there does not count. FormShow turns
    // the form read-only as soon as there is one row.
    Q_Consulta_Acerto->setSql(QStringLiteral(
        "SELECT a.encerrado FROM zelta_pec.acerto a WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado "
        "AND encerrado = 1 AND cancelado <> 1"));

    Q_Parametro = dataset(QStringLiteral("Q_Parametro"));
    Q_Parametro->setSql(
        QStringLiteral("SELECT p.* FROM zelta_pec.parametros p WHERE p.codigo_empresa = :codigo_empresa"));

    // The ICMS rule of the invoice's property region, company and nature; the lowest item of
    // the ICMS group first.
    Q_Verifica_tributacao = dataset(QStringLiteral("Q_Verifica_tributacao"));
    // Follows the property's postal code to its city, state and region, and matches that region
    // with the destination of the company's ICMS group. The joins are all inner ones: if one link
    // is missing, for instance a postal code that is not registered, no rule is found. TRIM evens
    // out region codes stored with padding.
    Q_Verifica_tributacao->sql()
        << QStringLiteral("SELECT sit.codigo_tipo_tributacao")
        << QStringLiteral("  FROM zelta_pec.propriedade_rural p, zelta_fin.cep cep, zelta_fin.cidade cid,")
        << QStringLiteral("       zelta_mat.estado est, zelta_pec.parametros a, zelta_ven.item_grupo_icms i,")
        << QStringLiteral("       zelta_fis.situacao_tributaria sit")
        << QStringLiteral(" WHERE p.cep = cep.cep")
        << QStringLiteral("   AND cep.codigo_cidade = cid.id_cidade")
        << QStringLiteral("   AND cid.uf = est.uf")
        << QStringLiteral("   AND TRIM(est.codigo_regiao_uf) = TRIM(i.destino)")
        << QStringLiteral("   AND a.sequencial_grupo_icms = i.sequencial_grupo_icms")
        << QStringLiteral("   AND i.codigo_situacao_tributaria = sit.codigo_situacao_tributaria")
        << QStringLiteral("   AND p.id_propriedade_rural = :id_propriedade_rural")
        << QStringLiteral("   AND a.codigo_empresa = :codigo_empresa")
        << QStringLiteral("   AND i.codigo_natureza_operacao = :codigo_natureza_operacao")
        << QStringLiteral(" ORDER BY i.sequencial_item_grupo_icms");
    define(Q_Verifica_tributacao, QStringLiteral("codigo_tipo_tributacao"), FieldKind::Float);
}

void TF_OrdemCompraDetalheNFP::ligaControles() {
    Dataset& q = *Q_NotaFiscal;
    auto* modelo = new ComboBoxBinding(DBLookupComboBoxModelo, q, QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    // The two lists are read in parallel: the third caption belongs to the third value, 5.0. The
    // values are doubles to match the Float kind of the field.
    modelo->setItems(
        {QStringLiteral("1B - Nota Fiscal Avulsa"), QStringLiteral("04 - Nota Fiscal de Produtor"),
         QStringLiteral("55 - Nota Fiscal Eletrônica"), QStringLiteral("01 - Nota Fiscal Modelo 1"),
         QStringLiteral("GTA - Guia Trânsito Animal")},
        {1.0, 4.0, 5.0, 6.0, 7.0});
    new ComboBoxBinding(DBComboBoxEspecie, q, QStringLiteral("ESPECIE"));
    new ComboBoxBinding(DBComboBoxFormaPagamento, q, QStringLiteral("FORMA_PAGAMENTO"));
    new MaskEditBinding(DBEditNumero, q, QStringLiteral("Número Nota Fiscal"));
    auto* serie = new LineEditBinding(DBEditSerie, q, QStringLiteral("Serie Nota Fiscal"));
    serie->setUpperCase(true);
    new DateTimeEditBinding(DBDateEmissao, q, QStringLiteral("Data Emissão"));
    new DateTimeEditBinding(DBDateEntrada, q, QStringLiteral("Data Entrada"));
    new LineEditBinding(DBEditPecuarista, q, QStringLiteral("Código Pecuarista"));
    new LineEditBinding(DBTextPecuarista, q, QStringLiteral("Pecuarista"));
    new LineEditBinding(DBEditPropriedade, q, QStringLiteral("ID_PROPRIEDADE_RURAL"));
    new LineEditBinding(DBTextPropriedade, q, QStringLiteral("Propriedade Rural"));
    new LineEditBinding(DBEditNatureza, q, QStringLiteral("Código Natureza Operação"));
    new LineEditBinding(DBTextNatureza, q, QStringLiteral("Descrição Natureza Operação"));
    new MaskEditBinding(DBEditChaveAcesso, q, QStringLiteral("CHAVE_ACESSO"));
    new NumericEditBinding(DBEditValorTotal, q, QStringLiteral("Valor Total"));
    new NumericEditBinding(DBEditBaseCalculo, q, QStringLiteral("BASE_CALCULO_ICMS"));
    new NumericEditBinding(DBEditAliquota, q, QStringLiteral("Alíquota ICMS"));
    new NumericEditBinding(DBEditValorIcms, q, QStringLiteral("Valor Icms"));
    new NumericEditBinding(DBEditIcmsFrete, q, QStringLiteral("VALOR_ICMS_FRETE_REC_ORIGEM"));
    new LineEditBinding(DBETimbrado, q, QStringLiteral("NUMERO_TIMBRADO"));
    new LineEditBinding(DBEditDataValidade, q, QStringLiteral("DATA_VALIDADE"));

    DBGridItens->setModel(DS_ItemNotaFiscal);
    DS_ItemNotaFiscal->attachView(DBGridItens);
    DBGridAtestados->setModel(DS_AtestadoSanitario);
    DS_AtestadoSanitario->attachView(DBGridAtestados);
    // The certificates can only be typed after the add or change button lifts this; saving puts it
    // back.
    DS_AtestadoSanitario->setReadOnly(true);

    // The codes are looked up when the field is left, not at each key. The lookup buttons set the
    // field from code and therefore call the same handlers themselves.
    setOnExit(DBEditPecuarista, [this] { DBEditPecuaristaExit(); });
    setOnExit(DBEditPropriedade, [this] { DBEditPropriedadeExit(); });
    setOnExit(DBEditNatureza, [this] { DBEditNaturezaExit(); });
    setOnExit(DBETimbrado, [this] { DBETimbradoExit(); });
    // The model handler is attached twice. Leaving the list covers the keyboard, and `activated`
    // below covers a choice made by the user in the open list; it is not emitted when the program
    // changes the selection. The handler must therefore tolerate being run twice for one choice.
    setOnExit(DBLookupComboBoxModelo, [this] { DBLookupComboBoxModeloCloseUp(); });
    // This signal reports focus changes of the whole application, hence the comparison with the
    // one field of interest. Passing `this` as context ends the connection with the form. The
    // guard keeps an exception from leaving a slot, which Qt does not support.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == DBEditPecuarista)
            guard([this] { DBEditPecuaristaEnter(); });
    });
    connectGuarded(DBLookupComboBoxModelo, &QComboBox::activated, this,
                   [this] { DBLookupComboBoxModeloCloseUp(); });
    connectGuarded(SpeedButtonPecuarista, &QToolButton::clicked, this,
                   [this] { SpeedButtonPecuaristaClick(); });
    connectGuarded(SpeedButtonPropriedade, &QToolButton::clicked, this,
                   [this] { SpeedButtonPropriedadeClick(); });
    connectGuarded(SpeedButtonNatureza, &QToolButton::clicked, this, [this] { SpeedButtonNaturezaClick(); });

    // The button travels with the call because one handler serves all three and tells the action
    // from its sender.
    for (QToolButton* b : {SpeedButtonIncluiItem, SpeedButtonAlteraItem, SpeedButtonExcluiItem})
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { SpeedButtonItemClick(b); });
    // The grid as sender means "change the current item".
    connectGuarded(DBGridItens, &QTableView::doubleClicked, this,
                   [this] { SpeedButtonItemClick(DBGridItens); });
    usePopupMenu2(DBGridItens);
    // The menu entries pass the matching button, not themselves, since the handler compares its
    // sender with the buttons.
    connectGuarded(Adiciona1, &QAction::triggered, this,
                   [this] { SpeedButtonItemClick(SpeedButtonIncluiItem); });
    connectGuarded(Modifica1, &QAction::triggered, this,
                   [this] { SpeedButtonItemClick(SpeedButtonAlteraItem); });
    connectGuarded(Exclui1, &QAction::triggered, this,
                   [this] { SpeedButtonItemClick(SpeedButtonExcluiItem); });
    connectGuarded(B_GerarItens, &QToolButton::clicked, this, [this] { B_GerarItensClick(); });
    // Its accelerator is Alt+G typed in the items tab (see eventFilter): a shortcut of the
    // button's own would make "&Grava"'s Alt+G ambiguous, and neither would work.
    B_GerarItens->setShortcut(QKeySequence());

    connectGuarded(B_AdicionaAtestado, &QToolButton::clicked, this, [this] { B_AdicionaAtestadoClick(); });
    connectGuarded(B_ModificaAtestado, &QToolButton::clicked, this, [this] { B_ModificaAtestadoClick(); });
    connectGuarded(B_GravaAtestado, &QToolButton::clicked, this, [this] { B_GravaAtestadoClick(); });
    connectGuarded(B_ExcluiAtestado, &QToolButton::clicked, this, [this] { B_ExcluiAtestadoClick(); });
}

// Changes only the colour: an inactive field gets the window's background, an active one the
// normal field background. Enabling or disabling is up to the caller.
void TF_OrdemCompraDetalheNFP::pintaInativo(QWidget* edit, bool inativo) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, inativo ? QApplication::palette().color(QPalette::Window)
                                             : QApplication::palette().color(QPalette::Base));
    edit->setPalette(palette);
}

// Keeps state and colour of the key field in step; FormShow decides by way of this method whether
// a key can be typed.
void TF_OrdemCompraDetalheNFP::habilitaChave(bool on) {
    DBEditChaveAcesso->setEnabled(on);
    pintaInativo(DBEditChaveAcesso, !on);
}

// The configured value is rounded to a whole number before it becomes text, so that 5860 and
// 5860.0 both compare equal to "5860". Without a configured value the text is empty and matches no
// country.
QString TF_OrdemCompraDetalheNFP::codigoPaisEmpresa() {
    const QVariant pais = BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA"));
    return pais.isNull() ? QString() : QString::number(qRound64(pais.toDouble()));
}

// --- showing ----------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::FormShow() {
    // The order matters from here on: the header is loaded and its id settled, then the child rows
    // are opened, then the settlement decides what is locked, and only after that are defaults and
    // names filled in.
    TF_DetailGrid5::FormShow();
    MainTable = Q_NotaFiscal;
    PnlControleTimbrado->setVisible(codigoPaisEmpresa() == QLatin1String("5860"));
    Q_modeloDocumentoFiscal->close();
    Q_modeloDocumentoFiscal->open();

    // Loads the stored invoice, except when the dataset is already inserting the record with this
    // same id, because closing it would discard the new record. In the other branch the form has
    // no id of its own yet, and takes over the one the new record received: id 0 with a new record
    // 512 becomes 512.
    if (ID_NOTA_FISCAL_PRODUTOR != 0 &&
        !(Q_NotaFiscal->state() == Dataset::State::Insert &&
          Q_NotaFiscal->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asFloat() ==
              ID_NOTA_FISCAL_PRODUTOR)) {
        Q_NotaFiscal->close();
        Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), ID_NOTA_FISCAL_PRODUTOR);
        Q_NotaFiscal->open();
    } else if (Q_NotaFiscal->state() == Dataset::State::Insert) {
        ID_NOTA_FISCAL_PRODUTOR =
            Q_NotaFiscal->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asFloat();
    }

    // Needs the id settled just above; with the id of another invoice the grids would show that
    // invoice's rows.
    reabreItensAtestados();
    DS_AtestadoSanitario->setReadOnly(true);
    DBGridAtestados->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Q_Consulta_Acerto->close();
    Q_Consulta_Acerto->setParam(QStringLiteral("id_ordem_compra_gado"), ID_ORDEM_COMPRA_GADO);
    Q_Consulta_Acerto->open();
    Q_Parametro->close();
    Q_Parametro->setParam(QStringLiteral("codigo_empresa"), CODIGO_EMPRESA);
    Q_Parametro->open();

    // One closed settlement of the order is enough to lock the invoice. FormClose reads this flag
    // too.
    somenteLeitura_ = !Q_Consulta_Acerto->isEmpty();
    const bool habilita = !somenteLeitura_;
    HabilitaControles(Panel1, habilita);
    HabilitaControles(Panel2, habilita);
    // A hidden panel is left alone, unless the form is locked, in which case it is disabled like
    // the rest.
    if (PnlControleTimbrado->isVisible() || !habilita)
        HabilitaControles(PnlControleTimbrado, habilita);
    HabilitaControles(TabSheetItens, habilita);
    HabilitaControles(TabSheetAtestados, habilita);
    // Names and the header's ICMS are never typed.
    for (QLineEdit* e : {DBTextPecuarista, DBTextPropriedade, DBTextNatureza, DBEditBaseCalculo,
                         DBEditAliquota, DBEditValorIcms, DBEditDataValidade})
        e->setReadOnly(true);
    // This and the read-only loop above come after the calls that switch whole panels, so that
    // they have the last word.
    DBComboBoxEspecie->setEnabled(false);
    for (QToolButton* b : {SpeedButtonPecuarista, SpeedButtonPropriedade, SpeedButtonNatureza})
        b->setEnabled(habilita);
    B_Novo->setEnabled(habilita);
    B_Grava->setEnabled(habilita);
    Novo1->setEnabled(habilita);
    Grava1->setEnabled(habilita);
    // Leaving stays possible even when everything else is locked.
    B_Sair->setEnabled(true);
    DBLookupComboBoxModelo->setEnabled(habilita);
    for (QAction* a : {Adiciona1, Modifica1, Exclui1, AdicionaAtestado1, ModificaAtestado1, GravaAtestado1,
                       ExcluiAtestado1})
        a->setEnabled(habilita);
    // The palette is set separately because these fields should look inactive as well as be
    // inactive. The key field is missing here since habilitaChave paints it.
    for (QLineEdit* e : {DBEditNumero, DBEditSerie, DBEditPecuarista, DBEditPropriedade, DBEditNatureza,
                         DBEditValorTotal, DBEditIcmsFrete})
        pintaInativo(e, !habilita);

    // Defaults of a new invoice: today's date from the server instead of the workstation's clock,
    // model 4 and species NFP. The key field is closed because only an NFe carries a key here.
    // They are set again whenever the form is shown while still inserting.
    if (Q_NotaFiscal->state() == Dataset::State::Insert) {
        const QDateTime agora = DataHoraServidor();
        Q_NotaFiscal->fieldByName(QStringLiteral("Data Emissão")).setValue(agora.date());
        Q_NotaFiscal->fieldByName(QStringLiteral("Data Entrada")).setValue(agora.date());
        Q_NotaFiscal->fieldByName(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).setValue(4.0);
        Q_NotaFiscal->fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("NFP"));
        habilitaChave(false);
    } else {
        // Both conditions are needed: an NFe of a settled order shows its key but does not let it
        // be typed.
        habilitaChave(habilita && Q_NotaFiscal->fieldByName(QStringLiteral("ESPECIE")).asString() ==
                                      QLatin1String("NFe"));
        // The header is put into edit mode at once, so that typing needs no extra button.
        // gravaCabecalho relies on this, as it does nothing when the dataset is not being edited.
        if (!Q_NotaFiscal->isEmpty() && !Q_NotaFiscal->editing())
            Q_NotaFiscal->edit();
    }

    const double codigoOrdem = CODIGO_PECUARISTA_ORDEM.toDouble();
    // An order without a producer gives Null, which converts to 0.
    vPecuaristaOld = codigoOrdem != 0 ? codigoOrdem : 0;

    // The names shown beside the codes.
    guard([this] { DBEditPecuaristaExit(); });
    // Each lookup has its own guard, so that a failure in one does not keep the others from
    // filling in their names.
    guard([this] { DBEditPropriedadeExit(); });
    guard([this] { DBEditNaturezaExit(); });
}

// Closes each dataset before setting the parameter, so that both are read afresh for the current
// invoice. Whoever changes ID_NOTA_FISCAL_PRODUTOR has to call this, or the grids keep the rows of
// the former one.
void TF_OrdemCompraDetalheNFP::reabreItensAtestados() {
    for (Dataset* d : {Q_ItemNotaFiscal, Q_AtestadoSanitario}) {
        d->close();
        d->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), ID_NOTA_FISCAL_PRODUTOR);
        d->open();
    }
}

// --- buttons ----------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::B_NovoClick() {
    // Kept for two uses: to return to the saved invoice if the new one is refused, and to check
    // the values of that invoice once the new one is on the screen.
    const double anterior = ID_NOTA_FISCAL_PRODUTOR;
    ExecutaOnExit();
    Grava();
    // Must be 0 before the form is shown again. With the old id still set, FormShow would see a
    // mismatch with the new record and reopen the old invoice in its place.
    ID_NOTA_FISCAL_PRODUTOR = 0;
    try {
        Novo();
    } catch (...) {
        // The new invoice was refused: the saved one stays on the screen.
        ID_NOTA_FISCAL_PRODUTOR = anterior;
        // The reload has its own guard so that an error in it does not take the place of the first
        // one, which is passed on below.
        guard([this] { runShowHandler(); });
        throw;
    }
    runShowHandler();
    bool confere = true;
    try {
        validaValoresNota(anterior);
    } catch (const Abort&) {
        confere = false;
    }
    reabreItensAtestados();
    // setFocus has no effect on a disabled or hidden widget, so the focus is moved only when the
    // list can take it.
    if (DBLookupComboBoxModelo->isEnabled() && DBLookupComboBoxModelo->isVisible())
        DBLookupComboBoxModelo->setFocus(Qt::OtherFocusReason);
    Q_UNUSED(confere);
}

void TF_OrdemCompraDetalheNFP::FormClose(bool& canClose) {
    // The base form decides first. If it keeps the form open, the values are not checked, as the
    // invoice is not being left.
    TF_DetailGrid5::FormClose(canClose);
    if (!canClose)
        return;
    try {
        // Only Abort is caught here; it is the sign that the check refused the values. Other
        // exceptions go on to the caller. The form stays open only while the clerk is able to
        // correct the invoice.
        validaValoresNota(ID_NOTA_FISCAL_PRODUTOR);
    } catch (const Abort&) {
        // A read-only invoice cannot be mended here: the message is shown and it closes.
        if (!somenteLeitura_ && !NO_Update)
            canClose = false;
    }
}

// Recognises Alt+G typed inside the items tab and nothing else; it changes no state. Both event
// types count because Qt first offers a key as ShortcutOverride and delivers it as KeyPress only
// if that offer was accepted. The test for a widget comes before the cast, as an event filter can
// also see objects that are not widgets.
bool TF_OrdemCompraDetalheNFP::teclaGerarItens(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_G || key->modifiers() != Qt::AltModifier || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The three tests exclude other windows, the other tab, and fields of the header panels, where
    // Alt+G must keep saving.
    return widget->window() == this && PageControl1->currentWidget() == TabSheetItens &&
           TabSheetItens->isAncestorOf(widget);
}

// Finds the enabled action of a grid whose shortcut is exactly the typed key with its modifiers.
// Ctrl+Delete in the certificates grid finds ExcluiAtestado1; plain Delete finds nothing. Disabled
// actions are passed over, so on a locked invoice the key goes on to the form's normal handling.
// The cast holds because `watched` has already been compared with the two grids.
QAction* TF_OrdemCompraDetalheNFP::teclaDaGrade(QObject* watched, QEvent* event) const {
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
        (watched != DBGridItens && watched != DBGridAtestados))
        return nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence typed(key->keyCombination());
    for (QAction* action : static_cast<QWidget*>(watched)->actions())
        if (action->isEnabled() && action->shortcut() == typed)
            return action;
    return nullptr;
}

bool TF_OrdemCompraDetalheNFP::eventFilter(QObject* watched, QEvent* event) {
    // "&Gerar Itens " and "&Grava" share Alt+G: in the items tab the key generates the items,
    // elsewhere it saves.
    if (teclaGerarItens(watched, event)) {
        // Accepting the ShortcutOverride tells Qt not to treat the key as a shortcut, so "&Grava"
        // does not fire and the key comes back as an ordinary press.
        event->accept();
        // The items are generated on the press alone, and only when it is delivered to the widget
        // with the focus, so that one keystroke does not act twice.
        if (event->type() == QEvent::KeyPress && watched == focusWidget())
            guard([this] { B_GerarItensClick(); });
        // The press is consumed here. The ShortcutOverride is only marked as accepted and goes on
        // its way.
        return event->type() == QEvent::KeyPress;
    }
    // A grid's own popup keys come before the form's (Ins adds an item or a certificate there,
    // not a new invoice).
    if (QAction* action = teclaDaGrade(watched, event)) {
        event->accept();
        // Same division as above: the first event reserves the key, the second one runs the
        // action.
        if (event->type() == QEvent::KeyPress)
            action->trigger();
        return event->type() == QEvent::KeyPress;
    }
    return TCF_OrdemCompraNFP::eventFilter(watched, event);
}

void TF_OrdemCompraDetalheNFP::FormKeyPress(QKeyEvent* event) {
    // F3 opens the search that belongs to the field with the focus. If the focus is elsewhere, or
    // the button is disabled because the invoice is locked, the key goes to the base form.
    if (event->key() == Qt::Key_F3) {
        QWidget* focus = focusWidget();
        if (focus == DBEditPecuarista && SpeedButtonPecuarista->isEnabled()) {
            event->accept();
            guard([this] { SpeedButtonPecuaristaClick(); });
            return;
        }
        if (focus == DBEditPropriedade && SpeedButtonPropriedade->isEnabled()) {
            event->accept();
            guard([this] { SpeedButtonPropriedadeClick(); });
            return;
        }
        if (focus == DBEditNatureza && SpeedButtonNatureza->isEnabled()) {
            event->accept();
            guard([this] { SpeedButtonNaturezaClick(); });
            return;
        }
    }
    TF_DetailGrid5::FormKeyPress(event);
}

// Saves the header and puts it back into edit mode, so that child rows have a stored parent and
// the clerk can go on typing. ExecutaOnExit runs before the save, so that what a field's exit
// handler changes is saved as well. If the save raises, the caller stops there and no item or
// certificate is touched. Outside edit mode there is nothing to save.
void TF_OrdemCompraDetalheNFP::gravaCabecalho() {
    if (!Q_NotaFiscal->editing())
        return;
    ExecutaOnExit();
    Grava();
    Q_NotaFiscal->edit();
}

// --- lookups ----------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::SpeedButtonPecuaristaClick() {
    const QVariant codigo = PesquisaGlobal5().Open(
        QStringLiteral(
            "SELECT e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.CPF_CNPJ \"CPF/CNPJ\" "
            "FROM zelta_ven.v_entidade e, zelta_ven.relacionamento_entidade r, zelta_ven.tipo_entidade t "
            "WHERE t.codigo_tipo_entidade = 5 AND t.id_tipo_entidade = r.id_tipo_entidade "
            "AND e.id_entidade = r.id_entidade"),
        1, 2, 3, pgStyle::pgWordSearch, QString());
    // Null means that nothing was chosen; the present producer stays as it is.
    if (codigo.isNull())
        return;
    Q_NotaFiscal->edit();
    Q_NotaFiscal->fieldByName(QStringLiteral("Código Pecuarista")).setValue(codigo);
    // Setting the field from code does not make the focus leave it, so the exit handler is called
    // by hand to do what it does after typing. The other two searches end the same way.
    DBEditPecuaristaExit();
}

void TF_OrdemCompraDetalheNFP::SpeedButtonPropriedadeClick() {
    // The producer's properties, the producer bound as a parameter; without a producer
    // (Null) the list is empty.
    const QVariant entidade = Q_NotaFiscal->fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    // The Null passed for a missing producer still carries the type double, so the parameter has
    // the same type in both cases.
    const QVariant id = PesquisaGlobal5().Open(
        QStringLiteral(
            "SELECT id_propriedade_rural \"Propriedade Rural\", inscricao_produtor \"Inscrição Produtor\", "
            "cep \"Cep\", cnpj_propriedade \"CNPJ\", endereco||' '||numero \"Endereço\", "
            "telefone \"Telefone\" FROM zelta_pec.propriedade_rural WHERE id_entidade = :id_entidade"),
        1, 2, 3, pgStyle::pgWordSearch, QString(),
        {{QStringLiteral("id_entidade"),
          entidade.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(entidade.toDouble())}});
    if (id.isNull())
        return;
    Q_NotaFiscal->edit();
    Q_NotaFiscal->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(id);
    DBEditPropriedadeExit();
}

void TF_OrdemCompraDetalheNFP::SpeedButtonNaturezaClick() {
    // Unlike the search for properties this list does not depend on the producer; it offers all
    // natures of operation.
    const QVariant codigo = PesquisaGlobal5().Open(
        QStringLiteral(
            "Select /*PRG# 3363*/ codigo_natureza_operacao \"Código Natureza\", nome \"Descrição\" "
            "from zelta_mat.natureza_operacao"),
        1, 2, 3, pgStyle::pgWordSearch, QString());
    if (codigo.isNull())
        return;
    Q_NotaFiscal->edit();
    Q_NotaFiscal->fieldByName(QStringLiteral("Código Natureza Operação")).setValue(codigo);
    DBEditNaturezaExit();
}

// --- items --------------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::SpeedButtonItemClick(QObject* sender) {
    // With all three buttons disabled the items are locked, and the menu or a double click must
    // not get round that.
    if (!SpeedButtonIncluiItem->isEnabled() && !SpeedButtonAlteraItem->isEnabled() &&
        !SpeedButtonExcluiItem->isEnabled())
        return;
    // A double click on the grid means change, so it follows the state of the change button.
    if (sender == DBGridItens && !SpeedButtonAlteraItem->isEnabled())
        return;
    // Changing and deleting need a current row; adding does not, and is the only action let
    // through on an empty grid.
    if ((sender == SpeedButtonAlteraItem || sender == DBGridItens || sender == SpeedButtonExcluiItem) &&
        Q_ItemNotaFiscal->isEmpty())
        return;
    // Comes before the item form is created: a new item takes its invoice id from this form, and
    // the header with that id must be stored first.
    gravaCabecalho();
    const auto& factory = itemForm();
    if (!factory)
        return;
    // The pointer destroys the item form at the end of this method, even though it also has a
    // parent widget. The three calls below therefore have to be finished with it when they return.
    std::unique_ptr<TF_DetailGrid5> item = factory(*this);
    if (!item)
        return;
    // What is neither adding nor deleting is a change: the change button and the double click both
    // end in the last branch.
    if (sender == SpeedButtonIncluiItem)
        item->NovoRegistro(*Q_ItemNotaFiscal);
    else if (sender == SpeedButtonExcluiItem)
        item->ExcluiRegistro(*Q_ItemNotaFiscal, true);
    else
        item->AlteraRegistro(*Q_ItemNotaFiscal);
}

void TF_OrdemCompraDetalheNFP::B_GerarItensClick() {
    // Checked here as well as by the button itself, because eventFilter calls this method directly
    // when Alt+G is typed.
    if (PageControl1->currentWidget() != TabSheetItens || !B_GerarItens->isEnabled())
        return;
    gravaCabecalho();
    // Items are generated only if the company's parameter is 1 and the invoice has none yet. The
    // second test keeps a repeated click from entering the same animals twice. The header has been
    // saved by then in either case.
    if (Q_Parametro->fieldByName(QStringLiteral("itens_recebido_automatico")).asInteger() != 1 ||
        !Q_ItemNotaFiscal->isEmpty())
        return;
    // The select is run for its effect: the database function inserts the items. It needs the
    // stored id of the invoice, hence the save above.
    Query procedimento;
    procedimento
        .sql(QStringLiteral("SELECT zelta_pec_inserir_itens_nota_automatico(:p_id_recebimento_gado, "
                            ":p_id_nota_fiscal_produtor) FROM dual"))
        .bind(QStringLiteral("p_id_recebimento_gado"), ID_RECEBIMENTO_GADO)
        .bind(QStringLiteral("p_id_nota_fiscal_produtor"), ID_NOTA_FISCAL_PRODUTOR)
        .exec();
    // The rows were inserted by the database without passing through this dataset, so it has to be
    // read again to show them. The id parameter is unchanged.
    Q_ItemNotaFiscal->close();
    Q_ItemNotaFiscal->open();
}

// --- sanitary certificates ------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::gravaAtestados() {
    QSqlDatabase db = Q_AtestadoSanitario->database();
    // Only a transaction started here is committed or rolled back here. An outer one is left to
    // its owner, who learns of a failure from the exception passed on below.
    const bool propria = !inTransaction(db);
    if (propria)
        startTransaction(db);
    try {
        Q_AtestadoSanitario->applyUpdates();
        if (propria)
            commitTransaction(db);
    } catch (...) {
        if (propria)
            rollbackTransaction(db);
        throw;
    }
    // The pending changes are marked as done only after the statements have succeeded. After a
    // failure this line is not reached and they remain pending, which is why B_ExcluiAtestadoClick
    // cancels them itself.
    Q_AtestadoSanitario->commitUpdates();
}

void TF_OrdemCompraDetalheNFP::B_AdicionaAtestadoClick() {
    if (!B_AdicionaAtestado->isEnabled())
        return;
    // A certificate refers to its invoice, so the header must be stored before the new row takes
    // its id.
    gravaCabecalho();
    Q_AtestadoSanitario->append();
    // Two locks have to be lifted: the model refuses changes while read-only, and the view opens
    // no editor without triggers. B_GravaAtestadoClick sets both again.
    DS_AtestadoSanitario->setReadOnly(false);
    DBGridAtestados->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Column 1 is the certificate number; column 0 is the id, which comes from the sequence and is
    // not typed.
    const QModelIndex cell = DS_AtestadoSanitario->index(Q_AtestadoSanitario->recNo(), 1);
    DBGridAtestados->setFocus(Qt::OtherFocusReason);
    DBGridAtestados->setCurrentIndex(cell);
    DBGridAtestados->edit(cell);
}

void TF_OrdemCompraDetalheNFP::B_ModificaAtestadoClick() {
    // An existing certificate already has a stored invoice, so the header is not saved first as it
    // is when adding.
    if (!B_ModificaAtestado->isEnabled() || Q_AtestadoSanitario->isEmpty())
        return;
    Q_AtestadoSanitario->edit();
    DS_AtestadoSanitario->setReadOnly(false);
    DBGridAtestados->setEditTriggers(QAbstractItemView::AllEditTriggers);
    const QModelIndex cell = DS_AtestadoSanitario->index(Q_AtestadoSanitario->recNo(), 1);
    DBGridAtestados->setFocus(Qt::OtherFocusReason);
    DBGridAtestados->setCurrentIndex(cell);
    DBGridAtestados->edit(cell);
}

void TF_OrdemCompraDetalheNFP::B_GravaAtestadoClick() {
    if (!B_GravaAtestado->isEnabled())
        return;
    // What is being typed in the grid reaches the row first.
    QWidget* editor = QApplication::focusWidget();
    // True only when the focus is in an editor inside the grid, not on the grid itself.
    if (editor && editor != DBGridAtestados && DBGridAtestados->isAncestorOf(editor)) {
        // Called by name because commitData and closeEditor are protected slots of the view. The
        // order matters: closing the editor first would lose the text that was just typed.
        QMetaObject::invokeMethod(DBGridAtestados, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(DBGridAtestados, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    // A blank number cancels the row quietly. Posting it would run into the Abort of beforePost
    // and leave the row in edit mode. A row with a number is posted, and afterPost writes it to
    // the database.
    if (Q_AtestadoSanitario->editing()) {
        if (Q_AtestadoSanitario->fieldByName(QStringLiteral("NUMERO_ATESTADO"))
                .asString()
                .trimmed()
                .isEmpty())
            Q_AtestadoSanitario->cancel();
        else
            Q_AtestadoSanitario->post();
    }
    // Locks the grid again once the row is posted or cancelled. If the post raises, this is not
    // reached and the number can still be corrected.
    DS_AtestadoSanitario->setReadOnly(true);
    DBGridAtestados->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TF_OrdemCompraDetalheNFP::B_ExcluiAtestadoClick() {
    if (!B_ExcluiAtestado->isEnabled() || Q_AtestadoSanitario->isEmpty())
        return;
    // A row still being inserted is not in the database yet, so dropping it from the dataset is
    // all that is needed.
    if (Q_AtestadoSanitario->state() == Dataset::State::Insert) {
        Q_AtestadoSanitario->cancel();
        return;
    }
    // Ends an edit in progress, so that the stored row is deleted and not first posted with
    // half-typed changes.
    Q_AtestadoSanitario->cancel();
    // Removes the row from the dataset only; gravaAtestados below sends the deletion to the
    // database.
    Q_AtestadoSanitario->deleteRecord();
    try {
        gravaAtestados();
    } catch (...) {
        // If the database refuses the deletion, the pending change is withdrawn, so the
        // certificate shows again instead of appearing deleted while it is still stored.
        Q_AtestadoSanitario->cancelUpdates();
        throw;
    }
}

// --- the seam of the order detail ------------------------------------------------------------------

namespace {

// Lets the order detail use the form without knowing its class. Each method passes straight on to
// the form and nothing is kept here but the pointer.
class NotaFiscalProdutor final : public INotaFiscalProdutor {
public:
    explicit NotaFiscalProdutor(QWidget* owner) : form_(new TF_OrdemCompraDetalheNFP(owner)) {}
    // The form also has `owner` as its parent, which may destroy it first. The QPointer is then
    // Null and the delete does nothing; with a plain pointer the form would be deleted twice.
    ~NotaFiscalProdutor() override { delete form_.data(); }

    TF_DetailGrid5* form() override { return form_; }
    // This and the setters dereference the form, so they may only be called while the owner widget
    // is alive.
    Dataset* Q_NotaFiscal() override { return form_->Q_NotaFiscal; }
    void SetCodigo_Empresa(int codigoEmpresa) override { form_->SetCodigo_Empresa(codigoEmpresa); }
    void SetId_Ordem_Compra_Gado(double id) override { form_->SetId_Ordem_Compra_Gado(id); }
    void SetCodigo_Pecuarista(const QVariant& codigo) override { form_->SetCodigo_Pecuarista(codigo); }
    void SetData_Emissao(const QVariant& data) override { form_->SetData_Emissao(data); }
    void SetId_Recebimento_Gado(double id) override { form_->SetId_Recebimento_Gado(id); }
    void SetUf_Propriedade(const QString& uf) override { form_->SetUf_Propriedade(uf); }
    void SetId_Propriedade_Rural(double id) override { form_->SetId_Propriedade_Rural(id); }
    void SetId_Nota_Fiscal_Produtor(double id) override { form_->SetId_Nota_Fiscal_Produtor(id); }

private:
    QPointer<TF_OrdemCompraDetalheNFP> form_;
};

} // namespace

// This definition returns an object on each call; the nullptr that the interface allows for does
// not occur with it.
std::unique_ptr<INotaFiscalProdutor> criarNotaFiscalProdutor(QWidget* owner) {
    return std::make_unique<NotaFiscalProdutor>(owner);
}

} // namespace zelta
