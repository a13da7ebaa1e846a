// The one number-mask routine: the separators are a parameter, a value that rounds to zero
// takes the zero section, the general form switches to an exponent, and what is not a
// number shows nothing.
#include "framework/FieldFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zelta::formatFloat;

TEST(FormatFloat, SeparatorsZeroSectionsAndTheGeneralForm) {
    struct Case {
        const char* pattern;
        double value;
        char decimalPoint;
        char thousands;
        const char* expected;
    };
    const Case cases[] = {
        {"#,##0.00", 1234567.891, ',', '.', "1.234.567,89"},
        {"#,##0.00", 1234567.891, '.', ',', "1,234,567.89"},
        {"#,##0.000", 18500.25, '.', ' ', "18 500.250"},
        {"0.00;(0.00);zero", -0.001, ',', '.', "zero"},
        {"0.00;(0.00)", -0.001, ',', '.', "0,00"},
        {"0.00;(0.00)", -0.01, ',', '.', "(0,01)"},
        {"", 1.2345e20, ',', '.', "1,2345E+20"},
        {"", 0.00001, ',', '.', "1E-5"},
        {"", 0.0001, '.', ',', "0.0001"},
        {"", 1234.5, '.', ',', "1234.5"},
        {"#,##", 0, ',', '.', ""},
        {"0.000", 2.0005, ',', '.', "2,001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, QLatin1Char(c.decimalPoint),
                              QLatin1Char(c.thousands)),
                  QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(formatFloat(QString(), std::numeric_limits<double>::infinity()), QString());
}
