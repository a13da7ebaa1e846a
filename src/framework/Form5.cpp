#include "Form5.h"

#include "FieldBinding.h"
#include "Guard.h"
#include "core/DataModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelta {
namespace {
// The caption the base form gave a control last (see setBaseText).
const char* const baseTextProperty = "zeltaBaseText";
} // namespace

TF_Form5::TF_Form5(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto* panelLayout = new QVBoxLayout(Panel_ToolBar);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    panelLayout->addWidget(ToolBar1);
    layout->addWidget(Panel_ToolBar);

    client_ = new QVBoxLayout;
    client_->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(client_, 1);

    if (DataModule_Library)
        connect(DataModule_Library, &TDataModule_Library::languageChanged, this,
                [this] { guard([this] { retranslate(); }); });
}

TF_Form5::~TF_Form5() {
    watchKeys(false);
    // A focused control loses its focus only when the window goes (in ~QWidget), after the
    // screen's own parts are gone: its binding must not write into a field whose change and
    // exit handlers belong to the dead screen.
    FieldBinding::detachAll(this);
}

int TF_Form5::ShowModal() {
    return exec();
}

void TF_Form5::setPopupMenu(QMenu* menu) {
    popup_ = menu;
}

QToolButton* TF_Form5::addSpeedButton(const QString& name, const QString& caption, const QString& hint,
                                      bool bold) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setProperty(baseTextProperty, caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedSize(70, 26);
    button->setAutoRaise(true);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    QAction* action = ToolBar1->addWidget(button);
    button->setProperty("zeltaToolBarAction", QVariant::fromValue(static_cast<QObject*>(action)));
    return button;
}

QAction* TF_Form5::addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                               const QKeySequence& shortcut, QAbstractButton* clicks) {
    auto* action = new QAction(caption, menu);
    action->setProperty(baseTextProperty, caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    if (clicks)
        connectGuarded(action, &QAction::triggered, this, [clicks] {
            // The item follows its button: nothing while the button is hidden or disabled.
            const auto* speed = qobject_cast<const QToolButton*>(clicks);
            const bool shown = speed ? speedButtonVisible(speed) : !clicks->isHidden();
            if (clicks->isEnabled() && shown)
                clicks->click();
        });
    return action;
}

namespace {
// A control's text is the base's when the base set it last and nobody changed it since.
template <typename Control> void applyBaseText(Control* control, const QString& text) {
    if (!control)
        return;
    const QVariant last = control->property(baseTextProperty);
    if (last.isValid() && last.toString() != control->text())
        return; // a subclass gave it its own caption
    control->setText(text);
    control->setProperty(baseTextProperty, text);
}
} // namespace

void TF_Form5::setBaseText(QAbstractButton* button, const QString& text) {
    applyBaseText(button, text);
}

void TF_Form5::setBaseText(QAction* action, const QString& text) {
    applyBaseText(action, text);
}

void TF_Form5::done(int result) {
    if (closing_)
        return;
    bool canClose = true;
    closing_ = true;
    const bool ok = guard([&] { FormClose(canClose); });
    closing_ = false;
    if (!ok || !canClose)
        return;
    QDialog::done(result);
}

void TF_Form5::runShowHandler() {
    if (showHandlerAttached_)
        FormShow();
}

void TF_Form5::setSpeedButtonVisible(QToolButton* button, bool visible) {
    if (auto* action = qobject_cast<QAction*>(button->property("zeltaToolBarAction").value<QObject*>()))
        action->setVisible(visible);
    else
        button->setVisible(visible);
}

bool TF_Form5::speedButtonVisible(const QToolButton* button) {
    if (auto* action = qobject_cast<QAction*>(button->property("zeltaToolBarAction").value<QObject*>()))
        return action->isVisible();
    return !button->isHidden();
}

void TF_Form5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (popup_)
        addActions(popup_->actions());
    watchKeys(true);
    guard([this] { retranslate(); });
    guard([this] { runShowHandler(); });
    guard([this] { FormActivate(); });
}

void TF_Form5::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        watchKeys(false);
    QDialog::hideEvent(event);
}

void TF_Form5::watchKeys(bool on) {
    if (on == watching_ || !qApp)
        return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TF_Form5::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: keys of the form's own controls, seen once at the control that has the focus.
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        watched == focusWidget() && static_cast<QWidget*>(watched)->window() == this && watched != this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The control gets the key back as it came: a key left "ignored" here would travel on
        // to the parents after the control used it (Tab would move the focus twice).
        const bool accepted = key->isAccepted();
        key->ignore();
        guard([&] { FormKeyPress(key); });
        if (key->isAccepted())
            return true;
        key->setAccepted(accepted);
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Form5::keyPressEvent(QKeyEvent* event) {
    if (!keyPreview_ || focusWidget() == this || !focusWidget()) {
        event->ignore();
        guard([&] { FormKeyPress(event); });
        if (event->isAccepted())
            return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter)
        return; // Enter never closes a base form by itself
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !escCloses_) {
        event->accept(); // a form without an Esc item stays open
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Form5::contextMenuEvent(QContextMenuEvent* event) {
    if (popup_) {
        popup_->exec(event->globalPos());
        return;
    }
    QDialog::contextMenuEvent(event);
}

void TF_Form5::nextGridColumn(QTableView* grid) {
    auto* model = grid->model();
    if (!model || model->columnCount() == 0)
        return;
    QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model->rowCount() == 0)
        return;
    int column = current.isValid() ? current.column() + 1 : 0;
    if (column >= model->columnCount())
        column = 0;
    grid->setCurrentIndex(model->index(row, column));
}

bool TF_Form5::enterToNextControl(QWidget* form, QWidget* focus, bool memoTakesEnter) {
    if (auto* grid = qobject_cast<QTableView*>(focus)) {
        nextGridColumn(grid);
        return false;
    }
    if (memoTakesEnter && (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)))
        return false;
    QWidget* next = focus ? focus : form;
    // Next control in tab order that can take the focus.
    for (QWidget* w = next->nextInFocusChain(); w && w != next; w = w->nextInFocusChain()) {
        if (w->window() == form && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

} // namespace zelta
