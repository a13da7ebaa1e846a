/*
 * Presents a Dataset to Qt item views as a flat table and draws a bar of column totals under a
 * grid. The dataset stays the only holder of rows and values: its signals become model signals,
 * and cell edits go back through edit(), setValue() and, where wanted, post(). Columns are found
 * through a list of field indexes that is rebuilt at each reset, while per-column settings are
 * kept under folded field names and so outlive it. Attaching a view ties its current row to the
 * dataset's in both directions, with one shared flag that stops the echo. The footer asks the
 * model for its texts and the grid's header for its positions each time it paints.
 */
#include "DatasetModel.h"

#include "FieldBinding.h"

#include "FieldFormat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace zelta {
namespace {

/// A check column's value against its ticked value: numbers by value (1 = 1.0 = "1"), text
/// without surrounding blanks; Null is never ticked.
bool sameCellValue(const QVariant& value, const QVariant& wanted) {
    if (value.isNull() || wanted.isNull())
        return false;
    // Both sides must convert for the numeric comparison to count. If either does not, the trimmed
    // texts are compared, case-sensitively: "S " matches "S", but "s" does not.
    const std::optional<Decimal> a = Decimal::fromVariant(value);
    const std::optional<Decimal> b = Decimal::fromVariant(wanted);
    if (a && b)
        return *a == *b;
    return value.toString().trimmed() == wanted.toString().trimmed();
}

/// Check-box cells: the box drawn in the middle of the cell; a click anywhere in the cell or
/// Space on the focused cell toggles it.  Other cells as the standard delegate draws them.
class CheckCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isCheck(const QModelIndex& index) {
        // The cast succeeds only when the index belongs directly to a DatasetModel. With a proxy
        // model in between, the cell is treated as an ordinary one.
        auto* model = qobject_cast<const DatasetModel*>(index.model());
        return model && model->isCheckColumn(index.column());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!isCheck(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell is drawn in two passes: first the item without box or text, so that the style
        // still paints background and selection, then the box alone at the centre. The check state
        // has to be read after initStyleOption() fills it in from the model.
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const Qt::CheckState state = cell.checkState;
        // Without clearing this flag the style would draw its own box at the usual place as well
        // as the centred one.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        QStyleOptionViewItem box(cell);
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &cell, widget);
        // Centres the box: a 14 by 14 indicator in a 60 by 20 cell starts 23 pixels from the left
        // and 3 from the top.
        box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, QSize(w, h), cell.rect);
        // The copied option may already carry a check state, so all three bits are cleared before
        // exactly one is set.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        // A box the user cannot toggle, for example in a read-only column, is drawn as disabled.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A text cell takes no more than its column.
        auto* model = qobject_cast<const DatasetModel*>(index.model());
        // The limit applies only to a text field with a declared size. A size of 0 or less leaves
        // the editor's length alone, as does an editor that is not a line edit.
        Field* field = model ? model->fieldAt(index.column()) : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && field && field->kind() == FieldKind::Text && field->size() > 0)
            line->setMaxLength(field->size());
        return editor;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!isCheck(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // Returning false leaves the event unhandled, so a click on a read-only box can still
        // select the row.
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press selects the cell; the release toggles; a double click toggles once.
            return event->type() == QEvent::MouseButtonDblClick;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the cell, after dragging away from it, or with another button
            // toggles nothing.
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // The new state is derived from what the model reports now, and the write takes the same
        // path as other edits. The result is false when the model refuses it, for example because
        // the row could not be made current.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(&dataset) {
    // The flag makes nested or repeated announcements open one model reset only. While it is set,
    // the row handlers below stay silent, because Qt does not allow row insertions or removals to
    // be announced inside a reset.
    connect(&dataset, &Dataset::aboutToReset, this, [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    });
    connect(&dataset, &Dataset::resetDone, this, [this] {
        // A resetDone that arrives without its announcement still gets a matching begin, since
        // endResetModel() needs one. The columns are rebuilt before the reset ends, so views that
        // query the model on modelReset already see the new fields.
        if (!resetting_)
            beginResetModel();
        rebuildColumns();
        resetting_ = false;
        endResetModel();
    });
    // Qt requires the begin call before the row count changes and the end call after it, hence the
    // two separate dataset signals. The same holds for removal below.
    connect(&dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        if (!resetting_)
            beginInsertRows(QModelIndex(), row, row);
    });
    connect(&dataset, &Dataset::rowInserted, this, [this](int) {
        if (!resetting_)
            endInsertRows();
    });
    connect(&dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        if (!resetting_)
            beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&dataset, &Dataset::rowRemoved, this, [this](int) {
        if (!resetting_)
            endRemoveRows();
    });
    connect(&dataset, &Dataset::rowChanged, this, [this](int row) {
        // The checks keep index() from being asked for a row or column the model does not have.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Footer sums follow every change of the rows, the edit buffer included.
    const auto footer = [this] {
        if (!footerSums_.isEmpty())
            emit footerChanged();
    };
    // Slots run in the order they were connected, so the footer signal goes out after the model's
    // own handler has finished the insert, removal or reset. A change of state counts too, because
    // leaving edit state can replace the buffered values that the sums include.
    connect(&dataset, &Dataset::rowChanged, this, footer);
    connect(&dataset, &Dataset::rowInserted, this, footer);
    connect(&dataset, &Dataset::rowRemoved, this, footer);
    connect(&dataset, &Dataset::resetDone, this, footer);
    connect(&dataset, &Dataset::stateChanged, this, footer);
    // Repaints just the changed cell of the current row. A field not shown as a column gives
    // column -1 and repaints no cell, but a footer may still sum it, so the footer is signalled
    // either way.
    connect(&dataset, &Dataset::fieldChanged, this, [this, footer](Field* changed) {
        if (changed && dataset_) {
            const int row = dataset_->recNo();
            const int column = columnOf(changed->name());
            if (row >= 0 && row < rowCount() && column >= 0)
                emit dataChanged(index(row, column), index(row, column));
        }
        footer();
    });
    connect(&dataset, &Dataset::formatChanged, this, [this](int) {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    // The dataset may already be open at this point, in which case no reset signal is due to fill
    // the column list.
    rebuildColumns();
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); // check boxes repaint
}

void DatasetModel::setColumnReadOnly(const QString& fieldName, bool readOnly) {
    // Keyed by folded field name rather than column number, so the setting may be made before the
    // field exists and survives a change of column order.
    readOnlyColumns_.insert(foldFieldName(fieldName), readOnly);
}

bool DatasetModel::columnReadOnly(int column) const {
    Field* field = fieldAt(column);
    return field && readOnlyColumns_.value(foldFieldName(field->name()), false);
}

void DatasetModel::setCheckColumn(const QString& fieldName, const QVariant& checked,
                                  const QVariant& unchecked) {
    // The field may still be unknown here. Its column is then -1, nothing is repainted, and the
    // setting takes effect once the field appears.
    checkColumns_.insert(foldFieldName(fieldName), CheckValues{checked, unchecked});
    const int column = columnOf(fieldName);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

const DatasetModel::CheckValues* DatasetModel::checkValues(int column) const {
    Field* field = fieldAt(column);
    if (!field)
        return nullptr;
    const auto it = checkColumns_.constFind(foldFieldName(field->name()));
    // The pointer leads into the stored settings, so use it at once and do not keep it across a
    // call of setCheckColumn().
    return it == checkColumns_.cend() ? nullptr : &it.value();
}

bool DatasetModel::isCheckColumn(int column) const {
    return checkValues(column) != nullptr;
}

bool DatasetModel::postsEachEdit() const {
    // An explicit choice wins. Without one, each cell edit is posted exactly when the dataset has
    // cached updates off, so the row is written at once.
    if (postEachEdit_)
        return *postEachEdit_;
    return dataset_ && !dataset_->cachedUpdates();
}

bool DatasetModel::columnEditable(int column) const {
    Field* field = fieldAt(column);
    // One "no" is enough: the whole model, the field itself or this column's own setting can each
    // block editing.
    return !readOnly_ && field && !field->readOnly() && !columnReadOnly(column);
}

void DatasetModel::setFooterSum(const QString& columnField, const QString& format, const QString& sumField) {
    // An empty sum field means the column sums itself; naming another field shows that field's
    // total under this column. A second call for the same column replaces the first.
    footerSums_.insert(foldFieldName(columnField),
                       FooterSum{format, sumField.isEmpty() ? columnField : sumField});
    emit footerChanged();
}

Decimal DatasetModel::sum(const QString& fieldName) const {
    Decimal total;
    Field* field = dataset_ && dataset_->active() ? dataset_->findField(fieldName) : nullptr;
    // A closed dataset, an unknown field or a field without a column index gives zero.
    if (!field || field->index() < 0)
        return total;
    const int rows = dataset_->recordCount();
    for (int row = 0; row < rows; ++row) {
        // For the current row this is the edit buffer while editing, so the total follows typing
        // before the post.
        const QVariant value = dataset_->value(row, field->index());
        if (value.isNull())
            continue;
        // Adding as Decimal avoids the drift of summed doubles: 10.10, Null and 5.25 give exactly
        // 15.35. Values that do not convert are skipped like Null.
        if (const std::optional<Decimal> d = Decimal::fromVariant(value, field->scale()))
            total += *d;
    }
    return total;
}

QString DatasetModel::footerText(int column) const {
    Field* field = fieldAt(column);
    if (!field)
        return QString();
    const auto it = footerSums_.constFind(foldFieldName(field->name()));
    if (it == footerSums_.cend())
        return QString();
    // The format is picked in this order: the one given for the footer, the display format of the
    // summed field (not of the column it stands under), then the plain number. The sum becomes a
    // double only for the final formatting.
    const Decimal total = sum(it->sumField);
    QString format = it->format;
    if (format.isEmpty()) {
        if (Field* summed = dataset_->findField(it->sumField))
            format = summed->displayFormat();
    }
    if (format.isEmpty())
        return total.normalized().toText(-1, DecimalSeparator, QChar());
    return formatFloat(format, total.toDouble());
}

void DatasetModel::setColumns(const QStringList& fieldNames) {
    // The column count may change, so this is a full reset. An empty list goes back to showing
    // every visible field.
    beginResetModel();
    columns_ = fieldNames;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::rebuildColumns() {
    fieldIndexes_.clear();
    if (!dataset_)
        return;
    if (columns_.isEmpty()) {
        for (int i = 0; i < dataset_->fieldCount(); ++i) {
            if (dataset_->field(i).visible())
                fieldIndexes_.push_back(i);
        }
    } else {
        for (const QString& name : columns_) {
            // Names the dataset lacks are skipped and later ones move left: for A, X, C with A at
            // field 0, X absent and C at field 4 the list is 0, 4, so column 1 is C. A field named
            // here is shown without testing visible().
            const int i = dataset_->fieldIndex(name);
            if (i >= 0)
                fieldIndexes_.push_back(i);
        }
    }
}

Field* DatasetModel::fieldAt(int column) const {
    if (!dataset_ || column < 0 || column >= columnCount())
        return nullptr;
    const int i = fieldIndexes_[size_t(column)];
    // The list can be older than the dataset's fields until the next rebuild, so the index is
    // checked again before use.
    return i < dataset_->fieldCount() ? &dataset_->field(i) : nullptr;
}

int DatasetModel::columnOf(const QString& fieldName) const {
    if (!dataset_)
        return -1;
    // An unknown name gives -1, which matches nothing because the list holds only indexes from 0
    // up.
    const int i = dataset_->fieldIndex(fieldName);
    for (size_t c = 0; c < fieldIndexes_.size(); ++c) {
        if (fieldIndexes_[c] == i)
            return int(c);
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a question about children of a cell, and a flat table has none. A
    // closed dataset has no rows, whatever its fields.
    if (parent.isValid() || !dataset_ || !dataset_->active())
        return 0;
    return dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fieldIndexes_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    Field* field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field)
        return QVariant();
    const QVariant value = dataset_->value(index.row(), field->index());
    // Check columns answer every other role, display and edit text included, with an empty value,
    // so the raw value such as "S" does not show beside the box. ValueRole still delivers it.
    if (const CheckValues* check = checkValues(index.column())) {
        switch (role) {
        case Qt::CheckStateRole:
            return sameCellValue(value, check->checked) ? Qt::Checked : Qt::Unchecked;
        case ValueRole:
            return value;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return field->formatValue(value);
    case Qt::EditRole:
        // Editors start from the plain text, not from the display format shown in the cell.
        return field->plainText(value);
    case ValueRole:
        return value;
    case Qt::TextAlignmentRole:
        if (field->kind() == FieldKind::Float || field->kind() == FieldKind::Integer)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (Field* field = fieldAt(section))
            return field->displayLabel();
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!columnEditable(index.column()))
        return flags;
    // A check column is never also editable, so no text editor opens over the box.
    if (isCheckColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    else
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* field = fieldAt(index.column());
    if (!field || !dataset_ || !index.isValid() || !columnEditable(index.column()))
        return false;
    if (const CheckValues* check = checkValues(index.column())) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Checked writes the ticked value; any other state writes the unticked one. With "S"
        // and "N" as the pair, ticking stores "S" and unticking stores "N".
        const bool on = value.toInt() == Qt::Checked;
        return writeCell(index.row(), *field, on ? check->checked : check->unchecked);
    }
    if (role != Qt::EditRole)
        return false;
    return writeCell(index.row(), *field, value);
}

bool DatasetModel::writeCell(int row, Field& field, const QVariant& value) {
    try {
        // The edited row must be current, since the dataset edits only that one. Moving first
        // posts a changed row still in edit, and that post may throw, in which case the new value
        // is not written.
        if (dataset_->recNo() != row)
            dataset_->moveTo(row);
        // The dataset may end up on another row, for instance because moveTo() clamps; writing now
        // would change the wrong record.
        if (dataset_->recNo() != row)
            return false;
        dataset_->edit();
        field.setValue(value);
    } catch (...) {
        // Exceptions from dataset events are reported here because they must not travel through
        // Qt's event handling, which called setData().
        FieldBinding::reportError(std::current_exception());
        return false;
    }
    if (postsEachEdit() && dataset_->editing()) {
        // A refused write leaves the row in edit with the typed values (the dataset keeps them).
        try {
            dataset_->post();
        } catch (...) {
            FieldBinding::reportError(std::current_exception());
        }
    }
    // True even after a refused post: the cell's value did reach the edit buffer, and the row is
    // still there to be corrected.
    return true;
}

void DatasetModel::attachView(QAbstractItemView* view) {
    // The model must be set first, because the view gets a new selection model with it and the
    // connection below is made to that object. A later setModel() on the view would leave the
    // selection link behind. The delegate test further down compares meta-objects, so a screen's
    // own delegate class needs Q_OBJECT to be recognised and kept.
    if (view->model() != this)
        view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Check-box columns draw and toggle through our delegate (a screen's own delegate stays).
    if (QAbstractItemDelegate* current = view->itemDelegate();
        !current || current->metaObject() == &QStyledItemDelegate::staticMetaObject)
        view->setItemDelegate(new CheckCellDelegate(view));
    // The selection handler below lives as long as the model and can outlast the view, so it holds
    // a guarded pointer.
    QPointer<QAbstractItemView> guard(view);
    auto selectCurrent = [this, guard] {
        if (!guard || !dataset_ || syncing_)
            return;
        const int row = dataset_->recNo();
        QItemSelectionModel* selection = guard->selectionModel();
        if (!selection)
            return;
        // Setting the current index fires the selection's own signal. The flag makes that handler
        // return at once instead of moving the dataset again.
        syncing_ = true;
        if (row < 0 || row >= rowCount()) {
            selection->clearCurrentIndex();
        } else {
            // Keeps the user's column while the row follows the dataset: no current index (-1)
            // becomes column 0, and column 5 in a grid now 3 columns wide becomes column 2.
            const int column = std::max(0, selection->currentIndex().column());
            selection->setCurrentIndex(index(row, std::min(column, std::max(0, columnCount() - 1))),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        syncing_ = false;
    };
    connect(dataset_, &Dataset::currentRowChanged, view, selectCurrent);
    // The model connected to resetDone in its constructor, so it has finished its own reset before
    // this handler selects a row.
    connect(dataset_, &Dataset::resetDone, view, selectCurrent);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, selectCurrent](const QModelIndex& current, const QModelIndex&) {
                // Skips changes that come from the synchronisation itself and moves within the
                // same row, such as stepping to another column.
                if (syncing_ || !dataset_ || !current.isValid() || current.row() == dataset_->recNo())
                    return;
                try {
                    // The move may post a changed row, and a before-event may refuse it by
                    // throwing. The view has already moved by then, so the selection is put back
                    // on the dataset's row afterwards.
                    dataset_->moveTo(current.row());
                } catch (...) {
                    FieldBinding::reportError(std::current_exception());
                }
                selectCurrent(); // the dataset may have refused the move
            });
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->horizontalHeader()->setSectionsClickable(true);
        connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            Field* field = fieldAt(section);
            // A section without a field is still signalled, with an empty name.
            emit titleClicked(section, field ? field->name() : QString());
        });
    }
    // Brings a view attached to an already open dataset onto its current row without waiting for a
    // signal.
    selectCurrent();
}

// --- footer ------------------------------------------------------------------------------

GridFooter::GridFooter(QTableView* grid, DatasetModel& model, QWidget* parent)
    : QWidget(parent ? parent : grid->parentWidget()), grid_(grid), model_(&model) {
    setObjectName(grid->objectName() + QStringLiteral("_Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    const auto repaint = [this] {
        update();
    };
    connect(&model, &DatasetModel::footerChanged, this, repaint);
    connect(&model, &QAbstractItemModel::modelReset, this, repaint);
    connect(&model, &QAbstractItemModel::dataChanged, this, repaint);
    QHeaderView* header = grid->horizontalHeader();
    // The totals take their positions from the header, so resizing, moving or scrolling the
    // columns has to repaint the footer as well as a change of data.
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Right under the grid when the grid sits in a layout of its parent.
    if (QWidget* owner = grid->parentWidget(); owner && owner == parentWidget() && owner->layout()) {
        if (auto* box = qobject_cast<QBoxLayout*>(owner->layout())) {
            const int at = box->indexOf(grid);
            // An index of -1 means the grid is not a direct item of this layout, for example
            // because it sits in a nested one. The footer is then left unplaced for the caller to
            // lay out.
            if (at >= 0)
                box->insertWidget(at + 1, this);
        } else if (auto* gridLayout = qobject_cast<QGridLayout*>(owner->layout())) {
            const int at = gridLayout->indexOf(grid);
            if (at >= 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                gridLayout->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
                // The footer goes to the first layout row below the grid, with the same columns: a
                // grid at row 1 spanning 2 rows puts it in row 3.
                gridLayout->addWidget(this, row + rowSpan, column, 1, columnSpan);
            }
        }
    }
    // A child widget created after its parent is already on screen stays hidden until it is shown
    // explicitly.
    show();
}

QSize GridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 8};
}

QRect GridFooter::columnRect(int column) const {
    if (!grid_ || !model_)
        return QRect();
    QHeaderView* header = grid_->horizontalHeader();
    if (header->isSectionHidden(column))
        return QRect();
    const int x = header->sectionViewportPosition(column);
    // The header position is relative to the grid's viewport, which starts beside any vertical
    // header, so it is mapped through global coordinates into the footer's own. A column at 120
    // and 80 wide, with the viewport starting 25 pixels into the footer, begins at 145; after the
    // margins the text area starts at 147 and is 74 wide.
    const QPoint origin = mapFromGlobal(grid_->viewport()->mapToGlobal(QPoint(x, 0)));
    return QRect(origin.x(), 0, header->sectionSize(column), height()).adjusted(2, 1, -4, -1);
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!grid_ || !model_)
        return;
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().buttonText().color());
    QRect visible;
    if (QWidget* viewport = grid_->viewport())
        visible =
            QRect(mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))), QSize(viewport->width(), height()));
    // Limits the text to the width of the viewport, so the total of a half-scrolled column does
    // not run under the vertical header or the scroll bar.
    painter.setClipRect(visible.isValid() ? QRect(visible.x(), 0, visible.width(), height()) : rect());
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Each call adds up all rows again, so the cost of one paint grows with the row count
        // times the number of summed columns.
        const QString text = model_->footerText(column);
        if (text.isEmpty())
            continue;
        painter.drawText(columnRect(column), int(Qt::AlignRight | Qt::AlignVCenter), text);
    }
}

} // namespace zelta
