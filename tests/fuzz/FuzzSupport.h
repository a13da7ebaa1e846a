#pragma once
// Shared helpers of the fuzz targets.

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace zelta::fuzz {

/// Bytes as a port delivers them: one character per byte.
inline QString texto(FuzzedDataProvider& dados, size_t maximo = 256) {
    const std::string s = dados.ConsumeRandomLengthString(maximo);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

[[noreturn]] inline void falha(const char* regra) {
    std::fprintf(stderr, "rule broken: %s\n", regra);
    std::abort();
}

inline void exigir(bool condicao, const char* regra) {
    if (!condicao)
        falha(regra);
}

} // namespace zelta::fuzz
