#include "DatasetModel.h"

#include "FieldBinding.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace zelta {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(&dataset) {
    connect(&dataset, &Dataset::aboutToReset, this, [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    });
    connect(&dataset, &Dataset::resetDone, this, [this] {
        if (!resetting_)
            beginResetModel();
        rebuildColumns();
        resetting_ = false;
        endResetModel();
    });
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
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&dataset, &Dataset::formatChanged, this, [this](int) {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    rebuildColumns();
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setColumns(const QStringList& fieldNames) {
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
    return i < dataset_->fieldCount() ? &dataset_->field(i) : nullptr;
}

int DatasetModel::columnOf(const QString& fieldName) const {
    if (!dataset_)
        return -1;
    const int i = dataset_->fieldIndex(fieldName);
    for (size_t c = 0; c < fieldIndexes_.size(); ++c) {
        if (fieldIndexes_[c] == i)
            return int(c);
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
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
    switch (role) {
    case Qt::DisplayRole:
        return field->formatValue(value);
    case Qt::EditRole:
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
    Field* field = fieldAt(index.column());
    if (!readOnly_ && field && !field->readOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* field = fieldAt(index.column());
    if (readOnly_ || !field || field->readOnly() || role != Qt::EditRole || !dataset_)
        return false;
    try {
        if (dataset_->recNo() != index.row())
            dataset_->moveTo(index.row());
        dataset_->edit();
        field->setValue(value);
        return true;
    } catch (...) {
        FieldBinding::reportError(std::current_exception());
        return false;
    }
}

void DatasetModel::attachView(QAbstractItemView* view) {
    if (view->model() != this)
        view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    QPointer<QAbstractItemView> guard(view);
    auto selectCurrent = [this, guard] {
        if (!guard || !dataset_ || syncing_)
            return;
        const int row = dataset_->recNo();
        QItemSelectionModel* selection = guard->selectionModel();
        if (!selection)
            return;
        syncing_ = true;
        if (row < 0 || row >= rowCount()) {
            selection->clearCurrentIndex();
        } else {
            const int column = std::max(0, selection->currentIndex().column());
            selection->setCurrentIndex(index(row, std::min(column, std::max(0, columnCount() - 1))),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        syncing_ = false;
    };
    connect(dataset_, &Dataset::currentRowChanged, view, selectCurrent);
    connect(dataset_, &Dataset::resetDone, view, selectCurrent);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, selectCurrent](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || !dataset_ || !current.isValid() || current.row() == dataset_->recNo())
                    return;
                try {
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
            emit titleClicked(section, field ? field->name() : QString());
        });
    }
    selectCurrent();
}

} // namespace zelta
