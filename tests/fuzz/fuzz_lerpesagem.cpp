// The model route on arbitrary station settings and arbitrary received text.
#include "FuzzSupport.h"

#include "scale/Pesagem.h"

#include <cmath>

using namespace zelta;

// Draws one set of station settings, then passes a series of texts through LerPesagem() with the
// same TPesagem, so that kept text and repeat counts build up as they would over several arrivals.
// The rules are checked after every call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider dados(data, size);
    static const char* const modelos[] = {"TOLEDO", "LIDER", "FILIZOLA"};
    static const char* const mascaras[] = {"", "0", "#,##0.0", "0.000;(0.000);zero", "\"kg \"#,##0.###"};
    TParametrizacaoPeriferico p;
    p.Balanca = QString::fromLatin1(modelos[dados.ConsumeIntegralInRange(0, 2)]);
    p.ArmazenaBuffer = dados.ConsumeBool();
    p.CaracterInicio = dados.ConsumeIntegralInRange(-1, 300);
    p.CaracterFim = dados.ConsumeIntegralInRange(-1, 300);
    p.PosicoesInicioPeso = dados.ConsumeIntegral<int8_t>();
    // Either the full 32-bit range, to reach overflow, or small values that are more likely to
    // match a text of up to 256 characters.
    p.TamanhoString =
        dados.ConsumeBool() ? dados.ConsumeIntegral<int32_t>() : dados.ConsumeIntegral<int8_t>();
    p.NumeroDecimais =
        dados.ConsumeBool() ? dados.ConsumeIntegral<int32_t>() : dados.ConsumeIntegralInRange(-3, 6);
    p.PosicoesInicioEstab = dados.ConsumeIntegral<int32_t>();
    p.QuantidadeVerificacaoPeso = dados.ConsumeIntegralInRange(-2, 5);
    p.VariacaoVerificacaoPeso = dados.ConsumeIntegralInRange(-5, 50);
    p.CaracterEstab = fuzz::texto(dados, 2);
    // Either a well-formed mask from the table or arbitrary text.
    p.MascaraStringPeso = dados.ConsumeBool()
                              ? QString::fromLatin1(mascaras[dados.ConsumeIntegralInRange(0, 4)])
                              : fuzz::texto(dados, 24);
    const FormatoNumerico formato{QLatin1Char(','), QLatin1Char('.')};

    TPesagem pesagem;
    while (dados.remaining_bytes() > 0) {
        const QString texto = fuzz::texto(dados);
        // Kept to show whether the call touched the text.
        const QString antes = pesagem.StringLida;
        LerPesagem(pesagem, p, texto, formato);
        fuzz::exigir(std::isfinite(pesagem.Peso), "weight is a number");
        // Applies only when a weight was read in this call.
        fuzz::exigir(!pesagem.LeuString || pesagem.Peso >= 0, "a weight read is never negative");
        // FILIZOLA stands for a model this route does not handle: the call must leave the kept
        // text alone and report nothing read.
        if (p.Balanca == u"FILIZOLA")
            fuzz::exigir(pesagem.StringLida == antes && !pesagem.LeuString, "other models change nothing");
        else
            fuzz::exigir(pesagem.StringLida.size() <= TamanhoMaximoStringLida, "kept text is bounded");
        // A counter that overflowed would show up as a negative number.
        fuzz::exigir(pesagem.LeiturasIdenticas >= 0, "count never wraps");
    }
    return 0;
}
