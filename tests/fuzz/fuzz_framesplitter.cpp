// The frame splitter on arbitrary delimiters and arrivals.
#include "FuzzSupport.h"

#include "scale/FrameSplitter.h"

using namespace zelta;

// Configures a splitter with arbitrary delimiters, then feeds it the remaining input in chunks, so
// frames can span several arrivals. Delimiters are checked inside the frame callback, the buffer
// limit after each feed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider dados(data, size);
    FrameSplitter s;
    // Up to three characters, and possibly none, so either delimiter may be missing.
    s.setStartString(fuzz::texto(dados, 3));
    s.setStopString(fuzz::texto(dados, 3));
    s.setIncludeStrings(dados.ConsumeBool());
    s.setMaxBufferSize(dados.ConsumeIntegralInRange(-1, 64));
    const bool delimitado = !s.startString().isEmpty() || !s.stopString().isEmpty();
    while (dados.remaining_bytes() > 0) {
        const std::string bytes = dados.ConsumeRandomLengthString(512);
        qsizetype recebidos = 0;
        s.feed(QByteArray(bytes.data(), qsizetype(bytes.size())), [&](const QString& frame) {
            recebidos += frame.size();
            // Frames carry their delimiters only when includeStrings() is set.
            if (s.includeStrings() && !s.stopString().isEmpty() && delimitado)
                fuzz::exigir(frame.endsWith(s.stopString()), "a frame ends with its stop string");
            if (s.includeStrings() && !s.startString().isEmpty())
                fuzz::exigir(frame.startsWith(s.startString()), "a frame starts with its start string");
        });
        // Compared with the limit read back, since the value drawn may be -1.
        fuzz::exigir(s.bufferedSize() <= s.maxBufferSize(), "buffer never passes its limit");
        (void)recebidos;
    }
    return 0;
}
