#pragma once
// TCF_OrdemCompraRecebimentoItem: what the item dialogs of a receiving share (the pens-and-lots
// dialog and the lot weighing).  A detail form on the receiving entry's Q_Item whose item
// panel Panel5 holds the species ("Código Espécie" with its name "Espécie", lookup
// SpeedButton12) and the breed (CODIGO_RACA with DESCRICAO_RACA, lookup b_raca), with their
// exits, their lookups and F3 -- written once here.  A subclass adds its own rows to the
// panel (itemLayout(), from row 2 on) and its own controls below it (clientLayout()).
//
// The item's controls are bound to the entry's Q_Item when the form is created: the dialog
// edits the item the entry's opening operation positioned (NovoRegistro, AlteraRegistro).

#include "DialogosItem.h"

#include "framework/DetailGrid5.h"

#include <QString>
#include <QVariant>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zelta {

class Dataset;

class TCF_OrdemCompraRecebimentoItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    /// The context is copied (its values are read when called).  Its Q_Item must be set.
    explicit TCF_OrdemCompraRecebimentoItem(const ContextoItem& contexto, QWidget* parent = nullptr);
    ~TCF_OrdemCompraRecebimentoItem() override;

    /// What the dialog reads from the entry and the order detail.
    const ContextoItem& contexto() const { return contexto_; }
    /// The receiving's items (the entry's Q_Item), which the item controls are bound to.
    Dataset& item() const { return *contexto_.Q_Item; }

    // --- the item panel -------------------------------------------------------------------
    QWidget* Panel5 = nullptr;
    QLabel* LabelEspecie = nullptr;           ///< "Espécie"
    QLineEdit* DBEdit1 = nullptr;             ///< "Código Espécie"
    QToolButton* SpeedButton12 = nullptr;     ///< "Pesquisa Espécie de Gado"
    QLineEdit* DBEditEspecie = nullptr;       ///< "Espécie" (the species' name, read-only)
    QLabel* LabelRaca = nullptr;              ///< "Raça"
    QLineEdit* DBEdit5 = nullptr;             ///< CODIGO_RACA
    QToolButton* b_raca = nullptr;            ///< "Pesquisa Raça"
    QLineEdit* DBEditDescricaoRaca = nullptr; ///< DESCRICAO_RACA (read-only)
    /// The panel's grid: rows 0 (species) and 1 (breed) are taken; columns: label, code,
    /// lookup button, name (stretching).
    QGridLayout* itemLayout() const { return itemLayout_; }

    // --- handlers (shared by every item dialog) -----------------------------------------------
    /// Species exit: with a code other than 0 the species must exist and be active ("Espécie"
    /// gets its name); otherwise the information box, "Espécie" cleared, the focus back on the
    /// code, Abort.  Code 0 or empty: "Espécie" cleared.
    virtual void DBEdit1Exit();
    /// Species lookup: focuses the code when it can, then a chosen species goes into
    /// "Código Espécie" and DBEdit1Exit runs.
    virtual void SpeedButton12Click();
    /// Breed exit: the item into edit when it is in neither edit nor insert; DESCRICAO_RACA :=
    /// the breed's description by CODIGO_RACA (Null when none).
    virtual void DBEdit5Exit();
    /// Breed lookup: focuses the breed code when it can, then a chosen code goes into
    /// CODIGO_RACA and DBEdit5Exit runs.
    virtual void b_racaClick();

    /// The statements of the two lookups.
    static QString sqlPesquisaEspecie();
    static QString sqlPesquisaRaca();

    /// The text of the refusal of a species (inactive or unknown).
    static QString mensagemEspecieInativa(const QString& descricao);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Writes a field of the item, putting it into edit first when needed; nothing when the
    /// field already holds the value (a read-only dialog's exits change nothing).
    void atribuirItem(const QString& campo, const QVariant& valor);
    /// Gives a control the focus once the current focus change is over, when it can take it.
    static void voltarFoco(QWidget* w);
    static bool podeFocar(const QWidget* w);

private:
    ContextoItem contexto_;
    QGridLayout* itemLayout_ = nullptr;
};

} // namespace zelta
