#pragma once
// TF_Consult_Form5: the base of read-only consultation windows.  After "&Sair" and a
// divider the tool bar has "&Localizar" (the base only finishes the pending edit, so that a
// subclass can run its query again), "&Detalhes", "&Imprime" and the hidden "&Gráfico",
// which subclasses wire.  The window can be minimised and maximised.

#include "Single_Form5.h"

#include <memory>

class QPrinter;
class QTableView;

namespace zelta {

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;

    /// The printer the subclasses' print dialog works on.
    QPrinter& PrintDialog1();

    /// Takes the focus away from the active control (a pending edit is finished).
    virtual void B_LocalizaClick();
    virtual void b_detalheClick() {}
    virtual void b_imprimeClick() {}
    virtual void b_graficoClick() {}

    /// Re-sorts a grid over a dataset by the clicked column, ascending.
    void CliqueTitulo(QTableView* grid, int column);

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace zelta
