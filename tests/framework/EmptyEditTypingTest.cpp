// An empty edit takes what a clerk types wherever he clicked into it: a masked plate clicked
// in its middle, a date edit with no date yet (typed, or picked in a calendar that opens on
// this month).  Mouse and keys go to the widgets as a person uses them.
#include "DbTest.h"

#include "framework/FieldBinding.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;

namespace {

QString str(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

class EmptyEditTypingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(str("CREATE TABLE chegada (id INTEGER PRIMARY KEY, placa VARCHAR(8), data_peso TIMESTAMP)"));
        exec(str("INSERT INTO chegada VALUES (1, NULL, NULL)"));
        upd = UpdateSql(str("UPDATE chegada SET placa = :PLACA, data_peso = :DATA_PESO WHERE id = :OLD_ID"),
                        QString(), QString());
        q.sql() << str("SELECT id, placa, data_peso FROM chegada");
        q.defineField({str("DATA_PESO"), FieldKind::DateTime, {}, {}, {}});
        q.setUpdateObject(&upd);
        q.open();
    }
    void show(QWidget& window) {
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void focusBy(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }));
        QApplication::processEvents(); // the binding's look at the cursor after the click
    }

    UpdateSql upd;
    Dataset q;
};

TEST_P(EmptyEditTypingTest, AMaskedEditClickedPastItsTextTypesFromTheFirstBlank) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* placa = new QLineEdit(&window);
    placa->setFixedWidth(200);
    auto* outro = new QLineEdit(&window);
    layout->addWidget(placa);
    layout->addWidget(outro);
    q.fieldByName(str("placa")).setEditMask(str("LLL 0A00"));
    (new MaskEditBinding(placa, q, str("placa")))->setUpperCase(true);
    show(window);

    focusBy(placa);
    EXPECT_EQ(placa->cursorPosition(), 0);
    type(str("NRT7"));
    // Clicked again past the typed part: typing goes on where it stopped.
    focusBy(placa);
    EXPECT_EQ(placa->cursorPosition(), 5);
    type(str("c45"));
    focusBy(outro);
    EXPECT_EQ(q.fieldByName(str("placa")).asString(), str("NRT 7C45"));

    // A mask that starts with literals and is reached by Tab: typing starts at its first blank.
    q.fieldByName(str("placa")).setEditMask(str("!(99) 999;1;_"));
    placa->setText(QString());
    outro->setFocus(Qt::TabFocusReason);
    placa->setCursorPosition(9);
    placa->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == placa; }));
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return placa->cursorPosition() == 1; })) << placa->cursorPosition();
}

TEST_P(EmptyEditTypingTest, AnEmptyDateEditTakesATypedDateAndOpensItsCalendarOnThisMonth) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* data = new QDateTimeEdit(&window);
    data->setDisplayFormat(str("dd/MM/yyyy HH:mm:ss"));
    data->setCalendarPopup(true);
    auto* outro = new QLineEdit(&window);
    layout->addWidget(data);
    layout->addWidget(outro);
    new DateTimeEditBinding(data, q, str("DATA_PESO"));
    show(window);
    ASSERT_TRUE(q.fieldByName(str("DATA_PESO")).isNull());

    // The calendar of an empty edit opens on this month, not on the edit's minimum date.
    QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, QPoint(data->width() - 6, data->height() / 2));
    QCalendarWidget* calendar = data->calendarWidget();
    ASSERT_TRUE(calendar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->monthShown() == QDate::currentDate().month(); }));
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    QTest::keyClick(calendar, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }));
    EXPECT_TRUE(q.fieldByName(str("DATA_PESO")).isNull()); // looking writes nothing

    // Typed: the day, month and year as typed (each section full moves on), on this hour.
    data->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == data; }));
    type(str("15032026"));
    outro->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
    EXPECT_EQ(q.fieldByName(str("DATA_PESO")).asDateTime().date(), QDate(2026, 3, 15));
    q.post();
    q.applyUpdates();
    EXPECT_EQ(scalar(str("SELECT count(*) FROM chegada WHERE data_peso IS NOT NULL")).toInt(), 1);
}

ZELTA_DB_TEST_SUITE(EmptyEditTypingTest);
