/*
 * Turns field values into exact decimals, refuses those that do not fit their column, and computes
 * and formats amounts. The other checks rest on exato: validaCasas shows a message and aborts when
 * it gives no value, and exatoOuRecusa calls validaCasas first, so it can take exato's result
 * untested. No state is kept between calls.
 */
#include "ValoresNota.h"

#include "core/Errors.h"
#include "framework/Messages.h"

#include <QLocale>

#include <limits>

namespace zelta::nfp {

std::optional<Decimal> exato(const QVariant& valor, int escala, int digitos) {
    if (!valor.isValid() || valor.isNull())
        return Decimal::fromUnits(0, escala);
    if (valor.metaType().id() == QMetaType::QString && valor.toString().trimmed().isEmpty())
        return Decimal::fromUnits(0, escala);
    // Doubles (what a dataset field holds) by their shortest decimal form: a NUMERIC(15,2)
    // value read back gives the two decimals it holds.
    const int tipo = valor.metaType().id();
    const std::optional<Decimal> d =
        tipo == QMetaType::Double || tipo == QMetaType::Float
            ? Decimal::fromText(QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest))
            : Decimal::fromVariant(valor);
    // Tested before rounding, so rounded only sets the scale and drops no digit.
    if (!d || !d->fitsScale(escala))
        return std::nullopt;
    const Decimal exact = d->rounded(escala);
    // Fifteen digits give a limit of 10^15 units, at scale 2 up to 9999999999999.99; the division
    // guards the multiplication from overflow.
    qint64 limite = 1;
    for (int i = 0; i < digitos && limite <= std::numeric_limits<qint64>::max() / 10; ++i)
        limite *= 10;
    const qint64 units = exact.units();
    if (units >= limite || units <= -limite)
        return std::nullopt;
    return exact;
}

void validaCasas(const QVariant& valor, int escala, int digitos, const QString& campo) {
    if (exato(valor, escala, digitos))
        return;
    const QString texto =
        escala == 0
            ? QStringLiteral("O campo \"%1\" aceita apenas números inteiros de até %2 dígitos!")
                  .arg(campo)
                  .arg(digitos)
            : QStringLiteral("O campo \"%1\" aceita no máximo %2 casas decimais e %3 dígitos antes da "
                             "vírgula!")
                  .arg(campo)
                  .arg(escala)
                  .arg(digitos - escala);
    messages().information(texto);
    throw Abort();
}

Decimal exatoOuRecusa(const QVariant& valor, int escala, int digitos, const QString& campo) {
    validaCasas(valor, escala, digitos, campo);
    return *exato(valor, escala, digitos);
}

Decimal valorIcms(const Decimal& total, const Decimal& aliquota) {
    // Cut, not rounded: 1234.57 at 12 percent is 148.1484 and gives 148.14.
    return total.normalized().percent(aliquota.normalized()).truncated(escalaValor);
}

QString formato000(const Decimal& valor) {
    return valor.toText(2, QLatin1Char(','), QChar());
}

} // namespace zelta::nfp
