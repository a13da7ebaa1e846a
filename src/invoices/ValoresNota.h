#pragma once
// The arithmetic of the producer invoice's amounts, rates and quantities, in one place:
// every value is held as a whole number of its column's smallest unit (cents for money,
// ten-thousandths for rates, heads for quantities), so sums, products and comparisons are
// exact and both engines store the same value.  A value with more decimals (or more digits)
// than its column holds is refused with a message naming the field.

#include <QString>
#include <QVariant>

#include <optional>

namespace zelta::nfp {

/// Decimals of the invoice's columns.
inline constexpr int escalaValor = 2;    ///< NUMERIC(15,2)
inline constexpr int escalaAliquota = 4; ///< NUMERIC(7,4)
inline constexpr int escalaQuantidade = 0;

/// The value in units of 10^-escala; std::nullopt when it is not a number, has more
/// decimals than escala or more than digitos digits in all.  Null is 0.
std::optional<qint64> escalado(const QVariant& valor, int escala, int digitos = 15);

/// The same, refusing a bad value: shows "O campo <label> ..." and throws Abort.
qint64 escaladoOuRecusa(const QVariant& valor, int escala, int digitos, const QString& campo);

/// Throws (after the message) when the value does not fit its column; Null passes.
void validaCasas(const QVariant& valor, int escala, int digitos, const QString& campo);

/// Cents as the value written to the column.
QVariant deCentavos(qint64 centavos);
/// Ten-thousandths as the rate written to the column.
QVariant deDecimosMilesimos(qint64 aliquota);

/// ICMS of a total at a rate: total × rate / 100 truncated toward zero to the cent.
qint64 valorIcmsCentavos(qint64 totalCentavos, qint64 aliquotaDecimosMilesimos);

/// Cents as FormatFloat("0.00") shows them: decimal comma, no grouping ("1234,50").
QString formato000(qint64 centavos);

/// Cents ÷ a whole quantity, to the cent: a half cent goes to the even cent (the item form's
/// unit price); 0 for a quantity of 0.
qint64 divideMeioPar(qint64 centavos, qint64 quantidade);
/// The same with a half cent away from zero (the item grid's unit price).
qint64 divideMeioAfastado(qint64 centavos, qint64 quantidade);

/// Cents as "###,###,##0.00" shows them ("1.234,56").
QString formatoValor(qint64 centavos);

} // namespace zelta::nfp
