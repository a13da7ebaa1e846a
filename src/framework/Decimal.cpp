/*
 * Does exact decimal arithmetic on a 64-bit unit count and a scale, using 128-bit integers for
 * intermediate results. Arithmetic aligns or combines the scales in wide units, then narrows
 * through one range check that throws when the result does not fit. Text input is reduced to one
 * canonical form and read by a single parser, which answers no value for bad input instead of
 * throwing. Doubles also enter through their shortest decimal text, so rounding works on decimal
 * digits and not on the binary fraction.
 */
#include "Decimal.h"

#include "core/Errors.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zelta {
namespace {

__extension__ typedef __int128 Wide; // products of two 64-bit units

constexpr qint64 Max64 = std::numeric_limits<qint64>::max();
constexpr qint64 Min64 = std::numeric_limits<qint64>::min();

// Callers pass differences between valid scales, so n is at most 18. Units below 2^63 times 10^18
// stay under 2^123, which leaves room to add two aligned operands.
Wide pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

[[noreturn]] void outOfRange(const char* what) {
    throw Error(QStringLiteral("Valor fora do limite (%1).").arg(QLatin1String(what)));
}

void checkScale(int scale) {
    if (scale < 0 || scale > Decimal::MaxScale)
        throw Error(QStringLiteral("Número de casas decimais inválido: %1.").arg(scale));
}

// A Decimal from wide units; throws when they do not fit in 64 bits.
Decimal make(Wide units, int scale) {
    // The check must come before the cast, which would otherwise drop the high bits without
    // notice. The real bound is the 64-bit range, so some 19-digit counts pass.
    if (units > Wide(Max64) || units < Wide(Min64))
        outOfRange("mais de 18 dígitos");
    return Decimal::fromUnits(static_cast<qint64>(units), scale);
}

// True for [sign]d[dd](.ddd)+ : digits grouped by thousands, the first group not "0".
bool groupsOfThousands(QStringView t, QChar separator) {
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        t = t.mid(1);
    const QList<QStringView> groups = t.split(separator);
    // Refusing a first group of "0" is what lets 0.125 be read as a fraction, while 18.500 counts
    // as grouped thousands.
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3 || groups[0][0] == QLatin1Char('0'))
        return false;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0 && groups[g].size() != 3)
            return false;
        for (QChar c : groups[g]) {
            // isDigit also accepts digits of other scripts, whose codes would break the later
            // subtraction of '0'; only ASCII digits pass.
            if (!c.isDigit() || c.unicode() >= 128)
                return false;
        }
    }
    return true;
}

// Divides rounding as asked; divisor > 0.
Wide divideRounded(Wide value, Wide divisor, Decimal::Rounding rounding) {
    Wide q = value / divisor;
    const Wide r = value % divisor; // same sign as value
    if (r == 0 || rounding == Decimal::Truncate)
        return q;
    // Integer division truncates towards zero, so only the remainder's size matters here and the
    // step follows the value's sign. For -125 / 10, q is -12 and twice is 10, a tie: HalfUp gives
    // -13, while HalfEven keeps the even -12.
    const Wide twice = (r < 0 ? -r : r) * 2;
    const bool up = twice > divisor || (twice == divisor && (rounding == Decimal::HalfUp || (q % 2) != 0));
    if (up)
        q += value < 0 ? -1 : 1;
    return q;
}

void ensureConverters() {
    // The static initialiser runs once, even with several threads, so the converters are
    // registered a single time. toVariant calls this before it builds its variant.
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        return true;
    }();
    Q_UNUSED(done);
}

// Parses [sign] digits [. digits] [e[sign]digits] with '.' as decimal point and no blanks.
std::optional<Decimal> parseCanonical(QStringView t) {
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    Wide units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            if (units == 0 && c == QLatin1Char('0')) {
                if (point)
                    ++scale;
                continue;
            }
            units = units * 10 + (c.unicode() - '0');
            if (point)
                ++scale;
            // Allows about three digits more than 64 bits hold, so that trailing zeros can still
            // be trimmed below, and stops long before the 128-bit value could overflow.
            if (units > Wide(Max64) * 1000)
                return std::nullopt;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Rejects a lone sign or point, while "5." and ".5" are both accepted.
    if (digits == 0)
        return std::nullopt;
    int exponent = 0;
    if (i < t.size()) {
        // The digit loop stopped at something other than a digit or first point; only an exponent
        // may follow, so a second point or an inner blank ends in no value.
        if (t[i] != QLatin1Char('e') && t[i] != QLatin1Char('E'))
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
            expNegative = t[i] == QLatin1Char('-');
            ++i;
        }
        if (i >= t.size())
            return std::nullopt;
        for (; i < t.size(); ++i) {
            // Testing the exponent before it grows keeps it to about 10000, so a long run of
            // digits cannot overflow the int.
            if (!t[i].isDigit() || t[i].unicode() >= 128 || exponent > 1000)
                return std::nullopt;
            exponent = exponent * 10 + (t[i].unicode() - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    // The exponent just moves the point: 1e-3 has units 1 and gets scale 3, while 1.5e3 has units
    // 15 and scale 1 - 3 = -2, which the loop below turns into 1500 at scale 0.
    scale -= exponent;
    // Drop trailing zeros beyond the largest scale, then bring the scale into 0..18.
    while (scale > Decimal::MaxScale && units % 10 == 0 && units != 0) {
        units /= 10;
        --scale;
    }
    // Zero is the same at any scale, so 0e-30 becomes zero at scale 18 instead of being refused
    // for too many decimals.
    if (units == 0)
        scale = std::clamp(scale, 0, Decimal::MaxScale);
    if (scale > Decimal::MaxScale)
        return std::nullopt;
    while (scale < 0) {
        units *= 10;
        ++scale;
        // Checked after each step, so a large exponent ends the loop early rather than
        // overflowing.
        if (units > Wide(Max64))
            return std::nullopt;
    }
    if (units > Wide(Max64))
        return std::nullopt;
    return Decimal::fromUnits(static_cast<qint64>(negative ? -units : units), scale);
}

} // namespace

Decimal Decimal::fromUnits(qint64 units, int scale) {
    checkScale(scale);
    Decimal d;
    d.units_ = units;
    d.scale_ = scale;
    return d;
}

std::optional<Decimal> Decimal::fromText(QStringView text) {
    // Only blanks at the ends are dropped; one between digits makes the parser refuse the text.
    return parseCanonical(text.trimmed());
}

std::optional<Decimal> Decimal::parse(QStringView text, QChar decimalPoint, QChar thousandSeparator) {
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            t.append(c);
    }
    if (t.isEmpty())
        return std::nullopt;
    const bool hasPoint = t.contains(decimalPoint);
    QString out;
    out.reserve(t.size());
    // With no distinct thousand separator there is nothing to disambiguate, and only the decimal
    // point is translated.
    if (thousandSeparator.isNull() || thousandSeparator == decimalPoint) {
        for (QChar c : t)
            out.append(c == decimalPoint ? QLatin1Char('.') : c);
    } else if (hasPoint) {
        const qsizetype at = t.indexOf(decimalPoint);
        // Once a decimal point is present, separators before it are simply dropped without
        // checking group sizes. A second decimal point is left for parseCanonical to refuse.
        if (t.indexOf(thousandSeparator, at) >= 0)
            return std::nullopt; // grouping after the decimal point
        for (QChar c : t) {
            if (c == thousandSeparator)
                continue;
            out.append(c == decimalPoint ? QLatin1Char('.') : c);
        }
    } else if (!t.contains(thousandSeparator)) {
        out = t;
    } else if (t.count(thousandSeparator) == 1 && !groupsOfThousands(t, thousandSeparator)) {
        for (QChar c : t)
            out.append(c == thousandSeparator ? QLatin1Char('.') : c);
    } else {
        if (!groupsOfThousands(t, thousandSeparator))
            return std::nullopt;
        for (QChar c : t) {
            if (c != thousandSeparator)
                out.append(c);
        }
    }
    // Typed text has no exponent.
    if (out.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    return parseCanonical(out);
}

std::optional<Decimal> Decimal::fromDouble(double value, int scale, Rounding rounding) {
    checkScale(scale);
    if (!std::isfinite(value))
        return std::nullopt;
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (result.ec != std::errc())
        return std::nullopt;
    const QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // Round in text first when the shortest form has more decimals than 18.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The text has the form d.ddde+XX. For 18500.5 it is 1.85005e+04, so the mantissa digits are
    // 185005, the exponent is 4 and 6 - 1 - 4 = 1 decimal is present.
    const int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('.'));
    bool negative = false;
    if (mantissa.startsWith(QLatin1Char('-'))) {
        negative = true;
        mantissa.remove(0, 1);
    }
    // value = 0.mantissa x 10^(exponent+1); digits beyond `scale` decimals are rounded away.
    const int decimalsOfMantissa = int(mantissa.size()) - 1 - exponent;
    // Nothing has to be rounded away here; the text is read exactly and rounded() only pads it
    // with zeros.
    if (decimalsOfMantissa <= scale) {
        std::optional<Decimal> d = parseCanonical(text);
        return d ? std::optional<Decimal>(d->rounded(scale, rounding)) : std::nullopt;
    }
    // 0.1 + 0.2 has 17 mantissa digits and 17 decimals; at scale 2 it keeps 17 - 15 = 2 digits,
    // 30, giving 0.30.
    const int keep = int(mantissa.size()) - (decimalsOfMantissa - scale); // digits kept
    // The first digit lies below the rounding position, as for 0.0001 at scale 2, so the result is
    // zero. With keep equal to 0 it sits right after the last kept place and may still round up:
    // 0.005 gives 0.01 with HalfUp.
    if (keep < 0)
        return Decimal::fromUnits(0, scale);
    if (keep > 19)
        return std::nullopt;
    Wide kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (mantissa[i].unicode() - '0');
    // The dropped digits decide the rounding.
    const QString dropped = mantissa.mid(keep);
    const auto anyNonZero = [](QStringView digits) {
        for (QChar c : digits) {
            if (c != QLatin1Char('0'))
                return true;
        }
        return false;
    };
    if (rounding != Truncate && anyNonZero(dropped)) {
        const QChar first = dropped[0];
        const bool restNonZero = anyNonZero(QStringView(dropped).mid(1));
        bool up = first > QLatin1Char('5') || (first == QLatin1Char('5') && restNonZero);
        // An exact tie is judged on the decimal digits: 1.005 at scale 2 keeps 100 and drops 5, so
        // HalfUp gives 1.01 although the stored binary value is slightly below 1.005.
        if (first == QLatin1Char('5') && !restNonZero)
            up = rounding == HalfUp || (kept % 2) != 0;
        if (up)
            ++kept;
    }
    if (kept > Wide(Max64))
        return std::nullopt;
    return Decimal::fromUnits(static_cast<qint64>(negative ? -kept : kept), scale);
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value, int scale, Rounding rounding) {
    // Null gives no value rather than zero, so a caller that wants zero must choose it.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    std::optional<Decimal> d;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        d = Decimal(value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong u = value.toULongLong();
        // An unsigned value above the signed maximum would turn negative in the cast.
        if (u > qulonglong(Max64))
            return std::nullopt;
        d = Decimal(qint64(u));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (scale >= 0)
            return fromDouble(value.toDouble(), scale, rounding);
        // No scale asked: the shortest decimal that reads back as the double, with as many
        // decimals as that has (18500.5 keeps one; rounding it to 18 would not fit).
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        d = fromText(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        return d ? std::optional<Decimal>(d->normalized()) : std::nullopt;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Canonical reading goes first, so the string 18.500 means 18.5 here, whereas parse()
        // alone would make it 18500. Text such as 1.234,56 fails the first reading and is taken as
        // typed.
        d = fromText(text);
        if (!d)
            d = parse(text);
        break;
    }
    case QMetaType::QByteArray:
        d = fromText(QString::fromLatin1(value.toByteArray()));
        break;
    default:
        // Decimal's type id is assigned at run time and cannot be a case label, so it is compared
        // here. Types not handled above leave d empty.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            d = value.value<Decimal>();
        break;
    }
    // A negative scale keeps the decimals the value came with.
    if (d && scale >= 0)
        d = d->rounded(scale, rounding);
    return d;
}

Decimal Decimal::rounded(int scale, Rounding rounding) const {
    checkScale(scale);
    // Padding can overflow too: 10 at scale 18 needs 10^19 units, and make throws.
    if (scale >= scale_)
        return make(Wide(units_) * pow10(scale - scale_), scale);
    return make(divideRounded(units_, pow10(scale_ - scale), rounding), scale);
}

bool Decimal::fitsScale(int scale) const {
    if (scale >= scale_)
        return true;
    // Digits past the scale are all zero exactly when the remainder is 0: 1.50 fits scale 1
    // because 150 % 10 is 0.
    return units_ % static_cast<qint64>(pow10(scale_ - scale)) == 0;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    // Zero divides evenly at each step, so it always ends at scale 0.
    while (d.scale_ > 0 && d.units_ % 10 == 0) {
        d.units_ /= 10;
        --d.scale_;
    }
    return d;
}

Decimal Decimal::operator-() const {
    // Widened before negating, because the lowest 64-bit value has no positive counterpart; make
    // then throws instead of overflowing.
    return make(-Wide(units_), scale_);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.scale_, b.scale_);
    // Both operands are brought to the larger scale first: 1.5 + 0.25 becomes 150 + 25 units at
    // scale 2, which is 1.75.
    return make(Wide(a.units_) * pow10(scale - a.scale_) + Wide(b.units_) * pow10(scale - b.scale_), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.scale_, b.scale_);
    return make(Wide(a.units_) * pow10(scale - a.scale_) - Wide(b.units_) * pow10(scale - b.scale_), scale);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Wide units = Wide(a.units_) * Wide(b.units_); // |a|,|b| < 2^63: fits in 126 bits
    int scale = a.scale_ + b.scale_;
    // Zeros are dropped only while the product does not fit, so 1.50 x 2.00 stays 3.0000. Only
    // zero digits go; if that is not enough, an error is thrown rather than a digit lost.
    while (scale > 0 && units % 10 == 0 &&
           (scale > Decimal::MaxScale || units > Wide(Max64) || units < Wide(Min64))) {
        units /= 10;
        --scale;
    }
    if (scale > Decimal::MaxScale)
        outOfRange("casas decimais demais");
    return make(units, scale);
}

Decimal Decimal::divided(const Decimal& divisor, int scale, Rounding rounding) const {
    checkScale(scale);
    if (divisor.units_ == 0)
        throw Error(QStringLiteral("Divisão por zero."));
    // this / divisor = (u1 / 10^s1) / (u2 / 10^s2); result units = u1 * 10^(scale + s2 - s1) / u2
    Wide numerator = units_;
    Wide denominator = divisor.units_;
    const int shift = scale + divisor.scale_ - scale_;
    // |units| < 2^63 and 10^18 < 2^60: shifting by up to 18 places keeps within 127 bits.
    const Wide limit = Wide(1) << 123;
    // At most one of the two loops runs, depending on the sign of shift. For 100 / 3 at scale 2,
    // shift is 2 and 10000 / 3 gives 3333 units, 33.33. The shift can reach 36, so the bound is
    // tested before each multiplication.
    for (int i = 0; i < shift; ++i) {
        if (numerator > limit / 10 || numerator < -(limit / 10))
            outOfRange("casas decimais demais");
        numerator *= 10;
    }
    for (int i = 0; i < -shift; ++i) {
        if (denominator > limit / 10 || denominator < -(limit / 10))
            outOfRange("casas decimais demais");
        denominator *= 10;
    }
    // divideRounded needs a positive divisor, so the sign moves to the numerator.
    if (denominator < 0) {
        denominator = -denominator;
        numerator = -numerator;
    }
    return make(divideRounded(numerator, denominator, rounding), scale);
}

Decimal Decimal::percent(const Decimal& rate) const {
    const Decimal product = *this * rate;
    // Raising the scale by 2 divides by 100 without touching a digit: 200.00 x 12.5 is 2500000
    // units at scale 3, and at scale 5 it reads 25.00000. Above scale 16 there is no room for
    // that, and the quotient is rounded at 18 decimals instead.
    if (product.scale_ + 2 <= MaxScale)
        return make(product.units_, product.scale_ + 2);
    return product.divided(Decimal(100), MaxScale, HalfEven);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    // The aligned values stay in 128 bits and are never narrowed, so comparing cannot throw. 1.50
    // and 1.5 both become 150 and are equal.
    const int scale = std::max(a.scale_, b.scale_);
    const Wide x = Wide(a.units_) * pow10(scale - a.scale_);
    const Wide y = Wide(b.units_) * pow10(scale - b.scale_);
    return x < y ? -1 : x > y ? 1 : 0;
}

QString Decimal::toString() const {
    // Wide, so that the lowest 64-bit value can be negated.
    Wide u = units_;
    const bool negative = u < 0;
    if (negative)
        u = -u;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    // Pads to one digit more than the scale, so there is always one before the point: 5 units at
    // scale 2 become 005, then 0.05.
    while (digits.size() <= scale_)
        digits.prepend(QLatin1Char('0'));
    if (scale_ > 0)
        digits.insert(digits.size() - scale_, QLatin1Char('.'));
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

QString Decimal::toText(int decimals, QChar decimalPoint, QChar thousandSeparator) const {
    const Decimal d = decimals < 0 ? *this : rounded(decimals, HalfUp);
    QString text = d.toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (!thousandSeparator.isNull()) {
        // Going from right to left keeps the positions still to come valid: 1234567 gets a
        // separator at 4, then at 1, giving 1.234.567.
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, thousandSeparator);
    }
    // A value rounded to zero shows no minus sign: -0.001 with 2 decimals gives 0,00.
    QString out = negative && !d.isZero() ? QStringLiteral("-") : QString();
    out += integer;
    if (!fraction.isEmpty())
        out += decimalPoint + fraction;
    return out;
}

double Decimal::toDouble() const {
    // The shortest text of the exact value, read by the C library, gives the nearest double.
    const QByteArray text = toString().toLatin1();
    double value = 0;
    // from_chars ignores the locale and expects '.', which is what toString writes.
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

QVariant Decimal::toVariant() const {
    ensureConverters();
    return QVariant::fromValue(*this);
}

QVariant decimalEngineValue(const Decimal& value, bool postgres) {
    // Both branches are wrapped in QVariant because the conditional operator needs a common type.
    return postgres ? QVariant(value.toString()) : QVariant(value.toDouble());
}

} // namespace zelta
