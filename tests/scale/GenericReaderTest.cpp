// The generic reader TBalanca: positional field, exact-repeat count, stability mark,
// length filter, sequence indicator, protocol 2 and the assembling buffer.
#include "ScaleTestSupport.h"

#include "scale/Balanca.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelta;

namespace {

// Weight field at positions 1-6, no decimals, stability by count.
TBalanca leitor(std::int16_t utiliza, std::int16_t quantidade) {
    TBalanca b;
    b.setSeparadorDecimal(QLatin1Char(','));
    b.setPosicaoInicioPeso(1);
    b.setTamanhoPeso(6);
    // The switch chooses the source of stability: 0 counts repeated readings, 1 looks for the mark
    // character.
    b.setUtilizaEstabilizacaoBalanca(utiliza);
    b.setQuantidadeVerificacoesPeso(quantidade);
    return b;
}

// One reading and the state expected right after it. For a rejected reading, peso is the weight
// kept from before.
struct Passo {
    const char* leitura;
    double peso;
    bool estavel;
};

// Runs all steps on the same reader, so each expectation depends on the steps before it and their
// order matters. The index in the message tells identical readings apart.
void percorrer(TBalanca& b, const std::vector<Passo>& passos) {
    for (size_t i = 0; i < passos.size(); ++i) {
        b.processarString(QString::fromLatin1(passos[i].leitura));
        EXPECT_DOUBLE_EQ(b.Peso(), passos[i].peso) << "reading " << i << " " << passos[i].leitura;
        EXPECT_EQ(b.PesoEstavel(), passos[i].estavel) << "reading " << i << " " << passos[i].leitura;
    }
}

} // namespace

TEST(GenericReader, CountOfExactRepeatsDecidesStability) {
    // A count of 2 means two repeats after the first reading: 500 turns stable at its third
    // reading, and the change to 501 starts the count again.
    TBalanca b = leitor(0, 2);
    percorrer(b, {{"000500", 500, false},
                  {"000500", 500, false},
                  {"000500", 500, true},
                  {"000501", 501, false},
                  {"000501", 501, false},
                  {"000501", 501, true}});
    EXPECT_TRUE(b.StringProcessada());

    // Zero readings repeat too: the first is already equal to the initial weight.
    TBalanca zeros = leitor(0, 2);
    // A new reader already holds weight 0, so stability comes at the second reading, one sooner
    // than for 500.
    percorrer(zeros, {{"000000", 0, false}, {"000000", 0, true}});
}

TEST(GenericReader, NoCountOrOtherSwitchValueIsNeverStable) {
    for (const std::int16_t utiliza : {std::int16_t(0), std::int16_t(2)}) {
        // The pairs tried are switch 0 with count 0, and switch 2 with count 2.
        TBalanca b = leitor(utiliza, utiliza == 0 ? 0 : 2);
        b.setCaracterPesoEstavel(QStringLiteral("S"));
        b.setPosicaoCaracterEstabilizacao(7);
        // Both sources of stability are on offer and neither may act: S stands at position 7, and
        // three identical readings would satisfy a count of 2.
        percorrer(b, {{"000500S", 500, false}, {"000500S", 500, false}, {"000500S", 500, false}});
    }
}

TEST(GenericReader, StabilityMarkIsCountedOnTheReadingAsReceived) {
    TBalanca b = leitor(1, 0);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    b.setPosicaoCaracterEstabilizacao(7);
    // Positions start at 1, so the digits fill 1 to 6 and S is at 7. The mark alone decides, and
    // one reading is enough.
    percorrer(b, {{"000500S", 500, true}, {"000600M", 600, false}});

    // With a leading line feed the weight field is counted without it, the mark with it.
    b.setPosicaoCaracterEstabilizacao(1);
    // Were the mark looked up after the line feed is dropped, S would be at position 1 and this
    // reading would pass as stable.
    b.processarString(QStringLiteral("\nS00700"));
    EXPECT_FALSE(b.PesoEstavel()); // the line feed is at position 1
    b.setPosicaoCaracterEstabilizacao(7);
    b.processarString(QStringLiteral("\n000700S"));
    EXPECT_DOUBLE_EQ(b.Peso(), 700);
    EXPECT_FALSE(b.PesoEstavel()); // "0" at raw position 7
    b.setPosicaoCaracterEstabilizacao(8);
    // Counted as received, the line feed is 1, the digits are 2 to 7 and S is 8.
    b.processarString(QStringLiteral("\n000700S"));
    EXPECT_TRUE(b.PesoEstavel());

    // A mark position beyond the reading is no mark.
    b.setPosicaoCaracterEstabilizacao(40);
    b.processarString(QStringLiteral("000700S"));
    EXPECT_FALSE(b.PesoEstavel());
}

TEST(GenericReader, FieldValidationKeepsPreviousWeightOnRejectedReadings) {
    struct Caso {
        const char* campo;
        int decimais;
        double peso; // after a first reading of 100
    };
    // Each text fills the 7 characters of the weight field. An expected 100 means the text was
    // refused and the weight of the first reading stayed.
    const std::vector<Caso> casos = {
        {"1.234,5", 1, 1234.5}, // first comma and first dot removed
        {"12345  ", 0, 12345},  // surrounding blanks ignored
        {"-00500 ", 0, 100},    // signs are rejected
        {"12 345 ", 0, 100},    // blank inside: no number
        {"1,2,345", 0, 100},    // a second comma remains
        {"12A345 ", 0, 100},    {"       ", 0, 100},
    };
    for (const Caso& c : casos) {
        TBalanca b = leitor(0, 1);
        b.setTamanhoPeso(7);
        b.setCasasDecimaisPeso(std::int16_t(c.decimais));
        b.processarString(QStringLiteral("0000100"));
        // Decimal places are counted from the right end of the digits: 0000100 reads as 100 with
        // none and as 10 with one.
        ASSERT_DOUBLE_EQ(b.Peso(), c.decimais == 0 ? 100 : 10);
        // The row with a decimal place goes no further here; its text is read after the loop by a
        // separate reader.
        if (c.decimais != 0)
            continue;
        b.processarString(QString::fromLatin1(c.campo));
        EXPECT_DOUBLE_EQ(b.Peso(), c.peso) << c.campo;
    }
    TBalanca b = leitor(0, 1);
    b.setTamanhoPeso(7);
    b.setCasasDecimaisPeso(1);
    // Without its dot and comma the field is 12345, and one decimal place makes that 1234.5.
    b.processarString(QStringLiteral("1.234,5"));
    EXPECT_DOUBLE_EQ(b.Peso(), 1234.5);
}

TEST(GenericReader, RejectedReadingCountsAsARepeatOfThePreviousWeight) {
    TBalanca b = leitor(0, 2);
    // The two negative readings are refused and leave 500 in place. Each still counts as a repeat,
    // so the second completes the count of 2 although the texts differ.
    percorrer(b, {{"000500", 500, false}, {"-00500", 500, false}, {"-00700", 500, true}});
}

TEST(GenericReader, SecondDotIsADecimalPointOnlyWithADotSeparator) {
    TBalanca virgula = leitor(0, 1);
    virgula.setTamanhoPeso(9);
    virgula.processarString(QStringLiteral("1.234.567"));
    EXPECT_DOUBLE_EQ(virgula.Peso(), 0); // "1234.567" is no number here: previous weight
    TBalanca ponto = leitor(0, 1);
    ponto.setSeparadorDecimal(QLatin1Char('.'));
    ponto.setTamanhoPeso(9);
    // Dropping the first dot leaves 1234.567, where the remaining dot now matches the separator
    // and marks the fraction.
    ponto.processarString(QStringLiteral("1.234.567"));
    EXPECT_DOUBLE_EQ(ponto.Peso(), 1234.567);
}

TEST(GenericReader, LengthFilterRestoresThePreviousReading) {
    TBalanca b = leitor(0, 0);
    // The filter counts the whole reading, line ending included: six digits with \r\n make 8 and
    // pass, six digits with \n make 7 and are refused even though the weight field is complete.
    b.setTamanhoBuffer(8);
    b.processarString(QStringLiteral("000500\r\n"));
    EXPECT_TRUE(b.StringProcessada());
    EXPECT_DOUBLE_EQ(b.Peso(), 500);
    b.processarString(QStringLiteral("000900\n"));
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_DOUBLE_EQ(b.Peso(), 500);
}

TEST(GenericReader, SequenceIndicatorStartsEachWeighingAtZeroStable) {
    // The count of 5 is not reached in the steps below, so their stable flags come from the
    // indicator mode and not from repeats.
    TBalanca b = leitor(0, 5);
    b.setFormaEnvioPeso(1);
    b.setPosicaoInicioIndicadorPesagem(1);
    // The first reading with a new indicator reports 0, and the weight follows from the next one.
    // A change from 500 to 600 under the same indicator 12 shows at once.
    percorrer(b, {{"12 000500", 0, true},
                  {"12 000500", 500, true},
                  {"12 000600", 600, true},
                  {"13 000700", 0, true},
                  {"13 000700", 700, true}});
    // The size of 3 includes the blank after the two digits. The weight position worked out from
    // it replaces the 1 set by leitor.
    EXPECT_EQ(b.TamanhoIndicadorPesagem(), 3);
    EXPECT_EQ(b.PosicaoInicioPeso(), 4); // right after the blank

    // An unreadable indicator keeps the previous one: still weighing 13.
    b.processarString(QStringLiteral("1x 000800"));
    // A new weighing would have reported 0 at this first reading.
    EXPECT_DOUBLE_EQ(b.Peso(), 800);
}

TEST(GenericReader, ProtocolTwoReportsANewValueAtItsThirdIdenticalReading) {
    TBalanca b = leitor(1, 0);
    b.setProtocoloCapturaPeso(2);
    // Weight and stability move separately: a new value shows at its third identical reading, but
    // a U makes even the first one unstable while 1000 is still shown. Unlike the positional
    // field, this protocol accepts a minus sign and a decimal dot.
    percorrer(b, {{"[1000]", 0, true},
                  {"[1000]", 0, true},
                  {"[1000]", 1000, true},
                  {"[1000]", 1000, true},
                  {"[U1200]", 1000, false},
                  {"[U1200]", 1000, false},
                  {"[U1200]", 1200, false},
                  {"[-5.5]", 1200, true},
                  {"[-5.5]", 1200, true},
                  {"[-5.5]", -5.5, true}});
    EXPECT_TRUE(b.StringProcessada());
    b.processarString(QStringLiteral("[700]"));
    // A single 700 is not yet accepted, so the reading counts as not processed.
    EXPECT_FALSE(b.StringProcessada());
}

TEST(GenericReader, ProtocolTwoRejectsMalformedReadings) {
    // In order: two readings in one, two dots, U after a digit, U twice, a bracket too many, and
    // no brackets.
    for (const char* leitura : {"[1000][1000]", "[10.0.0]", "[1U000]", "[UU1000]", "[1000]]", "1000U"}) {
        TBalanca b = leitor(1, 0);
        b.setProtocoloCapturaPeso(2);
        // Once the weight has settled, a rejected reading restores it.
        for (int i = 0; i < 4; ++i)
            b.processarString(QStringLiteral("[300]"));
        ASSERT_DOUBLE_EQ(b.Peso(), 300);
        // Three rounds, because a well-formed value would be taken at its third identical reading;
        // repeating malformed text must not let it in.
        for (int i = 0; i < 3; ++i) {
            b.processarString(QString::fromLatin1(leitura));
            EXPECT_FALSE(b.StringProcessada()) << leitura;
            EXPECT_DOUBLE_EQ(b.Peso(), 300) << leitura;
        }
    }
}

TEST(GenericReader, AssemblesReadingsAfterTheStartCharacter) {
    TBalanca b;
    b.setCaracterInicioString(2);
    // These are 25 characters, the length assembled when no buffer size has been set.
    const QString corpo = QStringLiteral("0123456789012345678901234");
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("ab") + QChar(2) + corpo), corpo);
    EXPECT_EQ(b.tamanhoBufferMontagem(), 0);

    // In pieces: nothing until the 25 characters after the start are there.
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("xy") + QChar(2) + corpo.left(10)), QString());
    // Two characters before the start, the start itself and ten after it. Only a complete reading
    // takes text out here.
    EXPECT_EQ(b.tamanhoBufferMontagem(), 13);
    EXPECT_EQ(b.geraStringLeitura(corpo.mid(10) + QStringLiteral("zz")), corpo);
    EXPECT_EQ(b.tamanhoBufferMontagem(), 2);

    // A stream without the start character never grows the buffer past 200.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(b.geraStringLeitura(QStringLiteral("no start here")), QString());
    // The loop sends 1300 characters, and the buffer ends exactly at its limit rather than being
    // emptied.
    EXPECT_EQ(b.tamanhoBufferMontagem(), TBalanca::TamanhoMaximoBufferMontagem);

    TBalanca curto;
    curto.setCaracterInicioString(2);
    // A buffer size that is set takes the place of the 25 characters.
    curto.setTamanhoBuffer(4);
    // One call hands out one reading. The second start and 56 stay in the buffer, and the next
    // call completes them with 78.
    EXPECT_EQ(curto.geraStringLeitura(QChar(2) + QStringLiteral("1234") + QChar(2) + QStringLiteral("56")),
              QStringLiteral("1234"));
    EXPECT_EQ(curto.geraStringLeitura(QStringLiteral("78")), QStringLiteral("5678"));
    // Enough text but not all of it after the start: what precedes the start is dropped.
    EXPECT_EQ(curto.geraStringLeitura(QStringLiteral("abcd") + QChar(2) + QStringLiteral("12")), QString());
    // What remains is the start character and 12, so the next two characters complete the reading.
    EXPECT_EQ(curto.tamanhoBufferMontagem(), 3);
    EXPECT_EQ(curto.geraStringLeitura(QStringLiteral("34")), QStringLiteral("1234"));
}

TEST(GenericReader, ConfigurarBalancaMapsTheStationRecordForTheGenericRoutine) {
    TParametrizacaoPeriferico p;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.PosicoesInicioEstab = 9;
    p.CaracterEstab = QStringLiteral("E");
    p.PosicoesInicioPeso = 65537; // cut to 16 bits: 1
    p.TamanhoString = 6;
    p.NumeroDecimais = 2;
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 3;
    p.TamanhoBuffer = 12; // not taken by the receiving screens
    p.FormaEnvioPeso = 1; // idem
    p.protocoloCapturaPeso = 2;
    TBalanca b;
    ASSERT_TRUE(ConfigurarBalanca(b, p));
    EXPECT_EQ(b.PosicaoCaracterEstabilizacao(), 9);
    EXPECT_EQ(b.CaracterPesoEstavel(), QStringLiteral("E"));
    EXPECT_EQ(b.PosicaoInicioPeso(), 1);
    EXPECT_EQ(b.TamanhoPeso(), 6);
    EXPECT_EQ(b.CasasDecimaisPeso(), 2);
    EXPECT_EQ(b.UtilizaEstabilizacaoBalanca(), 0);
    EXPECT_EQ(b.QuantidadeVerificacoesPeso(), 3);
    // The record holds 12, 1 and 2 for these three settings, so the zeros show that they were
    // passed over, not copied.
    EXPECT_EQ(b.TamanhoBuffer(), 0);
    EXPECT_EQ(b.FormaEnvioPeso(), 0);
    EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
    EXPECT_FALSE(b.UtilizaProtocoloPrt1());

    TBalanca outro;
    p.TipoRotinaBalanca = QStringLiteral("T");
    // Only the routine letter has changed. The refusal leaves the reader untouched: its weight
    // length stays 0 although the record says 6.
    EXPECT_FALSE(ConfigurarBalanca(outro, p));
    EXPECT_EQ(outro.TamanhoPeso(), 0);
}
