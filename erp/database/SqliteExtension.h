#pragma once
// The ERP's stored routines on SQLite.
//
// install() registers an SQLite auto-extension for the whole process: every SQLite
// connection opened afterwards (by the host, by the module for its own connections,
// by tests) on the main file "erp.db" of an ERP folder gets the schema files of that
// folder attached under their schema names, foreign keys switched on, and the ERP's
// functions registered.  That is what connecting to the ERP's database means on
// SQLite: the module never needs to know the engine's plumbing.

#include <string>

struct sqlite3;

namespace erp::sqlite {

/// Registers the auto-extension (idempotent).  Call before the first connection opens.
void install();

/// Per-connection session state of the stand-in ERP (session company...).
struct Session {
    double empresa = 1;
    bool nlsSet = false;
    std::string usuario; // upper case; empty until the host sets it after the login
};

/// The session of a connection handle, or nullptr when the handle is not an ERP one.
Session* sessionOf(sqlite3* db);

} // namespace erp::sqlite
