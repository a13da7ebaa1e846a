#pragma once
// The statement work of the lookup dialogs, kept apart from the windows.
//
// The caller's statement is wrapped as
//     SELECT * FROM (
//     <caller's statement>
//     ) PESQUISA
//     /* Clausula WHERE */
//     /* Clausula ORDER BY */
//     [ORDER BY "field"]
// The word search puts its one condition line after the WHERE marker; a title click
// replaces everything from the ORDER BY marker on.  The typed word is always bound as the
// parameter :PESQUISA_PALAVRA, never written into the text.

#include "core/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelta {

/// Dialog style: grid only, or grid and search panel.
enum class pgStyle { pgSingle, pgWordSearch };

/// How the word and the column are compared.
enum class CaseMode { Maiusculas, Minusculas, Identico };

/// The comparisons of TF_PesquisaGlobal5, in the order of its list.
QStringList comparacoesPesquisa5();
/// The comparisons of TF_PesquisaGlobal2 ("Contendo" first).
QStringList comparacoesPesquisa2();

/// The name of the parameter that carries the typed word.
QString parametroPalavra();

/// The six-line text of an opening (the caller's statement may span several lines).
QStringList pesquisaQueryLines(const QString& sql, const QString& orderField);

/// The comparison part of a condition, given the comparison's caption and the typed word
/// (trimmed here): "LIKE :PESQUISA_PALAVRA" with the bound value "%word%" for "Contendo", ...
struct PredicadoPesquisa {
    QString sql;
    QVariant value;
};
PredicadoPesquisa predicadoPesquisa(const QString& operador, const QString& valor);

/// The condition line of a search: column expression and predicate, with the value to bind.
/// `kind` is the column's kind: columns that are not text are compared through their text
/// (numbers as written, dates as dd/mm/yyyy), as the comparison in upper or lower case needs.
/// In identical mode an ordering comparison ("=", "<", ...) compares the column itself, with
/// the word read as a number or a dd/mm/yyyy date when the column is one.
struct CondicaoPesquisa {
    QString line;
    QVariant value;
};
CondicaoPesquisa condicaoPesquisa(const QString& field, FieldKind kind, CaseMode mode,
                                  const QString& operador, const QString& word, bool postgres);

/// Replaces the search condition: the lines from the last WHERE marker up to the last
/// ORDER BY marker go and the marker comes back followed by the condition line.
QStringList aplicaCondicaoPesquisa(const QStringList& lines, const QString& conditionLine);

/// Replaces the order: the last ORDER BY marker and every line after it go; the marker and
/// "ORDER BY" + the quoted field name follow.  The search condition stays.
QStringList aplicaOrdemPesquisa(const QStringList& lines, const QString& field);

/// True for a column that holds a row id (named ROWID in any case): never shown nor offered.
bool isRowIdField(const QString& name);

} // namespace zelta
