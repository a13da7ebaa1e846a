// The generic reader on arbitrary settings and readings.
#include "FuzzSupport.h"

#include "scale/Balanca.h"

#include <cmath>

using namespace zelta;

// Sets up the generic reader with arbitrary positions, lengths and modes, then runs a series of
// readings through the same object, so state left by one reading meets the next. Positions and
// lengths may be negative or lie far beyond the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider dados(data, size);
    TBalanca b;
    b.setSeparadorDecimal(dados.ConsumeBool() ? QLatin1Char(',') : QLatin1Char('.'));
    b.setPosicaoCaracterEstabilizacao(dados.ConsumeIntegral<int16_t>());
    b.setCaracterPesoEstavel(fuzz::texto(dados, 2));
    // Full 16-bit values try the limits; the narrow range makes it likelier that a weight is
    // really cut out of the text.
    b.setPosicaoInicioPeso(dados.ConsumeBool() ? dados.ConsumeIntegral<int16_t>()
                                               : dados.ConsumeIntegralInRange<int16_t>(-2, 20));
    b.setTamanhoPeso(dados.ConsumeBool() ? dados.ConsumeIntegral<int16_t>()
                                         : dados.ConsumeIntegralInRange<int16_t>(-2, 20));
    b.setCasasDecimaisPeso(dados.ConsumeIntegral<int16_t>());
    b.setUtilizaEstabilizacaoBalanca(dados.ConsumeIntegralInRange<int16_t>(-1, 2));
    b.setQuantidadeVerificacoesPeso(dados.ConsumeIntegralInRange<int16_t>(-1, 4));
    b.setUtilizaProtocoloPrt1(dados.ConsumeBool());
    b.setProtocoloCapturaPeso(dados.ConsumeIntegralInRange<int16_t>(0, 2));
    b.setTamanhoBuffer(dados.ConsumeIntegralInRange<int16_t>(-1, 12));
    b.setFormaEnvioPeso(dados.ConsumeIntegralInRange<int16_t>(0, 1));
    b.setPosicaoInicioIndicadorPesagem(dados.ConsumeIntegral<int16_t>());

    while (dados.remaining_bytes() > 0) {
        b.processarString(fuzz::texto(dados));
        // Must hold even when the reading was not processed.
        fuzz::exigir(std::isfinite(b.Peso()), "weight is a number");
        // Holds only for a processed reading, and capture protocol 2 is left out of the rule.
        if (b.UtilizaProtocoloPrt1() && b.StringProcessada() && b.ProtocoloCapturaPeso() != 2)
            fuzz::exigir(b.PesoEstavel(), "protocol 1 is always stable");
    }
    return 0;
}
