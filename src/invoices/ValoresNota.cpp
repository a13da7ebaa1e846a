#include "ValoresNota.h"

#include "core/Errors.h"
#include "framework/Messages.h"

#include <QLocale>

namespace zelta::nfp {
namespace {

qint64 potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The decimal text of a value: a typed text as it is, a number as its shortest exact
// decimal (a double read from a NUMERIC(15,2) column gives back the two decimals it holds).
QString textoDecimal(const QVariant& valor) {
    switch (valor.metaType().id()) {
    case QMetaType::Double:
        return QString::number(valor.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(double(valor.toFloat()), 'f', QLocale::FloatingPointShortest);
    default:
        return valor.toString().trimmed();
    }
}

} // namespace

std::optional<qint64> escalado(const QVariant& valor, int escala, int digitos) {
    if (valor.isNull() || !valor.isValid())
        return 0;
    QString texto = textoDecimal(valor);
    if (texto.isEmpty())
        return 0;
    bool negativo = false;
    if (texto.startsWith(QLatin1Char('-')) || texto.startsWith(QLatin1Char('+'))) {
        negativo = texto.startsWith(QLatin1Char('-'));
        texto.remove(0, 1);
    }
    // The decimal comma of typed text, or the point of a number's text; a thousands point
    // of typed text ("1.234,56") is dropped when a comma follows it.
    const qsizetype virgula = texto.lastIndexOf(QLatin1Char(','));
    if (virgula >= 0) {
        texto.remove(QLatin1Char('.'));
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    QString inteira = ponto < 0 ? texto : texto.left(ponto);
    QString fracao = ponto < 0 ? QString() : texto.mid(ponto + 1);
    if (inteira.isEmpty() && fracao.isEmpty())
        return std::nullopt;
    for (const QString* parte : {&inteira, &fracao})
        for (QChar c : *parte)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    while (fracao.endsWith(QLatin1Char('0')))
        fracao.chop(1);
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0')))
        inteira.remove(0, 1);
    if (fracao.size() > escala)
        return std::nullopt;
    if (inteira == QLatin1String("0") || inteira.isEmpty())
        inteira.clear();
    if (inteira.size() > digitos - escala)
        return std::nullopt;
    fracao = fracao.leftJustified(escala, QLatin1Char('0'));
    const qint64 unidades = (inteira.isEmpty() ? 0 : inteira.toLongLong()) * potencia10(escala) +
                            (fracao.isEmpty() ? 0 : fracao.toLongLong());
    return negativo ? -unidades : unidades;
}

void validaCasas(const QVariant& valor, int escala, int digitos, const QString& campo) {
    if (escalado(valor, escala, digitos))
        return;
    QString texto = escala == 0
                        ? QStringLiteral("O campo \"%1\" aceita apenas números inteiros de até %2 dígitos!")
                              .arg(campo)
                              .arg(digitos)
                        : QStringLiteral("O campo \"%1\" aceita no máximo %2 casas decimais e %3 dígitos "
                                         "antes da vírgula!")
                              .arg(campo)
                              .arg(escala)
                              .arg(digitos - escala);
    messages().information(texto);
    throw Abort();
}

qint64 escaladoOuRecusa(const QVariant& valor, int escala, int digitos, const QString& campo) {
    validaCasas(valor, escala, digitos, campo);
    return *escalado(valor, escala, digitos);
}

QVariant deCentavos(qint64 centavos) {
    return QVariant(double(centavos) / 100.0);
}

QVariant deDecimosMilesimos(qint64 aliquota) {
    return QVariant(double(aliquota) / 10000.0);
}

qint64 valorIcmsCentavos(qint64 totalCentavos, qint64 aliquotaDecimosMilesimos) {
    // total (cents) × rate (1/10000 %) / 100 % = cents × 10^-6; division truncates toward zero.
    // Split so that no product passes 64 bits (15 digits of money times 7 of rate would):
    // quotient and remainder carry the sign of the total, so both parts truncate alike.
    const qint64 quociente = totalCentavos / 1000000;
    const qint64 resto = totalCentavos % 1000000;
    return quociente * aliquotaDecimosMilesimos + (resto * aliquotaDecimosMilesimos) / 1000000;
}

QString formato000(qint64 centavos) {
    const bool negativo = centavos < 0;
    const qint64 abs = negativo ? -centavos : centavos;
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(abs / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

qint64 divideMeioPar(qint64 centavos, qint64 quantidade) {
    if (quantidade == 0)
        return 0;
    qint64 q = centavos / quantidade;
    const qint64 r = centavos % quantidade;
    const qint64 dobro = 2 * (r < 0 ? -r : r);
    const qint64 divisor = quantidade < 0 ? -quantidade : quantidade;
    const bool negativo = (centavos < 0) != (quantidade < 0);
    if (dobro > divisor || (dobro == divisor && q % 2 != 0))
        q += negativo ? -1 : 1;
    return q;
}

qint64 divideMeioAfastado(qint64 centavos, qint64 quantidade) {
    if (quantidade == 0)
        return 0;
    qint64 q = centavos / quantidade;
    const qint64 r = centavos % quantidade;
    const qint64 dobro = 2 * (r < 0 ? -r : r);
    const qint64 divisor = quantidade < 0 ? -quantidade : quantidade;
    if (dobro >= divisor)
        q += (centavos < 0) != (quantidade < 0) ? -1 : 1;
    return q;
}

QString formatoValor(qint64 centavos) {
    const bool negativo = centavos < 0;
    const qint64 abs = negativo ? -centavos : centavos;
    QString inteira = QString::number(abs / 100);
    for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteira + QLatin1Char(',') +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

} // namespace zelta::nfp
