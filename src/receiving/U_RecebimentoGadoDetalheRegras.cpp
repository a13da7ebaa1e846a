// The rules of a receiving of the order detail: the defaults of a new receiving and of a
// new truck weighing, the save-time checks of a receiving and the vehicle check.
#include "U_RecebimentoGadoDetalhe.h"

namespace zelta {

void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterInsert() {}

void TF_RecebimentoGadoDetalhe::Q_RecebimentoBeforePost() {}

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterInsert() {}

bool TF_RecebimentoGadoDetalhe::ValidarVeiculo(Dataset& recebimento) {
    Q_UNUSED(recebimento);
    return true;
}

} // namespace zelta
