#pragma once
// The ERP's functions and procedures on SQLite, registered on every ERP connection.
// Each has the same callable name and arguments as its PL/pgSQL twin in
// postgres/*.sql; the conformance test runs both.

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

#include <string>

namespace erp::sqlite {

/// Registers every function on a freshly opened ERP connection.  Returns an SQLite code.
int registerFunctions(sqlite3* db);

/// Small helpers for the function bodies, which run SQL on their own connection.
std::string textArg(sqlite3_value* value);
/// Runs a statement with text/real/null bindings given as sqlite3_value pointers;
/// returns the SQLite code and leaves the error text in `error`.
int run(sqlite3* db, const char* sql, std::string* error);

} // namespace erp::sqlite
