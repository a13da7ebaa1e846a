// An empty date typed from the keyboard: the edit shows a blank for a field without a date,
// and the clerk types the date into it digit by digit, section after section.
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "framework/Dataset.h"
#include "framework/FieldBinding.h"
#include "framework/UpdateSql.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;

class EmptyDateTypingTest : public DbTest {
protected:
    Dataset q;
    UpdateSql upd;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("CREATE TABLE pesagem_teste (id INTEGER PRIMARY KEY, data_peso TIMESTAMP)"));
        exec(QStringLiteral("INSERT INTO pesagem_teste VALUES (1, NULL)"));
        upd = UpdateSql(QStringLiteral("UPDATE pesagem_teste SET data_peso = :DATA_PESO WHERE id = :OLD_ID"),
                        QString(), QString());
        q.sql() << QStringLiteral("SELECT id, data_peso FROM pesagem_teste");
        q.defineField({QStringLiteral("DATA_PESO"), FieldKind::DateTime, {}, {}, {}});
        q.setUpdateObject(&upd);
        q.open();
    }
};

TEST_P(EmptyDateTypingTest, DigitsTypedIntoAnEmptyDateFillItSectionBySection) {
    struct Caso {
        const char* formato;
        const char* digitos;
        QDateTime esperado;
    };
    const Caso casos[] = {
        {"dd/MM/yyyy HH:mm:ss", "15122026063059", QDateTime(QDate(2026, 12, 15), QTime(6, 30, 59))},
        {"dd/MM/yyyy HH:mm", "010320270745", QDateTime(QDate(2027, 3, 1), QTime(7, 45))},
        {"dd/MM/yyyy", "31012027", QDateTime(QDate(2027, 1, 31), QTime(0, 0))},
    };
    zelta::test::ScriptedMessages::Guard mensagens;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        q.edit();
        q.fieldByName(QStringLiteral("DATA_PESO")).clear();
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* data = new QDateTimeEdit(&janela);
        data->setDisplayFormat(QString::fromLatin1(c.formato));
        auto* outro = new QLineEdit(&janela);
        layout->addWidget(data);
        layout->addWidget(outro);
        new DateTimeEditBinding(data, q, QStringLiteral("DATA_PESO"));
        janela.show();
        QApplication::setActiveWindow(&janela);
        data->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == data; }));
        EXPECT_EQ(data->text().trimmed(), QString()); // blank while the field has no date
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.digitos));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_PESO")).asDateTime(), c.esperado);
        q.post();
        q.applyUpdates();
        for (const auto& m : mensagens->shown)
            ADD_FAILURE() << m.text.toStdString();
        mensagens->shown.clear();
    }
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM pesagem_teste WHERE data_peso IS NOT NULL")).toInt(), 1);
}

ZELTA_DB_TEST_SUITE(EmptyDateTypingTest);
