#pragma once
// Parameters in statement text: ":NAME" (letters of any language, digits, '_', '$', '#') and
// ':"any name"'.  Quoted strings, quoted identifiers, comments and PostgreSQL "::" casts are
// left alone.  The text is rewritten with one plain placeholder per occurrence so that both
// drivers bind the values whatever the names look like.

#include <QString>
#include <QStringList>

namespace zelta {

struct ParsedSql {
    QString text;       ///< the statement with :zp0, :zp1, ... in place of the parameters
    QStringList params; ///< the parameter name of each placeholder, as written (unquoted)
};

ParsedSql parseSqlParams(const QString& sql);

/// The text with its comments removed (strings kept).
QString sqlWithoutComments(const QString& sql);

} // namespace zelta
