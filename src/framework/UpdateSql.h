#pragma once
// The update statements of a dataset with cached updates (an update object, Upd_...).
//
// Each statement names its values with parameters: :FIELD is the field's new value and
// :OLD_FIELD its value as read from the database; names with blanks or accents are quoted
// (:"KM Negociado", :"OLD_Número Recebimento").  A statement made only of comments (for
// instance "/* inserido para permitir alterar */") accepts the change and writes nothing.
// A statement left empty refuses the change: applying it throws Error.

#include <QString>
#include <QStringList>

namespace zelta {

class UpdateSql {
public:
    enum class Kind { Modify, Insert, Delete };

    UpdateSql() = default;
    UpdateSql(QString modify, QString insert, QString del)
        : modifySql(std::move(modify)), insertSql(std::move(insert)), deleteSql(std::move(del)) {}

    QString modifySql;
    QString insertSql;
    QString deleteSql;

    const QString& sql(Kind kind) const;
    void setSql(Kind kind, const QString& text);

    /// True when the statement holds only comments and blanks (and is not empty).
    static bool isCommentOnly(const QString& text);
};

} // namespace zelta
