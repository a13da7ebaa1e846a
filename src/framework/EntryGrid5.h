#pragma once
// TF_EntryGrid5: the base of the list screens.  A tool bar, a grid over MainTable (the
// subclass puts its grid, statement and parameters on the form), a popup menu with
// shortcuts, the session's rights read at each show, the buttons enabled from the rights
// and the rows, re-sorting by a column title through the statement's markers, the filter
// criteria kept while the window is open, and the hooks where the filter builder and the
// list report plug in.

#include "Form5.h"
#include "FormRoutines.h"
#include "UpdateSql.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QTableView;
class QToolButton;

namespace zelta {

class Dataset;
class DatasetModel;

class TF_EntryGrid5 : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QWidget* Template_Panel1 = nullptr;
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Pesquisa_Principal = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Sair1 = nullptr;

    /// The list's query (cached updates on, update object UPD_MainTable) and its grid model.
    Dataset* MainTable = nullptr;
    UpdateSql UPD_MainTable;
    DatasetModel* DS_MainTable = nullptr;
    /// The filter criteria of this screen between uses of the filter builder: columns
    /// conector, campo, operador, valor1, valor2; changed in the cache, never written.
    Dataset* Q_Criterio_Filtro2 = nullptr;
    UpdateSql Upd_Criterio;

    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    /// The grid that "&Imprime" lists (set by the subclass), or a view of an alternative grid.
    QPointer<QTableView> Grid;
    QPointer<QTableView> cxGridTV;
    QPointer<QTableView> cxGridBandTV;
    /// The filter builder while it is open.
    QPointer<QWidget> F_FiltroGlobal2;

    /// Where the filter builder and the list report plug in (set once by them).
    static std::function<void(TF_EntryGrid5&)>& filterFlow();
    static std::function<void(TF_EntryGrid5&)>& printFlow();

    // --- handlers (a subclass that overrides one calls the inherited one first) ----------
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

    /// Enables the buttons and menu items from the rights and the rows.
    void Ativa_Desativa_Botoes();
    /// Re-sorts a grid by a column's field, ascending.
    void CliqueTitulo(QTableView* grid, int column);
    /// The same for a view, on its focused column, descending when that column is sorted
    /// ascending now, else ascending.
    void CliqueTituloCxGrid(QTableView* view, int column);

    /// The texts of the base in the active language.
    static QString IDS_0();
    void retranslate() override;

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;
    void FormKeyPress(QKeyEvent* event) override;

private:
    void ordena(QTableView* grid, int column, bool withDirection);
};

} // namespace zelta
