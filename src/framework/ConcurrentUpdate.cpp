/*
 * Splits the text of an UPDATE into table, assignments and condition, then uses those parts to
 * read the row again and compare it with the values read earlier. parsePlainUpdate relies on the
 * two top-level scanners, so that keywords and commas inside quotes or parentheses do not cut the
 * text in the wrong place. verificaRegistroInalterado turns the result into a SELECT over the same
 * condition, and mesmoValorGravado decides whether each stored value still matches. The number N
 * of :zpN ties the steps together: it indexes both the bound values and the values read.
 */
#include "ConcurrentUpdate.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Decimal.h"
#include "framework/Field.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace zelta {

QString mensagemRegistroAlterado() {
    return QStringLiteral("Registro alterado por outra estação. Feche e abra novamente.");
}

namespace {

// The position of the next top-level `keyword` (outside parentheses and quotes) at or after
// `from`, as a whole word; -1 when none.
qsizetype topLevelKeyword(const QString& text, const QString& keyword, qsizetype from) {
    // The quote state is tested before anything else, so a parenthesis inside a literal does not
    // change the depth. A doubled quote, as in 'it''s', closes and reopens the literal at once,
    // which keeps the scan in step.
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && text.mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0) {
            // A letter, digit or underscore on either side makes this part of a longer name: WHERE
            // is not found in "somewhere" or in "WHERE_X".
            const bool startsWord = i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_');
            const qsizetype end = i + keyword.size();
            const bool endsWord =
                end >= text.size() || !(text.at(end).isLetterOrNumber() || text.at(end) == u'_');
            if (startsWord && endsWord)
                return i;
        }
    }
    return -1;
}

// The text split at its top-level commas.
QStringList topLevelItems(const QString& text) {
    // Same quote and parenthesis rules as topLevelKeyword: "a = :zp0, b = f(x, 1)" gives two
    // items, because the second comma lies at depth 1. Spaces are kept, and the text after the
    // last comma is added even when it is empty.
    QStringList items;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << text.mid(start, i - start);
            start = i + 1;
        }
    }
    items << text.mid(start);
    return items;
}

bool isTime(const QVariant& value) {
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

bool blank(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// A date or date-time as a value or as the text an engine stores ("2026-12-15 10:00:00",
// "2026-12-15T10:00:00.000", "2026-12-15").
std::optional<QDateTime> asDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        moment = QDateTime(day, QTime(0, 0));
    }
    return moment;
}

} // namespace

std::optional<PlainUpdate> parsePlainUpdate(const QString& text) {
    // The table must stand directly between UPDATE and SET; with an alias there the pattern does
    // not match and the statement goes unchecked.
    static const QRegularExpression head(QStringLiteral(R"(^\s*UPDATE\s+([\w."]+)\s+SET\s)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype setStart = match.capturedEnd(0);
    const qsizetype where = topLevelKeyword(text, QStringLiteral("WHERE"), setStart);
    if (where < 0)
        return std::nullopt;
    PlainUpdate update;
    update.table = match.captured(1);
    update.where = text.mid(where + 5).trimmed();
    // One closing semicolon is dropped. Any other semicolon refuses the statement, even one inside
    // a quoted literal.
    if (update.where.endsWith(QLatin1Char(';')))
        update.where.chop(1);
    // A second statement or a RETURNING clause is not a plain update.
    if (update.where.contains(QLatin1Char(';')) ||
        topLevelKeyword(update.where, QStringLiteral("RETURNING"), 0) >= 0)
        return std::nullopt;
    // From "SET a = :zp0, b = b + 1, c = :zp1 WHERE id = :zp2" come the assignments (a, 0) and (c,
    // 1); b is left out and the condition is "id = :zp2".
    static const QRegularExpression assignment(QStringLiteral(R"(^\s*([\w"]+)\s*=\s*:zp(\d+)\s*$)"));
    for (const QString& item : topLevelItems(text.mid(setStart, where - setStart))) {
        const QRegularExpressionMatch m = assignment.match(item);
        if (m.hasMatch())
            update.assignments.push_back({m.captured(1), m.captured(2).toInt()});
    }
    return update;
}

bool mesmoValorGravado(const QVariant& stored, const QVariant& read) {
    if (blank(stored) && blank(read))
        return true;
    if (isNumberValue(read) || isNumberValue(stored)) {
        // A blank counts as zero here, so a stored null equals a read 0.0, and a stored "10.50"
        // equals a read 10.5.
        const auto zeroIfBlank = [](const QVariant& v) -> std::optional<Decimal> {
            if (blank(v))
                return Decimal(0);
            // A double (what a field holds) is taken to six decimals, beyond any column of
            // the module; a value too large for that is compared as text below.
            const bool binary = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
            try {
                return Decimal::fromVariant(v, binary ? 6 : -1);
            } catch (const Error&) {
                return std::nullopt;
            }
        };
        const std::optional<Decimal> a = zeroIfBlank(stored);
        const std::optional<Decimal> b = zeroIfBlank(read);
        if (a && b)
            return *a == *b;
    }
    // Past the numeric rule, a blank equals only another blank.
    if (blank(stored) != blank(read))
        return false;
    if (isTime(read) || isTime(stored)) {
        const std::optional<QDateTime> a = asDateTime(stored);
        const std::optional<QDateTime> b = asDateTime(read);
        if (a && b) {
            // A stored "2026-12-15 10:00:00" equals a read date of 2026-12-15. A time of exactly
            // midnight also counts as no time, so only the days are compared then.
            const bool dayOnly = a->time() == QTime(0, 0) || b->time() == QTime(0, 0) ||
                                 read.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDate;
            if (dayOnly)
                return a->date() == b->date();
            return a->toSecsSinceEpoch() == b->toSecsSinceEpoch();
        }
    }
    if (stored.typeId() == QMetaType::QByteArray || read.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == read.toByteArray();
    QString a = stored.toString();
    QString b = read.toString();
    while (a.endsWith(QLatin1Char(' ')))
        a.chop(1);
    while (b.endsWith(QLatin1Char(' ')))
        b.chop(1);
    return a == b;
}

void verificaRegistroInalterado(QSqlDatabase db, const PlainUpdate& update, const QVariantList& bound,
                                const std::vector<std::optional<QVariant>>& read) {
    std::vector<const PlainUpdate::Assignment*> checked;
    for (const PlainUpdate::Assignment& a : update.assignments) {
        if (a.placeholder >= 0 && size_t(a.placeholder) < read.size() && read[size_t(a.placeholder)])
            checked.push_back(&a);
    }
    if (checked.empty())
        return;
    QStringList columns;
    for (const PlainUpdate::Assignment* a : checked)
        columns << a->column;
    // The condition keeps its original placeholder numbers, so the loop below binds by number and
    // not by position: for "id = :zp2" only zp2 is bound, from bound[2].
    QString text = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(columns.join(QStringLiteral(", ")), update.table, update.where);
    if (isPostgres(db))
        text += QStringLiteral(" FOR UPDATE");
    Query query(db);
    query.sql(text);
    static const QRegularExpression placeholder(QStringLiteral(R"(:zp(\d+)\b)"));
    for (auto it = placeholder.globalMatch(update.where); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        if (n >= 0 && n < bound.size())
            query.bind(QStringLiteral("zp") + QString::number(n), bound.at(n));
    }
    query.exec();
    if (!query.next())
        return;
    QVariantList stored;
    // The values are copied before the next call to next(), which leaves this row. Their order is
    // that of `checked`, which also gave the column list.
    for (size_t i = 0; i < checked.size(); ++i)
        stored << query.value(int(i));
    if (query.next())
        return; // not keyed by one row: the update's own count reports it
    for (size_t i = 0; i < checked.size(); ++i) {
        if (!mesmoValorGravado(stored.at(qsizetype(i)), *read[size_t(checked[i]->placeholder)]))
            throw Error(mensagemRegistroAlterado());
    }
}

} // namespace zelta
