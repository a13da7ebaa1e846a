// Grid columns of the screens: check boxes with their own values, read-only columns, cell
// edits written at once on a write-at-once dataset (kept in edit when the write fails) and
// exact footer sums that follow the rows.  Keys go to the focused grid, as a clerk types.
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "framework/DatasetModel.h"
#include "framework/FieldBinding.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

namespace {

QString str(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

class GridColumnsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(str("CREATE TABLE curral (id INTEGER PRIMARY KEY, numero_curral NUMERIC(10) NOT NULL, "
                 "observacao VARCHAR(20), situacao VARCHAR(1), rastreado NUMERIC(1), peso NUMERIC(15,4))"));
        exec(str("INSERT INTO curral VALUES (1, 10, 'a', 'C', 0, 0.1)"));
        exec(str("INSERT INTO curral VALUES (2, 20, 'b', 'R', 1, 0.2)"));
        exec(str("INSERT INTO curral VALUES (3, 30, 'c', 'C', NULL, 1234.5678)"));
        upd = UpdateSql(
            str("UPDATE curral SET numero_curral = :NUMERO_CURRAL, observacao = :OBSERVACAO, "
                "situacao = :SITUACAO, rastreado = :RASTREADO, peso = :PESO WHERE id = :OLD_ID"),
            str("INSERT INTO curral (id, numero_curral, situacao) VALUES (:ID, :NUMERO_CURRAL, 'C')"),
            str("DELETE FROM curral WHERE id = :OLD_ID"));
        q.setName(str("Q_Curral"));
        q.sql() << str(
            "SELECT id, numero_curral, observacao, situacao, rastreado, peso FROM curral ORDER BY id");
        q.setUpdateObject(&upd);
        q.setCachedUpdates(false); // every post writes at once, as the pen rows do
        q.open();
        model = std::make_unique<DatasetModel>(q);
        model->setReadOnly(false);
        model->setCheckColumn(str("RASTREADO"), 1, 0);
        model->setCheckColumn(str("SITUACAO"), str("R"), str("C"));
        view = std::make_unique<QTableView>();
        view->resize(700, 250);
        model->attachView(view.get());
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view.get(); }));
    }
    void TearDown() override {
        view.reset();
        model.reset();
        DbTest::TearDown();
    }

    /// Makes a cell current, as the arrow keys would.
    void goTo(int row, const char* field) {
        view->setCurrentIndex(model->index(row, model->columnOf(str(field))));
    }
    QPoint cellCentre(int row, const char* field) {
        return view->visualRect(model->index(row, model->columnOf(str(field)))).center();
    }
    /// Types text key by key into whatever has the focus (the grid, then its cell editor).
    static void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    /// Enter in the cell editor: the grid writes the cell once the editor has closed.
    void enter() {
        const bool editing = QApplication::focusWidget() != view.get();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (editing) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view.get(); }));
        }
    }
    QVariant stored(const char* column, int id) {
        return scalar(str("SELECT %1 FROM curral WHERE id = %2").arg(str(column)).arg(id));
    }

    UpdateSql upd;
    Dataset q;
    std::unique_ptr<DatasetModel> model;
    std::unique_ptr<QTableView> view;
};

// "R"/"C" on a text column and 1/0 on a number column (Null shows clear): Space on the focused
// cell and a click anywhere in the cell toggle, and each toggle is written at once.
TEST_P(GridColumnsTest, CheckColumnsShowTheirValuesAndSpaceOrAClickWritesTheOther) {
    struct Case {
        const char* field;
        int row;
        Qt::CheckState shown;
        QVariant afterToggle;
    };
    const Case cases[] = {
        {"SITUACAO", 0, Qt::Unchecked, str("R")}, {"SITUACAO", 1, Qt::Checked, str("C")},
        {"RASTREADO", 0, Qt::Unchecked, 1},       {"RASTREADO", 1, Qt::Checked, 0},
        {"RASTREADO", 2, Qt::Unchecked, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row));
        const QModelIndex cell = model->index(c.row, model->columnOf(str(c.field)));
        EXPECT_EQ(model->data(cell, Qt::CheckStateRole).toInt(), c.shown);
        EXPECT_FALSE(model->data(cell, Qt::DisplayRole).isValid()); // a box, no "R" or "1" text
        EXPECT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
    }
    const int id[] = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row) + " by Space");
        goTo(c.row, c.field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(q.state(), Dataset::State::Browse);
        EXPECT_EQ(stored(c.field, id[c.row]).toString(), c.afterToggle.toString());
    }
    // A click in the cell (not only on the box) toggles back.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row) + " by click");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(c.row, c.field) + QPoint(8, 0));
        const QModelIndex cell = model->index(c.row, model->columnOf(str(c.field)));
        EXPECT_EQ(model->data(cell, Qt::CheckStateRole).toInt(), c.shown);
    }
    EXPECT_EQ(stored("SITUACAO", 1).toString(), str("C"));
    EXPECT_EQ(stored("SITUACAO", 2).toString(), str("R"));
    EXPECT_EQ(stored("RASTREADO", 2).toInt(), 1);
    EXPECT_EQ(stored("RASTREADO", 3).toInt(), 0); // was Null, ticked, then cleared
}

// A read-only column (and the grid read-only as a whole) neither toggles nor opens an editor.
TEST_P(GridColumnsTest, ReadOnlyColumnsAndGridsKeepTheirValues) {
    model->setColumnReadOnly(str("SITUACAO"));
    model->setColumnReadOnly(str("NUMERO_CURRAL"));
    goTo(0, "SITUACAO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(0, "SITUACAO"));
    goTo(0, "NUMERO_CURRAL");
    type(str("99"));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), view.get()); // no editor was opened
    EXPECT_FALSE(model->flags(model->index(0, model->columnOf(str("NUMERO_CURRAL")))) & Qt::ItemIsEditable);
    EXPECT_EQ(stored("SITUACAO", 1).toString(), str("C"));
    EXPECT_EQ(stored("NUMERO_CURRAL", 1).toInt(), 10);
    EXPECT_EQ(q.state(), Dataset::State::Browse);

    // Other columns stay editable; a read-only grid edits nothing.
    EXPECT_TRUE(model->flags(model->index(0, model->columnOf(str("RASTREADO")))) & Qt::ItemIsUserCheckable);
    model->setReadOnly(true);
    goTo(0, "RASTREADO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(stored("RASTREADO", 1).toInt(), 0);
}

// Typing into a cell of a write-at-once dataset writes the row as soon as the cell is left;
// a refused write (NOT NULL) shows its error and keeps the row in edit with what was typed,
// and the corrected cell is written.
TEST_P(GridColumnsTest, CellEditsAreWrittenAtOnceAndARefusedWriteStaysInEdit) {
    ScriptedMessages::Guard messages;
    goTo(1, "OBSERVACAO");
    type(str("baia nova"));
    enter();
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(stored("OBSERVACAO", 2).toString(), str("baia nova"));

    goTo(1, "NUMERO_CURRAL");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->clear();
    enter();
    ASSERT_EQ(messages->shown.size(), 1); // the error dialog (the database refused Null)
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_TRUE(q.fieldByName(str("NUMERO_CURRAL")).isNull());
    EXPECT_EQ(stored("NUMERO_CURRAL", 2).toInt(), 20);

    // Moving to another row posts again: refused again, the row stays.
    view->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(messages->shown.size(), 2);
    EXPECT_EQ(q.recNo(), 1);

    goTo(1, "NUMERO_CURRAL");
    type(str("21"));
    enter();
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(stored("NUMERO_CURRAL", 2).toInt(), 21);
    EXPECT_EQ(stored("OBSERVACAO", 2).toString(), str("baia nova"));
    EXPECT_EQ(messages->shown.size(), 2);
}

// Cached updates keep the cell in the row until the row is left (a data grid's way) unless the
// model is told to post each edit; a cell with more decimals than its column is refused.
TEST_P(GridColumnsTest, CachedDatasetsPostOnLeavingTheRowAndExtraDecimalsAreRefused) {
    ScriptedMessages::Guard messages;
    q.setCachedUpdates(true);
    EXPECT_FALSE(model->postsEachEdit());
    goTo(0, "PESO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->clear();
    type(str("1,23456"));
    enter();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown.at(0).text,
              str("'1,23456' tem mais casas decimais que as 4 do campo \"peso\""));

    goTo(0, "PESO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->clear();
    type(str("1.234,5"));
    enter();
    EXPECT_EQ(q.state(), Dataset::State::Edit); // cached: still in the row
    EXPECT_EQ(q.fieldByName(str("PESO")).asDecimal(), Decimal::fromUnits(12345, 1));
    view->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_TRUE(q.updatesPending());

    model->setPostEachEdit(true);
    goTo(2, "RASTREADO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(q.state(), Dataset::State::Browse);
}

// Footer sums are exact (0,1 + 0,2 + 1234,5678 = 1234,8678) and follow inserts, edits in
// progress, deletes and reopening; a sum may stand under another column.
TEST_P(GridColumnsTest, FooterSumsAreExactAndFollowTheRows) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new QTableView(&window);
    layout->addWidget(grid);
    DatasetModel footed(q);
    footed.attachView(grid);
    footed.setFooterSum(str("PESO"), str("#,##0.0000"));
    footed.setFooterSum(str("NUMERO_CURRAL"), str("#,##"));
    footed.setFooterSum(str("OBSERVACAO"), QString(), str("RASTREADO"));
    auto* footer = new GridFooter(grid, footed);
    EXPECT_EQ(layout->indexOf(footer), 1); // right under the grid
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const int peso = footed.columnOf(str("PESO"));
    EXPECT_EQ(footed.sum(str("PESO")), Decimal::fromUnits(12348678, 4));
    EXPECT_EQ(footed.footerText(peso), str("1.234,8678"));
    EXPECT_EQ(footed.footerText(footed.columnOf(str("NUMERO_CURRAL"))), str("60"));
    EXPECT_EQ(footed.footerText(footed.columnOf(str("OBSERVACAO"))), str("1"));
    EXPECT_EQ(footed.footerText(footed.columnOf(str("SITUACAO"))), QString());

    // The text sits under its column.
    const QRect under = footer->columnRect(peso);
    const QRect column = grid->visualRect(footed.index(0, peso));
    EXPECT_EQ(footer->mapToGlobal(under.topLeft()).x() - 2,
              grid->viewport()->mapToGlobal(column.topLeft()).x());

    QSignalSpy changed(&footed, &DatasetModel::footerChanged);
    q.append();
    q.fieldByName(str("ID")).setValue(4);
    q.fieldByName(str("NUMERO_CURRAL")).setValue(40);
    EXPECT_EQ(footed.footerText(footed.columnOf(str("NUMERO_CURRAL"))), str("100")); // typed, not yet posted
    q.post();
    EXPECT_GE(changed.count(), 2);
    q.first();
    q.deleteRecord();
    EXPECT_EQ(footed.footerText(footed.columnOf(str("NUMERO_CURRAL"))), str("90"));
    EXPECT_EQ(footed.sum(str("PESO")), Decimal::fromUnits(12347678, 4));
    q.close();
    EXPECT_EQ(footed.sum(str("PESO")), Decimal());
    q.open();
    EXPECT_EQ(footed.footerText(footed.columnOf(str("NUMERO_CURRAL"))), str("90"));
    QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

ZELTA_DB_TEST_SUITE(GridColumnsTest);
