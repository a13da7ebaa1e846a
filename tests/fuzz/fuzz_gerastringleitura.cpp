// The assembling buffer on arbitrary received text.
#include "FuzzSupport.h"

#include "scale/Balanca.h"

using namespace zelta;

// Sends chunks of text through one TBalanca, whose assembling buffer carries over between calls,
// and checks the length of each reading and the size of that buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider dados(data, size);
    TBalanca b;
    b.setCaracterInicioString(dados.ConsumeIntegralInRange(-1, 300));
    b.setTamanhoBuffer(dados.ConsumeBool() ? dados.ConsumeIntegral<int16_t>()
                                           : dados.ConsumeIntegralInRange<int16_t>(0, 30));
    // A configured length of zero or less means readings of 25 characters.
    const qsizetype l = b.TamanhoBuffer() > 0 ? b.TamanhoBuffer() : 25;
    while (dados.remaining_bytes() > 0) {
        const QString leitura = b.geraStringLeitura(fuzz::texto(dados, 512));
        fuzz::exigir(leitura.isEmpty() || leitura.size() == l, "a reading has the configured length");
        fuzz::exigir(b.tamanhoBufferMontagem() <= TBalanca::TamanhoMaximoBufferMontagem, "buffer is bounded");
    }
    return 0;
}
