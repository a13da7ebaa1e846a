#pragma once
// TF_Listagem5: the list report of a list screen, built at run time from the columns of its
// grid: one bold title per column in the column header band, the column's text in the
// detail band, numbers right-aligned.  A grid too wide for a portrait page turns the page to
// landscape; columns that still do not fit are left out.

#include "ListagemLayout.h"
#include "RelatorioDefault5.h"

#include <QPointer>

class QAbstractItemModel;
class QTableView;

namespace zelta {

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    /// Builds the report from a grid: its model's rows, its visible columns with their titles
    /// and widths.  Without a model nothing is built.
    void CriaRelatorio(QTableView* grid);
    /// The same from columns given directly (the layout rules apply).
    void CriaRelatorio(QAbstractItemModel* model, const QList<ListagemColumn>& columns);

    const ListagemLayout& layout() const { return layout_; }

protected:
    bool printBody(QPainter& painter, int top, int bodyHeight, int width, int& start) override;

private:
    static constexpr int columnHeaderHeight = 20;
    static constexpr int detailHeight = 17;

    QPointer<QAbstractItemModel> model_;
    ListagemLayout layout_;
};

} // namespace zelta
