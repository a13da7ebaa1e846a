#pragma once
// The statement rewriting of the filter builder, kept apart from the window so that it can
// be driven without one.
//
// A list statement carries the marker lines "/* Clausula WHERE */" and
// "/* Clausula ORDER BY */".  The conditions the user composed replace whatever followed the
// WHERE marker, and the order part (from the ORDER BY marker on) is put back after them.
// Every typed value travels as a bound parameter (:FILTRO_1, :FILTRO_2, ...), converted to
// the kind of its field first: what the user types can only ever be data.

#include "framework/FormRoutines.h" // quotedFieldName
#include "core/Errors.h"
#include "core/Query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace zelta {

/// One condition of the filter builder (one row of the criteria).  The texts may come
/// blank-padded from the criteria rows; they are trimmed where they are used.
struct Criterio {
    QString conector; ///< "E" or "OU"; ignored on the first condition
    QString campo;    ///< field name of the list's statement
    QString operador; ///< "CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", ... (see operadoresFiltro)
    QString valor1;
    QString valor2; ///< second value of "ENTRE"
};

/// The comparisons offered by the filter builder, in the order of its list.
QStringList operadoresFiltro();
/// The connectors offered ("E", "OU").
QStringList conectoresFiltro();

/// A typed value that is not a valid date: the user is told the format and nothing changes.
class FiltroDataInvalida : public Error {
public:
    FiltroDataInvalida();
};

/// A condition that cannot be built (unknown field or comparison, a value that is not a
/// number for a number field): the same outcome as a statement the database refuses.
class FiltroCriterioInvalido : public Error {
public:
    using Error::Error;
};

/// The statement with the conditions in place.
struct FiltroSql {
    QStringList lines;     ///< the statement up to and including the conditions
    QStringList orderPart; ///< the lines from the ORDER BY marker on, put back after the conditions
    QVariantMap values;    ///< parameter name (no colon) -> bound value of the conditions
    bool hasConditions = false;

    /// The new statement of the list.
    QStringList statement() const { return lines + orderPart; }
    /// The statement of the trial run: no rows, but every condition checked by the database.
    QStringList trialStatement() const;
};

/// Kind of a field of the list's statement by name; nullopt when the statement has no such field.
using FieldKindLookup = std::function<std::optional<FieldKind>(const QString& name)>;

/// Index of the last line containing the marker, -1 when absent.  A marker on the first line
/// counts as absent, as the list form's sort treats it.
qsizetype lastMarkerLine(const QStringList& lines, const QString& marker);
QString markerWhere();
QString markerOrderBy();

/// Builds the filtered statement.  `usedParams` are the parameter names the statement
/// already has; the condition parameters never take one of them.  Throws FiltroDataInvalida
/// or FiltroCriterioInvalido.
FiltroSql montaFiltro(const QStringList& statement, const QList<Criterio>& criterios,
                      const FieldKindLookup& kindOf, const QStringList& usedParams = {});

/// A typed value converted for a field of the given kind (trimmed first): text stays text,
/// a date or date-time field takes dd/mm/yyyy, any other kind a number.  Throws like montaFiltro.
QVariant converteValorFiltro(const QString& typed, FieldKind kind);

} // namespace zelta
