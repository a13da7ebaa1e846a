#include "AjusteColunas.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace zelta {

AjusteColunas* AjusteColunas::instalar(QTableView* grid) {
    return new AjusteColunas(grid);
}

AjusteColunas::AjusteColunas(QTableView* grid) : QObject(grid), grid_(grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        // A resize we did not make comes from the user's mouse on the header.
        if (!adjusting_)
            userResized_ = true;
    });
    grid->viewport()->installEventFilter(this);
    if (QAbstractItemModel* model = grid->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &AjusteColunas::agendar);
        connect(model, &QAbstractItemModel::layoutChanged, this, &AjusteColunas::agendar);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &AjusteColunas::agendar);
        connect(model, &QAbstractItemModel::rowsInserted, this, &AjusteColunas::agendar);
    }
    ajustar();
}

void AjusteColunas::agendar() {
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        ajustar();
    });
}

bool AjusteColunas::eventFilter(QObject* watched, QEvent* event) {
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize)
        agendar();
    return QObject::eventFilter(watched, event);
}

void AjusteColunas::ajustar() {
    if (!grid_ || userResized_ || !grid_->model())
        return;
    QTableView& grid = *grid_;
    QAbstractItemModel& model = *grid.model();
    QHeaderView* header = grid.horizontalHeader();
    const int columns = model.columnCount();
    if (columns == 0)
        return;
    const QFontMetrics body(grid.font());
    // A header paints its title in bold while its column holds the selection (every column
    // when whole rows are selected): measure the bold title, or it is cut on the selected row.
    QFont titleFont = header->font();
    if (header->highlightSections())
        titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // What the cell and the header paint around their text, plus a little air.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 6;
    const int titleMargin = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    const int rows = std::min(model.rowCount(), LinhasMedidas);

    // What each column needs to show its title and its widest value, and at least its title.
    std::vector<int> wanted(columns, 0);
    std::vector<int> minimum(columns, 0);
    int visible = 0;
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c))
            continue;
        ++visible;
        const QString caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        minimum[c] = title.horizontalAdvance(caption) + titleMargin;
        int widest = minimum[c];
        for (int r = 0; r < rows; ++r) {
            const QString text = model.data(model.index(r, c), Qt::DisplayRole).toString();
            widest = std::max(widest, body.horizontalAdvance(text) + margin);
        }
        wanted[c] = widest;
    }
    if (visible == 0)
        return;
    int available = grid.viewport()->width();
    if (available <= 0)
        available = grid.width() - grid.verticalHeader()->width() - 2 * grid.frameWidth();
    const int total = std::accumulate(wanted.begin(), wanted.end(), 0);

    std::vector<int> widths = wanted;
    if (total < available) {
        // Room to spare: share it among the columns in proportion to what they show.
        int extra = available - total;
        for (int c = 0; c < columns && extra > 0; ++c) {
            if (header->isSectionHidden(c))
                continue;
            const int share = static_cast<int>(static_cast<qint64>(available - total) * wanted[c] / total);
            widths[c] += share;
            extra -= share;
        }
    } else if (total > available) {
        // Too wide: the widest columns give up width first (all capped at one width, the
        // largest that fits), never below their titles; the narrow ones keep what they show.
        const auto fitted = [&](int cap) {
            int sum = 0;
            for (int c = 0; c < columns; ++c)
                if (!header->isSectionHidden(c))
                    sum += std::min(wanted[c], std::max(cap, minimum[c]));
            return sum;
        };
        int low = 0;
        int high = *std::max_element(wanted.begin(), wanted.end());
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fitted(middle) <= available)
                low = middle;
            else
                high = middle - 1;
        }
        for (int c = 0; c < columns; ++c)
            widths[c] = std::min(wanted[c], std::max(low, minimum[c]));
    }
    adjusting_ = true;
    for (int c = 0; c < columns; ++c) {
        if (!header->isSectionHidden(c))
            header->resizeSection(c, widths[c]);
    }
    adjusting_ = false;
}

} // namespace zelta
