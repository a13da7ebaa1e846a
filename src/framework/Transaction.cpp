#include "Transaction.h"

#include "core/Errors.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace zelta {
namespace {

// Connections on which the module has a transaction open (engines that cannot be asked).
QHash<QString, bool>& started() {
    static QHash<QString, bool> open;
    return open;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.data());
    return nullptr;
}

} // namespace

bool inTransaction(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db))
        return sqlite3_get_autocommit(handle) == 0;
    return started().value(db.connectionName(), false);
}

void startTransaction(QSqlDatabase db) {
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    started().insert(db.connectionName(), true);
}

void commitTransaction(QSqlDatabase db) {
    if (!db.commit())
        throw DatabaseError(db.lastError().text());
    started().remove(db.connectionName());
}

void rollbackTransaction(QSqlDatabase db) noexcept {
    try {
        db.rollback();
    } catch (...) {
    }
    started().remove(db.connectionName());
}

} // namespace zelta
