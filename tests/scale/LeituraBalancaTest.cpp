// The routing the weighing screens share: which route reads, what the display shows,
// and when the weight is stable.
#include "ScaleTestSupport.h"

#include "scale/LeituraBalanca.h"

#include <gtest/gtest.h>

using namespace zelta;
using zelta::test::leitura;

namespace {

// Describes readings such as <E00123450 >. Counted after the start character, the mark is at 1 and
// the weight at 2 to 8, so 0012345 with one decimal place gives 1234.5.
TParametrizacaoPeriferico estacaoToledo() {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = QStringLiteral("TOLEDO");
    p.TipoRotinaBalanca = QStringLiteral("T");
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 7;
    p.NumeroDecimais = 1;
    p.PosicoesInicioEstab = 1;
    p.CaracterEstab = QStringLiteral("E");
    p.MascaraStringPeso = QStringLiteral("#,##0.0");
    p.QuantidadeVerificacaoPeso = 1;
    return p;
}

// Describes readings without start or stop characters, such as " 1234567S": a blank, the weight at
// 2 to 8 and the mark at 9.
TParametrizacaoPeriferico estacaoGenerica() {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 7;
    p.NumeroDecimais = 0;
    p.PosicoesInicioEstab = 9;
    p.CaracterEstab = QStringLiteral("S");
    p.UtilizaEstabilizacaoBalanca = 1;
    p.MascaraStringPeso = QStringLiteral("#,##0.000");
    return p;
}

LeituraBalanca leitor(TelaPesagem tela) {
    LeituraBalanca l(tela);
    // The expected texts, with dots for thousands and a comma for decimals, rest on this format.
    l.setFormatoNumerico(test::formatoBrasil());
    return l;
}

} // namespace

TEST(LeituraBalanca, ModelRouteStabilityByMarkOrByCount) {
    TParametrizacaoPeriferico p = estacaoToledo();
    LeituraBalanca pelaMarca = leitor(TelaPesagem::Caminhao);
    LeituraPeso r = pelaMarca.ProcessarLeituraBalanca(p, leitura("<E00123450 >"));
    EXPECT_TRUE(r.exibir);
    EXPECT_DOUBLE_EQ(r.peso, 1234.5);
    EXPECT_EQ(r.texto, QStringLiteral("1.234,5"));
    EXPECT_TRUE(r.estavel);
    EXPECT_FALSE(pelaMarca.ProcessarLeituraBalanca(p, leitura("<M00123450 >")).estavel);

    // This field, ending in Balancao, steers the model route. The generic reader takes its switch
    // from UtilizaEstabilizacaoBalanca, so setting the wrong one has no effect on the route meant.
    p.UtilizaEstabilizacaoBalancao = 0; // by the count: one identical reading needed
    LeituraBalanca pelaContagem = leitor(TelaPesagem::Caminhao);
    EXPECT_FALSE(pelaContagem.ProcessarLeituraBalanca(p, leitura("<E00123450 >")).estavel);
    // Stable despite the M, because the count compares weights and ignores the mark; for the same
    // reason the E of the first reading did not help.
    EXPECT_TRUE(pelaContagem.ProcessarLeituraBalanca(p, leitura("<M00123450 >")).estavel);
}

TEST(LeituraBalanca, ModelRouteWithoutAWeightLeavesTheScreenAlone) {
    LeituraBalanca l = leitor(TelaPesagem::Caminhao);
    TParametrizacaoPeriferico p = estacaoToledo();
    // The first reading breaks off inside the weight field, and the second has letters where the
    // digits belong.
    EXPECT_FALSE(l.ProcessarLeituraBalanca(p, leitura("<E0012")).exibir);
    EXPECT_FALSE(l.ProcessarLeituraBalanca(p, leitura("<EABCDEFG >")).exibir);
    p.Balanca = QStringLiteral("OUTRA");
    // The same reading gives 1234.5 for TOLEDO. With a model that is not recognised, even its E
    // mark must not report a stable weight.
    const LeituraPeso r = l.ProcessarLeituraBalanca(p, leitura("<E00123450 >"));
    EXPECT_FALSE(r.exibir);
    EXPECT_FALSE(r.estavel);
}

TEST(LeituraBalanca, GenericReaderDisplaysPerScreen) {
    const TParametrizacaoPeriferico p = estacaoGenerica();
    LeituraBalanca caminhao = leitor(TelaPesagem::Caminhao);
    // The generic reader is set up by this call, not by the record passed with each reading, so it
    // has to come first.
    ASSERT_TRUE(caminhao.ConfigurarBalanca(p));
    LeituraPeso r = caminhao.ProcessarLeituraBalanca(p, QStringLiteral(" 1234567S"));
    EXPECT_TRUE(r.exibir);
    EXPECT_DOUBLE_EQ(r.peso, 1234567);
    // The truck screen shows no decimals although the mask asks for three; the Lote screen below
    // follows the mask.
    EXPECT_EQ(r.texto, QStringLiteral("1.234.567"));
    EXPECT_TRUE(r.estavel);
    r = caminhao.ProcessarLeituraBalanca(p, QStringLiteral(" 0001500 "));
    EXPECT_EQ(r.texto, QStringLiteral("1.500"));
    EXPECT_FALSE(r.estavel);

    LeituraBalanca lote = leitor(TelaPesagem::Lote);
    lote.ConfigurarBalanca(p);
    r = lote.ProcessarLeituraBalanca(p, QStringLiteral(" 0001500S"));
    EXPECT_EQ(r.texto, QStringLiteral("1.500,000"));
    EXPECT_TRUE(r.estavel);
}

TEST(LeituraBalanca, GenericReaderKeepsTheConfigurationOfShowTime) {
    TParametrizacaoPeriferico p = estacaoGenerica();
    LeituraBalanca l = leitor(TelaPesagem::Caminhao);
    l.ConfigurarBalanca(p);
    p.PosicoesInicioPeso = 1; // a later change reaches the reader only at the next show
    // Had the new position 1 been used, the field would be " 000070" and the weight 70.
    EXPECT_DOUBLE_EQ(l.ProcessarLeituraBalanca(p, QStringLiteral(" 0000700S")).peso, 700);
    // The waiting time, in contrast, is read from the record at each call, and a negative value
    // counts as 0.
    EXPECT_EQ(LeituraBalanca::TempoEspera(p), 0);
    p.TempoEspera = -5;
    EXPECT_EQ(LeituraBalanca::TempoEspera(p), 0);
    p.TempoEspera = 150;
    EXPECT_EQ(LeituraBalanca::TempoEspera(p), 150);
}

TEST(LeituraBalanca, WaitingReadingsAreBoundedAndKeptInOrder) {
    // The limit is on the total of characters, not on the number of readings. Three texts of 9
    // characters make 27 and a fourth would make 36, so the oldest give way and 7, 8 and 9 remain.
    FilaLeiturasBalanca fila(30);
    for (int i = 0; i < 10; ++i)
        fila.enfileirar(QStringLiteral("leitura %1").arg(i)); // 10 characters each
    EXPECT_LE(fila.caracteres(), 30);
    EXPECT_EQ(fila.retirar(), QStringLiteral("leitura 7"));
    EXPECT_EQ(fila.retirar(), QStringLiteral("leitura 8"));
    fila.limpar();
    EXPECT_TRUE(fila.vazia());
    // Taking from an empty queue gives an empty string, so vazia is the way to tell that nothing
    // is waiting.
    EXPECT_EQ(fila.retirar(), QString());
    fila.enfileirar(QString(100, QLatin1Char('x'))); // a reading longer than the limit is still kept
    // The limit pushes out older readings but does not refuse the newest, so the total can exceed
    // 30 when one reading alone is longer.
    EXPECT_EQ(fila.quantidade(), 1);
}
