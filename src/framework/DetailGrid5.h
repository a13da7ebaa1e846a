#pragma once
// TF_DetailGrid5: the base of the record-editing windows.  A caller that owns a dataset
// positioned on a row opens the form on it with NovoRegistro, AlteraRegistro,
// ConsultaRegistro or ExcluiRegistro; the form edits the caller's dataset in place and
// Grava writes its cached updates in one transaction on the shared session:
// post, apply, OnCommit(false), commit -- or, on failure, roll back and put the row back
// into edit with its values and its pending updates, so the user can correct and save again.
//
// Users without the update right see the row read-only: every speed button but "&Sair",
// every menu item but "&Sair" and every grid are disabled or made read-only, with their
// states saved so that a later opening of the same instance gives them back.

#include "Form5.h"
#include "FormRoutines.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>

#include <functional>
#include <vector>

class QMenu;
class QTableView;
class QToolButton;

namespace zelta {

class Dataset;

/// The saved state of one control of a form shown read-only.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass; ///< "TF_DetailGrid5" (entry 0), "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = true;
    bool ReadOnly = false;
    bool OnShow = true; ///< entry 0: whether the form's show handler was attached
    QAbstractItemView::EditTriggers EditTriggers;
};

class TF_DetailGrid5 : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* Sair1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    /// The caller's dataset that the form edits (not owned).
    Dataset* MainTable = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    /// The control focused when the form is shown.
    QPointer<QWidget> FirstTabField;
    /// Called inside the save (false) and delete (true) transactions after the cached
    /// updates are applied.
    std::function<void(bool deleting)> OnCommit;

    bool SaveObjectsNow = false;
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount() const { return static_cast<int>(SavedObjects.size()); }

    // --- opening operations (modal) --------------------------------------------------
    void NovoRegistro(Dataset& MTable);
    void AlteraRegistro(Dataset& MTable);
    void ConsultaRegistro(Dataset& MTable);
    /// Deletes the current row and writes the deletion.  With Pergunta it asks first and the
    /// answer (6 Yes, 7 No) replaces Retorno; without, Retorno must be 6 to delete.
    void ExcluiRegistro(Dataset& MTable, bool Pergunta, int& Retorno);
    void ExcluiRegistro(Dataset& MTable, bool Pergunta = true) {
        int retorno = 0;
        ExcluiRegistro(MTable, Pergunta, retorno);
    }
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;

    // --- the save protocol -----------------------------------------------------------
    void Grava();
    void Cancela();
    void Novo();
    void Altera();
    /// Runs the exit handler of the focused data edit once, after its text reached the field.
    void ExecutaOnExit();

    /// The exit handler (validation) of a data edit: runs when the focus leaves it, and
    /// from ExecutaOnExit before a save.  It may throw (Abort after its message) to refuse.
    void setOnExit(QWidget* edit, std::function<void()> handler);

    /// The close question and save as FormClose applies them; answers whether the form may
    /// close.
    bool podeFechar();
    /// True when the dataset's connection was lost (see connectionLost): nothing can be read
    /// or saved on it any more.  Never throws.
    static bool ConexaoPerdida(const Dataset& dataset) noexcept;

    /// Re-sorts an inner grid by the field of a column.
    void CliqueTitulo(QTableView* grid, int column);

    /// Gives a subclass's inner grid the popup menu PopupMenu2 (its shortcuts work while
    /// the grid has the focus).
    void usePopupMenu2(QWidget* grid);

    // --- handlers ----------------------------------------------------------------------
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();

    /// Puts the form into read-only display now (what activation does when SaveObjectsNow).
    void salvaObjetos();
    /// Undoes a read-only display: gives every saved control its state back.
    void restauraObjetos();

    /// The texts of the base in the active language.
    static QString IDS_0();
    static QString IDS_1();

    void retranslate() override;

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose(bool& canClose) override;
    void FormKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leDireitos();

    QHash<QWidget*, std::function<void()>> exitHandlers_;
    QWidget* detachedExit_ = nullptr;
};

} // namespace zelta
