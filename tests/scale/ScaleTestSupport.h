#pragma once
// Helpers of the scale tests: readings written with "<" for the start character (code 2)
// and ">" for the end character (code 3), and the Brazilian separators.

#include "scale/TextRoutines.h"

#include <QString>

namespace zelta::test {

inline QString leitura(const char* texto) {
    QString s = QString::fromLatin1(texto);
    s.replace(QLatin1Char('<'), QChar(2));
    s.replace(QLatin1Char('>'), QChar(3));
    return s;
}

inline FormatoNumerico formatoBrasil() {
    return FormatoNumerico{QLatin1Char(','), QLatin1Char('.')};
}

} // namespace zelta::test
