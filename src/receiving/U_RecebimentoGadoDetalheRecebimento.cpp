/*
 * Runs the entry of one cattle receiving: supplier, truck weighing, transport and received items.
 * The bound edits write to the detail's Q_Recebimento and Q_Pesagem, while Q_Item belongs to this
 * form. The constructor builds datasets, screen, events and item context in that order; FormShow
 * then opens the rows and picks the tabs from the weighing parameter. Exit handlers read the field
 * rather than the edit, look the code up and write the result through atribuir, and the search
 * buttons end in the same exits. Adding an item, or entering the items tab, first saves a
 * receiving that is being edited.
 */
#include "U_RecebimentoGadoDetalheRecebimento.h"

#include "DialogosDetalhe.h"
#include "DialogosItem.h"
#include "Ticket.h"
#include "U_RecebimentoGado.h"
#include "U_RecebimentoGadoDetalhe.h"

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
#include "framework/UpdateSql.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelta {

// Set by the factory at the end of the file when an entry is created, and cleared by the
// destructor of the entry it points to; null while there is none.
TF_RecebimentoGadoDetalheRecebimento* F_RecebimentoGadoDetalheRecebimento = nullptr;

namespace {

// Field names, captions and messages carry accents, so the literals are decoded as UTF-8; a name
// decoded otherwise would not match its column alias.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

/// Entity type of the farmers.
constexpr int tipoPecuarista = 5;

/// A whole number as the lookups and key searches take it (ids are whole numbers).
qlonglong inteiro(const QVariant& value) {
    // Read as a double first because the numeric fields are defined as Float. A value of 12.0
    // gives 12; null, empty or non-numeric input gives 0, so callers that must tell "no code" from
    // 0 go through chave or test vazio before.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? qRound64(d) : 0;
}

// Key for a search: an empty code stays a null value instead of turning into 0, which inteiro
// alone would give and which could be taken for a real id.
QVariant chave(const QVariant& value) {
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    return inteiro(value);
}

// Null, empty and blank-only text count as empty; the number 0 does not, which is the difference
// from zeroOuVazio.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// For codes where 0 means "none chosen". Text that is not a number also converts to 0 and so
// counts as empty here.
bool zeroOuVazio(const QVariant& value) {
    return vazio(value) || value.toDouble() == 0;
}

/// "HH:MM" from hours with the minutes in the first two decimals (2.07 -> "02:07"), taken
/// on whole hundredths so that no minute is lost to binary fractions.
QString horasMinutos(double horas) {
    // 2.07 times 100 is a hair under 207 in binary; rounding gives 207, then 207 / 100 = 2 and 207
    // % 100 = 7, hence "02:07". Truncating would give 206 and "02:06". Hours above 99 keep all
    // their digits, since the padding only widens.
    const qlonglong centesimos = qRound64(horas * 100.0);
    const qlonglong h = centesimos / 100;
    const qlonglong m = centesimos % 100;
    return QString::number(h).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
           QString::number(m).rightJustified(2, QLatin1Char('0'));
}

// Background of the stamp panel when the vehicle has a reception stamp; CarregarVeiculo uses red
// when it has none.
const QColor corCarimbo(0, 185, 0);

} // namespace

// --- creation ------------------------------------------------------------------------------

TF_RecebimentoGadoDetalheRecebimento::TF_RecebimentoGadoDetalheRecebimento(TF_RecebimentoGadoDetalhe& detalhe,
                                                                           QWidget* parent)
    : TF_DetailGrid5(parent), detalhe_(&detalhe), contextoItem_(std::make_unique<ContextoItem>()) {
    // The order matters: the item grid's model is built on Q_Item, the events are connected to
    // widgets that montarTela creates, and FormCreate hands the datasets on to the item dialogs'
    // context.
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimento"));
    setWindowTitle(QStringLiteral("Controle Recebimento Gado"));
    criarDatasets();
    montarTela();
    ligarEventos();
    FormCreate();
}

// FormDestroy runs here, while the members it releases still exist. The global pointer is cleared
// only if it still names this entry, because a newer one may have taken its place.
TF_RecebimentoGadoDetalheRecebimento::~TF_RecebimentoGadoDetalheRecebimento() {
    FormDestroy();
    if (F_RecebimentoGadoDetalheRecebimento == this)
        F_RecebimentoGadoDetalheRecebimento = nullptr;
}

// Fills the context through which the item dialogs reach this entry. The values are given as
// functions, so a dialog reads the closing date, order number or lot type as they stand when it
// asks, not as they were at creation.
void TF_RecebimentoGadoDetalheRecebimento::FormCreate() {
    ContextoItem& c = *contextoItem_;
    c.Q_Item = Q_Item;
    c.Q_Funcionario = Q_Funcionario;
    c.entrada = this;
    c.dataFechamento = [this] {
        // A missing field answers a null value, the same as a receiving that has no closing date.
        Field* f = detalhe_->Q_Recebimento->findField(QStringLiteral("DATA_FECHAMENTO"));
        return f ? f->value() : QVariant();
    };
    c.numeroOrdem = [this] {
        // The receiving's own order number comes first; when it is absent or null, as it may be
        // before the row is filled, the number of the order selected in the list stands in.
        Field* f = detalhe_->Q_Recebimento->findField(s("Número Ordem"));
        return f && !f->isNull() ? f->value() : campoOrdem(s("Número Ordem Compra"));
    };
    c.tipoLoteAbate = [this] {
        // The parameter dataset may still be closed when this is asked, so its state is tested
        // before the field is looked for; the answer is then an empty text.
        Field* f = detalhe_->Q_Parametro->active()
                       ? detalhe_->Q_Parametro->findField(QStringLiteral("TIPO_LOTE_ABATE"))
                       : nullptr;
        return f ? f->asString() : QString();
    };
    c.verificaExisteEscalaAbate = [this] {
        return detalhe_->VerificaExisteEscalaAbate();
    };
    c.liberarPortaSerialEntrada = [this] {
        LiberarPortaSerialBalanca();
    };
    c.conexaoBalanca = [this] {
        return conexaoBalanca();
    };

    // The pens-and-lots dialog lives with the entry.
    if (const auto& fabrica = dialogosItem().curral)
        curral_ = fabrica(c, this);
    // Runs after the context is filled, so the functions that reach the scale are already in place
    // when it is created.
    criarBalanca();
}

// The pens-and-lots dialog goes first: it was built with the context whose functions use the
// scale, so the scale has to outlast it.
void TF_RecebimentoGadoDetalheRecebimento::FormDestroy() {
    curral_.reset();
    destruirBalanca();
}

// Defines the two datasets this form owns. Both are only described here; FormShow opens them,
// since the item query needs the receiving's number as its parameter.
void TF_RecebimentoGadoDetalheRecebimento::criarDatasets() {
    // The quoted aliases become the field names used by the grid, the update statements and the
    // handlers, so renaming one means changing all of those. The left join on the breed keeps
    // items that have no breed; the species is required by its plain join.
    Q_Item = new Dataset(this);
    Q_Item->setName(QStringLiteral("Q_Item"));
    Q_Item->sql()
        << QStringLiteral("SELECT I.ID_ESPECIE_GADO \"Código Espécie\",")
        << QStringLiteral("       E.DESCRICAO \"Espécie\",")
        << QStringLiteral("       I.QUANTIDADE \"Quantidade\",")
        << QStringLiteral("       I.ID_RECEBIMENTO_GADO,")
        << QStringLiteral("       I.ID_ITEM_RECEBIMENTO_GADO,") << QStringLiteral("       I.ID_RACA,")
        << QStringLiteral("       R.CODIGO_RACA,") << QStringLiteral("       R.DESCRICAO DESCRICAO_RACA,")
        << QStringLiteral("       RE.ID_ORDEM_COMPRA_GADO")
        << QStringLiteral("  FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I")
        << QStringLiteral(
               "  JOIN ZELTA_PEC.RECEBIMENTO_GADO RE ON RE.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO")
        << QStringLiteral("  JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO")
        << QStringLiteral("  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = I.ID_RACA")
        << QStringLiteral(" WHERE I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO")
        << QStringLiteral(" ORDER BY I.ID_ITEM_RECEBIMENTO_GADO");
    // The fields are described before the first open so that labels and formats are ready. Ids are
    // Float as well, which is why they pass through inteiro before being used as keys.
    for (const char* name : {"Código Espécie", "Quantidade", "ID_RECEBIMENTO_GADO",
                             "ID_ITEM_RECEBIMENTO_GADO", "ID_RACA", "CODIGO_RACA", "ID_ORDEM_COMPRA_GADO"}) {
        FieldDef def;
        def.name = s(name);
        def.kind = FieldKind::Float;
        if (def.name == s("Código Espécie"))
            def.displayLabel = s("Código");
        if (def.name == s("Quantidade"))
            def.displayFormat = QStringLiteral("###,##0");
        Q_Item->defineField(def);
    }
    // Texts from the joined tables, shown but absent from the update statements below.
    for (const char* name : {"Espécie", "DESCRICAO_RACA"}) {
        FieldDef def;
        def.name = s(name);
        def.kind = FieldKind::Text;
        Q_Item->defineField(def);
    }
    // The query joins four tables, so the writing statements are given by hand and touch the item
    // table alone. The order number and the breed code are in the dataset but not in the insert:
    // the first comes from the receiving, the second is turned into ID_RACA before the post.
    Upd_Item = new UpdateSql;
    Upd_Item->insertSql =
        s("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ESPECIE_GADO, QUANTIDADE, "
          "ID_RECEBIMENTO_GADO, ID_ITEM_RECEBIMENTO_GADO, ID_RACA) VALUES (:\"Código Espécie\", "
          ":\"Quantidade\", :ID_RECEBIMENTO_GADO, :ID_ITEM_RECEBIMENTO_GADO, :ID_RACA)");
    // Neither the item's key nor its receiving is in the SET list, so a change cannot move an item
    // to another receiving.
    Upd_Item->modifySql =
        s("UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET ID_ESPECIE_GADO = :\"Código Espécie\", "
          "QUANTIDADE = :\"Quantidade\", ID_RACA = :ID_RACA WHERE ID_ITEM_RECEBIMENTO_GADO = "
          ":OLD_ID_ITEM_RECEBIMENTO_GADO");
    Upd_Item->deleteSql = s("DELETE FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO WHERE ID_ITEM_RECEBIMENTO_GADO = "
                            ":OLD_ID_ITEM_RECEBIMENTO_GADO");
    // Posted rows are held as cached updates and written with the statements of Upd_Item; the key
    // field is the one its WHERE clauses search by.
    Q_Item->setCachedUpdates(true);
    Q_Item->setUpdateObject(Upd_Item);
    Q_Item->setKeyFields(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
    // Connected before the first open, so the display format is also applied on the first show.
    // The insert hook gives the keys and the post hook checks the species and resolves the breed.
    Q_Item->afterOpen = [this](Dataset&) {
        Q_ItemAfterOpen();
    };
    Q_Item->afterInsert = [this](Dataset&) {
        Q_ItemAfterInsert();
    };
    Q_Item->beforePost = [this](Dataset&) {
        Q_ItemBeforePost();
    };

    // Holds the permissions of the employee whose user name matches zelta_usuario(). The row may
    // not exist, so its readers test for an empty dataset and then treat the permission as denied.
    Q_Funcionario = new Dataset(this);
    Q_Funcionario->setName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario->sql()
        << QStringLiteral("SELECT f.permite_recepcionar_especie ,f.permite_pesomanual_recebimento")
        << QStringLiteral("  FROM zelta_rh.funcionario f WHERE f.username = zelta_usuario()");
    for (const char* name : {"permite_recepcionar_especie", "permite_pesomanual_recebimento"}) {
        FieldDef def;
        def.name = s(name);
        def.kind = FieldKind::Float;
        Q_Funcionario->defineField(def);
    }
}

namespace {

// A width of 0 leaves the edit free to grow with its layout; code fields pass a fixed width, names
// do not.
QLineEdit* lineEdit(QWidget* parent, const char* name, int width = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// With the time, the field needs seconds precision on screen and a wider minimum (160 against 110
// pixels) so that the text is not cut.
QDateTimeEdit* dateEdit(QWidget* parent, const char* name, bool withTime) {
    auto* e = new QDateTimeEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setDisplayFormat(withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumWidth(withTime ? 160 : 110);
    return e;
}

// Taking no focus matters here: a click leaves the focus where it was, and pesquisar moves it to
// the code field itself.
QToolButton* lookupButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* label(QWidget* parent, const QString& text) {
    return new QLabel(text, parent);
}

} // namespace

// Builds every widget once and binds it to its field. Nothing is opened here and visibility is not
// decided here; FormShow and HabilitarEdicao set that for each show, so a widget added here may
// also need an entry there.
void TF_RecebimentoGadoDetalheRecebimento::montarTela() {
    b_Configuracao =
        addSpeedButton(QStringLiteral("b_Configuracao"), QStringLiteral("Configurar"), QString(), true);

    Dataset& rec = *detalhe_->Q_Recebimento;
    Dataset& pes = *detalhe_->Q_Pesagem;
    // Ties an edit to a field of the given dataset; upper case is asked for on plates, the state
    // and the means of transport.
    auto bind = [](QLineEdit* e, Dataset& d, const QString& field, bool upper = false) {
        auto* b = new LineEditBinding(e, d, field);
        b->setUpperCase(upper);
        return b;
    };
    // For values filled by a lookup or calculation: they also leave the Tab order, so the keyboard
    // moves from one code to the next.
    auto readOnly = [](QLineEdit* e) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    };

    // Header: emission date.
    pnlCabecalhoOP = new QWidget(this);
    pnlCabecalhoOP->setObjectName(QStringLiteral("pnlCabecalhoOP"));
    auto* cab = new QHBoxLayout(pnlCabecalhoOP);
    cab->setContentsMargins(0, 0, 0, 0);
    AdrockDBDateTimeEdit1 = dateEdit(pnlCabecalhoOP, "AdrockDBDateTimeEdit1", false);
    new DateTimeEditBinding(AdrockDBDateTimeEdit1, rec, s("Data Emissão"));
    cab->addWidget(label(pnlCabecalhoOP, QStringLiteral("Data")));
    cab->addWidget(AdrockDBDateTimeEdit1);
    cab->addStretch();
    clientLayout()->addWidget(pnlCabecalhoOP);

    // The order's farmer and property.
    gbFornecedorOC = new QGroupBox(QStringLiteral("Fornecedor Ordem de Compra (Faturamento)"), this);
    gbFornecedorOC->setObjectName(QStringLiteral("gbFornecedorOC"));
    {
        auto* g = new QGridLayout(gbFornecedorOC);
        DBEdit2 = lineEdit(gbFornecedorOC, "DBEdit2", 90);
        DBEditNomePecuaristaOC = lineEdit(gbFornecedorOC, "DBEditNomePecuaristaOC");
        DBEdit1 = lineEdit(gbFornecedorOC, "DBEdit1", 90);
        DBEditDescricaoPropriedadeOC = lineEdit(gbFornecedorOC, "DBEditDescricaoPropriedadeOC");
        bind(DBEdit2, rec, QStringLiteral("CODIGO_PECUARISTA_OC"));
        bind(DBEditNomePecuaristaOC, rec, QStringLiteral("NOME_PECURAISTA_OC"));
        bind(DBEdit1, rec, QStringLiteral("ID_PROPRIEDADE_RURAL_OC"));
        bind(DBEditDescricaoPropriedadeOC, rec, QStringLiteral("DESCRICAO_PROPRIEDADE_OC"));
        // The order's supplier is shown for comparison only. The codes are disabled, not just
        // read-only, so they cannot be reached by mouse or keyboard.
        for (QLineEdit* e : {DBEdit2, DBEdit1})
            e->setEnabled(false);
        for (QLineEdit* e : {DBEditNomePecuaristaOC, DBEditDescricaoPropriedadeOC})
            readOnly(e);
        g->addWidget(label(gbFornecedorOC, QStringLiteral("Pecuarista")), 0, 0);
        g->addWidget(DBEdit2, 0, 1);
        g->addWidget(DBEditNomePecuaristaOC, 0, 2);
        g->addWidget(label(gbFornecedorOC, QStringLiteral("Propriedade Rural")), 1, 0);
        g->addWidget(DBEdit1, 1, 1);
        g->addWidget(DBEditDescricaoPropriedadeOC, 1, 2);
        g->setColumnStretch(2, 1);
    }
    clientLayout()->addWidget(gbFornecedorOC);

    // The actual supplier.
    pnlPecuarista = new QWidget(this);
    pnlPecuarista->setObjectName(QStringLiteral("pnlPecuarista"));
    {
        auto* v = new QVBoxLayout(pnlPecuarista);
        v->setContentsMargins(0, 0, 0, 0);
        DBCheckBox1 = new QCheckBox(QStringLiteral("Fornecedor Diferente da Ordem de Compra"), pnlPecuarista);
        DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
        new CheckBoxBinding(DBCheckBox1, rec, QStringLiteral("PECUARISTA_PRINCIPAL"), 1, 0);
        v->addWidget(DBCheckBox1);
        auto* grupo = new QGroupBox(QStringLiteral("Fornecedor"), pnlPecuarista);
        grupo->setObjectName(QStringLiteral("gbFornecedor"));
        auto* g = new QGridLayout(grupo);
        DBEditPecuarista = lineEdit(grupo, "DBEditPecuarista", 90);
        b_Pecuarista = lookupButton(grupo, "b_Pecuarista", s("Pesquisa Proprietários"));
        DBEditNomePecuarista = lineEdit(grupo, "DBEditNomePecuarista");
        DBEditPropriedade = lineEdit(grupo, "DBEditPropriedade", 90);
        b_Propriedade = lookupButton(grupo, "b_Propriedade", s("Pesquisa Propriedades Rurais"));
        DBEditNomePropriedade = lineEdit(grupo, "DBEditNomePropriedade");
        bind(DBEditPecuarista, rec, s("Código Pecuarista"));
        bind(DBEditNomePecuarista, rec, s("Pecuarista"));
        bind(DBEditPropriedade, rec, s("Código Propriedade Rural"));
        bind(DBEditNomePropriedade, rec, s("Propriedade Rural"));
        readOnly(DBEditNomePecuarista);
        readOnly(DBEditNomePropriedade);
        g->addWidget(label(grupo, s("Código Pecuarista")), 0, 0);
        g->addWidget(DBEditPecuarista, 0, 1);
        g->addWidget(b_Pecuarista, 0, 2);
        g->addWidget(DBEditNomePecuarista, 0, 3);
        g->addWidget(label(grupo, s("Código Propriedade Rural")), 1, 0);
        g->addWidget(DBEditPropriedade, 1, 1);
        g->addWidget(b_Propriedade, 1, 2);
        g->addWidget(DBEditNomePropriedade, 1, 3);
        g->setColumnStretch(3, 1);
        v->addWidget(grupo);
    }
    clientLayout()->addWidget(pnlPecuarista);

    // Weighing choice and checker.
    auto* linha = new QHBoxLayout;
    Panel2 = new QGroupBox(QStringLiteral("Pesagem"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    {
        auto* h = new QHBoxLayout(Panel2);
        DBEdit3 = lineEdit(Panel2, "DBEdit3", 90);
        SpeedButton1 = lookupButton(Panel2, "SpeedButton1", s("Pesquisa Propriedades Rurais"));
        DBEditPlacaPesagem = lineEdit(Panel2, "DBEditPlacaPesagem", 90);
        bind(DBEdit3, rec, s("Código Pesagem Gado"));
        bind(DBEditPlacaPesagem, rec, QStringLiteral("Placa"), true);
        readOnly(DBEditPlacaPesagem);
        h->addWidget(label(Panel2, s("Código Pesagem Gado")));
        h->addWidget(DBEdit3);
        h->addWidget(SpeedButton1);
        h->addWidget(label(Panel2, QStringLiteral("Placa")));
        h->addWidget(DBEditPlacaPesagem);
    }
    // Never narrower than its captions need ("Código Pesagem Gado" was cut short).
    Panel2->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    linha->addWidget(Panel2);
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    {
        auto* h = new QHBoxLayout(Panel4);
        DBEditConferente = lineEdit(Panel4, "DBEditConferente", 130);
        bind(DBEditConferente, rec, QStringLiteral("Conferente"));
        readOnly(DBEditConferente);
        Label19 = label(Panel4, QStringLiteral("Tempo Viagem"));
        Label19->setObjectName(QStringLiteral("Label19"));
        cxDBMaskEdit2 = lineEdit(Panel4, "cxDBMaskEdit2", 70);
        // The header's travel time writes TEMPO_VIAGEM (TEMPO is another alias of the column).
        new MaskEditBinding(cxDBMaskEdit2, rec, QStringLiteral("TEMPO_VIAGEM"));
        h->addWidget(label(Panel4, QStringLiteral("Conferente")));
        h->addWidget(DBEditConferente);
        h->addWidget(Label19);
        h->addWidget(cxDBMaskEdit2);
        h->addStretch();
    }
    linha->addWidget(Panel4, 1);
    clientLayout()->addLayout(linha);

    // Takes the remaining height of the window through its stretch factor; the panels above keep
    // their natural size.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    clientLayout()->addWidget(PageControl1, 1);

    // "Pesagem"
    tbPesagem = new QWidget;
    tbPesagem->setObjectName(QStringLiteral("tbPesagem"));
    {
        auto* g = new QGridLayout(tbPesagem);
        DBNumEdit1 = lineEdit(tbPesagem, "DBNumEdit1", 110);
        DBNumEdit2 = lineEdit(tbPesagem, "DBNumEdit2", 110);
        DBEditPesoLiquido = lineEdit(tbPesagem, "DBEditPesoLiquido", 110);
        DBEditBalanceiro = lineEdit(tbPesagem, "DBEditBalanceiro", 130);
        for (QLineEdit* e : {DBNumEdit1, DBNumEdit2, DBEditPesoLiquido})
            e->setAlignment(Qt::AlignRight);
        AdrockDBDateTimeEdit2 = dateEdit(tbPesagem, "AdrockDBDateTimeEdit2", true);
        AdrockDBDateTimeEdit3 = dateEdit(tbPesagem, "AdrockDBDateTimeEdit3", true);
        // This tab is bound to the weighing dataset, apart from the memo, which belongs to the
        // receiving. That is why showing, saving and closing have to handle the state of both
        // datasets.
        bind(DBNumEdit1, pes, QStringLiteral("Peso Bruto"));
        bind(DBNumEdit2, pes, QStringLiteral("Tara"));
        bind(DBEditPesoLiquido, pes, s("Peso Líquido"));
        bind(DBEditBalanceiro, pes, QStringLiteral("Balanceiro"));
        new DateTimeEditBinding(AdrockDBDateTimeEdit2, pes, QStringLiteral("Data Peso Bruto"));
        new DateTimeEditBinding(AdrockDBDateTimeEdit3, pes, QStringLiteral("Data Tara"));
        // The net weight comes from CalcularPesoLiquido when a weight field is left, so it is not
        // typed.
        readOnly(DBEditPesoLiquido);
        readOnly(DBEditBalanceiro);
        b_PesoBruto = new QToolButton(tbPesagem);
        b_PesoBruto->setObjectName(QStringLiteral("b_PesoBruto"));
        b_PesoBruto->setText(QStringLiteral("Peso &Bruto"));
        b_PesoBruto->setToolTip(QStringLiteral("Ler o peso bruto"));
        b_Tara = new QToolButton(tbPesagem);
        b_Tara->setObjectName(QStringLiteral("b_Tara"));
        b_Tara->setText(QStringLiteral("&Tara"));
        b_Tara->setToolTip(QStringLiteral("Ler a tara"));
        b_Pesagem = new QToolButton(tbPesagem);
        b_Pesagem->setObjectName(QStringLiteral("b_Pesagem"));
        b_Pesagem->setText(QStringLiteral(" Pesagem"));
        SpeedButton8 = new QToolButton(tbPesagem);
        SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
        SpeedButton8->setText(QStringLiteral("Imprimir &Ticket"));
        SpeedButton8->setToolTip(QStringLiteral("Imprimir Ticket da Pesagem"));
        // With no focus taken, reading the scale does not pull the cursor out of the field being
        // typed in.
        for (QToolButton* b : {b_PesoBruto, b_Tara, b_Pesagem, SpeedButton8}) {
            b->setMinimumWidth(110);
            b->setFocusPolicy(Qt::NoFocus);
        }

        // A plain widget paints its palette background only with autoFillBackground set; without
        // it the display would not be black and its white captions would be lost.
        pnlVisorPesagem = new QWidget(tbPesagem);
        pnlVisorPesagem->setObjectName(QStringLiteral("pnlVisorPesagem"));
        pnlVisorPesagem->setAutoFillBackground(true);
        {
            QPalette p = pnlVisorPesagem->palette();
            p.setColor(QPalette::Window, Qt::black);
            pnlVisorPesagem->setPalette(p);
            auto* v = new QVBoxLayout(pnlVisorPesagem);
            auto* titulo = new QLabel(QStringLiteral("Peso Bruto"), pnlVisorPesagem);
            titulo->setStyleSheet(QStringLiteral("color: white;"));
            lblPesoBruto = new QLabel(QStringLiteral("0"), pnlVisorPesagem);
            lblPesoBruto->setObjectName(QStringLiteral("lblPesoBruto"));
            lblPesoBruto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblPesoBruto->setMinimumWidth(220);
            lblIdadePeso = new QLabel(pnlVisorPesagem);
            lblIdadePeso->setObjectName(QStringLiteral("lblIdadePeso"));
            lblIdadePeso->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblIdadePeso->setStyleSheet(QStringLiteral("color: white; font-size: 10pt;"));
            v->addWidget(titulo);
            v->addWidget(lblPesoBruto);
            v->addWidget(lblIdadePeso);
            v->addStretch();
        }

        g->addWidget(b_PesoBruto, 0, 0);
        g->addWidget(label(tbPesagem, QStringLiteral("Peso Bruto")), 0, 1);
        g->addWidget(DBNumEdit1, 0, 2);
        g->addWidget(AdrockDBDateTimeEdit2, 0, 3);
        g->addWidget(b_Tara, 1, 0);
        g->addWidget(label(tbPesagem, QStringLiteral("Tara")), 1, 1);
        g->addWidget(DBNumEdit2, 1, 2);
        g->addWidget(AdrockDBDateTimeEdit3, 1, 3);
        g->addWidget(b_Pesagem, 2, 0);
        g->addWidget(label(tbPesagem, s("Líquido")), 2, 1);
        g->addWidget(DBEditPesoLiquido, 2, 2);
        g->addWidget(label(tbPesagem, QStringLiteral("Balanceiro")), 3, 1);
        g->addWidget(DBEditBalanceiro, 3, 2, 1, 2);
        g->addWidget(SpeedButton8, 3, 0);
        g->addWidget(pnlVisorPesagem, 0, 4, 4, 1);
        DBMemo1 = new QPlainTextEdit(tbPesagem);
        DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
        // Tab leaves the memo for the next field instead of being written into the text.
        DBMemo1->setTabChangesFocus(true);
        DBMemo1->setMaximumHeight(70);
        new MemoBinding(DBMemo1, rec, s("Observação"));
        g->addWidget(label(tbPesagem, s("Observação")), 4, 0);
        g->addWidget(DBMemo1, 5, 0, 1, 5);
        g->setColumnStretch(4, 1);
        g->setRowStretch(6, 1);
    }

    // "Transporte"
    tbTransporte = new QWidget;
    tbTransporte->setObjectName(QStringLiteral("tbTransporte"));
    {
        auto* v = new QVBoxLayout(tbTransporte);
        // The carrier has a panel of its own because it stays visible in both weighing modes,
        // while Panel7 below is hidden when trucks are weighed as separate records.
        Panel6 = new QWidget(tbTransporte);
        Panel6->setObjectName(QStringLiteral("Panel6"));
        {
            auto* h = new QHBoxLayout(Panel6);
            h->setContentsMargins(0, 0, 0, 0);
            DBEdit8 = lineEdit(Panel6, "DBEdit8", 90);
            SpeedButton2 = lookupButton(Panel6, "SpeedButton2", QStringLiteral("Pesquisa Transportadora"));
            DBEditRazaoSocial = lineEdit(Panel6, "DBEditRazaoSocial");
            bind(DBEdit8, rec, QStringLiteral("Transportadora"));
            bind(DBEditRazaoSocial, rec, s("Razão Social"));
            readOnly(DBEditRazaoSocial);
            h->addWidget(label(Panel6, QStringLiteral("Transportadora")));
            h->addWidget(DBEdit8);
            h->addWidget(SpeedButton2);
            h->addWidget(DBEditRazaoSocial, 1);
        }
        v->addWidget(Panel6);
        Panel7 = new QWidget(tbTransporte);
        Panel7->setObjectName(QStringLiteral("Panel7"));
        {
            auto* g = new QGridLayout(Panel7);
            g->setContentsMargins(0, 0, 0, 0);
            DBNumEdit4 = lineEdit(Panel7, "DBNumEdit4", 90);
            b_frota = lookupButton(Panel7, "b_frota", QStringLiteral("Pesquisa Tripo Frota"));
            DBEditDescricaoFrota = lineEdit(Panel7, "DBEditDescricaoFrota");
            DBEdit4 = lineEdit(Panel7, "DBEdit4", 60);
            cxDBMaskEdit1 = lineEdit(Panel7, "cxDBMaskEdit1", 70);
            DBEditKmRecebimento = lineEdit(Panel7, "DBEditKmRecebimento", 90);
            AdrockDBDateTimeEdit5 = dateEdit(Panel7, "AdrockDBDateTimeEdit5", true);
            AdrockDBDateTimeEdit6 = dateEdit(Panel7, "AdrockDBDateTimeEdit6", true);
            AdrockDBMaskEdit1 = lineEdit(Panel7, "AdrockDBMaskEdit1", 100);
            DBEdit9 = lineEdit(Panel7, "DBEdit9", 40);
            DBEdit7 = lineEdit(Panel7, "DBEdit7", 120);
            edtMotorista = lineEdit(Panel7, "edtMotorista", 90);
            b_motorista = lookupButton(Panel7, "b_motorista", QStringLiteral("Pesquisa Motorista"));
            edtNomeMotorista = lineEdit(Panel7, "edtNomeMotorista");
            pnlCarimbo = new QLabel(Panel7);
            pnlCarimbo->setObjectName(QStringLiteral("pnlCarimbo"));
            // CarregarVeiculo colours this label through its palette, which shows only because the
            // label fills its own background.
            pnlCarimbo->setAutoFillBackground(true);
            pnlCarimbo->setAlignment(Qt::AlignCenter);
            pnlCarimbo->setMinimumWidth(160);

            bind(DBNumEdit4, rec, QStringLiteral("Codigo Frota"));
            bind(DBEditDescricaoFrota, rec, s("Descrição Frota"));
            readOnly(DBEditDescricaoFrota);
            bind(DBEdit4, rec, QStringLiteral("MEIO_TRANSPORTE"), true);
            // The same field is bound to a second edit in the header. FormShow shows one or the
            // other: this one together with Panel7, the header's when Panel7 is hidden.
            new MaskEditBinding(cxDBMaskEdit1, rec, QStringLiteral("TEMPO_VIAGEM"));
            bind(DBEditKmRecebimento, rec, QStringLiteral("KM Recebimento"));
            new DateTimeEditBinding(AdrockDBDateTimeEdit5, rec, QStringLiteral("Data Embarque"));
            new DateTimeEditBinding(AdrockDBDateTimeEdit6, rec, QStringLiteral("Chegada"));
            (new MaskEditBinding(AdrockDBMaskEdit1, rec, QStringLiteral("Placa")))->setUpperCase(true);
            // Set before the binding, which keeps the edit's own limit (a limit set afterwards
            // was lost where the engine does not tell the column's length).
            DBEdit9->setMaxLength(2);
            bind(DBEdit9, rec, QStringLiteral("UF Placa"), true);
            bind(DBEdit7, rec, QStringLiteral("Minuta"));
            bind(edtMotorista, rec, QStringLiteral("CODIGO_MOTORISTA"));
            bind(edtNomeMotorista, rec, QStringLiteral("Motorista"));

            // Running grid row: each group ends with an increment, so a new line can be inserted
            // without renumbering those below it.
            int r = 0;
            g->addWidget(label(Panel7, QStringLiteral("Codigo Frota")), r, 0);
            g->addWidget(DBNumEdit4, r, 1);
            g->addWidget(b_frota, r, 2);
            g->addWidget(DBEditDescricaoFrota, r, 3, 1, 3);
            ++r;
            g->addWidget(label(Panel7, QStringLiteral("Meio Transporte")), r, 0);
            g->addWidget(DBEdit4, r, 1);
            g->addWidget(label(Panel7, QStringLiteral("Tempo Viagem")), r, 3);
            g->addWidget(cxDBMaskEdit1, r, 4);
            ++r;
            g->addWidget(label(Panel7, QStringLiteral("KM Recebimento")), r, 0);
            g->addWidget(DBEditKmRecebimento, r, 1);
            g->addWidget(label(Panel7, QStringLiteral("Minuta")), r, 3);
            g->addWidget(DBEdit7, r, 4);
            ++r;
            g->addWidget(label(Panel7, QStringLiteral("Data Embarque")), r, 0);
            g->addWidget(AdrockDBDateTimeEdit5, r, 1, 1, 2);
            g->addWidget(label(Panel7, QStringLiteral("Chegada")), r, 3);
            g->addWidget(AdrockDBDateTimeEdit6, r, 4);
            ++r;
            g->addWidget(label(Panel7, QStringLiteral("Placa")), r, 0);
            g->addWidget(AdrockDBMaskEdit1, r, 1);
            g->addWidget(label(Panel7, QStringLiteral("UF Placa")), r, 3);
            g->addWidget(DBEdit9, r, 4);
            ++r;
            g->addWidget(label(Panel7, QStringLiteral("Motorista")), r, 0);
            g->addWidget(edtMotorista, r, 1);
            g->addWidget(b_motorista, r, 2);
            g->addWidget(edtNomeMotorista, r, 3, 1, 3);
            ++r;
            // Kept as a member, unlike the other captions, because CarregarVeiculo hides and shows
            // it together with the stamp.
            lblCarimbo_ = label(Panel7, QStringLiteral("Carimbo"));
            g->addWidget(lblCarimbo_, r, 0);
            g->addWidget(pnlCarimbo, r, 1, 1, 4);
            g->setColumnStretch(5, 1);
        }
        v->addWidget(Panel7);
        v->addStretch();
    }

    // "Itens"
    tbItens = new QWidget;
    tbItens->setObjectName(QStringLiteral("tbItens"));
    {
        auto* v = new QVBoxLayout(tbItens);
        auto* grupo = new QGroupBox(QStringLiteral("Itens Recebidos"), tbItens);
        auto* h = new QHBoxLayout(grupo);
        DBGrid3 = new QTableView(grupo);
        DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
        // Only three of the query's columns are shown. The column numbers used below follow this
        // list, so 1 is the species name.
        DS_Item = new DatasetModel(*Q_Item, this);
        DS_Item->setColumns({s("Código Espécie"), s("Espécie"), QStringLiteral("Quantidade")});
        DBGrid3->setModel(DS_Item);
        DS_Item->attachView(DBGrid3);
        DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
        // Items are entered through the dialogs, which handle pens and lots, so typing in the grid
        // is switched off and a double click opens the dialog instead.
        DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid3->horizontalHeader()->setStretchLastSection(true);
        DBGrid3->setColumnWidth(1, 260);
        DBGrid3->verticalHeader()->hide();
        usePopupMenu2(DBGrid3);
        h->addWidget(DBGrid3, 1);
        auto* botoes = new QVBoxLayout;
        SpeedButton4 = new QToolButton(grupo);
        SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
        SpeedButton4->setText(QStringLiteral("+"));
        SpeedButton4->setToolTip(QStringLiteral("Inclui Item no Controle de Recebimento do Gado"));
        SpeedButton17 = new QToolButton(grupo);
        SpeedButton17->setObjectName(QStringLiteral("SpeedButton17"));
        SpeedButton17->setText(QStringLiteral("..."));
        SpeedButton17->setToolTip(QStringLiteral("Altera Item no Controle de Recebimento do Gado"));
        SpeedButton21 = new QToolButton(grupo);
        SpeedButton21->setObjectName(QStringLiteral("SpeedButton21"));
        SpeedButton21->setText(QStringLiteral("-"));
        SpeedButton21->setToolTip(QStringLiteral("Exclui Item no Controle de Recebimento do Gado"));
        for (QToolButton* b : {SpeedButton4, SpeedButton17, SpeedButton21}) {
            b->setFixedSize(30, 26);
            botoes->addWidget(b);
        }
        botoes->addStretch();
        h->addLayout(botoes);
        v->addWidget(grupo);
    }

    // Starting order of the pages; arrumarAbas changes it on show when the truck weighing is not
    // entered here.
    PageControl1->addTab(tbPesagem, QStringLiteral("Pesagem"));
    PageControl1->addTab(tbTransporte, QStringLiteral("Transporte"));
    PageControl1->addTab(tbItens, QStringLiteral("Itens"));

    FirstTabField = AdrockDBDateTimeEdit1;
    resize(880, 660);
}

// Connects the controls to their handlers. Exits go through setOnExit and clicks through
// connectGuarded, so new handlers should use the same two routes rather than a bare connect.
void TF_RecebimentoGadoDetalheRecebimento::ligarEventos() {
    // The order's farmer code and the actual one share a handler. It reads the receiving's "Código
    // Pecuarista" field, not the edit that was left, so both lead to the same check; the property
    // codes are paired likewise.
    setOnExit(DBEditPecuarista, [this] { DBEditPecuaristaExit(); });
    setOnExit(DBEdit2, [this] { DBEditPecuaristaExit(); });
    setOnExit(DBEditPropriedade, [this] { DBEditPropriedadeExit(); });
    setOnExit(DBEdit1, [this] { DBEditPropriedadeExit(); });
    setOnExit(DBEdit3, [this] { DBEdit3Exit(); });
    setOnExit(DBEdit8, [this] { DBEdit8Exit(); });
    setOnExit(DBNumEdit4, [this] { DBNumEdit4Exit(); });
    setOnExit(edtMotorista, [this] { edtMotoristaExit(); });
    // Departure and arrival share one handler, since the travel time needs both and may be due
    // after either of them changes.
    setOnExit(AdrockDBDateTimeEdit5, [this] { AdrockDBDateTimeEdit5Exit(); });
    setOnExit(AdrockDBDateTimeEdit6, [this] { AdrockDBDateTimeEdit5Exit(); });
    setOnExit(AdrockDBMaskEdit1, [this] { AdrockDBMaskEdit1Exit(); });
    setOnExit(DBEdit9, [this] { DBEdit9Exit(); });
    setOnExit(DBNumEdit1, [this] { DBNumEdit1Exit(); });
    setOnExit(DBNumEdit2, [this] { DBNumEdit2Exit(); });

    connectGuarded(b_Pecuarista, &QToolButton::clicked, this, [this] { b_PecuaristaClick(); });
    connectGuarded(b_Propriedade, &QToolButton::clicked, this, [this] { b_PropriedadeClick(); });
    connectGuarded(DBCheckBox1, &QCheckBox::clicked, this, [this] { DBCheckBox1Click(); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connectGuarded(b_frota, &QToolButton::clicked, this, [this] { b_frotaClick(); });
    connectGuarded(b_motorista, &QToolButton::clicked, this, [this] { b_motoristaClick(); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
    connectGuarded(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
    connectGuarded(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    connectGuarded(b_PesoBruto, &QToolButton::clicked, this, [this] { b_PesoBrutoClick(); });
    connectGuarded(b_Tara, &QToolButton::clicked, this, [this] { b_TaraClick(); });
    connectGuarded(b_Pesagem, &QToolButton::clicked, this, [this] { b_PesagemClick(); });
    connectGuarded(b_Configuracao, &QToolButton::clicked, this, [this] {
        if (b_Configuracao->isEnabled())
            b_ConfiguracaoClick();
    });
    connectGuarded(DBGrid3, &QTableView::doubleClicked, this, [this] { DBGrid3DblClick(); });
    // The tab widget also emits currentChanged when code moves or selects pages. Without this
    // flag, arranging the tabs during the show could run PageControl1Change, which saves the
    // receiving and may create items.
    connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!arrumandoAbas_)
            PageControl1Change();
    });
    // The grid's popup clicks the item buttons while they are visible.
    const std::pair<QAction*, QToolButton*> popup[] = {
        {Adiciona1, SpeedButton4}, {Modifica1, SpeedButton17}, {Exclui1, SpeedButton21}};
    // The menu acts through the buttons so that their state also rules it: click() does nothing on
    // a disabled button, and isHidden() covers a button that was hidden on purpose, whatever tab
    // is showing.
    for (const auto& [acao, botao] : popup) {
        connectGuarded(acao, &QAction::triggered, this, [botao] {
            if (!botao->isHidden())
                botao->click();
        });
    }
    // F3 in a code field opens its lookup: eventFilter sees the keys of the whole window.
}

// Turns F3 in a code field into a click on the search button beside it; other keys, and F3
// elsewhere, go on to the base class.
bool TF_RecebimentoGadoDetalheRecebimento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        QToolButton* botao = nullptr;
        if (watched == DBEditPecuarista || watched == DBEdit2)
            botao = b_Pecuarista;
        else if (watched == DBEditPropriedade || watched == DBEdit1)
            botao = b_Propriedade;
        else if (watched == DBEdit3)
            botao = SpeedButton1;
        else if (watched == DBEdit8)
            botao = SpeedButton2;
        else if (watched == DBNumEdit4)
            botao = b_frota;
        // The key is consumed even when the button is disabled, so F3 on a locked field does
        // nothing rather than reaching another handler.
        if (botao) {
            if (botao->isEnabled())
                botao->click();
            return true;
        }
        if (watched == edtMotorista) {
            guard([this] { b_motoristaClick(); });
            return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

// --- what the entry reads from the list ------------------------------------------------

OrigemRecebimento TF_RecebimentoGadoDetalheRecebimento::origem() const {
    // An origin given by setOrigem wins entirely, including its null members. Otherwise the list
    // screen is used, and the detail's main table serves as the order when there is no list or the
    // list has none.
    if (origemDefinida_)
        return origem_;
    // Worked out at each call and not stored, so a list opened or closed in the meantime is taken
    // into account. Without a list, company and scale station stay at the defaults of the struct.
    OrigemRecebimento o;
    if (F_RecebimentoGado) {
        o.ordem = F_RecebimentoGado->MainTable;
        o.empresa = F_RecebimentoGado->Q_Empresa;
        o.periferico = &F_RecebimentoGado->parametroPeriferico;
    }
    if (!o.ordem)
        o.ordem = detalhe_->MainTable;
    return o;
}

// Copies the struct, whose members point to objects owned elsewhere; those must live as long as
// this entry reads from them.
void TF_RecebimentoGadoDetalheRecebimento::setOrigem(const OrigemRecebimento& origem) {
    origem_ = origem;
    origemDefinida_ = true;
}

// Reads the current order without assuming that it is there: no dataset, a closed or empty one, or
// an unknown column all answer a null value. Through inteiro that becomes 0, so a missing flag
// such as PESAR_BALANCA reads as off.
QVariant TF_RecebimentoGadoDetalheRecebimento::campoOrdem(const QString& nome) const {
    Dataset* ordem = origem().ordem;
    if (!ordem || !ordem->active() || ordem->isEmpty())
        return {};
    Field* f = ordem->findField(nome);
    return f ? f->value() : QVariant();
}

// Company value under the same rule as campoOrdem: whatever is missing answers null instead of
// failing.
QVariant TF_RecebimentoGadoDetalheRecebimento::campoEmpresa(const QString& nome) const {
    Dataset* empresa = origem().empresa;
    if (!empresa || !empresa->active() || empresa->isEmpty())
        return {};
    Field* f = empresa->findField(nome);
    return f ? f->value() : QVariant();
}

// Parameter value with the same tolerance; a parameter row that has not been loaded reads as null.
QVariant TF_RecebimentoGadoDetalheRecebimento::parametro(const QString& nome) const {
    Dataset* p = detalhe_->Q_Parametro;
    if (!p->active() || p->isEmpty())
        return {};
    Field* f = p->findField(nome);
    return f ? f->value() : QVariant();
}

// 0, also given by a missing parameter, means that the weighing is entered in this form; other
// values mean that trucks are weighed as records of their own and chosen here by code.
double TF_RecebimentoGadoDetalheRecebimento::pesagemRecebimento() const {
    return parametro(QStringLiteral("pesagem_recebimento")).toDouble();
}

// With 1 the items are entered in the lot weighing dialog, otherwise in the pens-and-lots dialog;
// abrirDialogoItem makes the choice.
bool TF_RecebimentoGadoDetalheRecebimento::pesagemPorLote() const {
    return inteiro(campoEmpresa(QStringLiteral("pesagem_item_recebimento"))) == 1;
}

Dataset& TF_RecebimentoGadoDetalheRecebimento::recebimento() const {
    return *detalhe_->Q_Recebimento;
}

// A column that the receiving query does not have reads as null, like an empty one.
QVariant TF_RecebimentoGadoDetalheRecebimento::valor(const QString& campo) const {
    Field* f = recebimento().findField(campo);
    return f ? f->value() : QVariant();
}

// Writes only while the receiving is being inserted or edited and is ignored otherwise. Exit
// handlers can therefore run on show to check codes without putting a browsed row into edit.
void TF_RecebimentoGadoDetalheRecebimento::atribuir(const QString& campo, const QVariant& valor) {
    Dataset& rec = recebimento();
    if (!rec.editing())
        return;
    rec.fieldByName(campo).setValue(valor);
}

// Sets read-only and the matching background for line edits, date edits (which are
// QAbstractSpinBox) and memos. The colour is taken from the form's palette and not from the
// widget's, so a widget painted grey gets its normal colour back on the next call.
void TF_RecebimentoGadoDetalheRecebimento::pintar(QWidget* w, bool somenteLeitura) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(somenteLeitura);
    else if (auto* d = qobject_cast<QAbstractSpinBox*>(w))
        d->setReadOnly(somenteLeitura);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(somenteLeitura);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, palette().color(somenteLeitura ? QPalette::Button : QPalette::Base));
    w->setPalette(p);
}

void TF_RecebimentoGadoDetalheRecebimento::voltarFoco(QWidget* w) {
    // Queued: the focus is still moving away when an exit runs.
    QTimer::singleShot(0, w, [w] {
        // A widget on another tab or disabled since the exit is skipped. The widget is also the
        // timer's context, so the call is dropped if the widget is destroyed first.
        if (w->isEnabled() && w->isVisible())
            w->setFocus(Qt::OtherFocusReason);
    });
}

// --- showing and closing -----------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::arrumarAbas(bool itensPrimeiro) {
    // Puts the pages in order one position at a time, touching only those out of place. From
    // Pesagem, Transporte, Itens to the reverse: Itens moves from 2 to 0, then Transporte from 2
    // to 1, and Pesagem is already last. removeTab does not delete the page. The flag keeps
    // PageControl1Change from running meanwhile.
    arrumandoAbas_ = true;
    const QList<std::pair<QWidget*, QString>> ordem =
        itensPrimeiro ? QList<std::pair<QWidget*, QString>>{{tbItens, QStringLiteral("Itens")},
                                                            {tbTransporte, QStringLiteral("Transporte")},
                                                            {tbPesagem, QStringLiteral("Pesagem")}}
                      : QList<std::pair<QWidget*, QString>>{{tbPesagem, QStringLiteral("Pesagem")},
                                                            {tbTransporte, QStringLiteral("Transporte")},
                                                            {tbItens, QStringLiteral("Itens")}};
    for (int i = 0; i < ordem.size(); ++i) {
        if (PageControl1->indexOf(ordem.at(i).first) != i) {
            PageControl1->removeTab(PageControl1->indexOf(ordem.at(i).first));
            PageControl1->insertTab(i, ordem.at(i).first, ordem.at(i).second);
        }
    }
    arrumandoAbas_ = false;
}

// Selects a page from code without the saving that a user's tab change brings; use this rather
// than setCurrentWidget.
void TF_RecebimentoGadoDetalheRecebimento::ativarAba(QWidget* aba) {
    arrumandoAbas_ = true;
    PageControl1->setCurrentWidget(aba);
    arrumandoAbas_ = false;
}

// Tells whether the tab is offered at all, not whether it is the current one.
bool TF_RecebimentoGadoDetalheRecebimento::abaPesagemVisivel() const {
    return PageControl1->isTabVisible(PageControl1->indexOf(tbPesagem));
}

// Prepares the form for the receiving the detail has put into insert or edit. The row's state must
// be set before, because it decides whether the weighing is inserted or edited and whether the
// supplier is filled from the order.
void TF_RecebimentoGadoDetalheRecebimento::FormShow() {
    Dataset& rec = recebimento();
    Dataset& pes = *detalhe_->Q_Pesagem;

    // 1.
    TF_DetailGrid5::FormShow();
    // Reopened on each show so that a permission changed since the last one takes effect.
    Q_Funcionario->close();
    Q_Funcionario->open();

    // 2-3. Where the truck weighing is entered.
    if (pesagemRecebimento() != 0) {
        // Pages are arranged first, then shown or hidden, then selected: a page that is removed
        // and inserted again comes back visible, so hiding it earlier would be undone.
        arrumarAbas(true);
        PageControl1->setTabVisible(PageControl1->indexOf(tbPesagem), false);
        PageControl1->setTabVisible(PageControl1->indexOf(tbTransporte), true);
        PageControl1->setTabVisible(PageControl1->indexOf(tbItens), true);
        ativarAba(tbItens);
        Panel2->setVisible(true);
        Panel6->setVisible(true);
        // Dates, plate and driver come from the weighing record picked in Panel2, which
        // DBEdit3Exit copies, so the transport panel is hidden and the travel time is shown in the
        // header.
        Panel7->setVisible(false);
        Label19->setVisible(true);
        cxDBMaskEdit2->setVisible(true);
    } else {
        arrumarAbas(false);
        // The order itself may do without a scale; then the weighing tab is hidden and the form
        // starts on the transport tab.
        const bool pesar = inteiro(campoOrdem(QStringLiteral("PESAR_BALANCA"))) == 1;
        PageControl1->setTabVisible(PageControl1->indexOf(tbPesagem), pesar);
        PageControl1->setTabVisible(PageControl1->indexOf(tbTransporte), true);
        PageControl1->setTabVisible(PageControl1->indexOf(tbItens), true);
        ativarAba(pesar ? tbPesagem : tbTransporte);
        Panel2->setVisible(false);
        Panel6->setVisible(true);
        Panel7->setVisible(true);
        Label19->setVisible(false);
        cxDBMaskEdit2->setVisible(false);
        // The weighing of this receiving: none yet for a new one; a stored receiving without
        // a weighing code matches no weighing (never another weighing of the order).
        const QVariant codigo = valor(s("Código Pesagem Gado"));
        // Closed before the parameters change, so the open below runs the query with the new order
        // and weighing.
        pes.close();
        pes.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), inteiro(campoOrdem(s("Número Ordem Compra"))));
        pes.setParam(QStringLiteral("ID_PESAGEM_GADO"),
                     vazio(codigo) ? QVariant(qlonglong(-1)) : QVariant(inteiro(codigo)));
        pes.open();
        // A new receiving always gets a new weighing row. A stored one edits the row found for its
        // code, or starts one if it has a code without a row; with no code at all the weighing
        // stays in browse and its fields are not written.
        if (rec.state() == Dataset::State::Insert)
            pes.insert();
        else if (rec.state() == Dataset::State::Edit && !pes.isEmpty())
            pes.edit();
        else if (rec.state() == Dataset::State::Edit && !vazio(codigo))
            pes.insert();
    }

    // 4.
    Q_Item->close();
    // Without a number the parameter is null, and an SQL comparison with null matches nothing, so
    // the grid starts empty instead of showing another receiving's items.
    Q_Item->setParam(QStringLiteral("ID_RECEBIMENTO_GADO"), chave(valor(s("Número Recebimento"))));
    Q_Item->open();

    // 5. Names of the farmer and the property; a refusal (inactive farmer) has shown its
    // message and the rest of the show still runs.
    guard([this] { DBEditPecuaristaExit(); });
    guard([this] { DBEditPropriedadeExit(); });

    // 6.
    if (inteiro(BuscaConfig(QStringLiteral("permite_pecuarista_nulo_oc"))) != 1)
        DBCheckBox1->setVisible(false);
    else
        DBCheckBox1->setVisible(!detalhe_->VerificaExisteEscalaAbate());

    // 7. The scale.
    MostrarBalanca();

    // 8.
    Data = DataHoraServidor();

    // 9. Plate mask.
    {
        // Code 55 selects the first plate mask; any other country code, or a setting that is
        // missing and reads as 0, selects the second.
        const QString mascara = inteiro(BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA"))) == 55
                                    ? QStringLiteral("LLL 0A00")
                                    : QStringLiteral("LLL 000");
        if (Field* placa = rec.findField(QStringLiteral("Placa")))
            placa->setEditMask(mascara);
        if (Field* tempo = rec.findField(QStringLiteral("TEMPO_VIAGEM")))
            tempo->setEditMask(QStringLiteral("!90:00;1;_"));
        // These edits were bound in the constructor, before the fields had their masks, so their
        // bindings are refreshed here to take them up.
        for (QWidget* w : {static_cast<QWidget*>(AdrockDBMaskEdit1), static_cast<QWidget*>(cxDBMaskEdit1),
                           static_cast<QWidget*>(cxDBMaskEdit2)})
            if (FieldBinding* b = FieldBinding::of(w))
                b->refresh();
    }

    // 10.
    pintar(edtNomeMotorista, !zeroOuVazio(valor(QStringLiteral("CODIGO_MOTORISTA"))));

    // 11.
    ajustarFornecedor(DBCheckBox1->isChecked(), rec.state() == Dataset::State::Insert);
    // Called after the supplier is settled; it shows the stamp for the plate already stored, or
    // hides it when there is neither plate nor state.
    CarregarVeiculo();
    // Comes after ajustarFornecedor because it sets the checkbox's enabled state again, this time
    // also with the closing: a receiving that has a closing date is locked.
    HabilitarEdicao(vazio(valor(QStringLiteral("DATA_FECHAMENTO"))));

    // 12.
    const bool escala = detalhe_->VerificaExisteEscalaAbate();
    // While VerificaExisteEscalaAbate answers true, neither a new receiving nor another emission
    // date is accepted from this form.
    B_Novo->setEnabled(!escala);
    Novo1->setEnabled(!escala);
    AdrockDBDateTimeEdit1->setEnabled(!escala);
}

// The base class asks first. Once it allows the close, whatever is still being edited in the
// weighing or the receiving is dropped, then the scale ports are freed and the receiving is read
// again.
void TF_RecebimentoGadoDetalheRecebimento::FormClose(bool& canClose) {
    TF_DetailGrid5::FormClose(canClose);
    if (!canClose)
        return; // "Cancel" on the question keeps the window and what was typed
    Dataset& pes = *detalhe_->Q_Pesagem;
    if (pes.editing())
        pes.cancel();
    Dataset& rec = recebimento();
    if (rec.editing())
        rec.cancel();
    // Freed before the connection test, so that the ports are released even when the early return
    // below is taken.
    FecharPortasBalanca();
    // A lost connection reads nothing: the window closes all the same.
    if (ConexaoPerdida(rec))
        return;
    // Brings the detail back to what is stored, discarding what this form showed; a dataset closed
    // in the meantime is opened instead.
    if (rec.active())
        rec.refresh();
    else
        rec.open();
}

// The disabled state is tested here because the method can also be called without going through
// the button.
void TF_RecebimentoGadoDetalheRecebimento::B_NovoClick() {
    if (!B_Novo->isEnabled())
        return;
    // The base class starts the new record; afterwards the cursor belongs on the first tab with
    // fields to fill, which is the transport tab when the weighing tab is not offered.
    TF_DetailGrid5::B_NovoClick();
    if (!abaPesagemVisivel())
        ativarAba(tbTransporte);
}

// --- supplier ------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::AjustarFornecedorDiferente(bool marcado) {
    ajustarFornecedor(marcado, true);
}

// Applies the "different supplier" choice. marcado opens the supplier panel for typing; redefinir
// allows the codes to be put back to the order's when unmarked. FormShow passes redefinir only for
// an insert, so opening a stored receiving does not overwrite its supplier.
void TF_RecebimentoGadoDetalheRecebimento::ajustarFornecedor(bool marcado, bool redefinir) {
    HabilitaControles(pnlPecuarista, marcado);
    // These names come from lookups, so they are set to read-only again after HabilitaControles
    // has gone over the panel they sit in.
    DBEditNomePecuarista->setReadOnly(true);
    DBEditNomePropriedade->setReadOnly(true);
    Dataset& rec = recebimento();
    if (!marcado && redefinir && rec.editing()) {
        // The property that the order names for receiving has priority, together with its farmer;
        // an order without one (null or 0) falls back to its invoicing farmer and property. Code
        // and property are taken from the same source so that they belong together.
        if (!zeroOuVazio(campoOrdem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")))) {
            atribuir(s("Código Pecuarista"), campoOrdem(QStringLiteral("CODIGO_ENTIDADE_RECEB")));
            atribuir(s("Código Propriedade Rural"), campoOrdem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")));
        } else {
            atribuir(s("Código Pecuarista"), valor(QStringLiteral("CODIGO_PECUARISTA_OC")));
            atribuir(s("Código Propriedade Rural"), valor(QStringLiteral("ID_PROPRIEDADE_RURAL_OC")));
        }
        // Run once both codes are set, to fill the names and check that the farmer is active. An
        // Abort thrown by the farmer check skips the steps that follow.
        DBEditPecuaristaExit();
        DBEditPropriedadeExit();
    }
    // Done last because the checkbox is inside the panel handled above. It stays locked when the
    // order already names a receiving property, since the supplier is then not open to choice.
    DBCheckBox1->setEnabled(!detalhe_->VerificaExisteEscalaAbate() &&
                            zeroOuVazio(campoOrdem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB"))));
}

void TF_RecebimentoGadoDetalheRecebimento::DBCheckBox1Click() {
    // Without a main table there is no record behind the form yet, so the click has nothing to
    // apply to.
    if (!MainTable)
        return;
    AjustarFornecedorDiferente(DBCheckBox1->isChecked());
}

// --- exits -------------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::DBEditPecuaristaExit() {
    // Checks the farmer's code and fills the name and the entity id. It runs on leaving the field,
    // after a search, on show and when the supplier is reset, so it must also work with the
    // receiving in browse.
    const QVariant codigo = valor(s("Código Pecuarista"));
    // No code is a valid state: the name is cleared and no message is shown.
    if (zeroOuVazio(codigo)) {
        atribuir(QStringLiteral("Pecuarista"), QString());
        return;
    }
    Query q;
    // The relation tables are joined so that the code must belong to an entity registered as a
    // farmer; the code of, say, a carrier finds no row and ends in the message below.
    q.sql(QStringLiteral(
              "SELECT e.nome , e.id_entidade FROM zelta_ven.entidade e, zelta_ven.relacionamento_entidade r, "
              "zelta_ven.tipo_entidade t WHERE e.id_entidade = r.id_entidade and r.id_tipo_entidade = "
              "t.id_tipo_entidade AND t.codigo_tipo_entidade = :tipo_pecuarista AND e.codigo_entidade = "
              ":codigo_entidade"))
        .bind(QStringLiteral("tipo_pecuarista"), tipoPecuarista)
        .bind(QStringLiteral("codigo_entidade"), inteiro(codigo))
        .exec();
    if (q.next()) {
        atribuir(QStringLiteral("Pecuarista"), q.value(0));
        // The property search filters by this id, not by the visible code, so it has to be stored
        // before b_PropriedadeClick can list anything.
        atribuir(QStringLiteral("ID_ENTIDADE_PROPRIETARIO"), q.value(1));
        // The fields are already filled when the refusal comes; Abort then stops whatever called
        // this exit, for example the rest of ajustarFornecedor.
        if (EntidadeAtiva(q.value(1).toDouble()) == 0) {
            messages().error(
                s("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro "
                  "de Entidades! "));
            throw Abort();
        }
    } else {
        // An unknown code does not abort. The typed code stays for correction, the name is cleared
        // and the cursor goes back to the field.
        messages().information(s("O Código selecionado não é um pecuarista válido! "));
        voltarFoco(DBEditPecuarista);
        atribuir(QStringLiteral("Pecuarista"), QVariant());
    }
}

void TF_RecebimentoGadoDetalheRecebimento::DBEditPropriedadeExit() {
    const QVariant codigo = valor(s("Código Propriedade Rural"));
    // The block is checked only for a supplier other than the order's; with the box unmarked the
    // property is the order's own and just its description is fetched.
    if (DBCheckBox1->isChecked() && !vazio(codigo)) {
        Dataset& situacao = *detalhe_->Q_VerificaSituacao;
        situacao.close();
        // The parameter is taken by position, so the name used in the detail's query does not
        // matter here, but the property must remain its first parameter.
        const QStringList params = situacao.paramNames();
        if (!params.isEmpty())
            situacao.setParam(params.first(), inteiro(codigo));
        situacao.open();
        // The type is trimmed because a fixed-length column may come padded with blanks, and "B "
        // would not equal "B". A property with no situation row counts as not blocked.
        if (!situacao.isEmpty() &&
            situacao.fieldByName(QStringLiteral("TIPO")).asString().trimmed() == QLatin1String("B")) {
            messages().atencao(s("Atenção! Propriedade Rural Bloqueada!") + QLatin1Char('\r') +
                               QStringLiteral("Motivo: ") +
                               situacao.fieldByName(QStringLiteral("MOTIVO")).asString());
            // The return keeps the description from being looked up and written back after this
            // line has cleared it.
            atribuir(QStringLiteral("Propriedade Rural"), QVariant());
            voltarFoco(DBEditPropriedade);
            return;
        }
    }
    // Reached for an unblocked property and for an empty code; in the latter case chave passes a
    // null key instead of searching for property 0.
    atribuir(QStringLiteral("Propriedade Rural"),
             BuscaCampo(QStringLiteral("ZELTA_PEC.PROPRIEDADE_RURAL"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("ID_PROPRIEDADE_RURAL"), chave(codigo)));
}

// Travel time as "HH:MM", or null when either date is missing or the database gives no result. The
// difference is computed on the server as hours with the minutes in the decimals: 5.45 becomes
// "05:45", not 5 hours and 27 minutes.
QVariant TF_RecebimentoGadoDetalheRecebimento::horasViagem(const QVariant& chegada,
                                                           const QVariant& embarque) {
    if (chegada.isNull() || embarque.isNull())
        return {};
    Query q;
    q.sql(QStringLiteral("SELECT zelta_horas(zelta_diferenca_data_hora(:chegada, :embarque)) FROM dual"))
        .bind(QStringLiteral("chegada"), chegada)
        .bind(QStringLiteral("embarque"), embarque)
        .exec();
    if (!q.next() || q.value(0).isNull())
        return {};
    return horasMinutos(q.value(0).toDouble());
}

// Copies the truck's data from the chosen weighing into the receiving, replacing what was there.
// An empty code, or one without a row, leaves the fields as they are.
void TF_RecebimentoGadoDetalheRecebimento::DBEdit3Exit() {
    const QVariant codigo = valor(s("Código Pesagem Gado"));
    if (vazio(codigo))
        return;
    Query q;
    q.sql(QStringLiteral("SELECT KM_RODADO, DATA_EMBARQUE, DATA_CHEGADA, MOTORISTA, PLACA_CAMINHAO, UF_PLACA "
                         "FROM ZELTA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :id"))
        .bind(QStringLiteral("id"), inteiro(codigo))
        .exec();
    if (!q.next())
        return;
    const QVariant embarque = q.value(1);
    const QVariant chegada = q.value(2);
    atribuir(QStringLiteral("KM Recebimento"), q.value(0));
    atribuir(QStringLiteral("Data Embarque"), embarque);
    atribuir(QStringLiteral("Chegada"), chegada);
    atribuir(QStringLiteral("Motorista"), q.value(3));
    atribuir(QStringLiteral("Placa"), q.value(4));
    atribuir(QStringLiteral("UF Placa"), q.value(5));
    // The travel time is derived here only when the header shows it, which is the mode without
    // Panel7, where no date field can be left to trigger the calculation. isHidden tells what
    // FormShow decided, whether or not the window is on screen.
    if (!cxDBMaskEdit2->isHidden())
        atribuir(QStringLiteral("TEMPO_VIAGEM"), horasViagem(chegada, embarque));
}

void TF_RecebimentoGadoDetalheRecebimento::AdrockDBDateTimeEdit5Exit() {
    const QVariant embarque = valor(QStringLiteral("Data Embarque"));
    const QVariant chegada = valor(QStringLiteral("Chegada"));
    // Departure is asked for before arrival, one message at a time, and the cursor goes to the
    // date that is missing rather than to the one just left.
    if (embarque.isNull()) {
        messages().information(s("O Campo Embarque deve ser preenchido! "));
        voltarFoco(AdrockDBDateTimeEdit5);
        return;
    }
    if (chegada.isNull()) {
        messages().information(s("O Campo Chegada deve ser preenchido! "));
        voltarFoco(AdrockDBDateTimeEdit6);
        return;
    }
    // The comparison is strict, so equal times are accepted. On refusal TEMPO_VIAGEM keeps its
    // previous value.
    if (chegada.toDateTime() < embarque.toDateTime()) {
        messages().information(s("A Chegada não pode ser anterior ao Embarque! "));
        return;
    }
    // Worked out from the stored field values, so the shown time agrees with what will be saved.
    atribuir(QStringLiteral("TEMPO_VIAGEM"), horasViagem(chegada, embarque));
}

// Fills the carrier's name from its code and refuses an inactive one. The active state belongs to
// the entity, so a second search gets the entity id from the same code.
void TF_RecebimentoGadoDetalheRecebimento::DBEdit8Exit() {
    const QVariant codigo = chave(valor(QStringLiteral("Transportadora")));
    const QVariant razao =
        BuscaCampo(QStringLiteral("zelta_ven.transportadora"), QStringLiteral("razao_social"),
                   QStringLiteral("sequencial_transportadora"), codigo);
    // A code that is not found clears the name instead of leaving that of the previous carrier.
    atribuir(s("Razão Social"), razao.isNull() ? QVariant(QString()) : razao);
    // Without a code or a name there is no entity to check, so the exit ends here without a
    // message.
    if (vazio(codigo) || vazio(razao))
        return;
    const QVariant entidade =
        BuscaCampo(QStringLiteral("zelta_ven.transportadora"), QStringLiteral("id_entidade"),
                   QStringLiteral("sequencial_transportadora"), codigo);
    if (entidade.isNull()) {
        messages().atencao(s("Atenção! Transportadora não localizada com o código informado!"));
        return;
    }
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        messages().error(
            s("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
              "Entidades! "));
        throw Abort();
    }
}

// The type is searched under the same condition as the search window (visibilidade_compras = 1),
// so a type hidden from purchasing counts as unknown when typed and leaves the description empty.
void TF_RecebimentoGadoDetalheRecebimento::DBNumEdit4Exit() {
    const QVariant descricao = BuscaCampo(
        QStringLiteral("zelta_fro.tipo_frota"), QStringLiteral("descricao"), QStringLiteral("codigo_tipo"),
        chave(valor(QStringLiteral("Codigo Frota"))), QStringLiteral("visibilidade_compras = 1"));
    atribuir(s("Descrição Frota"), descricao.isNull() ? QVariant(QString()) : descricao);
}

// Decides between a registered driver and a typed name. With a code the name comes from the
// employee record and is locked; without one the name is open for typing.
void TF_RecebimentoGadoDetalheRecebimento::edtMotoristaExit() {
    const QVariant codigo = valor(QStringLiteral("CODIGO_MOTORISTA"));
    if (zeroOuVazio(codigo)) {
        // What was typed as the name is kept; only the lock is lifted, for drivers who are not
        // employees.
        pintar(edtNomeMotorista, false);
        return;
    }
    const QVariant nome = BuscaCampo(QStringLiteral("zelta_rh.funcionario"), QStringLiteral("nome"),
                                     QStringLiteral("codigo_funcionario"), inteiro(codigo));
    atribuir(QStringLiteral("Motorista"), nome);
    // The name was just overwritten with null, so an unknown code leaves no stale driver; the name
    // field is opened again before the Abort.
    if (nome.isNull()) {
        messages().atencao(s("Motorista não cadastrado no Sistema, verifique o cadastro de Funcionário!"));
        pintar(edtNomeMotorista, false);
        throw Abort();
    }
    const QVariant entidade =
        BuscaCampo(QStringLiteral("zelta_rh.funcionario"), QStringLiteral("id_entidade"),
                   QStringLiteral("codigo_funcionario"), inteiro(codigo));
    // An employee with no entity has no active state to test and is accepted.
    if (!entidade.isNull() && EntidadeAtiva(entidade.toDouble()) == 0) {
        messages().error(
            s("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de "
              "Entidades! "));
        throw Abort();
    }
    // Locked only after the checks have passed, so a refused driver does not get here.
    pintar(edtNomeMotorista, true);
}

// A vehicle is found by plate and state together, so leaving either field searches again with the
// current pair.
void TF_RecebimentoGadoDetalheRecebimento::AdrockDBMaskEdit1Exit() {
    CarregarVeiculo();
}

void TF_RecebimentoGadoDetalheRecebimento::DBEdit9Exit() {
    CarregarVeiculo();
}

void TF_RecebimentoGadoDetalheRecebimento::DBNumEdit1Exit() {
    CalcularPesoLiquido();
}

void TF_RecebimentoGadoDetalheRecebimento::DBNumEdit2Exit() {
    CalcularPesoLiquido();
}

// --- vehicle, net weight, editability ---------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::CarregarVeiculo() {
    // Hidden first, so that each early return below leaves no stamp from an earlier plate. The
    // method then finds the vehicle by plate and state and fills its code, fleet type and stamp.
    pnlCarimbo->setVisible(false);
    // The caption goes with the stamp panel.
    const auto legenda = qScopeGuard([this] { lblCarimbo_->setVisible(!pnlCarimbo->isHidden()); });
    const QVariant placa = valor(QStringLiteral("Placa"));
    const QVariant uf = valor(QStringLiteral("UF Placa"));
    if (vazio(placa) && vazio(uf))
        return;
    Dataset& rec = recebimento();
    // Outside edit nothing could be stored, so the search is skipped and the stamp stays hidden.
    if (!rec.editing())
        return;
    // The parameter rules only whether the panel is seen; the vehicle's data is searched and
    // stored either way.
    pnlCarimbo->setVisible(inteiro(parametro(QStringLiteral("informar_veiculo_ponto1"))) == 1);
    Query q;
    q.sql(QStringLiteral(
              "SELECT eq.codigo_equipamento, eq.carimbo_recepcao, t.codigo_tipo, t.descricao, "
              "t.visibilidade_compras FROM zelta_fro.equipamento eq JOIN zelta_fro.tipo_frota t ON "
              "t.codigo_tipo = eq.codigo_tipo WHERE eq.numero_placa = :numero_placa AND eq.uf_placa = "
              ":uf_placa"))
        .bind(QStringLiteral("numero_placa"), placa.toString())
        .bind(QStringLiteral("uf_placa"), uf.toString())
        .exec();
    bool carimbo = false;
    if (q.next()) {
        atribuir(QStringLiteral("EQUIPAMENTO_CODIGO"), q.value(0));
        // A fleet type already chosen is kept, and a type not visible to purchasing (column 4
        // other than 1) is not suggested. For an empty field and a visible type 7, code 7 and its
        // description are filled in.
        if (vazio(valor(QStringLiteral("Codigo Frota"))) && inteiro(q.value(4)) == 1) {
            atribuir(QStringLiteral("Codigo Frota"), q.value(2));
            atribuir(s("Descrição Frota"), q.value(3));
        }
        carimbo = !vazio(q.value(1));
        atribuir(QStringLiteral("CARIMBO_RECEPCAO"), carimbo ? q.value(1) : QVariant());
    } else {
        // An unknown vehicle clears what an earlier plate left, otherwise the receiving would be
        // stored with another truck's code and stamp.
        atribuir(QStringLiteral("EQUIPAMENTO_CODIGO"), QVariant());
        atribuir(QStringLiteral("CARIMBO_RECEPCAO"), QVariant());
    }
    // Green with the stamp's text when there is one, red with a fixed notice when not. The text is
    // read back from the field, which was written a few lines above.
    QPalette p = pnlCarimbo->palette();
    p.setColor(QPalette::Window, carimbo ? corCarimbo : QColor(Qt::red));
    p.setColor(QPalette::WindowText, Qt::white);
    pnlCarimbo->setPalette(p);
    pnlCarimbo->setText(carimbo ? valor(QStringLiteral("CARIMBO_RECEPCAO")).toString()
                                : s("Sem Carimbo Recepção"));
}

// Shared by both weight fields. With the weighing in browse there is nothing to write, so the exit
// does nothing; the calculation is the one used for separately weighed trucks.
void TF_RecebimentoGadoDetalheRecebimento::CalcularPesoLiquido() {
    Dataset& pes = *detalhe_->Q_Pesagem;
    if (!pes.editing())
        return;
    pesagem_caminhao::calcularLiquido(pes);
}

// Locks or opens the whole form, depending on whether the receiving is closed. Fields become
// read-only rather than disabled, so their text can still be selected and copied.
void TF_RecebimentoGadoDetalheRecebimento::HabilitarEdicao(bool editavel) {
    const QList<QWidget*> edicao = {AdrockDBDateTimeEdit1,
                                    DBEdit3,
                                    DBNumEdit1,
                                    AdrockDBDateTimeEdit2,
                                    DBNumEdit2,
                                    AdrockDBDateTimeEdit3,
                                    DBMemo1,
                                    cxDBMaskEdit2,
                                    DBEdit8,
                                    edtNomeMotorista,
                                    AdrockDBMaskEdit1,
                                    DBEdit9,
                                    DBNumEdit4,
                                    DBEdit4,
                                    AdrockDBDateTimeEdit5,
                                    AdrockDBDateTimeEdit6,
                                    cxDBMaskEdit1,
                                    DBEdit7,
                                    edtMotorista,
                                    DBEditKmRecebimento};
    for (QWidget* w : edicao)
        pintar(w, !editavel);
    // The loop has just opened the driver's name; with a driver code it must stay locked, so the
    // rule from edtMotoristaExit is applied again.
    if (editavel)
        pintar(edtNomeMotorista, !zeroOuVazio(valor(QStringLiteral("CODIGO_MOTORISTA"))));
    const bool escala = detalhe_->VerificaExisteEscalaAbate();
    // Disabling the search buttons also stops F3 in the fields that go through them, since
    // eventFilter tests the button.
    for (QToolButton* b : {b_PesoBruto, b_Tara, b_Pesagem, SpeedButton1, SpeedButton2, b_motorista, b_frota})
        b->setEnabled(editavel);
    // Repeats the conditions of ajustarFornecedor and adds the closing; whichever of the two
    // methods runs last decides the state.
    DBCheckBox1->setEnabled(editavel && !escala &&
                            zeroOuVazio(campoOrdem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB"))));
    // Adding and removing items also stop while the schedule check answers true. SpeedButton17 is
    // left as it is, so an item can still be opened; the item dialogs get the closing date through
    // the context.
    SpeedButton4->setEnabled(editavel && !escala);
    SpeedButton21->setEnabled(editavel && !escala);
}

// --- lookups ----------------------------------------------------------------------------------

QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaPecuarista() {
    // Uses the same entity type as DBEditPecuaristaExit, so a farmer picked here also passes the
    // check there. distinct drops repeated rows from the relation join.
    return s(" Select distinct e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.CPF_CNPJ \"CPF/CNPJ\"  "
             "from "
             "zelta_ven.v_entidade e, zelta_ven.relacionamento_entidade r, zelta_ven.tipo_entidade t  where "
             "e.id_entidade = r.id_entidade and r.id_tipo_entidade = t.id_tipo_entidade AND "
             "t.codigo_tipo_entidade = ") +
           QString::number(tipoPecuarista);
}

// The comparison with NULL is true for no row, which makes the list empty while the SQL stays
// complete. A given id is reduced to a whole number before it enters the text.
QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaPropriedade(const QVariant& idEntidadeProprietario) {
    // Without a farmer the list is empty (never a statement cut short).
    const QString entidade = vazio(idEntidadeProprietario) ? QStringLiteral("NULL")
                                                           : QString::number(inteiro(idEntidadeProprietario));
    return s(" Select id_propriedade_rural \"Propriedade Rural\",inscricao_produtor \"Inscrição "
             "Produtor\",cep \"Cep\", "
             "cnpj_propriedade \"CNPJ\", endereco||' '||numero \"Endereço\",telefone \"Telefone\" from "
             "zelta_pec.propriedade_rural   where id_entidade = ") +
           entidade;
}

// Lists the weighings of one order only. Without an order the id becomes 0.
QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaPesagem(const QVariant& idOrdemCompra) {
    return s(" SELECT ID_PESAGEM_GADO \"Código\", PLACA_CAMINHAO \"Placa\",  DATA \"Data\", Motorista "
             "\"Motorista\" "
             "FROM ZELTA_PEC.PESAGEM_GADO  WHERE ID_ORDEM_COMPRA_GADO = ") +
           QString::number(inteiro(idOrdemCompra));
}

// Carriers without a matching entity drop out through the join, which agrees with DBEdit8Exit,
// where the entity is needed for the active check.
QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaTransportadora() {
    return s("SELECT t.sequencial_transportadora \"Código\",       t.razao_social \"Transportadora\"  FROM "
             "zelta_ven.transportadora t, zelta_ven.v_entidade e Where t.id_entidade = e.id_entidade");
}

// Carries the same visibility condition as DBNumEdit4Exit, so a type offered here is also accepted
// there; change both together.
QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaFrota() {
    return s("SELECT codigo_tipo \"Código\",       descricao \"Descrição\"  FROM zelta_fro.tipo_frota WHERE "
             "visibilidade_compras = 1");
}

// Offers employees in situation 'A' that have an entity. The exit is wider: a typed code is also
// accepted for an employee without one.
QString TF_RecebimentoGadoDetalheRecebimento::sqlPesquisaMotorista() {
    return s("SELECT /*PRG#4407*/  F.codigo_funcionario \"Código\" , F.Nome \"Nome\"   FROM "
             "ZELTA_RH.funcionario F, "
             "zelta_ven.v_entidade e    WHERE F.id_entidade = e.id_entidade and F.SITUACAO = 'A'   ORDER BY "
             "F.NOME   ");
}

// Common path of the search buttons: focus the code field, open the search, put the chosen value
// into the field and run the field's exit. Cancelling (a null answer) changes nothing and does not
// start an edit.
void TF_RecebimentoGadoDetalheRecebimento::pesquisar(QWidget* foco, const QString& sql, int coluna,
                                                     int operador, const QString& campo,
                                                     void (TF_RecebimentoGadoDetalheRecebimento::*saida)()) {
    // The buttons take no focus, so it is moved here to the field the answer belongs to. The
    // driver's search passes no widget and leaves the focus alone.
    if (foco && foco->isEnabled() && !foco->isHidden())
        foco->setFocus(Qt::OtherFocusReason);
    const QVariant escolhido =
        PesquisaGlobal5().Open(sql, 1, coluna, operador, pgStyle::pgWordSearch, QString());
    if (escolhido.isNull())
        return;
    // A browsed row is put into edit once a value was chosen; otherwise the exit's atribuir calls
    // would be ignored and the name would not follow the code.
    Dataset& rec = recebimento();
    if (!rec.editing())
        rec.edit();
    // Setting the field from code does not make the user leave the edit, so the exit is called
    // directly to check the code and fill the dependent fields.
    rec.fieldByName(campo).setValue(escolhido);
    (this->*saida)();
}

void TF_RecebimentoGadoDetalheRecebimento::b_PecuaristaClick() {
    pesquisar(DBEditPecuarista, sqlPesquisaPecuarista(), 2, 3, s("Código Pecuarista"),
              &TF_RecebimentoGadoDetalheRecebimento::DBEditPecuaristaExit);
}

// Depends on DBEditPecuaristaExit having stored the owner's id; with no farmer yet, the list comes
// up empty.
void TF_RecebimentoGadoDetalheRecebimento::b_PropriedadeClick() {
    pesquisar(DBEditPropriedade, sqlPesquisaPropriedade(valor(QStringLiteral("ID_ENTIDADE_PROPRIETARIO"))), 2,
              3, s("Código Propriedade Rural"), &TF_RecebimentoGadoDetalheRecebimento::DBEditPropriedadeExit);
}

// The choice is limited to weighings of the current order, so another order's truck cannot be
// picked from the list.
void TF_RecebimentoGadoDetalheRecebimento::SpeedButton1Click() {
    pesquisar(DBEdit3, sqlPesquisaPesagem(campoOrdem(s("Número Ordem Compra"))), 1, 2,
              s("Código Pesagem Gado"), &TF_RecebimentoGadoDetalheRecebimento::DBEdit3Exit);
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton2Click() {
    pesquisar(DBEdit8, sqlPesquisaTransportadora(), 2, 3, QStringLiteral("Transportadora"),
              &TF_RecebimentoGadoDetalheRecebimento::DBEdit8Exit);
}

void TF_RecebimentoGadoDetalheRecebimento::b_frotaClick() {
    pesquisar(DBNumEdit4, sqlPesquisaFrota(), 1, 2, QStringLiteral("Codigo Frota"),
              &TF_RecebimentoGadoDetalheRecebimento::DBNumEdit4Exit);
}

void TF_RecebimentoGadoDetalheRecebimento::b_motoristaClick() {
    pesquisar(nullptr, sqlPesquisaMotorista(), 2, 3, QStringLiteral("CODIGO_MOTORISTA"),
              &TF_RecebimentoGadoDetalheRecebimento::edtMotoristaExit);
}

// --- items --------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::PageControl1Change() {
    // Reached by the user's own tab changes, as the flag filters out those made by code. Only
    // entering the items tab has work to do.
    if (PageControl1->currentWidget() != tbItens)
        return;
    Dataset& rec = recebimento();
    // Items refer to the receiving's row, so it is saved before any are entered, and then put back
    // into edit so that the other tabs can go on being filled. If Grava throws, the automatic
    // items are not created either.
    if (rec.editing()) {
        Grava();
        rec.edit();
    }
    // Creates the items from the order once: the parameter must be on, the grid empty and the
    // receiving numbered. The empty-grid test keeps a second visit from adding the same items
    // again.
    if (inteiro(parametro(QStringLiteral("itens_compra_automatico"))) == 1 && Q_Item->isEmpty() &&
        !vazio(valor(s("Número Recebimento")))) {
        QSqlDatabase db = Q_Item->database();
        // A transaction is started, and so committed or rolled back, only when none is open;
        // inside an outer one the outcome is left to whoever began it.
        const bool propria = !inTransaction(db);
        if (propria)
            startTransaction(db);
        try {
            Query q(db);
            // The function is called for its effect, the inserted items; the value it returns is
            // not read.
            q.sql(QStringLiteral("SELECT zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico("
                                 ":p_id_ordem_compra_gado, :p_id_recebimento_gado) FROM dual"))
                .bind(QStringLiteral("p_id_ordem_compra_gado"), inteiro(valor(s("Número Ordem"))))
                .bind(QStringLiteral("p_id_recebimento_gado"), inteiro(valor(s("Número Recebimento"))))
                .exec();
            if (propria)
                commitTransaction(db);
        } catch (...) {
            if (propria)
                rollbackTransaction(db);
            throw;
        }
        // The rows were created in the database behind the dataset's back, so it is opened again
        // to show them.
        Q_Item->close();
        Q_Item->open();
    }
}

// Makes sure that receiving and weighing are stored before an item is added, and leaves them in
// edit as they were. Nothing happens when neither is being edited.
void TF_RecebimentoGadoDetalheRecebimento::salvarAntesDoItem() {
    Dataset& rec = recebimento();
    Dataset& pes = *detalhe_->Q_Pesagem;
    // With separate truck weighings Q_Pesagem is not filled by this form, so its state is left
    // alone.
    const bool pesagemAqui = pesagemRecebimento() == 0;
    if (rec.editing()) {
        // The receiving's save posts and writes the weighing entered with it, in the same
        // transaction; the weighing then goes back into edit like the receiving.
        const bool pesagemEditando = pesagemAqui && pes.editing();
        Grava();
        rec.edit();
        // Grava ends the weighing's edit as well. It is resumed only if it was being edited before
        // and still has a row, so the weight buttons go on working after the item.
        if (pesagemEditando && pes.active() && !pes.isEmpty() && !pes.editing())
            pes.edit();
    } else if (pesagemAqui && pes.editing()) {
        // The receiving is already stored and just the weighing has changes, so these are written
        // alone, in their own transaction if none is open.
        QSqlDatabase db = pes.database();
        const bool propria = !inTransaction(db);
        if (propria)
            startTransaction(db);
        try {
            pes.post();
            pes.applyUpdates();
            if (propria)
                commitTransaction(db);
        } catch (...) {
            if (propria)
                rollbackTransaction(db);
            // After a failed write the row goes back into edit, so the user can correct the
            // weights and try again; the error still reaches the caller and no item dialog opens.
            if (!pes.editing() && !pes.isEmpty())
                pes.edit();
            throw;
        }
        // The cached changes are marked as done only after the writing has succeeded; doing it
        // earlier would lose them on a failure.
        pes.commitUpdates();
        pes.edit();
    }
}

// Picks the item dialog by the company's setting. The lot weighing dialog is made for this one
// call and destroyed at its end, while the pens-and-lots dialog was made in FormCreate and is
// reused. If the needed one is not available, the click has no effect.
void TF_RecebimentoGadoDetalheRecebimento::abrirDialogoItem(bool novo) {
    if (pesagemPorLote()) {
        const auto& fabrica = dialogosItem().pesagemLote;
        std::unique_ptr<TF_DetailGrid5> dialogo = fabrica ? fabrica(*contextoItem_, this) : nullptr;
        if (!dialogo)
            return;
        if (novo)
            dialogo->NovoRegistro(*Q_Item);
        else
            dialogo->AlteraRegistro(*Q_Item);
        return;
    }
    if (!curral_)
        return;
    if (novo)
        curral_->NovoRegistro(*Q_Item);
    else
        curral_->AlteraRegistro(*Q_Item);
}

// The save comes before the dialog because a new item takes the receiving's number in
// Q_ItemAfterInsert. An exception from the save keeps the dialog from opening.
void TF_RecebimentoGadoDetalheRecebimento::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled())
        return;
    salvarAntesDoItem();
    abrirDialogoItem(true);
}

// An existing item already has its receiving stored, so no save is needed; an empty grid has
// nothing to open.
void TF_RecebimentoGadoDetalheRecebimento::SpeedButton17Click() {
    if (!SpeedButton17->isEnabled() || !Q_Item->active() || Q_Item->isEmpty())
        return;
    abrirDialogoItem(false);
}

// Removal goes through the pens-and-lots dialog in both entry modes, so that dialog must exist
// even when items are weighed by lot.
void TF_RecebimentoGadoDetalheRecebimento::SpeedButton21Click() {
    if (!SpeedButton21->isEnabled() || !Q_Item->active() || Q_Item->isEmpty() || !curral_)
        return;
    curral_->ExcluiRegistro(*Q_Item, true);
}

// Goes through the button, so a disabled button also blocks the double click.
void TF_RecebimentoGadoDetalheRecebimento::DBGrid3DblClick() {
    SpeedButton17->click();
}

// Passes both numbers, as the ticket may be asked for in either weighing mode; one of them may be
// null.
void TF_RecebimentoGadoDetalheRecebimento::SpeedButton8Click() {
    receiving::ImprimirTicketEntrada(valor(s("Código Pesagem Gado")), valor(s("Número Recebimento")));
}

// Sets the quantity's format again on each open; the field is searched for leniently so that a
// query without it still opens.
void TF_RecebimentoGadoDetalheRecebimento::Q_ItemAfterOpen() {
    if (Field* f = Q_Item->findField(QStringLiteral("Quantidade")))
        f->setDisplayFormat(QStringLiteral("###,##0"));
}

// Gives a new item its key from the sequence at insert time, so the dialogs can rely on it before
// the row is posted. A cancelled insert leaves a gap in the numbers. The order id is for use in
// the form only, since the insert statement does not write it.
void TF_RecebimentoGadoDetalheRecebimento::Q_ItemAfterInsert() {
    Q_Item->fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"))
        .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_item_recebimento_gado")));
    Q_Item->fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).setValue(valor(s("Número Recebimento")));
    Q_Item->fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(valor(s("Número Ordem")));
}

void TF_RecebimentoGadoDetalheRecebimento::Q_ItemBeforePost() {
    // The species is compared with the order only for new items; a changed item goes straight on
    // to the breed.
    if (Q_Item->state() == Dataset::State::Insert) {
        const QVariant ordem = campoOrdem(s("Número Ordem Compra"));
        Query q;
        // An order with peso_morto = 1 accepts any species, one with 0 only those of its own
        // items. With items for species 3 and 5 and peso_morto 0, a received 5 finds a row and
        // passes, a 7 finds none. Only the existence of a row counts; the selected values are not
        // used.
        q.sql(s("select /*PRG# 3413*/ id_especie_gado \"Espécie\", descricao \"Código\" from (select "
                "eg.id_especie_gado, "
                "eg.descricao from zelta_pec.especie_gado eg where 1 = (select peso_morto from "
                "zelta_pec.ordem_compra_gado where id_ordem_compra_gado = :id_ordem_compra_gado) union all "
                "select "
                "eg.id_especie_gado, eg.descricao from zelta_pec.especie_gado eg where eg.id_especie_gado in "
                "(select "
                "id_especie_gado from zelta_pec.item_ordem_compra_gado ioc, zelta_pec.ordem_compra_gado oc "
                "where "
                "ioc.id_ordem_compra_gado = oc.id_ordem_compra_gado and ioc.id_ordem_compra_gado = "
                ":id_ordem_compra_gado and oc.peso_morto = 0)) x where id_especie_gado = :id_especie_gado"))
            .bind(QStringLiteral("id_ordem_compra_gado"), inteiro(ordem))
            .bind(QStringLiteral("id_especie_gado"),
                  inteiro(Q_Item->fieldByName(s("Código Espécie")).value()))
            .exec();
        if (!q.next()) {
            const QString texto =
                s("A espécie informada no recebimento não foi negociada na Ordem de Compra.") +
                QLatin1Char('\r') + QStringLiteral("Ordem de Compra: ") + QString::number(inteiro(ordem));
            // Denied unless the employee's row says 1, so a user without an employee record cannot
            // receive a species that was not negotiated.
            bool permite = false;
            if (Q_Funcionario->active() && !Q_Funcionario->isEmpty())
                permite =
                    inteiro(
                        Q_Funcionario->fieldByName(QStringLiteral("permite_recepcionar_especie")).value()) ==
                    1;
            if (!permite) {
                messages().atencao(
                    texto + QLatin1Char('\r') +
                    s("Será necessário incluir esta espécie na Ordem de Compra para que o Recebimento "
                      "seja efetuado!"));
                throw Abort();
            }
            // An employee with the permission still has to confirm; answering no aborts the post
            // and the item stays unposted in the dialog.
            if (!messages().confirm(texto + QLatin1Char('\r') + QStringLiteral("Deseja continuar ?")))
                throw Abort();
        }
    }
    // The user works with the breed's code while the table stores its id, so ID_RACA is derived on
    // each post, for new and changed items alike. Setting ID_RACA elsewhere has no lasting effect,
    // because it is overwritten here; an empty code is searched as null.
    Q_Item->fieldByName(QStringLiteral("ID_RACA"))
        .setValue(BuscaCampo(QStringLiteral("zelta_pec.raca"), QStringLiteral("id_raca"),
                             QStringLiteral("codigo_raca"),
                             chave(Q_Item->fieldByName(QStringLiteral("CODIGO_RACA")).value())));
}

// --- the detail's entry factory --------------------------------------------------------------

void preencherDialogoRecebimento(DialogosDetalhe& dialogos) {
    // Registers how the detail creates its entry. The caller owns the result through the
    // unique_ptr, although the detail is also its Qt parent; deleting it first is fine, as a
    // QObject then leaves its parent's list.
    dialogos.recebimento = [](TF_RecebimentoGadoDetalhe& detalhe) -> std::unique_ptr<TF_DetailGrid5> {
        auto entrada = std::make_unique<TF_RecebimentoGadoDetalheRecebimento>(detalhe, &detalhe);
        // The global follows the latest entry created; the destructor resets it, so it does not
        // keep pointing to a deleted form.
        F_RecebimentoGadoDetalheRecebimento = entrada.get();
        return entrada;
    };
}

} // namespace zelta
