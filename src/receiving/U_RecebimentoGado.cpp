/*
 * Lists the cattle purchase orders of one production line and slaughter date, compares ordered
 * with received quantities by sex, and opens the detail of the chosen order. The base class builds
 * the controls; the derived one gives them their queries and signals. The first show, a line
 * choice, a completed date and the return from the detail all end in B_LocalizaClick, which
 * reopens the three queries with the same two parameters, repaints the totals and then loads the
 * scale record. Q_Empresa's current record has to follow the combo's index, because the company is
 * read from it; selectLine keeps them together. While code fills the controls, filling_ holds back
 * the search that a date change would start.
 */
#include "U_RecebimentoGado.h"

#include "U_RecebimentoGadoDetalhe.h"
#include "core/ServerRoutines.h"
#include "framework/AjusteColunas.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "scale/ParametrizacaoPerifericoLoader.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace zelta {

// Set by the constructor to the newest list and cleared by the destructor only if it still points
// to the one being destroyed.
TF_RecebimentoGado* F_RecebimentoGado = nullptr;

namespace {

// Light yellow of the slaughter sequence column (BGR 12320767 = #FFFFBB).
const QColor seqAbateColor(0xFF, 0xFF, 0xBB);

// The object name is the handle by which findChild can reach the label. The parent owns the label,
// so callers need not keep the pointer, and the fixed captions do not.
QLabel* newLabel(QWidget* parent, const QString& name, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A right-aligned figure for the totals panel. The "0" is just the text before the first search:
// showTotals then writes either a number or nothing. The minimum width keeps the columns from
// jumping as the figures grow.
QLabel* newValue(QWidget* parent, const QString& name, bool bold = false) {
    QLabel* label = newLabel(parent, name, QStringLiteral("0"), bold);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(70);
    return label;
}

// Received orders are drawn in blue; the selected row of the focused grid in white on the
// selection; "Seq Abate" right-aligned on light yellow.
class RecebimentoGridDelegate : public QStyledItemDelegate {
public:
    // The grid is passed on as parent and so owns the delegate; setItemDelegate by itself does not
    // take ownership.
    RecebimentoGridDelegate(QTableView* grid, DatasetModel* model)
        : QStyledItemDelegate(grid), grid_(grid), model_(model) {}

protected:
    // Adjusts the prepared option and leaves the painting to the style. The row index is used
    // directly as the dataset's row, so the view must show the records in dataset order, without a
    // sorting proxy in between.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        Field* field = model_->fieldAt(index.column());
        // Done before the selection test below, which may return early, so the alignment holds for
        // selected rows as well.
        if (field && field->name() == QLatin1String("Sequencia")) {
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            option->backgroundBrush = seqAbateColor;
        }
        // Selection counts here only while the grid has focus. A selected received order is
        // therefore white in the focused grid and turns blue again when the focus goes to the date
        // field.
        const bool selected = option->state.testFlag(QStyle::State_Selected) && grid_->hasFocus();
        if (selected) {
            option->palette.setColor(QPalette::Text, Qt::white);
            // Styles take HighlightedText for a selected cell and Text for the others, so both
            // roles are set and the colour holds whichever one is used.
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
            return;
        }
        Dataset& data = model_->dataset();
        // The situation is not one of the grid's eight columns, so it is read from the dataset by
        // name rather than through the index. A negative position means the field is absent, and
        // the row then keeps its normal colour.
        const int situacao = data.fieldIndex(QStringLiteral("Situação"));
        if (situacao >= 0 && data.value(index.row(), situacao).toString() == QLatin1String("RE")) {
            option->palette.setColor(QPalette::Text, Qt::blue);
            option->palette.setColor(QPalette::HighlightedText, Qt::blue);
        }
    }

private:
    QTableView* grid_;
    DatasetModel* model_;
};

// A null that still carries the type double, for binding ID_LINHA_PRODUCAO when no line is chosen.
// In SQL an equality with null matches no row, so such a search comes back empty instead of
// unfiltered.
QVariant nullDouble() {
    return QVariant(QMetaType::fromType<double>());
}

} // namespace

// Up to 15 significant digits without trailing zeros: 1250.5 gives "1250,5" and 1250.0 gives
// "1250". From 1e15 upwards the 'g' format changes to exponent notation.
QString numeroSimples(double value) {
    // The decimal comma of the module's number texts; never a thousands separator.
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Builds and names the controls only. No query or signal is attached here, so the derived
// constructor can rely on every pointer set below when it connects them.
TCF_RecebimentoGado::TCF_RecebimentoGado(QWidget* parent) : TF_EntryGrid5(parent) {
    setWindowTitle(QStringLiteral("Recebimento do Gado"));
    resize(1240, 680); // the grid's columns whole: farmers' names and the observation

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    Label1 = newLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("Linha Produção"));
    DBLookupComboBox1 = new QComboBox(Panel1);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(280);
    Label1->setBuddy(DBLookupComboBox1);
    Label2 = newLabel(Panel1, QStringLiteral("Label2"), QStringLiteral("Data do Abate"));
    AdrockDateTimeEdit1 = new QLineEdit(Panel1);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    // With this mask text() leaves out the positions not yet typed, so an empty field reads "//".
    // dataAbate and AdrockDateTimeEdit1Change depend on that when they judge whether the date is
    // complete.
    AdrockDateTimeEdit1->setInputMask(QStringLiteral("99/99/9999"));
    AdrockDateTimeEdit1->setMaximumWidth(110);
    Label2->setBuddy(AdrockDateTimeEdit1);
    top->addWidget(Label1);
    top->addWidget(DBLookupComboBox1);
    top->addSpacing(16);
    top->addWidget(Label2);
    top->addWidget(AdrockDateTimeEdit1);
    top->addStretch();
    clientLayout()->addWidget(Panel1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Whole rows, one at a time and without editing in place: a row stands for one order, and a
    // double click is left free to open its detail.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The stretch of 1 gives the grid the spare height; the panels above and below keep their own.
    clientLayout()->addWidget(DBGrid1, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QHBoxLayout(Panel2);
    auto* legend = new QVBoxLayout;
    QLabel* legendTitle = newLabel(Panel2, QStringLiteral("Label3"), QStringLiteral("Legenda"));
    QFont underlined = legendTitle->font();
    underlined.setUnderline(true);
    legendTitle->setFont(underlined);
    QLabel* received =
        newLabel(Panel2, QStringLiteral("Label4"), QStringLiteral("Ordens de Compra Recebidas"));
    // Same blue as the delegate gives to received orders; the two must change together or the
    // legend no longer explains the grid.
    QPalette blue = received->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    received->setPalette(blue);
    QLabel* notReceived =
        newLabel(Panel2, QStringLiteral("Label5"), QStringLiteral("Ordens de Compra não Recebidas"));
    legend->addWidget(legendTitle);
    legend->addWidget(received);
    legend->addWidget(notReceived);
    legend->addStretch();
    bottom->addLayout(legend);
    bottom->addStretch();

    // Rows 1 to 3 are males, females and the overall total; columns 1 to 3 are to receive,
    // received and difference. Row 0 and column 0 hold the captions.
    auto* totals = new QGridLayout;
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label6"), QStringLiteral("A Receber"), true), 0, 1,
                      Qt::AlignRight);
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label7"), QStringLiteral("Recebidas"), true), 0, 2,
                      Qt::AlignRight);
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label8"), QStringLiteral("Diferença"), true), 0, 3,
                      Qt::AlignRight);
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label9"), QStringLiteral("Machos")), 1, 0);
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label10"), QStringLiteral("Fêmeas")), 2, 0);
    totals->addWidget(newLabel(Panel2, QStringLiteral("Label14"), QStringLiteral("Total Geral")), 3, 0);
    LabelBoiAReceber = newValue(Panel2, QStringLiteral("DBTextBoiAReceber"));
    LabelVacaAReceber = newValue(Panel2, QStringLiteral("DBTextVacaAReceber"));
    LabelGeralAReceber = newValue(Panel2, QStringLiteral("DBTextGeralAReceber"));
    LabelBoiRecebido = newValue(Panel2, QStringLiteral("DBTextBoiRecebido"), true);
    LabelVacaRecebido = newValue(Panel2, QStringLiteral("DBTextVacaRecebido"), true);
    LabelGeralRecebido = newValue(Panel2, QStringLiteral("DBTextGeralRecebido"), true);
    // Label11, Label12 and Label13 are the difference column, for males, females and overall in
    // that order. They are computed in showTotals and have no query field of their own.
    Label11 = newValue(Panel2, QStringLiteral("Label11"), true);
    Label12 = newValue(Panel2, QStringLiteral("Label12"), true);
    Label13 = newValue(Panel2, QStringLiteral("Label13"), true);
    totals->addWidget(LabelBoiAReceber, 1, 1);
    totals->addWidget(LabelVacaAReceber, 2, 1);
    totals->addWidget(LabelGeralAReceber, 3, 1);
    totals->addWidget(LabelBoiRecebido, 1, 2);
    totals->addWidget(LabelVacaRecebido, 2, 2);
    totals->addWidget(LabelGeralRecebido, 3, 2);
    totals->addWidget(Label11, 1, 3);
    totals->addWidget(Label12, 2, 3);
    totals->addWidget(Label13, 3, 3);
    auto* frame = new QFrame(Panel2);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setLayout(totals);
    bottom->addWidget(frame);
    clientLayout()->addWidget(Panel2);
}

// Lines that are active, of process type 'M' and of a company the permission function allows.
// campo_ordem is 1 for the company answered by zelta_pkg_zelta_get_empresa() and 2 for the rest,
// so that company's lines come first and fillLines can simply preselect row 0. A one-digit company
// code is padded in razao_social: 7 becomes "07 - " and the name.
QStringList TF_RecebimentoGado::empresaSql() {
    return {
        QStringLiteral("SELECT l.id_linha_producao,"),
        QStringLiteral("       l.codigo_empresa,"),
        QStringLiteral("       l.descricao,"),
        QStringLiteral("       CASE WHEN l.codigo_empresa = zelta_pkg_zelta_get_empresa() THEN 1 ELSE 2 END "
                       "campo_ordem,"),
        QStringLiteral("       CASE WHEN e.codigo_empresa < 10 THEN '0' ELSE '' END ||"),
        QStringLiteral("       CAST(CAST(e.codigo_empresa AS INTEGER) AS VARCHAR(10)) || ' - ' || "
                       "e.razao_social razao_social,"),
        QStringLiteral("       l.pesagem_item_recebimento,"),
        QStringLiteral("       l.utiliza_integ_api_corvanta,"),
        QStringLiteral("       l.modo_operacao_integracao"),
        QStringLiteral("  FROM zelta_pcp.linha_producao l"),
        QStringLiteral("  JOIN zelta_fis.empresa e ON e.codigo_empresa = l.codigo_empresa"),
        QStringLiteral(" WHERE L.ATIVA = 1"),
        QStringLiteral("   AND l.tipo_processo = 'M'"),
        QStringLiteral("   AND zelta_permissao_empresa(e.codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY campo_ordem, l.descricao"),
    };
}

// The orders are selected inside X so that the outer level can use their aliases, as the total
// distance does and as any clause placed at the two trailing markers may. With purchase approval
// on (1) the list takes situations AP and RE, with it off (0) FE and RE. Both parameter tables are
// inner joins, so a company without a row in either shows no orders. "Quantidade a Receber" is the
// full ordered quantity, not reduced by what has arrived; it and "Quantidade Recebida" are null
// when there are no items.
QStringList TF_RecebimentoGado::mainTableSql() {
    return {
        QStringLiteral("SELECT X.*, X.\"Distância Terra\" + X.\"Distância Asfalto\" \"Distância Total\""),
        QStringLiteral("  FROM (SELECT C.ID_ORDEM_COMPRA_GADO \"Número Ordem Compra\","),
        QStringLiteral("               C.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("               C.DATA_COMPRA \"Data\","),
        QStringLiteral("               A.NOME \"Assessor Pecuário\","),
        QStringLiteral("               P.CODIGO_ENTIDADE \"Codigo Pecuarista\","),
        QStringLiteral("               P.NOME \"Pecuarista\","),
        QStringLiteral("               C.USUARIO \"Comprador\","),
        QStringLiteral("               C.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("               PR.DESCRICAO \"Propriedade Rural\","),
        QStringLiteral("               zelta_pec_distancia_propriedade_rural(C.ID_PROPRIEDADE_RURAL, "
                       "C.CODIGO_EMPRESA, 'T') \"Distância Terra\","),
        QStringLiteral("               zelta_pec_distancia_propriedade_rural(C.ID_PROPRIEDADE_RURAL, "
                       "C.CODIGO_EMPRESA, 'A') \"Distância Asfalto\","),
        QStringLiteral("               C.VALOR_TOTAL \"Valor Total\","),
        QStringLiteral("               C.SITUACAO \"Situação\","),
        QStringLiteral(
            "               SUBSTR(zelta_pec_pkg_ordem_compra_gado_descricao_situacao(C.SITUACAO), 1, 20) "
            "\"Descrição Situação\","),
        QStringLiteral("               CI.DESCRICAO \"Cidade\","),
        QStringLiteral("               CI.UF \"UF\","),
        QStringLiteral("               C.USUARIO_FECHAMENTO \"Usuário Fechamento\","),
        QStringLiteral("               C.DATA_FECHAMENTO \"Data Fechamento\","),
        QStringLiteral("               C.DATA_APROVACAO \"Data Aprovação\","),
        QStringLiteral("               C.USUARIO_APROVACAO \"Usuário Aprovação\","),
        QStringLiteral("               C.DATA_ABATE \"Data Abate\","),
        QStringLiteral("               P.ID_ENTIDADE,"),
        QStringLiteral("               P.CODIGO_ENTIDADE,"),
        QStringLiteral("               C.ID_ENTIDADE_PROPRIETARIO,"),
        QStringLiteral("               C.PESAR_BALANCA,"),
        QStringLiteral("               C.SEQUENCIAL_TRANSPORTADORA \"Transportadora\","),
        QStringLiteral("               COUNT(*) OVER () \"Total Ordem Compra\","),
        QStringLiteral("               SUM(C.VALOR_TOTAL) OVER () \"Valor Total Geral\","),
        QStringLiteral("               (SELECT SUM(I.QUANTIDADE)"),
        QStringLiteral("                  FROM zelta_pec.item_ordem_compra_gado I"),
        QStringLiteral("                 WHERE I.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO) \"Quantidade "
                       "a Receber\","),
        QStringLiteral("               (SELECT SUM(IR.QUANTIDADE)"),
        QStringLiteral("                  FROM zelta_pec.recebimento_gado RG"),
        QStringLiteral("                  JOIN zelta_pec.item_recebimento_gado IR ON IR.ID_RECEBIMENTO_GADO "
                       "= RG.ID_RECEBIMENTO_GADO"),
        QStringLiteral("                 WHERE RG.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO) "
                       "\"Quantidade Recebida\","),
        QStringLiteral("               SUBSTR(zelta_pec_pkg_ordem_compra_gado_lotes(C.ID_ORDEM_COMPRA_GADO), "
                       "1, 20) \"Sequencia\","),
        QStringLiteral("               SUBSTR(C.OBSERVACAO_RECEBIMENTO, 1, 250) \"Observação\","),
        QStringLiteral("               CASE WHEN PA.EXIBICAO_ASSESSOR_RECEBIMENTO = 'R' THEN A.NOME ELSE "
                       "A.FANTASIA END \"Assessor\","),
        QStringLiteral("               C.ID_PROPRIEDADE_RURAL_RECEB,"),
        QStringLiteral("               PRR.DESCRICAO DESCRICAO_PROPRIEDADE_RECEB,"),
        QStringLiteral("               PER.CODIGO_ENTIDADE CODIGO_ENTIDADE_RECEB,"),
        QStringLiteral("               PER.NOME NOME_PECUARISTA_RECEB"),
        QStringLiteral("          FROM ZELTA_PEC.ORDEM_COMPRA_GADO C"),
        QStringLiteral("          JOIN ZELTA_PEC.PARAMETRO_ORDEM_COMPRA_GADO PA ON PA.CODIGO_EMPRESA = "
                       "C.CODIGO_EMPRESA"),
        QStringLiteral("          JOIN ZELTA_PEC.PARAMETROS R ON R.CODIGO_EMPRESA = C.CODIGO_EMPRESA"),
        QStringLiteral("          LEFT JOIN ZELTA_VEN.ENTIDADE A ON A.ID_ENTIDADE = C.ID_ENTIDADE_ACESSOR"),
        QStringLiteral(
            "          LEFT JOIN ZELTA_VEN.ENTIDADE P ON P.ID_ENTIDADE = C.ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral("          LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
                       "C.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("          LEFT JOIN ZELTA_FIN.CEP CEP ON CEP.CEP = PR.CEP"),
        QStringLiteral("          LEFT JOIN ZELTA_FIN.CIDADE CI ON CEP.CODIGO_CIDADE = CI.ID_CIDADE"),
        QStringLiteral("          LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PRR ON PRR.ID_PROPRIEDADE_RURAL = "
                       "C.ID_PROPRIEDADE_RURAL_RECEB"),
        QStringLiteral("          LEFT JOIN ZELTA_VEN.ENTIDADE PER ON PER.ID_ENTIDADE = "
                       "C.ID_ENTIDADE_PROPRIETARIO_RECEB"),
        QStringLiteral("         WHERE C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("           AND C.DATA_ABATE = :DATA_ABATE"),
        QStringLiteral("           AND ((R.APROVACAO_ORDEM_COMPRA = 1 AND C.SITUACAO IN ('AP', 'RE'))"),
        QStringLiteral("             OR (R.APROVACAO_ORDEM_COMPRA = 0 AND C.SITUACAO IN ('FE', 'RE')))) X"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
    };
}

// Ordered quantities by sex for the line and date. Without GROUP BY the query answers exactly one
// row even when nothing matches, and COALESCE turns its null sums into 0. The three quoted aliases
// must remain in the first three lines, one per line, because the constructor cuts the field names
// out of them.
QStringList TF_RecebimentoGado::totalAReceberSql() {
    return {
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN E.SEXO = 'F' THEN I.QUANTIDADE ELSE 0 END), 0) \"Total "
                       "Vaca a Receber\","),
        QStringLiteral("       COALESCE(SUM(CASE WHEN E.SEXO = 'M' THEN I.QUANTIDADE ELSE 0 END), 0) \"Total "
                       "Boi a Receber\","),
        QStringLiteral("       COALESCE(SUM(I.QUANTIDADE), 0) \"Total Geral a Receber\""),
        QStringLiteral("  FROM ZELTA_PEC.ORDEM_COMPRA_GADO C"),
        QStringLiteral(
            "  JOIN ZELTA_PEC.ITEM_ORDEM_COMPRA_GADO I ON I.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("  JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        QStringLiteral(" WHERE C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND C.DATA_ABATE = :DATA_ABATE"),
    };
}

// Counterpart of totalAReceberSql over the items actually received, taking the sex from the
// received item's species and not from the ordered one. The same rule of one quoted alias in each
// of the first three lines applies.
QStringList TF_RecebimentoGado::totalRecebidasSql() {
    return {
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN E.SEXO = 'F' THEN IR.QUANTIDADE ELSE 0 END), 0) "
                       "\"Total Vaca Recebido\","),
        QStringLiteral("       COALESCE(SUM(CASE WHEN E.SEXO = 'M' THEN IR.QUANTIDADE ELSE 0 END), 0) "
                       "\"Total Boi Recebido\","),
        QStringLiteral("       COALESCE(SUM(IR.QUANTIDADE), 0) \"Total Geral Recebido\""),
        QStringLiteral("  FROM ZELTA_PEC.ORDEM_COMPRA_GADO C"),
        QStringLiteral(
            "  JOIN ZELTA_PEC.RECEBIMENTO_GADO R ON R.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(
            "  JOIN ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO"),
        QStringLiteral("  JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO"),
        QStringLiteral(" WHERE C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND C.DATA_ABATE = :DATA_ABATE"),
    };
}

// Turns the inherited entry form into a list with a detail: its insert and delete commands are
// hidden and the edit command becomes "&Detalhe". The queries are only prepared here; nothing is
// read until FormShow.
TF_RecebimentoGado::TF_RecebimentoGado(QWidget* parent) : TCF_RecebimentoGado(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGado"));
    F_RecebimentoGado = this;

    setSpeedButtonVisible(B_Novo, false);
    setSpeedButtonVisible(B_Exclui, false);
    Novo1->setVisible(false);
    Exclui1->setVisible(false);
    B_Altera->setText(QStringLiteral("&Detalhe"));
    Altera1->setText(QStringLiteral("&Detalhe"));

    MainTable->setCachedUpdates(false);
    MainTable->setUpdateObject(nullptr);
    MainTable->setSqlLines(mainTableSql());
    MainTable->setKeyFields(QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    // Columns the query computes, whose kinds are declared by hand, numbers here and texts in the
    // next loop. The names must equal the SQL aliases letter by letter; fromUtf8 keeps their
    // accents intact.
    for (const char* name :
         {"Distância Terra", "Distância Asfalto", "Distância Total", "Quantidade a Receber",
          "Quantidade Recebida", "Valor Total Geral", "Total Ordem Compra"}) {
        FieldDef def;
        def.name = QString::fromUtf8(name);
        def.kind = FieldKind::Float;
        MainTable->defineField(def);
    }
    for (const char* name : {"Descrição Situação", "Sequencia", "Observação", "Assessor"}) {
        FieldDef def;
        def.name = QString::fromUtf8(name);
        def.kind = FieldKind::Text;
        MainTable->defineField(def);
    }
    // Typed nulls until the first search supplies real values: should the query be opened before
    // that, it matches no order.
    MainTable->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), nullDouble());
    MainTable->setParam(QStringLiteral("DATA_ABATE"), QVariant(QMetaType::fromType<QDate>()));

    // MainTableAfterOpen assigns the titles by position, so adding, removing or moving a column
    // here requires the same change in its list.
    DS_MainTable->setColumns({QStringLiteral("Número Ordem Compra"), QStringLiteral("Data"),
                              QStringLiteral("Assessor"), QStringLiteral("Pecuarista"),
                              QStringLiteral("Observação"), QStringLiteral("Quantidade a Receber"),
                              QStringLiteral("Quantidade Recebida"), QStringLiteral("Sequencia")});
    DBGrid1->setModel(DS_MainTable);
    DS_MainTable->attachView(DBGrid1);
    DBGrid1->setItemDelegate(new RecebimentoGridDelegate(DBGrid1, DS_MainTable));
    AjusteColunas::instalar(DBGrid1);
    // The handler needs the clicked column from the signal, so guard is called inside the lambda.
    connect(DS_MainTable, &DatasetModel::titleClicked, this,
            [this](int column, const QString&) { guard([&] { DBGrid1TitleClick(column); }); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { B_AlteraClick(); });

    Q_Empresa = new Dataset(this);
    Q_Empresa->setName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setCachedUpdates(false);
    Q_Empresa->setSqlLines(empresaSql());
    Q_Empresa->setKeyFields(QStringLiteral("id_linha_producao"));
    FieldDef campoOrdem;
    campoOrdem.name = QStringLiteral("campo_ordem");
    campoOrdem.kind = FieldKind::Integer;
    Q_Empresa->defineField(campoOrdem);

    // Both totals queries have the same shape: three numeric sums in their first three lines.
    const auto totalsDataset = [this](const QString& name, const QStringList& sql) {
        auto* dataset = new Dataset(this);
        dataset->setName(name);
        dataset->setCachedUpdates(false);
        dataset->setSqlLines(sql);
        for (int i = 0; i < 3; ++i) {
            FieldDef def;
            // Takes the text between the first pair of double quotes: the line ending in "Total
            // Vaca a Receber" gives the field name Total Vaca a Receber. showTotals looks the
            // fields up under these same names.
            def.name = sql[i].section(QLatin1Char('"'), 1, 1);
            def.kind = FieldKind::Float;
            dataset->defineField(def);
        }
        return dataset;
    };
    Q_TotalAReceber = totalsDataset(QStringLiteral("Q_TotalAReceber"), totalAReceberSql());
    Q_TotalRecebidas = totalsDataset(QStringLiteral("Q_TotalRecebidas"), totalRecebidasSql());

    // activated fires on the user's choice and not on setCurrentIndex, so selectLine does not
    // start a search; choosing the line already shown does search again.
    connectGuarded(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    // textChanged also fires when code sets the text, hence the filling_ test in the handler.
    connectGuarded(AdrockDateTimeEdit1, &QLineEdit::textChanged, this,
                   [this] { AdrockDateTimeEdit1Change(); });

    // FormCreate: the order detail lives as long as the list.
    detalhe_ = new TF_RecebimentoGadoDetalhe(this);
    F_RecebimentoGadoDetalhe = detalhe_;
}

TF_RecebimentoGado::~TF_RecebimentoGado() {
    // FormDestroy: the list's query is closed, then the detail form released.
    MainTable->close();
    // Deleted here, while this form is still whole, rather than later with the remaining children.
    // Deleting a child also takes it out of its parent's list, so it is not destroyed twice.
    delete detalhe_;
    if (F_RecebimentoGadoDetalhe == detalhe_)
        F_RecebimentoGadoDetalhe = nullptr;
    // A list created after this one may have taken over the global pointer, which must then
    // survive.
    if (F_RecebimentoGado == this)
        F_RecebimentoGado = nullptr;
}

// Gives an invalid date unless day, month and a four-digit year are all there and exist in the
// calendar: "31/02/2024" is invalid, as is the empty field. Callers test isValid().
QDate TF_RecebimentoGado::dataAbate() const {
    return QDate::fromString(AdrockDateTimeEdit1->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Changes the edit's text and so triggers a search, unless the caller raises filling_ first as
// FormShow does.
void TF_RecebimentoGado::setDataAbate(const QDate& date) {
    AdrockDateTimeEdit1->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

// Two settings can turn the user away. The first is tested before anything is read, the second
// only after the list has been loaded. In between, the lines are filled, the date is set and one
// search runs.
void TF_RecebimentoGado::FormShow() {
    TF_EntryGrid5::FormShow();
    if (BuscaConfig(QStringLiteral("LOTES_ABATE_MANUAL_RESERVADOS")).toInt() == 1) {
        messages().error(
            QStringLiteral("Operação não permitida! O sistema está configurado para utilizar lotes "
                           "reservados por pecuarista e "
                           "para isso é preciso utilizar o novo cadastro de Recebimentos de Animais!"));
        // Queued, so the form closes from the event loop once the show in progress has finished,
        // not in the middle of it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    fillLines();
    // Raised after fillLines, because selectLine leaves the flag false. Without it the date
    // assignment would run a search of its own just before the explicit one below.
    filling_ = true;
    // The proposal is tomorrow by the server's clock, so a wrong workstation date has no effect:
    // on 31/12 it proposes 01/01 of the next year.
    setDataAbate(DataHoraServidor().date().addDays(1));
    filling_ = false;
    B_LocalizaClick();
    // After the first search, the station's record once more, without the company's fallback.
    parametroPeriferico = CarregarParametrizacaoPeriferico(codigoEmpresaLinha(), NomeEstacao());
    if (BuscaConfig(QStringLiteral("UTILIZA_ORDEM_RECEBIMENTO")).toInt() == 1) {
        messages().error(QStringLiteral("Atenção! Para utilizar esta tela é necessario que o parametro ") +
                         QStringLiteral("\"Utiliza Ordem Recebimento\"") +
                         QStringLiteral(" nas Configurações do Sistema seja igual a zero") +
                         QStringLiteral("\"") + QStringLiteral("!"));
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Rereads the lines and adds one combo item per record, in record order. That makes the combo's
// index equal to the dataset's row, which selectLine relies on; skipping or sorting items here
// would pair a line with another line's company.
void TF_RecebimentoGado::fillLines() {
    Q_Empresa->close();
    Q_Empresa->open();
    filling_ = true;
    DBLookupComboBox1->clear();
    for (int row = 0; row < Q_Empresa->recordCount(); ++row) {
        const int id = Q_Empresa->fieldIndex(QStringLiteral("id_linha_producao"));
        const int descricao = Q_Empresa->fieldIndex(QStringLiteral("descricao"));
        DBLookupComboBox1->addItem(Q_Empresa->value(row, descricao).toString(), Q_Empresa->value(row, id));
    }
    filling_ = false;
    // -1 leaves the combo without a choice when the user has no line, and B_LocalizaClick then
    // searches with a null line.
    selectLine(Q_Empresa->isEmpty() ? -1 : 0);
}

// Moves combo and dataset together, so that codigoEmpresaLinha answers for the line on screen. It
// ends with filling_ false whatever it was before, so a caller that needs the flag must raise it
// after this call. With -1 the dataset is not moved.
void TF_RecebimentoGado::selectLine(int index) {
    filling_ = true;
    DBLookupComboBox1->setCurrentIndex(index);
    filling_ = false;
    if (index >= 0)
        Q_Empresa->moveTo(index);
}

// The combo has already changed by now; selectLine is called to bring Q_Empresa to the same record
// before the search, which ends by reading the company from it.
void TF_RecebimentoGado::DBLookupComboBox1Click() {
    selectLine(DBLookupComboBox1->currentIndex());
    B_LocalizaClick();
}

void TF_RecebimentoGado::AdrockDateTimeEdit1Change() {
    if (filling_)
        return;
    // The list is read again once the date typed is complete; a date half typed ("05/03/20")
    // is no date yet and would only empty the list under the user's fingers.
    if (AdrockDateTimeEdit1->text().trimmed().size() > 7 && dataAbate().isValid())
        B_LocalizaClick();
}

// The one place where the list is read. All three queries are closed before any is opened, so rows
// or totals of two different searches never stand side by side.
void TF_RecebimentoGado::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    const QVariant line = DBLookupComboBox1->currentIndex() >= 0
                              ? QVariant(DBLookupComboBox1->currentData().toDouble())
                              : nullDouble();
    const QDate date = dataAbate();
    // An incomplete or impossible date is bound as a null date, which matches no order.
    const QVariant slaughter = date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
    // The totals of the previous search never stay on screen: they are cleared first and
    // filled from whatever was read, also when a query fails half-way.
    for (Dataset* dataset : {MainTable, Q_TotalAReceber, Q_TotalRecebidas})
        dataset->close();
    showTotals();
    // Runs on every way out, an exception from open() included. If the orders and the first total
    // open but the second total fails, the "A Receber" column is filled while the received and
    // difference columns stay blank.
    const auto refill = qScopeGuard([this] { showTotals(); });
    for (Dataset* dataset : {MainTable, Q_TotalAReceber, Q_TotalRecebidas}) {
        dataset->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), line);
        dataset->setParam(QStringLiteral("DATA_ABATE"), slaughter);
        dataset->open();
    }
    // Reached only when all three queries have opened; after a failure parametroPeriferico is left
    // as it was.
    CarregarParametrosBalanca();
}

// Works from the state of the two totals queries alone, so it can be called at any moment:
// B_LocalizaClick calls it with both closed to blank the panel and again at the end to fill it.
void TF_RecebimentoGado::showTotals() {
    // A total whose query is not open shows nothing (not a zero that was never read).
    const auto value = [](Dataset* dataset, const QString& name) {
        // The 0.0 for a closed query only keeps the subtractions below defined; texto prevents it
        // from being displayed.
        return dataset->active() && !dataset->isEmpty() ? dataset->fieldByName(name).asFloat() : 0.0;
    };
    const bool aReceber = Q_TotalAReceber->active();
    const bool recebidas = Q_TotalRecebidas->active();
    const auto texto = [](bool lido, double numero) {
        return lido ? numeroSimples(numero) : QString();
    };
    const double boiAReceber = value(Q_TotalAReceber, QStringLiteral("Total Boi a Receber"));
    const double vacaAReceber = value(Q_TotalAReceber, QStringLiteral("Total Vaca a Receber"));
    const double geralAReceber = value(Q_TotalAReceber, QStringLiteral("Total Geral a Receber"));
    const double boiRecebido = value(Q_TotalRecebidas, QStringLiteral("Total Boi Recebido"));
    const double vacaRecebido = value(Q_TotalRecebidas, QStringLiteral("Total Vaca Recebido"));
    const double geralRecebido = value(Q_TotalRecebidas, QStringLiteral("Total Geral Recebido"));
    LabelBoiAReceber->setText(texto(aReceber, boiAReceber));
    LabelVacaAReceber->setText(texto(aReceber, vacaAReceber));
    LabelGeralAReceber->setText(texto(aReceber, geralAReceber));
    LabelBoiRecebido->setText(texto(recebidas, boiRecebido));
    LabelVacaRecebido->setText(texto(recebidas, vacaRecebido));
    LabelGeralRecebido->setText(texto(recebidas, geralRecebido));
    // A difference needs both queries. Ordered 120 and received 115 shows "5"; when more arrive
    // than were ordered it is negative, as 100 and 103 give "-3".
    Label11->setText(texto(aReceber && recebidas, boiAReceber - boiRecebido));
    Label12->setText(texto(aReceber && recebidas, vacaAReceber - vacaRecebido));
    Label13->setText(texto(aReceber && recebidas, geralAReceber - geralRecebido));
}

// Applies formats and titles anew after each opening of the list. Fields that are missing are
// skipped.
void TF_RecebimentoGado::MainTableAfterOpen() {
    TF_EntryGrid5::MainTableAfterOpen();
    for (const char* name : {"Valor Total", "Valor Total Geral"}) {
        if (Field* field = MainTable->findField(QString::fromUtf8(name)))
            field->setDisplayFormat(QStringLiteral("##,###,##0.00"));
    }
    // In the order of the columns set in the constructor: the titles are matched by position, not
    // by name.
    const QStringList titles{QStringLiteral("Ordem Compra"),      QStringLiteral("Data"),
                             QStringLiteral("Assessor Pecuário"), QStringLiteral("Pecuarista"),
                             QStringLiteral("Observação"),        QStringLiteral("Qtde Receber"),
                             QStringLiteral("Qtde Recebida"),     QStringLiteral("Seq Abate")};
    for (int column = 0; column < titles.size(); ++column) {
        if (Field* field = DS_MainTable->fieldAt(column))
            field->setDisplayLabel(titles[column]);
    }
}

void TF_RecebimentoGado::DBGrid1TitleClick(int column) {
    CliqueTitulo(DBGrid1, column);
}

// Reached from the button, the menu and a double click on the grid. With no order in the list it
// stops before the detail is shown.
void TF_RecebimentoGado::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    // The detail receives the list's own dataset, not a copy, so it sees the record selected here.
    // The list must stay open while the detail is shown and is only reread after ShowModal
    // returns.
    detalhe_->MainTable = MainTable;
    detalhe_->ShowModal();
    B_LocalizaClick();
}

// The captions are set after the base has run, so "&Detalhe" prevails over whatever the base
// assigns to these two commands.
void TF_RecebimentoGado::retranslate() {
    TF_EntryGrid5::retranslate();
    B_Altera->setText(QStringLiteral("&Detalhe"));
    Altera1->setText(QStringLiteral("&Detalhe"));
}

// Grid is assigned before the base's print routine starts, so that it finds this form's grid
// there.
void TF_RecebimentoGado::B_PrintClick() {
    Grid = DBGrid1;
    TF_EntryGrid5::B_PrintClick();
}

// Company of Q_Empresa's current record, which selectLine keeps on the chosen line; 0 when the
// lines are not open or there are none.
int TF_RecebimentoGado::codigoEmpresaLinha() const {
    return Q_Empresa->active() && !Q_Empresa->isEmpty()
               ? static_cast<int>(Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger())
               : 0;
}

// Runs at the end of each search, since another line may belong to another company. FormShow
// overwrites the result once after the first search, so that assignment has to stay behind the
// B_LocalizaClick call.
void TF_RecebimentoGado::CarregarParametrosBalanca() {
    // The station's scale record for the company of the chosen line, with the company's
    // scale model when the station is not set up.
    parametroPeriferico = CarregarParametrizacaoPerifericoRecebimento(codigoEmpresaLinha());
}

} // namespace zelta
