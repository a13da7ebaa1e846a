/*
 * Builds a sizeable dialog window that closes through its tool bar button and lets Enter step
 * between fields.
 */
#include "Single_Form5.h"

#include "Guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace zelta {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Form5(parent) {
    // Minimise and close are asked for by name; no maximise hint is among the flags.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    setKeyPreview(true);
    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fechar a tela"), true);
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = addMenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                        QKeySequence(Qt::Key_Escape), B_Sair);
    setPopupMenu(PopupMenu3);
}

void TF_Single_Form5::B_SairClick() {
    close();
}

// Return and the keypad's Enter count alike. The event is accepted only when enterToNextControl
// answers true; other keys pass through untouched.
void TF_Single_Form5::FormKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (enterToNextControl(this, QApplication::focusWidget(), true))
        event->accept();
}

} // namespace zelta
