#pragma once
// TF_Form5: the root of the module's windows.  A dialog with a white tool bar panel at
// the top (Panel_ToolBar → ToolBar1, buttons 70 × 26) and a client area below it.
//
// The form's handlers (FormShow, FormActivate, FormClose, FormKeyPress) run through the
// guard, so no exception leaves them for Qt's event loop.  Closing by any way (a button,
// Esc, the window's close box, done()) asks FormClose first, which may keep the form open.

#include <QDialog>
#include <QKeySequence>

class QAbstractButton;
class QAction;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace zelta {

class TF_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Form5(QWidget* parent = nullptr);
    ~TF_Form5() override;

    QWidget* Panel_ToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;

    /// Where a subclass lays out its controls (below the tool bar).
    QVBoxLayout* clientLayout() const { return client_; }

    /// Shows the form modally and answers the dialog's result.
    virtual int ShowModal();

    /// With key preview on, the form sees every key of its controls first (Enter moves
    /// to the next field); with it off, only keys that its controls leave unhandled.
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }

    /// The form's popup menu (shown on a right click anywhere the controls leave it);
    /// its items' shortcuts work in the whole window.
    QMenu* popupMenu() const { return popup_; }
    void setPopupMenu(QMenu* menu);

    /// Re-reads the texts of the active language.
    virtual void retranslate() {}

    /// Enter as the base forms handle it: in a grid, select the next column (from the last
    /// back to the first) and leave the key to the grid; in a memo (when memoTakesEnter)
    /// leave it; anywhere else move to the next control.  Answers true when the key was used.
    static bool enterToNextControl(QWidget* form, QWidget* focus, bool memoTakesEnter);
    /// Moves a grid's current cell to the next column, from the last back to the first.
    static void nextGridColumn(QTableView* grid);

    void done(int result) override;

    /// The form's show handler (FormShow) runs at each show while attached.
    bool showHandlerAttached() const { return showHandlerAttached_; }
    void setShowHandlerAttached(bool attached) { showHandlerAttached_ = attached; }
    /// Runs the show handler again when it is attached.
    void runShowHandler();

    /// Sets a caption of the base form in the active language unless a subclass replaced the
    /// caption the base gave (the list's "&Detalhe" survives a language switch).
    static void setBaseText(QAbstractButton* button, const QString& text);
    static void setBaseText(QAction* action, const QString& text);

    /// Whether Esc closes the form (true by default; a list form has no Esc item).
    bool escCloses() const { return escCloses_; }
    void setEscCloses(bool on) { escCloses_ = on; }

    /// Tool bar buttons are shown and hidden through their tool bar action.
    static void setSpeedButtonVisible(QToolButton* button, bool visible);
    static bool speedButtonVisible(const QToolButton* button);

protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    /// Set canClose to false to keep the form open.  An exception keeps it open too.
    virtual void FormClose(bool& canClose) { Q_UNUSED(canClose); }
    /// Keys that reach the form (all of them with key preview on).  Accept the event to
    /// consume the key.
    virtual void FormKeyPress(QKeyEvent* event) { Q_UNUSED(event); }

    /// A tool bar button: 70 × 26, with caption and hint, bold when asked.
    QToolButton* addSpeedButton(const QString& name, const QString& caption, const QString& hint,
                                bool bold = false);
    /// A menu item that clicks a button; its shortcut works in the whole window when the
    /// menu is the form's popup menu.  The item follows its button: it does nothing while
    /// the button is hidden or disabled (a frozen screen's Ctrl+Del deletes nothing).
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& shortcut, QAbstractButton* clicks = nullptr);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchKeys(bool on);

    QVBoxLayout* client_ = nullptr;
    QMenu* popup_ = nullptr;
    bool keyPreview_ = false;
    bool watching_ = false;
    bool closing_ = false;
    bool showHandlerAttached_ = true;
    bool escCloses_ = true;
};

} // namespace zelta
