#pragma once
// Formatting of field values the way the screens write their formats: Delphi-style
// number patterns ("#,0", "##,###,##0.00", "0.00##"), date patterns ("dd/mm/yyyy hh:nn")
// and edit masks ("LLL 0A00", "999.999.999-99;1;_").  Numbers use the Brazilian separators:
// ',' decimal, '.' thousands.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace zelta {

inline constexpr QChar DecimalSeparator = QLatin1Char(',');
inline constexpr QChar ThousandSeparator = QLatin1Char('.');

/// Formats a number with a Delphi FormatFloat pattern (sections "positive;negative;zero").
/// An empty pattern gives the shortest exact form ("1234,5").
/// The module's formats (Brazilian Portuguese: dd/MM/yyyy, "1.234,56"), independent of the
/// host process's default locale, which the module never changes.
QLocale moduleLocale();

/// The one number-mask routine of the module (the weighing masks use it too): "0" forces a
/// digit, "#" shows one when there is one, the first "." places the decimal point, "," in the
/// integer part turns on grouping, quoted texts and other characters are copied, and up to
/// three sections separated by ";" serve positive, negative and zero values (a value that
/// rounds to zero in the positive section's decimals counts as zero).  Digits are rounded half
/// away from zero from the value's 15 significant digits.  An empty pattern gives the general
/// form: up to 15 significant digits, "1,2345E+20" for very large or small values.  The
/// separators written are parameters (the module's Brazilian ones by default); a value that
/// is not finite gives "".
QString formatFloat(const QString& pattern, double value, QChar decimalPoint = DecimalSeparator,
                    QChar thousandSeparator = ThousandSeparator);
/// Formats a date-time with a Delphi pattern (d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
/// s ss z zzz am/pm, quoted literals); "m" after "h" means minutes as in Delphi.
QString formatDateTime(const QString& pattern, const QDateTime& value);

/// The Qt input mask for a Delphi edit mask (its first section).
QString inputMaskFromEditMask(const QString& editMask);
/// True when the mask keeps its literals in the stored value (second section not "0").
bool editMaskSavesLiterals(const QString& editMask);
/// Puts the mask's literals back into a text stored without them (how a field with such a
/// mask shows its value); a text stored with its literals is returned as it is.
QString formatMaskText(const QString& editMask, const QString& text);
/// Removes the mask's literal characters from a text typed through it.
QString stripEditMaskLiterals(const QString& editMask, const QString& text);

/// Parses a number typed by a user: ',' or '.' as decimal point, '.' grouping allowed when
/// ',' is the decimal point.  ok false for anything else.
double parseNumber(const QString& text, bool* ok);
/// Parses a date typed by a user: dd/MM/yyyy, dd/MM/yy or ISO; invalid date when not one.
QDate parseDate(const QString& text);
/// Parses a date-time: a date as above optionally followed by hh:mm[:ss]; invalid when not one.
QDateTime parseDateTime(const QString& text);

} // namespace zelta
