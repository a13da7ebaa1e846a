// The NF-e access-key check: exact messages, their order and the comparisons skipped.
#include "invoices/ChaveAcesso.h"

#include <gtest/gtest.h>

using namespace zelta;

namespace {

// State 35, January 2024, CNPJ 12345678000195, model 55, series 1, number 12345.
const QString chave = QStringLiteral("35240112345678000195550010000123451123456782");
// State 35, January 2024, CPF 123.456.789-09, model 55, series 1, number 777.
const QString chaveCpf = QStringLiteral("35240100012345678909550010000007771123456788");
// State 43, January 2024, CPF 123.456.789-09, model 55, series 890, number 777.
const QString chaveSerie890 = QStringLiteral("43240100012345678909558900000007771234567899");

// The issuer's 14 digits as they stand in the key, after the state and the year and month.
const QString cnpj = QStringLiteral("12345678000195");
// The key holds only year and month ("2401"), so the day has no influence.
const QDate janeiro2024(2024, 1, 15);

// Differences are reported as one text: this header, one indented line for each difference, then
// the footer. The length and check-digit errors come without this frame.
const QString cabecalho =
    QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n");
const QString rodape = QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");

} // namespace

TEST(ChaveAcesso, KeyMatchingTheInvoiceIsAccepted) {
    // The arguments after the key are state, issuer document, emission date, model, series, number
    // and a second document. The first call leaves the second document empty, so the issuer is not
    // compared; the second call does compare it.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, cnpj, janeiro2024, 55, 1, 12345, QString()), QString());
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, cnpj, janeiro2024, 55, 1, 12345, cnpj), QString());
}

TEST(ChaveAcesso, WrongLengthStopsEverythingElse) {
    const QString mensagem = QStringLiteral("Chave de Acesso deve possuir 44 dígitos\r\n");
    // State, model, series and number are wrong as well, yet the length message stands alone: the
    // check returns before any comparison. Keys of 43 and 45 digits are both refused.
    EXPECT_EQ(ValidaChaveAcesso(chave.left(43), 11, cnpj, janeiro2024, 1, 2, 3, cnpj), mensagem);
    EXPECT_EQ(ValidaChaveAcesso(chave + QLatin1Char('0'), 11, cnpj, janeiro2024, 1, 2, 3, cnpj), mensagem);
    // An empty document skips the comparisons, but not the length check that comes before them.
    EXPECT_EQ(ValidaChaveAcesso(QString(), 35, QString(), QDate(), 55, 1, 1, QString()), mensagem);
}

TEST(ChaveAcesso, WrongCheckDigitOrNonDigitsStopEverythingElse) {
    const QString mensagem = QStringLiteral("Chave de Acesso Inválida!\r\n");
    QString errada = chave;
    // The correct last digit is 2, so 3 keeps the length valid and breaks nothing but the check
    // digit.
    errada[43] = QLatin1Char('3');
    EXPECT_EQ(ValidaChaveAcesso(errada, 11, cnpj, janeiro2024, 1, 2, 3, cnpj), mensagem);
    QString letra = chave;
    letra[10] = QLatin1Char('A');
    EXPECT_EQ(ValidaChaveAcesso(letra, 35, cnpj, janeiro2024, 55, 1, 12345, QString()), mensagem);
    QString comEspaco = chave;
    // The length is still 44, so the blank has to be caught by the digit check and not by the
    // length check.
    comEspaco[43] = QLatin1Char(' ');
    EXPECT_EQ(ValidaChaveAcesso(comEspaco, 35, cnpj, janeiro2024, 55, 1, 12345, QString()), mensagem);
}

TEST(ChaveAcesso, StateMonthAndSeriesDifferences) {
    // State 43 against 35, March against 01 and series 2 against 001. The year agrees, so it adds
    // no line.
    EXPECT_EQ(ValidaChaveAcesso(chave, 43, cnpj, QDate(2024, 3, 1), 55, 2, 12345, QString()),
              cabecalho + QStringLiteral("   Estado inválido\r\n   Mês Inválido\r\n   Série inválida\r\n") +
                  rodape);
}

TEST(ChaveAcesso, EveryDifferenceInItsOrder) {
    // The issuer line needs both documents to differ from the key: the first ends in 9 instead of
    // 5, and the second is another number altogether. Month comes before year in the report.
    EXPECT_EQ(ValidaChaveAcesso(chave, 43, cnpj.left(13) + QLatin1Char('9'), QDate(2023, 2, 1), 65, 2, 99,
                                QStringLiteral("99999999000199")),
              cabecalho +
                  QStringLiteral("   Estado inválido\r\n   Mês Inválido\r\n   Ano Inválido\r\n"
                                 "   CNPJ/CPF inválido\r\n   Modelo inválido\r\n   Série inválida\r\n"
                                 "   Número inválido\r\n") +
                  rodape);
}

TEST(ChaveAcesso, YearAndMonthAreTwoDigitTextsOfTheEmission) {
    // 2124 gives the same "24" as 2024, so the century is not noticed.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, cnpj, QDate(2124, 1, 31), 55, 1, 12345, QString()), QString());
    // October is "10" and the key has "01": the same digits in another order must not match.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, cnpj, QDate(2024, 10, 1), 55, 1, 12345, QString()),
              cabecalho + QStringLiteral("   Mês Inválido\r\n") + rodape);
    // No emission date: neither month nor year can match.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, cnpj, QDate(), 55, 1, 12345, QString()),
              cabecalho + QStringLiteral("   Mês Inválido\r\n   Ano Inválido\r\n") + rodape);
}

TEST(ChaveAcesso, IssuerDocumentComparison) {
    const QString linha = cabecalho + QStringLiteral("   CNPJ/CPF inválido\r\n") + rodape;
    const QString outro = QStringLiteral("11111111000111");
    // Compared only when a second document is given, and then against both.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, outro, janeiro2024, 55, 1, 12345, QString()), QString());
    // The same wrong document is given twice, so neither matches the key and the line appears.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, outro, janeiro2024, 55, 1, 12345, outro), linha);
    // One match is enough: the first document is wrong, but the second is the key's issuer.
    EXPECT_EQ(ValidaChaveAcesso(chave, 35, outro, janeiro2024, 55, 1, 12345, cnpj), QString());
    // An 11-digit CPF is compared with three leading zeros.
    EXPECT_EQ(ValidaChaveAcesso(chaveCpf, 35, QStringLiteral("12345678909"), janeiro2024, 55, 1, 777, outro),
              QString());
    // Padded, this is 00012345678900 against the key's 00012345678909, so the last digit alone
    // causes the refusal.
    EXPECT_EQ(ValidaChaveAcesso(chaveCpf, 35, QStringLiteral("12345678900"), janeiro2024, 55, 1, 777, outro),
              linha);
    // Series 890 to 899 are never compared.
    EXPECT_EQ(ValidaChaveAcesso(chaveSerie890, 43, outro, janeiro2024, 55, 890, 777, outro), QString());
}

TEST(ChaveAcesso, EmptyDocumentSkipsEveryComparison) {
    // State, date, model, series and number are all wrong; with no issuer document, a key that
    // passes its own check is accepted unseen.
    EXPECT_EQ(ValidaChaveAcesso(chave, 11, QString(), QDate(2020, 5, 5), 1, 2, 3, QStringLiteral("x")),
              QString());
}
