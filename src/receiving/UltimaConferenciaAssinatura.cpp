/*
 * Runs one query over the order's checks and reads just its first row, so the descending sort in
 * the SQL, not any code here, decides which check counts as the latest.
 */
#include "UltimaConferenciaAssinatura.h"

#include "core/Query.h"

namespace zelta {

QVariant UltimaConferenciaAssinatura(double idOrdemCompraGado) {
    Query query;
    query.sql(QStringLiteral("select ra.id_recebimento_gado_assinatura"))
        .add(QStringLiteral("  from zelta_pec.recebimento_gado_assinatura ra"))
        .add(QStringLiteral(" where ra.id_ordem_compra_gado = :id_ordem_compra_gado"))
        .add(QStringLiteral(" order by ra.data_conferencia desc, ra.id_recebimento_gado_assinatura desc"))
        .bind(QStringLiteral("id_ordem_compra_gado"), idOrdemCompraGado)
        .exec();
    if (!query.next())
        return {};
    const QVariant id = query.value(0);
    return id.isNull() ? QVariant() : QVariant(id.toDouble());
}

} // namespace zelta
