// The exact decimal: typed text, rounding modes, the money table of the invoices, and what
// a dataset writes to a NUMERIC(p,s) column on both engines.
#include "DbTest.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Decimal.h"

#include <gtest/gtest.h>

using zelta::Dataset;
using zelta::Decimal;
using zelta::Error;
using zelta::Query;
using zelta::UpdateSql;
using zelta::test::DbTest;

namespace {

// Goes through fromText, with a dot as decimal mark, not through parse, whose separator rules are
// tested below. A malformed literal throws std::runtime_error, which is not a zelta::Error, so a
// typo in a test cannot satisfy an EXPECT_THROW that expects Error.
Decimal dec(const char* text) {
    const std::optional<Decimal> d = Decimal::fromText(QString::fromLatin1(text));
    if (!d)
        throw std::runtime_error(std::string("bad decimal in test: ") + text);
    return *d;
}

} // namespace

TEST(DecimalTest, ReadsTypedTextWithBrazilianSeparators) {
    struct Case {
        const char* typed;
        const char* expected; // canonical; nullptr: refused
    };
    // With a comma present, dots are thousands marks: "1.234,56" gives 1234.56. Without one, a
    // single dot is ambiguous: "18.500" has a full group of three after it and reads as 18500,
    // while "0.125" (leading zero), "1.5" and "1.2345" (not three digits) stay decimals. Broken
    // groups such as "1.23.456" are refused, not repaired, and twenty nines are refused because
    // they exceed a signed 64-bit integer, whose maximum is the last case.
    const Case cases[] = {
        {"1.234,56", "1234.56"},
        {"1234,56", "1234.56"},
        {" -0,5 ", "-0.5"},
        {"1.5", "1.5"},
        {"1.234.567", "1234567"},
        {"18.500", "18500"},
        {"0.125", "0.125"},
        {"1.2345", "1.2345"},
        {"1.23.456", nullptr},
        {"+12", "12"},
        {"0,10", "0.10"},
        {",5", "0.5"},
        {"1.234,5.6", nullptr},
        {"1,2,3", nullptr},
        {"abc", nullptr},
        {"", nullptr},
        {"1e5", nullptr},
        {"-", nullptr},
        {"12a", nullptr},
        {"99999999999999999999", nullptr},
        {"9.223.372.036.854.775.807", "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<Decimal> d = Decimal::parse(QString::fromUtf8(c.typed));
        if (!c.expected) {
            // The streamed message is evaluated only when the expectation fails, which is when d
            // holds a value, so the dereference is valid.
            EXPECT_FALSE(d.has_value()) << d->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(d.has_value());
        // Compares text because operator== ignores the scale: "0,10" must come back as "0.10", and
        // a lost trailing zero would pass a comparison by value.
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.expected));
    }
}

TEST(DecimalTest, RoundsTruncatesHalfUpAndHalfEven) {
    struct Case {
        const char* value;
        int scale;
        const char* truncate;
        const char* halfUp;
        const char* halfEven;
    };
    // The ties tell the modes apart. For 0.125 at two decimals HalfUp gives 0.13 and HalfEven
    // 0.12, since 2 is even; for 0.135 both give 0.14, since 3 is odd. HalfUp moves away from
    // zero, so -0.125 becomes -0.13. 0.12501 is past the tie, so HalfEven goes up too. 1.999
    // checks the carry and 7 the padding with zeros.
    const Case cases[] = {
        {"0.125", 2, "0.12", "0.13", "0.12"},
        {"0.135", 2, "0.13", "0.14", "0.14"},
        {"-0.125", 2, "-0.12", "-0.13", "-0.12"},
        {"2.5", 0, "2", "3", "2"},
        {"-2.5", 0, "-2", "-3", "-2"},
        {"0.12501", 2, "0.12", "0.13", "0.13"},
        {"1.999", 2, "1.99", "2.00", "2.00"},
        {"7", 2, "7.00", "7.00", "7.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Decimal d = dec(c.value);
        EXPECT_EQ(d.rounded(c.scale, Decimal::Truncate).toString(), QString::fromLatin1(c.truncate));
        EXPECT_EQ(d.rounded(c.scale, Decimal::HalfUp).toString(), QString::fromLatin1(c.halfUp));
        EXPECT_EQ(d.rounded(c.scale, Decimal::HalfEven).toString(), QString::fromLatin1(c.halfEven));
    }
}

// Tax and commission amounts of the producer invoice: value x rate %, truncated to the cent.
TEST(DecimalTest, MoneyTableIsExact) {
    struct Case {
        const char* value;
        const char* rate;
        const char* cents;
    };
    // The first four products end exactly at the cent, so one unit of error below them would cost
    // a whole cent when truncated. The last is 30864197253.08625: truncation gives .08, where
    // half-up would give .09.
    const Case cases[] = {
        {"14.50", "4", "0.58"},
        {"2.32", "12.5", "0.29"},
        {"40.75", "12", "4.89"},
        {"5.75", "20", "1.15"},
        {"1234567890123.45", "2.5", "30864197253.08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The cut to cents comes after percent, on the unrounded product; rounding inside percent
        // would change the truncated result.
        EXPECT_EQ(dec(c.value).percent(dec(c.rate)).truncated(2).toString(), QString::fromLatin1(c.cents));
    }
    // The same products through doubles lose the cent: the reason for the type.
    EXPECT_NE(std::trunc(14.50 * 4 / 100 * 100) / 100, 0.58);

    // The sum keeps the two decimals of its operands, while the next line shows that equality
    // looks at the value and not at the scale.
    EXPECT_EQ((dec("0.10") + dec("0.20")).toString(), QStringLiteral("0.30"));
    EXPECT_EQ(dec("0.10") + dec("0.20"), dec("0.3"));
    EXPECT_EQ((dec("100.00") - dec("0.01")).toString(), QStringLiteral("99.99"));
    EXPECT_EQ(dec("100.00").divided(Decimal(3), 2).toString(), QStringLiteral("33.33"));
    // 66.666... becomes 66.67, so division without a mode rounds and does not truncate; 100/3
    // alone would not show the difference. The next case passes HalfEven, and -0.125 goes to
    // -0.12.
    EXPECT_EQ(dec("200.00").divided(Decimal(3), 2).toString(), QStringLiteral("66.67"));
    EXPECT_EQ(dec("-1").divided(dec("8"), 2, Decimal::HalfEven).toString(), QStringLiteral("-0.12"));
    // Division by zero must surface as the library's own Error, which callers can catch.
    EXPECT_THROW(dec("1").divided(Decimal(0), 2), Error);
    EXPECT_LT(dec("1.5"), dec("1.50001"));
    EXPECT_EQ(dec("1.50"), dec("1.5"));
}

TEST(DecimalTest, LimitsThrowInsteadOfLosingDigits) {
    // The largest value the 64-bit units can hold, at scale 0, so adding 1 or doubling it has to
    // overflow.
    const Decimal big = Decimal::fromUnits(std::numeric_limits<qint64>::max(), 0);
    EXPECT_THROW(big + Decimal(1), Error);
    EXPECT_THROW(big * Decimal(2), Error);
    // 18 is the largest scale accepted.
    EXPECT_THROW(Decimal::fromUnits(1, 19), Error);
    // The value fits at nine decimals, but eighteen would need 27 digits of units, more than 64
    // bits hold. Widening the scale can therefore fail even though no digit is being rounded away.
    EXPECT_THROW(dec("123456789.123456789").rounded(18), Error);
    // A product beyond 18 decimals keeps what it can when the dropped digits are zeros.
    EXPECT_THROW(dec("0.0000000001") * dec("0.000000001"), Error);
    // The operands have 10 and 9 decimals, so the raw product is 10 units at scale 19. Its last
    // digit is zero and can go, leaving 1 unit at scale 18. In the case above that digit is 1, and
    // dropping it would turn the product into zero.
    EXPECT_EQ((dec("0.0000000010") * dec("0.000000001")).toString(), QStringLiteral("0.000000000000000001"));
}

TEST(DecimalTest, DoublesBecomeTheirShortestDecimal) {
    struct Case {
        double value;
        int scale;
        const char* expected;
    };
    // Rounding starts from the shortest decimal that identifies the double, not from its binary
    // value. 1.005 is stored slightly below 1.005, and rounding the binary value would give 1.00;
    // the shortest text is "1.005", a tie, which goes to 1.01. The same holds for 2.675, and
    // -0.005 shows that ties move away from zero.
    const Case cases[] = {
        {0.1 + 0.2, 2, "0.30"}, {1.005, 2, "1.01"},
        {2.675, 2, "2.68"},     {-0.005, 2, "-0.01"},
        {1e-9, 2, "0.00"},      {1234567.891, 2, "1234567.89"},
        {33.0 / 3.0, 0, "11"},  {1e15, 2, "1000000000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::optional<Decimal> d = Decimal::fromDouble(c.value, c.scale);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.expected));
    }
    // Values with no decimal form in range come back as an empty optional, not as an exception,
    // unlike overflow in arithmetic.
    EXPECT_FALSE(Decimal::fromDouble(std::nan(""), 2).has_value());
    EXPECT_FALSE(Decimal::fromDouble(1e300, 2).has_value());
    // With no scale given nothing is rounded, so the noise of the double addition stays visible.
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1 + 0.2))->toString(), QStringLiteral("0.30000000000000004"));
    // Without a scale, a double keeps the decimals it has, however large its integer part.
    EXPECT_EQ(Decimal::fromVariant(QVariant(18500.5))->toString(), QStringLiteral("18500.5"));
    EXPECT_EQ(Decimal::fromVariant(QVariant(44430.0))->toString(), QStringLiteral("44430"));
    // The shortest form of this double is written with an exponent, which has to be expanded into
    // plain decimals.
    EXPECT_EQ(Decimal::fromVariant(QVariant(1.5e-7))->toString(), QStringLiteral("0.00000015"));
    EXPECT_FALSE(Decimal::fromVariant(QVariant(std::nan(""))).has_value());
}

TEST(DecimalTest, TextAndVariant) {
    EXPECT_EQ(dec("-1234567.5").toText(2), QStringLiteral("-1.234.567,50"));
    EXPECT_EQ(dec("1234.567").toText(), QStringLiteral("1.234,567"));
    // The rounded value is zero, so the minus sign must go as well; "-0,00" would be wrong on an
    // invoice.
    EXPECT_EQ(dec("-0.001").toText(2), QStringLiteral("0,00"));
    // A null QChar as the group separator turns grouping off. The value also carries from three
    // integer digits to four, where a separator would otherwise appear.
    EXPECT_EQ(dec("999.995").toText(2, QLatin1Char('.'), QChar()), QStringLiteral("1000.00"));
    // fromText takes exponents, while parse refuses "1e5" as typed input.
    EXPECT_EQ(dec("1e3").toString(), QStringLiteral("1000"));
    EXPECT_EQ(dec("12.5E-2").toString(), QStringLiteral("0.125"));

    const QVariant v = dec("12.34").toVariant();
    EXPECT_EQ(v.toString(), QStringLiteral("12.34"));
    EXPECT_EQ(v.toDouble(), 12.34);
    EXPECT_EQ(Decimal::fromVariant(v), dec("12.34"));
    // This is 2^53 + 1, which a double cannot represent, so a detour through double would return
    // ...992.
    EXPECT_EQ(Decimal::fromVariant(QVariant(qlonglong(9007199254740993)))->toString(),
              QStringLiteral("9007199254740993"));
    // A string in a variant follows the rules of typed text, and the given scale pads 1234.5 to
    // 1234.50.
    EXPECT_EQ(Decimal::fromVariant(QStringLiteral("1.234,5"), 2)->toString(), QStringLiteral("1234.50"));
    EXPECT_FALSE(Decimal::fromVariant(QVariant()).has_value());
}

// What a dataset writes to NUMERIC(p,s) columns, and the scale its fields report.
class DecimalDbTest : public DbTest {};

TEST_P(DecimalDbTest, DatasetWritesNumbersRoundedToTheColumnScale) {
    // The three numeric columns cover a money scale, a rate scale and a NUMERIC without precision,
    // for which the field reports scale -1 and values are not rounded to a fixed number of
    // decimals.
    exec(QStringLiteral("CREATE TABLE money_test (id INTEGER PRIMARY KEY, valor NUMERIC(15,2), "
                        "taxa NUMERIC(7,4), livre NUMERIC)"));
    Dataset q(db());
    q.setName(QStringLiteral("Q_Money"));
    q.sql() << QStringLiteral("SELECT id, valor, taxa, livre FROM money_test");
    UpdateSql updates(QString(),
                      QStringLiteral("INSERT INTO money_test (id, valor, taxa, livre) VALUES (:ID, :VALOR, "
                                     ":TAXA, :LIVRE)"),
                      QString());
    q.setUpdateObject(&updates);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).scale(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("TAXA")).scale(), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("LIVRE")).scale(), -1);

    struct Row {
        int id;
        QVariant valor;
        QVariant taxa;
        const char* storedValor;
        const char* storedTaxa;
    };
    // VALOR and TAXA receive doubles, typed text, Decimal variants and an integer, since setValue
    // has to bring each to the column scale. Numbers with surplus decimals are rounded half away
    // from zero: 2.675 becomes 2.68 and -0.00005 becomes -0.0001. The typed text in row 2 already
    // fits its columns.
    const Row rows[] = {
        {1, 0.1 + 0.2, 12.5, "0.30", "12.5000"},
        {2, QStringLiteral("1.234,56"), QStringLiteral("0,1234"), "1234.56", "0.1234"},
        {3, dec("2.675").toVariant(), dec("-0.00005").toVariant(), "2.68", "-0.0001"},
        {4, 1.005, QVariant(qlonglong(3)), "1.01", "3.0000"},
    };
    for (const Row& r : rows) {
        q.append();
        q.fieldByName(QStringLiteral("ID")).setValue(r.id);
        q.fieldByName(QStringLiteral("VALOR")).setValue(r.valor);
        q.fieldByName(QStringLiteral("TAXA")).setValue(r.taxa);
        q.fieldByName(QStringLiteral("LIVRE")).setValue(0.1 + 0.2);
        q.post();
        // The field shows the rounded value right after post, before applyUpdates, so the screen
        // and the table agree.
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toString(),
                  QString::fromLatin1(r.storedValor));
    }
    // Typed text with more decimals than the column is refused, naming the field.
    q.append();
    try {
        // The comma makes this 1.234 with three decimals, not one thousand two hundred
        // thirty-four. The refusal is expected from setValue itself, before a post.
        q.fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("1,234"));
        ADD_FAILURE() << "three decimals accepted in a two-decimal column";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"valor\""), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    // Drops the fifth row, begun only for the refusal, so that it is not sent with the four posted
    // ones.
    q.cancel();
    q.applyUpdates();
    q.commitUpdates();

    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Reads back with a separate Query, so the check sees the table and not the values the
        // dataset holds.
        Query check(db());
        check.sql(QStringLiteral("SELECT valor, taxa, livre FROM money_test WHERE id = :id"))
            .bind(QStringLiteral("id"), r.id)
            .exec();
        ASSERT_TRUE(check.next());
        // The same value on both engines: exact decimal equality at the column's scale.
        EXPECT_EQ(Decimal::fromVariant(check.raw().value(0), 2)->toString(),
                  QString::fromLatin1(r.storedValor));
        EXPECT_EQ(Decimal::fromVariant(check.raw().value(1), 4)->toString(),
                  QString::fromLatin1(r.storedTaxa));
        if (!postgres()) {
            // SQLite keeps a REAL: it must be the nearest double of the rounded value.
            EXPECT_EQ(check.raw().value(0).toDouble(), dec(r.storedValor).toDouble());
        }
    }
    // 0.10 + 0.20 on SQLite is stored as 0.3 exactly, not 0.30000000000000004.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM money_test WHERE valor = 0.3")).toInt(), 1);
    // A bound Decimal compares exactly on both engines.
    Query bound(db());
    bound.sql(QStringLiteral("SELECT id FROM money_test WHERE valor = :v"))
        .bind(QStringLiteral("v"), dec("1234.56").toVariant())
        .exec();
    ASSERT_TRUE(bound.next());
    // Row 2 was entered as the text "1.234,56", so this also ties typed input to a bound Decimal.
    EXPECT_EQ(bound.value(0).toInt(), 2);
}

ZELTA_DB_TEST_SUITE(DecimalDbTest);
