// The grid model over a dataset: rows, formats, editing, title clicks and the current row.
#include "DbTest.h"

#include "framework/DatasetModel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using zelta::Dataset;
using zelta::DatasetModel;
using zelta::test::DbTest;

// Tests the model that puts a dataset into a grid, on a two-row list. The model holds no rows of
// its own to compare with: each test changes the dataset and reads the model, or edits through the
// model and checks the dataset. Display text, raw value and edit text come from the same field by
// different roles. The last test attaches a real view and checks that the current row follows in
// both directions.
class DatasetModelTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1, 1, 'Ana', 1)"));
        // A seven-digit id makes the grouping of thousands visible in the formatted columns.
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1234567, 1234567, 'Bruno', 0)"));
        // The quoted aliases become the field names, which the model shows as column titles.
        q.sql() << QStringLiteral("SELECT id_entidade AS \"Número Ordem Compra\", nome AS \"Pecuarista\",")
                << QStringLiteral("       id_entidade * 1.5 AS \"Valor Total\"")
                << QStringLiteral("FROM zelta_ven.entidade ORDER BY id_entidade");
        q.open();
    }
    Dataset q;
};

TEST_P(DatasetModelTest, ShowsRowsWithTheirDisplayFormats) {
    DatasetModel model(q);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Número Ordem Compra"));
    // The formats are set after the model was built and still show, so they are looked up when a
    // cell is read.
    q.fieldByName(QStringLiteral("Valor Total")).setDisplayFormat(QStringLiteral("##,###,##0.00"));
    q.fieldByName(QStringLiteral("Número Ordem Compra")).setDisplayFormat(QStringLiteral("#,0"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("1.234.567"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Bruno"));
    // 1234567 * 1.5 is 1851850.5, grouped and filled to two decimals by the field's pattern.
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("1.851.850,50"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("1,50"));
    // This role gives the number itself, untouched by the display format.
    EXPECT_EQ(model.data(model.index(1, 2), DatasetModel::ValueRole).toDouble(), 1851850.5);
    EXPECT_TRUE(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // Columns are found regardless of case, and fieldAt() still gives the name as the dataset
    // spells it.
    model.setColumns({QStringLiteral("pecuarista")});
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.fieldAt(0)->name(), QStringLiteral("Pecuarista"));

    // Inserted and deleted rows reach the model; a reopen resets it.
    q.append();
    EXPECT_EQ(model.rowCount(), 3);
    q.cancel();
    EXPECT_EQ(model.rowCount(), 2);
    q.close();
    EXPECT_EQ(model.rowCount(), 0);
    q.open();
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_P(DatasetModelTest, ReadOnlyUnlessAskedAndEditsGoThroughTheDataset) {
    DatasetModel model(q);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("X")));
    model.setReadOnly(false);
    // Both levels must allow an edit: the model as a whole and the field of the column.
    q.fieldByName(QStringLiteral("Número Ordem Compra")).setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The dataset stands on row 0 while row 1 is edited. setData() has to move it there first and
    // then open the edit, which stays unposted.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Bruna")));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Bruna"));
    EXPECT_GE(changed.count(), 1);
    // The edit text has the decimal comma but no grouping.
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole).toString(), QStringLiteral("1851850,5"));
}

TEST_P(DatasetModelTest, AttachedViewFollowsTheDatasetAndReportsTitleClicks) {
    DatasetModel model(q);
    QTableView view;
    model.attachView(&view);
    view.show();
    EXPECT_EQ(view.currentIndex().row(), 0);
    // The dataset moves the view here; two lines below, the view moves the dataset.
    q.next();
    EXPECT_EQ(view.currentIndex().row(), 1);
    view.setCurrentIndex(model.index(0, 1));
    EXPECT_EQ(q.recNo(), 0);

    QSignalSpy titles(&model, &DatasetModel::titleClicked);
    // A point five pixels inside the second title, in the coordinates of the header's viewport.
    const int x = view.horizontalHeader()->sectionViewportPosition(1) + 5;
    // A header is a scroll area, so its mouse events arrive at the viewport and not at the header
    // itself.
    QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toInt(), 1);
    EXPECT_EQ(titles.at(0).at(1).toString(), QStringLiteral("Pecuarista"));
}

ZELTA_DB_TEST_SUITE(DatasetModelTest);
