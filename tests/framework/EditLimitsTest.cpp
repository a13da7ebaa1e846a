// What an edit lets through before anything reaches the database: text no longer than its
// column, and no impossible date (31/02), which is refused with a message naming the field.
// Keys go to the focused widget.
#include "DbTest.h"

#include "core/Errors.h"
#include "framework/DatasetModel.h"
#include "framework/FieldBinding.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;

namespace {

QString str(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

class EditLimitsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(str("CREATE TABLE chegada (id INTEGER PRIMARY KEY, placa VARCHAR(7), uf CHAR(2), "
                 "observacao VARCHAR(10), data_chegada DATE)"));
        exec(str("INSERT INTO chegada VALUES (1, 'ABC1234', 'SP', 'nada', '2026-01-15')"));
        upd = UpdateSql(str("UPDATE chegada SET placa = :PLACA, observacao = :OBSERVACAO, "
                            "data_chegada = :DATA_CHEGADA WHERE id = :OLD_ID"),
                        QString(), QString());
        q.sql() << str(
            "SELECT id, placa, uf, observacao, data_chegada, placa || uf AS placa_uf FROM chegada");
        q.defineField({str("DATA_CHEGADA"), FieldKind::Date, {}, {}, {}});
        q.setUpdateObject(&upd);
        q.open();
        errors.clear();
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
    void showAndFocus(QWidget& window, QWidget* w) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }));
    }
    static void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    UpdateSql upd;
    Dataset q;
    QStringList errors;
};

TEST_P(EditLimitsTest, TextEditsTakeNoMoreThanTheirColumn) {
    EXPECT_EQ(q.fieldByName(str("placa")).size(), 7);
    EXPECT_EQ(q.fieldByName(str("uf")).size(), 2);
    EXPECT_EQ(q.fieldByName(str("placa_uf")).size(), -1); // an expression: no limit known

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* placa = new QLineEdit(&window);
    auto* uf = new QLineEdit(&window);
    uf->setMaxLength(1); // a screen's own, narrower limit stays
    auto* observacao = new QPlainTextEdit(&window);
    auto* livre = new QLineEdit(&window);
    for (QWidget* w : {static_cast<QWidget*>(placa), static_cast<QWidget*>(uf),
                       static_cast<QWidget*>(observacao), static_cast<QWidget*>(livre)})
        layout->addWidget(w);
    new LineEditBinding(placa, q, str("placa"));
    new LineEditBinding(uf, q, str("uf"));
    new MemoBinding(observacao, q, str("observacao"));
    new LineEditBinding(livre, q, str("placa_uf"));
    EXPECT_EQ(uf->maxLength(), 1);
    EXPECT_EQ(livre->maxLength(), 32767);
    showAndFocus(window, placa);
    placa->selectAll();
    type(str("XYZ9876543"));
    EXPECT_EQ(placa->text(), str("XYZ9876"));
    observacao->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == observacao; }));
    observacao->moveCursor(QTextCursor::End);
    type(str(" mais que dez"));
    EXPECT_EQ(observacao->toPlainText(), str("nada mais "));
    livre->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == livre; }));
    q.post();
    q.applyUpdates();
    EXPECT_EQ(scalar(str("SELECT placa FROM chegada")).toString(), str("XYZ9876"));
    EXPECT_EQ(scalar(str("SELECT observacao FROM chegada")).toString(), str("nada mais "));

    // A grid cell's editor takes no more either.
    QTableView grid;
    DatasetModel model(q);
    model.setReadOnly(false);
    model.attachView(&grid);
    showAndFocus(grid, &grid);
    grid.setCurrentIndex(model.index(0, model.columnOf(str("placa"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->maxLength(), 7);
}

// 31 typed in the day, then 02 in the month: the edit would quietly show 28/02; the binding
// refuses the date with a message and nothing is written.
// The ERP's own tables: a VARCHAR(n) is known as n on both engines (on PostgreSQL the schema
// keeps the length in a named check, so the column itself says nothing), also through a join
// and an alias; an expression has no length.
TEST_P(EditLimitsTest, ColumnsOfTheErpSchemaKnowTheirLength) {
    Dataset r(db());
    r.sql() << str("SELECT r.minuta, r.placa_caminhao AS placa, r.uf_placa, r.observacao, p.uf_placa AS "
                   "uf_pesagem,")
            << str("       r.minuta || r.uf_placa AS juntos") << str("  FROM zelta_pec.recebimento_gado r")
            << str("  LEFT JOIN zelta_pec.pesagem_gado p ON p.id_pesagem_gado = r.id_pesagem_gado");
    r.open();
    const std::pair<const char*, int> expected[] = {{"MINUTA", 20},       {"PLACA", 10},     {"UF_PLACA", 2},
                                                    {"OBSERVACAO", 4000}, {"UF_PESAGEM", 2}, {"JUNTOS", -1}};
    for (const auto& [name, size] : expected)
        EXPECT_EQ(r.fieldByName(QString::fromLatin1(name)).size(), size) << name;
}

TEST_P(EditLimitsTest, AnImpossibleDateIsRefusedWithAMessageBeforeItIsWritten) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* data = new QDateEdit(&window);
    data->setDisplayFormat(str("dd/MM/yyyy"));
    auto* outro = new QLineEdit(&window);
    layout->addWidget(data);
    layout->addWidget(outro);
    new DateTimeEditBinding(data, q, str("DATA_CHEGADA"));
    showAndFocus(window, data);
    data->setSelectedSection(QDateTimeEdit::DaySection);
    type(str("3102"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.at(0), str("'31/02/2026' não é uma data válida para o campo 'data_chegada'"));
    EXPECT_EQ(data->date(), QDate(2026, 1, 15));
    outro->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
    EXPECT_EQ(q.fieldByName(str("DATA_CHEGADA")).asDate(), QDate(2026, 1, 15));
    EXPECT_EQ(errors.size(), 1);

    // A possible date goes through.
    data->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == data; }));
    data->setSelectedSection(QDateTimeEdit::DaySection);
    type(str("2802"));
    outro->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(q.fieldByName(str("DATA_CHEGADA")).asDate(), QDate(2026, 2, 28));
    q.post();
    q.applyUpdates();
    EXPECT_EQ(q.fieldByName(str("DATA_CHEGADA")).asDate(), QDate(2026, 2, 28));

    // Typed as text (a masked edit or a grid cell), the same date is refused by the field.
    errors.clear();
    auto* mascara = new QLineEdit(&window);
    layout->addWidget(mascara);
    q.fieldByName(str("DATA_CHEGADA")).setEditMask(str("!99/99/9999;1;_"));
    new MaskEditBinding(mascara, q, str("DATA_CHEGADA"));
    mascara->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == mascara; }));
    mascara->selectAll();
    mascara->setCursorPosition(0);
    type(str("31022026"));
    outro->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).startsWith(str("'31/02/2026' não é uma data válida")))
        << errors.at(0).toStdString();
    EXPECT_EQ(q.fieldByName(str("DATA_CHEGADA")).asDate(), QDate(2026, 2, 28));
}

ZELTA_DB_TEST_SUITE(EditLimitsTest);
