/*
 * Trims, pads and slices text, computes modulo-11 check digits, and converts between doubles and
 * decimal text with chosen separators. Reading rebuilds the input in C form while checking its
 * shape, then lets std::from_chars produce the value. Writing takes the opposite path: Decimal
 * receives the digits of std::to_chars and rounds them as decimal characters, and FormatarNumero
 * adds sign, grouping and separators. The functions keep no state between calls.
 */
#include "scale/TextRoutines.h"

#include "core/Errors.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace zelta {

QString ReplicarCaractere(QChar c, int n) {
    if (n <= 0)
        return QString();
    return QString(n, c);
}

QString RemoverEspacos(QStringView texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio] == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto[fim - 1] == QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio).toString();
}

namespace {

QString completar(QStringView texto, int n, QChar preenchimento) {
    // The gap is measured before trimming: " 7" with n = 4 gets two zeros and comes out as "007".
    // A text longer than n is not cut.
    const qint64 falta = qint64(n) - texto.size();
    QString resultado = falta > 0 ? QString(qsizetype(falta), preenchimento) : QString();
    resultado += RemoverEspacos(texto);
    return resultado;
}

} // namespace

QString CompletarEspacos(QStringView texto, int n) {
    return completar(texto, n, QLatin1Char(' '));
}

QString CompletarZeros(QStringView texto, int n) {
    return completar(texto, n, QLatin1Char('0'));
}

QString DigitoModulo11(QStringView digitos, int pesoMaximo, bool resto) {
    qint64 soma = 0;
    int peso = 2;
    // "123" with pesoMaximo 9 sums 3*2 + 2*3 + 1*4 = 16; 16 % 11 = 5, so the digit is 11 - 5 = 6.
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos[i];
        // The plain ASCII range is compared, so digits of other scripts are refused too.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(c));
        soma += qint64(c.unicode() - u'0') * peso;
        // Weights run 2, 3, ..., pesoMaximo and start again from 2.
        peso = peso >= pesoMaximo ? 2 : peso + 1;
    }
    const qint64 r = soma % 11;
    if (resto)
        return QString::number(r);
    const qint64 digito = 11 - r;
    return QString::number(digito >= 10 ? 0 : digito);
}

FormatoNumerico FormatoNumerico::local() {
    const QLocale locale;
    FormatoNumerico f;
    const QString decimal = locale.decimalPoint();
    const QString milhar = locale.groupSeparator();
    // An empty separator in the locale leaves the Brazilian default of the struct in place.
    if (!decimal.isEmpty())
        f.separadorDecimal = decimal.front();
    if (!milhar.isEmpty())
        f.separadorMilhar = milhar.front();
    return f;
}

// The result is a view into the caller's text, which must outlive it.
QStringView CopiarTrecho(QStringView texto, qint64 posicao, qint64 quantidade) {
    // Raising the position does not shorten the count: position -1 with count 2 gives the first
    // two characters.
    if (posicao < 1)
        posicao = 1;
    if (quantidade <= 0 || posicao > texto.size())
        return QStringView();
    // Limiting the count to what is left avoids adding it to the position, so a huge count cannot
    // overflow. From "abcdef", position 5 and count 10 leave 2 characters, "ef".
    const qint64 resta = texto.size() - (posicao - 1);
    return texto.mid(qsizetype(posicao - 1), qsizetype(std::min(quantidade, resta)));
}

std::optional<double> TextoParaNumero(QStringView texto, QChar separadorDecimal) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio] == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto[fim - 1] == QLatin1Char(' '))
        --fim;
    if (inicio == fim)
        return std::nullopt;

    // Translate to the C form for from_chars, checking the shape on the way.
    std::string c;
    c.reserve(size_t(fim - inicio));
    qsizetype i = inicio;
    bool negativo = false;
    // The sign stays out of the C text because from_chars rejects a leading '+'; it is applied to
    // the result at the end.
    if (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')) {
        negativo = texto[i] == QLatin1Char('-');
        ++i;
    }
    bool algumDigito = false;
    bool ponto = false;
    for (; i < fim; ++i) {
        const QChar ch = texto[i];
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            c.push_back(char(ch.unicode()));
            algumDigito = true;
        } else if (ch == separadorDecimal && !ponto) {
            c.push_back('.');
            ponto = true;
        } else {
            // Whatever ends the digits must be an exponent or the end of the text. With ',' as
            // decimal separator, "1.234,5" stops at the '.' and gives no value.
            break;
        }
    }
    if (!algumDigito)
        return std::nullopt;
    if (i < fim && (texto[i] == QLatin1Char('E') || texto[i] == QLatin1Char('e'))) {
        c.push_back('e');
        ++i;
        if (i < fim && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
            c.push_back(char(texto[i++].unicode()));
        bool expoente = false;
        for (; i < fim && texto[i] >= QLatin1Char('0') && texto[i] <= QLatin1Char('9'); ++i) {
            c.push_back(char(texto[i].unicode()));
            expoente = true;
        }
        if (!expoente)
            return std::nullopt;
    }
    if (i != fim)
        return std::nullopt;
    double valor = 0;
    const auto [ptr, ec] = std::from_chars(c.data(), c.data() + c.size(), valor);
    // An out-of-range number such as "1e999" is reported through ec.
    if (ec != std::errc() || ptr != c.data() + c.size() || !std::isfinite(valor))
        return std::nullopt;
    return negativo ? -valor : valor;
}

namespace {

// A non-negative decimal number as its significant digits and the count of digits
// before the decimal point (which may be zero, negative or beyond the digits).
struct Decimal {
    // The value is 0.digitos times ten to the power ponto: 1234.5 is "12345" with ponto 4, and
    // 0.05 is "5" with ponto -1.
    std::string digitos; // no leading zeros; empty for zero
    int ponto = 0;

    static Decimal de(double valor) {
        Decimal d;
        valor = std::fabs(valor);
        if (valor == 0)
            return d;
        char buffer[64];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double, so 0.1 yields a single 1 and no binary tail.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::scientific);
        const std::string_view s(buffer, size_t(r.ptr - buffer));
        const size_t e = s.find('e');
        for (size_t i = 0; i < e; ++i)
            if (s[i] != '.')
                d.digitos.push_back(s[i]);
        int expoente = 0;
        // from_chars does not accept '+', so it is skipped, while a '-' is left for it to read.
        std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), expoente);
        // Scientific form has one digit before the point: 1.5e+03 has ponto 4.
        d.ponto = expoente + 1;
        d.normalizar();
        return d;
    }

    void normalizar() {
        // Trailing zeros go without touching ponto, which counts from the front; each leading zero
        // removed moves it by one.
        while (!digitos.empty() && digitos.back() == '0')
            digitos.pop_back();
        size_t zeros = 0;
        while (zeros < digitos.size() && digitos[zeros] == '0')
            ++zeros;
        digitos.erase(0, zeros);
        ponto -= int(zeros);
        if (digitos.empty())
            ponto = 0;
    }

    bool zero() const { return digitos.empty(); }

    // Keeps `manter` leading digits, rounding half away from zero.
    void arredondarDigitos(long manter) {
        if (manter >= long(digitos.size()))
            return;
        // The first digit lies below the place that decides the rounding: 0.004 to one decimal has
        // ponto -2, so manter is -1 and the result is zero.
        if (manter < 0) {
            digitos.clear();
            ponto = 0;
            return;
        }
        const bool sobe = digitos[size_t(manter)] >= '5';
        digitos.resize(size_t(manter));
        if (sobe) {
            // A carry that runs off the front adds a digit: 9.96 to one decimal keeps "99", turns
            // to "00", then "100" with ponto 2, which is 10. With manter 0 the inserted '1' is the
            // whole result, as when 0.06 becomes 0.1.
            long i = manter - 1;
            while (i >= 0 && digitos[size_t(i)] == '9') {
                digitos[size_t(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digitos[size_t(i)];
            } else {
                digitos.insert(digitos.begin(), '1');
                ++ponto;
            }
        }
        normalizar();
    }

    void arredondarDecimais(int decimais) { arredondarDigitos(long(ponto) + decimais); }

    // Digits before the decimal point, without leading zeros ("" for values below 1).
    std::string inteiros() const {
        if (ponto <= 0)
            return std::string();
        std::string s = digitos.substr(0, size_t(std::min<long>(ponto, long(digitos.size()))));
        // Puts back the zeros normalizar removed: 1200 is held as "12" with ponto 4.
        if (long(s.size()) < ponto)
            s.append(size_t(ponto) - s.size(), '0');
        return s;
    }

    // The first `n` digits after the decimal point (zeros where there are none).
    std::string decimais(int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) {
            // The index is negative for zeros right after the point: 0.05 gives -1, then 0, so
            // "05".
            const long idx = long(ponto) + i;
            s.push_back(idx >= 0 && idx < long(digitos.size()) ? digitos[size_t(idx)] : '0');
        }
        return s;
    }

    // Number of digits after the decimal point that are significant.
    int decimaisSignificativos() const { return std::max(0, int(digitos.size()) - ponto); }
};

QString latim(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString agrupar(const std::string& inteiros, bool milhares, QChar separador) {
    QString s;
    s.reserve(qsizetype(inteiros.size() + inteiros.size() / 3));
    const size_t n = inteiros.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes in where a multiple of three digits remains: "1234567" gets one before
        // the 2 and one before the 5.
        if (milhares && i > 0 && (n - i) % 3 == 0)
            s += separador;
        s += QLatin1Char(inteiros[i]);
    }
    return s;
}
} // namespace

QString FormatarNumero(double valor, int digitosSignificativos, int decimais,
                       const FormatoNumerico& formato) {
    if (!std::isfinite(valor))
        return QString();
    decimais = std::clamp(decimais, 0, 18);
    Decimal d = Decimal::de(valor);
    // Significant digits are rounded first, then decimals: 1234.56 with 5 digits and 2 decimals
    // becomes 1234.6 and shows as "1.234,60".
    d.arredondarDigitos(std::max(1, digitosSignificativos));
    d.arredondarDecimais(decimais);
    QString s;
    // The sign is decided after rounding, so -0.001 with two decimals shows "0,00" without a
    // minus.
    if (valor < 0 && !d.zero())
        s += QLatin1Char('-');
    const std::string inteiros = d.inteiros();
    s += inteiros.empty() ? QStringLiteral("0") : agrupar(inteiros, true, formato.separadorMilhar);
    if (decimais > 0) {
        s += formato.separadorDecimal;
        s += latim(d.decimais(decimais));
    }
    return s;
}

} // namespace zelta
