#pragma once
// A query on the library's connection that holds its whole result in memory, with cached
// updates -- what the screens call Q_... .
//
//   Dataset q;
//   q.sql() << "SELECT ..." << "/* Clausula WHERE */" << "/* Clausula ORDER BY */";
//   q.setParam("ID_ORDEM_COMPRA", 12.0);
//   q.open();
//   q.edit(); q.fieldByName("Peso Bruto").setValue(18500.0); q.post();
//   q.applyUpdates(); q.commitUpdates();
//
// Numbers read from the database are held as double on both engines (counts included), as
// the ERP's NUMBER columns are; a screen declares an Integer field with defineField.
//
// Parameters (:NAME, or :"quoted name") keep their values across close/open and across
// changes of the SQL text.  Fields are found by name, case-insensitively, with blanks and
// accents ("Número Ordem Compra").  Events are std::function members; a before-event that
// throws (Abort or anything else) stops the operation, leaves state and values as they were
// and the exception goes on to the caller.  Every change of rows and state is also signalled
// for the grid model and the field bindings.
//
// Posting stores the row in the cache; applyUpdates() runs the update statements of every
// pending change, in the order the changes were made, on the connection's current
// transaction.  A save spans datasets (see framework/Transaction.h): rows applied inside a
// transaction are marked written when commitTransaction() commits it and stay pending --
// applied again, once, by the next save -- when it rolls back; rows applied with no
// transaction open are written, and marked written, at once.  commitUpdates() empties the
// cache by hand, cancelUpdates() restores the rows read.  With cachedUpdates off, post and
// delete write the row at once; a write that fails leaves the row in edit or insert with
// its values.  A failure in afterInsert (the new row's defaults) cancels the new row.

#include "core/Query.h"
#include "framework/Field.h"
#include "framework/UpdateSql.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zelta {

/// How Dataset::locate compares.
struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; ///< text fields match when they start with the value
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    /// Status of a row in the cache.
    enum class RowStatus { Unmodified, Modified, Inserted, Deleted };
    using LocateOptions = zelta::LocateOptions;

    /// A dataset on the library's connection Data_Base() (looked up when opened).
    explicit Dataset(QObject* parent = nullptr);
    /// A dataset on a given connection.
    explicit Dataset(const QSqlDatabase& db, QObject* parent = nullptr);
    ~Dataset() override;

    /// A name for messages and tests ("Q_Recebimento"); the object name.
    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    // --- statement -------------------------------------------------------------------
    /// The statement as lines.  Changing the text of an open dataset is allowed only through
    /// setSql()/setSqlLines(), which close it first; sql() is for building a closed dataset.
    QStringList& sql() { return sql_; }
    const QStringList& sqlLines() const { return sql_; }
    void setSql(const QString& text);           ///< closes; splits the text into lines
    void setSqlLines(const QStringList& lines); ///< closes
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    /// Parameter names of the current text (first spelling of each, in order).
    QStringList paramNames() const;
    /// Sets a parameter by name (case-insensitive, with or without the colon).  Throws Error
    /// when the text has no such parameter.  Values stay across close/open and text changes.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const; ///< Null when never set
    void clearParams();

    /// Declares a field before opening (kind, display format, edit mask, label); kept across
    /// close/open.  A declaration for a column the statement lacks is ignored.
    void defineField(const FieldDef& def);

    /// Cached updates (on by default).  Off: post and delete write the row at once.
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on) { cachedUpdates_ = on; }
    /// The update statements; not owned (usually a member of the same form).
    UpdateSql* updateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSql* updateObject) { updateObject_ = updateObject; }
    /// Fields that identify a row (for refresh and for keeping the current row); by default
    /// the first field.  Names separated by ';'.
    const QString& keyFields() const { return keyFields_; }
    void setKeyFields(const QString& names) { keyFields_ = names; }

    QSqlDatabase database() const;
    /// True while the statement of the last open is kept prepared for the next one (dropped
    /// when a run fails, when the text or the connection changes, and when the library's
    /// connection is replaced -- DBSync again).
    bool statementPrepared() const { return prepared_ != nullptr; }

    // --- open / close ----------------------------------------------------------------
    /// Runs the statement and reads every row; positions on the first.  Throws DatabaseError.
    void open();
    /// Cancels a pending edit, drops rows and cache (cached updates not applied are lost).
    void close();
    bool active() const { return state_ != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    /// Reads the rows again, keeping the current row when its key still exists.  Pending
    /// cached updates are lost.
    void refresh();

    // --- navigation -------------------------------------------------------------------
    // Moving while in edit or insert state first posts a changed row (or cancels an
    // unchanged one), as a data grid does.
    void first();
    void last();
    void next();
    void prior();
    /// Moves to a row (0-based); clamps.
    void moveTo(int row);
    int recNo() const { return current_; } ///< current row, 0-based; -1 when empty
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    /// Finds the first row whose fields (names separated by ';') equal the values and makes it
    /// current; false (and no move) when none matches.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {}) {
        return locate(fieldName, QVariantList{value}, options);
    }

    // --- fields -----------------------------------------------------------------------
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const;
    /// Throws Error("Campo 'X' não encontrado em Q_...") for an unknown name.
    Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name) const;
    int fieldIndex(const QString& name) const; ///< -1 when absent
    QStringList fieldNames() const;

    /// Values of any row (0-based), for grids and reports; the edit buffer for the current row
    /// while editing.
    QVariant value(int row, int column) const;
    /// Status of a row in the cache.
    RowStatus rowStatus(int row) const;
    /// Status of the current row.
    RowStatus updateStatus() const { return rowStatus(current_); }

    // --- editing ----------------------------------------------------------------------
    State state() const { return state_; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; }
    /// True when a field was changed since edit/insert began.
    bool modified() const { return modified_; }
    void edit();
    /// Inserts a new row before the current one (append: at the end) and enters insert state.
    void insert();
    void append();
    /// Stores the edit buffer into the row (browse state afterwards).  No effect in browse.
    void post();
    /// Drops the edit buffer (an inserted row disappears).  No effect in browse.
    void cancel();
    /// Deletes the current row (cancelling an insert of it).
    void deleteRecord();
    /// Posts when editing a changed row, cancels an unchanged one.
    void checkBrowseMode();

    // --- cached updates ---------------------------------------------------------------
    /// True when posted changes wait in the cache (a row being edited is not counted: see
    /// modified()).
    bool updatesPending() const;
    /// Runs the update statement of every pending change in order (posting a pending edit
    /// first).  Inside a transaction: rows already applied in it are not written twice, and
    /// they are marked written at its commit (pending again at its rollback).  Outside: each
    /// row is written and marked written at once.  Throws on the first failure; what failed
    /// stays pending.
    void applyUpdates();
    /// Marks every pending change as written (the cache is emptied), whatever the
    /// transaction; saves do not need it.
    void commitUpdates();
    /// Discards every pending change: modified and deleted rows come back as read,
    /// inserted rows disappear.  Cancels a pending edit first.
    void cancelUpdates();
    /// Puts the current row back as read (one row of cancelUpdates).
    void revertRecord();

    // --- events -----------------------------------------------------------------------
    using Event = std::function<void(Dataset&)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;

    /// Registers a call made before every post and every automatic post of a changed row
    /// (data-aware controls write what was typed there); dropped when owner is destroyed.
    void addUpdateHook(QObject* owner, std::function<void()> hook);

    /// While disabled (counted), row and field signals are held back; enableControls()
    /// signals one reset.  Use around loops over the rows.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

signals:
    void stateChanged(zelta::Dataset::State state);
    /// Current row moved (also after open, insert, delete).
    void currentRowChanged(int row);
    /// The value of a field of the current row changed (edit buffer); bindings repaint.
    void fieldChanged(zelta::Field* field);
    /// Data of one row changed (post, cancel, revert).
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    /// Rows and fields changed wholesale (open, close, refresh, cancelUpdates).
    void aboutToReset();
    void resetDone();
    /// The display format of a column changed (grids repaint it).
    void formatChanged(int column);

private:
    struct Row;
    using RowPtr = std::shared_ptr<Row>;
    friend class Field;

    QString displayName() const;
    void checkActive() const;
    void buildFields(const Query& query);
    void applyDefinition(Field& field, const FieldDef& def);
    void scrollTo(int row);
    QVariant currentValue(int index) const;
    void setCurrentValue(Field& field, const QVariant& value);
    QVariant oldValueOf(int index) const;
    void forceClose();
    void closeForDataModule();
    void watchDataModule();
    void convertColumn(Field& field);
    void fieldFormatChanged(Field& field);
    void insertRow(bool atEnd);
    /// A row written at once inside a transaction the module began follows that transaction.
    void followWriteAtOnce(RowStatus status, const RowPtr& row, const QVariantList& before, int pos);
    void revertWriteAtOnce(RowStatus status, const RowPtr& row, const QVariantList& before, int pos);
    void applyChange(RowStatus status, const QVariantList& newValues, const QVariantList& oldValues);
    void applyRow(Row& row);
    void markRowWritten(const RowPtr& row);
    void transactionWritten(quint64 stamp);
    void transactionUndone(quint64 stamp);
    void fire(const Event& event);
    void runUpdateHooks();
    void emitReset();
    std::vector<int> keyIndexes() const;

    QSqlDatabase db_;
    bool ownConnection_ = false; ///< false: Data_Base() looked up at open
    QStringList sql_;
    QVariantMap params_;                                ///< folded name -> value
    std::vector<std::unique_ptr<Field>> fields_;        ///< in column order
    std::vector<std::unique_ptr<Field>> retiredFields_; ///< columns gone after a text change
    QHash<QString, int> fieldIndex_;                    ///< folded name -> index
    std::vector<FieldDef> definitions_;
    bool cachedUpdates_ = true;
    UpdateSql* updateObject_ = nullptr;
    QString keyFields_;

    State state_ = State::Inactive;
    std::vector<RowPtr> rows_;     ///< visible rows
    std::vector<RowPtr> snapshot_; ///< rows as read or last committed (cancelUpdates)
    std::vector<RowPtr> pending_;  ///< rows with cached changes, in order of first change
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    QVariantList buffer_; ///< edit buffer in edit/insert state
    bool modified_ = false;
    int disabled_ = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> updateHooks_;
    std::unique_ptr<Query> prepared_; ///< the statement of the last open, kept for the next
    QPointer<QObject> watchedModule_; ///< the data module whose connection changes close us
    QString preparedText_;
};

} // namespace zelta
