// Numeric edits: numbers typed with the Brazilian separators reach their field exactly, are
// shown with the field's format, and a value with more decimals than the column is refused
// with a message naming the field.  Keys go to the focused edit.
#include "DbTest.h"

#include "core/Errors.h"
#include "framework/FieldBinding.h"
#include "framework/NumericEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;

namespace {

// Types numbers into edits and follows them from the keyboard through the field to the database,
// checking text, exact value and refusal messages. The fixture binds three edits to one row with
// 2, 4 and 0 decimals, and a fourth, unbound edit takes the focus away so that a typed value is
// committed. Errors raised while committing arrive through the FieldBinding handler and are
// collected in a list. The last test uses a NumericEdit alone, with no database.
QString str(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

class NumericEditTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(str("CREATE TABLE nota (id INTEGER PRIMARY KEY, valor NUMERIC(15,2), peso NUMERIC(15,4), "
                 "quantidade NUMERIC(10))"));
        exec(str("INSERT INTO nota VALUES (1, 1234.5, 18500.25, 12)"));
        // The parameter names follow the field names, including the quoted one with a space in it.
        upd =
            UpdateSql(str("UPDATE nota SET valor = :\"Valor Total\", peso = :PESO, quantidade = :QUANTIDADE "
                          "WHERE id = :OLD_ID"),
                      QString(), QString());
        q.sql() << str("SELECT id, valor AS \"Valor Total\", peso, quantidade FROM nota");
        q.setUpdateObject(&upd);
        q.open();
        errors.clear();
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed. Rethrowing is the way to get at the message inside an exception_ptr.
        FieldBinding::setErrorHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                errors << messageOf(ex);
            }
        });
        auto* layout = new QVBoxLayout(&window);
        valor = new QLineEdit(&window);
        peso = new NumericEdit(&window);
        quantidade = new QLineEdit(&window);
        other = new QLineEdit(&window);
        for (QWidget* w : {static_cast<QWidget*>(valor), static_cast<QWidget*>(peso),
                           static_cast<QWidget*>(quantidade), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        new NumericEditBinding(valor, q, str("Valor Total"));
        new NumericEditBinding(peso, q, str("peso"));
        new NumericEditBinding(quantidade, q, str("quantidade"));
        window.show();
        window.activateWindow();
        // Widgets receive keyboard focus only in an active window, and the focus checks below
        // depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Starts with the focus outside the bound edits, so they show their formatted text.
        focus(other);
    }
    void TearDown() override {
        FieldBinding::setErrorHandler({});
        DbTest::TearDown();
    }
    // Waits because a focus change may arrive later. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }));
    }
    /// Focuses an edit, replaces its text by typing, and leaves it with Tab.
    void typeInto(QLineEdit* edit, const QString& text) {
        focus(edit);
        qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        focus(other);
    }
    // Reads the row from the table itself, not from the dataset. The cast to text keeps the value
    // from passing through a floating-point number on its way back.
    QVariant stored(const char* column) {
        return scalar(str("SELECT CAST(%1 AS VARCHAR(30)) FROM nota WHERE id = 1").arg(str(column)));
    }

    // Declared before q, which keeps a pointer to it: members are destroyed in reverse order, so
    // the dataset goes first.
    UpdateSql upd;
    Dataset q;
    QWidget window;
    // The edits are children of window, which deletes them.
    QLineEdit* valor = nullptr;
    NumericEdit* peso = nullptr;
    QLineEdit* quantidade = nullptr;
    QLineEdit* other = nullptr;
    QStringList errors;
};

TEST_P(NumericEditTest, ShowsTheFieldsDecimalsWithSeparatorsAndPlainWhileFocused) {
    EXPECT_EQ(valor->text(), str("1.234,50"));
    EXPECT_EQ(peso->text(), str("18.500,2500"));
    EXPECT_EQ(quantidade->text(), str("12"));
    EXPECT_EQ(valor->alignment() & Qt::AlignRight, Qt::AlignRight);
    focus(valor);
    // With the focus the thousands separator disappears but the two decimals stay.
    EXPECT_EQ(valor->text(), str("1234,50"));
    focus(other);
    EXPECT_EQ(valor->text(), str("1.234,50"));
    // A display format wins when the field has one.
    q.fieldByName(str("Valor Total")).setDisplayFormat(str("#,##0.000"));
    // The new format shows at once, without a focus change, and may show more decimals than the
    // column keeps.
    EXPECT_EQ(valor->text(), str("1.234,500"));
    EXPECT_EQ(peso->decimals(), 4);
}

// What is typed reaches the field and the database exactly on both engines.
TEST_P(NumericEditTest, TypedNumbersReachTheDatabaseExactly) {
    struct Case {
        const char* typed;
        const char* shown;
        qint64 units; // of 10^-2
    };
    // Units are hundredths: 1.234,56 is 123456. In "18.500" the dot separates thousands, so the
    // value is 18500 and not 18.5.
    const Case cases[] = {
        {"1.234,56", "1.234,56", 123456},
        {"0,1", "0,10", 10},
        {"-5", "-5,00", -500},
        {"18.500", "18.500,00", 1850000},
        {"9.999.999,99", "9.999.999,99", 999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(valor, str(c.typed));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        // Leaving the edit is enough to update the field; nothing has been posted yet.
        EXPECT_EQ(q.fieldByName(str("Valor Total")).asDecimal(), Decimal::fromUnits(c.units, 2));
        EXPECT_EQ(valor->text(), str(c.shown));
    }
    // Neither 0.3 nor 0.1234 has an exact binary form, so a detour through double could show up in
    // the stored text.
    typeInto(valor, str("0,3"));
    typeInto(peso, str("0,1234"));
    q.post();
    q.applyUpdates();
    EXPECT_EQ(Decimal::fromVariant(stored("valor")).value(), Decimal::fromUnits(3, 1));
    EXPECT_EQ(Decimal::fromVariant(stored("peso")).value(), Decimal::fromUnits(1234, 4));
}

// More decimals than the column keeps: refused with a message naming the field, the field and
// the edit keep the value they had.  Letters cannot be typed at all.
TEST_P(NumericEditTest, ExtraDecimalsAreRefusedWithAMessageNamingTheField) {
    // The cases hold pointers to the edits, which exist only after SetUp, so the table is built
    // inside the test.
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* message;
        const char* shownAfter;
    };
    const Case cases[] = {
        {valor, "1,234", "'1,234' tem mais casas decimais que as 2 do campo \"Valor Total\"", "1.234,50"},
        {quantidade, "1,5", "'1,5' tem mais casas decimais que as 0 do campo \"quantidade\"", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case must produce exactly one message, so those of the previous case are removed
        // first.
        errors.clear();
        typeInto(c.edit, str(c.typed));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.at(0), str(c.message));
        EXPECT_EQ(c.edit->text(), str(c.shownAfter));
    }
    EXPECT_EQ(q.fieldByName(str("Valor Total")).asDecimal(), Decimal::fromUnits(12345, 1));
    EXPECT_EQ(q.fieldByName(str("quantidade")).asDecimal(), Decimal(12));

    focus(valor);
    valor->selectAll();
    // The letters are swallowed one by one and the rest stays "12,5". The edit still has the
    // focus, so the text has not yet been padded to two decimals.
    QTest::keyClicks(QApplication::focusWidget(), str("12a,5b"));
    EXPECT_EQ(valor->text(), str("12,5"));
}

// The plain numeric edit (an input that is no field): decimals typed as allowed, an exact value.
TEST(NumericEditStandalone, TakesItsDecimalsAndGivesAnExactValue) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tara = new NumericEdit(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(tara);
    layout->addWidget(next);
    tara->setDecimals(4);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tara->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tara; }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234,56789"));
    EXPECT_EQ(tara->text(), QStringLiteral("1234,5678")); // the fifth decimal was not taken
    next->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == next; }));
    EXPECT_EQ(tara->text(), QStringLiteral("1.234,5678"));
    EXPECT_EQ(tara->value(), Decimal::fromUnits(12345678, 4));
    tara->setDecimals(0);
    // Fewer decimals round the shown number instead of cutting it: 1234.5678 becomes 1.235.
    EXPECT_EQ(tara->text(), QStringLiteral("1.235"));
    tara->clearValue();
    // An empty edit still gives zero from value(); number() is what tells empty from a typed zero.
    EXPECT_EQ(tara->value(), Decimal());
    EXPECT_FALSE(tara->number());

    struct Case {
        int decimals;
        const char* pattern;
    };
    // Both 0 and # count after the point, so "0.00##" gives 4. A pattern without a point gives 0,
    // an empty one gives -1, and neither the "R$ " prefix nor the negative section adds to the
    // count.
    for (const Case& c : {Case{2, "#,##0.00"}, Case{4, "0.00##"}, Case{0, "#,##"}, Case{-1, ""},
                          Case{1, "R$ #,##0.0;-#,##0.0"}})
        EXPECT_EQ(formatDecimals(QString::fromUtf8(c.pattern)), c.decimals) << c.pattern;
}

ZELTA_DB_TEST_SUITE(NumericEditTest);
