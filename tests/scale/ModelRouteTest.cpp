// The model route: TOLEDO and LIDER frames, offsets from the start character, tolerance
// and identical-reading count, and the unparsed text kept between arrivals.
#include "ScaleTestSupport.h"

#include "scale/Pesagem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelta;
using zelta::test::leitura;

namespace {

TParametrizacaoPeriferico toledo() {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = QStringLiteral("TOLEDO");
    p.TipoRotinaBalanca = QStringLiteral("T");
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 7;
    p.NumeroDecimais = 1;
    p.MascaraStringPeso = QStringLiteral("#,##0.0");
    p.QuantidadeVerificacaoPeso = 3;
    return p;
}

void ler(TPesagem& pesagem, const TParametrizacaoPeriferico& p, const char* texto) {
    LerPesagem(pesagem, p, leitura(texto), test::formatoBrasil());
}

} // namespace

TEST(ModelRoute, ToledoFrameGivesWeightFromOffsetOfStartCharacter) {
    TPesagem pesagem;
    ler(pesagem, toledo(), "< 00123450 >");
    EXPECT_TRUE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 1234.5);
    EXPECT_EQ(pesagem.PesoTela, QStringLiteral("1.234,5"));
    EXPECT_TRUE(pesagem.StringLida.isEmpty());
}

TEST(ModelRoute, SignsAndSeparatorsOfTheFieldAreDiscarded) {
    struct Caso {
        const char* texto;
        int tamanho;
        int decimais;
        double peso;
    };
    const std::vector<Caso> casos = {
        {"< -0150 >", 5, 0, 150},
        {"< 1.234,5 >", 7, 1, 1234.5},
        {"< 12 34 >", 5, 2, 12.34},
        {"<x000500kg>", 9, 0, 500}, // the field runs into the end character
    };
    for (const Caso& c : casos) {
        TParametrizacaoPeriferico p = toledo();
        p.TamanhoString = c.tamanho;
        p.NumeroDecimais = c.decimais;
        TPesagem pesagem;
        ler(pesagem, p, c.texto);
        EXPECT_TRUE(pesagem.LeuString) << c.texto;
        EXPECT_DOUBLE_EQ(pesagem.Peso, c.peso) << c.texto;
    }
}

TEST(ModelRoute, IdenticalReadingCountWithToleranceDecidesSystemStability) {
    struct Passo {
        const char* texto;
        int identicas;
        bool estavel;
    };
    // QuantidadeVerificacaoPeso 3, tolerance 0: the fourth equal non-zero reading is the
    // first stable one, and a zero always resets the count.
    const std::vector<Passo> tolerancia0 = {
        {"< 00050000 >", 0, false}, {"< 00050000 >", 1, false}, {"< 00050000 >", 2, false},
        {"< 00050000 >", 3, true},  {"< 00050000 >", 4, true},  {"< 00000000 >", 0, false},
        {"< 00000000 >", 0, false}, {"< 00050010 >", 0, false}, {"< 00050000 >", 0, false},
    };
    TPesagem pesagem;
    const TParametrizacaoPeriferico p = toledo();
    for (size_t i = 0; i < tolerancia0.size(); ++i) {
        ler(pesagem, p, tolerancia0[i].texto);
        EXPECT_EQ(pesagem.LeiturasIdenticas, tolerancia0[i].identicas) << "reading " << i;
        EXPECT_EQ(pesagem.EstabilizadoSistema, tolerancia0[i].estavel) << "reading " << i;
    }

    // Tolerance 10 around the previous reading (not the first one of the run).
    TParametrizacaoPeriferico comTolerancia = toledo();
    comTolerancia.NumeroDecimais = 0;
    comTolerancia.VariacaoVerificacaoPeso = 10;
    const std::vector<Passo> tolerancia10 = {
        {"< 0000500 >", 0, false}, {"< 0000510 >", 1, false}, {"< 0000520 >", 2, false},
        {"< 0000531 >", 0, false}, {"< 0000521 >", 1, false},
    };
    TPesagem outra;
    for (size_t i = 0; i < tolerancia10.size(); ++i) {
        ler(outra, comTolerancia, tolerancia10[i].texto);
        EXPECT_EQ(outra.LeiturasIdenticas, tolerancia10[i].identicas) << "reading " << i;
    }
}

TEST(ModelRoute, RequiredCountZeroMakesEveryParsedReadingStable) {
    TParametrizacaoPeriferico p = toledo();
    p.QuantidadeVerificacaoPeso = 0;
    TPesagem pesagem;
    for (const char* texto : {"< 00050000 >", "< 00000000 >", "< 00070000 >"}) {
        ler(pesagem, p, texto);
        EXPECT_TRUE(pesagem.EstabilizadoSistema) << texto;
    }
    // A reading without a complete frame is not parsed and not stable.
    ler(pesagem, p, "< 0007");
    EXPECT_FALSE(pesagem.LeuString);
    EXPECT_FALSE(pesagem.EstabilizadoSistema);
}

TEST(ModelRoute, StabilityMarkIsTakenFromTheTextReceivedNow) {
    TParametrizacaoPeriferico p = toledo();
    p.PosicoesInicioEstab = 1; // right after the start character
    p.CaracterEstab = QStringLiteral("E");
    TPesagem pesagem;
    ler(pesagem, p, "<E00123450 >");
    EXPECT_TRUE(pesagem.EstabilizadoModulo);
    ler(pesagem, p, "<M00123450 >");
    EXPECT_FALSE(pesagem.EstabilizadoModulo);

    // LIDER with the buffer kept: the frame is parsed from the buffer, but the mark is
    // looked for at the same position of this call's text.
    p.Balanca = QStringLiteral("LIDER");
    p.ArmazenaBuffer = true;
    p.PosicoesInicioEstab = 5;
    TPesagem lider;
    ler(lider, p, "<M0012");
    EXPECT_FALSE(lider.LeuString);
    ler(lider, p, "3450 E>");
    EXPECT_TRUE(lider.LeuString);
    EXPECT_DOUBLE_EQ(lider.Peso, 1234.5);
    EXPECT_TRUE(lider.EstabilizadoModulo); // position 1 + 5 of "3450 E>", not of the frame

    // A mark position beyond the text received is simply no mark.
    p.PosicoesInicioEstab = 50;
    ler(lider, p, "< 00123450 >");
    EXPECT_FALSE(lider.EstabilizadoModulo);
}

TEST(ModelRoute, LiderParsesTheLastCompleteFrameAndClearsTheWholeBuffer) {
    TParametrizacaoPeriferico p = toledo();
    p.Balanca = QStringLiteral("LIDER");
    p.ArmazenaBuffer = true;
    p.NumeroDecimais = 0;
    TPesagem pesagem;
    ler(pesagem, p, "< 0001");
    EXPECT_FALSE(pesagem.LeuString);
    EXPECT_EQ(pesagem.StringLida, leitura("< 0001"));
    ler(pesagem, p, "000 >< 0002000 >< 00030");
    EXPECT_TRUE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 2000);
    EXPECT_TRUE(pesagem.StringLida.isEmpty()); // the partial third frame is gone too
}

TEST(ModelRoute, EndCharacterWithoutStartIsParsedFromPositionZero) {
    TParametrizacaoPeriferico p = toledo();
    p.NumeroDecimais = 0;
    TPesagem pesagem;
    ler(pesagem, p, "x0001234>");
    EXPECT_TRUE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 1234); // field at position 0 + 2
}

TEST(ModelRoute, IncompleteFrameIsKeptOrReplacedByTheBufferSwitch) {
    TParametrizacaoPeriferico p = toledo();
    TPesagem semBuffer;
    ler(semBuffer, p, "< 00123");
    EXPECT_FALSE(semBuffer.LeuString);
    EXPECT_EQ(semBuffer.StringLida, leitura("< 00123"));
    // Replaced: the rest of the frame alone is read from position 0 ("50" of "450").
    ler(semBuffer, p, "450 >");
    EXPECT_TRUE(semBuffer.LeuString);
    EXPECT_DOUBLE_EQ(semBuffer.Peso, 5);

    p.ArmazenaBuffer = true;
    TPesagem comBuffer;
    ler(comBuffer, p, "< 00123");
    ler(comBuffer, p, "450 >");
    EXPECT_TRUE(comBuffer.LeuString);
    EXPECT_DOUBLE_EQ(comBuffer.Peso, 1234.5);
    EXPECT_TRUE(comBuffer.StringLida.isEmpty());
}

TEST(ModelRoute, FieldWithoutDigitsGivesZeroAndNoReading) {
    TPesagem pesagem;
    const TParametrizacaoPeriferico p = toledo();
    ler(pesagem, p, "< 00050000 >");
    ler(pesagem, p, "< 00050000 >");
    EXPECT_EQ(pesagem.LeiturasIdenticas, 1);
    ler(pesagem, p, "< ABCDEFG >");
    EXPECT_FALSE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 0);
    EXPECT_EQ(pesagem.PesoTela, QStringLiteral("0,0"));
    EXPECT_EQ(pesagem.LeiturasIdenticas, 0);
    EXPECT_TRUE(pesagem.StringLida.isEmpty());
}

TEST(ModelRoute, DigitsBeyondTheNumberRangeGiveZero) {
    TParametrizacaoPeriferico p = toledo();
    p.TamanhoString = 400;
    TPesagem pesagem;
    LerPesagem(pesagem, p, QChar(2) + QString(400, QLatin1Char('9')) + QChar(3), test::formatoBrasil());
    EXPECT_FALSE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 0);
}

TEST(ModelRoute, OtherModelNamesProduceNothing) {
    TParametrizacaoPeriferico p = toledo();
    p.ArmazenaBuffer = true;
    TPesagem pesagem;
    ler(pesagem, p, "< 00123450 >");
    ler(pesagem, p, "< 001");
    const TPesagem antes = pesagem;
    p.Balanca = QStringLiteral("FILIZOLA");
    ler(pesagem, p, "23450 >");
    EXPECT_FALSE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, antes.Peso);
    EXPECT_EQ(pesagem.PesoTela, antes.PesoTela);
    EXPECT_EQ(pesagem.StringLida, antes.StringLida);
    EXPECT_EQ(pesagem.LeiturasIdenticas, antes.LeiturasIdenticas);
}

TEST(ModelRoute, KeptTextIsBoundedAndAStuckBufferRecovers) {
    // TOLEDO keeping the buffer, joining the stream in the middle of a frame: the end
    // character of the broken frame comes before the first start character, so no frame
    // is ever complete by position; the bound drops the old text and reading resumes.
    TParametrizacaoPeriferico p = toledo();
    p.ArmazenaBuffer = true;
    TPesagem pesagem;
    ler(pesagem, p, "450 >< 0012");
    EXPECT_FALSE(pesagem.LeuString);
    int chamadas = 0;
    while (!pesagem.LeuString && chamadas < 200) {
        ler(pesagem, p, "< 00123450 >");
        ++chamadas;
        ASSERT_LE(pesagem.StringLida.size(), TamanhoMaximoStringLida);
    }
    EXPECT_TRUE(pesagem.LeuString);
    EXPECT_DOUBLE_EQ(pesagem.Peso, 1234.5);
    EXPECT_LE(chamadas, int(TamanhoMaximoStringLida / 12) + 2);
}

TEST(ModelRoute, ExtrairUltimoPacoteReturnsTheLastCompleteFrame) {
    struct Caso {
        const char* buffer;
        const char* pacote;
    };
    const std::vector<Caso> casos = {
        {"", ""},
        {"< 1 >", "< 1 >"},
        {"ab< 1 >cd", "< 1 >"},
        {"< 1 >< 2 >< 3", "< 2 >"},
        {"2 >< 3 >", "< 3 >"},      // an end before the first start is skipped
        {"< 1 < 2 >", "< 1 < 2 >"}, // from the first start to the first end after it
        {"< 1", ""},
        {"1 >", ""},
        {">>><< 7 >x", "<< 7 >"},
    };
    const QString inicio(QChar(2));
    const QString fim(QChar(3));
    for (const Caso& c : casos)
        EXPECT_EQ(ExtrairUltimoPacote(inicio, fim, leitura(c.buffer)), leitura(c.pacote)) << c.buffer;
    EXPECT_EQ(ExtrairUltimoPacote(QString(), fim, leitura("< 1 >")), QString());
}

TEST(ModelRoute, SomenteNumerosKeepsTheDigitsInOrder) {
    EXPECT_EQ(SomenteNumeros(u"-1.234,5 kg"), QStringLiteral("12345"));
    EXPECT_EQ(SomenteNumeros(u"abc"), QString());
    EXPECT_EQ(SomenteNumeros(u"٣1"), QStringLiteral("1")); // only the characters 0 to 9
}
