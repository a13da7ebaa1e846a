// The plain window base and the guard's signal connections, without a database.
#include "ScriptedMessages.h"
#include "framework/Guard.h"
#include "framework/Single_Form5.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zelta;

namespace {

// Drives a small window through its modal loop and a guarded signal connection through its
// exceptions. The window stacks a memo between two line edits, so Enter can be seen moving the
// focus from the first field and staying in the memo. The guard test sends one text that passes,
// one that aborts and one that throws an error, and checks which of them reach the handler.
class Janela : public TF_Single_Form5 {
public:
    Janela() {
        clientLayout()->addWidget(a);
        clientLayout()->addWidget(memo);
        clientLayout()->addWidget(b);
    }
    // Member initializers run before the constructor body, so the widgets exist when the layout
    // receives them; the form owns them as their parent.
    QLineEdit* a = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
    QLineEdit* b = new QLineEdit(this);
};

void pressEnter(QWidget* target) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &enter);
}

TEST(SingleForm, EnterMovesOnExceptInTheMemoAndSairCloses) {
    Janela form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    QWidget *afterA = nullptr, *afterMemo = nullptr;
    // Queued before ShowModal(), which blocks; the lambda runs once the modal loop starts, and its
    // last step closes the form so that the call returns.
    QTimer::singleShot(0, &form, [&] {
        form.a->setFocus();
        pressEnter(form.a);
        afterA = form.focusWidget();
        pressEnter(form.memo);
        afterMemo = form.focusWidget();
        form.Sair1->trigger();
    });
    form.ShowModal();
    EXPECT_EQ(afterA, form.memo);
    EXPECT_EQ(afterMemo, form.memo);
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_FALSE(form.isVisible());
}

TEST(Guard, SlotsRunThroughTheGuardWithTheirArguments) {
    // Captures the message box raised by the rule, so it can be checked in scripted->shown.
    test::ScriptedMessages::Guard scripted;
    QStringList reported;
    setUnhandledErrorHandler([&](const std::exception& e) { reported << messageOf(e); });
    QLineEdit edit;
    QString seen;
    connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        seen = text;
        if (text == QLatin1String("falha"))
            throw Error(QStringLiteral("falhou"));
        if (text == QLatin1String("regra"))
            Abortar(QStringLiteral("Regra não atendida."));
    });
    // textChanged fires only when the text differs, so each of the three distinct values runs the
    // slot once.
    edit.setText(QStringLiteral("ok"));
    EXPECT_EQ(seen, QStringLiteral("ok"));
    edit.setText(QStringLiteral("regra"));
    EXPECT_TRUE(reported.isEmpty()); // Abort is silent: the rule showed its own box
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown.at(0).caption, QStringLiteral("Atenção"));
    EXPECT_EQ(scripted->shown.at(0).kind, Messages::Kind::Warning);
    edit.setText(QStringLiteral("falha"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("falhou")});
    // The handler refers to the local list, so it is removed before that list goes away.
    setUnhandledErrorHandler({});
}

} // namespace
