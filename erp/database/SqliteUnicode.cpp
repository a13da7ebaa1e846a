// upper, lower and LIKE on SQLite for any letter, not only ASCII: "joão" LIKE "JOÃO%" and
// upper('joão') = 'JOÃO', as PostgreSQL answers with a UTF-8 database.  LIKE stays
// case-insensitive, as SQLite's own is for ASCII.
#include "SqliteFunctions.h"

#include <QString>

#include <sqlite3.h>

namespace erp::sqlite {
namespace {

QString argText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void resultQString(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = argText(argv[0]);
    resultQString(ctx, upper ? text.toUpper() : text.toLower());
}

void upperFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    caseFunction(ctx, argc, argv, true);
}

void lowerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    caseFunction(ctx, argc, argv, false);
}

// % any run, _ one character, `escape` makes the next character literal; both sides folded.
bool likeMatch(QStringView pattern, QStringView text, QChar escape) {
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (c == QLatin1Char('_') || c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// like(pattern, text[, escape]) -- what "text LIKE pattern [ESCAPE e]" calls.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0).toCaseFolded();
    }
    // Surrogate pairs fold as their halves: fine for the Latin, Greek and Cyrillic letters
    // names are written in.
    const QString pattern = argText(argv[0]).toCaseFolded();
    const QString text = argText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

} // namespace

int registerUnicodeFunctions(sqlite3* db) {
    static const Function functions[] = {
        {"upper", 1, upperFunction, true},
        {"lower", 1, lowerFunction, true},
        {"like", 2, likeFunction, true},
        {"like", 3, likeFunction, true},
    };
    return registerAll(db, functions);
}

} // namespace erp::sqlite
