/*
 * Runs a list window over a query dataset that the form creates itself, with speed buttons and a
 * popup menu that follow the user's rights and the presence of rows. MainTable's after-open,
 * after-post and after-delete events lead to Ativa_Desativa_Botoes, which sets the buttons first
 * and copies their states to the menu. FormShow reads the rights before it opens the list, because
 * the after-open event already needs them. A title click rewrites the text of the grid's query and
 * opens it again. Filtering and printing are handed to functions installed from outside and shared
 * by the list forms.
 */
#include "EntryGrid5.h"

#include "FieldBinding.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Guard.h"
#include "Language.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelta {
namespace {

// A new caption needs its entry here before text() asks for it, since the result of find() is
// dereferenced without a test.
const Texts& texts(const char* key) {
    static const QHash<QString, Texts> table = {
        {QStringLiteral("Novo"), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")}},
        {QStringLiteral("Altera"),
         {QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit")}},
        {QStringLiteral("Exclui"),
         {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")}},
        {QStringLiteral("Localiza"),
         {QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find")}},
        {QStringLiteral("Filtro"),
         {QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter")}},
        {QStringLiteral("Imprime"),
         {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")}},
        {QStringLiteral("Sair"),
         {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")}},
        {QStringLiteral("IDS_0"),
         {QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report")}},
    };
    return *table.find(QString::fromLatin1(key));
}

QString text(const char* key) {
    return texts(key).in(activeLanguage());
}

// Builds a quoted SQL literal of spaces: blanks(2) gives two spaces between quotes, four
// characters in all. Its width sets the width of the column selected from it.
QString blanks(int width) {
    return QStringLiteral("'") + QString(width, QLatin1Char(' ')) + QStringLiteral("'");
}

} // namespace

// Returns a reference to one static function, so assigning through it installs the flow for all
// list forms at once. While it is empty the filter button does nothing.
std::function<void(TF_EntryGrid5&)>& TF_EntryGrid5::filterFlow() {
    static std::function<void(TF_EntryGrid5&)> flow;
    return flow;
}

// Shared in the same way as filterFlow, but stored apart, so either can be installed without the
// other.
std::function<void(TF_EntryGrid5&)>& TF_EntryGrid5::printFlow() {
    static std::function<void(TF_EntryGrid5&)> flow;
    return flow;
}

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : TF_Form5(parent) {
    setWindowTitle(QStringLiteral("EntryGrid5"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setEscCloses(false); // the list has no Esc item: Esc never closes it
    // A second pointer to the toolbar panel of the base, not a new panel; only its object name
    // changes.
    Template_Panel1 = Panel_ToolBar;
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));

    B_Novo = addSpeedButton(QStringLiteral("B_Novo"), text("Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = addSpeedButton(QStringLiteral("B_Altera"), text("Altera"),
                              QStringLiteral("Altera o registro corrente"));
    B_Exclui = addSpeedButton(QStringLiteral("B_Exclui"), text("Exclui"),
                              QStringLiteral("Exclui o registro corrente"));
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator1"));
    B_Localiza = addSpeedButton(QStringLiteral("B_Localiza"), text("Localiza"),
                                QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal = addSpeedButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"),
                                          QStringLiteral("Localiza um registro"));
    // Hidden but not left out, so it keeps its place between the find and filter buttons if it is
    // shown later.
    setSpeedButtonVisible(B_Pesquisa_Principal, false);
    B_Filtro = addSpeedButton(QStringLiteral("B_Filtro"), text("Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = addSpeedButton(QStringLiteral("B_Print"), text("Imprime"),
                             QStringLiteral("Imprime relatório de conferência"));
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator2"));
    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), text("Sair"), QStringLiteral("Fechar a janela"));
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator3"));

    connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(); });
    connectGuarded(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(); });
    connectGuarded(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 =
        addMenuItem(PopupMenu1, QStringLiteral("Novo1"), text("Novo"), QKeySequence(Qt::Key_Insert), B_Novo);
    Altera1 = addMenuItem(PopupMenu1, QStringLiteral("Altera1"), text("Altera"),
                          QKeySequence(Qt::ALT | Qt::Key_Return), B_Altera);
    Exclui1 = addMenuItem(PopupMenu1, QStringLiteral("Exclui1"), text("Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui);
    PopupMenu1->addSeparator();
    Filtro1 = addMenuItem(PopupMenu1, QStringLiteral("Filtro1"), text("Filtro"),
                          QKeySequence(Qt::CTRL | Qt::Key_F), B_Filtro);
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), text("Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P), B_Print);
    PopupMenu1->addSeparator();
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), text("Sair"), QKeySequence(Qt::ALT | Qt::Key_F4),
                        B_Sair);
    setPopupMenu(PopupMenu1);

    MainTable = new Dataset(this);
    MainTable->setName(QStringLiteral("MainTable"));
    // Posts and deletes stay in the cache until they are applied, so the after-post and
    // after-delete events below tell of changes in the list, not yet of writes to the database.
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateObject(&UPD_MainTable);
    // These three handlers capture the form, so the destructor has to detach them before it closes
    // the dataset.
    MainTable->afterOpen = [this](Dataset&) {
        MainTableAfterOpen();
    };
    MainTable->afterPost = [this](Dataset&) {
        MainTableAfterPost();
    };
    MainTable->afterDelete = [this](Dataset&) {
        MainTableAfterDelete();
    };
    DS_MainTable = new DatasetModel(*MainTable, this);

    // Each of the three statements is nothing but an SQL comment, so applying an edited, inserted
    // or deleted criteria row changes no data.
    Upd_Criterio = UpdateSql(QStringLiteral("/* inserido para permitir alterar */"),
                             QStringLiteral("/* inserido para permitir inserir */"),
                             QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio_Filtro2 = new Dataset(this);
    Q_Criterio_Filtro2->setName(QStringLiteral("Q_Criterio_Filtro2"));
    Q_Criterio_Filtro2->setCachedUpdates(true);
    Q_Criterio_Filtro2->setUpdateObject(&Upd_Criterio);
    // The condition 1 = 0 keeps the result empty: the query serves only to give the criteria rows
    // their columns, with widths of 2, 30, 15, 40 and 40 characters.
    Q_Criterio_Filtro2->sql() << QStringLiteral("SELECT ") + blanks(2) + QStringLiteral(" conector,")
                              << QStringLiteral("       ") + blanks(30) + QStringLiteral(" campo,")
                              << QStringLiteral("       ") + blanks(15) + QStringLiteral(" operador,")
                              << QStringLiteral("       ") + blanks(40) + QStringLiteral(" valor1,")
                              << QStringLiteral("       ") + blanks(40) + QStringLiteral(" valor2")
                              << QStringLiteral("  FROM dual") << QStringLiteral(" where 1 = 0");
    // The names must match the column aliases of the select above. Defining them here makes each
    // one a text field.
    for (const char* column : {"conector", "campo", "operador", "valor1", "valor2"}) {
        FieldDef def;
        def.name = QString::fromLatin1(column);
        def.kind = FieldKind::Text;
        Q_Criterio_Filtro2->defineField(def);
    }
}

// The events are detached before close() because the part of the object that belongs to a subclass
// is already destroyed here, and no callback should run on the form any more.
TF_EntryGrid5::~TF_EntryGrid5() {
    // FormDestroy: the list's query is closed with the form.
    MainTable->afterOpen = nullptr;
    MainTable->afterPost = nullptr;
    MainTable->afterDelete = nullptr;
    MainTable->close();
}

QString TF_EntryGrid5::IDS_0() {
    return text("IDS_0");
}

// A caption used by both a button and a menu item has to be set on both. B_Pesquisa_Principal is
// left out because its caption has no entry in the table.
void TF_EntryGrid5::retranslate() {
    setBaseText(B_Novo, text("Novo"));
    setBaseText(Novo1, text("Novo"));
    setBaseText(B_Altera, text("Altera"));
    setBaseText(Altera1, text("Altera"));
    setBaseText(B_Exclui, text("Exclui"));
    setBaseText(Exclui1, text("Exclui"));
    setBaseText(B_Localiza, text("Localiza"));
    setBaseText(B_Filtro, text("Filtro"));
    setBaseText(Filtro1, text("Filtro"));
    setBaseText(B_Print, text("Imprime"));
    setBaseText(Imprime1, text("Imprime"));
    setBaseText(B_Sair, text("Sair"));
    setBaseText(Sair1, text("Sair"));
}

void TF_EntryGrid5::FormShow() {
    Q_Criterio_Filtro2->open();
    // Read before MainTable is opened, since the after-open event sets the buttons from these
    // flags.
    const Rights rights = LeDireitos();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
    // A list that has no query text yet stays closed.
    if (!MainTable->sqlLines().isEmpty())
        MainTable->open();
    // Needed for the list that was not opened: no after-open event came, and the buttons for edit,
    // print and delete must still be switched off.
    Ativa_Desativa_Botoes();
}

// canClose is left as it came in, so this form does not refuse to close. Only the criteria dataset
// is closed, and FormShow opens it again; MainTable stays open until the destructor.
void TF_EntryGrid5::FormClose(bool& canClose) {
    Q_UNUSED(canClose);
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    // The active() test comes first, so a closed dataset counts as having no rows and is not asked
    // whether it is empty.
    const bool rows = MainTable->active() && !MainTable->isEmpty();
    // NO_Update does not switch this button off; TF_DetailGrid5 shows the row read-only to users
    // without that right. With rows present and NO_Delete set, edit and print are on and delete is
    // off.
    if (speedButtonVisible(B_Altera))
        B_Altera->setEnabled(rows);
    if (speedButtonVisible(B_Print))
        B_Print->setEnabled(rows);
    if (speedButtonVisible(B_Exclui))
        B_Exclui->setEnabled(rows && !NO_Delete);
    // Must follow the lines above, as each item copies its button. A hidden button was not touched
    // there, so its item gets whatever state the button had before.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// Also reached when a title click sorts this list, because ordena opens the query again.
void TF_EntryGrid5::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
}

// The first row posted into an empty list is what makes edit, print and delete available.
void TF_EntryGrid5::MainTableAfterPost() {
    Ativa_Desativa_Botoes();
}

// Removing the last row empties the list, and the buttons that need a row go off.
void TF_EntryGrid5::MainTableAfterDelete() {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::B_LocalizaClick() {
    // A pending edit of a data edit is written before the list is read again; the focus
    // stays where the user is typing.
    commitBindings(this);
}

void TF_EntryGrid5::B_FiltroClick() {
    // Tested first because calling an empty std::function throws.
    if (filterFlow())
        filterFlow()(*this);
}

void TF_EntryGrid5::B_PrintClick() {
    // With none of the three grids set there is nothing to print, so the flow is not started even
    // if one is installed.
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    if (printFlow())
        printFlow()(*this);
}

void TF_EntryGrid5::B_SairClick() {
    close();
}

void TF_EntryGrid5::ordena(QTableView* grid, int column, bool withDirection) {
    WaitCursor wait;
    // Null for a null grid as well as for a model of another kind; the click is then ignored.
    auto* model = grid ? qobject_cast<DatasetModel*>(grid->model()) : nullptr;
    if (!model)
        return;
    Field* field = model->fieldAt(column);
    if (!field)
        return;
    QString direction;
    Qt::SortOrder order = Qt::AscendingOrder;
    QHeaderView* header = grid->horizontalHeader();
    if (withDirection) {
        // The header's arrow is the only record of the current direction. A click on column 2
        // while it is shown ascending gives DESC; a click on column 3 after that gives ASC,
        // because the arrow stands on another column.
        const bool ascendingNow = header->isSortIndicatorShown() &&
                                  header->sortIndicatorSection() == column &&
                                  header->sortIndicatorOrder() == Qt::AscendingOrder;
        order = ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder;
        direction = ascendingNow ? QStringLiteral("DESC") : QStringLiteral("ASC");
    }
    // The dataset behind the clicked grid, which need not be MainTable.
    Dataset& query = model->dataset();
    query.setSqlLines(
        ordenaPorCampo(query.sqlLines(), field->name(), WhereMarker::WhenTextHasNone, direction));
    query.open();
    if (withDirection) {
        // Moved only after open() has returned, so if the query fails the arrow still tells the
        // order from before the click, and the next click starts from that.
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
    }
}

// Sorts without a direction and leaves the header arrow alone, so a second click on the same title
// asks for the same order again.
void TF_EntryGrid5::CliqueTitulo(QTableView* grid, int column) {
    ordena(grid, column, false);
}

void TF_EntryGrid5::CliqueTituloCxGrid(QTableView* view, int column) {
    Q_UNUSED(column);
    if (!view)
        return;
    // The view's focused column, whatever column was clicked.
    const int focused = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    ordena(view, focused, true);
}

// Return is the main key and Enter the one on the keypad. The event is accepted only when
// enterToNextControl reports that it dealt with the key.
void TF_EntryGrid5::FormKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (enterToNextControl(this, focusWidget(), false))
        event->accept();
}

} // namespace zelta
