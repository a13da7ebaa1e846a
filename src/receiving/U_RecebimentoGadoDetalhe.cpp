#include "U_RecebimentoGadoDetalhe.h"

namespace zelta {

TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe = nullptr;

TF_RecebimentoGadoDetalhe::TF_RecebimentoGadoDetalhe(QWidget* parent) : TF_Form5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Recebimento de Gado"));
}

} // namespace zelta
