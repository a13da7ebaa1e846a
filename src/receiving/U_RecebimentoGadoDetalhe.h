#pragma once
// TF_RecebimentoGadoDetalhe: the working screen of one purchase order while its animals
// arrive.  The receiving list creates it once and hands it its current order.

#include "framework/Form5.h"

namespace zelta {

class Dataset;

class TF_RecebimentoGadoDetalhe : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhe(QWidget* parent = nullptr);

    /// The list's query, positioned on the chosen order.
    Dataset* MainTable = nullptr;
};

extern TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe;

} // namespace zelta
