#include "DialogosDetalhe.h"

namespace zelta {

void preencherDialogoRecebimento(DialogosDetalhe& dialogos) { Q_UNUSED(dialogos); }

} // namespace zelta
