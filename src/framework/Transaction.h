#pragma once
// Transactions on the shared session.  The save protocol of the detail forms starts a
// transaction only when none is open, and commits whatever transaction is open when it
// ends, so it needs to know whether one is open on the connection: on SQLite the engine
// says so; elsewhere the module counts the transactions it started on the connection.

#include <QSqlDatabase>

namespace zelta {

/// True when a transaction is open on the connection.
bool inTransaction(const QSqlDatabase& db);
/// Starts a transaction; throws DatabaseError when the engine refuses.
void startTransaction(QSqlDatabase db);
/// Commits the open transaction; throws DatabaseError when the commit fails (the
/// transaction is then still open, for a roll back).
void commitTransaction(QSqlDatabase db);
/// Rolls the open transaction back; never throws (the engine may have ended it already).
void rollbackTransaction(QSqlDatabase db) noexcept;

} // namespace zelta
