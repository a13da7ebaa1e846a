#pragma once
// Loading, the session hand-over and unloading of the library (the bodies of the C
// exports, callable from tests without loading the shared library).
//
// The host's database handle is a pointer to the host's open QSqlDatabase: the library
// keeps a reference to the same connection (same session, same transaction) and never
// closes it.

namespace zelta::library {

/// Creates the global forms and the data module (idempotent).
void load();
void DBSync(void* unused1, void* handle, void* unused3);
void Ex_F_RecebimentoGado(void* unused, bool modal);
void LibExit();

} // namespace zelta::library
