#pragma once
// The latest documentation check of a purchase order: the one with the greatest
// conference date, a tie going to the higher id.  A new receiving records it as the check
// that authorised it; the documentation check screen reads it too.

#include <QVariant>

namespace zelta {

/// The id of the order's latest documentation check (a double), or Null when the order has
/// none.  Throws DatabaseError.
QVariant UltimaConferenciaAssinatura(double idOrdemCompraGado);

} // namespace zelta
