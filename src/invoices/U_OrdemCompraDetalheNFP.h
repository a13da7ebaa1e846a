#pragma once
// TF_OrdemCompraDetalheNFP: one fiscal document of a purchase order as the farmer sent it
// (producer invoice, NF-e, model 1 or loose invoice, animal transit guide): header, producer
// and property, operation nature, ICMS, the NF-e access key, the stamped-form number of
// plants abroad, the items and the sanitary certificates.
//
// The order detail creates the form per use (criarNotaFiscalProdutor), passes the order's
// values through the setters and runs NovoRegistro, AlteraRegistro or ExcluiRegistro on
// Q_NotaFiscal.  While the form lives, F_OrdemCompraDetalheNFP points at it: the item form
// reaches the invoice through it.
//
// The class is spread over files of its own:
//   U_OrdemCompraDetalheNFP.cpp        the screen: controls, datasets, show, buttons, tabs
//   U_OrdemCompraDetalheNFPRegras.cpp  the rules: defaults, field checks, the save check,
//                                      taxation, ICMS, the totals check

#include "framework/Decimal.h"
#include "framework/DetailGrid5.h"
#include "framework/UpdateSql.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;

namespace zelta {

class Dataset;
class DatasetModel;

/// The layout of the invoice form (caption "Notas Fiscais dos Produtores").
class TCF_OrdemCompraNFP : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TCF_OrdemCompraNFP(QWidget* parent = nullptr);

    // Header.
    QWidget* Panel1 = nullptr;
    QComboBox* DBLookupComboBoxModelo = nullptr; ///< MODELO_DOCUMENTO_FISCAL
    QComboBox* DBComboBoxEspecie = nullptr;      ///< ESPECIE (disabled)
    QLineEdit* DBEditNumero = nullptr;           ///< "Número Nota Fiscal"
    QLineEdit* DBEditSerie = nullptr;            ///< "Serie Nota Fiscal"
    QDateEdit* DBDateEmissao = nullptr;
    QDateEdit* DBDateEntrada = nullptr;
    QLineEdit* DBEditPecuarista = nullptr; ///< "Código Pecuarista"
    QToolButton* SpeedButtonPecuarista = nullptr;
    QLineEdit* DBTextPecuarista = nullptr;
    QLineEdit* DBEditPropriedade = nullptr; ///< ID_PROPRIEDADE_RURAL
    QToolButton* SpeedButtonPropriedade = nullptr;
    QLineEdit* DBTextPropriedade = nullptr;
    QLineEdit* DBEditNatureza = nullptr; ///< "Código Natureza Operação"
    QToolButton* SpeedButtonNatureza = nullptr;
    QLineEdit* DBTextNatureza = nullptr;
    QLineEdit* DBEditChaveAcesso = nullptr;
    // Values.
    QWidget* Panel2 = nullptr;
    QLineEdit* DBEditValorTotal = nullptr;
    QLineEdit* DBEditBaseCalculo = nullptr;
    QLineEdit* DBEditAliquota = nullptr;
    QLineEdit* DBEditValorIcms = nullptr;
    QLineEdit* DBEditIcmsFrete = nullptr;
    // Stamped form (plants whose country code is 5860).
    QWidget* PnlControleTimbrado = nullptr;
    QLineEdit* DBETimbrado = nullptr;
    QLineEdit* DBEditDataValidade = nullptr;
    QComboBox* DBComboBoxFormaPagamento = nullptr;
    // Tabs.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetItens = nullptr;
    QWidget* TabSheetAtestados = nullptr;
    QTableView* DBGridItens = nullptr;
    QToolButton* SpeedButtonIncluiItem = nullptr;
    QToolButton* SpeedButtonAlteraItem = nullptr;
    QToolButton* SpeedButtonExcluiItem = nullptr;
    QToolButton* B_GerarItens = nullptr;
    QTableView* DBGridAtestados = nullptr;
    QToolButton* B_AdicionaAtestado = nullptr;
    QToolButton* B_ModificaAtestado = nullptr;
    QToolButton* B_GravaAtestado = nullptr;
    QToolButton* B_ExcluiAtestado = nullptr;
    QMenu* PopupMenuAtestado = nullptr;
    QAction* AdicionaAtestado1 = nullptr;
    QAction* ModificaAtestado1 = nullptr;
    QAction* GravaAtestado1 = nullptr;
    QAction* ExcluiAtestado1 = nullptr;
};

class TF_OrdemCompraDetalheNFP : public TCF_OrdemCompraNFP {
    Q_OBJECT
public:
    explicit TF_OrdemCompraDetalheNFP(QWidget* parent = nullptr);
    ~TF_OrdemCompraDetalheNFP() override;

    // --- datasets ----------------------------------------------------------------------
    Dataset* Q_NotaFiscal = nullptr; ///< parameter ID_NOTA_FISCAL_PRODUTOR
    UpdateSql UpdNotaFiscal;
    Dataset* Q_ItemNotaFiscal = nullptr; ///< parameter ID_NOTA_FISCAL_PRODUTOR
    UpdateSql Upd_ItemNotaFiscal;
    DatasetModel* DS_ItemNotaFiscal = nullptr;
    Dataset* Q_AtestadoSanitario = nullptr; ///< parameter ID_NOTA_FISCAL_PRODUTOR
    UpdateSql Upd_AtestadoSanitario;
    DatasetModel* DS_AtestadoSanitario = nullptr;
    Dataset* Q_modeloDocumentoFiscal = nullptr;
    Dataset* Q_Consulta_Acerto = nullptr;
    Dataset* Q_Parametro = nullptr;
    Dataset* Q_Verifica_tributacao = nullptr;

    // --- what the caller sets ------------------------------------------------------------
    void SetId_Nota_Fiscal_Produtor(double value) { ID_NOTA_FISCAL_PRODUTOR = value; }
    void SetCodigo_Empresa(double value) { CODIGO_EMPRESA = value; }
    void SetCodigo_Pecuarista(const QVariant& value) { CODIGO_PECUARISTA_ORDEM = value; }
    void SetId_Ordem_Compra_Gado(double value) { ID_ORDEM_COMPRA_GADO = value; }
    void SetId_Propriedade_Rural(double value) { ID_PROPRIDADE_RURAL = value; }
    void SetId_Recebimento_Gado(double value) { ID_RECEBIMENTO_GADO = value; }
    void SetData_Emissao(const QVariant& value) { DATA_EMISSAO = value; }
    void SetUf_Propriedade(const QString& value) { UF_PROPRIEDADE = value; }

    double idNotaFiscalProdutor() const { return ID_NOTA_FISCAL_PRODUTOR; }
    double codigoEmpresa() const { return CODIGO_EMPRESA; }
    double idRecebimentoGado() const { return ID_RECEBIMENTO_GADO; }

    // --- operations ----------------------------------------------------------------------
    /// ICMS of a total at a rate (percent): truncated toward zero to the cent; Null counts 0.
    Decimal Valor_ICMS(const QVariant& valor_total, const QVariant& aliquota) const;
    /// True when the invoice's property, company and nature make it taxed.
    bool VerificaTributacao();
    /// Refuses (message, header into edit, Abort) an invoice whose items do not add up to
    /// its stored total; an invoice without items passes.
    void validaValoresNota(double id_nota_fiscal_produtor);
    /// Sums the items into the header ("Valor Total", base, "Valor Icms"; the rate of the last
    /// item by id) and writes the header inside the item's open transaction.
    void AtualizaTotaisNota();
    /// Whether the invoice is shown read-only (the order's settlement is closed).
    bool somenteLeitura() const { return somenteLeitura_; }

    // --- handlers ------------------------------------------------------------------------
    void B_NovoClick() override;
    void Q_NotaFiscalAfterInsert();
    void Q_NotaFiscalAfterOpen();
    void Q_NotaFiscalBeforePost();
    void Q_NotaFiscalBeforeDelete();
    void DBEditPecuaristaEnter();
    void DBEditPecuaristaExit();
    void DBEditPropriedadeExit();
    void DBEditNaturezaExit();
    void DBETimbradoExit();
    /// The model combo's close-up and exit.
    void DBLookupComboBoxModeloCloseUp();
    void SpeedButtonPecuaristaClick();
    void SpeedButtonPropriedadeClick();
    void SpeedButtonNaturezaClick();
    /// The three item buttons, the popup and the grid's double click, by sender.
    void SpeedButtonItemClick(QObject* sender);
    void B_GerarItensClick();
    void B_AdicionaAtestadoClick();
    void B_ModificaAtestadoClick();
    void B_GravaAtestadoClick();
    void B_ExcluiAtestadoClick();

    /// The item form of the invoice (a detail form on Q_ItemNotaFiscal); empty until the
    /// items are part of the build, and replaced by tests.
    static std::function<std::unique_ptr<TF_DetailGrid5>(TF_OrdemCompraDetalheNFP& nota)>& itemForm();

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;
    void FormKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Alt+G typed in the items tab: the accelerator of "&Gerar Itens " (elsewhere "&Grava"'s).
    bool teclaGerarItens(QObject* watched, QEvent* event) const;
    /// The action of the items' or certificates' grid popup that a key typed there triggers.
    QAction* teclaDaGrade(QObject* watched, QEvent* event) const;
    void criaDatasets();
    void ligaControles();
    /// Saves a header in edit or insert state and puts it back into edit (items and
    /// certificates always refer to a stored invoice).
    void gravaCabecalho();
    void reabreItensAtestados();
    /// Writes the certificates' pending change at once.
    void gravaAtestados();
    void pintaInativo(QWidget* edit, bool inativo);
    void habilitaChave(bool on);
    QString codigoPaisEmpresa();
    /// The stamped-form row of the invoice's entity and number; false when none.
    bool buscaTimbrado(const QVariant& numero, QVariant& id, QVariant& validade);
    /// The producer's first rural property (insert only): fills or clears the property.
    void propriedadePadrao(double idEntidade);
    void ICMSGrupoObrigatorio();
    void chaveAcessoConfere();
    void timbradoConfere();
    QVariant executaTributacao();

    double ID_NOTA_FISCAL_PRODUTOR = 0;
    double CODIGO_EMPRESA = 0;
    QVariant CODIGO_PECUARISTA_ORDEM;
    double ID_ORDEM_COMPRA_GADO = 0;
    double ID_PROPRIDADE_RURAL = 0;
    double ID_RECEBIMENTO_GADO = 0;
    QVariant DATA_EMISSAO;
    QString UF_PROPRIEDADE;
    double vPecuaristaOld = 0;
    bool somenteLeitura_ = false;
};

/// The invoice form while it lives; nullptr otherwise.
extern TF_OrdemCompraDetalheNFP* F_OrdemCompraDetalheNFP;

} // namespace zelta
