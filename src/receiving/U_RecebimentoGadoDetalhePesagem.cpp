#include "DialogosDetalhe.h"

namespace zelta {

void preencherDialogoPesagem(DialogosDetalhe& dialogos) { Q_UNUSED(dialogos); }

} // namespace zelta
