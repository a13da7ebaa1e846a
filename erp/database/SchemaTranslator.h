#pragma once
// Turns the one schema description (schema/*.sql, written in a small neutral DDL)
// into the statements of each engine.  The neutral DDL is described in
// schema/README.md.

#include "ErpDatabase.h"

#include <QStringList>

namespace erp {

/// Splits a neutral script into statements and rewrites each for the engine.
QStringList translateScript(const QString& script, Engine engine);

/// Splits the PL/pgSQL routine script at its "-- @@" separator lines.
QStringList splitPostgresRoutines(const QString& script);

} // namespace erp
