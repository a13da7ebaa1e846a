// Popup items and shortcuts follow their buttons; a subclass's caption survives the
// language switch; Esc leaves a list open; an exit handler runs once per focus-out.
#include "DbTest.h"

#include "core/DataModule.h"
#include "framework/Dataset.h"
#include "framework/DetailGrid5.h"
#include "framework/EntryGrid5.h"
#include "framework/Guard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;

namespace {

/// A list whose buttons count their clicks; its "alter" button reads "&Detalhe".
class TF_Lista : public TF_EntryGrid5 {
public:
    TF_Lista() {
        MainTable->sql() << QStringLiteral("SELECT id_entidade, nome FROM zelta_ven.entidade");
        Busca = new QLineEdit(this);
        clientLayout()->addWidget(Busca);
        B_Altera->setText(QStringLiteral("&Detalhe"));
        Altera1->setText(QStringLiteral("&Detalhe"));
    }
    void B_NovoClick() override { ++novo; }
    void B_ExcluiClick() override { ++exclui; }
    QLineEdit* Busca;
    int novo = 0;
    int exclui = 0;
};

void pressOnFocus(const QKeySequence& keys) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keySequence(focus, keys);
}

} // namespace

class FormActionsTest : public DbTest {
protected:
    void TearDown() override {
        setUnhandledErrorHandler({});
        DbTest::TearDown();
    }
};

// Ins and Ctrl+Del click their buttons only while the buttons are shown and enabled.
TEST_P(FormActionsTest, ShortcutsDoNothingWhileTheirButtonIsDisabledOrHidden) {
    exec(QStringLiteral(
        "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, 1, 'A')"));
    struct Case {
        const char* name;
        bool enabled;
        bool visible;
        int clicks;
    };
    const Case cases[] = {
        {"enabled", true, true, 1}, {"disabled", false, true, 0}, {"hidden", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_Lista form;
        form.show();
        QApplication::setActiveWindow(&form);
        form.Busca->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form.Busca; }));
        form.B_Exclui->setEnabled(c.enabled);
        form.B_Novo->setEnabled(c.enabled);
        TF_Form5::setSpeedButtonVisible(form.B_Exclui, c.visible);
        TF_Form5::setSpeedButtonVisible(form.B_Novo, c.visible);
        pressOnFocus(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        pressOnFocus(QKeySequence(Qt::Key_Insert));
        EXPECT_EQ(form.exclui, c.clicks);
        EXPECT_EQ(form.novo, c.clicks);
        form.close();
    }
}

// The list's "&Detalhe" stays after show and after a language switch; the base's own
// captions follow the language.  Esc does not close the list.
TEST_P(FormActionsTest, SubclassCaptionsSurviveRetranslateAndEscKeepsTheListOpen) {
    TF_Lista form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.Busca->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form.Busca; }));
    EXPECT_EQ(form.B_Altera->text(), QStringLiteral("&Detalhe"));
    EXPECT_EQ(form.Altera1->text(), QStringLiteral("&Detalhe"));
    const QString novoPt = form.B_Novo->text();
    DataModule_Library->setActiveLanguage(3);
    EXPECT_EQ(form.B_Altera->text(), QStringLiteral("&Detalhe"));
    EXPECT_NE(form.B_Novo->text(), novoPt);
    DataModule_Library->setActiveLanguage(1);
    EXPECT_EQ(form.B_Novo->text(), novoPt);

    pressOnFocus(QKeySequence(Qt::Key_Escape));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.Busca);
    form.close();
}

// Two edits on a detail form; leaving the first runs its exit handler once; Esc closes the
// detail form (its "&Sair" item).
TEST_P(FormActionsTest, AnExitHandlerRunsOncePerFocusOutAndEscClosesADetailForm) {
    TF_DetailGrid5 form;
    auto* primeiro = new QLineEdit(&form);
    auto* segundo = new QLineEdit(&form);
    form.clientLayout()->addWidget(primeiro);
    form.clientLayout()->addWidget(segundo);
    int exits = 0;
    form.setOnExit(primeiro, [&] { ++exits; });
    form.show();
    QApplication::setActiveWindow(&form);
    primeiro->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == primeiro; }));
    segundo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == segundo; }));
    EXPECT_EQ(exits, 1);
    pressOnFocus(QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(exits, 1);
}

ZELTA_DB_TEST_SUITE(FormActionsTest);
