// The production message box: its buttons speak Portuguese and the keys a clerk presses on
// them give the answer the caller sees.
#include "ModalDriver.h"

#include "framework/Messages.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using zelta::Messages;
using zelta::messages;

namespace {

// Opens the real message box and answers it from the keyboard, checking button captions and the
// answer returned. Each test registers its callback with whenModal before calling messages(),
// because that call blocks until a key closes the box. The captions are sorted so that the
// platform's button order does not matter; "&" sorts before letters, which puts "Cancelar" last.
QStringList buttonTexts(QWidget* box) {
    QStringList texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        texts << b->text();
    texts.sort();
    return texts;
}

TEST(MessageBox, TheSaveQuestionOffersSimNaoCancelarAndAltNAnswersNo) {
    QStringList seen;
    zelta::test::whenModal([&](QWidget* box) {
        ASSERT_NE(box, nullptr);
        seen = buttonTexts(box);
        QApplication::setActiveWindow(box);
        // Keys go to the focused widget as in real use, or to the box itself when nothing has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_N,
                        Qt::AltModifier);
    });
    const Messages::Answer answer =
        messages().show(Messages::Kind::Confirmation, QStringLiteral("Gravar alterações?"), QString(),
                        Messages::Buttons::YesNoCancel, Messages::Answer::Yes);
    EXPECT_EQ(answer, Messages::Answer::No);
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("&Não"), QStringLiteral("&Sim"), QStringLiteral("Cancelar")}));
}

TEST(MessageBox, AWarningHasOneOkButton) {
    QStringList seen;
    zelta::test::whenModal([&](QWidget* box) {
        ASSERT_NE(box, nullptr);
        seen = buttonTexts(box);
        QApplication::setActiveWindow(box);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
    });
    messages().warning(QStringLiteral("Peso não informado!"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("OK")});
}

} // namespace
