// The order receiving detail: its datasets, the open/closed and settled states, the three
// tabs with their buttons and totals, and the weighing ticket.  The rules of a receiving
// live in U_RecebimentoGadoDetalheRegras.cpp, the close and reopen in
// U_RecebimentoGadoDetalheFechamento.cpp; the dialogs plug in through DialogosDetalhe.h.
#include "U_RecebimentoGadoDetalhe.h"

#include "DialogosDetalhe.h"
#include "Ticket.h"
#include "U_RecebimentoGado.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/AjusteColunas.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/UpdateSql.h"
#include "integration/CorvantaApi.h"
#include "invoices/INotaFiscalProdutor.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace zelta {

// Runs the work on one purchase order: its truck weighings, receivings and producer invoices. The
// constructor builds the datasets, then the widgets bound to them, then the API client; FormShow
// later binds the order current in MainTable and opens everything. Opening Q_Recebimento decides,
// through its AfterOpen, whether the buttons stand as open or closed, and acertoEncerrado_
// overrides that with a read-only screen. The click handlers get a dialog from a factory, let it
// change the record, then re-read the totals, also when the dialog throws. One instance serves one
// order after another, so FormShow must undo what the last order left.
TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe = nullptr;

namespace {

// These captions are also the open/closed state: FormShow compares the text of B_FecharRecebimento
// with kFechar to learn whether the receiving is open. Set the button's text from these two
// constants only, or that test goes wrong.
const QString kFechar = QStringLiteral("&Fechar");
const QString kReabrir = QStringLiteral("&Reabrir");

// Decodes literals as UTF-8, so accented captions and column aliases such as "Número Recebimento"
// keep their letters. Read as Latin-1, each accented letter would become two characters and a
// field lookup by that name would not match. QLatin1String is therefore used in this code for
// plain ASCII names.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Declares a field's kind, format and label before the dataset is opened. Callers pass
// FieldKind::Unknown where they only want to set a label or a format, as for "KM Recebimento".
void define(Dataset* dataset, const char* name, FieldKind kind, const char* displayFormat = "",
            const char* label = "") {
    FieldDef def;
    def.name = s(name);
    def.kind = kind;
    def.displayFormat = s(displayFormat);
    def.displayLabel = s(label);
    dataset->defineField(def);
}

// Builds a browse-only grid. One whole row is selected at a time because the handlers act on the
// dataset's current record, and cell editing is off because changes go through the dialogs.
QTableView* grid(QWidget* parent, const QString& name) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// The size is a minimum, not a constant one, so a longer caption such as "Imprimir &Ticket" can
// widen its button.
QToolButton* tabButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(80, 26);
    return button;
}

// An empty name is accepted: totalsPanel passes none, and criarTela names those labels once all of
// them exist.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

/// A totals panel: captions over values, left to right.
QWidget* totalsPanel(QWidget* parent, const QString& name, const QList<QPair<QString, QLabel**>>& cells) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 4, 0, 0);
    int column = 0;
    // Each cell carries the address of a label pointer of the form. The label is created here and
    // its pointer written through that address, so the caller's pointers are usable only after
    // this function has returned.
    for (const auto& [caption, target] : cells) {
        auto* label = new QLabel(caption, panel);
        layout->addWidget(label, 0, column);
        *target = valueLabel(panel, QString());
        layout->addWidget(*target, 1, column);
        ++column;
    }
    // After the loop column is one past the last cell, so an empty column takes the spare width
    // and the values stay together at the left. With five cells, columns 0 to 4 are filled and
    // column 5 stretches.
    layout->setColumnStretch(column, 1);
    return panel;
}

} // namespace

// --- statements ------------------------------------------------------------------------

QStringList TF_RecebimentoGadoDetalhe::recebimentoSql() {
    // The select is wrapped as X so that a clause placed after the marker lines can name the
    // quoted aliases; SQL does not accept an alias in the WHERE of its own select. The left joins
    // keep a receiving listed when its property, city, carrier or vehicle is missing. "Cabeças" is
    // null for a receiving without items. ID_RECEBIMENTO_PRINCIPAL repeats the order's lowest
    // number on each row: receivings 101 and 102 both carry 101.
    return {
        s("SELECT X.*"),
        s("  FROM (SELECT R.ID_RECEBIMENTO_GADO \"Número Recebimento\","),
        s("               P.NOME \"Pecuarista\","),
        s("               P.CODIGO_ENTIDADE \"Código Pecuarista\","),
        s("               PR.DESCRICAO \"Propriedade Rural\","),
        s("               R.ID_PROPRIEDADE_RURAL \"Código Propriedade Rural\","),
        s("               C.DESCRICAO \"Cidade\","),
        s("               C.UF \"UF\","),
        s("               R.CONFERENTE \"Conferente\","),
        s("               R.DATA_EMISSAO \"Data Emissão\","),
        s("               R.ID_ORDEM_COMPRA_GADO \"Número Ordem\","),
        s("               R.ID_ENTIDADE_PROPRIETARIO,"),
        s("               R.OBSERVACAO \"Observação\","),
        s("               SUBSTR(R.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA,"),
        s("               R.ID_PESAGEM_GADO \"Código Pesagem Gado\","),
        s("               R.TEMPO_VIAGEM,"),
        s("               R.TEMPO_VIAGEM TEMPO,"),
        s("               R.MEIO_TRANSPORTE,"),
        s("               R.PECUARISTA_PRINCIPAL,"),
        s("               R.SEQUENCIAL_TRANSPORTADORA \"Transportadora\","),
        s("               T.RAZAO_SOCIAL \"Razão Social\","),
        s("               R.KM_RECEBIMENTO \"KM Recebimento\","),
        s("               R.KM_NEGOCIADO \"KM Negociado\","),
        s("               R.DATA_EMBARQUE \"Data Embarque\","),
        s("               R.DATA_CHEGADA \"Chegada\","),
        s("               R.MOTORISTA \"Motorista\","),
        s("               R.CODIGO_MOTORISTA,"),
        s("               R.PLACA_CAMINHAO \"Placa\","),
        s("               R.UF_PLACA \"UF Placa\","),
        s("               R.MINUTA \"Minuta\","),
        s("               R.CODIGO_TIPO_FROTA \"Codigo Frota\","),
        s("               F.DESCRICAO \"Descrição Frota\","),
        s("               P_OC.CODIGO_ENTIDADE CODIGO_PECUARISTA_OC,"),
        s("               P_OC.NOME nome_pecuraista_oc,"),
        s("               O.ID_PROPRIEDADE_RURAL ID_PROPRIEDADE_RURAL_OC,"),
        s("               PR_OC.DESCRICAO descricao_propriedade_oc,"),
        s("               (SELECT SUM(I.QUANTIDADE)"),
        s("                  FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I"),
        s("                 WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO) \"Cabeças\","),
        s("               R.ID_RECEBIMENTO_GADO_ASSINATURA,"),
        s("               R.EQUIPAMENTO_CODIGO,"),
        s("               EQ.CARIMBO_RECEPCAO,"),
        s("               R.DATA_FECHAMENTO,"),
        s("               R.USUARIO_FECHAMENTO,"),
        s("               MIN(R.ID_RECEBIMENTO_GADO) OVER () ID_RECEBIMENTO_PRINCIPAL,"),
        s("               O.ID_PROPRIEDADE_RURAL_RECEB,"),
        s("               O.ID_ENTIDADE_PROPRIETARIO_RECEB,"),
        s("               P_RECEB.CODIGO_ENTIDADE CODIGO_PECUARISTA_RECEB"),
        s("          FROM ZELTA_PEC.RECEBIMENTO_GADO R"),
        s("          JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO"),
        s("          LEFT JOIN ZELTA_VEN.ENTIDADE P ON P.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO"),
        s("          LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
          "R.ID_PROPRIEDADE_RURAL"),
        s("          LEFT JOIN ZELTA_FIN.CEP CE ON CE.CEP = PR.CEP"),
        s("          LEFT JOIN ZELTA_FIN.CIDADE C ON C.ID_CIDADE = CE.CODIGO_CIDADE"),
        s("          LEFT JOIN ZELTA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = "
          "R.SEQUENCIAL_TRANSPORTADORA"),
        s("          LEFT JOIN ZELTA_FRO.TIPO_FROTA F ON F.CODIGO_TIPO = R.CODIGO_TIPO_FROTA"),
        s("          LEFT JOIN ZELTA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO"),
        s("          LEFT JOIN ZELTA_VEN.ENTIDADE P_OC ON P_OC.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
        s("          LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR_OC ON PR_OC.ID_PROPRIEDADE_RURAL = "
          "O.ID_PROPRIEDADE_RURAL"),
        s("          LEFT JOIN ZELTA_VEN.ENTIDADE P_RECEB ON P_RECEB.ID_ENTIDADE = "
          "O.ID_ENTIDADE_PROPRIETARIO_RECEB"),
        s("         WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA) X"),
        s("/* Clausula WHERE */"),
        s("/* Clausula ORDER BY */"),
        s("ORDER BY \"Número Recebimento\""),
    };
}

// Lists the weighings of an order, or just one of them. With ID_PESAGEM_GADO at 0 the CASE
// compares the key with itself and each weighing of the order passes; with 57 only weighing 57
// does.
QStringList TF_RecebimentoGadoDetalhe::pesagemSql() {
    // DATA_PESO_BRUTO and DATA_TARA are each selected twice, so that the "Horário" copies can
    // carry an hour format while the "Data" ones remain the fields that are stored.
    return {
        s("SELECT P.ID_PESAGEM_GADO,"),
        s("       P.ID_ORDEM_COMPRA_GADO,"),
        s("       P.PLACA_CAMINHAO \"Placa\","),
        s("       P.UF_PLACA \"UF Placa\","),
        s("       P.KM_RODADO \"Km Rodado\","),
        s("       P.DATA_EMBARQUE \"Data Embarque\","),
        s("       P.DATA_CHEGADA \"Data Chegada\","),
        s("       P.MOTORISTA \"Motorista\","),
        s("       P.QUANTIDADE_BOVINO \"Quantidade Bovino\","),
        s("       P.PESO_BRUTO \"Peso Bruto\","),
        s("       P.DATA_PESO_BRUTO \"Data Peso Bruto\","),
        s("       P.DATA_PESO_BRUTO \"Horário Peso Bruto\","),
        s("       P.PESO_LIQUIDO \"Peso Líquido\","),
        s("       P.DATA \"Data\","),
        s("       P.OBSERVACAO \"Observação\","),
        s("       P.BALANCEIRO \"Balanceiro\","),
        s("       P.TARA \"Tara\","),
        s("       P.DATA_TARA \"Data Tara\","),
        s("       P.DATA_TARA \"Horário Tara\","),
        s("       P.ID_PROPRIEDADE_RURAL id_propriedade_rural,"),
        s("       SUBSTR(P.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA"),
        s("  FROM ZELTA_PEC.PESAGEM_GADO P"),
        s(" WHERE P.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        s("   AND P.ID_PESAGEM_GADO = CASE WHEN :ID_PESAGEM_GADO = 0 THEN P.ID_PESAGEM_GADO ELSE "
          ":ID_PESAGEM_GADO END"),
        s(" ORDER BY P.ID_PESAGEM_GADO"),
    };
}

// Lists the order's producer invoices. Their related names come by left joins, so an invoice stays
// in the list when its producer, property, operation or stamp control has no match.
QStringList TF_RecebimentoGadoDetalhe::notaFiscalSql() {
    // Wrapped as X for the same reason as recebimentoSql: clauses after the markers can use the
    // aliases. The CASE for DESCRICAO_MODELO_DOCUMENTO has no ELSE, so a model other than 1 or 4
    // gives a null description.
    return {
        s("SELECT X.*"),
        s("  FROM (SELECT N.ID_NOTA_FISCAL_PRODUTOR,"),
        s("               N.CODIGO_NATUREZA_OPERACAO \"Código Natureza Operação\","),
        s("               NO.NOME \"Descrição Natureza Operação\","),
        s("               N.ID_ORDEM_COMPRA_GADO,"),
        s("               N.ID_PROPRIEDADE_RURAL,"),
        s("               N.ID_ENTIDADE,"),
        s("               E.CODIGO_ENTIDADE \"Código Pecuarista\","),
        s("               E.NOME \"Pecuarista\","),
        s("               PR.DESCRICAO \"Propriedade Rural\","),
        s("               N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número Nota Fiscal\","),
        s("               N.DATA_EMISSAO \"Data Emissão\","),
        s("               N.DATA_ENTRADA \"Data Entrada\","),
        s("               N.VALOR_ICMS \"Valor Icms\","),
        s("               N.ALIQUOTA_ICMS \"Alíquota ICMS\","),
        s("               N.VALOR_TOTAL \"Valor Total\","),
        s("               N.SERIE \"Serie Nota Fiscal\","),
        s("               N.BASE_CALCULO_ICMS,"),
        s("               N.MODELO_DOCUMENTO_FISCAL,"),
        s("               CASE N.MODELO_DOCUMENTO_FISCAL WHEN 1 THEN '1 - Nota Fiscal Avulsa'"),
        s("                                              WHEN 4 THEN '4 - Nota Fiscal de Produtor' END "
          "DESCRICAO_MODELO_DOCUMENTO,"),
        s("               N.ESPECIE,"),
        s("               N.CHAVE_ACESSO,"),
        s("               N.VALOR_ICMS_FRETE_REC_ORIGEM,"),
        s("               N.ID_CONTROLE_TIMBRADO,"),
        s("               CT.NUMERO_TIMBRADO,"),
        s("               CT.DATA_VALIDADE,"),
        s("               N.FORMA_PAGAMENTO"),
        s("          FROM ZELTA_PEC.NOTA_FISCAL_PRODUTOR N"),
        s("          LEFT JOIN ZELTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE"),
        s("          LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
          "N.ID_PROPRIEDADE_RURAL"),
        s("          LEFT JOIN ZELTA_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = "
          "N.CODIGO_NATUREZA_OPERACAO"),
        s("          LEFT JOIN ZELTA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = "
          "N.ID_CONTROLE_TIMBRADO"),
        s("         WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) X"),
        s("/* Clausula WHERE */"),
        s("/* Clausula ORDER BY */"),
        s("ORDER BY \"Número Nota Fiscal\""),
    };
}

// Each weighing and each item is counted once: the heads come from the items of the
// order's receivings, the weight from the order's weighings, in two separate selects.
QStringList TF_RecebimentoGadoDetalhe::totalRecebimentoSql() {
    // Joined in one select, a weighing of 9,000 would count three times, as 27,000, for an order
    // with three items. Both subselects aggregate without GROUP BY, so each gives exactly one row
    // and the cross join does too, with zeros for an empty order. The CASE avoids a division by
    // zero; 9,050 over 21 heads is 430.95 and becomes 431. TOTAL_GERAL also counts heads whose
    // SEXO is neither M nor F, so it can exceed the sum of the two.
    return {
        s("SELECT T.TOTAL_BOI, T.TOTAL_VACA, T.TOTAL_GERAL, W.PESO_TOTAL,"),
        s("       CASE WHEN T.TOTAL_GERAL > 0 THEN ROUND(W.PESO_TOTAL * 1.0 / T.TOTAL_GERAL, 0) ELSE 0 END "
          "MEDIA"),
        s("  FROM (SELECT COALESCE(SUM(CASE WHEN E.SEXO = 'M' THEN I.QUANTIDADE ELSE 0 END), 0) TOTAL_BOI,"),
        s("               COALESCE(SUM(CASE WHEN E.SEXO = 'F' THEN I.QUANTIDADE ELSE 0 END), 0) TOTAL_VACA,"),
        s("               COALESCE(SUM(I.QUANTIDADE), 0) TOTAL_GERAL"),
        s("          FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I"),
        s("          JOIN ZELTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        s("          JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        s("         WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) T"),
        s(" CROSS JOIN (SELECT COALESCE(SUM(PG.PESO_LIQUIDO), 0) PESO_TOTAL"),
        s("               FROM ZELTA_PEC.PESAGEM_GADO PG"),
        s("              WHERE PG.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) W"),
    };
}

// Invoices that have items, each once, with their items' heads by sex.
QStringList TF_RecebimentoGadoDetalhe::totalNotaSql() {
    // The items are summed per invoice before the join so that VALOR_TOTAL is added once. An
    // invoice of 10,000 with three items joined directly would add 30,000. The inner join leaves
    // an invoice without items out of the count and out of the value as well as out of the heads.
    return {
        s("SELECT COUNT(*) \"Total Nota\","),
        s("       COALESCE(SUM(IT.VACA), 0) \"Total Vaca\","),
        s("       COALESCE(SUM(IT.BOI), 0) \"Total Boi\","),
        s("       COALESCE(SUM(N.VALOR_TOTAL), 0) \"Valor Total Geral\""),
        s("  FROM ZELTA_PEC.NOTA_FISCAL_PRODUTOR N"),
        s("  JOIN (SELECT I.ID_NOTA_FISCAL_PRODUTOR,"),
        s("               SUM(CASE WHEN E.SEXO = 'F' THEN I.QUANTIDADE ELSE 0 END) VACA,"),
        s("               SUM(CASE WHEN E.SEXO = 'M' THEN I.QUANTIDADE ELSE 0 END) BOI"),
        s("          FROM ZELTA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I"),
        s("          JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        s("         GROUP BY I.ID_NOTA_FISCAL_PRODUTOR) IT ON IT.ID_NOTA_FISCAL_PRODUTOR = "
          "N.ID_NOTA_FISCAL_PRODUTOR"),
        s(" WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// --- creation ----------------------------------------------------------------------------

TF_RecebimentoGadoDetalhe::TF_RecebimentoGadoDetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhe"));
    setWindowTitle(s("Detalhes do Recebimento de Gado"));
    // The order matters: criarTela attaches the DatasetModel objects made by criarDatasets to the
    // grids, so the datasets have to exist first.
    criarDatasets();
    criarTela();
    FormCreate();
}

TF_RecebimentoGadoDetalhe::~TF_RecebimentoGadoDetalhe() {
    FormDestroy();
}

// Gives each dataset its statement, field declarations and starting parameters, then hooks the
// events and creates the models. Nothing is opened here, since no order is known yet; FormShow
// binds the real values.
void TF_RecebimentoGadoDetalhe::criarDatasets() {
    auto dataset = [this](const char* name, const QStringList& sql) {
        auto* d = new Dataset(this);
        d->setName(QLatin1String(name));
        d->setSqlLines(sql);
        return d;
    };

    Q_Recebimento = dataset("Q_Recebimento", recebimentoSql());
    Q_Recebimento->setKeyFields(s("Número Recebimento"));
    // The update and the delete find the row by the OLD_ parameter, the insert by the plain one.
    // CONFERENTE, the order number and ID_RECEBIMENTO_GADO_ASSINATURA are written by the insert
    // alone. An empty "KM Negociado" is stored as 0 by both. None of these statements writes
    // DATA_FECHAMENTO or USUARIO_FECHAMENTO, so posting a receiving does not itself close or
    // reopen it.
    updRecebimento_ = std::make_unique<UpdateSql>(
        s("UPDATE ZELTA_PEC.RECEBIMENTO_GADO SET DATA_EMISSAO = :\"Data Emissão\", "
          "ID_PROPRIEDADE_RURAL = :\"Código Propriedade Rural\", ID_ENTIDADE_PROPRIETARIO = "
          ":ID_ENTIDADE_PROPRIETARIO, OBSERVACAO = :\"Observação\", ID_PESAGEM_GADO = :\"Código Pesagem "
          "Gado\", "
          "TEMPO_VIAGEM = :TEMPO_VIAGEM, MEIO_TRANSPORTE = :MEIO_TRANSPORTE, PECUARISTA_PRINCIPAL = "
          ":PECUARISTA_PRINCIPAL, SEQUENCIAL_TRANSPORTADORA = :\"Transportadora\", DATA_EMBARQUE = :\"Data "
          "Embarque\", MOTORISTA = :\"Motorista\", KM_RECEBIMENTO = :\"KM Recebimento\", KM_NEGOCIADO = "
          "COALESCE(:\"KM Negociado\", 0.0), DATA_CHEGADA = :\"Chegada\", PLACA_CAMINHAO = :\"Placa\", "
          "UF_PLACA = "
          ":\"UF Placa\", MINUTA = :\"Minuta\", CODIGO_TIPO_FROTA = :\"Codigo Frota\", CODIGO_MOTORISTA = "
          ":CODIGO_MOTORISTA, EQUIPAMENTO_CODIGO = :EQUIPAMENTO_CODIGO WHERE ID_RECEBIMENTO_GADO = "
          ":\"OLD_Número "
          "Recebimento\""),
        s("INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, CONFERENTE, DATA_EMISSAO, "
          "ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO, OBSERVACAO, "
          "ID_PESAGEM_GADO, "
          "TEMPO_VIAGEM, MEIO_TRANSPORTE, PECUARISTA_PRINCIPAL, SEQUENCIAL_TRANSPORTADORA, DATA_EMBARQUE, "
          "MOTORISTA, KM_RECEBIMENTO, KM_NEGOCIADO, DATA_CHEGADA, PLACA_CAMINHAO, UF_PLACA, MINUTA, "
          "CODIGO_TIPO_FROTA , CODIGO_MOTORISTA, ID_RECEBIMENTO_GADO_ASSINATURA, EQUIPAMENTO_CODIGO) VALUES "
          "(:\"Número Recebimento\", :\"Conferente\", :\"Data Emissão\", :\"Número Ordem\", :\"Código "
          "Propriedade Rural\", :ID_ENTIDADE_PROPRIETARIO, :\"Observação\", :\"Código Pesagem Gado\", "
          ":TEMPO_VIAGEM, :MEIO_TRANSPORTE, :PECUARISTA_PRINCIPAL, :\"Transportadora\", :\"Data Embarque\", "
          ":\"Motorista\", :\"KM Recebimento\", COALESCE(:\"KM Negociado\", 0.0), :\"Chegada\", :\"Placa\", "
          ":\"UF Placa\", :\"Minuta\", :\"Codigo Frota\", :CODIGO_MOTORISTA, "
          ":ID_RECEBIMENTO_GADO_ASSINATURA, "
          ":EQUIPAMENTO_CODIGO)"),
        s("DELETE FROM ZELTA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = :\"OLD_Número Recebimento\""));
    // Upd_Recebimento only borrows the object; updRecebimento_ owns it, so do not delete it
    // through this pointer.
    Upd_Recebimento = updRecebimento_.get();
    Q_Recebimento->setUpdateObject(Upd_Recebimento);
    define(Q_Recebimento, "Número Recebimento", FieldKind::Unknown, "", "Número");
    define(Q_Recebimento, "OBSERVACAO_MOSTRA", FieldKind::Text, "", "Observação");
    define(Q_Recebimento, "Cabeças", FieldKind::Float);
    define(Q_Recebimento, "ID_RECEBIMENTO_PRINCIPAL", FieldKind::Float);
    define(Q_Recebimento, "KM Recebimento", FieldKind::Unknown, "#,0");
    // Zero is also what idOrdemCompra returns when there is no current order. This dataset's
    // parameter is called ID_ORDEM_COMPRA, while the other order statements use
    // ID_ORDEM_COMPRA_GADO.
    Q_Recebimento->setParam(QStringLiteral("ID_ORDEM_COMPRA"), 0.0);

    Q_Pesagem = dataset("Q_Pesagem", pesagemSql());
    Q_Pesagem->setKeyFields(QStringLiteral("ID_PESAGEM_GADO"));
    // The two "Horário" columns appear in none of these statements: a changed time reaches the
    // table only through "Data Peso Bruto" and "Data Tara". The update does not move a weighing to
    // another order, as ID_ORDEM_COMPRA_GADO is set by the insert alone.
    updPesagem_ = std::make_unique<UpdateSql>(
        s("UPDATE ZELTA_PEC.PESAGEM_GADO SET Peso_Bruto = :\"Peso Bruto\", Peso_Liquido = :\"Peso Líquido\", "
          "Tara = :\"Tara\", Balanceiro = :\"Balanceiro\", Quantidade_Bovino = :\"Quantidade Bovino\", "
          "Data_Peso_Bruto = :\"Data Peso Bruto\", Data_Tara = :\"Data Tara\", Placa_Caminhao = :\"Placa\", "
          "UF_Placa = :\"UF Placa\", Km_Rodado = :\"Km Rodado\", Motorista = :\"Motorista\", Data_Embarque = "
          ":\"Data Embarque\", Data_Chegada = :\"Data Chegada\", Observacao = :\"Observação\" WHERE "
          "ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO"),
        s("INSERT INTO ZELTA_PEC.PESAGEM_GADO (Id_Pesagem_Gado, Id_Ordem_Compra_Gado, Peso_Bruto, "
          "Peso_Liquido, "
          "Tara, Balanceiro, Quantidade_Bovino, Data_Peso_Bruto, Data_Tara, Placa_Caminhao, UF_Placa, "
          "Km_Rodado, Motorista, Data_Embarque, Data_Chegada, Observacao) VALUES (:ID_PESAGEM_GADO, "
          ":ID_ORDEM_COMPRA_GADO, :\"Peso Bruto\", :\"Peso Líquido\", :\"Tara\", :\"Balanceiro\", "
          ":\"Quantidade "
          "Bovino\", :\"Data Peso Bruto\", :\"Data Tara\", :\"Placa\", :\"UF Placa\", :\"Km Rodado\", "
          ":\"Motorista\", :\"Data Embarque\", :\"Data Chegada\", :\"Observação\")"),
        s("DELETE FROM ZELTA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO"));
    // Borrowed from updPesagem_, which keeps the ownership, as with Upd_Recebimento.
    UpdPesagem = updPesagem_.get();
    Q_Pesagem->setUpdateObject(UpdPesagem);
    define(Q_Pesagem, "Horário Peso Bruto", FieldKind::DateTime, "hh:nn");
    define(Q_Pesagem, "Horário Tara", FieldKind::DateTime, "hh:nn");
    define(Q_Pesagem, "OBSERVACAO_MOSTRA", FieldKind::Text, "", "Observação");
    Q_Pesagem->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 0.0);
    // Zero selects all weighings of the order; see the CASE in pesagemSql.
    Q_Pesagem->setParam(QStringLiteral("ID_PESAGEM_GADO"), 0.0);

    // This dataset gets no update object here because it only feeds the list. An invoice is
    // changed through the invoice form's own dataset in SpeedButton11Click, and this list is read
    // again afterwards.
    Q_NotaFiscal = dataset("Q_NotaFiscal", notaFiscalSql());
    Q_NotaFiscal->setKeyFields(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
    define(Q_NotaFiscal, "Número Nota Fiscal", FieldKind::Unknown, "", "Número");
    define(Q_NotaFiscal, "Valor Icms", FieldKind::Unknown, "", "Valor ICMS");
    define(Q_NotaFiscal, "DESCRICAO_MODELO_DOCUMENTO", FieldKind::Text);
    Q_NotaFiscal->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 0.0);

    Q_Total_Recebimento = dataset("Q_Total_Recebimento", totalRecebimentoSql());
    // mostrarTotais copies the fields' display text into labels, so the format given here is what
    // the clerk sees: heads and weights with grouped thousands and no decimals.
    for (const char* name : {"TOTAL_BOI", "TOTAL_VACA", "TOTAL_GERAL", "PESO_TOTAL", "MEDIA"})
        define(Q_Total_Recebimento, name, FieldKind::Float, "###,##0");
    Q_Total_Recebimento->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 0.0);

    Q_TotalNota = dataset("Q_TotalNota", totalNotaSql());
    for (const char* name : {"Total Nota", "Total Vaca", "Total Boi"})
        define(Q_TotalNota, name, FieldKind::Float, "###,##0");
    define(Q_TotalNota, "Valor Total Geral", FieldKind::Float, "###,###,##0.00");
    Q_TotalNota->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 0.0);

    // The settings of the chosen line's company. FormShow reads pesagem_recebimento from it to
    // decide whether the weighings tab is shown; a company without a row counts as not weighing
    // this way.
    Q_Parametro = dataset("Q_Parametro",
                          {s("SELECT balanca, pesagem_recebimento, itens_compra_automatico, "
                             "itens_recebido_automatico, pesagem_item_recebimento, tipo_lote_abate, "
                             "informar_veiculo_ponto1"),
                           s("  FROM zelta_pec.parametros"), s(" WHERE codigo_empresa = :codigo_empresa")});
    Q_Parametro->setParam(QStringLiteral("codigo_empresa"), 0);

    // Gives a row only when the order has a settlement that is closed and not cancelled. FormShow
    // tests just for the presence of a row, so the conditions must stay in the statement.
    Q_Consulta_Acerto = dataset("Q_Consulta_Acerto",
                                {s("SELECT a.encerrado FROM zelta_pec.acerto a WHERE a.id_ordem_compra_gado "
                                   "= :id_ordem_compra_gado AND encerrado = 1 AND cancelado <> 1")});
    Q_Consulta_Acerto->setParam(QStringLiteral("id_ordem_compra_gado"), 0.0);

    // The latest block record of a property: TIPO 'B' blocked.
    Q_VerificaSituacao =
        dataset("Q_VerificaSituacao",
                {s("SELECT H.TIPO, H.MOTIVO"), s("  FROM ZELTA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H"),
                 s(" WHERE H.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
                 s(" ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO DESC")});
    // Records of the same date are ordered by the higher ID_HISTORICO_BLOQUEIO, so the first row
    // is the latest one even after two changes on one day. A property that has no record gives no
    // row.
    Q_VerificaSituacao->setParam(QStringLiteral("ID_PROPRIEDADE_RURAL"), 0.0);

    // Holds the company's mask for document numbers. Q_NotaFiscalAfterOpen reads it, so it has to
    // be opened before Q_NotaFiscal.
    Q_NotaEntradaParametro = dataset(
        "Q_NotaEntradaParametro", {s("SELECT mascara_numero_documento FROM zelta_mat.nota_entrada_parametros "
                                     "WHERE codigo_empresa = :codigo_empresa")});
    Q_NotaEntradaParametro->setParam(QStringLiteral("codigo_empresa"), 0);

    Q_Transacao = dataset("Q_Transacao", {s("SELECT 1 FROM DUAL")});

    // Events.
    Q_Recebimento->afterOpen = [this](Dataset&) {
        // Hooked up before anything is opened, so the first open in FormShow already sets the
        // open/closed state of the buttons.
        Q_RecebimentoAfterOpen();
    };
    Q_Recebimento->afterInsert = [this](Dataset&) {
        Q_RecebimentoAfterInsert();
    };
    Q_Recebimento->beforePost = [this](Dataset&) {
        Q_RecebimentoBeforePost();
    };
    Q_Pesagem->afterOpen = [this](Dataset&) {
        Q_PesagemAfterOpen();
    };
    Q_Pesagem->afterInsert = [this](Dataset&) {
        Q_PesagemAfterInsert();
    };
    // Moving to another weighing can change whether there is a net weight to print, so the ticket
    // button is worked out again at each scroll.
    Q_Pesagem->afterScroll = [this](Dataset&) {
        Q_PesagemAfterScroll();
    };
    Q_NotaFiscal->afterOpen = [this](Dataset&) {
        Q_NotaFiscalAfterOpen();
    };
    // The totals' display formats are declared above and kept across opens.

    DS_Recebimento = new DatasetModel(*Q_Recebimento, this);
    DS_Recebimento->setObjectName(QStringLiteral("DS_Recebimento"));
    DS_Pesagem = new DatasetModel(*Q_Pesagem, this);
    DS_Pesagem->setObjectName(QStringLiteral("DS_Pesagem"));
    DS_NotaFiscal = new DatasetModel(*Q_NotaFiscal, this);
    DS_NotaFiscal->setObjectName(QStringLiteral("DS_NotaFiscal"));
}

// Builds the widgets and wires them once per instance; it reads no data. The texts of the header
// and totals are filled later by mostrarCabecalho and mostrarTotais, and the enabled states by
// FormShow.
void TF_RecebimentoGadoDetalhe::criarTela() {
    // Tool bar: B_Novo and B_Grava (and their menu items) are hidden and do nothing here;
    // B_FecharRecebimento sits before B_Sair.
    setSpeedButtonVisible(B_Novo, false);
    setSpeedButtonVisible(B_Grava, false);
    Novo1->setVisible(false);
    // Hiding alone is not relied on: a disabled QAction does not answer to its shortcut either.
    Novo1->setEnabled(false);
    Grava1->setVisible(false);
    Grava1->setEnabled(false);
    B_FecharRecebimento = new QToolButton(ToolBar1);
    B_FecharRecebimento->setObjectName(QStringLiteral("B_FecharRecebimento"));
    B_FecharRecebimento->setText(kFechar);
    B_FecharRecebimento->setToolTip(s("Fechar Recebimento Gado"));
    B_FecharRecebimento->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A constant size keeps the tool bar from shifting when the caption changes between "Fechar"
    // and "Reabrir".
    B_FecharRecebimento->setFixedSize(70, 26);
    B_FecharRecebimento->setAutoRaise(true);
    {
        QFont font = B_FecharRecebimento->font();
        font.setBold(true);
        B_FecharRecebimento->setFont(font);
    }
    // Looks for the separator by its object name. If the tool bar has none, before stays null and
    // the button is appended at the end instead, so the screen still gets its close button.
    QAction* before = nullptr;
    for (QAction* action : ToolBar1->actions())
        if (action->objectName() == QLatin1String("Template_Separator2"))
            before = action;
    QAction* fecharAction = before ? ToolBar1->insertWidget(before, B_FecharRecebimento)
                                   : ToolBar1->addWidget(B_FecharRecebimento);
    // Qt shows and hides a widget in a tool bar through the QAction that insertWidget or addWidget
    // returned, not through the widget. The action is kept as a property so that it can be reached
    // from the button.
    B_FecharRecebimento->setProperty("zeltaToolBarAction",
                                     QVariant::fromValue(static_cast<QObject*>(fecharAction)));
    // The handlers throw on purpose, for example Abort after a refusal, and Qt does not support
    // exceptions that leave a slot. Connect new handlers through connectGuarded too, not with a
    // plain connect.
    connectGuarded(B_FecharRecebimento, &QToolButton::clicked, this, [this] { B_FecharRecebimentoClick(); });

    // Header: the order as the list read it.
    Panel_Cabecalho = new QWidget(this);
    Panel_Cabecalho->setObjectName(QStringLiteral("Panel_Cabecalho"));
    auto* header = new QGridLayout(Panel_Cabecalho);
    header->setContentsMargins(4, 4, 4, 4);
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(2);
    // One header entry. The caption goes into column and the value into column + 1, over span
    // columns. "Pecuarista" at column 2 with span 3 has its value in columns 3 to 5, so the next
    // caption can start at 6.
    struct Cell {
        const char* caption;
        const char* field;
        int row;
        int column;
        int span;
    };
    // The second text of each entry is the field name looked up in MainTable. A name the order
    // list does not have raises no error; mostrarCabecalho leaves its value blank. Captions use
    // the even columns and values start on the odd ones, and two entries of a row must not
    // overlap.
    const Cell cells[] = {
        {"Número", "Número Ordem Compra", 0, 0, 1},
        {"Pecuarista", "Pecuarista", 0, 2, 3},
        {"Situação", "Descrição Situação", 0, 6, 1},
        {"Assessor Pecuário", "Assessor Pecuário", 1, 0, 1},
        {"Propriedade Rural", "Propriedade Rural", 1, 2, 3},
        {"Comprador", "Comprador", 1, 6, 1},
        {"Cidade", "Cidade", 2, 0, 1},
        {"UF", "UF", 2, 2, 1},
        {"KM Asfalto", "Distância Asfalto", 2, 4, 1},
        {"KM Terra", "Distância Terra", 2, 6, 1},
        {"KM Total", "Distância Total", 3, 0, 1},
        {"Abertura", "Data", 3, 2, 1},
        {"Aprovação", "Data Aprovação", 3, 4, 1},
        {"Usuário Aprovação", "Usuário Aprovação", 3, 6, 1},
        {"Fechamento", "Data Fechamento", 4, 2, 1},
        {"Usuário Fechamento", "Usuário Fechamento", 4, 6, 1},
    };
    for (const Cell& cell : cells) {
        auto* caption = new QLabel(s(cell.caption), Panel_Cabecalho);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(caption, cell.row, cell.column);
        auto* value = new QLabel(Panel_Cabecalho);
        // The object name is the field name without its spaces: "Número Ordem Compra" gives
        // "DBText_NúmeroOrdemCompra". The accents stay.
        value->setObjectName(QStringLiteral("DBText_") + s(cell.field).remove(QLatin1Char(' ')));
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        header->addWidget(value, cell.row, cell.column + 1, 1, cell.span);
        // The pair ties the label to its field. mostrarCabecalho walks this list to fill the
        // values and rotuloCabecalho searches it.
        cabecalho_.append({s(cell.field), value});
    }
    // Spare width goes to the columns where values start. The first gets two of the five shares
    // and columns 3, 5 and 7 one each, while the caption columns keep their own width.
    header->setColumnStretch(1, 2);
    for (int column : {3, 5, 7})
        header->setColumnStretch(column, 1);
    clientLayout()->addWidget(Panel_Cabecalho);

    // The pages are addressed by index elsewhere: FormShow selects 0 or 1 and PageControl1Change
    // tests for 0. Putting a page in front or changing their order means changing those places as
    // well.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    clientLayout()->addWidget(PageControl1, 1);

    // Page 0: truck weighings.
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto* layout = new QVBoxLayout(TabSheet1);
        auto* buttons = new QHBoxLayout;
        b_IncluiPesagem = tabButton(TabSheet1, QStringLiteral("b_IncluiPesagem"), s("Inclui"),
                                    s("Inclui Recebimento do Gado"));
        b_AlteraPesagem = tabButton(TabSheet1, QStringLiteral("b_AlteraPesagem"), s("Altera"),
                                    s("Altera Recebimento do Gado"));
        b_ExcluiPesagem = tabButton(TabSheet1, QStringLiteral("b_ExcluiPesagem"), s("Exclui"),
                                    s("Exclui Recebimento do Gado"));
        b_ImprimeTicket = tabButton(TabSheet1, QStringLiteral("b_ImprimeTicket"), s("Imprimir &Ticket"),
                                    s("Imprimir Ticket da Pesagem"));
        for (QToolButton* b : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem})
            buttons->addWidget(b);
        buttons->addSpacing(16);
        buttons->addWidget(b_ImprimeTicket);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        DBGrid1 = grid(TabSheet1, QStringLiteral("DBGrid1"));
        layout->addWidget(DBGrid1, 1);
    }
    PageControl1->addTab(TabSheet1, s("Pesagem"));

    // Page 1: receivings with their totals.
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto* layout = new QVBoxLayout(TabSheet2);
        auto* buttons = new QHBoxLayout;
        SpeedButton5 =
            tabButton(TabSheet2, QStringLiteral("SpeedButton5"), s("Adiciona"), s("Adiciona Recebimento"));
        SpeedButton6 =
            tabButton(TabSheet2, QStringLiteral("SpeedButton6"), s("Modifica"), s("Modifica Recebimento"));
        SpeedButton7 =
            tabButton(TabSheet2, QStringLiteral("SpeedButton7"), s("Exclui"), s("Exclui Recebimento"));
        for (QToolButton* b : {SpeedButton5, SpeedButton6, SpeedButton7})
            buttons->addWidget(b);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        // The grid numbers do not follow the pages: DBGrid3 lists the receivings on page 1 and
        // DBGrid2 the invoices on page 2.
        DBGrid3 = grid(TabSheet2, QStringLiteral("DBGrid3"));
        layout->addWidget(DBGrid3, 1);
        layout->addWidget(totalsPanel(TabSheet2, QStringLiteral("Panel_TotalRecebimento"),
                                      {{s("Machos"), &LabelTotalBoi},
                                       {s("Fêmeas"), &LabelTotalVaca},
                                       {s("Total"), &LabelTotalGeral},
                                       {s("Peso Total"), &LabelPesoTotal},
                                       {s("Média(Peso)"), &LabelMedia}}));
    }
    PageControl1->addTab(TabSheet2, s("Recebimento"));

    // Page 2: producer invoices with their totals.
    TabSheet3 = new QWidget(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    {
        auto* layout = new QVBoxLayout(TabSheet3);
        auto* buttons = new QHBoxLayout;
        SpeedButton11 =
            tabButton(TabSheet3, QStringLiteral("SpeedButton11"), s("Inclui"), s("Inclui Nota Fiscal "));
        SpeedButton1 =
            tabButton(TabSheet3, QStringLiteral("SpeedButton1"), s("Altera"), s("Altera Nota Fiscal"));
        SpeedButton13 =
            tabButton(TabSheet3, QStringLiteral("SpeedButton13"), s("Exclui"), s("Exclui Nota Fiscal"));
        for (QToolButton* b : {SpeedButton11, SpeedButton1, SpeedButton13})
            buttons->addWidget(b);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        DBGrid2 = grid(TabSheet3, QStringLiteral("DBGrid2"));
        layout->addWidget(DBGrid2, 1);
        layout->addWidget(totalsPanel(TabSheet3, QStringLiteral("Panel_TotalNota"),
                                      {{s("Notas Fiscais"), &LabelTotalNota},
                                       {s("Machos"), &LabelNotaBoi},
                                       {s("Fêmeas"), &LabelNotaVaca},
                                       {s("Valor Total"), &LabelValorTotalNota}}));
    }
    PageControl1->addTab(TabSheet3, s("Notas Fiscais"));

    // The array copies the pointers, so it must come after both totalsPanel calls, which create
    // the labels without a name. Built earlier, it would hold the null pointers the members had
    // before.
    const std::pair<QLabel*, const char*> totalNames[] = {{LabelTotalBoi, "LabelTotalBoi"},
                                                          {LabelTotalVaca, "LabelTotalVaca"},
                                                          {LabelTotalGeral, "LabelTotalGeral"},
                                                          {LabelPesoTotal, "LabelPesoTotal"},
                                                          {LabelMedia, "LabelMedia"},
                                                          {LabelTotalNota, "LabelTotalNota"},
                                                          {LabelNotaBoi, "LabelNotaBoi"},
                                                          {LabelNotaVaca, "LabelNotaVaca"},
                                                          {LabelValorTotalNota, "LabelValorTotalNota"}};
    for (const auto& [label, name] : totalNames)
        label->setObjectName(QLatin1String(name));

    // Grids: read-only, their columns and titles; title click re-sorts 2 and 3.
    DS_Pesagem->setColumns({s("Placa"), s("Km Rodado"), s("Data Embarque"), s("Data Chegada"), s("Motorista"),
                            s("Quantidade Bovino"), s("OBSERVACAO_MOSTRA")});
    DBGrid1->setModel(DS_Pesagem);
    DS_Pesagem->attachView(DBGrid1);
    DS_Recebimento->setColumns({s("Número Recebimento"), s("Pecuarista"), s("Propriedade Rural"), s("Cidade"),
                                s("UF"), s("Conferente"), s("Transportadora"), s("Razão Social"), s("Placa"),
                                s("Cabeças"), s("OBSERVACAO_MOSTRA")});
    DBGrid3->setModel(DS_Recebimento);
    DS_Recebimento->attachView(DBGrid3);
    DS_NotaFiscal->setColumns({s("Número Nota Fiscal"), s("Data Emissão"), s("Pecuarista"),
                               s("Propriedade Rural"), s("Valor Total"), s("Valor Icms")});
    DBGrid2->setModel(DS_NotaFiscal);
    DS_NotaFiscal->attachView(DBGrid2);
    // Columns sized to their titles and values within the grid, again at every open, until
    // the clerk resizes one by hand.
    for (QTableView* view : {DBGrid1, DBGrid3, DBGrid2})
        AjusteColunas::instalar(view);
    // The weighings grid is not wired for sorting. Its statement has no marker lines and a set
    // order by ID_PESAGEM_GADO, unlike the statements behind these two grids. The lambda calls
    // guard itself because this is a plain connect.
    connect(DS_Recebimento, &DatasetModel::titleClicked, this,
            [this](int column, const QString&) { guard([&] { CliqueTitulo(DBGrid3, column); }); });
    connect(DS_NotaFiscal, &DatasetModel::titleClicked, this,
            [this](int column, const QString&) { guard([&] { CliqueTitulo(DBGrid2, column); }); });

    // Buttons and double clicks.
    for (QToolButton* b : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem})
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { b_IncluiPesagemClick(b); });
    // A double click passes the grid as sender. It is neither the include nor the exclude button,
    // so the handler takes the path that changes the current weighing.
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { b_IncluiPesagemClick(DBGrid1); });
    connectGuarded(b_ImprimeTicket, &QToolButton::clicked, this, [this] { b_ImprimeTicketClick(); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connectGuarded(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connectGuarded(DBGrid3, &QTableView::doubleClicked, this, [this] { DBGrid3DblClick(); });
    // One handler serves the three buttons, so each passes itself along to tell the handler which
    // action was asked for.
    for (QToolButton* b : {SpeedButton11, SpeedButton1, SpeedButton13})
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { SpeedButton11Click(b); });
    // As with the weighings, the grid as sender means opening the current invoice.
    connectGuarded(DBGrid2, &QTableView::doubleClicked, this, [this] { SpeedButton11Click(DBGrid2); });
    connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    // Popup menus of the grids; their shortcuts work while the grid has the focus.
    auto gridMenu = [this](QMenu* menu, QTableView* view) {
        // Both grid menus use Insert, Return and Ctrl+Delete. With a window-wide context Qt would
        // find each key ambiguous and trigger neither action; limited to the widget, the key
        // belongs to the focused grid.
        for (QAction* item : menu->actions())
            item->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut works for the widgets its action was added to, so having the item in
        // the menu is not enough. Without this line the keys would do nothing in the grid.
        view->addActions(menu->actions());
        // For a scroll area such as QTableView Qt gives the requested position in viewport
        // coordinates, which is why the lambda maps it through the viewport. Mapped from the view,
        // the menu would open too high by the header's height.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [menu, view](const QPoint& at) { menu->exec(view->viewport()->mapToGlobal(at)); });
    };
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Adiciona2 = addMenuItem(PopupMenu3, QStringLiteral("Adiciona2"), s("Adiciona"),
                            QKeySequence(Qt::Key_Insert), SpeedButton5);
    Modifica2 = addMenuItem(PopupMenu3, QStringLiteral("Modifica2"), s("Modifica"),
                            QKeySequence(Qt::Key_Return), SpeedButton6);
    Exclui2 = addMenuItem(PopupMenu3, QStringLiteral("Exclui2"), s("Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton7);
    gridMenu(PopupMenu3, DBGrid3);

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    for (const char* caption : {"Adiciona", "Modifica", "Exclui"})
        PopupMenu4->addAction(s(caption));

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    Adiciona4 =
        addMenuItem(PopupMenu5, QStringLiteral("Adiciona4"), s("Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica4 =
        addMenuItem(PopupMenu5, QStringLiteral("Modifica4"), s("Modifica"), QKeySequence(Qt::Key_Return));
    Exclui4 = addMenuItem(PopupMenu5, QStringLiteral("Exclui4"), s("Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The items call the handler directly and name the button they stand for. The button's own
    // enabled state does not stop such a call, so the checks at the start of SpeedButton11Click
    // have to.
    connectGuarded(Adiciona4, &QAction::triggered, this, [this] { SpeedButton11Click(SpeedButton11); });
    connectGuarded(Modifica4, &QAction::triggered, this, [this] { SpeedButton11Click(SpeedButton1); });
    connectGuarded(Exclui4, &QAction::triggered, this, [this] { SpeedButton11Click(SpeedButton13); });
    gridMenu(PopupMenu5, DBGrid2);

    resize(1180, 700);
}

void TF_RecebimentoGadoDetalhe::FormCreate() {
    // The API client of the close and reopen.  A bad address in the integration rows must
    // not keep the list from opening: the error is kept, shown when the detail is shown
    // and raised by the close and the reopen before they write.
    try {
        corvantaApi_ = std::make_unique<integration::tCorvantaApi>(Data_Base());
        corvantaApiError_.clear();
    } catch (const std::exception& e) {
        // With the client gone, ApiCorvanta throws the kept text when the client is first asked
        // for. The rest of the screen works without it.
        corvantaApi_.reset();
        corvantaApiError_ = messageOf(e);
    }
}

void TF_RecebimentoGadoDetalhe::FormDestroy() {
    corvantaApi_.reset();
    // The global is cleared only if it points to this instance, so destroying an older form does
    // not drop a newer one that has taken its place.
    if (F_RecebimentoGadoDetalhe == this)
        F_RecebimentoGadoDetalhe = nullptr;
}

// Gives the client or throws, so a caller that gets a reference can use it without a null test.
// Ask for it before the first write: an error raised later would leave the work half done. The
// fixed text covers a failure that came without a message.
integration::tCorvantaApi& TF_RecebimentoGadoDetalhe::ApiCorvanta() const {
    if (!corvantaApi_)
        throw Error(corvantaApiError_.isEmpty() ? s("A integração CORVANTAAPI não está disponível.")
                                                : corvantaApiError_);
    return *corvantaApi_;
}

// Finds a header value label by field name. Both names pass through foldFieldName, so the caller
// need not match the exact spelling in cabecalho_. Returns null for a field that is not in the
// header, which the caller must test.
QLabel* TF_RecebimentoGadoDetalhe::rotuloCabecalho(const QString& fieldName) const {
    for (const auto& [name, label] : cabecalho_)
        if (foldFieldName(name) == foldFieldName(fieldName))
            return label;
    return nullptr;
}

// --- the order -------------------------------------------------------------------------------

double TF_RecebimentoGadoDetalhe::idOrdemCompra() const {
    // Zero stands for "no current order", whether MainTable is missing, closed or empty. FormShow
    // and reabrirTotais bind the result without testing it. The id travels as a double, which is
    // exact for whole numbers up to 2^53.
    if (!MainTable || !MainTable->active() || MainTable->isEmpty())
        return 0;
    return MainTable->fieldByName(s("Número Ordem Compra")).asFloat();
}

// The company is that of the production line chosen in the list, not a value stored here, so it
// follows a change of line. The parent is asked first; qobject_cast gives null for another kind of
// parent, or none, and then the global list is used. With no list at all the result is 0.
int TF_RecebimentoGadoDetalhe::codigoEmpresa() const {
    auto* lista = qobject_cast<TF_RecebimentoGado*>(parentWidget());
    if (!lista)
        lista = F_RecebimentoGado;
    return lista ? lista->codigoEmpresaLinha() : 0;
}

void TF_RecebimentoGadoDetalhe::mostrarCabecalho() {
    // Each label is set at each call, to blank where there is no order or no such field, so no
    // value of the last order stays on the screen.
    for (const auto& [name, label] : cabecalho_) {
        Field* field = MainTable ? MainTable->findField(name) : nullptr;
        label->setText(field && MainTable->active() && !MainTable->isEmpty() ? field->displayText()
                                                                             : QString());
    }
}

void TF_RecebimentoGadoDetalhe::mostrarTotais() {
    // Shows a total through its field's display text, which applies the format declared in
    // criarDatasets. A closed or empty dataset, or a name it does not have, gives a blank label
    // and no error.
    auto mostra = [](QLabel* label, Dataset* dataset, const char* name) {
        Field* field = dataset->active() && !dataset->isEmpty() ? dataset->findField(s(name)) : nullptr;
        label->setText(field ? field->displayText() : QString());
    };
    mostra(LabelTotalBoi, Q_Total_Recebimento, "TOTAL_BOI");
    mostra(LabelTotalVaca, Q_Total_Recebimento, "TOTAL_VACA");
    mostra(LabelTotalGeral, Q_Total_Recebimento, "TOTAL_GERAL");
    mostra(LabelPesoTotal, Q_Total_Recebimento, "PESO_TOTAL");
    mostra(LabelMedia, Q_Total_Recebimento, "MEDIA");
    mostra(LabelTotalNota, Q_TotalNota, "Total Nota");
    mostra(LabelNotaBoi, Q_TotalNota, "Total Boi");
    mostra(LabelNotaVaca, Q_TotalNota, "Total Vaca");
    mostra(LabelValorTotalNota, Q_TotalNota, "Valor Total Geral");
}

// Reads both totals again for the current order and shows them. The handlers call it after any of
// the three kinds of change, because the heads come from the receivings, the weight from the
// weighings and the rest from the invoices.
void TF_RecebimentoGadoDetalhe::reabrirTotais() {
    const double ordem = idOrdemCompra();
    // Closed first, so that the open below runs the statement with the new parameter and fresh
    // data instead of keeping the rows already read.
    Q_Total_Recebimento->close();
    Q_Total_Recebimento->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem);
    Q_Total_Recebimento->open();
    Q_TotalNota->close();
    Q_TotalNota->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem);
    Q_TotalNota->open();
    mostrarTotais();
}

// --- showing ---------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::FormShow() {
    // The instance serves every order: first every control and menu item is given back,
    // so that a closed settlement or receiving of the last order leaves nothing behind.
    acertoEncerrado_ = false;
    // The flag above is lowered before anything else because Q_RecebimentoAfterOpen and
    // AtualizarBotaoTicket read it during the opens below. Still raised from the last order, it
    // would lock this one. Enabling comes first and the later steps take away, so keep the
    // restrictions after this point.
    HabilitaControles(this, true);
    for (QMenu* menu : {PopupMenu2, PopupMenu3, PopupMenu4, PopupMenu5})
        for (QAction* item : menu->actions())
            item->setEnabled(true);

    // 1.
    TF_DetailGrid5::FormShow();
    // Shown as a message, not thrown, so the order still loads: only work that asks ApiCorvanta
    // for the client is stopped by the error.
    if (!corvantaApiError_.isEmpty())
        messages().error(corvantaApiError_);
    mostrarCabecalho();
    const double ordem = idOrdemCompra();
    const int empresa = codigoEmpresa();

    Q_Parametro->close();
    Q_Parametro->setParam(QStringLiteral("codigo_empresa"), empresa);
    Q_Parametro->open();
    // Opened before Q_NotaFiscal below, whose AfterOpen takes the number mask from it.
    Q_NotaEntradaParametro->close();
    Q_NotaEntradaParametro->setParam(QStringLiteral("codigo_empresa"), empresa);
    Q_NotaEntradaParametro->open();

    // 2. Every weighing of the order; the ticket follows the current weighing.
    Q_Pesagem->close();
    Q_Pesagem->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem);
    Q_Pesagem->setParam(QStringLiteral("ID_PESAGEM_GADO"), 0.0);
    Q_Pesagem->open();
    // Called here directly too, so an order without weighings ends with the ticket button off
    // whether or not the open caused a scroll.
    AtualizarBotaoTicket();

    // 3. Opening Q_Recebimento sets the open/closed state.
    Q_Recebimento->close();
    Q_Recebimento->setParam(QStringLiteral("ID_ORDEM_COMPRA"), ordem);
    // The AfterOpen event sets the buttons and the caption of B_FecharRecebimento that step 6
    // reads, so this open has to stay ahead of it.
    Q_Recebimento->open();
    Q_NotaFiscal->close();
    Q_NotaFiscal->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem);
    Q_NotaFiscal->open();
    reabrirTotais();
    Q_Consulta_Acerto->close();
    Q_Consulta_Acerto->setParam(QStringLiteral("id_ordem_compra_gado"), ordem);
    Q_Consulta_Acerto->open();

    // 4. Trucks weighed as records of their own: the weighings tab; else the receivings.
    const bool pesagemRecebimento =
        !Q_Parametro->isEmpty() &&
        Q_Parametro->fieldByName(QStringLiteral("pesagem_recebimento")).asInteger() != 0;
    // The page is hidden, not removed, so the receivings keep index 1 and the invoices index 2
    // whether or not the weighings are shown.
    PageControl1->setTabVisible(0, pesagemRecebimento);
    PageControl1->setCurrentIndex(pesagemRecebimento ? 0 : 1);

    // 5. A closed settlement leaves the screen read-only.
    if (!Q_Consulta_Acerto->isEmpty()) {
        // Q_Recebimento was opened before the settlement was known, so its AfterOpen has set the
        // buttons as for an unsettled order. The lock is applied here once, and the flag makes
        // later re-reads apply it again.
        acertoEncerrado_ = true;
        aplicarAcertoEncerrado();
    }

    // 6. A closed receiving keeps what AjustarEstadoFechamento set.
    if (B_FecharRecebimento->text() != kFechar)
        return;

    // 7. and 8.
    if (acertoEncerrado_) {
        B_Sair->setEnabled(true);
        for (QToolButton* b : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem, SpeedButton5, SpeedButton6,
                               SpeedButton7, SpeedButton11, SpeedButton13})
            b->setEnabled(false);
    } else {
        // A closed slaughter lot stops receivings from being added or deleted. Weighings, invoices
        // and the change of an existing receiving stay possible, as the lists of buttons below
        // show.
        const bool loteFechado = VerificaExisteEscalaAbate();
        B_Novo->setEnabled(!loteFechado);
        for (QToolButton* b :
             {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem, SpeedButton6, SpeedButton11, SpeedButton13})
            b->setEnabled(true);
        SpeedButton5->setEnabled(!loteFechado);
        SpeedButton7->setEnabled(!loteFechado);
    }
    // Stays on even with a closed settlement, so the current invoice can be looked at.
    // SpeedButton11Click then finds SpeedButton11 disabled and takes only the path that opens the
    // existing invoice.
    SpeedButton1->setEnabled(true);
}

// Locks the screen for a closed settlement. It first disables everything and then gives back the
// exit button and the grids, so the order of these steps matters. It may run repeatedly: FormShow
// calls it once, and Q_RecebimentoAfterOpen at each later re-read.
void TF_RecebimentoGadoDetalhe::aplicarAcertoEncerrado() {
    HabilitaControles(this, false);
    B_Sair->setEnabled(true);
    // The grids stay browsable (read-only), so the invoice to look at can be chosen.
    for (QTableView* view : {DBGrid1, DBGrid2, DBGrid3})
        view->setEnabled(true);
    // The grids stay enabled, so their context menus and shortcut keys remain within reach. The
    // items have to be disabled one by one, or Insert pressed in a grid could still start an
    // action.
    for (QMenu* menu : {PopupMenu2, PopupMenu3, PopupMenu4, PopupMenu5})
        for (QAction* item : menu->actions())
            item->setEnabled(false);
}

// Puts the caption and the buttons into the open or the closed state; true means open. It changes
// the screen only and writes nothing. The caption it leaves is what FormShow tests afterwards.
void TF_RecebimentoGadoDetalhe::AjustarEstadoFechamento(bool Aberto) {
    const QList<QToolButton*> pesagem{b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem};
    if (Aberto) {
        B_FecharRecebimento->setText(kFechar);
        B_FecharRecebimento->setToolTip(s("Fechar Recebimento Gado"));
        for (QToolButton* b : pesagem)
            b->setEnabled(true);
        // Being open is not enough for adding or deleting a receiving: a closed slaughter lot of
        // the order still forbids both. The lot is asked for at each call because it can be closed
        // while this screen is in use.
        const bool loteFechado = VerificaExisteEscalaAbate();
        SpeedButton5->setEnabled(!loteFechado);
        SpeedButton7->setEnabled(!loteFechado);
        for (QToolButton* b : {SpeedButton11, SpeedButton1, SpeedButton13})
            b->setEnabled(true);
    } else {
        // B_FecharRecebimento itself is not disabled, as it is now the way to reopen the
        // receiving.
        B_FecharRecebimento->setText(kReabrir);
        B_FecharRecebimento->setToolTip(s("Reabrir Recebimento Gado"));
        for (QToolButton* b : pesagem)
            b->setEnabled(false);
        // SpeedButton6 keeps its state: a closed receiving can still be looked at.
        for (QToolButton* b : {SpeedButton5, SpeedButton7, SpeedButton11, SpeedButton1, SpeedButton13})
            b->setEnabled(false);
    }
}

// True when at least one slaughter lot of the current order has a closing date. The statement
// gives a row per closed lot and only the first is read; an order without lots, or with open lots
// only, gives false.
bool TF_RecebimentoGadoDetalhe::VerificaExisteEscalaAbate() {
    Query query;
    query
        .sql(s("SELECT 1 EXISTE FROM ZELTA_PEC.LOTE_ABATE L WHERE L.ID_ORDEM_COMPRA_GADO = "
               ":ID_ORDEM_COMPRA_GADO "
               "AND L.DATA_FECHAMENTO IS NOT NULL"))
        .bind(QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompra())
        .exec();
    return query.next() && query.value(0).toInt() == 1;
}

void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterOpen() {
    Q_Recebimento->fieldByName(s("KM Recebimento")).setDisplayFormat(QStringLiteral("#,0"));
    // An order without receivings counts as open, otherwise the first one could not be added.
    bool aberto = true;
    if (!Q_Recebimento->isEmpty()) {
        // The state comes from the row that is current right after the open, and it is applied to
        // the whole screen. Both a null and an invalid closing date mean open.
        const Field& fechamento = Q_Recebimento->fieldByName(QStringLiteral("DATA_FECHAMENTO"));
        aberto = fechamento.isNull() || !fechamento.asDateTime().isValid();
    }
    AjustarEstadoFechamento(aberto);
    // A re-read (a title click) must not undo the read-only screen of a closed settlement.
    if (acertoEncerrado_) {
        // Must follow AjustarEstadoFechamento, which for an open receiving has just enabled the
        // buttons that the settlement forbids.
        aplicarAcertoEncerrado();
        // The same exception that FormShow ends with: while the receiving is open, the invoice can
        // still be viewed under a closed settlement.
        if (aberto)
            SpeedButton1->setEnabled(true);
    }
}

void TF_RecebimentoGadoDetalhe::PageControl1Change() {
    // Only the weighings are read again on a change of page; the receivings and the invoices keep
    // their rows. An index change while the form is not visible reads nothing.
    if (PageControl1->currentIndex() != 0 || !isVisible())
        return;
    // Reopened on entering the page, so weighings stored since the last read show up.
    Q_Pesagem->close();
    Q_Pesagem->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompra());
    Q_Pesagem->setParam(QStringLiteral("ID_PESAGEM_GADO"), 0.0);
    Q_Pesagem->open();
}

// --- weighings -------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterOpen() {
    for (const char* name : {"Peso Bruto", "Peso Líquido", "Tara"})
        Q_Pesagem->fieldByName(s(name)).setDisplayFormat(QStringLiteral("#,0"));
    // Three letters, a space, a digit, a letter or digit, and two digits. Both plate styles fit:
    // "ABC 1234" and "ABC 1D23".
    Q_Pesagem->fieldByName(QStringLiteral("Placa")).setEditMask(QStringLiteral("LLL 0A00"));
}

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterScroll() {
    AtualizarBotaoTicket();
}

// Works out the state from the current record, so it can be called at any time. Besides the scroll
// event, FormShow and the weighing handler call it, since a weight can change without a move to
// another row.
void TF_RecebimentoGadoDetalhe::AtualizarBotaoTicket() {
    // Enabled exactly when the current weighing has a net weight.
    const bool pesado = Q_Pesagem->active() && !Q_Pesagem->isEmpty() &&
                        Q_Pesagem->fieldByName(s("Peso Líquido")).asFloat() > 0;
    // The closed settlement wins over the weight. The grid stays browsable then, and without this
    // test the next scroll would enable the button again.
    b_ImprimeTicket->setEnabled(pesado && !acertoEncerrado_);
}

// Gives the number of the receiving that uses the current weighing, the lowest if there are
// several. MIN without GROUP BY returns a row even when nothing matches, holding null, so callers
// must test for null and not for a missing row. It reads the current record, so Q_Pesagem must be
// open and not empty.
QVariant TF_RecebimentoGadoDetalhe::recebimentoDaPesagem() const {
    Query query;
    query
        .sql(
            s("SELECT MIN(R.ID_RECEBIMENTO_GADO) FROM ZELTA_PEC.RECEBIMENTO_GADO R WHERE R.ID_PESAGEM_GADO = "
              ":ID_PESAGEM_GADO"))
        .bind(QStringLiteral("ID_PESAGEM_GADO"),
              Q_Pesagem->fieldByName(QStringLiteral("ID_PESAGEM_GADO")).value())
        .exec();
    return query.next() ? query.value(0) : QVariant();
}

// Adds, deletes or changes a weighing, depending on sender; anything but the include and exclude
// buttons means change. The dialog works on Q_Pesagem itself, at its current row.
void TF_RecebimentoGadoDetalhe::b_IncluiPesagemClick(QObject* sender) {
    // The state of b_IncluiPesagem stands for all three buttons, which are switched together. It
    // is also what stops a double click on the grid of a closed receiving, because the grid itself
    // is not disabled.
    if (!b_IncluiPesagem->isEnabled())
        return;
    const bool incluir = sender == b_IncluiPesagem;
    const bool excluir = sender == b_ExcluiPesagem;
    if (!incluir && (!Q_Pesagem->active() || Q_Pesagem->isEmpty()))
        return;
    if (excluir) {
        // The receiving's weighing column has no foreign key: refuse here.
        const QVariant recebimento = recebimentoDaPesagem();
        if (!recebimento.isNull()) {
            // The number is formatted without exponent or decimals. The default format keeps six
            // digits and would show receiving 1234567 as 1.23457e+06.
            messages().atencao(
                s("Operação não permitida! Esta pesagem está vinculada ao recebimento %1. Altere "
                  "ou exclua o recebimento antes de excluir a pesagem.")
                    .arg(QString::number(recebimento.toDouble(), 'f', 0)));
            // Ends the action after the message. No dialog has been created yet and nothing has
            // changed, so there is nothing to read again.
            throw Abort();
        }
    }
    const auto& factory = dialogosDetalhe().pesagem;
    std::unique_ptr<TF_DetailGrid5> dialogo = factory ? factory(*this) : nullptr;
    // Without a registered factory, or when it gives no dialog, the click quietly does nothing.
    if (!dialogo)
        return;
    // Runs after success and after failure alike, because a dialog may have stored something
    // before it threw.
    auto depois = [this] {
        // The weighing as stored, keeping the row; the totals count its weight.
        if (Q_Pesagem->active())
            Q_Pesagem->refresh();
        reabrirTotais();
        AtualizarBotaoTicket();
    };
    try {
        if (incluir)
            dialogo->NovoRegistro(*Q_Pesagem);
        else if (excluir)
            dialogo->ExcluiRegistro(*Q_Pesagem, true);
        else
            dialogo->AlteraRegistro(*Q_Pesagem);
    } catch (...) {
        // The dialog goes first, as it was working on the dataset that depois is about to refresh.
        // The exception is then passed on, so the caller still learns of the failure.
        dialogo.reset();
        depois();
        throw;
    }
    dialogo.reset();
    depois();
}

// Prints the ticket from the current row as it was read, so the handler that changes weighings
// refreshes the list first. The conditions are tested again here for calls that do not come from
// an enabled button.
void TF_RecebimentoGadoDetalhe::b_ImprimeTicketClick() {
    if (!b_ImprimeTicket->isEnabled() || !Q_Pesagem->active() || Q_Pesagem->isEmpty())
        return;
    receiving::ImprimirTicketDetalhe(receiving::TicketPesagemDoRegistro(*Q_Pesagem));
}

// --- receivings ------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::SpeedButton5Click() {
    if (!SpeedButton5->isEnabled())
        return;
    // The documents have to be confirmed before a receiving can be added. If no check is
    // registered, inserir is false and nothing is added: the missing check counts as a refusal.
    const auto& conferencia = dialogosDetalhe().conferenciaDocumentacao;
    const bool inserir = conferencia && conferencia(*this, idOrdemCompra());
    if (inserir) {
        const auto& factory = dialogosDetalhe().recebimento;
        // The dialog is declared in the condition, so it lives until the end of this if and is
        // destroyed before the list is refreshed below.
        if (std::unique_ptr<TF_DetailGrid5> dialogo = factory ? factory(*this) : nullptr) {
            try {
                dialogo->NovoRegistro(*Q_Recebimento);
            } catch (...) {
                // The totals are brought up to date before the exception goes on, since it skips
                // the lines after this block.
                dialogo.reset();
                reabrirTotais();
                throw;
            }
        }
    }
    // Not refreshed while a record is being edited or updates are waiting, so that a re-read does
    // not run over unsaved values.
    if (Q_Recebimento->active() && !Q_Recebimento->editing() && !Q_Recebimento->updatesPending())
        Q_Recebimento->refresh();
    reabrirTotais();
}

// Opens the current receiving in its dialog. Unlike adding and deleting, it does not test the
// button or the closed state, since a closed receiving may still be opened to be looked at; only a
// missing record stops it.
void TF_RecebimentoGadoDetalhe::SpeedButton6Click() {
    if (!Q_Recebimento->active() || Q_Recebimento->isEmpty())
        return;
    const auto& factory = dialogosDetalhe().recebimento;
    if (std::unique_ptr<TF_DetailGrid5> dialogo = factory ? factory(*this) : nullptr) {
        try {
            dialogo->AlteraRegistro(*Q_Recebimento);
        } catch (...) {
            dialogo.reset();
            reabrirTotais();
            throw;
        }
    }
    if (Q_Recebimento->active() && !Q_Recebimento->editing() && !Q_Recebimento->updatesPending())
        Q_Recebimento->refresh();
    reabrirTotais();
}

void TF_RecebimentoGadoDetalhe::SpeedButton7Click() {
    // Nothing while the button is disabled (a closed lot or receiving) or nothing is listed.
    if (!SpeedButton7->isEnabled() || !Q_Recebimento->active() || Q_Recebimento->isEmpty())
        return;
    // The same dialog serves adding, changing and deleting; the method called on it makes the
    // difference.
    const auto& factory = dialogosDetalhe().recebimento;
    if (std::unique_ptr<TF_DetailGrid5> dialogo = factory ? factory(*this) : nullptr) {
        try {
            dialogo->ExcluiRegistro(*Q_Recebimento, true);
        } catch (...) {
            dialogo.reset();
            reabrirTotais();
            throw;
        }
    }
    // The deletion goes through Q_Recebimento, the dataset the list shows, so only the totals,
    // which are datasets of their own, are read again.
    reabrirTotais();
}

// Uses the add button as the sign that the order can be worked on: with a closed receiving or
// slaughter lot a double click does nothing, though SpeedButton6 may still be used. Going through
// click() also respects SpeedButton6's own state, since Qt ignores a click on a disabled button.
void TF_RecebimentoGadoDetalhe::DBGrid3DblClick() {
    if (SpeedButton5->isEnabled())
        SpeedButton6->click();
}

// --- invoices --------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::Q_NotaFiscalAfterOpen() {
    Field& numero = Q_NotaFiscal->fieldByName(s("Número Nota Fiscal"));
    // Only for this country code is the invoice number shown and typed through the company's own
    // mask. It comes from Q_NotaEntradaParametro, which must already be open for the right
    // company; without a row the mask is empty.
    if (BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860) {
        const QString mascara =
            Q_NotaEntradaParametro->active() && !Q_NotaEntradaParametro->isEmpty()
                ? Q_NotaEntradaParametro->fieldByName(QStringLiteral("mascara_numero_documento")).asString()
                : QString();
        numero.setDisplayFormat(mascara);
        numero.setEditMask(mascara);
    }
    for (const char* name : {"Valor Total", "Valor Icms", "BASE_CALCULO_ICMS", "VALOR_ICMS_FRETE_REC_ORIGEM"})
        Q_NotaFiscal->fieldByName(s(name)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // In this mask notation the 0 after the first semicolon keeps the separators out of the stored
    // value, and the underscore marks a position not yet typed.
    Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO"))
        .setEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
}

// Adds, deletes or opens a producer invoice, depending on sender. The buttons, the menu items and
// the double click all come here, so the checks at the top are what keeps a closed order from
// being changed. The invoice form works on a dataset of its own; this screen's list is only read
// again afterwards.
void TF_RecebimentoGadoDetalhe::SpeedButton11Click(QObject* sender) {
    if (!MainTable)
        return;
    // SpeedButton11 stands for the right to change anything. When it is off but SpeedButton1 is
    // on, as under a closed settlement, both novo and excluir stay false and the invoice is just
    // opened.
    const bool incluir = SpeedButton11->isEnabled();
    if (!incluir && !SpeedButton1->isEnabled())
        return;
    const bool novo = incluir && sender == SpeedButton11;
    const bool excluir = incluir && sender == SpeedButton13;
    const bool temNota = Q_NotaFiscal->active() && !Q_NotaFiscal->isEmpty();
    // A new invoice needs no row in the list; deleting and opening do.
    if (!novo && !temNota)
        return;

    const auto& factory = dialogosDetalhe().notaFiscalProdutor;
    std::unique_ptr<INotaFiscalProdutor> nota = factory ? factory(*this) : nullptr;
    if (!nota)
        return;
    // Taken before the form is created, because the re-read in depois loses the current row. It
    // stays null when the list is empty.
    const QVariant idNota =
        temNota ? Q_NotaFiscal->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).value() : QVariant();
    // Destroys the form first, then reads the list and the totals again, and goes back to the
    // invoice that was current before. After adding, this is the previously chosen invoice and not
    // the new one. It captures nota by reference so that it can release the form itself.
    auto depois = [this, &nota, &idNota] {
        nota.reset();
        Q_NotaFiscal->close();
        Q_NotaFiscal->open();
        if (!idNota.isNull())
            Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), idNota);
        reabrirTotais();
    };
    try {
        // Every path gets the order's values, so "&Novo" inside the invoice form starts from
        // this order; then the path's own setter.
        nota->SetCodigo_Empresa(codigoEmpresa());
        nota->SetId_Ordem_Compra_Gado(idOrdemCompra());
        nota->SetCodigo_Pecuarista(MainTable->fieldByName(QStringLiteral("Codigo Pecuarista")).value());
        nota->SetId_Propriedade_Rural(
            MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).asFloat());
        nota->SetUf_Propriedade(MainTable->fieldByName(QStringLiteral("UF")).asString());
        // The invoice gets the issue date of the current receiving, or a null value when the order
        // has none.
        nota->SetData_Emissao(Q_Recebimento->active() && !Q_Recebimento->isEmpty()
                                  ? Q_Recebimento->fieldByName(s("Data Emissão")).value()
                                  : QVariant());
        // Despite the equal name this is the form's dataset, not the list's Q_NotaFiscal. The code
        // below opens and changes only this one.
        Dataset* qNota = nota->Q_NotaFiscal();
        TF_DetailGrid5* form = nota->form();
        if (novo) {
            nota->SetId_Recebimento_Gado(0);
            if (qNota->active())
                qNota->close();
            qNota->open();
            form->NovoRegistro(*qNota);
        } else {
            nota->SetId_Nota_Fiscal_Produtor(idNota.toDouble());
            // Closed and opened again so that the new parameter takes effect. The form then holds
            // the stored invoice as it is now, not as the list read it.
            qNota->close();
            qNota->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), idNota);
            qNota->open();
            if (qNota->isEmpty()) {
                // Gone since the list was read.
            } else if (excluir) {
                // An invoice that an entry invoice refers to must not be deleted, so the link is
                // looked up just before the deletion. If several entries refer to it, the message
                // names only the first one returned.
                Query notaEntrada;
                notaEntrada
                    .sql(s("SELECT ne.nota_entrada, ne.serie, ne.data_entrada, ne.codigo_empresa FROM "
                           "ZELTA_MAT.NOTA_ENTRADA_DOCUMENTOS n, ZELTA_MAT.NOTA_ENTRADA ne WHERE "
                           "n.sequencial_nota_entrada = ne.sequencial_nota_entrada AND "
                           "n.id_nota_Fiscal_produtor = "
                           ":id_nota_fiscal_produtor"))
                    .bind(QStringLiteral("id_nota_fiscal_produtor"), idNota)
                    .exec();
                if (notaEntrada.next()) {
                    // Turns a column into message text by its type: a date as day, month and year,
                    // a double without decimals, so 15.0 reads "15", and the rest as Qt converts
                    // it.
                    auto texto = [](const QVariant& v) {
                        if (v.typeId() == QMetaType::QDate)
                            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                        if (v.typeId() == QMetaType::Double)
                            return QString::number(v.toDouble(), 'f', 0);
                        return v.toString();
                    };
                    // The values are not used in the order of the select: the company is column 3
                    // and the entry date column 2. Keep the indexes in step when changing the
                    // column list.
                    messages().error(
                        s("Atenção! Operação não Permitida, esta nota de produtor esta referenciada em "
                          "uma nota de suprimentos. Nota Entrada: ") +
                        texto(notaEntrada.value(0)) + s(" | Série: ") + texto(notaEntrada.value(1)) +
                        s(" | Empresa: ") + texto(notaEntrada.value(3)) + s(" | Data Entrada: ") +
                        texto(notaEntrada.value(2)) +
                        s(". Para continuar com a operação, exclua o vinculo pelo programa de Notas de "
                          "Entrada. "));
                    // Passes through the catch below, so the form is released and the list read
                    // again before the action ends.
                    throw Abort();
                }
                form->ExcluiRegistro(*qNota, true);
            } else {
                form->AlteraRegistro(*qNota);
            }
        }
    } catch (...) {
        // Needed here as well as after the block: the form must be gone and the list current
        // whether or not the action succeeded. The exception then goes on to the caller.
        depois();
        throw;
    }
    depois();
}

// --- inert base buttons ----------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::B_NovoClick() {}

// Left empty so that a click or shortcut that still gets here saves nothing; records are changed
// in the dialogs of the three pages.
void TF_RecebimentoGadoDetalhe::B_GravaClick() {}

} // namespace zelta
