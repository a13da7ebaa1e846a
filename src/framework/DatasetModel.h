#pragma once
// A table model over a Dataset for grids (QTableView).  Columns are the dataset's visible
// fields (or a chosen list), headers their display labels, cells their display text; the
// current row of the dataset is the model's current row when the model is attached to a
// view with attachView().  Editable models write through the dataset (edit, setValue; post
// when another row is chosen, as a data grid does).

#include "framework/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;

namespace zelta {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset& dataset, QObject* parent = nullptr);
    ~DatasetModel() override;

    Dataset& dataset() const { return *dataset_; }

    /// Shows only these fields, in this order (empty: every visible field).
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const { return columns_; }
    /// The field shown in a column; nullptr when the dataset lacks it.
    Field* fieldAt(int column) const;
    /// The column of a field (by name), -1 when not shown.
    int columnOf(const QString& fieldName) const;

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    /// Couples a view: clicking a row moves the dataset; a dataset scroll selects the row;
    /// a click on a column title emits titleClicked with the column's field.
    void attachView(QAbstractItemView* view);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Role answering the raw value of a cell.
    static constexpr int ValueRole = Qt::UserRole + 1;

signals:
    /// A column title was clicked in an attached view.
    void titleClicked(int column, const QString& fieldName);

private:
    void rebuildColumns();

    QPointer<Dataset> dataset_;
    QStringList columns_;           ///< chosen names (may be empty)
    std::vector<int> fieldIndexes_; ///< dataset field index per shown column
    bool readOnly_ = true;
    bool syncing_ = false;
    bool resetting_ = false;
};

} // namespace zelta
