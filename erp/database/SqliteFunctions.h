#pragma once
// The ERP's functions and procedures on SQLite, registered on every ERP connection.
// Each has the same callable name and arguments as its PL/pgSQL twin in
// postgres/*.sql; the conformance test runs both.  A procedure is a function that
// does its work and returns NULL; its refusals are errors of the calling statement.

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

#include <cstddef>
#include <optional>
#include <string>

namespace erp::sqlite {

/// One SQL function: name, number of arguments (-1 any), body, deterministic.
struct Function {
    const char* name;
    int arguments;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

/// Registers a table of functions; returns an SQLite code.
int registerAll(sqlite3* db, const Function* functions, std::size_t count);
template <std::size_t N> int registerAll(sqlite3* db, const Function (&functions)[N]) {
    return registerAll(db, functions, N);
}

/// Registers every function on a freshly opened ERP connection.  Returns an SQLite code.
int registerFunctions(sqlite3* db);

/// The groups of functions, one per source file, listed in registerFunctions.
int registerCoreFunctions(sqlite3* db);      // SqliteFunctions.cpp
int registerReceivingFunctions(sqlite3* db); // SqliteReceiving.cpp
int registerUserFunctions(sqlite3* db);      // Users.cpp
int registerUnicodeFunctions(sqlite3* db);   // SqliteUnicode.cpp: upper, lower, LIKE for any letter

/// Small helpers for the function bodies, which run SQL on their own connection.
std::string textArg(sqlite3_value* value);
/// Runs a statement without parameters; returns the SQLite code and leaves the error
/// text in `error`.
int run(sqlite3* db, const char* sql, std::string* error);

/// The session user of the connection (upper case), as zelta_usuario() gives it.
std::string sessionUser(sqlite3* db);
/// The server's local date-time "YYYY-MM-DD HH:MM:SS", as zelta_sysdate() gives it.
std::string now();

/// A prepared statement that finalises itself.  Parameters are numbered from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }
    Statement& bind(int index, double value);
    Statement& bind(int index, const std::string& value);
    Statement& bindNull(int index);
    /// Binds a function argument as it came (number, text or null).
    Statement& bind(int index, sqlite3_value* value);
    /// Steps once: true when a row came back.  Errors leave ok() false.
    bool step();
    /// Runs to the end (for writes); false on error.
    bool exec();
    bool isNull(int column) const;
    double number(int column) const;
    std::string text(int column) const;
    /// The first column of the first row, or nothing.
    std::optional<double> numberValue();
    std::optional<std::string> textValue();
    std::string error() const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = true;
};

} // namespace erp::sqlite
