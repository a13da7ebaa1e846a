/*
 * Splits SQL text into comments, quoted pieces, parameters and other text in one pass, and
 * rebuilds it in one of two ways. Both public functions hand a visitor to the same scanner, which
 * reports adjoining pieces from left to right, so appending each piece to the output keeps the
 * statement's order. One rewrite numbers the parameters and collects their names; the other drops
 * the comments.
 */
#include "DatasetSql.h"

namespace zelta {

namespace {

// Digits count at any position, the first included, so :1 is a parameter named 1.
bool nameChar(QChar ch) {
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$') ||
           ch == QLatin1Char('#');
}

// Calls visit(kind, begin, end) for each piece of the text: 'c' comment, 's' string or
// quoted identifier, 'p' parameter (begin/end of the name, without colon or quotes), 't'
// other text.  Returns nothing; the visitor builds what it needs.
template <typename Visit> void scan(const QString& sql, Visit visit) {
    const int n = int(sql.size());
    int i = 0;
    int textStart = 0;
    // Ordinary text is only reported when a special piece or the end cuts it off; the length test
    // avoids empty pieces between neighbours.
    auto flush = [&](int upTo) {
        if (upTo > textStart)
            visit('t', textStart, upTo);
    };
    while (i < n) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            flush(i);
            int k = i + 1;
            while (k < n) {
                if (sql.at(k) == ch) {
                    // A doubled quote stands for one quote inside the piece, so 'it''s' stays
                    // whole. Without a closing quote the piece runs to the end.
                    if (k + 1 < n && sql.at(k + 1) == ch) {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            const int end = k < n ? k + 1 : n;
            visit('s', i, end);
            i = textStart = end;
        } else if (ch == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            flush(i);
            int k = int(sql.indexOf(QLatin1Char('\n'), i));
            // The newline stays outside the comment and is reported as text, so lines remain
            // separate when comments are dropped.
            const int end = k < 0 ? n : k;
            visit('c', i, end);
            i = textStart = end;
        } else if (ch == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            flush(i);
            int k = int(sql.indexOf(QLatin1String("*/"), i + 2));
            const int end = k < 0 ? n : k + 2;
            visit('c', i, end);
            i = textStart = end;
        } else if (ch == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                i += 2; // cast
                continue;
            }
            if (i > 0 && sql.at(i - 1) == QLatin1Char(':')) {
                ++i;
                continue;
            }
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char('"')) {
                const int close = int(sql.indexOf(QLatin1Char('"'), i + 2));
                // An empty or unclosed quoted name is no parameter: the colon stays text and the
                // quote is then scanned as a quoted piece.
                if (close > i + 2) {
                    flush(i);
                    visit('p', i + 2, close);
                    i = textStart = close + 1;
                    continue;
                }
            } else if (i + 1 < n && nameChar(sql.at(i + 1))) {
                flush(i);
                int k = i + 1;
                while (k < n && nameChar(sql.at(k)))
                    ++k;
                visit('p', i + 1, k);
                i = textStart = k;
                continue;
            }
            ++i;
        } else {
            ++i;
        }
    }
    flush(n);
}

} // namespace

ParsedSql parseSqlParams(const QString& sql) {
    ParsedSql parsed;
    parsed.text.reserve(sql.size());
    scan(sql, [&](char kind, int begin, int end) {
        if (kind == 'p') {
            // The number is the list size before the name is added, so placeholder n matches
            // params[n]. A repeated :ID gives :zp0 and :zp1, with ID listed twice.
            parsed.text += QStringLiteral(":zp") + QString::number(parsed.params.size());
            parsed.params << sql.mid(begin, end - begin);
        } else {
            parsed.text += QStringView(sql).mid(begin, end - begin);
        }
    });
    return parsed;
}

QString sqlWithoutComments(const QString& sql) {
    QString out;
    scan(sql, [&](char kind, int begin, int end) {
        if (kind == 'c')
            out += QLatin1Char(' ');
        else if (kind == 'p')
            out += QLatin1Char(':') + sql.mid(begin, end - begin);
        else
            out += QStringView(sql).mid(begin, end - begin);
    });
    return out;
}

} // namespace zelta
