/*
 * Keeps, for each connection name, a list of applied rows and settles it when a transaction ends.
 * Rows come in through enlist() and wait in the connection's Session until commitTransaction()
 * reports them written or a rollback calls their undone callbacks. underSavepoint() settles just
 * the tail its statement added, and startTransaction() first clears what an earlier transaction
 * left. SaveTransaction builds on these calls, counting live saves so that an inner one leaves the
 * ending to the outer.
 */
#include "Transaction.h"

#include "core/Errors.h"

#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace zelta {
namespace {

struct Enlisted {
    QPointer<QObject> owner;
    quint64 stamp;
    std::function<void(quint64)> written;
    std::function<void(quint64)> undone;
    bool knownOutcomeOnly;
};

// What the module knows of each connection's transaction.
struct Session {
    bool started = false;           ///< engines that cannot be asked: a transaction we began
    int saves = 0;                  ///< SaveTransaction objects alive
    int savepoints = 0;             ///< savepoint names in use
    std::vector<Enlisted> enlisted; ///< rows applied in the open transaction
};

// Entries are made by session() on first use and stay. No lock guards them, so use has to keep to
// one thread.
QHash<QString, Session>& sessions() {
    static QHash<QString, Session> all;
    return all;
}

Session& session(const QSqlDatabase& db) {
    return sessions()[db.connectionName()];
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below is unchecked, so the type name is compared first. data() points at the stored
    // handle, hence the pointer to a pointer.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.data());
    return nullptr;
}

PGconn* postgresHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver's metatype may carry the typedef's name or the struct's.
    const QByteArray type = QByteArray(handle.isValid() ? handle.typeName() : "").replace(' ', "");
    if (type == "PGconn*" || type == "pg_conn*")
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}

enum class Outcome { Committed, RolledBack, Unknown };

// Settles the entries from index `from` on and leaves earlier ones enlisted: when rolling back 5
// entries with from = 3, entry 4 is undone, then entry 3, and 0 to 2 stay. An entry whose owner
// has been destroyed is dropped without a call.
void settle(Session& s, Outcome outcome, std::size_t from = 0) {
    // The callbacks may enlist nothing new; take the list first.
    std::vector<Enlisted> entries(s.enlisted.begin() + qsizetype(from), s.enlisted.end());
    s.enlisted.erase(s.enlisted.begin() + qsizetype(from), s.enlisted.end());
    if (outcome == Outcome::Committed) {
        for (const Enlisted& e : entries)
            if (e.owner)
                e.written(e.stamp);
        return;
    }
    // Undone newest first: a row changed twice gets back the values it had before the first.
    for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
        if (!e->owner || (outcome == Outcome::Unknown && e->knownOutcomeOnly))
            continue;
        e->undone(e->stamp);
    }
}

void run(QSqlDatabase db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw DatabaseError(q.lastError().text());
}

} // namespace

bool inTransaction(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db))
        return sqlite3_get_autocommit(handle) == 0;
    if (PGconn* conn = postgresHandle(db)) {
        const PGTransactionStatusType status = PQtransactionStatus(conn);
        // INERROR counts as open because PostgreSQL refuses further work until a rollback ends the
        // transaction.
        if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
            return true;
        if (status == PQTRANS_IDLE)
            return false;
        // A result still being read (ACTIVE) hides the state: what the module began counts.
    }
    return sessions().value(db.connectionName()).started;
}

bool connectionLost(const QSqlDatabase& db) noexcept {
    try {
        if (!db.isValid())
            return false;
        if (!db.isOpen())
            return true;
        if (PGconn* conn = postgresHandle(db))
            return PQstatus(conn) == CONNECTION_BAD;
    } catch (...) {
    }
    return false;
}

void startTransaction(QSqlDatabase db) {
    Session& s = session(db);
    // A transaction that ended outside the module took its rows with it: they are unknown.
    settle(s, Outcome::Unknown);
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    s.started = true;
    s.savepoints = 0;
}

void commitTransaction(QSqlDatabase db) {
    // A failed commit throws before the session is touched, so the rows stay enlisted for a later
    // rollback.
    if (!db.commit())
        throw DatabaseError(db.lastError().text());
    Session& s = session(db);
    s.started = false;
    s.savepoints = 0;
    settle(s, Outcome::Committed);
}

void rollbackTransaction(QSqlDatabase db) noexcept {
    try {
        db.rollback();
    } catch (...) {
    }
    // Reached even when the engine's rollback fails. This part is outside the try of a noexcept
    // function, so an undone callback that throws would terminate the program.
    Session& s = session(db);
    s.started = false;
    s.savepoints = 0;
    settle(s, Outcome::RolledBack);
}

void underSavepoint(QSqlDatabase db, const std::function<void()>& statement) {
    if (!inTransaction(db)) {
        statement();
        return;
    }
    Session& s = session(db);
    // The counter keeps nested names distinct: an outer call uses zelta_sp1, one inside its
    // statement zelta_sp2.
    const QString name = QStringLiteral("zelta_sp%1").arg(++s.savepoints);
    const std::size_t mark = s.enlisted.size();
    try {
        run(db, QStringLiteral("SAVEPOINT ") + name);
    } catch (...) {
        --session(db).savepoints;
        throw;
    }
    try {
        statement();
    } catch (...) {
        // An error while cleaning up is swallowed so that the caller gets the statement's own
        // exception.
        try {
            run(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            run(db, QStringLiteral("RELEASE SAVEPOINT ") + name);
        } catch (...) {
        }
        // Looked up again because the statement may have used a new connection, and inserting into
        // a QHash can invalidate the reference s.
        Session& after = session(db);
        --after.savepoints;
        // The list can be shorter than mark when the statement itself ended the transaction and so
        // settled it.
        if (after.enlisted.size() > mark)
            settle(after, Outcome::RolledBack, mark);
        throw;
    }
    --session(db).savepoints;
    run(db, QStringLiteral("RELEASE SAVEPOINT ") + name);
}

SaveTransaction::SaveTransaction(QSqlDatabase db) : db_(std::move(db)) {
    Session& s = session(db_);
    // A live save alone is not enough to join: if the outer one has already committed, a new save
    // finds no transaction and becomes an owner with its own.
    nested_ = s.saves > 0 && inTransaction(db_);
    if (!nested_ && !inTransaction(db_))
        startTransaction(db_);
    ++session(db_).saves;
}

SaveTransaction::~SaveTransaction() {
    --session(db_).saves;
    if (!done_ && !nested_)
        rollback();
}

void SaveTransaction::commit() {
    done_ = true;
    if (!nested_ && inTransaction(db_))
        commitTransaction(db_);
}

void SaveTransaction::rollback() noexcept {
    done_ = true;
    if (!nested_ && inTransaction(db_))
        rollbackTransaction(db_);
}

bool SaveTransaction::running(const QSqlDatabase& db) {
    return sessions().value(db.connectionName()).saves > 0;
}

namespace detail {

void enlist(const QSqlDatabase& db, AppliedRows rows) {
    session(db).enlisted.push_back(
        {rows.owner, rows.stamp, std::move(rows.written), std::move(rows.undone), rows.knownOutcomeOnly});
}

bool appliedInOpenTransaction(const QSqlDatabase& db, quint64 stamp) {
    const auto it = sessions().constFind(db.connectionName());
    // Both checks are needed: started can outlive a transaction ended by hand, and the engine also
    // reports one the host began.
    if (it == sessions().cend() || !it->started || !inTransaction(db))
        return false;
    return std::any_of(it->enlisted.cbegin(), it->enlisted.cend(),
                       [stamp](const Enlisted& e) { return e.stamp == stamp; });
}

bool moduleTransactionOpen(const QSqlDatabase& db) {
    const auto it = sessions().constFind(db.connectionName());
    return it != sessions().cend() && it->started && inTransaction(db);
}

quint64 nextStamp() {
    static quint64 stamp = 0;
    return ++stamp;
}

} // namespace detail
} // namespace zelta
