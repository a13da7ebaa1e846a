/*
 * Turns field values into display text and typed text back into values, in Brazilian form. Numbers
 * go through a pattern of up to three sections (positive, negative, zero): the value is rounded in
 * decimal digits first, and those digits are then laid into the chosen section's placeholders.
 * Dates are formatted by walking runs of pattern letters and parsed with regular expressions. Edit
 * masks are split once into mask, save-literals flag and blank character; the same split feeds the
 * Qt input mask and the two functions that put literals into a text or take them out. The
 * functions keep no state between calls, and bad input comes back as an empty string, an invalid
 * date or ok set to false, not as an exception.
 */
#include "FieldFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zelta {

namespace {

// Splits a pattern into sections at ';' outside quotes.
QStringList sections(const QString& pattern) {
    // Quotes stay in the sections, because formatSection and sectionDecimals need them to tell
    // literal text from placeholders. The result has at least one element, even for an empty
    // pattern, so parts.at(0) is valid for the callers.
    QStringList result;
    QString current;
    QChar quote;
    for (QChar ch : pattern) {
        if (!quote.isNull()) {
            // Only the same kind of quote closes the text, so a double quote may stand inside
            // single quotes and the reverse.
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            result << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    result << current;
    return result;
}

// Decimal digits of |value| rounded half-up at `decimals` places, from its 15 significant
// digits (as the original's formatting does, so 2.675 shows 2,68).
void roundedDigits(double value, int decimals, QString* integerPart, QString* fraction) {
    // Rounding works on decimal text because the binary value of 2.675 lies slightly below it; at
    // 15 significant digits it reads 2.67500000000000 and the 5 is there to round up.
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    QString digits = sci.left(1) + sci.mid(2, 14);
    int exponent = sci.mid(sci.indexOf(QLatin1Char('e')) + 1).toInt();
    // A single digit is enough for zero; it is stripped again below, so zero leaves an empty
    // integer part and the caller supplies whatever zeros its pattern demands.
    if (value == 0.0) {
        digits = QStringLiteral("0");
        exponent = 0;
    }
    int intDigits = exponent + 1; // digits before the decimal point (may be <= 0)
    // Index of the first digit to drop. For 2.675 at 2 decimals intDigits is 1 and keep is 3, so
    // "267" stays and the next digit, 5, rounds it to "268".
    const int keep = intDigits + decimals;
    // The value is below a tenth of the last place shown, so nothing can round up: 0.0004 at 2
    // decimals gives keep -1 and ends as the fraction "00".
    if (keep < 0) {
        digits = QString();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            // The carry runs left through the nines. When keep is 0 the loop does not run and i is
            // already -1, which is how 0.005 at 2 decimals becomes 0.01.
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            // The carry ran out of digits, so the number gains a place: 9.996 at 2 decimals goes
            // from "999" to "000" to "1000", and intDigits becomes 2, giving "10" and "00".
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++intDigits;
            }
        }
    }
    // Place the decimal point.
    if (intDigits <= 0) {
        *integerPart = QString();
        *fraction = QString(-intDigits, QLatin1Char('0')) + digits;
    } else {
        // Past 15 integer digits the rest of the number is filled with zeros, so 1e20 keeps its
        // magnitude.
        if (digits.size() < intDigits)
            digits += QString(intDigits - digits.size(), QLatin1Char('0'));
        *integerPart = digits.left(intDigits);
        *fraction = digits.mid(intDigits);
    }
    // Needed when keep was negative: the zeros put before the first digit can outnumber the
    // decimals asked for.
    if (fraction->size() > decimals)
        fraction->truncate(decimals);
    // Leading zeros are the pattern's decision, not the number's: 0.5 leaves an empty integer
    // part, which "0.00" shows as "0,50" and "#.00" as ",50".
    while (integerPart->startsWith(QLatin1Char('0')))
        integerPart->remove(0, 1);
}

// Puts a separator wherever the number of digits still to come is a multiple of three, so
// "1234567" becomes "1.234.567" with '.'. It expects digits only, without sign or decimals.
QString group(const QString& digits, QChar thousandSeparator) {
    QString result;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += thousandSeparator;
        result += digits.at(i);
    }
    return result;
}

/// The most decimals a section shows (its placeholders after the first '.').
int sectionDecimals(const QString& section) {
    // The count must agree with fracPlaceholders in formatSection, since formatFloat uses it to
    // decide whether a value will show as zero before it picks a section.
    int decimals = 0;
    bool inFraction = false;
    QChar quote;
    for (QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('.')) {
            inFraction = true;
        } else if (inFraction && (ch == QLatin1Char('0') || ch == QLatin1Char('#'))) {
            ++decimals;
        }
    }
    return decimals;
}

// Formats one section in two passes: the first sorts the pattern into prefix, integer tokens,
// fraction placeholders and suffix, the second rounds the value and fills them. A negative value
// gets a '-' in front of the prefix, so a caller using a section meant for negatives passes the
// absolute value.
QString formatSection(const QString& section, double value, QChar decimalPoint, QChar thousandSeparator) {
    // Tokens of the number: placeholders ('0', '#') and literal characters between them.
    struct Token {
        QChar ch;
        bool placeholder;
    };
    QString prefix, suffix;
    std::vector<Token> integer; // up to the decimal point
    int fracPlaceholders = 0, fracMin = 0;
    bool thousands = false, inFraction = false, seenPlaceholder = false;
    QChar quote;
    // Whether such text is inside the number or behind it is known only later: another integer
    // placeholder moves it among the tokens, the end of the section makes it the suffix.
    QString pendingLiteral; // literal text after the last placeholder so far
    auto literal = [&](QChar ch) {
        if (!seenPlaceholder)
            prefix += ch;
        else
            pendingLiteral += ch;
    };
    for (QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                literal(ch);
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (inFraction) {
                // fracPlaceholders is the most decimals shown; fracMin is the position of the last
                // '0', hence the fewest. "0.0##" gives 3 and 1, so 1.5 shows as "1,5" and 1.2345
                // as "1,235".
                ++fracPlaceholders;
                if (ch == QLatin1Char('0'))
                    fracMin = fracPlaceholders;
            } else {
                for (QChar l : std::as_const(pendingLiteral))
                    integer.push_back({l, false});
                integer.push_back({ch, true});
            }
            pendingLiteral.clear();
            seenPlaceholder = true;
            continue;
        }
        if (ch == QLatin1Char('.') && !inFraction) {
            if (!seenPlaceholder)
                prefix += pendingLiteral;
            pendingLiteral.clear();
            inFraction = true;
            // The point counts as a placeholder from here on, so text after it can no longer land
            // in the prefix, even when no digit placeholder came before it.
            seenPlaceholder = true;
            continue;
        }
        // The comma is only a switch: its position does not matter, and the whole integer part is
        // grouped in threes.
        if (ch == QLatin1Char(',') && !inFraction) {
            thousands = true;
            continue;
        }
        literal(ch);
    }
    suffix = pendingLiteral;
    if (integer.empty() && fracPlaceholders == 0 && !inFraction)
        return prefix; // no number in the section: its text alone

    QString digits, fraction;
    roundedDigits(value, fracPlaceholders, &digits, &fraction);
    // Trims the optional decimals. The padding after it covers fractions that came back short, as
    // for zero or for numbers whose 15 digits are all used before the point.
    while (fraction.size() > fracMin && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() < fracMin)
        fraction += QString(fracMin - fraction.size(), QLatin1Char('0'));

    const bool literalsInside =
        std::any_of(integer.cbegin(), integer.cend(), [](const Token& t) { return !t.placeholder; });
    QString integerText;
    if (!literalsInside) {
        // Minimum digits: the placeholders from the first '0' on.
        int intZeros = 0;
        bool zeroSeen = false;
        // "#,##0" demands one digit and "000" three, so 7 shows as "7" and "007". Each placeholder
        // after the first '0' counts, even a '#'.
        for (const Token& t : integer) {
            zeroSeen = zeroSeen || t.ch == QLatin1Char('0');
            if (zeroSeen)
                ++intZeros;
        }
        integerText = digits;
        if (integerText.size() < intZeros)
            integerText = QString(intZeros - integerText.size(), QLatin1Char('0')) + integerText;
        // Grouping comes after the padding so that the added zeros are grouped as well: 7 with
        // "0,000" shows as "0.007".
        if (thousands)
            integerText = group(integerText, thousandSeparator);
    } else {
        // Digits fill the placeholders from the right; literals stay where they are written.
        int next = int(digits.size()) - 1;
        for (int i = int(integer.size()) - 1; i >= 0; --i) {
            const Token& t = integer[size_t(i)];
            // A literal is shown only if a digit still has to appear to its left, either from the
            // value or forced by a '0'. Thus 12 with "##/##" shows "12", while 123 with "00/00"
            // shows "01/23".
            const bool zeroLeft = std::any_of(integer.cbegin(), integer.cbegin() + i, [](const Token& k) {
                return k.ch == QLatin1Char('0') && k.placeholder;
            });
            if (t.placeholder) {
                if (next >= 0)
                    integerText.prepend(digits.at(next--));
                else if (t.ch == QLatin1Char('0'))
                    integerText.prepend(QLatin1Char('0'));
            } else if (next >= 0 || zeroLeft) {
                integerText.prepend(t.ch);
            }
        }
        // Digits beyond the placeholders are not lost; they go in front: 1234 with "0/0" shows
        // "123/4".
        if (next >= 0)
            integerText.prepend(digits.left(next + 1));
    }
    QString number = integerText;
    // The decimal point appears only together with decimals: 5 with "0.##" shows "5", without a
    // trailing comma.
    if (!fraction.isEmpty())
        number += decimalPoint + fraction;
    // The sign depends on the digits shown, not on the value, so that -0.001 with "0.00" does not
    // read "-0,00".
    const bool zero = !std::any_of(number.cbegin(), number.cend(),
                                   [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    const QString sign = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    return sign + prefix + number + suffix;
}

// Used when a field has no pattern. Qt writes at least two exponent digits ("1e-05"); the loop
// below drops the leading zero but leaves at least one digit.
QString generalFloat(double value, QChar decimalPoint) {
    // Up to 15 significant digits; an exponent ("1,2345E+20", "1E-5") past 15 integer digits
    // or below 0,0001.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        const QChar sign = text.at(e + 1);
        QString exponent = text.mid(e + 2);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = mantissa + QLatin1Char('E') + sign + exponent;
    }
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace

// Picks the section and leaves the layout to formatSection. An absent or empty negative or zero
// section falls back to the first one. Infinity and NaN give an empty string.
QString formatFloat(const QString& pattern, double value, QChar decimalPoint, QChar thousandSeparator) {
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty())
        return generalFloat(value, decimalPoint);
    const QStringList parts = sections(pattern);
    // Zero is what shows as zero in the positive section's decimals (-0,001 with "0.00").
    QString digits, fraction;
    // Zero is judged after rounding, so with "0.00;(0.00)" the value -0.001 shows "0,00" and not
    // "(0,00)".
    roundedDigits(value, sectionDecimals(parts.at(0)), &digits, &fraction);
    const bool zero = !std::any_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return c != QLatin1Char('0');
    }) && !std::any_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    // A quoted text counts as a non-empty section, so "0.00;;'-'" shows a dash for zero.
    if (zero && parts.size() > 2 && !parts.at(2).isEmpty())
        return formatSection(parts.at(2), 0.0, decimalPoint, thousandSeparator);
    // The sign is dropped because the negative section marks it with its own text: -5 with
    // "0.00;(0.00)" shows "(5,00)".
    if (value < 0 && !zero && parts.size() > 1 && !parts.at(1).isEmpty())
        return formatSection(parts.at(1), -value, decimalPoint, thousandSeparator);
    return formatSection(parts.at(0), zero ? 0.0 : value, decimalPoint, thousandSeparator);
}

// Walks the pattern in runs of one letter, in either case; the length of a run picks the short,
// padded or named form. Characters that are no pattern letter are copied. An invalid date-time
// gives an empty string.
QString formatDateTime(const QString& pattern, const QDateTime& value) {
    if (!value.isValid())
        return QString();
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Tells minutes from months, both written 'm'. Literals leave it set, so the ':' in "hh:mm"
    // does not break the link; in "dd/mm/yyyy hh:mm" the first "mm" is the month and the second
    // the minute.
    bool lastWasHour = false;
    const int n = int(pattern.size());
    // Length of the run of the same letter starting at i. It is called only where the letter
    // stands, so it returns at least 1 and the main loop moves on.
    auto run = [&](int i, QChar c) {
        int k = i;
        while (k < n && pattern.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    auto two = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < n;) {
        const QChar ch = pattern.at(i);
        const QChar lower = ch.toLower();
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the pattern as text.
            const int end = int(pattern.indexOf(ch, i + 1));
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // Must be tested before the single letters, or the 'm' of "am/pm" would be taken for a
        // month. It only adds the marker; the hour is still written from 0 to 23.
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lower == QLatin1Char('y')) {
            const int len = run(i, lower);
            out += len <= 2 ? two(date.year() % 100) : QString::number(date.year());
            i += len;
        } else if (lower == QLatin1Char('m')) {
            const int len = run(i, lower);
            // Three or more letters mean the month's name even straight after an hour.
            if (lastWasHour && len <= 2) {
                out += len == 2 ? two(time.minute()) : QString::number(time.minute());
            } else if (len == 1) {
                out += QString::number(date.month());
            } else if (len == 2) {
                out += two(date.month());
            } else if (len == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
            i += len;
        } else if (lower == QLatin1Char('d')) {
            const int len = run(i, lower);
            if (len == 1)
                out += QString::number(date.day());
            else if (len == 2)
                out += two(date.day());
            else if (len == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
            i += len;
        } else if (lower == QLatin1Char('h')) {
            const int len = run(i, lower);
            out += len >= 2 ? two(time.hour()) : QString::number(time.hour());
            lastWasHour = true;
            i += len;
        } else if (lower == QLatin1Char('n')) {
            const int len = run(i, lower);
            out += len >= 2 ? two(time.minute()) : QString::number(time.minute());
            lastWasHour = false;
            i += len;
        } else if (lower == QLatin1Char('s')) {
            const int len = run(i, lower);
            out += len >= 2 ? two(time.second()) : QString::number(time.second());
            lastWasHour = false;
            i += len;
        } else if (lower == QLatin1Char('z')) {
            const int len = run(i, lower);
            out += len >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
            i += len;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

namespace {

QStringList maskSections(const QString& editMask) {
    // Sections are separated by ';' unless escaped with '\'.
    QStringList parts;
    QString current;
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar ch = editMask.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < editMask.size()) {
            // The backslash is kept with its character, because the functions that walk the mask
            // must still see that the character is a literal.
            current += ch;
            current += editMask.at(++i);
        } else if (ch == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    parts << current;
    return parts;
}

// The mask characters that stand for one character of the text. The list has to match the
// placeholder cases in inputMaskFromEditMask, or formatted and stripped texts would drift from
// what the edit shows.
bool isMaskPlaceholder(QChar ch) {
    return QStringLiteral("LlAaCc09#").contains(ch);
}

} // namespace

// Translates the mask character by character into Qt's syntax and appends the blank character:
// "000.000.000-00;0;_" becomes "999.999.999-99;_". The middle section has no counterpart in a Qt
// mask; editMaskSavesLiterals reads it.
QString inputMaskFromEditMask(const QString& editMask) {
    if (editMask.isEmpty())
        return QString();
    const QStringList parts = maskSections(editMask);
    const QString mask = parts.at(0);
    QString out;
    // Characters with a meaning in a Qt mask. A literal among them needs a backslash, or Qt would
    // treat it as a placeholder or a control: the 'D' of "D-00" has to come out as "\D-99".
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask.at(i);
        switch (ch.unicode()) {
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        // The two digits swap meaning: in the edit mask '0' is a required digit and '9' an
        // optional one, in Qt it is the other way round.
        case '0':
            out += QLatin1Char('9');
            break;
        case '9':
            out += QLatin1Char('0');
            break;
        case '#':
            out += QLatin1Char('#');
            break;
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            // "<>" ends case conversion, which Qt writes as '!'. It has to be seen as a pair,
            // otherwise it would come out as lower case followed by upper case.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '!':
            break; // leading blanks are not kept apart in Qt
        case '\\':
            if (i + 1 < mask.size()) {
                const QChar literal = mask.at(++i);
                // The backslash is written again only where Qt needs it: "\A" stays "\A", but "\L"
                // becomes a plain "L". A backslash at the end of the mask is ignored.
                if (qtMeta.contains(literal))
                    out += QLatin1Char('\\');
                out += literal;
            }
            break;
        default:
            if (qtMeta.contains(ch))
                out += QLatin1Char('\\');
            out += ch;
        }
    }
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        out += QLatin1Char(';') + parts.at(2).at(0);
    return out;
}

// Literals count as saved unless the second section is exactly "0"; a mask without that section
// saves them.
bool editMaskSavesLiterals(const QString& editMask) {
    const QStringList parts = maskSections(editMask);
    return parts.size() < 2 || parts.at(1).trimmed() != QLatin1String("0");
}

// Adds the literals to a text stored without them: "12345678" with "00000-000;0;_" gives
// "12345-678". A text stored with its literals is returned as it is, since adding them again would
// double them.
QString formatMaskText(const QString& editMask, const QString& text) {
    if (editMask.isEmpty() || editMaskSavesLiterals(editMask))
        return text;
    const QString mask = maskSections(editMask).at(0);
    QString out;
    int pos = 0;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask.at(i);
        // Case and alignment marks take no position in the text, so they must not move pos.
        if (ch == QLatin1Char('>') || ch == QLatin1Char('<') || ch == QLatin1Char('!'))
            continue;
        if (ch == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                out += mask.at(++i);
            continue;
        }
        if (isMaskPlaceholder(ch)) {
            // A text that runs short is filled with blanks so that the literals after it keep
            // their place.
            out += pos < text.size() ? text.at(pos) : QLatin1Char(' ');
            ++pos;
        } else {
            out += ch;
        }
    }
    return out.trimmed();
}

// The reverse of formatMaskText: "12345-678" with "00000-000" gives "12345678". The text must line
// up with the mask, one character for each placeholder or literal, because characters are picked
// by position and not compared. An empty mask yields an empty result, not the unchanged text.
QString stripEditMaskLiterals(const QString& editMask, const QString& text) {
    const QString mask = maskSections(editMask).at(0);
    QString out;
    int pos = 0;
    for (int i = 0; i < mask.size() && pos < text.size(); ++i) {
        const QChar ch = mask.at(i);
        if (ch == QLatin1Char('>') || ch == QLatin1Char('<') || ch == QLatin1Char('!'))
            continue;
        if (ch == QLatin1Char('\\')) {
            ++i;
            ++pos; // a literal position
            continue;
        }
        if (isMaskPlaceholder(ch))
            out += text.at(pos);
        // Literals advance the text position too; they are only not copied.
        ++pos;
    }
    return out;
}

// Reads Brazilian and plain notation. An unreadable or empty text returns 0.0, so only ok tells it
// from a real zero.
double parseNumber(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    // A comma decides the meaning of the dots: "1.234,56" is 1234.56, but "1.234" without a comma
    // is 1.234, with the dot as decimal point.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool good = false;
    const double value = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good && std::isfinite(value);
    return good ? value : 0.0;
}

// Accepts year-first dates with '-', day-first dates with '/', '.' or '-', and eight bare digits
// as day, month, year ("01022024" is 1 February 2024). A time after a blank or 'T' is ignored
// here, except that the bare digits allow none. An impossible date such as 31/02 comes back
// invalid.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression dmy(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?:[ T].*)?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T].*)?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    m = dmy.match(t);
    if (!m.hasMatch())
        m = digits.match(t);
    if (!m.hasMatch())
        return QDate();
    int year = m.captured(3).toInt();
    // Two-digit years turn at 50: 49 is 2049 and 50 is 1950.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

// The date part goes through parseDate, so both accept the same date forms. Seconds are optional
// and count as 0; a fraction of a second is dropped.
QDateTime parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    const QDate date = parseDate(t);
    if (!date.isValid())
        return QDateTime();
    static const QRegularExpression timePart(
        QStringLiteral("[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?$"));
    const QRegularExpressionMatch m = timePart.match(t);
    if (!m.hasMatch()) {
        // A date alone is midnight; anything else after the date is not a time.
        const int blank = int(t.indexOf(QRegularExpression(QStringLiteral("[ T]"))));
        // Distinguishes a missing time from an unreadable one: "05/03/2024" is midnight, while
        // "05/03/2024 abc" is invalid instead of silently losing its tail.
        if (blank >= 0 && !t.mid(blank).trimmed().isEmpty())
            return QDateTime();
        return QDateTime(date, QTime(0, 0));
    }
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only the number of digits, so "25:00" gets this far and is turned down
    // here.
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// Fixed to Brazilian Portuguese, whatever the machine's regional settings are. formatDateTime
// builds the same locale itself, so a change here does not reach its month and day names.
QLocale moduleLocale() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

} // namespace zelta
