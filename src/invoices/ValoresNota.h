#pragma once
// The producer invoice's amounts, rates and quantities as the framework's exact Decimal: what
// the invoice's columns hold (2 decimals for money, 4 for rates, whole heads), the refusal of
// a value with more decimals or digits than its column (a message naming the field), the
// ICMS truncated to the cent, and the totals check's "0.00" text.

#include "framework/Decimal.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace zelta::nfp {

/// Decimals of the invoice's columns.
inline constexpr int escalaValor = 2;    ///< NUMERIC(15,2)
inline constexpr int escalaAliquota = 4; ///< NUMERIC(7,4)
inline constexpr int escalaQuantidade = 0;

/// The exact value with `escala` decimals; Null (or blank text) is 0.  No value when it is not
/// a number, has more decimals than escala or more than `digitos` digits in all.
std::optional<Decimal> exato(const QVariant& valor, int escala, int digitos = 15);

/// The same, refusing a bad value: shows "O campo "<campo>" ..." and throws Abort.
Decimal exatoOuRecusa(const QVariant& valor, int escala, int digitos, const QString& campo);

/// Refuses (message naming the field, Abort) a value that does not fit its column; Null passes.
void validaCasas(const QVariant& valor, int escala, int digitos, const QString& campo);

/// ICMS of a total at a rate (percent): total × rate / 100 truncated toward zero to the cent.
Decimal valorIcms(const Decimal& total, const Decimal& aliquota);

/// A value as FormatFloat("0.00") shows it: decimal comma, no grouping ("1234,50").
QString formato000(const Decimal& valor);

} // namespace zelta::nfp
