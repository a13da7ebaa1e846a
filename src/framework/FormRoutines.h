#pragma once
// Shared routines of the forms: whether the current row holds changes, the session's rights, and the
// title-click sort of a grid.

#include <QString>
#include <QStringList>

namespace zelta {

class Dataset;

/// Whether the current row of a dataset being edited or inserted holds changes: in edit, a
/// field whose value differs from its old value (compared as text; blobs by content); in
/// insert, a field that is not null.  False for a missing, closed or empty dataset.
bool RegistroAlterado(const Dataset* query);

/// The session's insert/update/delete rights (true: the user may not).
struct Rights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
/// Reads the rights of the session user; a null answer means allowed.
Rights LeDireitos();

/// Where the title-click sort adds "/* Clausula WHERE */".
enum class WhereMarker {
    WhenTextHasNone,   ///< list forms: when the text has no WHERE marker at all
    WhenNoOrderByLine, ///< inner grids of detail forms: when no ORDER BY marker line was found
};

/// The statement re-sorted by a field: the last "/* Clausula ORDER BY */" line (a marker on
/// the first line does not count) and everything after it are dropped, the WHERE marker is
/// added by the rule, then the ORDER BY marker and "ORDER BY" with the field in double
/// quotes, and the direction ("ASC"/"DESC") when one is given.
QStringList ordenaPorCampo(QStringList lines, const QString& fieldName, WhereMarker rule,
                           const QString& direction = QString());

/// A field name in double quotes (a double quote inside it is doubled).
QString quotedFieldName(const QString& fieldName);

} // namespace zelta
