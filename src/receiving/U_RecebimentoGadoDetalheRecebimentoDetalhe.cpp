// The pens-and-lots dialog of a receiving item.
#include "DialogosItem.h"

namespace zelta {

void preencherDialogoCurral(DialogosItem& dialogos) {
    Q_UNUSED(dialogos);
}

} // namespace zelta
