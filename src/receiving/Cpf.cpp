#include "receiving/Cpf.h"

namespace zelta {

bool CpfValido(QStringView cpf) {
    int digitos[11];
    int quantidade = 0;
    for (const QChar c : cpf) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (quantidade == 11)
                return false;
            digitos[quantidade++] = c.unicode() - u'0';
        } else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.')) {
            return false;
        }
    }
    if (quantidade != 11)
        return false;
    // Each check digit: the digits before it weighted from 2 at the right, times 10,
    // modulo 11 (10 counts as 0).
    for (int posicao = 9; posicao <= 10; ++posicao) {
        int soma = 0;
        for (int i = 0; i < posicao; ++i)
            soma += digitos[i] * (posicao + 1 - i);
        const int digito = soma * 10 % 11 % 10;
        if (digito != digitos[posicao])
            return false;
    }
    return true;
}

} // namespace zelta
