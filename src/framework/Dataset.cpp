/*
 * Holds the whole result of a query in memory, lets one row at a time be edited in a buffer, and
 * writes the changes back through the statements of an update object. open() fills rows_, edit()
 * or insert() fills buffer_, and post() moves the buffer into the row. From there the change is
 * either written at once or, with cached updates, queued in pending_ until applyUpdates(). rows_,
 * snapshot_ and pending_ share the same Row objects, so a change made through one is seen through
 * all. Rows written inside a transaction carry its stamp until a commit or rollback callback
 * settles them.
 */
#include "Dataset.h"

#include "ConcurrentUpdate.h"
#include "DatasetSql.h"
#include "Transaction.h"
#include "core/DataModule.h"
#include "core/Errors.h"

#include <QSqlQuery>

#include <algorithm>

namespace zelta {

// One record, shared by pointer between rows_, snapshot_ and pending_. A deleted row leaves rows_
// but lives on in pending_ until its deletion is written, and in snapshot_ so that cancelUpdates()
// can bring it back.
struct Dataset::Row {
    QVariantList values;
    QVariantList original; ///< values as read, kept from the first change on
    // Compared with the database as it was before any open transaction, so an applied row keeps
    // its Inserted or Modified status until the commit.
    RowStatus status = RowStatus::Unmodified;
    /// Applied in the open transaction (the stamp of that applyUpdates call), not yet
    /// committed; 0 otherwise.
    quint64 applied = 0;
    QVariantList appliedValues; ///< what the open transaction holds for the row
    // Set when the row is posted or deleted after `applied` was stamped. It tells applyUpdates()
    // to write the row again, where it would otherwise skip it.
    bool changedSinceApplied = false;
};

namespace {

// Gives one spelling for lookups: :"Codigo", CODIGO and codigo all become "codigo". The colon goes
// first, since the quotes are only recognised at the very ends.
QString paramKey(const QString& name) {
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    if (key.size() >= 2 && key.startsWith(QLatin1Char('"')) && key.endsWith(QLatin1Char('"')))
        key = key.mid(1, key.size() - 2);
    return key.toCaseFolded();
}

QVariantList nulls(int count) {
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QVariant();
    return list;
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {
    watchDataModule();
}

void Dataset::watchDataModule() {
    // Datasets made before the data module (the shared lookups, created at load) start
    // watching it when they first open; a data module made again after LibExit is watched too.
    if (!DataModule_Library || watchedModule_ == DataModule_Library)
        return;
    // Remembering the module prevents a second connection to the same one, which would run
    // closeForDataModule() twice for one signal.
    watchedModule_ = DataModule_Library;
    connect(DataModule_Library, &TDataModule_Library::datasetsClosing, this, &Dataset::closeForDataModule);
}

Dataset::Dataset(const QSqlDatabase& db, QObject* parent) : Dataset(parent) {
    // The delegated constructor has already begun watching the data module, so a dataset on its
    // own connection is closed with the module too.
    db_ = db;
    ownConnection_ = true;
}

Dataset::~Dataset() = default;

QSqlDatabase Dataset::database() const {
    // The shared connection is looked up at each call and not stored, so a dataset follows
    // Data_Base() when that is made again.
    return ownConnection_ ? db_ : Data_Base();
}

// --- statement ---------------------------------------------------------------------

void Dataset::setSql(const QString& text) {
    // Closing comes first because the rows and fields belong to the old text. Parameter values are
    // left alone and serve the new text wherever the names match.
    close();
    sql_ = text.split(QLatin1Char('\n'));
    for (QString& line : sql_) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
}

void Dataset::setSqlLines(const QStringList& lines) {
    close();
    sql_ = lines;
}

QStringList Dataset::paramNames() const {
    QStringList names;
    QStringList keys;
    // A parameter used several times is listed once, in the spelling of its first use. open() goes
    // through the full list instead, because there each occurrence has its own placeholder.
    for (const QString& name : parseSqlParams(sqlText()).params) {
        const QString key = paramKey(name);
        if (!keys.contains(key)) {
            keys << key;
            names << name;
        }
    }
    return names;
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    const QString key = paramKey(name);
    const QStringList names = paramNames();
    // The name must occur in the current SQL, so the text has to be set before its parameters. The
    // value is read at the next open(); rows already loaded do not change.
    const bool known =
        std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return paramKey(n) == key; });
    if (!known)
        throw Error(QStringLiteral("Parâmetro '%1' não encontrado em %2").arg(name, displayName()));
    params_.insert(key, value);
}

QVariant Dataset::param(const QString& name) const {
    return params_.value(paramKey(name));
}

void Dataset::clearParams() {
    params_.clear();
}

void Dataset::defineField(const FieldDef& def) {
    // A later definition replaces an earlier one of the same name. It is kept for fields that do
    // not exist yet and also applied now if the field is there, so the call works before and after
    // open().
    const QString key = foldFieldName(def.name);
    auto same = [&](const FieldDef& d) {
        return foldFieldName(d.name) == key;
    };
    definitions_.erase(std::remove_if(definitions_.begin(), definitions_.end(), same), definitions_.end());
    definitions_.push_back(def);
    if (Field* f = findField(def.name))
        applyDefinition(*f, def);
}

void Dataset::applyDefinition(Field& field, const FieldDef& def) {
    if (def.kind != FieldKind::Unknown)
        field.setKind(def.kind);
    if (!def.displayFormat.isEmpty())
        field.displayFormat_ = def.displayFormat;
    if (!def.editMask.isEmpty())
        field.editMask_ = def.editMask;
    if (!def.displayLabel.isEmpty())
        field.displayLabel_ = def.displayLabel;
    if (def.size > 0) {
        field.size_ = def.size;
        field.sizeDeclared_ = true;
    }
}

QString Dataset::displayName() const {
    return objectName().isEmpty() ? QStringLiteral("consulta") : objectName();
}

// --- open / close ------------------------------------------------------------------

void Dataset::open() {
    // Opening an active dataset does nothing; to read again, close it first or call refresh().
    if (active())
        return;
    fire(beforeOpen);
    watchDataModule();
    const ParsedSql parsed = parseSqlParams(sqlText());
    // The prepared statement is kept while the text and the connection stay the same: a list
    // searched again (new line, new date) only runs it with the new values.
    const QSqlDatabase connection = database();
    if (!prepared_ || preparedText_ != parsed.text ||
        prepared_->database().connectionName() != connection.connectionName()) {
        // The connection name is part of the test above because a statement prepared on one
        // connection cannot run on another.
        prepared_ = std::make_unique<Query>(connection);
        // Forward-only lets the driver avoid caching the result, which is enough here: the rows
        // are read once, in order, into rows_.
        prepared_->raw().setForwardOnly(true);
        prepared_->sql(parsed.text);
        preparedText_ = parsed.text;
    }
    Query& query = *prepared_;
    // Placeholders are numbered by position, so a name used twice gets two of them with the same
    // value. A parameter that was not set is bound as null.
    for (int i = 0; i < parsed.params.size(); ++i)
        query.bind(QStringLiteral("zp") + QString::number(i), params_.value(paramKey(parsed.params.at(i))));
    try {
        query.exec();
    } catch (...) {
        // A statement that failed (a lost connection, a changed table) is not run again.
        prepared_.reset();
        preparedText_.clear();
        // Nothing of the dataset has been replaced yet, so it stays inactive and its Field objects
        // remain as they were.
        throw;
    }

    emit aboutToReset();
    // Fields come before rows, because normalizeValue() needs the kind of each column to convert
    // what the driver returns.
    buildFields(query);
    const int columns = fieldCount();
    std::vector<FieldKind> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        kinds[size_t(c)] = fields_[size_t(c)]->kind_;
    rows_.clear();
    QSqlQuery& raw = query.raw();
    while (raw.next()) {
        auto row = std::make_shared<Row>();
        row->values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row->values << normalizeValue(raw.value(c), kinds[size_t(c)]);
        rows_.push_back(std::move(row));
    }
    // Every row is held: the engine's cursor (and on SQLite its read lock) is released now.
    raw.finish();
    // Expressions without a declared type (SQLite): take the kind of their values, numbers
    // as real numbers.
    for (int c = 0; c < columns; ++c) {
        Field& f = *fields_[size_t(c)];
        if (f.kind_ != FieldKind::Unknown)
            continue;
        // Nulls are passed over, and the first value found proposes the kind. A column holding
        // both text and numbers stays Unknown with its values untouched, and so does one with only
        // nulls.
        FieldKind found = FieldKind::Unknown;
        bool mixed = false;
        for (const RowPtr& row : rows_) {
            const QVariant& v = row->values.at(c);
            if (v.isNull())
                continue;
            FieldKind k = FieldKind::Unknown;
            switch (v.metaType().id()) {
            case QMetaType::LongLong:
                k = FieldKind::Float;
                break;
            case QMetaType::Double:
                k = FieldKind::Float;
                break;
            case QMetaType::QString:
                k = FieldKind::Text;
                break;
            case QMetaType::QByteArray:
                k = FieldKind::Blob;
                break;
            case QMetaType::QDate:
                k = FieldKind::Date;
                break;
            case QMetaType::QDateTime:
                k = FieldKind::DateTime;
                break;
            default:
                break;
            }
            if (found == FieldKind::Unknown) {
                found = k;
            } else if (found != k) {
                if ((found == FieldKind::Integer && k == FieldKind::Float) ||
                    (found == FieldKind::Float && k == FieldKind::Integer)) {
                    found = FieldKind::Float;
                } else {
                    mixed = true;
                    break;
                }
            }
        }
        if (!mixed && found != FieldKind::Unknown) {
            f.kind_ = found;
            // Whole numbers arrive as LongLong beside doubles. Turning all of them into doubles
            // gives the column one type, so 3 and 3.0 are then stored alike.
            if (found == FieldKind::Float) {
                for (const RowPtr& row : rows_) {
                    QVariant& v = row->values[c];
                    if (!v.isNull())
                        v = v.toDouble();
                }
            }
        }
    }
    // Copies the pointers, not the rows: it records which rows exist and in what order, while
    // their earlier values are kept in Row::original.
    snapshot_ = rows_;
    pending_.clear();
    buffer_.clear();
    modified_ = false;
    // An empty result has no current row, shown by -1, and is at its beginning and its end at
    // once. Code that indexes rows_ by current_ must rule out -1 first.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    state_ = State::Browse;
    emitReset();
    emit stateChanged(state_);
    emit currentRowChanged(current_);
    fire(afterOpen);
    fire(afterScroll);
}

void Dataset::buildFields(const Query& query) {
    // Field objects are reused by name across openings, so pointers to them, with their handlers
    // and formats, stay valid when the query runs again or its columns move.
    std::vector<std::unique_ptr<Field>> old;
    old.swap(fields_);
    for (auto& f : retiredFields_)
        old.push_back(std::move(f));
    retiredFields_.clear();
    fieldIndex_.clear();
    for (int c = 0; c < query.columnCount(); ++c) {
        const QString name = query.columnName(c);
        const QString key = foldFieldName(name);
        auto it = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Field>& f) {
            return f && foldFieldName(f->name_) == key;
        });
        std::unique_ptr<Field> field;
        bool fresh = false;
        if (it != old.end()) {
            field = std::move(*it);
            old.erase(it);
        } else {
            field = std::make_unique<Field>(*this, name);
            fresh = true;
        }
        field->index_ = c;
        if (!field->kindDeclared_) {
            // Numbers are real numbers whatever the engine calls them (the ERP's columns are all
            // NUMBER): counts and sums read the same on both engines.  A screen that wants an
            // integer field declares it.
            field->kind_ = query.columnKind(c);
            if (field->kind_ == FieldKind::Integer)
                field->kind_ = FieldKind::Float;
        }
        if (!field->scaleDeclared_)
            field->scale_ = query.columnScale(c);
        if (!field->sizeDeclared_)
            field->size_ = query.columnLength(c);
        // Definitions are read only for a new field: a reused one already carries them, and what
        // was set on it since then must not be overwritten.
        if (fresh) {
            for (const FieldDef& def : definitions_) {
                if (foldFieldName(def.name) == key) {
                    if (def.kind != FieldKind::Unknown) {
                        field->kind_ = def.kind;
                        field->kindDeclared_ = true;
                    }
                    if (!def.displayFormat.isEmpty())
                        field->displayFormat_ = def.displayFormat;
                    if (!def.editMask.isEmpty())
                        field->editMask_ = def.editMask;
                    if (!def.displayLabel.isEmpty())
                        field->displayLabel_ = def.displayLabel;
                    if (def.size > 0) {
                        field->size_ = def.size;
                        field->sizeDeclared_ = true;
                    }
                    // Zero is a real scale, so here a negative number means that none was
                    // declared, while for the size zero does.
                    if (def.scale >= 0) {
                        field->scale_ = def.scale;
                        field->scaleDeclared_ = true;
                    }
                }
            }
        }
        // When two columns share a name, a lookup by name finds the first; the second can be
        // reached only by its index.
        if (!fieldIndex_.contains(key))
            fieldIndex_.insert(key, c);
        fields_.push_back(std::move(field));
    }
    for (auto& f : old) {
        // A field whose column is gone is kept and not destroyed, since other code may hold a
        // pointer to it. With index -1 it reads as null and refuses to be set, and it returns to
        // use if the column comes back.
        f->index_ = -1;
        retiredFields_.push_back(std::move(f));
    }
}

void Dataset::close() {
    if (!active())
        return;
    // An edit not yet posted and cached changes not yet applied are dropped, not written. A
    // handler that throws in beforeClose stops the closing.
    fire(beforeClose);
    forceClose();
    fire(afterClose);
}

void Dataset::forceClose() {
    // Clears the rows and the editing state without firing the before and after events. The fields
    // stay, so their pointers and settings survive until the next open().
    emit aboutToReset();
    state_ = State::Inactive;
    rows_.clear();
    snapshot_.clear();
    pending_.clear();
    buffer_.clear();
    modified_ = false;
    current_ = -1;
    bof_ = eof_ = true;
    emitReset();
    emit stateChanged(state_);
    emit currentRowChanged(current_);
}

void Dataset::closeForDataModule() {
    // The connection is going away: close whatever the events say, and forget the
    // statement prepared on it.
    prepared_.reset();
    preparedText_.clear();
    // A handler may throw to refuse the closing, but the connection goes regardless, so the rows
    // are then dropped by force. If the exception came from afterClose, the dataset is already
    // inactive.
    try {
        close();
    } catch (...) {
        if (active())
            forceClose();
    }
}

void Dataset::refresh() {
    checkActive();
    // A modified edit is posted first. With cached updates it only reaches pending_, which the
    // close() below empties, so changes should be applied before a refresh.
    checkBrowseMode();
    const std::vector<int> keys = keyIndexes();
    QVariantList keyValues;
    QStringList keyNames;
    // The key is copied out before close() clears the rows. Afterwards the row is found by its
    // key, or, if it is gone, by its old position limited to the new last row.
    if (current_ >= 0) {
        for (int k : keys) {
            keyNames << fields_[size_t(k)]->name_;
            keyValues << rows_[size_t(current_)]->values.at(k);
        }
    }
    const int oldRow = current_;
    close();
    open();
    if (!keyNames.isEmpty() && !locate(keyNames.join(QLatin1Char(';')), keyValues) && oldRow > 0 &&
        !rows_.empty())
        moveTo(std::min(oldRow, recordCount() - 1));
}

std::vector<int> Dataset::keyIndexes() const {
    std::vector<int> result;
    // Without declared key fields, the first column serves as the key.
    if (keyFields_.trimmed().isEmpty()) {
        if (!fields_.empty())
            result.push_back(0);
        return result;
    }
    for (const QString& name : keyFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result.push_back(fieldByName(name).index_);
    return result;
}

// --- navigation --------------------------------------------------------------------

int Dataset::recordCount() const {
    return static_cast<int>(rows_.size());
}

void Dataset::checkActive() const {
    if (!active())
        throw Error(QStringLiteral("%1: a consulta não está aberta").arg(displayName()));
}

void Dataset::scrollTo(int row) {
    checkActive();
    // Leaving a row ends its edit: a modified one is posted, an untouched one cancelled. If the
    // post throws, the move does not happen and the user stays on the row.
    checkBrowseMode();
    if (rows_.empty())
        return;
    // Clamped after the edit has ended, because cancelling an untouched insert removes a row and
    // changes the count.
    row = std::clamp(row, 0, recordCount() - 1);
    if (row == current_)
        return;
    fire(beforeScroll);
    current_ = row;
    emit currentRowChanged(current_);
    fire(afterScroll);
}

void Dataset::first() {
    // The flags are set after the move, so an afterScroll handler still sees their former values.
    scrollTo(0);
    bof_ = true;
    eof_ = rows_.empty();
}

void Dataset::last() {
    scrollTo(recordCount() - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void Dataset::next() {
    checkActive();
    // The end is reported only by a step beyond the last row. With three rows, two calls reach row
    // 2 with eof_ false and the third sets eof_, so a loop that runs until the end handles each
    // row once.
    if (current_ + 1 >= recordCount()) {
        checkBrowseMode();
        eof_ = true;
        return;
    }
    scrollTo(current_ + 1);
    bof_ = eof_ = false;
}

void Dataset::prior() {
    checkActive();
    if (current_ <= 0) {
        checkBrowseMode();
        bof_ = true;
        return;
    }
    scrollTo(current_ - 1);
    bof_ = eof_ = false;
}

void Dataset::moveTo(int row) {
    scrollTo(row);
    bof_ = rows_.empty();
    eof_ = rows_.empty();
}

bool Dataset::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    checkActive();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw Error(QStringLiteral("%1: localizar pede um valor por campo").arg(displayName()));
    std::vector<std::pair<Field*, QVariant>> wanted;
    for (int i = 0; i < names.size(); ++i) {
        Field& f = fieldByName(names.at(i));
        QVariant v;
        try {
            v = Field::convert(values.at(i), f.kind_, f.name_);
        } catch (const Error&) {
            // This return comes before the edit is ended, so such a search leaves the dataset in
            // its current mode.
            return false; // a value of another kind matches nothing
        }
        wanted.emplace_back(&f, v);
    }
    checkBrowseMode();
    for (int r = 0; r < recordCount(); ++r) {
        bool match = true;
        for (const auto& [field, value] : wanted) {
            const QVariant& v = rows_[size_t(r)]->values.at(field->index_);
            if (value.isNull() || v.isNull()) {
                // A null matches only a null; it does not equal an empty text or a zero.
                match = value.isNull() && v.isNull();
            } else if (value.metaType().id() == QMetaType::QString) {
                const QString have = v.toString();
                const QString want = value.toString();
                const Qt::CaseSensitivity cs =
                    options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // With partialKey the stored text must begin with the wanted one: "SIL" finds
                // "SILVA". The option has no effect on numbers and dates.
                match = options.partialKey ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
            } else {
                match = QVariant::compare(v, value) == QPartialOrdering::Equivalent;
            }
            if (!match)
                break;
        }
        if (match) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

// --- fields ------------------------------------------------------------------------

Field& Dataset::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("%1: campo %2 fora dos limites").arg(displayName()).arg(index));
    return *fields_[size_t(index)];
}

Field* Dataset::findField(const QString& name) const {
    const int index = fieldIndex(name);
    return index < 0 ? nullptr : fields_[size_t(index)].get();
}

Field& Dataset::fieldByName(const QString& name) const {
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("Campo '%1' não encontrado em %2").arg(name, displayName()));
}

int Dataset::fieldIndex(const QString& name) const {
    return fieldIndex_.value(foldFieldName(name), -1);
}

QStringList Dataset::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_)
        names << f->name_;
    return names;
}

QVariant Dataset::value(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return QVariant();
    // While editing, the current row is shown from the buffer, so a grid displays what is being
    // typed before the row itself changes.
    if (row == current_ && editing())
        return buffer_.at(column);
    return rows_[size_t(row)]->values.at(column);
}

Dataset::RowStatus Dataset::rowStatus(int row) const {
    if (row < 0 || row >= recordCount())
        return RowStatus::Unmodified;
    return rows_[size_t(row)]->status;
}

QVariant Dataset::currentValue(int index) const {
    if (index < 0 || index >= fieldCount() || current_ < 0)
        return QVariant();
    if (editing())
        return buffer_.at(index);
    return rows_[size_t(current_)]->values.at(index);
}

QVariant Dataset::oldValueOf(int index) const {
    if (index < 0 || index >= fieldCount() || current_ < 0)
        return QVariant();
    const Row& row = *rows_[size_t(current_)];
    // A row not yet committed as new has no old values. For other rows `original` exists only
    // after a first cached change; until then the current values are the old ones.
    if (state_ == State::Insert || row.status == RowStatus::Inserted)
        return QVariant();
    if (!row.original.isEmpty())
        return row.original.at(index);
    return row.values.at(index);
}

void Dataset::setCurrentValue(Field& field, const QVariant& value) {
    if (field.index_ < 0)
        throw Error(QStringLiteral("Campo '%1' não está na consulta %2").arg(field.name_, displayName()));
    if (!editing())
        throw Error(QStringLiteral("%1 não está em modo de edição ou inserção").arg(displayName()));
    if (field.readOnly_)
        throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.name_));
    // Conversion comes before validation, so onValidate sees the value as it would be stored. If
    // either throws, the buffer is unchanged.
    const QVariant converted = Field::convert(value, field.kind_, field.name_, field.scale_);
    if (field.onValidate)
        field.onValidate(field, converted);
    QVariant& slot = buffer_[field.index_];
    // The type is compared too, since a QVariant comparison may treat values of different types as
    // equal.
    const bool same =
        slot.isNull() == converted.isNull() && slot == converted && slot.metaType() == converted.metaType();
    slot = converted;
    // Assigning an equal value still counts as a modification, so checkBrowseMode() will post the
    // row instead of cancelling it; only the notifications are skipped.
    modified_ = true;
    if (same)
        return;
    if (!controlsDisabled()) {
        emit fieldChanged(&field);
        emit rowChanged(current_);
    }
    // Runs even while controls are disabled, so that calculations between fields still happen in
    // batch work.
    if (field.onChange)
        field.onChange(field);
}

void Dataset::convertColumn(Field& field) {
    const int c = field.index_;
    if (c < 0)
        return;
    // The original values are converted with the current ones. If they kept the old type, post()
    // and the update statement would compare or bind values of two kinds.
    for (const RowPtr& row : rows_) {
        row->values[c] = normalizeValue(row->values.at(c), field.kind_);
        if (!row->original.isEmpty())
            row->original[c] = normalizeValue(row->original.at(c), field.kind_);
    }
    if (editing())
        buffer_[c] = normalizeValue(buffer_.at(c), field.kind_);
    if (active() && !controlsDisabled()) {
        emit fieldChanged(&field);
        emit aboutToReset();
        emitReset();
    }
}

void Dataset::fieldFormatChanged(Field& field) {
    if (active() && !controlsDisabled() && field.index_ >= 0)
        emit fieldChanged(&field);
    if (active() && !controlsDisabled())
        emit formatChanged(field.index_);
}

// --- editing -----------------------------------------------------------------------

void Dataset::edit() {
    checkActive();
    if (editing())
        return;
    // An empty dataset has no row to copy, so editing it starts an insertion.
    if (rows_.empty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    // The buffer is a copy; the row keeps its values until post(), and cancel() only has to
    // discard the copy.
    buffer_ = rows_[size_t(current_)]->values;
    modified_ = false;
    state_ = State::Edit;
    emit stateChanged(state_);
    fire(afterEdit);
}

void Dataset::insert() {
    insertRow(false);
}

void Dataset::append() {
    insertRow(true);
}

void Dataset::insertRow(bool atEnd) {
    checkActive();
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    const int previous = current_;
    // insert() puts the row before the current one and append() at the end. With 5 rows and row 2
    // current, insert() uses position 2 and append() position 5.
    const int pos = atEnd || current_ < 0 ? recordCount() : current_;
    auto row = std::make_shared<Row>();
    row->values = nulls(fieldCount());
    row->status = RowStatus::Inserted;
    emit rowAboutToBeInserted(pos);
    rows_.insert(rows_.begin() + pos, row);
    current_ = pos;
    buffer_ = row->values;
    modified_ = false;
    state_ = State::Insert;
    emit rowInserted(pos);
    // The state is already Insert, so onNewRecord can set default values through the fields.
    try {
        fire(onNewRecord);
    } catch (...) {
        // The new row is abandoned.
        emit rowAboutToBeRemoved(pos);
        rows_.erase(rows_.begin() + pos);
        buffer_.clear();
        state_ = State::Browse;
        current_ = previous;
        modified_ = false;
        emit rowRemoved(pos);
        throw;
    }
    // Defaults from onNewRecord do not count as typing: a new row left with only those is
    // cancelled by checkBrowseMode(), not posted. Values set in afterInsert do count.
    modified_ = false;
    bof_ = eof_ = false;
    emit stateChanged(state_);
    emit currentRowChanged(current_);
    try {
        fire(afterInsert);
    } catch (...) {
        // Defaults that fail leave no half-made row behind.
        cancel();
        throw;
    }
    fire(afterScroll);
}

void Dataset::post() {
    checkActive();
    if (!editing())
        return;
    // The hooks run before the buffer is used, so that values they set are part of this post.
    runUpdateHooks();
    fire(beforePost);
    const RowPtr row = rows_[size_t(current_)];
    if (state_ == State::Insert) {
        if (!cachedUpdates_) {
            // Written before any state changes: if it throws, the dataset is still in Insert mode
            // and the buffer keeps what was typed.
            applyChange(RowStatus::Inserted, buffer_, nulls(fieldCount()));
            row->status = RowStatus::Unmodified;
            followWriteAtOnce(RowStatus::Inserted, row, {}, current_);
        } else {
            pending_.push_back(row);
        }
        row->values = buffer_;
    } else {
        bool changed = false;
        for (int c = 0; c < fieldCount() && !changed; ++c) {
            // Nullness is compared apart from the value, so a change from null to an empty text or
            // zero is seen. A row edited back to its old values is not written.
            const QVariant& a = row->values.at(c);
            const QVariant& b = buffer_.at(c);
            changed = a.isNull() != b.isNull() || a != b;
        }
        if (changed) {
            if (!cachedUpdates_) {
                applyChange(RowStatus::Modified, buffer_, row->values);
                followWriteAtOnce(RowStatus::Modified, row, row->values, current_);
            } else if (row->applied != 0) {
                // The open transaction already wrote this row, so it is in pending_ and has its
                // original values. It is only marked for another write.
                row->changedSinceApplied = true;
            } else if (row->status == RowStatus::Unmodified) {
                // Only the first change saves the original, so later posts do not lose the values
                // the database holds. A row already Modified or Inserted just takes the new
                // values, being queued already.
                row->original = row->values;
                row->status = RowStatus::Modified;
                pending_.push_back(row);
            }
            row->values = buffer_;
        }
    }
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
    emit rowChanged(current_);
    emit stateChanged(state_);
    fire(afterPost);
}

void Dataset::cancel() {
    if (!editing())
        return;
    fire(beforeCancel);
    const bool wasInsert = state_ == State::Insert;
    const int pos = current_;
    // The state is settled before rows change, so that listeners of the signals below do not read
    // the emptied buffer.
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
    if (wasInsert) {
        emit rowAboutToBeRemoved(pos);
        rows_.erase(rows_.begin() + pos);
        // The row that moves into the freed position becomes current, or the last one if the new
        // row stood at the end.
        current_ = rows_.empty() ? -1 : std::min(pos, recordCount() - 1);
        emit rowRemoved(pos);
    } else {
        emit rowChanged(current_);
    }
    emit stateChanged(state_);
    if (wasInsert)
        emit currentRowChanged(current_);
    fire(afterCancel);
    if (wasInsert)
        fire(afterScroll);
}

void Dataset::checkBrowseMode() {
    if (!editing())
        return;
    // Runs before modified_ is tested, since a hook that sets a field is what turns an apparently
    // untouched edit into a modified one.
    runUpdateHooks();
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::deleteRecord() {
    checkActive();
    // An unposted new row exists only here, so deleting it is the same as cancelling it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw Error(QStringLiteral("%1: não há registro para excluir").arg(displayName()));
    if (state_ == State::Edit)
        cancel();
    fire(beforeDelete);
    fire(beforeScroll);
    const int pos = current_;
    const RowPtr row = rows_[size_t(pos)];
    if (!cachedUpdates_) {
        // Written before the row leaves rows_: if the statement fails, the row stays visible.
        applyChange(RowStatus::Deleted, row->values, row->values);
        followWriteAtOnce(RowStatus::Deleted, row, row->values, pos);
    } else if (row->status == RowStatus::Inserted && row->applied != 0) {
        // Inserted by the open transaction: its deletion is written there too.
        row->status = RowStatus::Deleted;
        row->changedSinceApplied = true;
    } else if (row->status == RowStatus::Inserted) {
        // Inserted and not yet applied: the database does not know the row, so removing it from
        // the queue is enough and no statement runs.
        pending_.erase(std::remove(pending_.begin(), pending_.end(), row), pending_.end());
    } else {
        // A Modified row is already queued and keeps its saved original values, so only its status
        // changes.
        if (row->status == RowStatus::Unmodified) {
            row->original = row->values;
            pending_.push_back(row);
        }
        row->status = RowStatus::Deleted;
    }
    emit rowAboutToBeRemoved(pos);
    rows_.erase(rows_.begin() + pos);
    current_ = rows_.empty() ? -1 : std::min(pos, recordCount() - 1);
    // Deleting the last row leaves the position at the end, so a loop that deletes until eof
    // stops: with 3 rows, deleting at position 2 leaves 2 rows and sets eof_.
    eof_ = rows_.empty() || pos >= recordCount();
    bof_ = rows_.empty();
    emit rowRemoved(pos);
    emit currentRowChanged(current_);
    fire(afterDelete);
    fire(afterScroll);
}

// --- cached updates ----------------------------------------------------------------

bool Dataset::updatesPending() const {
    return !pending_.empty();
}

void Dataset::applyUpdates() {
    checkActive();
    // The row still being edited is posted first, or its values would be missing from the save.
    if (editing())
        post();
    QSqlDatabase db = database();
    if (!inTransaction(db)) {
        // Autocommit: each statement is written at once, and so is its row.
        while (!pending_.empty()) {
            const RowPtr row = pending_.front();
            // The row leaves the queue only after its statement succeeded. If the second of three
            // fails, the first is written and gone from pending_, and the other two wait for
            // another attempt.
            applyRow(*row);
            row->applied = 0;
            markRowWritten(row);
            pending_.erase(pending_.begin());
        }
        return;
    }
    // Each save has its own stamp, by which the commit and rollback callbacks recognise the rows
    // it wrote.
    const quint64 stamp = detail::nextStamp();
    bool any = false;
    const auto enlist = [&] {
        if (!any)
            return;
        detail::enlist(db, {this, stamp, [this](quint64 s) { transactionWritten(s); },
                            [this](quint64 s) {
                                transactionUndone(s);
                            }});
    };
    try {
        for (const RowPtr& row : pending_) {
            if (row->applied != 0 && !detail::appliedInOpenTransaction(db, row->applied)) {
                // Applied in a transaction that ended where the module did not see it.
                if (row->status == RowStatus::Deleted && row->original.isEmpty())
                    continue;
                row->applied = 0;
                row->appliedValues.clear();
                row->changedSinceApplied = false;
            }
            if (row->applied != 0 && !row->changedSinceApplied)
                continue; // already in the open transaction
            applyRow(*row);
            // A row written again keeps its first stamp, because the callbacks enlisted by that
            // earlier save will settle it.
            if (row->applied == 0) {
                row->applied = stamp;
                any = true;
            }
            row->appliedValues = row->values;
            row->changedSinceApplied = false;
        }
    } catch (...) {
        // The rows written before the failure must be enlisted as well, or a rollback would leave
        // them marked as applied.
        enlist();
        throw;
    }
    enlist();
}

void Dataset::applyRow(Row& row) {
    if (row.applied != 0) {
        // Changed again after the open transaction wrote it: update what it holds.
        applyChange(row.status == RowStatus::Deleted ? RowStatus::Deleted : RowStatus::Modified, row.values,
                    row.appliedValues);
        return;
    }
    const QVariantList old = row.original.isEmpty() ? nulls(fieldCount()) : row.original;
    // An insertion gets nulls as old values, which also tells applyChange() that there is nothing
    // to compare with the database.
    applyChange(row.status, row.values, row.status == RowStatus::Inserted ? nulls(fieldCount()) : old);
}

void Dataset::markRowWritten(const RowPtr& row) {
    if (row->status == RowStatus::Deleted) {
        // The snapshot follows what is written, so that a later cancelUpdates() returns to this
        // state: written deletions do not come back and written insertions are not lost.
        snapshot_.erase(std::remove(snapshot_.begin(), snapshot_.end(), row), snapshot_.end());
    } else {
        if (row->status == RowStatus::Inserted &&
            std::find(snapshot_.begin(), snapshot_.end(), row) == snapshot_.end())
            snapshot_.push_back(row);
        row->status = RowStatus::Unmodified;
        row->original.clear();
    }
}

void Dataset::transactionWritten(quint64 stamp) {
    std::vector<RowPtr> still;
    for (const RowPtr& row : pending_) {
        if (row->applied != stamp) {
            // Rows not applied yet, or applied under another stamp, stay in the queue as they are.
            still.push_back(row);
            continue;
        }
        const bool changedAgain = row->changedSinceApplied && row->status != RowStatus::Deleted;
        // Copied before it is cleared, because it becomes the new original of a row that was
        // posted again. If 10 was read, 20 saved and 30 posted later, the commit leaves 20 as the
        // original and 30 to be written.
        const QVariantList written = row->appliedValues;
        row->applied = 0;
        row->appliedValues.clear();
        row->changedSinceApplied = false;
        markRowWritten(row);
        if (changedAgain) {
            // Posted again after the save wrote it: that change is still to be written.
            row->original = written;
            row->status = RowStatus::Modified;
            still.push_back(row);
        }
    }
    pending_ = std::move(still);
}

void Dataset::transactionUndone(quint64 stamp) {
    // A row the rolled-back transaction inserted and the user deleted since: nothing to write.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [stamp](const RowPtr& row) {
                                      return row->applied == stamp && row->status == RowStatus::Deleted &&
                                             row->original.isEmpty();
                                  }),
                   pending_.end());
    for (const RowPtr& row : pending_) {
        if (row->applied == stamp) {
            // Status and original values are kept, so the row is pending again and the next
            // applyUpdates() writes it from the start.
            row->applied = 0;
            row->appliedValues.clear();
            row->changedSinceApplied = false;
        }
    }
}

void Dataset::followWriteAtOnce(RowStatus status, const RowPtr& row, const QVariantList& before, int pos) {
    QSqlDatabase db = database();
    // Only a transaction opened through the module reports its end, so only then can an undo be
    // registered.
    if (!detail::moduleTransactionOpen(db))
        return; // autocommit: written for good
    // A commit needs no work, because the row already shows what was written. The rollback
    // captures the row, its earlier values and its position, as the dataset may have moved on by
    // then.
    detail::AppliedRows entry{
        this, detail::nextStamp(), [](quint64) {},
        [this, status, row, before, pos](quint64) { revertWriteAtOnce(status, row, before, pos); }, true};
    detail::enlist(db, std::move(entry));
}

void Dataset::revertWriteAtOnce(RowStatus status, const RowPtr& row, const QVariantList& before, int pos) {
    if (!active())
        return;
    // The row is searched by pointer, since its position may have changed after the write. If the
    // dataset was opened again, a row that is not found is left alone in the first two cases.
    const auto it = std::find(rows_.begin(), rows_.end(), row);
    const int at = it == rows_.end() ? -1 : int(it - rows_.begin());
    switch (status) {
    case RowStatus::Inserted: {
        // The new row never reached the database.
        if (at < 0)
            return;
        // An edit of the row about to vanish is dropped first, or the buffer would be left without
        // its row.
        if (editing() && at == current_)
            cancel();
        const int was = current_;
        emit rowAboutToBeRemoved(at);
        rows_.erase(rows_.begin() + at);
        // The current row is kept when one before it goes: with row 4 current and row 2 removed,
        // current_ becomes 3. It also steps back when the removed row was the last and current.
        if (rows_.empty())
            current_ = -1;
        else if (current_ > at || current_ >= recordCount())
            --current_;
        if (rows_.empty())
            bof_ = eof_ = true;
        emit rowRemoved(at);
        if (at == was || current_ != was)
            emit currentRowChanged(current_);
        break;
    }
    case RowStatus::Modified:
        // The row holds again what the database holds.
        if (at < 0)
            return;
        row->values = before;
        emit rowChanged(at);
        break;
    case RowStatus::Deleted: {
        // The deleted row is still in the database: show it again where it was.
        if (at >= 0)
            return;
        // The list may have become shorter since the deletion, so the old position is limited to
        // the end.
        const int p = std::clamp(pos, 0, recordCount());
        emit rowAboutToBeInserted(p);
        rows_.insert(rows_.begin() + p, row);
        const bool wasEmpty = current_ < 0;
        if (wasEmpty)
            current_ = p;
        else if (current_ >= p)
            ++current_;
        bof_ = eof_ = false;
        emit rowInserted(p);
        if (wasEmpty)
            emit currentRowChanged(current_);
        break;
    }
    default:
        break;
    }
}

// Builds and runs the statement for one row. It either writes exactly that row or throws, so
// callers change their own state only after it returns.
void Dataset::applyChange(RowStatus status, const QVariantList& newValues, const QVariantList& oldValues) {
    UpdateSql::Kind kind = UpdateSql::Kind::Modify;
    if (status == RowStatus::Inserted)
        kind = UpdateSql::Kind::Insert;
    else if (status == RowStatus::Deleted)
        kind = UpdateSql::Kind::Delete;
    else if (status != RowStatus::Modified)
        return;
    const QString text = updateObject_ ? updateObject_->sql(kind) : QString();
    // A statement made only of comments declares that this kind of change writes nothing; an empty
    // one is an error below.
    if (UpdateSql::isCommentOnly(text))
        return;
    if (text.trimmed().isEmpty()) {
        // Indexed by UpdateSql::Kind, so the words must stay in the order of that enumeration.
        static const char* const what[] = {"alteração", "inclusão", "exclusão"};
        throw Error(QStringLiteral("%1 não tem instrução de %2")
                        .arg(displayName(), QString::fromUtf8(what[int(kind)])));
    }
    const ParsedSql parsed = parseSqlParams(text);
    Query query(database());
    query.sql(parsed.text);
    QVariantList bound;
    // The value each placeholder's field had when the row was read (a modify only).
    std::vector<std::optional<QVariant>> read(size_t(parsed.params.size()));
    // Old values that are all null mean the row was not read, so the comparison with the database
    // is left out.
    const bool readFromDatabase =
        std::any_of(oldValues.cbegin(), oldValues.cend(), [](const QVariant& v) { return !v.isNull(); });
    for (int i = 0; i < parsed.params.size(); ++i) {
        const QString& name = parsed.params.at(i);
        int index = -1;
        bool old = false;
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            // OLD_CODIGO takes the old value of CODIGO. If no such field exists, the whole name is
            // tried, so a column really called OLD_X is found and gives its new value.
            index = fieldIndex(name.mid(4));
            old = index >= 0;
        }
        if (index < 0)
            index = fieldIndex(name);
        if (index < 0)
            throw Error(QStringLiteral("%1: o parâmetro '%2' da instrução de gravação não é um campo")
                            .arg(displayName(), name));
        // The list runs parallel to the placeholders: position i holds the value of :zpi, as
        // verificaRegistroInalterado() expects.
        bound << (old ? oldValues : newValues).at(index);
        query.bind(QStringLiteral("zp") + QString::number(i), bound.last());
        // OLD_ parameters are left without a read value, since they serve to find the row and are
        // not columns to compare.
        if (!old && kind == UpdateSql::Kind::Modify && readFromDatabase)
            read[size_t(i)] = oldValues.at(index);
    }
    if (kind == UpdateSql::Kind::Modify && readFromDatabase) {
        // Another workstation may have changed the row since it was read.
        if (const std::optional<PlainUpdate> update = parsePlainUpdate(sqlWithoutComments(parsed.text)))
            verificaRegistroInalterado(database(), *update, bound, read);
    }
    query.exec();
    // A plain INSERT, UPDATE or DELETE must write exactly the row of the change; anything else
    // means the row is gone or changed under us, and saying nothing would lose the change.
    // Other statements (a routine called through SELECT) are not counted.
    const QString body = sqlWithoutComments(parsed.text).trimmed();
    qsizetype letters = 0;
    while (letters < body.size() && body.at(letters).isLetter())
        ++letters;
    // The leading letters are the verb: "update t set" gives UPDATE, and a text that starts with
    // another sign gives an empty verb and is not counted.
    const QString verb = body.left(letters).toUpper();
    const bool counted =
        verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE");
    const int affected = query.raw().numRowsAffected();
    if (counted && affected != 1)
        throw DatabaseError(QStringLiteral("%1: a gravação atingiu %2 registros em vez de um (o registro foi "
                                           "alterado ou excluído por outro usuário?)")
                                .arg(displayName())
                                .arg(affected));
}

void Dataset::commitUpdates() {
    // Writes nothing: it accepts the cached changes as done and takes the present rows as the new
    // snapshot, so it belongs after a save that succeeded.
    for (const RowPtr& row : pending_) {
        row->applied = 0;
        row->appliedValues.clear();
        row->changedSinceApplied = false;
        if (row->status != RowStatus::Deleted) {
            row->status = RowStatus::Unmodified;
            row->original.clear();
        }
    }
    pending_.clear();
    snapshot_ = rows_;
}

void Dataset::cancelUpdates() {
    if (!active())
        return;
    // An open edit is ended first, because the rows it refers to are replaced below.
    cancel();
    if (pending_.empty())
        return;
    const RowPtr currentRow = current_ >= 0 ? rows_[size_t(current_)] : RowPtr();
    emit aboutToReset();
    for (const RowPtr& row : pending_) {
        // An inserted row has no original; it disappears because the snapshot does not contain it.
        // Deleted rows return in the same way, at their old positions.
        if (!row->original.isEmpty())
            row->values = row->original;
        row->original.clear();
        row->status = RowStatus::Unmodified;
        row->applied = 0;
        row->appliedValues.clear();
        row->changedSinceApplied = false;
    }
    pending_.clear();
    rows_ = snapshot_;
    // The same row stays current when it is in the snapshot, wherever it now stands; otherwise the
    // old index is limited to the rows there are.
    auto it = std::find(rows_.begin(), rows_.end(), currentRow);
    if (it != rows_.end())
        current_ = int(it - rows_.begin());
    else
        current_ = rows_.empty() ? -1 : std::clamp(current_, 0, recordCount() - 1);
    emitReset();
    emit currentRowChanged(current_);
}

void Dataset::revertRecord() {
    checkActive();
    cancel();
    if (current_ < 0)
        return;
    const RowPtr row = rows_[size_t(current_)];
    if (row->status == RowStatus::Modified) {
        // The Row is restored in place, so the snapshot, which shares it, needs no change.
        row->values = row->original;
        row->original.clear();
        row->status = RowStatus::Unmodified;
        pending_.erase(std::remove(pending_.begin(), pending_.end(), row), pending_.end());
        emit rowChanged(current_);
    } else if (row->status == RowStatus::Inserted) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), row), pending_.end());
        const int pos = current_;
        emit rowAboutToBeRemoved(pos);
        rows_.erase(rows_.begin() + pos);
        current_ = rows_.empty() ? -1 : std::min(pos, recordCount() - 1);
        emit rowRemoved(pos);
        emit currentRowChanged(current_);
    }
}

// --- events ------------------------------------------------------------------------

void Dataset::addUpdateHook(QObject* owner, std::function<void()> hook) {
    // The owner is held by a guarded pointer: once it is destroyed, runUpdateHooks() drops the
    // hook instead of calling into a dead object.
    updateHooks_.emplace_back(owner, std::move(hook));
}

void Dataset::runUpdateHooks() {
    updateHooks_.erase(std::remove_if(updateHooks_.begin(), updateHooks_.end(),
                                      [](const auto& hook) { return hook.first.isNull(); }),
                       updateHooks_.end());
    const auto hooks = updateHooks_; // a hook may register another
    for (const auto& hook : hooks) {
        // Tested again because an earlier hook of this same round may have destroyed the owner.
        if (hook.first && hook.second)
            hook.second();
    }
}

void Dataset::fire(const Event& event) {
    if (event)
        event(*this);
}

void Dataset::disableControls() {
    ++disabled_;
}

void Dataset::enableControls() {
    // Calls nest: only the one that matches the first disableControls() brings the views up to
    // date, with a full reset for whatever changed meanwhile. A call too many is ignored.
    if (disabled_ > 0 && --disabled_ == 0) {
        emit aboutToReset();
        emitReset();
        emit stateChanged(state_);
        emit currentRowChanged(current_);
    }
}

void Dataset::emitReset() {
    emit resetDone();
}

} // namespace zelta
