/*
 * Adapts the base lookup dialog for three other uses, and creates and frees the shared instances.
 * Two of the dialogs hand their statement to the base openWith, while the third runs a Query its
 * caller has already prepared. The chosen values are read while Query is still open, because they
 * come from its rows. In the report dialog the typed word and the check boxes feed one search
 * condition. Forms are reused, so each opening must reset what the last one left.
 */
#include "PesquisaGlobalFamily.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "FormRoutines.h"
#include "Guard.h"
#include "Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace zelta {

QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

// --- TF_PesquisaGlobal2 -------------------------------------------------------------------

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(u"F_PesquisaGlobal2"_s);
    comparisons_ = comparacoesPesquisa2();
    hidesRowId_ = false;
    choosesSingleHit_ = false;
    // Both names point to one button, so the new object name and caption also show on B_Localiza.
    B_Pesquisa = B_Localiza;
    B_Pesquisa->setObjectName(u"B_Pesquisa"_s);
    B_Pesquisa->setText(u"&Pesquisar"_s);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

// --- TF_PesquisaGlobal --------------------------------------------------------------------

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(u"F_PesquisaGlobal"_s);
    // wordSearchPattern goes by position in this list, so moving a caption here means moving its
    // case there.
    comparisons_ = {u"Conteúdo"_s, u"Iniciado por"_s, u"Finalizado por"_s};
    ComboBox2->addItems(comparisons_);
    ComboBox1->hide();
    RadioMaiuscula->hide();
    RadioMinuscula->hide();
    RadioIdentico->hide();
}

QString TF_PesquisaGlobal::wordSearchPattern() const {
    // The caller's statement has to compare the pattern with upper-case text. Typing " ana " gives
    // "ANA%" at position 1, "%ANA" at 2 and "%ANA%" otherwise, also when no position is selected.
    const QString word = Word_Search->text().trimmed().toUpper();
    switch (ComboBox2->currentIndex()) {
    case 1:
        return word + u"%"_s;
    case 2:
        return u"%"_s + word;
    default:
        return u"%"_s + word + u"%"_s;
    }
}

QVariant TF_PesquisaGlobal::Open(int ResultField) {
    // Emptied first, so that GetResults answers Null after a cancel instead of a value from an
    // earlier row.
    results_.clear();
    if (ComboBox2->currentIndex() < 0)
        ComboBox2->setCurrentIndex(0);
    const bool hasWord = Query->paramNames().contains(u"WordSearch"_s, Qt::CaseInsensitive);
    Query->close();
    if (hasWord)
        Query->setParam(u"WordSearch"_s, wordSearchPattern());
    Query->open();
    tag_5_word();
    QVariant result;
    // The whole row is copied before Query closes below. A ResultField outside the row's columns
    // falls outside the list, and value() then answers a Null variant.
    if (ShowModal() == QDialog::Accepted && Query->active() && !Query->isEmpty()) {
        for (int c = 0; c < Query->fieldCount(); ++c)
            results_ << Query->field(c).value();
        result = results_.value(ResultField - 1);
    }
    Query->close();
    return result;
}

void TF_PesquisaGlobal::tag_5_word() {
    Panel1->show();
    setSpeedButtonVisible(B_Localiza, true);
    Pesquisar1->setEnabled(true);
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

QVariant TF_PesquisaGlobal::GetResults(int column) const {
    return results_.value(column - 1);
}

void TF_PesquisaGlobal::B_LocalizaClick() {
    Query->close();
    Query->setParam(u"WordSearch"_s, wordSearchPattern());
    Query->open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
    const Field* field = DataSource1->fieldAt(column);
    if (!field)
        return;
    const QStringList previous = Query->sqlLines();
    QString text = Query->sqlText();
    bool descending = false;
    // The trailing comment marks an order line written by an earlier title click and keeps its
    // direction. The first click on a column writes ASC, the second finds ASC with the same name
    // and writes DESC, and the third returns to ASC; another column starts at ASC.
    static const QRegularExpression orderTail(u"\\n?order by [^\\n]*/\\* ORDER (ASC|DESC) \\*/\\s*$"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = orderTail.match(text);
    if (match.hasMatch()) {
        descending = match.captured(0).contains(quotedFieldName(field->name())) &&
                     match.captured(1).compare(u"ASC"_s, Qt::CaseInsensitive) == 0;
        text.truncate(match.capturedStart(0));
    } else {
        // The caller's own order goes: a top-level "order by" at the end of the statement.
        const qsizetype at = text.lastIndexOf(u"order by"_s, -1, Qt::CaseInsensitive);
        // A closing bracket after the last "order by" may mean it belongs to a subquery, as in
        // "(select ... order by X) T", so the text is left whole.
        if (at >= 0 && !text.mid(at).contains(QLatin1Char(')')))
            text.truncate(at);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    lines << u"order by "_s + quotedFieldName(field->name()) +
                 (descending ? u" DESC /* ORDER DESC */"_s : u" ASC /* ORDER ASC */"_s);
    try {
        Query->setSqlLines(lines);
        Query->open();
    } catch (const std::exception&) {
        // When the sorted statement fails, the earlier lines are put back and reopened, so the
        // grid has rows again.
        messages().error(u"Erro no filtro!"_s);
        Query->setSqlLines(previous);
        Query->open();
    }
}

// --- TF_PesquisaGlobal5Report -------------------------------------------------------------

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(u"F_PesquisaGlobal5Report"_s);
    choosesSingleHit_ = false;
    B_MarcarTodos = addSpeedButton(u"B_MarcarTodos"_s, u"Marcar"_s, u"Selecionar todos"_s);
    B_DesmarcarTodos = addSpeedButton(u"B_DesmarcarTodos"_s, u"Desmarcar"_s, u"Limpar seleção"_s);
    B_Inverter = addSpeedButton(u"B_Inverter"_s, u"Inverter"_s, u"Inverter seleção"_s);
    auto* checks = new QHBoxLayout;
    CheckAtivos = new QCheckBox(u"Ativos"_s, Panel1);
    CheckInativos = new QCheckBox(u"Inativos"_s, Panel1);
    CheckAtivos->setChecked(true);
    checks->addWidget(CheckAtivos);
    checks->addWidget(CheckInativos);
    checks->addStretch();
    clientLayout()->insertLayout(1, checks);

    // The selection model is fetched on each call because a view gets a new one when its model is
    // set. The Rows flag widens column 0 to the whole row.
    auto selectRows = [this](int mode) {
        QItemSelectionModel* selection = DBGrid1->selectionModel();
        for (int r = 0; r < DataSource1->rowCount(); ++r) {
            const QModelIndex index = DataSource1->index(r, 0);
            const auto flags = QItemSelectionModel::Rows | (mode == 0   ? QItemSelectionModel::Select
                                                            : mode == 1 ? QItemSelectionModel::Deselect
                                                                        : QItemSelectionModel::Toggle);
            selection->select(index, flags);
        }
    };
    connectGuarded(B_MarcarTodos, &QToolButton::clicked, this, [selectRows] { selectRows(0); });
    connectGuarded(B_DesmarcarTodos, &QToolButton::clicked, this, [selectRows] { selectRows(1); });
    connectGuarded(B_Inverter, &QToolButton::clicked, this, [selectRows] { selectRows(2); });
    connectGuarded(CheckAtivos, &QCheckBox::toggled, this, [this] { refreshActive(); });
    connectGuarded(CheckInativos, &QCheckBox::toggled, this, [this] { refreshActive(); });
}

QString TF_PesquisaGlobal5Report::condicaoAtivo() const {
    // Both boxes on or both off give no condition, so clearing both does not empty the grid. With
    // ATIVO as flag column, only Ativos gives "ATIVO" = 1 and only Inativos "ATIVO" = 0.
    if (campoAtivo_.isEmpty() || CheckAtivos->isChecked() == CheckInativos->isChecked())
        return QString();
    return quotedFieldName(campoAtivo_) + (CheckAtivos->isChecked() ? u" = 1"_s : u" = 0"_s);
}

CondicaoPesquisa TF_PesquisaGlobal5Report::searchCondition() const {
    CondicaoPesquisa condition = TF_PesquisaGlobal5::searchCondition();
    const QString ativo = condicaoAtivo();
    // The flag test is appended with AND, so the base line must already open a WHERE and have no
    // OR at its top level.
    if (!ativo.isEmpty())
        condition.line += u" AND "_s + ativo;
    return condition;
}

void TF_PesquisaGlobal5Report::refreshActive() {
    if (!Query->active())
        return;
    if (!Word_Search->text().isEmpty()) {
        B_LocalizaClick();
        return;
    }
    const QString ativo = condicaoAtivo();
    runSearch({ativo.isEmpty() ? QString() : u"WHERE "_s + ativo, QVariant()});
}

QStringList TF_PesquisaGlobal5Report::Open(const TParametrosPesquisa& parametros) {
    // Set before openWith, whose beforeShow step already builds the flag condition from this
    // field.
    campoAtivo_ = parametros.CampoAtivo.trimmed();
    if (campoAtivo_.isEmpty() && parametros.SQL.contains(u"ATIVO"_s, Qt::CaseInsensitive))
        campoAtivo_ = u"ATIVO"_s;
    multipla_ = parametros.MultiplaSelecao;
    DBGrid1->setSelectionMode(multipla_ ? QAbstractItemView::MultiSelection
                                        : QAbstractItemView::SingleSelection);
    setSpeedButtonVisible(B_MarcarTodos, multipla_);
    setSpeedButtonVisible(B_DesmarcarTodos, multipla_);
    setSpeedButtonVisible(B_Inverter, multipla_);

    QStringList chosen;
    bool accepted = false;
    QStringList rowsChosen;
    // The base opening shows the dialog; the chosen rows are read before it closes the query.
    QMetaObject::Connection keep = connect(this, &QDialog::accepted, this, [&] {
        accepted = true;
        const int column = parametros.ResultField - 1;
        if (!Query->active() || column < 0 || column >= Query->fieldCount())
            return;
        if (multipla_) {
            for (const QModelIndex& index : DBGrid1->selectionModel()->selectedRows())
                rowsChosen << Query->value(index.row(), column).toString();
        }
        // Reached in single selection, or in multiple selection with no row marked: the answer is
        // then the current row of Query. With no rows the list stays empty.
        if (rowsChosen.isEmpty() && !Query->isEmpty())
            rowsChosen << Query->field(column).asString();
    });
    // Repeated after each reset of Query. Columns count from 0, so of 12 columns those at 10 and
    // 11 are hidden; ResultField may still name one, as values are read from Query.
    const auto hideExtraColumns = connect(Query, &Dataset::resetDone, this, [this] {
        for (int c = maxColumns; c < DataSource1->columnCount(); ++c)
            DBGrid1->setColumnHidden(c, true);
    });
    try {
        openWith(parametros.SQL, parametros.ResultField, parametros.DefaultField, parametros.DefaultOperator,
                 pgStyle::pgWordSearch, QString());
    } catch (...) {
        // The accepted slot holds references to locals of this call, and the form outlives it. The
        // connection must be cut on this way out too, or the next opening would write to dead
        // variables.
        disconnect(keep);
        disconnect(hideExtraColumns);
        throw;
    }
    disconnect(keep);
    disconnect(hideExtraColumns);
    if (accepted)
        chosen = rowsChosen;
    return chosen;
}

// --- shared instances ---------------------------------------------------------------------

void criaPesquisasGlobais() {
    // A QPointer turns null when its form is destroyed, so a repeated call creates only what is
    // absent.
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new TF_PesquisaGlobal;
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
}

void liberaPesquisasGlobais() {
    auto release = [](auto& global) {
        // Clearing before the delete means that code run by the destructor finds null, not a
        // half-destroyed form. A global that is already null passes through harmlessly.
        auto* form = global.data();
        global.clear();
        delete form;
    };
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
}

} // namespace zelta
