#pragma once
// The layout of the list report, planned from the columns of a grid before anything is
// drawn.  Positions and widths are in report units: screen pixels at 96 per inch, as the
// grid gives its column widths.
//
// Columns are placed left to right, each after the previous printed one.  The first one
// that reaches past the band of a portrait page turns the page to landscape (and moves the
// footer's date and page items to the right); a column that still does not fit is left out.

#include "core/Query.h"

#include <QList>
#include <QString>

namespace zelta {

/// A column of the grid being listed.
struct ListagemColumn {
    QString title;
    int field = -1; ///< column of the grid's model
    int width = 64;
    FieldKind kind = FieldKind::Unknown;
};

/// A printed column: the header label and the data text share left and width.
struct ListagemItem {
    QString title;
    int field = -1;
    int left = 0;
    int width = 0;
    bool rightAligned = false;
};

struct ListagemLayout {
    bool landscape = false;
    int bandWidth = 0;   ///< width of the bands of the chosen orientation
    int footerShift = 0; ///< how far the footer's date and page items moved to the right
    QList<ListagemItem> items;
    QList<ListagemColumn> dropped;
};

/// Report units of the band width: A4 less 10 mm margins on each side.
int bandWidthPortrait();
int bandWidthLandscape();
/// The footer items move this far when the page turns landscape.
constexpr int footerShiftLandscape = 328;

/// Numbers are right-aligned; everything else left-aligned.
bool rightAlignedKind(FieldKind kind);

ListagemLayout planejaListagem(const QList<ListagemColumn>& columns);

} // namespace zelta
