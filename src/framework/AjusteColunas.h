#pragma once
// Sizes the columns of a grid to their titles and contents within the width the grid has,
// again whenever its rows are read anew, until the user resizes a column by hand: from then
// on the user's widths are kept.
//
//   AjusteColunas::instalar(DBGrid1);

#include <QObject>
#include <QPointer>

class QTableView;

namespace zelta {

class AjusteColunas : public QObject {
    Q_OBJECT
public:
    /// Attaches the sizing to the grid (owned by it); call after the model is set.
    static AjusteColunas* instalar(QTableView* grid);

    /// Sizes the columns now (unless the user resized one).
    void ajustar();
    bool usuarioRedimensionou() const { return userResized_; }

    /// How many rows are measured for the contents (the first ones).
    static constexpr int LinhasMedidas = 200;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AjusteColunas(QTableView* grid);
    void agendar();

    QPointer<QTableView> grid_;
    bool adjusting_ = false;
    bool scheduled_ = false;
    bool userResized_ = false;
};

} // namespace zelta
