/*
 * Gives forms three independent services: detecting unsaved changes in a row, reading the
 * session's rights from the database, and rewriting a statement for a new sort. The sort shares
 * its marker texts with the filter builder, so both can rework the same statement in turn.
 */
#include "FormRoutines.h"

#include "Dataset.h"
#include "core/Query.h"

namespace zelta {

bool RegistroAlterado(const Dataset* query) {
    if (!query || !query->active() || query->isEmpty())
        return false;
    const Dataset::State state = query->state();
    if (state != Dataset::State::Edit && state != Dataset::State::Insert)
        return false;
    // Blobs are compared by bytes in both states. Other fields are compared as text in edit, so a
    // null and an empty string count as equal. In insert any non-null value is a change, even one
    // filled in before the user typed.
    for (int i = 0; i < query->fieldCount(); ++i) {
        const Field& field = query->field(i);
        if (field.kind() == FieldKind::Blob) {
            if (field.value().toByteArray() != field.oldValue().toByteArray())
                return true;
            continue;
        }
        if (state == Dataset::State::Edit) {
            if (field.value().toString() != field.oldValue().toString())
                return true;
        } else if (!field.isNull()) {
            return true;
        }
    }
    return false;
}

Rights LeDireitos() {
    Query q;
    q.sql(QStringLiteral("SELECT COALESCE(zelta_pkg_zelta_get_no_insert(),0) NO_INSERT, "
                         "COALESCE(zelta_pkg_zelta_get_no_update(),0) NO_UPDATE, "
                         "COALESCE(zelta_pkg_zelta_get_no_delete(),0) NO_DELETE from DUAL"));
    q.exec();
    Rights rights;
    // Without a row the defaults stand and nothing is denied; a right is withheld just when its
    // column equals 1.
    if (q.next()) {
        const auto denied = [&](const char* column) {
            const QVariant v = q.value(QString::fromLatin1(column));
            return !v.isNull() && v.toDouble() == 1.0;
        };
        rights.NO_Insert = denied("NO_INSERT");
        rights.NO_Update = denied("NO_UPDATE");
        rights.NO_Delete = denied("NO_DELETE");
    }
    return rights;
}

QString quotedFieldName(const QString& fieldName) {
    QString quoted = fieldName;
    // Inner quotes are doubled before the outer ones are added, otherwise a quote in the name
    // would end the identifier early: A"B becomes "A""B".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList ordenaPorCampo(QStringList lines, const QString& fieldName, WhereMarker rule,
                           const QString& direction) {
    const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
    const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    bool hasWhere = false;
    qsizetype orderLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(whereMarker))
            hasWhere = true;
        if (i > 0 && lines.at(i).contains(orderMarker))
            orderLine = i;
    }
    if (orderLine > 0)
        lines.erase(lines.begin() + orderLine, lines.end());
    // Under the second rule the first sort adds the WHERE marker; a repeated sort finds the ORDER
    // BY line left by the first and adds no other.
    const bool addWhere = rule == WhereMarker::WhenTextHasNone ? !hasWhere : orderLine <= 0;
    if (addWhere)
        lines << whereMarker;
    lines << orderMarker;
    QString orderBy = QStringLiteral("ORDER BY ") + quotedFieldName(fieldName);
    if (!direction.isEmpty())
        orderBy += QLatin1Char(' ') + direction;
    lines << orderBy;
    return lines;
}

} // namespace zelta
