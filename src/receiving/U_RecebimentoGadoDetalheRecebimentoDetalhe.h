#pragma once
// TF_RecebimentoGadoDetalheRecebimentoDetalhe: the pens-and-lots dialog of a receiving item, on
// lines that do not weigh items by lot.  The clerk gives the species, breed and quantity of
// the animals, puts them into pens (currais) -- live, dead, rejected and emergency heads per
// pen -- and keeps the order's slaughter-lot number.
//
// The receiving entry creates one instance with itself (DialogosItem.h, the curral factory) and
// opens it with NovoRegistro, AlteraRegistro or ExcluiRegistro on its Q_Item.  The item is
// saved with the detail-form protocol; pen rows (Q_Curral) are written one by one, at once, as
// they are posted or deleted, each in its own transaction together with the copy of its
// state into its slaughter lot.  Pens feed the slaughter schedule: no item may close with more
// heads in its pens than it received, and a pen row whose write failed stays in edit, never
// shown as written.
//
// Rules live in methods tests call without clicking; the widgets only forward.

#include "TCF_OrdemCompraRecebimentoItem.h"

#include <QString>
#include <QVariant>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

namespace zelta {

class Dataset;
class DatasetModel;
class NumericEdit;
class UpdateSql;

class TF_RecebimentoGadoDetalheRecebimentoDetalhe : public TCF_OrdemCompraRecebimentoItem {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalheRecebimentoDetalhe(const ContextoItem& contexto,
                                                         QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalheRecebimentoDetalhe() override;

    // --- datasets ------------------------------------------------------------------------------
    Dataset* Q_Curral = nullptr; ///< the item's pens (cached updates, written at once)
    UpdateSql* Upd_Curral = nullptr;
    DatasetModel* DS_Curral = nullptr;

    // --- controls ------------------------------------------------------------------------------
    NumericEdit* DBEdit2 = nullptr; ///< "Quantidade" of the item
    QLabel* LabelNumeroLote = nullptr;
    NumericEdit* edtNumeroLote = nullptr; ///< the order's slaughter-lot number ("Lote")
    QGroupBox* GroupBox18 = nullptr;      ///< "Alocação"
    QTableView* cxGrid1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;     ///< "Inclui Alocação Curral"
    QToolButton* SpeedButton7 = nullptr;     ///< "Exclui Alocação Curral"
    QToolButton* b_alteraAlocacao = nullptr; ///< "Altera Item no Controle de Recebimento do Gado"
    QMenu* PopupMenuCurral = nullptr;        ///< the grid's popup
    QAction* AdicionaCurral = nullptr;       ///< "Adiciona " (Ins)
    QAction* ExcluiCurral = nullptr;         ///< "Exclui" (Ctrl+Del)

    // --- handlers ------------------------------------------------------------------------------
    void B_GravaClick() override;
    void B_NovoClick() override;
    void SpeedButton4Click();
    void SpeedButton7Click();
    void b_alteraAlocacaoClick();
    void Q_CurralAfterInsert();
    void Q_CurralBeforePost();
    void Q_CurralAfterPost();
    void Q_CurralAfterDelete();
    void Q_CurralAfterScroll();

    // --- operations ----------------------------------------------------------------------------
    /// Writes the lot number of the edit to every slaughter lot of the order (manual lot
    /// numbering only) and remembers it.
    void atualizarNumeroLote();
    /// The order's lot number as stored (first lot; 0 when the order has none).
    double numeroLoteDaOrdem() const;
    /// The lot number the edit holds (Null when it is not a valid whole number).
    QVariant numeroLoteEditado() const;
    /// The lot number shown and remembered at show (or at the last write).
    double numeroLoteLembrado() const { return numeroLoteLembrado_; }
    /// True when the clerk changed the lot number on this workstation since it was shown.
    bool numeroLoteAlterado() const;
    /// Heads of the item in its pens (live + dead + rejected + emergency, empty counts as 0)
    /// and whether any pen holds a negative count.
    struct Alocacao {
        double cabecas = 0;
        bool negativo = false;
    };
    Alocacao cabecasAlocadas() const;
    /// The over-allocation check: answers false (after the error message; an item still being
    /// inserted is saved, the grid gets the focus) when the pens hold more heads than the item
    /// received or a negative count.  A dialog the clerk cannot correct (receiving closed, the
    /// order's slaughter lot closed, no update right) always passes.
    bool verificarAlocacao();
    /// True when the receiving is open (DATA_FECHAMENTO empty or not greater than 0).
    bool recebimentoAberto() const;
    /// The caption of the pen column ("Local", or the company's name for it).
    QString legendaCurral() const;

    /// The texts of the dialog.
    static QString mensagemExcessoAlocacao();
    static QString mensagemAlteracoesPendentes();

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criarDatasets();
    void montarTela();
    /// Writes the pen rows waiting in the cache (a post or a delete) in one transaction with
    /// the copy of the row's state into its lot.
    void gravarCurral(bool exclusao);
    void abrirCurral();
    void mostrarNumeroLote(double numero);
    void ajustarEdicaoGrade(bool editavel);
    bool corrigivel() const;
    void focarGrade(int coluna);
    /// Refuses a pen value that is negative or has more digits than its column.
    void validarNumero(const QString& campo, const QString& legenda, bool permiteNegativo) const;

    double numeroLoteLembrado_ = 0;
    bool numeroLoteDigitado_ = false;
    bool carregandoLote_ = false;
    bool escalaAbate_ = false;
    bool gravandoCurral_ = false;
};

extern TF_RecebimentoGadoDetalheRecebimentoDetalhe* F_RecebimentoGadoDetalheRecebimentoDetalhe;

} // namespace zelta
