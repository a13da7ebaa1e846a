#pragma once
// Transactions on the shared session, and what the module's saves build on them.
//
// Whether a transaction is open is asked of the engine (SQLite's autocommit flag,
// PostgreSQL's transaction status through libpq), so a transaction the host opened counts.
//
// A save spans datasets: every Dataset::applyUpdates() inside an open transaction enlists
// the rows it wrote with that transaction; they are marked written when commitTransaction()
// commits it, and stay pending -- to be applied again, exactly once, by the corrected save --
// when rollbackTransaction() rolls it back.  Updates applied outside any transaction are
// written at once and marked written at once.
//
// A dataset that writes at once (cached updates off) and posts or deletes inside a transaction
// the module began enlists the row too: it is written when the transaction commits, and put
// back as the database holds it (a new row gone, a changed row with its old values, a deleted
// row back) when the transaction or the savepoint it ran under rolls back.
//
//   SaveTransaction save(db);            // joins a save already running on db
//   q1.applyUpdates(); q2.applyUpdates();
//   save.commit();                       // the outermost save commits; a nested one leaves it
//
// A statement whose error a rule catches and survives runs under a savepoint, so the rest of
// the transaction stays usable on PostgreSQL (where an error otherwise spoils it):
//
//   try { underSavepoint(db, [&] { optional.exec(); }); } catch (const DatabaseError&) { ... }

#include <QSqlDatabase>

#include <functional>

namespace zelta {

/// True when a transaction is open on the connection (also one in an error state).
bool inTransaction(const QSqlDatabase& db);
/// Starts a transaction; throws DatabaseError when the engine refuses.
void startTransaction(QSqlDatabase db);
/// Commits the open transaction and marks the datasets applied in it as written; throws
/// DatabaseError when the commit fails (roll back then: the datasets stay pending).
void commitTransaction(QSqlDatabase db);
/// Rolls the open transaction back; what datasets applied in it stays pending.  Never throws.
void rollbackTransaction(QSqlDatabase db) noexcept;

/// True when the connection's session is gone: the server ended it or the network dropped it
/// (PostgreSQL), or the driver closed the connection after that.  Such a connection answers no
/// statement any more.  An invalid (never opened) connection is not lost.  Never throws.
bool connectionLost(const QSqlDatabase& db) noexcept;

/// Runs `statement` under a savepoint when a transaction is open: on failure the savepoint
/// is rolled back (the transaction stays usable, the rows applied under it pending again)
/// and the exception goes on.  Without a transaction it just runs the statement.
void underSavepoint(QSqlDatabase db, const std::function<void()>& statement);

/// One save of the module on a connection.  The outermost save owns the transaction: it
/// starts one when none is open and, at commit(), commits whatever transaction is open.
/// A save started while another is running on the connection joins it: commit() and
/// rollback() leave the transaction to the owner.  Destroyed without commit(), an owner
/// rolls back.
class SaveTransaction {
public:
    explicit SaveTransaction(QSqlDatabase db);
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    /// True when this save joined one already running.
    bool nested() const { return nested_; }
    /// Owner: commits the open transaction (throws DatabaseError, see commitTransaction).
    void commit();
    /// Owner: rolls the open transaction back.  Never throws.
    void rollback() noexcept;

    /// True while a save of the module runs on the connection.
    static bool running(const QSqlDatabase& db);

private:
    QSqlDatabase db_;
    bool nested_ = false;
    bool done_ = false;
};

namespace detail {
/// Called by Dataset: the rows of one applyUpdates() call, identified by `stamp`, were written
/// inside the open transaction of db.  `written(stamp)` marks them written at commit;
/// `undone(stamp)` puts them back to pending at rollback.  Both are dropped with the owner.
struct AppliedRows {
    QObject* owner;
    quint64 stamp;
    std::function<void(quint64)> written;
    std::function<void(quint64)> undone;
    /// Only to be run when the outcome is known: a transaction that ended where the module
    /// did not see it drops the entry instead of calling `undone`.
    bool knownOutcomeOnly = false;
};
void enlist(const QSqlDatabase& db, AppliedRows rows);
/// A new stamp for one applyUpdates() call.
quint64 nextStamp();
/// True when the rows of `stamp` were applied in the transaction open now, one the module
/// began (a transaction begun or ended by hand elsewhere is not followed).
bool appliedInOpenTransaction(const QSqlDatabase& db, quint64 stamp);
/// True when a transaction the module began is open on db.
bool moduleTransactionOpen(const QSqlDatabase& db);
} // namespace detail

} // namespace zelta
