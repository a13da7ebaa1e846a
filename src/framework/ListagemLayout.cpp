/*
 * Plans the printed columns in one pass, keeping a running left edge and switching once, for good,
 * from the portrait band (718 units) to the landscape one (1047).
 */
#include "ListagemLayout.h"

#include <cmath>

namespace zelta {

namespace {

int millimetresToUnits(double mm) {
    return static_cast<int>(std::lround(mm / 25.4 * 96.0));
}

} // namespace

int bandWidthPortrait() {
    return millimetresToUnits(210.0 - 20.0);
}

int bandWidthLandscape() {
    return millimetresToUnits(297.0 - 20.0);
}

bool rightAlignedKind(FieldKind kind) {
    return kind == FieldKind::Integer || kind == FieldKind::Float;
}

ListagemLayout planejaListagem(const QList<ListagemColumn>& columns) {
    ListagemLayout layout;
    layout.bandWidth = bandWidthPortrait();
    int left = 0;
    for (const ListagemColumn& column : columns) {
        const int width = std::max(column.width, 0);
        if (left + width > layout.bandWidth && !layout.landscape) {
            layout.landscape = true;
            layout.bandWidth = bandWidthLandscape();
            layout.footerShift = footerShiftLandscape;
        }
        // Tested again after the turn. Widths 400, 300, 100, 300, 200: the third turns the page,
        // the fourth would end at 1100 and is dropped, the fifth still fits and ends at 1000.
        if (left + width > layout.bandWidth) {
            layout.dropped << column;
            continue;
        }
        layout.items << ListagemItem{column.title, column.field, left, width, rightAlignedKind(column.kind)};
        left += width;
    }
    return layout;
}

} // namespace zelta
