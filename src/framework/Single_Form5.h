#pragma once
// TF_Single_Form5: the plain base of windows that only show data.  Sizeable, with
// "&Sair" on the tool bar, Esc to close and Enter to move to the next field.

#include "Form5.h"

class QMenu;

namespace zelta {

class TF_Single_Form5 : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    void B_SairClick();

protected:
    void FormKeyPress(QKeyEvent* event) override;
};

} // namespace zelta
