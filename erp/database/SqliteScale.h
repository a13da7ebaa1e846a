#pragma once
// The ERP's scale-station routines on SQLite (twins of postgres/50_scale.sql).

struct sqlite3;

namespace erp::sqlite {

/// Registers the scale-station routines on a connection.  Returns an SQLite code.
int registerScaleFunctions(sqlite3* db);

} // namespace erp::sqlite
