// Widgets bound to fields: they show the current row, follow scrolls and write what
// the user typed when they lose the focus.
#include "DbTest.h"

#include "core/Errors.h"
#include "framework/FieldBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace zelta;
using zelta::test::DbTest;

// Each test starts on the first of two rows, Ana and then Bruno, with the dataset open and not yet
// being edited. The widgets are never shown, so leaving one is imitated by sending it the event.
class FieldBindingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only leaves that function. Without this check the inserts below
        // would run for a test that has already been skipped.
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1, 1, 'Ana', 1)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (2, 2, 'Bruno', 0)"));
        // The last two columns are computed and exist in no table. The date has no ELSE branch, so
        // it is Null on row 2, which the date editor's test needs. The CPF differs from row to
        // row, so that a scroll can be seen.
        q.sql() << QStringLiteral("SELECT id_entidade AS \"Código\", nome AS \"Nome\", ativa AS \"Ativa\",")
                << QStringLiteral("  CASE WHEN id_entidade = 1 THEN '2026-03-04' END AS \"Data Emissão\",")
                << QStringLiteral(
                       "  CASE WHEN id_entidade = 1 THEN '12345678901' ELSE '98765432100' END AS \"CPF\"")
                << QStringLiteral("FROM zelta_ven.entidade ORDER BY id_entidade");
        // The query delivers the date as text, so the field is declared as a date before the
        // dataset is opened. The CPF gets its mask the same way, and the 0 in the middle part
        // means that the stored text has no dots or dash.
        q.defineField({QStringLiteral("Data Emissão"), FieldKind::Date, {}, {}, {}});
        q.defineField({QStringLiteral("CPF"), FieldKind::Text, {}, QStringLiteral("999.999.999-99;0;_"), {}});
        q.open();
        errors.clear();
        // Errors raised while a widget is being left arrive here as exception pointers. Rethrowing
        // is the standard way to get at the message, which is collected for the test to inspect.
        // The handler captures this fixture, so TearDown must remove it.
        FieldBinding::setErrorHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                errors << messageOf(ex);
            }
        });
    }
    void TearDown() override {
        FieldBinding::setErrorHandler({});
        DbTest::TearDown();
    }
    // Sends the focus loss directly, as if Tab had been pressed. Only the widget's reaction to the
    // event is tested, and no window needs to be active.
    static void leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    QString value(const char* field) { return q.fieldByName(QString::fromUtf8(field)).asString(); }

    Dataset q;
    QStringList errors;
};

TEST_P(FieldBindingTest, LineEditWritesOnLeavingAndFollowsScrolls) {
    QLineEdit edit;
    // The binding is given "nome" although the column is called "Nome", so field names are matched
    // without regard to case.
    auto* binding = new LineEditBinding(&edit, q, QStringLiteral("nome"));
    binding->setUpperCase(true);
    EXPECT_EQ(edit.text(), QStringLiteral("Ana"));
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("Aninha"));
    EXPECT_EQ(edit.text(), QStringLiteral("ANINHA"));
    EXPECT_EQ(q.state(), Dataset::State::Edit);      // typing starts the edit
    EXPECT_EQ(value("Nome"), QStringLiteral("Ana")); // not written before leaving
    leave(&edit);
    EXPECT_EQ(value("Nome"), QStringLiteral("ANINHA"));
    q.next(); // posts
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(edit.text(), QStringLiteral("Bruno"));
    q.prior();
    // Coming back shows the upper-case name, so the scroll forward stored the edit and did not
    // drop it.
    EXPECT_EQ(edit.text(), QStringLiteral("ANINHA"));
    EXPECT_EQ(FieldBinding::of(&edit), binding);
}

TEST_P(FieldBindingTest, TypedTextIsWrittenBeforeAPostEvenWithoutLeaving) {
    QLineEdit edit;
    new LineEditBinding(&edit, q, QStringLiteral("nome"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("Beatriz"));
    // No focus event is sent here. The dataset itself has to collect pending text from its
    // bindings before it posts, otherwise "Ana" would be kept.
    q.post();
    EXPECT_EQ(value("Nome"), QStringLiteral("Beatriz"));
}

TEST_P(FieldBindingTest, LineEditOnANumberRefusesTextAndShowsTheFieldAgain) {
    QLineEdit edit;
    new LineEditBinding(&edit, q, QStringLiteral("Código"));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1x"));
    leave(&edit);
    // The refusal is reported once and names the offending text. The editor then drops "1x" and
    // goes back to the field's value, 1.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).contains(QStringLiteral("1x")));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    edit.selectAll();
    // The dot is taken as a thousands separator, so "7.005" is stored as 7005 and not as a little
    // over 7.
    QTest::keyClicks(&edit, QStringLiteral("7.005"));
    leave(&edit);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("Código")).asFloat(), 7005);
}

TEST_P(FieldBindingTest, MaskedEditStoresWithoutLiteralsWhenTheMaskSaysSo) {
    QLineEdit edit;
    new MaskEditBinding(&edit, q, QStringLiteral("CPF"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("123.456.789-01"));
    // In a masked editor typing starts at the cursor, so after clearing it is moved to 0. The
    // digits then fill the mask from its first place.
    edit.clear();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("11122233344"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("111.222.333-44"));
    leave(&edit);
    // Eleven digits are stored although fourteen characters are on view. displayText() puts the
    // literals back by applying the field's mask again.
    EXPECT_EQ(value("CPF"), QStringLiteral("11122233344"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CPF")).displayText(), QStringLiteral("111.222.333-44"));
    q.next();
    EXPECT_EQ(edit.displayText(), QStringLiteral("987.654.321-00"));

    // With the literals kept, the stored text carries the dots and dash.
    q.fieldByName(QStringLiteral("CPF")).setEditMask(QStringLiteral("999.999.999-99;1;_"));
    QLineEdit kept;
    new MaskEditBinding(&kept, q, QStringLiteral("CPF"));
    kept.clear();
    kept.setCursorPosition(0);
    QTest::keyClicks(&kept, QStringLiteral("55566677788"));
    leave(&kept);
    EXPECT_EQ(value("CPF"), QStringLiteral("555.666.777-88"));
}

TEST_P(FieldBindingTest, DateEditShowsDatesAndNullAndWritesOnLeaving) {
    QDateEdit edit;
    edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    new DateTimeEditBinding(&edit, q, QStringLiteral("Data Emissão"));
    EXPECT_EQ(edit.date(), QDate(2026, 3, 4));
    edit.setDate(QDate(2026, 5, 6)); // as the user would by typing
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    leave(&edit);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Data Emissão")).value(), QVariant(QDate(2026, 5, 6)));
    q.next();
    // Row 2 has no date. A QDateEdit cannot be empty, so its minimum value stands for Null and is
    // displayed as a single blank.
    EXPECT_EQ(edit.dateTime(), edit.minimumDateTime()); // Null
    EXPECT_EQ(edit.text(), QStringLiteral(" "));
    q.prior();
    EXPECT_EQ(edit.date(), QDate(2026, 5, 6));
}

TEST_P(FieldBindingTest, CheckBoxWritesItsCheckedAndUncheckedValues) {
    QCheckBox box;
    new CheckBoxBinding(&box, q, QStringLiteral("Ativa"), 1, 0);
    EXPECT_TRUE(box.isChecked());
    // Unlike the line editor, the check box writes at the click itself, so no leave() is needed
    // before the field is read.
    box.click();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(q.fieldByName(QStringLiteral("Ativa")).asInteger(), 0);
    q.next();
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("Ativa")).asInteger(), 1);

    // Text values, reversed meaning (checked refuses: stores "0").
    QCheckBox refuse;
    // Still on row 2, where the name is "Bruno". The box starts unchecked, so one click checks it
    // and stores the checked value, which is "0" here.
    new CheckBoxBinding(&refuse, q, QStringLiteral("Nome"), QStringLiteral("0"), QStringLiteral("1"));
    EXPECT_FALSE(refuse.isChecked()); // "Bruno" is neither value
    refuse.click();
    EXPECT_EQ(value("Nome"), QStringLiteral("0"));
}

TEST_P(FieldBindingTest, ComboBoxWritesTheValueOfTheChosenItem) {
    QComboBox combo;
    auto* binding = new ComboBoxBinding(&combo, q, QStringLiteral("Ativa"));
    // The two lists run in parallel: the caption at position 0 stands for the value 0 and the one
    // at position 1 for the value 1.
    binding->setItems({QStringLiteral("Inativa"), QStringLiteral("Ativa")}, {0, 1});
    EXPECT_EQ(combo.currentText(), QStringLiteral("Ativa"));
    q.next();
    EXPECT_EQ(combo.currentText(), QStringLiteral("Inativa"));
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user. The signal is therefore emitted by hand, and it is what makes the binding write.
    combo.setCurrentIndex(1);
    emit combo.activated(1); // the user's choice
    EXPECT_EQ(q.fieldByName(QStringLiteral("Ativa")).asInteger(), 1);

    QComboBox texts;
    texts.addItems({QStringLiteral("CONTADO"), QStringLiteral("CREDITO")});
    texts.setEditable(true);
    // Without a value list the text itself is the field's value. This is why "Bruno" can be shown
    // although it is not among the items.
    new ComboBoxBinding(&texts, q, QStringLiteral("Nome"));
    EXPECT_EQ(texts.currentText(), QStringLiteral("Bruno"));
    texts.lineEdit()->selectAll();
    QTest::keyClicks(texts.lineEdit(), QStringLiteral("CREDITO"));
    leave(&texts);
    EXPECT_EQ(value("Nome"), QStringLiteral("CREDITO"));
}

TEST_P(FieldBindingTest, MemoWritesItsLinesOnLeaving) {
    QPlainTextEdit memo;
    new MemoBinding(&memo, q, QStringLiteral("Nome"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Ana"));
    memo.selectAll();
    QTest::keyClicks(&memo, QStringLiteral("linha 1"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("linha 2"));
    // Typing several lines writes nothing yet. The text goes to the field in one piece on leaving,
    // with its lines joined by a line feed.
    EXPECT_EQ(value("Nome"), QStringLiteral("Ana"));
    leave(&memo);
    EXPECT_EQ(value("Nome"), QStringLiteral("linha 1\nlinha 2"));
    q.cancel();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Ana")); // follows the cancel
}

ZELTA_DB_TEST_SUITE(FieldBindingTest);
