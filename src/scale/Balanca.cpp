/*
 * Turns text received from a scale into a weight and a stability flag. geraStringLeitura cuts
 * fixed-length readings out of a running buffer, and processarString filters one reading, parses
 * it and leaves the outcome in the reader's fields. The last weight, its stability and the repeat
 * counters carry over from call to call, so readings must be passed in the order they arrived. A
 * rejected reading falls back to the remembered values instead of raising an error.
 */
#include "scale/Balanca.h"

#include "scale/Pesagem.h"
#include "scale/TextRoutines.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace zelta {

namespace {

QString semQuebras(QStringView texto) {
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            s += c;
    return s;
}

// Removes one occurrence at most; callers rely on this, since a second one left behind shows that
// the reading is malformed.
void removerPrimeiro(QString& s, QChar c) {
    const qsizetype i = s.indexOf(c);
    if (i >= 0)
        s.remove(i, 1);
}

int somarUm(int contador) {
    // Stops at the largest int, because a scale resting on one weight could otherwise push the
    // counter into signed overflow.
    return contador == std::numeric_limits<int>::max() ? contador : contador + 1;
}

bool digito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TBalanca::TBalanca() {
    const QString decimal = QLocale().decimalPoint();
    separadorDecimal_ = decimal.isEmpty() ? QLatin1Char(',') : decimal.front();
}

void TBalanca::restaurar() {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

std::optional<double> TBalanca::validarNumero(QStringView trecho) const {
    QString campo = trecho.toString();
    removerPrimeiro(campo, QLatin1Char(','));
    removerPrimeiro(campo, QLatin1Char('.'));
    QString conferencia = campo;
    removerPrimeiro(conferencia, QLatin1Char('.'));
    conferencia.remove(QLatin1Char(' '));
    // The copy has lost one more "." and its blanks, so it equals the digits-only text unless some
    // other character was in the field.
    if (SomenteNumeros(campo) != conferencia)
        return std::nullopt;
    return TextoParaNumero(campo, separadorDecimal_);
}

double TBalanca::ExtrairPeso(QStringView leitura) const {
    const QString r = semQuebras(leitura);
    const std::optional<double> numero = validarNumero(CopiarTrecho(r, FPosicaoInicioPeso, FTamanhoPeso));
    if (!numero)
        return FPesoAnterior; // the reading is ignored
    // The decimal places come from the configuration, not from the text: with 2 decimals, a field
    // "01250" gives 1250 / 100 = 12.5.
    const double divisor = std::pow(10.0, double(FCasasDecimaisPeso));
    const double peso = *numero / divisor;
    // A strongly negative decimals setting makes the divisor 0, and the quotient is then infinite
    // or NaN.
    if (!std::isfinite(peso))
        return FPesoAnterior;
    return peso;
}

QString TBalanca::CaracterEstabilizacao(QStringView leitura) const {
    // Counted on the reading as received, line breaks included.
    if (FPosicaoCaracterEstabilizacao < 1)
        return QString();
    return CopiarTrecho(leitura, FPosicaoCaracterEstabilizacao, 1).toString();
}

// Has a side effect ExtrairPeso depends on: it overwrites FPosicaoInicioPeso. With the indicator
// at position 1 and "7 01250", n is 2 and the weight starts at position 3.
double TBalanca::ExtrairSequencia(QStringView leitura) {
    const QString r = semQuebras(leitura);
    const QStringView resto = CopiarTrecho(r, FPosicaoInicioIndicadorPesagem, r.size() + 1);
    const qint64 n = resto.indexOf(QLatin1Char(' ')) + 1;
    FTamanhoIndicadorPesagem = std::int16_t(n);
    // The weight field starts right after the blank.
    FPosicaoInicioPeso = std::int16_t(FPosicaoInicioIndicadorPesagem + n);
    const std::optional<double> numero = validarNumero(CopiarTrecho(r, FPosicaoInicioIndicadorPesagem, n));
    return numero ? *numero : vSeqPesagemAnterior;
}

double TBalanca::ExtrairPesoProtocolo2(QStringView leitura) {
    QString s = semQuebras(leitura);
    removerPrimeiro(s, QLatin1Char('['));
    removerPrimeiro(s, QLatin1Char(']'));
    s.replace(QLatin1Char('.'), separadorDecimal_);
    // The first character decides stability: a digit or minus sign means stable, while a leading
    // "U" leaves the flag false.
    FPesoEstavel = !s.isEmpty() && (s.front() == QLatin1Char('-') || digito(s.front()));
    if (!s.isEmpty() && s.front() == QLatin1Char('U'))
        s.remove(0, 1);
    const std::optional<double> x = TextoParaNumero(s, separadorDecimal_);
    if (!x)
        return FPesoAnterior;
    if (*x == FPesoAnterior)
        QuantidadeVezesPesoVerificado = somarUm(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    // With a required count of 0 the first test can't hold, as the counter is never negative; the
    // second test covers that case.
    if ((FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso) ||
        (FUtilizaEstabilizacaoBalanca == 0 && FQuantidadeVerificacoesPeso == 0))
        FPesoEstavel = false;
    // FPeso still holds the weight reported before this reading, because the caller assigns the
    // result only after the return. processarString uses this saved value to hold back an
    // unconfirmed weight.
    FPesoAnterior = FPeso;
    return *x;
}

void TBalanca::processarString(const QString& stringBalanca) {
    const QString& r = stringBalanca;
    FStringProcessada = false;

    // Length filter.
    if (FTamanhoBuffer > 0 && r.size() != FTamanhoBuffer) {
        restaurar();
        return;
    }

    // Weighing sequence indicator: the first reading of a new weighing is 0, stable.
    if (FFormaEnvioPeso == 1) {
        // Must run for every reading, even within the same weighing, because it also places the
        // weight field. An invalid indicator returns the previous sequence and so starts no new
        // weighing.
        const double sequencia = ExtrairSequencia(r);
        if (sequencia != vSeqPesagemAnterior) {
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = sequencia;
            return;
        }
    }

    const bool protocolo2 = FProtocoloCapturaPeso == 2;
    if (protocolo2) {
        // One bracketed reading: one "[", one "]", one ".", and "U" only in front.
        QString x = r;
        removerPrimeiro(x, QLatin1Char('['));
        removerPrimeiro(x, QLatin1Char(']'));
        if (x.contains(QLatin1Char('[')) || x.contains(QLatin1Char(']'))) {
            restaurar();
            return;
        }
        removerPrimeiro(x, QLatin1Char('.'));
        if (x.contains(QLatin1Char('.'))) {
            restaurar();
            return;
        }
        if (x.indexOf(QLatin1Char('U')) > 0) {
            restaurar();
            return;
        }
        removerPrimeiro(x, QLatin1Char('U'));
        if (x.contains(QLatin1Char('U'))) {
            restaurar();
            return;
        }
        FStringProcessada = true;
        FPeso = ExtrairPesoProtocolo2(r);
    } else {
        FPeso = ExtrairPeso(r);
        // FPesoAnterior must not be updated before this comparison. A new weight sets the counter
        // to 0, so with a required count of 3 it turns stable at its fourth reading in a row.
        if (FPeso == FPesoAnterior)
            QuantidadeVezesPesoVerificado = somarUm(QuantidadeVezesPesoVerificado);
        else
            QuantidadeVezesPesoVerificado = 0;
        bool estavel = false;
        if (FFormaEnvioPeso == 1)
            estavel = true;
        else if (FUtilizaEstabilizacaoBalanca == 1 && !FCaracterPesoEstavel.isEmpty() &&
                 CaracterEstabilizacao(r) == FCaracterPesoEstavel)
            estavel = true;
        else if (FUtilizaEstabilizacaoBalanca == 0 &&
                 QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso)
            estavel = true;
        // A required count of 0 would always pass the test above; here it means never stable, even
        // with the sequence indicator. Only the Prt1 switch below overrides it.
        if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
            estavel = false;
        if (FUtilizaProtocoloPrt1)
            estavel = true;
        FPesoEstavel = estavel;
        FPesoAnterior = FPeso;
        FPesoEstavelAnterior = estavel;
    }

    if (protocolo2) {
        // A new weight is reported only at its third identical reading in a row.
        if (FPeso == FPesoAnteriorChecagem)
            QuantidadeChecagemPeso = somarUm(QuantidadeChecagemPeso);
        else
            QuantidadeChecagemPeso = 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            // Puts back the weight reported so far. Going from 0 to 500, the first two readings of
            // 500 still report 0 and the third reports 500.
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FStringProcessada = false;
        }
    } else {
        FStringProcessada = true;
    }
}

QString TBalanca::geraStringLeitura(const QString& str) {
    const qsizetype l = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
    QString resultado;
    FStringSerial += str;
    if (FStringSerial.size() >= l) {
        const qint64 codigo = FCaracterInicioString;
        const qsizetype inicio =
            codigo < 0 || codigo > 0xFFFF ? -1 : FStringSerial.indexOf(QChar(char16_t(codigo)));
        if (inicio >= 0) {
            // The start character and l more must be present: with l = 25 and the start at index
            // 0, 26 characters are needed. One reading is taken per call, and later text stays
            // buffered.
            if (inicio + l < FStringSerial.size()) {
                resultado = FStringSerial.mid(inicio + 1, l);
                FStringSerial.remove(0, inicio + l + 1);
            } else {
                // Drops what precedes the start character but keeps the character itself, so the
                // next call can complete the reading.
                FStringSerial.remove(0, inicio);
            }
        }
    }
    // Cuts from the front, so the newest text survives when no start character turns up.
    if (FStringSerial.size() > TamanhoMaximoBufferMontagem)
        FStringSerial.remove(0, FStringSerial.size() - TamanhoMaximoBufferMontagem);
    return resultado;
}

bool ConfigurarBalanca(TBalanca& balanca, const TParametrizacaoPeriferico& parametro) {
    if (parametro.TipoRotinaBalanca != u"G")
        return false;
    balanca.setPosicaoCaracterEstabilizacao(std::int16_t(parametro.PosicoesInicioEstab));
    balanca.setCaracterPesoEstavel(parametro.CaracterEstab);
    balanca.setPosicaoInicioPeso(std::int16_t(parametro.PosicoesInicioPeso));
    // TamanhoString sets the length of the weight field, not the length filter; TamanhoBuffer
    // isn't touched here.
    balanca.setTamanhoPeso(std::int16_t(parametro.TamanhoString));
    balanca.setCasasDecimaisPeso(std::int16_t(parametro.NumeroDecimais));
    balanca.setUtilizaEstabilizacaoBalanca(std::int16_t(parametro.UtilizaEstabilizacaoBalanca));
    balanca.setQuantidadeVerificacoesPeso(std::int16_t(parametro.QuantidadeVerificacaoPeso));
    return true;
}

} // namespace zelta
