// The CPF check of the legal representative.
#include "receiving/Cpf.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace zelta;

TEST(Cpf, StandardCheckDigits) {
    struct Caso {
        const char* cpf;
        bool valido;
    };
    const std::vector<Caso> casos = {
        {"529.982.247-25", true},
        {"52998224725", true},
        {"529 982 247 25", true},
        {"123.456.789-09", true},
        {"529.982.247-24", false},  // second digit wrong
        {"529.982.247-15", false},  // first digit wrong
        {"529.982.247-2", false},   // 10 digits
        {"529.982.247-255", false}, // 12 digits
        {"529.982.247/25", false},  // "/" not allowed
        {"529.982.247-2_", false},  // unfilled edit mask
        {"", false},
        {"   .   .   -  ", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CpfValido(QString::fromLatin1(c.cpf)), c.valido) << c.cpf;
}
