#pragma once
// An exact decimal number for money, rates and quantities: a 64-bit count of units of
// 10^-scale (scale 0..18).  Nothing here passes through binary floating point.
//
//   Decimal price = Decimal::parse(u"1.234,56").value();     // typed text, Brazilian separators
//   Decimal rate = field.asDecimal();                          // a field, rounded to its column's scale
//   Decimal tax = price.percent(Decimal::parse(u"12,5").value()).rounded(2, Decimal::Truncate);
//   Decimal total = a + b;                                     // exact; scale of the wider operand
//   Decimal unit = total.divided(Decimal(3), 2);               // 33,33 (half up by default)
//   field.setValue(total.toVariant());                         // into a field or a bound parameter
//   label->setText(total.toText(2));                           // "1.234,56"
//
// Sums, differences and products are exact; an operation whose result does not fit throws
// Error ("Valor fora do limite ...") rather than lose digits.  Comparisons are by value
// (1,50 == 1,5).  Construction from an integer is exact; there is deliberately no
// constructor from double: use fromDouble() with the scale the value is meant to have.
//
// In a QVariant (toVariant) a Decimal converts to QString (canonical text, "." as decimal
// point) and to double; bound as a statement parameter it goes to PostgreSQL as exact text
// and to SQLite as the nearest double (what a NUMERIC column there stores).  A dataset field
// holds numbers as double rounded to the column's scale, so both engines store the same value.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>

namespace zelta {

class Decimal {
public:
    enum Rounding {
        Truncate, ///< towards zero (14,50 x 4% = 0,58)
        HalfUp,   ///< half away from zero (0,125 -> 0,13; -0,125 -> -0,13)
        HalfEven, ///< half to the even neighbour (0,125 -> 0,12; 0,135 -> 0,14)
    };
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    /// An integer, exact (scale 0).
    template <std::integral T>
    constexpr Decimal(T value) : units_(static_cast<qint64>(value)) {} // NOLINT(implicit)
    Decimal(double) = delete;
    Decimal(float) = delete;

    /// units x 10^-scale: fromUnits(1234, 2) is 12,34.  Throws Error for a scale outside 0..18.
    static Decimal fromUnits(qint64 units, int scale);

    /// Text typed by a user: optional sign, digits, blanks ignored.  When the text holds the
    /// decimal point, thousand separators may group its integer part ("1.234,56"); without
    /// it, separators that group the digits by thousands are grouping ("18.500" is 18500,
    /// "1.234.567"), and a single other one is read as the decimal point ("1.5" and "0.125"
    /// are 1,5 and 0,125).  No value for anything else.
    static std::optional<Decimal> parse(QStringView text, QChar decimalPoint = QLatin1Char(','),
                                        QChar thousandSeparator = QLatin1Char('.'));
    /// Canonical text as engines and JSON write it: "-1234.5", "1e-3" (exponent allowed).
    static std::optional<Decimal> fromText(QStringView text);
    /// A double as the shortest decimal that reads back as the same double, then rounded to
    /// scale (0.1 + 0.2 at scale 2 is 0,30).  No value for NaN, infinities or overflow.
    static std::optional<Decimal> fromDouble(double value, int scale, Rounding rounding = HalfUp);
    /// Any value a field or a query gives: integers exact, doubles by their shortest decimal
    /// form (then rounded to scale when scale >= 0), text canonical or typed, a Decimal as
    /// it is.  No value for Null or for what is not a number.
    static std::optional<Decimal> fromVariant(const QVariant& value, int scale = -1,
                                              Rounding rounding = HalfUp);

    qint64 units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    int signum() const { return units_ < 0 ? -1 : units_ > 0 ? 1 : 0; }

    /// The value with exactly `scale` decimals, rounded as asked (padded when it had fewer).
    Decimal rounded(int scale, Rounding rounding = HalfUp) const;
    Decimal truncated(int scale) const { return rounded(scale, Truncate); }
    /// True when the value has no non-zero digit beyond `scale` decimals.
    bool fitsScale(int scale) const;
    /// The same value with trailing zero decimals dropped (1,500 -> 1,5).
    Decimal normalized() const;

    Decimal operator-() const;
    Decimal abs() const { return units_ < 0 ? -*this : *this; }
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    /// Exact product (scale = sum of the scales, trailing zeros dropped when above 18).
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    /// The quotient with `scale` decimals, rounded as asked.  Throws Error on division by zero.
    Decimal divided(const Decimal& divisor, int scale, Rounding rounding = HalfUp) const;
    /// rate % of this value, exact (this x rate / 100).
    Decimal percent(const Decimal& rate) const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return compare(a, b) <=> 0;
    }

    /// Canonical text with every decimal of the scale: "-1234.50".
    QString toString() const;
    /// Display text with `decimals` decimals (rounded half up; -1 keeps the scale) and the
    /// given separators ("1.234,56"); thousandSeparator QChar() for no grouping.
    QString toText(int decimals = -1, QChar decimalPoint = QLatin1Char(','),
                   QChar thousandSeparator = QLatin1Char('.')) const;
    /// The nearest double (for display widgets and plain arithmetic that needs no exactness).
    double toDouble() const;
    /// A QVariant holding this Decimal (converts to QString and double; see the top).
    QVariant toVariant() const;

private:
    static int compare(const Decimal& a, const Decimal& b);

    qint64 units_ = 0;
    int scale_ = 0;
};

/// Engine value for a bound Decimal: exact text for PostgreSQL, the nearest double for SQLite.
QVariant decimalEngineValue(const Decimal& value, bool postgres);

} // namespace zelta

Q_DECLARE_METATYPE(zelta::Decimal)
