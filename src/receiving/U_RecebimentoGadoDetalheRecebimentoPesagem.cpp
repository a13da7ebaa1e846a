// The lot-weighing screen of a receiving item.
#include "DialogosItem.h"

namespace zelta {

void preencherDialogoPesagemLote(DialogosItem& dialogos) {
    Q_UNUSED(dialogos);
}

} // namespace zelta
