/*
 * Runs a query in a modal search window and answers one column of the chosen record. openWith
 * loads the query, sets up the word search or hides it, waits for the dialog and reads the result
 * before closing the query. While the dialog is open, searches and title clicks rewrite the SQL
 * lines held in Query and reopen it, so each starts from what the previous one left. Choosing by
 * double click or by a single hit goes through B_OK, which ends the dialog as accepted.
 */
#include "PesquisaGlobal5.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Guard.h"
#include "WaitCursor.h"
#include "core/DataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_Form5(parent) {
    setObjectName(u"F_PesquisaGlobal5"_s);
    setWindowTitle(u"Pesquisa "_s);
    resize(540, 438);
    comparisons_ = comparacoesPesquisa5();

    B_OK = addSpeedButton(u"B_OK"_s, u"&OK"_s, QString(), true);
    B_Cancela = addSpeedButton(u"B_Cancela"_s, u"&Cancela"_s, QString(), true);
    B_Localiza = addSpeedButton(u"B_Localiza"_s, u"&Localizar"_s, u"Localiza um registro"_s, true);
    B_Tabela = addSpeedButton(u"B_Tabela"_s, u"&Tabela"_s, QString());
    setSpeedButtonVisible(B_Tabela, false);
    // The search box starts empty; the textChanged connection below enables the button once there
    // is a word.
    B_Localiza->setEnabled(false);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto* panel = new QGridLayout(Panel1);
    panel->setContentsMargins(6, 4, 6, 4);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(u"Word_Search"_s);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    RadioMaiuscula = new QRadioButton(u"&Maiúsculas"_s, Panel1);
    RadioMaiuscula->setObjectName(u"RadioMaiuscula"_s);
    RadioMinuscula = new QRadioButton(u"Mi&núsculas"_s, Panel1);
    RadioMinuscula->setObjectName(u"RadioMinuscula"_s);
    RadioIdentico = new QRadioButton(u"&Idêntico"_s, Panel1);
    RadioIdentico->setObjectName(u"RadioIdentico"_s);
    RadioMaiuscula->setChecked(true);
    panel->addWidget(Word_Search, 0, 0, 1, 3);
    panel->addWidget(ComboBox1, 1, 0);
    panel->addWidget(ComboBox2, 1, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    panel->addLayout(radios, 1, 2);
    clientLayout()->addWidget(Panel1);

    Query = new Dataset(this);
    Query->setName(u"Query"_s);
    DataSource1 = new DatasetModel(*Query, this);
    DataSource1->setObjectName(u"DataSource1"_s);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DataSource1->attachView(DBGrid1);
    clientLayout()->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Pesquisar1 =
        addMenuItem(PopupMenu1, u"Pesquisar1"_s, u"&Localizar"_s, QKeySequence(Qt::Key_F3), B_Localiza);
    PopupMenu1->addSeparator();
    // Return is a shortcut of the whole window here, which is why the event filter has to keep it
    // away while the search box has the focus.
    OK1 = addMenuItem(PopupMenu1, u"OK1"_s, u"OK"_s, QKeySequence(Qt::Key_Return), B_OK);
    Cancela1 = addMenuItem(PopupMenu1, u"Cancela1"_s, u"Cancela"_s, QKeySequence(Qt::Key_Escape), B_Cancela);
    setPopupMenu(PopupMenu1);

    // Enter in the search box searches (and moves to the grid) rather than choosing.
    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    Localizar1 = new QAction(u"Localizar"_s, PopupMenu2);
    Localizar1->setObjectName(u"Localizar1"_s);
    PopupMenu2->addAction(Localizar1);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->exec(Word_Search->mapToGlobal(at)); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        // click() on a disabled button does nothing, but the focus would still move to the grid;
        // with an empty word it stays in the search box.
        if (!B_Localiza->isEnabled())
            return;
        B_Localiza->click();
        DBGrid1->setFocus();
    });
    Word_Search->installEventFilter(this);

    // Keeps the button in step with the text, so the menu action and Enter, which both test the
    // button, follow the same rule.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OK->click(); });
    connectGuarded(DataSource1, &DatasetModel::titleClicked, this,
                   [this](int column, const QString&) { DBGrid1TitleClick(column); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

// Qt offers a key as ShortcutOverride before it looks for a shortcut. Accepting that makes the key
// arrive as an ordinary KeyPress, which then starts the search.
bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the window's Enter (OK) does not fire from the search box
                return false;
            }
            Localizar1->trigger();
            // Consumes the key, so neither the line edit nor the dialog acts on it a second time.
            return true;
        }
    }
    return TF_Form5::eventFilter(watched, event);
}

CaseMode TF_PesquisaGlobal5::caseMode() const {
    if (RadioMinuscula->isChecked())
        return CaseMode::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseMode::Identico;
    return CaseMode::Maiusculas;
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField, const QVariantMap& Params) {
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, Params);
}

// Positions are 1-based for the caller, in ResultField, DefaultField and DefaultOperator alike.
// The result is an invalid QVariant when the dialog is cancelled or there is no record to choose.
QVariant TF_PesquisaGlobal5::openWith(const QString& SQL, int ResultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style, const QString& OrderField,
                                      const QVariantMap& Params) {
    Query->close();
    Query->setSqlLines(pesquisaQueryLines(SQL, OrderField));
    // The form can be opened many times, so parameters of an earlier query must go before the new
    // ones are set.
    Query->clearParams();
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        Query->setParam(it.key(), it.value());
    Query->open();
    afterQueryOpen();

    if (Style == pgStyle::pgWordSearch) {
        setSpeedButtonVisible(B_Localiza, true);
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        // Set while the list still has all the query's columns, because DefaultField counts them
        // all. With ROWID, CODIGO, NOME and DefaultField 3, NOME is selected at index 2 and stays
        // selected at index 1 once ROWID is removed. A DefaultField of 0 selects nothing.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (hidesRowId_) {
            // Stops at the first match from the end, so at most one entry is removed.
            for (int i = ComboBox1->count() - 1; i >= 0; --i) {
                if (isRowIdField(ComboBox1->itemText(i))) {
                    ComboBox1->removeItem(i);
                    break;
                }
            }
        }
        ComboBox2->clear();
        ComboBox2->addItems(comparisons_);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Remembers the style for FormShow, which decides by it where the focus goes.
        tag_ = 1;
    } else {
        setSpeedButtonVisible(B_Localiza, false);
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        tag_ = 0;
    }
    // A word from an earlier opening may still be in the box, and no textChanged arrives for it,
    // so the state is worked out again.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
    beforeShow();

    const int outcome = ShowModal();
    QVariant result;
    // Must come before the close below: chosenValue answers nothing for a query that is not
    // active.
    if (outcome == QDialog::Accepted)
        result = chosenValue(ResultField);
    Query->close();
    return result;
}

// With 3 columns, positions 1 to 3 are accepted and read as fields 0 to 2; anything else gives an
// invalid QVariant, as does an empty result.
QVariant TF_PesquisaGlobal5::chosenValue(int resultField) const {
    if (!Query->active() || Query->isEmpty() || resultField < 1 || resultField > Query->fieldCount())
        return QVariant();
    return Query->field(resultField - 1).value();
}

void TF_PesquisaGlobal5::FormShow() {
    if (tag_ == 1) {
        Word_Search->setFocus();
        // Selects the word left from last time, so typing replaces it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// Called after each open of the query here. It sets the state of every column, showing as well as
// hiding, because a column hidden for one query may hold ordinary data in the next.
void TF_PesquisaGlobal5::afterQueryOpen() {
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        const Field* field = DataSource1->fieldAt(c);
        DBGrid1->setColumnHidden(c, hidesRowId_ && field && field->name().toUpper() == u"ROWID"_s);
    }
}

// Answers the SQL text and leaves the value that belongs to it in predicadoValor_, where the next
// call overwrites it.
QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    const PredicadoPesquisa p = predicadoPesquisa(operador, valor);
    predicadoValor_ = p.value;
    return p.sql;
}

CondicaoPesquisa TF_PesquisaGlobal5::searchCondition() const {
    const QString field = ComboBox1->currentText();
    const Field* found = Query->findField(field);
    // A name the query does not know is passed on as Unknown rather than stopping the search.
    const FieldKind kind = found ? found->kind() : FieldKind::Unknown;
    return condicaoPesquisa(field, kind, caseMode(), ComboBox2->currentText(), Word_Search->text(),
                            isPostgres(Query->database()));
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    // The field name is empty when nothing is selected in ComboBox1, and no condition can be built
    // without it.
    if (Word_Search->text().isEmpty() || ComboBox1->currentText().isEmpty())
        return;
    runSearch(searchCondition());
}

void TF_PesquisaGlobal5::runSearch(const CondicaoPesquisa& condition) {
    WaitCursor wait;
    // Works on the lines now in Query, not on the SQL given to openWith, so changes made by
    // earlier searches or title clicks are part of the input.
    Query->setSqlLines(aplicaCondicaoPesquisa(Query->sqlLines(), condition.line));
    // A condition without a valid value sets no parameter.
    if (condition.value.isValid())
        Query->setParam(parametroPalavra(), condition.value);
    Query->open();
    afterQueryOpen();
    // A single hit can close the dialog at once: the click ends it as accepted, and openWith then
    // reads the value from this one record.
    if (Query->recordCount() == 1 && choosesSingleHit_) {
        B_OK->click();
        return;
    }
    if (Query->recordCount() >= 2)
        Query->first();
}

// Reorders by the clicked column and runs the query again. Parameters are not cleared as in
// openWith, because the reopened query still needs them.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    const Field* field = DataSource1->fieldAt(column);
    if (!field)
        return;
    WaitCursor wait;
    Query->setSqlLines(aplicaOrdemPesquisa(Query->sqlLines(), field->name()));
    Query->open();
    afterQueryOpen();
}

// A QPointer turns null when the form is deleted, so the next call of PesquisaGlobal5() builds a
// new one instead of using a dangling pointer.
QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

// Creates the shared form on first use, without a parent. Later calls get the same object, with
// the search word and case choice still in place.
TF_PesquisaGlobal5& PesquisaGlobal5() {
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    return *F_PesquisaGlobal5;
}

} // namespace zelta
