// Grid columns sized to their titles and contents within the grid's width.
#include "framework/AjusteColunas.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace zelta;

namespace {

// A list like the receiving list: short numeric columns with long titles beside long texts.
struct Grade {
    QStandardItemModel model{0, 4};
    QTableView grid;

    explicit Grade(int width) {
        model.setHorizontalHeaderLabels({QStringLiteral("Ordem Compra"), QStringLiteral("Pecuarista"),
                                         QStringLiteral("Qtde Receber"), QStringLiteral("Qtde Recebida")});
        for (int r = 0; r < 5; ++r) {
            model.appendRow(
                {new QStandardItem(QString::number(r + 1)),
                 new QStandardItem(QStringLiteral("Agropecuária Rio Claro do Sul Ltda %1").arg(r)),
                 new QStandardItem(QStringLiteral("30")), new QStandardItem(QStringLiteral("15"))});
        }
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.resize(width, 300);
        grid.show();
        grid.selectRow(0);
        AjusteColunas::instalar(&grid)->ajustar();
    }

    // The width a header needs for its title as it is painted on the selected row (bold).
    int larguraTitulo(int column) const {
        QFont font = grid.horizontalHeader()->font();
        font.setBold(true);
        return QFontMetrics(font).horizontalAdvance(model.headerData(column, Qt::Horizontal).toString());
    }
};

TEST(AjusteColunas, TitlesAreNeverCutWhenTheGridIsNarrowerThanItsContents) {
    for (const int width : {380, 520, 900}) {
        SCOPED_TRACE(width);
        Grade g(width);
        for (int c = 0; c < g.model.columnCount(); ++c)
            EXPECT_GE(g.grid.horizontalHeader()->sectionSize(c), g.larguraTitulo(c)) << c;
    }
}

TEST(AjusteColunas, ALongTextGivesUpWidthBeforeTheNumbersAndTheUsersWidthsAreKept) {
    Grade g(520);
    QHeaderView* header = g.grid.horizontalHeader();
    const QFontMetrics body(g.grid.font());
    // The name column is cut (it cannot fit), the numeric ones show their values whole.
    EXPECT_LT(header->sectionSize(1), body.horizontalAdvance(g.model.item(0, 1)->text()));
    EXPECT_GE(header->sectionSize(0), body.horizontalAdvance(QStringLiteral("5")));

    header->resizeSection(1, 60);
    g.grid.resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), 60);
}

} // namespace
