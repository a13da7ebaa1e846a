// Display formats, edit masks and the parsing of typed values.
#include "framework/FieldFormat.h"

#include <gtest/gtest.h>

using namespace zelta;

namespace {

// Tests the formatting and parsing functions on their own, without a dataset or database. One
// table drives the number patterns; the other tests call the functions directly. Values go out as
// text through patterns and masks, and typed text comes back as numbers and dates. Patterns are
// written with a comma for thousands and a point for decimals, while the output swaps the two, so
// 1234.5 becomes 1.234,50.
struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

} // namespace

TEST(DatasetFormat, NumbersFollowThePatternsOfTheScreens) {
    // Sections split by semicolons serve positive, negative and zero values: -5 takes the second
    // and shows (5,00) without a minus sign. Digits fill a pattern from the right, so 1234 in
    // 000-000 gives 001-234, and in #-### the hyphen goes when no digit stands before it, as with
    // 12.
    const FloatCase cases[] = {
        {"##,###,##0.00", 1234.5, "1.234,50"},
        {"##,###,##0.00", 0, "0,00"},
        {"##,###,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,0", 18540.4, "18.540"},
        {"#,0", 999.5, "1.000"},
        {"###,##0", 0.4, "0"},
        {"#,##0.00", 2.675, "2,68"}, // rounds the decimal value, not the binary one
        {"0.00##", 1.5, "1,50"},
        {"0.00##", 1.23456, "1,2346"},
        {"#.##", 0.5, ",5"},
        {"000", 7, "007"},
        {"#,##0.00;(#,##0.00);Zero", -5, "(5,00)"},
        {"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
        {"0.0 'kg'", 12.34, "12,3 kg"},
        {"R$ #,##0.00", 1000, "R$ 1.000,00"},
        {"000-000", 123456, "123-456"},
        {"000-000", 1234, "001-234"},
        {"#-###", 12, "12"},
        {"#-###", 12345, "12-345"},
        {"", 1234.5, "1234,5"},
        {"", 3, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(DatasetFormat, DatesFollowTheDelphiPatterns) {
    const QDateTime when(QDate(2026, 3, 4), QTime(7, 5, 9));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), when), QStringLiteral("04/03/2026"));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), when),
              QStringLiteral("04/03/2026 07:05:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm"), when), QStringLiteral("07:05")); // m after h: minutes
    EXPECT_EQ(formatDateTime(QStringLiteral("d/m/yy"), when), QStringLiteral("4/3/26"));
    // Quoted text is copied as it is; unquoted, the d of "de" would be read as a day.
    EXPECT_EQ(formatDateTime(QStringLiteral("dd 'de' mmmm"), when), QStringLiteral("04 de março"));
    // An invalid date-time gives an empty text.
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime()), QString());
}

TEST(DatasetFormat, EditMasksBecomeInputMasks) {
    // 0 and 9 trade places between the two notations: a required digit is 0 in the edit mask and 9
    // in Qt's input mask. L becomes A and A becomes N.
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral("LLL 0A00")), QStringLiteral("AAA 9N99"));
    // The middle part, 1 or 0, says whether literals are saved. Qt has no place for it, so only
    // the blank character stays.
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral("999.999.999-99;1;_")),
              QStringLiteral("000.000.000-00;_"));
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral(">LLL-0000;0;_")), QStringLiteral(">AAA-9999;_"));
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral("!90:00;1;_")), QStringLiteral("09:99;_"));
    // An escaped character is a literal and must not be translated, so \A stays while the zeros
    // after it become nines.
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral("\\A00")), QStringLiteral("\\A99"));
    EXPECT_EQ(inputMaskFromEditMask(QStringLiteral("<>aa")), QStringLiteral("!nn"));
    EXPECT_TRUE(editMaskSavesLiterals(QStringLiteral("999.999.999-99;1;_")));
    // A mask without the extra parts counts as saving its literals.
    EXPECT_TRUE(editMaskSavesLiterals(QStringLiteral("LLL 0A00")));
    EXPECT_FALSE(editMaskSavesLiterals(QStringLiteral("999.999.999-99;0;_")));
    EXPECT_EQ(formatMaskText(QStringLiteral("999.999.999-99;0;_"), QStringLiteral("12345678901")),
              QStringLiteral("123.456.789-01"));
    // Here the value already carries the literals, and they must not be put in twice.
    EXPECT_EQ(formatMaskText(QStringLiteral("999.999.999-99;1;_"), QStringLiteral("123.456.789-01")),
              QStringLiteral("123.456.789-01"));
    EXPECT_EQ(stripEditMaskLiterals(QStringLiteral("999.999.999-99;0;_"), QStringLiteral("123.456.789-01")),
              QStringLiteral("12345678901"));
}

TEST(DatasetFormat, TypedNumbersAndDatesAreParsed) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("1.234,5"), &ok), 1234.5);
    EXPECT_TRUE(ok);
    // Without a comma the point is the decimal sign; in 1.234,5 it only groups thousands.
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral(" 12.5 "), &ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("-3"), &ok), -3);
    EXPECT_TRUE(ok);
    // ok is still true from the call before, so the function has to clear it itself.
    parseNumber(QStringLiteral("12a"), &ok);
    EXPECT_FALSE(ok);
    parseNumber(QString(), &ok);
    EXPECT_FALSE(ok);

    EXPECT_EQ(parseDate(QStringLiteral("04/03/2026")), QDate(2026, 3, 4));
    EXPECT_EQ(parseDate(QStringLiteral("4/3/26")), QDate(2026, 3, 4));
    EXPECT_EQ(parseDate(QStringLiteral("2026-03-04")), QDate(2026, 3, 4));
    EXPECT_EQ(parseDate(QStringLiteral("04032026")), QDate(2026, 3, 4));
    // A day that does not exist is refused, not carried over into March.
    EXPECT_FALSE(parseDate(QStringLiteral("31/02/2026")).isValid());
    // What an empty masked date edit holds: separators and blanks.
    EXPECT_FALSE(parseDate(QStringLiteral("  /  /    ")).isValid());
    EXPECT_EQ(parseDateTime(QStringLiteral("04/03/2026 10:20")), QDateTime(QDate(2026, 3, 4), QTime(10, 20)));
    EXPECT_EQ(parseDateTime(QStringLiteral("2026-03-04T10:20:30")),
              QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    EXPECT_EQ(parseDateTime(QStringLiteral("04/03/2026")), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    // A wrong time makes the whole value invalid; the date part is not kept alone.
    EXPECT_FALSE(parseDateTime(QStringLiteral("04/03/2026 25:00")).isValid());
}
