/*
 * Builds the lookup statements as lists of lines and the search conditions that go into them. The
 * caller's statement is wrapped once, with two marker lines after it; later searches and sorts
 * find those markers and replace only their own part. A condition comes from the column's kind,
 * the case mode and the comparison caption, and travels as a line of text together with the value
 * to bind. Nothing here runs a query or keeps state between calls.
 */
#include "PesquisaGlobalSql.h"

#include "FiltroGlobalSql.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

QString textExpression(const QString& quoted, FieldKind kind, bool postgres) {
    // Only a percent sign followed by a digit is filled by arg, so formats such as %d stay intact.
    // A time of 14:07:09 on 5 March 2024 becomes "05/03/2024 14:07:09" on both databases.
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Unknown:
    case FieldKind::Blob:
        return quoted;
    case FieldKind::Date:
        return postgres ? u"TO_CHAR(%1, 'DD/MM/YYYY')"_s.arg(quoted)
                        : u"strftime('%d/%m/%Y', %1)"_s.arg(quoted);
    case FieldKind::DateTime:
        // (no colon inside a literal: parameter parsers must never see one there)
        return postgres ? u"TO_CHAR(%1, 'DD/MM/YYYY HH24') || CHR(58) || TO_CHAR(%1, 'MI') || CHR(58) || "
                          u"TO_CHAR(%1, 'SS')"_s.arg(quoted)
                        : u"strftime('%d/%m/%Y %H', %1) || CHAR(58) || strftime('%M', %1) || CHAR(58) || "
                          u"strftime('%S', %1)"_s.arg(quoted);
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Boolean:
        break;
    }
    return u"CAST(%1 AS VARCHAR(4000))"_s.arg(quoted);
}

bool isLike(const QString& operador) {
    return operador == u"Contendo"_s || operador == u"Iniciado"_s || operador == u"Finalizado"_s ||
           operador == u"Conteúdo"_s || operador == u"Iniciado por"_s;
}

/// The word read as a value of the column's kind, for an identical comparison.
QVariant typedAs(const QString& word, FieldKind kind) {
    const QString text = word.trimmed();
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Float: {
        static const QRegularExpression shape(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
        if (shape.match(text).hasMatch()) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (ok && std::isfinite(value))
                return value;
        }
        return text;
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QDate date = QDate::fromString(text, u"d/M/yyyy"_s);
        if (!date.isValid())
            return text;
        // A date and time column gets midnight, so ">=" with 5/3/2024 takes in that whole day,
        // while "=" meets only 00:00:00.
        return kind == FieldKind::Date ? QVariant(date) : QVariant(QDateTime(date, QTime(0, 0)));
    }
    default:
        return text;
    }
}

} // namespace

QStringList comparacoesPesquisa5() {
    return {u"Iniciado"_s, u"Finalizado"_s, u"Contendo"_s, u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s};
}

QStringList comparacoesPesquisa2() {
    return {u"Contendo"_s, u"Iniciado"_s, u"Finalizado"_s, u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s};
}

QString parametroPalavra() {
    return u"PESQUISA_PALAVRA"_s;
}

QStringList pesquisaQueryLines(const QString& sql, const QString& orderField) {
    QStringList lines;
    // The brackets stand on lines of their own, so a "--" comment ending the caller's statement
    // cannot swallow the closing one. That statement must not end in a semicolon, as it becomes a
    // subquery.
    lines << u"SELECT * FROM ("_s;
    lines << sql.split(QLatin1Char('\n'));
    // (the derived table needs a name on PostgreSQL)
    lines << u") PESQUISA"_s << markerWhere() << markerOrderBy();
    if (!orderField.trimmed().isEmpty())
        lines << u"ORDER BY "_s + quotedFieldName(orderField.trimmed());
    return lines;
}

PredicadoPesquisa predicadoPesquisa(const QString& operador, const QString& valor) {
    const QString value = valor.trimmed();
    const QString param = QLatin1Char(':') + parametroPalavra();
    if (operador == u"Contendo"_s)
        return {u"LIKE "_s + param, QVariant(u"%"_s + value + u"%"_s)};
    if (operador == u"Iniciado"_s)
        return {u"LIKE "_s + param, QVariant(value + u"%"_s)};
    if (operador == u"Finalizado"_s)
        return {u"LIKE "_s + param, QVariant(u"%"_s + value)};
    static const QStringList ordering{u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s};
    // Anything but the listed comparisons is taken as equality: the caption never reaches the text.
    const QString op = ordering.contains(operador) ? operador : u"="_s;
    return {op + QLatin1Char(' ') + param, QVariant(value)};
}

CondicaoPesquisa condicaoPesquisa(const QString& field, FieldKind kind, CaseMode mode,
                                  const QString& operador, const QString& word, bool postgres) {
    // For a text column NOME in upper case, "Contendo" and " ana " give WHERE Upper("NOME") LIKE
    // :PESQUISA_PALAVRA with "%ANA%" bound; predicadoPesquisa does the trimming.
    const QString quoted = quotedFieldName(field);
    QString value = word;
    QString column;
    switch (mode) {
    case CaseMode::Maiusculas:
        value = value.toUpper();
        column = u"Upper("_s + textExpression(quoted, kind, postgres) + u")"_s;
        break;
    case CaseMode::Minusculas:
        value = value.toLower();
        column = u"Lower("_s + textExpression(quoted, kind, postgres) + u")"_s;
        break;
    case CaseMode::Identico:
        // Patterns need text, but an ordering comparison keeps the bare column so that numbers and
        // dates compare by value: 9 comes before 10, which as text it would not.
        column = isLike(operador) ? textExpression(quoted, kind, postgres) : quoted;
        break;
    }
    if (mode == CaseMode::Identico && isLike(operador) && !postgres) {
        // SQLite's LIKE ignores case: an identical comparison compares the text itself.
        const QString param = QLatin1Char(':') + parametroPalavra();
        const QString typed = value.trimmed();
        // The word is bound without percent signs, as these functions take it literally:
        // "Iniciado" with "Ana" tests substr(column, 1, 3) = 'Ana'. The two-argument arg fills
        // both places in one pass and leaves percent signs inside the column expression alone.
        QString test;
        if (operador == u"Iniciado"_s || operador == u"Iniciado por"_s)
            test = u"substr(%1, 1, length(%2)) = %2"_s.arg(column, param);
        else if (operador == u"Finalizado"_s)
            test = u"substr(%1, -length(%2)) = %2"_s.arg(column, param);
        else
            test = u"instr(%1, %2) > 0"_s.arg(column, param);
        return {u"WHERE "_s + test, QVariant(typed)};
    }
    PredicadoPesquisa predicado = predicadoPesquisa(operador, value);
    if (mode == CaseMode::Identico && !isLike(operador))
        predicado.value = typedAs(predicado.value.toString(), kind);
    return {u"WHERE "_s + column + QLatin1Char(' ') + predicado.sql, predicado.value};
}

QStringList aplicaCondicaoPesquisa(const QStringList& lines, const QString& conditionLine) {
    QStringList result = lines;
    // The last markers count, since the caller's own statement may contain the same lines.
    // Removing the old marker and condition together keeps repeated searches from piling up, and
    // an empty condition line lifts the filter.
    qsizetype whereAt = lastMarkerLine(result, markerWhere());
    qsizetype orderAt = lastMarkerLine(result, markerOrderBy());
    if (whereAt < 0) {
        // No marker (not a text built by the dialog): the condition goes before the order part.
        whereAt = orderAt >= 0 ? orderAt : result.size();
        // Equal positions make the erase below remove nothing, so this case only inserts.
        orderAt = whereAt;
    } else if (orderAt < whereAt) {
        // With no order marker after the condition, everything from the WHERE marker to the end is
        // replaced.
        orderAt = result.size();
    }
    result.erase(result.begin() + whereAt, result.begin() + orderAt);
    result.insert(whereAt, markerWhere());
    result.insert(whereAt + 1, conditionLine);
    return result;
}

QStringList aplicaOrdemPesquisa(const QStringList& lines, const QString& field) {
    QStringList result = lines;
    const qsizetype orderAt = lastMarkerLine(result, markerOrderBy());
    // Without a marker nothing is cut and the order is added at the end. It carries no direction,
    // so sorting is ascending.
    if (orderAt >= 0)
        result.erase(result.begin() + orderAt, result.end());
    result << markerOrderBy() << u"ORDER BY "_s + quotedFieldName(field);
    return result;
}

bool isRowIdField(const QString& name) {
    return name.trimmed().compare(u"ROWID"_s, Qt::CaseInsensitive) == 0;
}

} // namespace zelta
