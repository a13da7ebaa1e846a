#pragma once
// Loading, the session hand-over and unloading of the library (the bodies of the C
// exports, callable from tests without loading the shared library).
//
// The host's database handle is a pointer to the host's open QSqlDatabase: the library
// keeps a reference to the same connection (same session, same transaction) and never
// closes it.

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace zelta::library {

/// Creates the global forms and the data module, sets the date format (idempotent).
void load();
void DBSync(void* unused1, void* handle, void* unused3);
void Ex_F_RecebimentoGado(void* unused, bool modal);
void LibExit();

/// Reads the "*BDE*" session rows in n_value order as "NAME=value" lines and deletes them.
QString LeParametrosSessao();

/// True when the workstation's clock is within 3 hours of the server's (exactly 3 passes).
bool relogioDentroDaTolerancia(const QDateTime& servidor, const QDateTime& local);

/// The form the export shows; the receiving list registers itself here.  Tests may
/// replace it.  The factory returns a top-level window the library then owns.
using ListFormFactory = std::function<QWidget*()>;
void setListFormFactory(ListFormFactory factory);

/// Clock source of the check (tests replace it).
void setLocalClock(std::function<QDateTime()> clock);

} // namespace zelta::library
