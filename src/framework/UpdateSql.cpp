/*
 * Selects, stores and classifies the three statements that an UpdateSql holds, one for each kind
 * of change.
 */
#include "UpdateSql.h"

#include "DatasetSql.h"

namespace zelta {

const QString& UpdateSql::sql(Kind kind) const {
    switch (kind) {
    case Kind::Insert:
        return insertSql;
    case Kind::Delete:
        return deleteSql;
    case Kind::Modify:
        break;
    }
    return modifySql;
}

void UpdateSql::setSql(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::Insert:
        insertSql = text;
        return;
    case Kind::Delete:
        deleteSql = text;
        return;
    case Kind::Modify:
        modifySql = text;
        return;
    }
}

bool UpdateSql::isCommentOnly(const QString& text) {
    return !text.trimmed().isEmpty() && sqlWithoutComments(text).trimmed().isEmpty();
}

} // namespace zelta
