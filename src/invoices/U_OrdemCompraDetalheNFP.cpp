#include "INotaFiscalProdutor.h"

namespace zelta {

std::unique_ptr<INotaFiscalProdutor> criarNotaFiscalProdutor(QWidget* owner) {
    Q_UNUSED(owner);
    return nullptr;
}

} // namespace zelta
