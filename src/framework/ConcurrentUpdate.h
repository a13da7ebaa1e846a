#pragma once
// Two workstations that read the same row and both change it: the second update, keyed by
// the row's key, would silently overwrite what the first wrote.  Before a dataset applies a
// plain "UPDATE table SET column = :FIELD, ... WHERE ..." of a row it read, the row is read
// again inside the save (locked on PostgreSQL, so nobody changes it until the commit) and
// every column the update writes from a field is compared with the value that field had when
// it was read.  A difference refuses the save; the dataset keeps the typed values pending.
//
// Statements of any other shape (a routine called through SELECT, a column set from an
// expression) are not checked.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace zelta {

/// What the user is told when another workstation changed the row since it was read.
QString mensagemRegistroAlterado();

/// The parts of a plain single-table UPDATE whose placeholders are :zp0, :zp1, ...
struct PlainUpdate {
    struct Assignment {
        QString column;
        int placeholder = -1; ///< the N of :zpN
    };
    QString table;
    std::vector<Assignment> assignments; ///< only "column = :zpN"; others are left out
    QString where;                       ///< as written, with its placeholders
};

/// The parts of `text` (comments already removed), or nothing when it is not a plain UPDATE.
std::optional<PlainUpdate> parsePlainUpdate(const QString& text);

/// Equal for the purpose of the check: the value stored now and the value read before.
/// Null equals an empty text and a zero; numbers compare by exact decimal value; dates and
/// times to the second (dates alone when either side carries no time); texts without
/// trailing blanks.
bool mesmoValorGravado(const QVariant& stored, const QVariant& read);

/// Reads the row again and throws Error(mensagemRegistroAlterado()) when a column the update
/// writes differs from what was read.  `bound` holds the value of each placeholder; `read`
/// the value read of the field behind each placeholder (nullopt: not a field as read, e.g. an
/// OLD_ key or a value computed for the statement).  Nothing happens when the row is not
/// found (the update then reports the row gone).
void verificaRegistroInalterado(QSqlDatabase db, const PlainUpdate& update, const QVariantList& bound,
                                const std::vector<std::optional<QVariant>>& read);

} // namespace zelta
