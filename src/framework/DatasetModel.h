#pragma once
// A table model over a Dataset for grids (QTableView).  Columns are the dataset's visible
// fields (or a chosen list), headers their display labels, cells their display text; the
// current row of the dataset is the model's current row when the model is attached to a
// view with attachView().  Editable models write through the dataset (edit, setValue; post
// when another row is chosen, as a data grid does).
//
// Using it in a screen's grid (columns are named by field, so setColumns may come first or later):
//
//   DS_Curral = new DatasetModel(*Q_Curral, this);
//   DS_Curral->setColumns({"Número Curral", "Quantidade", "RASTREADO", "SITUACAO", "DATA"});
//   DS_Curral->setReadOnly(false);                          // the grid edits
//   DS_Curral->setColumnReadOnly("DATA");                   // ... but not this column
//   DS_Curral->setCheckColumn("RASTREADO", 1, 0);           // a check box: 1 ticked, 0 not
//   DS_Curral->setCheckColumn("SITUACAO", "R", "C");        // click or Space toggles
//   DS_Curral->attachView(cxGrid1);
//   DS_Curral->setFooterSum("Quantidade", "#,##");          // exact sum under the column
//   new GridFooter(cxGrid1, *DS_Curral);                    // the footer bar under the grid
//
// A dataset with cached updates off writes each cell edit at once (setPostEachEdit to
// change that); a refused write shows its error and leaves the row in edit with what was typed.

#include "framework/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractItemView;
class QHeaderView;
class QTableView;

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

    /// The whole grid read-only (the default) or editable.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    /// A column shown and never edited in this grid, whatever the model's readOnly (the field
    /// itself stays writable for code).
    void setColumnReadOnly(const QString& fieldName, bool readOnly = true);
    bool columnReadOnly(int column) const;

    /// Shows a column as a check box, ticked when the value equals `checked`; any other value
    /// (Null included) shows it clear.  A click on the box or Space on the focused cell writes
    /// `checked` or `unchecked` (when the grid and the column are editable).
    void setCheckColumn(const QString& fieldName, const QVariant& checked = 1, const QVariant& unchecked = 0);
    bool isCheckColumn(int column) const;

    /// Posts the row after each cell edit.  Unset: exactly when the dataset writes at once
    /// (cached updates off).  A post that fails shows its error (FieldBinding::reportError)
    /// and leaves the row in edit with the typed values.
    void setPostEachEdit(bool on) { postEachEdit_ = on; }
    bool postsEachEdit() const;

    /// Sums a field under a column in the footer: the exact sum over every row (the row being
    /// edited with its typed values), formatted with a Delphi number pattern ("#,##"; empty:
    /// the summed field's display format).  sumField empty: the column's own field; another
    /// field sums that one under this column ("PESO_VIVO" under "Peso").  footerChanged is
    /// emitted whenever the rows change.
    void setFooterSum(const QString& columnField, const QString& format = QString(),
                      const QString& sumField = QString());
    /// The exact sum of a field over every row (Null counts 0); 0 for an unknown field.
    Decimal sum(const QString& fieldName) const;
    /// The footer text of a column ("" when it has no sum).
    QString footerText(int column) const;
    bool hasFooter() const { return !footerSums_.isEmpty(); }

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
    /// The footer sums may have changed (rows inserted, removed, edited, reset).
    void footerChanged();

private:
    struct CheckValues {
        QVariant checked;
        QVariant unchecked;
    };
    struct FooterSum {
        QString format;
        QString sumField;
    };
    void rebuildColumns();
    const CheckValues* checkValues(int column) const;
    bool columnEditable(int column) const;
    bool writeCell(int row, Field& field, const QVariant& value);

    QPointer<Dataset> dataset_;
    QStringList columns_;           ///< chosen names (may be empty)
    std::vector<int> fieldIndexes_; ///< dataset field index per shown column
    bool readOnly_ = true;
    bool syncing_ = false;
    bool resetting_ = false;
    QHash<QString, CheckValues> checkColumns_; ///< folded field name -> values
    QHash<QString, bool> readOnlyColumns_;     ///< folded field name
    QHash<QString, FooterSum> footerSums_;     ///< folded column field name -> sum
    std::optional<bool> postEachEdit_;
};

/// A footer bar under a grid showing its model's footer sums (DatasetModel::setFooterSum),
/// each under its column, following the column widths, moves and the horizontal scroll.
/// Created as a sibling of the grid: when the grid sits in a box or grid layout, the footer
/// is put right under it; otherwise place it yourself.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QTableView* grid, DatasetModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// The rectangle of a column's text in the footer (for tests and painting).
    QRect columnRect(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QTableView> grid_;
    QPointer<DatasetModel> model_;
};

} // namespace zelta
