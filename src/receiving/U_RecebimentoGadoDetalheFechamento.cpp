// Closing and reopening the receiving of an order, with what it tells the outside ERP, the
// maker's API and the webhook.
#include "U_RecebimentoGadoDetalhe.h"

namespace zelta {

void TF_RecebimentoGadoDetalhe::B_FecharRecebimentoClick() {}

void TF_RecebimentoGadoDetalhe::FecharReabrirRecebimento(double idOrdemCompraGado, const QString& operacao) {
    Q_UNUSED(idOrdemCompraGado);
    AjustarEstadoFechamento(operacao != QLatin1String("F"));
}

void TF_RecebimentoGadoDetalhe::ValidaRecebimentoIntegracao(double idOrdemCompraGado) { Q_UNUSED(idOrdemCompraGado); }

bool TF_RecebimentoGadoDetalhe::EnviarWebhookRecebimento(const QString& idOrdemCompraGado, const QString& operacao) {
    Q_UNUSED(idOrdemCompraGado);
    Q_UNUSED(operacao);
    return false;
}

} // namespace zelta
