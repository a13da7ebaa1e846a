#include "DialogosDetalhe.h"

namespace zelta {

void preencherConferenciaDocumentacao(DialogosDetalhe& dialogos) { Q_UNUSED(dialogos); }

} // namespace zelta
