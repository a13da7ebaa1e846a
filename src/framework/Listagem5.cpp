/*
 * Turns the visible columns of a grid into a printed table. The grid overload collects column
 * descriptions and hands them to the model overload, which plans the layout and sets orientation
 * and footer to match. That must happen before printing, since printBody only draws what the
 * stored plan says and reads the cell texts from the model at that moment.
 */
#include "Listagem5.h"

#include "DatasetModel.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace zelta {

TF_Listagem5::TF_Listagem5() {
    QRShape2Enabled = false;
    ShapeRodapeEnabled = false;
}

void TF_Listagem5::CriaRelatorio(QTableView* grid) {
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    auto* datasetModel = qobject_cast<DatasetModel*>(model);
    QList<ListagemColumn> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden columns are skipped, but field keeps the model's own index: with column 1 of 3
        // hidden, the fields are 0 and 2.
        if (grid->isColumnHidden(c))
            continue;
        ListagemColumn column;
        column.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        column.field = c;
        column.width = grid->columnWidth(c);
        if (datasetModel) {
            // Without a DatasetModel or a field the kind stays Unknown, which prints left-aligned.
            if (const Field* field = datasetModel->fieldAt(c))
                column.kind = field->kind();
        }
        columns << column;
    }
    CriaRelatorio(model, columns);
}

void TF_Listagem5::CriaRelatorio(QAbstractItemModel* model, const QList<ListagemColumn>& columns) {
    model_ = model;
    layout_ = planejaListagem(columns);
    setOrientation(layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    setFooterShift(layout_.footerShift);
}

// Prints one page. start comes in as the first row to draw and goes out as the first row not
// drawn; the result is true while rows remain.
bool TF_Listagem5::printBody(QPainter& painter, int top, int bodyHeight, int width, int& start) {
    Q_UNUSED(width);
    // Column header band: silver, bold titles.
    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.fillRect(QRect(0, top, layout_.bandWidth, columnHeaderHeight), QColor(0xC0, 0xC0, 0xC0));
    painter.setPen(Qt::black);
    for (const ListagemItem& item : layout_.items) {
        const Qt::Alignment align = (item.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(QRect(item.left + 2, top, item.width - 4, columnHeaderHeight), align, item.title);
    }

    font.setBold(false);
    painter.setFont(font);
    const int rows = model_ ? model_->rowCount() : 0;
    int y = top + columnHeaderHeight;
    const int bottom = top + bodyHeight;
    int row = start;
    // Only whole rows are drawn: a body of 700 leaves 680 below the header, exactly 40 rows of 17.
    for (; row < rows && y + detailHeight <= bottom; ++row) {
        for (const ListagemItem& item : layout_.items) {
            const QString text = model_->data(model_->index(row, item.field), Qt::DisplayRole).toString();
            const Qt::Alignment align =
                (item.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            const QRect cell(item.left + 2, y, item.width - 4, detailHeight);
            // Without the restore, the last cell's clip would still limit whatever is painted
            // next.
            painter.save();
            painter.setClipRect(cell);
            painter.drawText(cell, align, text);
            painter.restore();
        }
        y += detailHeight;
    }
    start = row;
    return row < rows;
}

} // namespace zelta
