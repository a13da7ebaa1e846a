// Text routines, the modulo-11 digit and the number formats of the weighing displays.
#include "ScaleTestSupport.h"

#include "core/Errors.h"
#include "framework/FieldFormat.h"
#include "scale/TextRoutines.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelta;

// Pins down the small text and number routines with fixed inputs and exact results, mostly as
// tables where a row is one rule or edge case. The routines are called directly and keep no state
// between calls, so the order of rows is free. Separators are passed in each time, the Brazilian
// comma and point here, so results don't depend on the machine's locale.
TEST(TextRoutines, PaddingAndTrimming) {
    EXPECT_EQ(ReplicarCaractere(QLatin1Char('x'), 3), QStringLiteral("xxx"));
    EXPECT_EQ(ReplicarCaractere(QLatin1Char('x'), 0), QString());
    EXPECT_EQ(ReplicarCaractere(QLatin1Char('x'), -2), QString());
    EXPECT_EQ(RemoverEspacos(u"  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(RemoverEspacos(u"\ta\n"), QStringLiteral("\ta\n")); // only spaces
    EXPECT_EQ(CompletarEspacos(u"abc", 5), QStringLiteral("  abc"));
    EXPECT_EQ(CompletarEspacos(u" abc ", 6), QStringLiteral(" abc")); // measured before trimming
    EXPECT_EQ(CompletarEspacos(u"abcdef", 3), QStringLiteral("abcdef"));
    EXPECT_EQ(CompletarZeros(u"12", 5), QStringLiteral("00012"));
    // " 12" counts as three characters and gets two zeros, then loses its space: the result is
    // four wide, not five.
    EXPECT_EQ(CompletarZeros(u" 12", 5), QStringLiteral("0012"));
}

TEST(TextRoutines, DigitoModulo11) {
    struct Caso {
        const char* digitos;
        // Weights run from the last digit leftwards, 2 up to this value, then start again at 2.
        int pesoMaximo;
        // True returns the remainder itself, false 11 minus it: for "1" the sum is 2, giving 2 or
        // 9.
        bool resto;
        const char* digito;
    };
    const std::vector<Caso> casos = {
        {"3524011234567800019555001000012345112345678", 9, false, "2"},
        {"4324010001234567890955890000000777123456789", 9, false, "9"},
        {"0", 9, false, "0"}, // remainder 0
        {"1", 9, false, "9"}, // 2 mod 11 = 2
        {"1", 9, true, "2"},
        {"5", 9, false, "1"},       // 10 mod 11 = 10: 11 - 10
        {"6", 9, false, "0"},       // 12 mod 11 = 1: 11 - 1 = 10 counts as 0
        {"11111111", 3, true, "9"}, // weights 2, 3, 2, 3, ...: sum 20
        {"", 9, false, "0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DigitoModulo11(QString::fromLatin1(c.digitos), c.pesoMaximo, c.resto),
                  QString::fromLatin1(c.digito))
            << c.digitos;
    // A character that is not a digit raises an error and is not skipped.
    EXPECT_THROW(DigitoModulo11(u"12a4", 9, false), Error);
}

TEST(TextRoutines, MaskFormatting) {
    struct Caso {
        double valor;
        // Up to three sections, for positive, negative and zero. A negative section brings its own
        // sign, so -5 in (0.0) shows no minus.
        const char* mascara;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {1234.5, "#,##0.000", "1.234,500"},
        {1234.5, "0.0", "1234,5"},
        {1234.5, "0", "1235"}, // half away from zero
        {0.125, "0.00", "0,13"},
        {-5, "0.0", "-5,0"},
        {-5, "0.0;(0.0);zero", "(5,0)"},
        {0, "0.0;(0.0);zero", "zero"},
        {12, "0 kg", "12 kg"},
        {12, "\"Peso: \"0", "Peso: 12"},
        {3.5, "0.##", "3,5"},
        {3, "0.##", "3"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {1234.5, "", "1234,5"},
        {0.5, "#.0", ",5"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mascara), c.valor, test::formatoBrasil().separadorDecimal,
                              test::formatoBrasil().separadorMilhar),
                  QString::fromUtf8(c.texto))
            << c.mascara << " " << c.valor;
}

TEST(TextRoutines, NumberFormatOfTheTruckDisplay) {
    const FormatoNumerico f = test::formatoBrasil();
    EXPECT_EQ(FormatarNumero(1234567, 10, 0, f), QStringLiteral("1.234.567"));
    EXPECT_EQ(FormatarNumero(1234.5, 10, 2, f), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatarNumero(-12.345, 10, 1, f), QStringLiteral("-12,3"));
    EXPECT_EQ(FormatarNumero(2.5, 10, 0, f), QStringLiteral("3"));
    EXPECT_EQ(FormatarNumero(0, 10, 0, f), QStringLiteral("0"));
    // The second argument limits significant digits: nine go to the whole part, leaving one
    // decimal, and the third argument fills up to three places with zeros.
    EXPECT_EQ(FormatarNumero(123456789.123, 10, 3, f), QStringLiteral("123.456.789,100")); // 10 digits
}

TEST(TextRoutines, NumberReading) {
    EXPECT_EQ(TextoParaNumero(u" 12,5 ", QLatin1Char(',')), 12.5);
    EXPECT_EQ(TextoParaNumero(u"-3", QLatin1Char(',')), -3);
    EXPECT_EQ(TextoParaNumero(u"1E3", QLatin1Char(',')), 1000);
    // Only the given separator is accepted; a point is refused, not taken as a thousands mark.
    EXPECT_FALSE(TextoParaNumero(u"12.5", QLatin1Char(',')));
    EXPECT_FALSE(TextoParaNumero(u"1 2", QLatin1Char(',')));
    EXPECT_FALSE(TextoParaNumero(u"", QLatin1Char(',')));
    EXPECT_FALSE(TextoParaNumero(u",", QLatin1Char(',')));
    // Beyond the range of a double: no value is returned, not infinity.
    EXPECT_FALSE(TextoParaNumero(u"1E999", QLatin1Char(',')));
}
