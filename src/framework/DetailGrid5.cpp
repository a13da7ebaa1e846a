/*
 * Runs a modal editing window over a dataset that the caller owns, from the opening call to the
 * close question. Opening for insert or edit points MainTable at that dataset, reads the rights,
 * undoes an earlier read-only display, and only then changes the dataset's state and shows the
 * window. The save buttons go through ExecutaOnExit first, so typed text and its validation reach
 * the dataset before Grava posts and applies it in a transaction. Closing passes through
 * podeFechar, which may save, drop or refuse. SavedObjects holds the control states that the
 * read-only display replaced, until restauraObjetos gives them back.
 */
#include "DetailGrid5.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "FieldBinding.h"
#include "Guard.h"
#include "Language.h"
#include "Messages.h"
#include "Transaction.h"
#include "WaitCursor.h"
#include "core/DataModule.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zelta {
namespace {

// The table is built on the first call and then shared. The key must be one of those listed,
// because find() gives end() for another and that must not be dereferenced.
const Texts& texts(const char* key) {
    static const QHash<QString, Texts> table = {
        {QStringLiteral("IDS_0"),
         {QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
          QStringLiteral("Do you delete record?")}},
        {QStringLiteral("IDS_1"),
         {QStringLiteral("Dados alterados. Deseja gravar o registro?"),
          QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?")}},
        {QStringLiteral("Novo"), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")}},
        {QStringLiteral("Sair"),
         {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")}},
        {QStringLiteral("Adiciona"),
         {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")}},
        {QStringLiteral("Exclui"),
         {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")}},
    };
    return *table.find(QString::fromLatin1(key));
}

// The language is read on each call, so a caption already placed on a control stays as it was
// until retranslate sets it again.
QString text(const char* key) {
    return texts(key).in(activeLanguage());
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TF_Form5(parent) {
    // setWindowFlags replaces the whole set, so each title bar part the window needs is listed
    // here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setKeyPreview(true);

    B_Novo = addSpeedButton(QStringLiteral("B_Novo"), text("Novo"),
                            QStringLiteral("Gravar e inserir um registro"), true);
    B_Grava = addSpeedButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                             QStringLiteral("Gravar e fechar a tela"), true);
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator2"));
    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), text("Sair"), QStringLiteral("Fechar a janela"), true);
    // The handlers are virtual and run through this, so a click reaches a subclass's override.
    connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 =
        addMenuItem(PopupMenu1, QStringLiteral("Novo1"), text("Novo"), QKeySequence(Qt::Key_Insert), B_Novo);
    Grava1 = addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                         QKeySequence(Qt::CTRL | Qt::Key_S), B_Grava);
    PopupMenu1->addSeparator();
    Sair1 =
        addMenuItem(PopupMenu1, QStringLiteral("Sair1"), text("Sair"), QKeySequence(Qt::Key_Escape), B_Sair);
    setPopupMenu(PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 =
        addMenuItem(PopupMenu2, QStringLiteral("Adiciona1"), text("Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = addMenuItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                            QKeySequence(Qt::Key_Return));
    Exclui1 = addMenuItem(PopupMenu2, QStringLiteral("Exclui1"), text("Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Insert is also the shortcut of Novo1. With the widget context an item of this menu answers
    // only while a widget it was added to has the focus; usePopupMenu2 does the adding.
    for (QAction* item : PopupMenu2->actions())
        item->setShortcutContext(Qt::WidgetShortcut);

    // A do-nothing default. The save and the delete both test OnCommit before calling it, so an
    // empty function may be assigned as well.
    OnCommit = [](bool) {
    };
}

TF_DetailGrid5::~TF_DetailGrid5() {
    // The edits are child widgets that outlive this body: the QWidget destructor deletes them once
    // exitHandlers_ is gone. Their destroyed signal would then run the lambda of setOnExit on a
    // dead hash, so the connections are cut here.
    for (auto it = exitHandlers_.cbegin(); it != exitHandlers_.cend(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->removeEventFilter(this);
    }
    exitHandlers_.clear();
}

QString TF_DetailGrid5::IDS_0() {
    return text("IDS_0");
}

QString TF_DetailGrid5::IDS_1() {
    return text("IDS_1");
}

// B_Grava, Grava1 and Modifica1 are left out because their captions are fixed and have no entry in
// the table.
void TF_DetailGrid5::retranslate() {
    setBaseText(B_Novo, text("Novo"));
    setBaseText(Novo1, text("Novo"));
    setBaseText(B_Sair, text("Sair"));
    setBaseText(Sair1, text("Sair"));
    setBaseText(Adiciona1, text("Adiciona"));
    setBaseText(Exclui1, text("Exclui"));
}

// The shortcuts need the actions on the grid itself, and Qt emits the signal connected below only
// under the custom policy. Call this once per grid: a second call would connect a second lambda
// and open the menu twice.
void TF_DetailGrid5::usePopupMenu2(QWidget* grid) {
    grid->addActions(PopupMenu2->actions());
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { PopupMenu2->exec(grid->mapToGlobal(at)); });
}

void TF_DetailGrid5::leDireitos() {
    const Rights rights = LeDireitos();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
}

// --- opening operations ---------------------------------------------------------------

void TF_DetailGrid5::NovoRegistro(Dataset& MTable) {
    MainTable = &MTable;
    leDireitos();
    restauraObjetos();
    MainTable->insert();
    ShowModal();
    // ShowModal returns when the window is closed. A row still in insert state was not posted, for
    // example when nothing was typed and no question was asked, and the caller must not get its
    // dataset back in the middle of an insert.
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void TF_DetailGrid5::AlteraRegistro(Dataset& MTable) {
    MainTable = &MTable;
    leDireitos();
    // A read-only display left from an earlier opening is undone first, so the states
    // saved now are always the form's own.
    restauraObjetos();
    // Set after restauraObjetos, which clears the flag. FormActivate reads it once the window is
    // up and locks the controls then.
    SaveObjectsNow = NO_Update;
    MainTable->edit();
    ShowModal();
    // Without the update right podeFechar lets the window close at once, so the edit state opened
    // above is ended here.
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

// Shows the row without putting the dataset into edit and without reading the rights again. Only
// the save and new controls are switched off, by a local list separate from SavedObjects.
void TF_DetailGrid5::ConsultaRegistro(Dataset& MTable) {
    MainTable = &MTable;
    restauraObjetos();
    struct Saved {
        QObject* object;
        bool enabled;
    };
    // restore() reads this list by index, so the order here and the order there must agree.
    const std::vector<Saved> saved = {
        {B_Grava, B_Grava->isEnabled()},
        {B_Novo, B_Novo->isEnabled()},
        {Grava1, Grava1->isEnabled()},
        {Novo1, Novo1->isEnabled()},
    };
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto restore = [&] {
        B_Grava->setEnabled(saved[0].enabled);
        B_Novo->setEnabled(saved[1].enabled);
        Grava1->setEnabled(saved[2].enabled);
        Novo1->setEnabled(saved[3].enabled);
    };
    // The states go back on both ways out, since the same instance may next be opened for editing.
    try {
        ShowModal();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TF_DetailGrid5::ExcluiRegistro(Dataset& MTable, bool Pergunta, int& Retorno) {
    if (Pergunta)
        Retorno = messages().show(Messages::Kind::Confirmation, IDS_0(), QString(), Messages::Buttons::YesNo,
                                  Messages::Answer::Yes) == Messages::Answer::Yes
                      ? mrYes
                      : mrNo;
    // Without the question the caller's own value decides: 6 goes on, while 0 or 7 returns here
    // before MainTable is touched.
    if (Retorno != mrYes)
        return;
    MainTable = &MTable;
    SaveTransaction save(MainTable->database());
    try {
        MainTable->deleteRecord();
        MainTable->applyUpdates();
        // Called before the commit, so an exception thrown by it rolls the deletion back too.
        if (OnCommit)
            OnCommit(true);
        save.commit(); // marks the deletion written (a nested delete: when its owner commits)
    } catch (...) {
        // Only an outermost delete drops the cached updates. A nested one leaves them pending,
        // because the transaction belongs to the save around it, and the rethrow lets that save
        // fail in turn.
        save.rollback();
        if (!save.nested())
            Cancela();
        throw;
    }
}

// --- the save protocol -------------------------------------------------------------------

void TF_DetailGrid5::Grava() {
    if (!MainTable)
        return;
    // A save inside another save of the module (a header saved from an item's save) joins
    // its transaction and leaves the commit to it.  Every dataset applied in the
    // transaction is marked written when it commits and stays pending when it rolls back.
    SaveTransaction save(MainTable->database());
    // post() ends the edit of the row, applyUpdates() writes the cached changes, and OnCommit adds
    // its own work to the same transaction. The commit comes last, so a throw from an earlier step
    // undoes them together.
    try {
        MainTable->post();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(false);
        save.commit();
    } catch (...) {
        save.rollback();
        // Back into edit with the values typed and the cached updates still pending.
        try {
            // The row may still be in edit if post() itself failed, and an inactive or empty
            // dataset has no row to edit. A second failure is swallowed, so that it does not hide
            // the first.
            if (MainTable->active() && !MainTable->editing() && !MainTable->isEmpty())
                MainTable->edit();
        } catch (...) {
        }
        // The inner handler has ended by now, so this rethrows the exception that stopped the save
        // and not one from edit().
        throw;
    }
}

void TF_DetailGrid5::Cancela() {
    if (MainTable)
        MainTable->cancelUpdates();
}

void TF_DetailGrid5::Novo() {
    if (MainTable)
        MainTable->insert();
}

void TF_DetailGrid5::Altera() {
    if (MainTable)
        MainTable->edit();
}

// A second call for the same edit replaces its handler. The contains() test keeps it from adding
// another destroyed connection.
void TF_DetailGrid5::setOnExit(QWidget* edit, std::function<void()> handler) {
    // The form sees every focus change of its edits through the application-wide filter it
    // installs while shown; a filter of the edit's own would run the handler twice.
    if (!exitHandlers_.contains(edit)) {
        // When destroyed is emitted the widget part of the edit is already gone, so the pointer
        // serves only as a key here.
        connect(edit, &QObject::destroyed, this, [this, edit] { exitHandlers_.remove(edit); });
    }
    exitHandlers_.insert(edit, std::move(handler));
}

bool TF_DetailGrid5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        auto* edit = static_cast<QWidget*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto it = exitHandlers_.constFind(edit);
        // Going to another window or opening a popup does not count as leaving the field.
        // detachedExit_ is the edit whose handler ExecutaOnExit calls itself; the FocusOut from
        // its clearFocus() would otherwise run that handler twice.
        if (it != exitHandlers_.cend() && edit != detachedExit_ && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            // Copied, because the handler may itself change exitHandlers_, which would invalidate
            // the iterator and the function it points to.
            const std::function<void()> handler = it.value();
            // An exception must not travel through Qt's event delivery, so it is caught here and
            // only its outcome is kept.
            const bool ok = guard([&] {
                if (FieldBinding* binding = FieldBinding::of(edit))
                    binding->commit();
                handler();
            });
            // Posted with a zero timer because the focus change is still under way, and the next
            // widget would take the focus back. With the edit as context, the call is dropped if
            // the edit is destroyed first.
            if (!ok) // a refused value keeps the focus on its field
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        }
    }
    return TF_Form5::eventFilter(watched, event);
}

void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* active = focusWidget();
    std::function<void()> handler;
    // Only a bound edit with a handler is detached. For another focused control handler stays
    // empty, and just the text commit and the focus round trip take place.
    if (active && FieldBinding::of(active) && exitHandlers_.contains(active)) {
        handler = exitHandlers_.value(active);
        detachedExit_ = active;
    }
    // Must run on success and on failure, or the edit's handler would stay switched off in
    // eventFilter. The focus returns only if the control can still take it, as a handler may have
    // hidden or disabled it.
    const auto reattach = [&] {
        detachedExit_ = nullptr;
        if (active && active->isVisible() && active->isEnabled() && active->focusPolicy() != Qt::NoFocus)
            active->setFocus(Qt::OtherFocusReason);
    };
    try {
        // What was typed reaches the fields (a refused value stops here).
        commitBindings(this);
        if (active)
            active->clearFocus();
        if (handler)
            handler();
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
}

// --- buttons -----------------------------------------------------------------------------

void TF_DetailGrid5::B_GravaClick() {
    // A refused value or a failed save throws before close(), so the window stays open with what
    // was typed.
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    // Reached only after a good save. The window is not hidden between the two rows, so the show
    // handler is run by hand for the new one.
    Novo();
    runShowHandler();
}

void TF_DetailGrid5::B_SairClick() {
    close();
}

// --- form events -------------------------------------------------------------------------

void TF_DetailGrid5::FormShow() {
    // A field that is gone, disabled or cannot take the focus is passed over, and the focus stays
    // where it was.
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate() {
    // salvaObjetos clears the flag, so coming back to the window later does not record the already
    // disabled states over the real ones.
    if (SaveObjectsNow)
        salvaObjetos();
}

bool TF_DetailGrid5::ConexaoPerdida(const Dataset& dataset) noexcept {
    try {
        return connectionLost(dataset.database());
    } catch (...) {
        // The library's connection, adopted and then closed by its driver.
        return DataModule_Library && DataModule_Library->Database1().isValid();
    }
}

bool TF_DetailGrid5::podeFechar() {
    // Without the update right there is nothing to save, so no question is asked.
    if (!MainTable || NO_Update)
        return true;
    // A lost connection saves nothing: the error dialog told the user the operation was not
    // concluded, so what was typed is dropped and the window closes.
    if (ConexaoPerdida(*MainTable)) {
        // Both calls may fail on a lost connection; the errors are swallowed so that the window
        // can still close.
        try {
            if (MainTable->editing())
                MainTable->cancel();
            Cancela();
        } catch (...) {
        }
        return true;
    }
    // Text still in the focused edit must reach its field first, or the test below would miss that
    // change. A refused value throws from here before the question is asked.
    if (MainTable->editing())
        ExecutaOnExit();
    // The first test catches changes already posted but not applied, the second a change in the
    // row itself.
    if ((MainTable->cachedUpdates() && MainTable->updatesPending()) || RegistroAlterado(MainTable)) {
        switch (messages().show(Messages::Kind::Confirmation, IDS_1(), QString(),
                                Messages::Buttons::YesNoCancel, Messages::Answer::Yes)) {
        case Messages::Answer::Yes:
            // A failed save throws, so true is not returned and the row stays open for correction.
            Grava();
            break;
        case Messages::Answer::No:
            Cancela();
            break;
        // An answer other than Yes or No keeps the window open and leaves the dataset as it is.
        default:
            return false;
        }
    }
    return true;
}

void TF_DetailGrid5::FormClose(bool& canClose) {
    canClose = podeFechar();
}

void TF_DetailGrid5::FormKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (enterToNextControl(this, focusWidget(), true))
        event->accept();
}

// --- read-only display --------------------------------------------------------------------

void TF_DetailGrid5::salvaObjetos() {
    // Must not run on a form that is already locked, because the states recorded would be the
    // disabled ones. AlteraRegistro therefore calls restauraObjetos first.
    if (!isVisible())
        show();
    SavedObjects.clear();
    TSavedObject form;
    form.SavedObject = this;
    form.SavedClass = QStringLiteral("TF_DetailGrid5");
    form.OnShow = showHandlerAttached();
    SavedObjects.push_back(form);
    setShowHandlerAttached(false);

    const QList<QObject*> components = findChildren<QObject*>();
    for (QObject* component : components) {
        // Names beginning with qt_ belong to parts that Qt creates inside its own widgets, such as
        // a toolbar's extension button.
        if (component->objectName().startsWith(QLatin1String("qt_")))
            continue;
        TSavedObject entry;
        entry.SavedObject = component;
        if (auto* button = qobject_cast<QToolButton*>(component)) {
            if (button == B_Sair)
                continue;
            entry.SavedClass = QStringLiteral("TSpeedButton");
            entry.Enabled = button->isEnabled();
            button->setEnabled(false);
        } else if (auto* item = qobject_cast<QAction*>(component)) {
            // Left alone are the exit item, separators, actions that do not belong to a menu, and
            // the action that stands for a menu as a whole.
            if (item == Sair1 || item->isSeparator() || !qobject_cast<QMenu*>(item->parent()) ||
                qobject_cast<QMenu*>(item->parent())->menuAction() == item)
                continue;
            entry.SavedClass = QStringLiteral("TMenuItem");
            entry.Enabled = item->isEnabled();
            item->setEnabled(false);
        } else if (auto* grid = qobject_cast<QTableView*>(component)) {
            entry.SavedClass = QStringLiteral("TDBGrid");
            auto* model = qobject_cast<DatasetModel*>(grid->model());
            // A grid without a DatasetModel has no read-only flag of its own, so it is derived
            // from the edit triggers. Both values are read before they are overwritten below.
            entry.ReadOnly =
                model ? model->readOnly() : grid->editTriggers() == QAbstractItemView::NoEditTriggers;
            entry.EditTriggers = grid->editTriggers();
            if (model)
                model->setReadOnly(true);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else {
            continue;
        }
        SavedObjects.push_back(entry);
    }
    SaveObjectsNow = false;
}

// With nothing saved this only clears SaveObjectsNow, so the opening operations can call it every
// time.
void TF_DetailGrid5::restauraObjetos() {
    for (const TSavedObject& entry : SavedObjects) {
        // The QPointer is null when the control was destroyed since the save, and its entry is
        // then skipped.
        QObject* object = entry.SavedObject;
        if (!object)
            continue;
        if (object == this) {
            setShowHandlerAttached(entry.OnShow);
        } else if (auto* button = qobject_cast<QToolButton*>(object)) {
            button->setEnabled(entry.Enabled);
        } else if (auto* item = qobject_cast<QAction*>(object)) {
            item->setEnabled(entry.Enabled);
        } else if (auto* grid = qobject_cast<QTableView*>(object)) {
            if (auto* model = qobject_cast<DatasetModel*>(grid->model()))
                model->setReadOnly(entry.ReadOnly);
            grid->setEditTriggers(entry.EditTriggers);
        }
    }
    SavedObjects.clear();
    SaveObjectsNow = false;
}

// --- inner grids -----------------------------------------------------------------------------

void TF_DetailGrid5::CliqueTitulo(QTableView* grid, int column) {
    WaitCursor wait;
    // Null for a null grid as well as for one showing another kind of model; neither is sorted.
    auto* model = grid ? qobject_cast<DatasetModel*>(grid->model()) : nullptr;
    if (!model)
        return;
    Field* field = model->fieldAt(column);
    if (!field)
        return;
    // This is the dataset behind the given grid, not MainTable. The new order takes effect only
    // when the query is opened again.
    Dataset& query = model->dataset();
    query.setSqlLines(ordenaPorCampo(query.sqlLines(), field->name(), WhereMarker::WhenNoOrderByLine));
    query.open();
}

} // namespace zelta
