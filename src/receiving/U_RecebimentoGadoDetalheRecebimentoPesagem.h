#pragma once
// TF_RecebimentoGadoDetalheRecebimentoPesagem: the lot weighing of a receiving item, for
// production lines that weigh the animals themselves.  The animals of one species and
// breed cross the yard scale in groups; each group is a row of zelta_pec.lote_abate_pesagem
// (pen, head count, net weight, tare, typed or from the scale, alive / dead / rejected /
// emergency) written at once, and the item's head count follows its weighings (their sum,
// 1 with none) in the same transaction.  The database counts each weighing in the item's
// pen allocations (zelta_pec.lote_abate_curral), which the screen reads back and whose
// remarks, tracking and situation the clerk may change.  The newest weighing can be undone
// while its pen is not on the slaughter schedule and no slaughter lot of the order is
// released for invoicing.
//
// The receiving entry creates the screen for one NovoRegistro / AlteraRegistro on its
// Q_Item (DialogosItem.h) and frees it afterwards.  While it is open the screen reads the
// station's scale through its own connection, taking the entry's serial port over and
// giving it back when it closes.
//
// Rules live in methods tests call without clicking: B_ConfirmaClick (F5), IncluirPesagem,
// SpeedButtonEstornaUltimaPesagemClick and the checks it runs, tratarLeitura (a reading of
// the scale), CheckBoxManualClick.

#include "TCF_OrdemCompraRecebimentoItem.h"
#include "framework/Decimal.h"
#include "scale/LeituraBalanca.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSerialPort;
class QTableView;
class QToolButton;

namespace zelta {

class ConexaoBalanca;
class Dataset;
class DatasetModel;
class NumericEdit;
class UpdateSql;

class TF_RecebimentoGadoDetalheRecebimentoPesagem : public TCF_OrdemCompraRecebimentoItem {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalheRecebimentoPesagem(const ContextoItem& contexto,
                                                         QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalheRecebimentoPesagem() override;

    // --- datasets ------------------------------------------------------------------------
    Dataset* Q_Pesagem = nullptr; ///< the item's weighings, newest first (with PESO_VIVO)
    UpdateSql* UpdateSQLPesagem = nullptr;
    DatasetModel* DS_Pesagem = nullptr;
    Dataset* Q_LoteAbateCurral = nullptr; ///< the item's pen allocations
    UpdateSql* Upd_Curral = nullptr;
    DatasetModel* DS_LoteAbateCurral = nullptr;

    // --- controls --------------------------------------------------------------------------
    QToolButton* b_Configuracao = nullptr;
    QGroupBox* GroupBoxPesagem = nullptr;
    QFrame* pnlVisorPesagem = nullptr;
    QLabel* LblPesoBruto = nullptr;
    QLabel* LblTara = nullptr;
    QLabel* LblPesoLiquido = nullptr;
    QLabel* Label_pesagem_desativada = nullptr;
    QLabel* LabelLocal = nullptr; ///< "Local (F9)" or the company's pen name + "(F9)"
    NumericEdit* NumEditLocal = nullptr;
    NumericEdit* NumEditTara = nullptr;
    NumericEdit* NumEditQuantidade = nullptr;
    NumericEdit* NumEditPeso = nullptr;
    QRadioButton* RadioButtonVivo = nullptr;
    QRadioButton* RadioButtonMorto = nullptr;
    QRadioButton* RadioButtonRejeitado = nullptr;
    QRadioButton* RadioButtonEmergencia = nullptr;
    QLabel* LedConfirma = nullptr; ///< the confirmation lamp (property "aceso")
    QCheckBox* CheckBoxManual = nullptr;
    QToolButton* b_confirma = nullptr;
    QTableView* DBGridPesagem = nullptr;
    QToolButton* SpeedButtonEstornaUltimaPesagem = nullptr;
    QToolButton* btnAlterar = nullptr;
    QTableView* DBGridAlocacao = nullptr;

    // --- published methods ----------------------------------------------------------------
    /// Records a weighing from the boxes (pen, heads, weight, tare, Manual, the kind of the
    /// selected radio) and writes it with the item's head count.
    void IncluirPesagem();
    /// The id of the item's newest weighing; "Não existe pesagem a estornar!" and Abort
    /// when it has none.
    double ObterUltimaPesagemItemRecebimento(double vIdItemRecebimentoGado);
    /// Abort after its message when that weighing's pen is on the slaughter schedule.
    void VerificarMontagemEscalaAbate(double vIdLoteAbatePesagem);
    /// Abort after its message when a slaughter lot of the item's order is released for
    /// invoicing (date and user set).
    void VerificarLotesLiberadosFaturamento(double vIdItemRecebimentoGado);
    /// Deletes that weighing (with the item's head count) and reads the allocations again.
    void EstornarUltimaPesagem(double vIdLoteabatePesagem);

    // --- handlers -------------------------------------------------------------------------
    void B_ConfirmaClick();
    void SpeedButtonEstornaUltimaPesagemClick();
    void btnAlterarClick();
    void B_GravaClick() override;
    void B_SairClick() override;
    void CheckBoxManualClick();
    void NumEditTaraExit();
    void b_ConfiguracaoClick();
    /// What a handled reading of the scale does to the display, the lamp and the Peso box.
    /// Readings arrive here only while they are not dropped ("Manual", no serial port).
    void tratarLeitura(const LeituraPeso& leitura);

    // --- scale ---------------------------------------------------------------------------
    /// The station record used at show (tests set one; by default the list's).
    void setParametroPeriferico(const TParametrizacaoPeriferico& parametro) { parametro_ = parametro; }
    ConexaoBalanca* conexao() const { return conexao_; }
    /// The port setup dialog (tests replace it); answers whether settings were chosen.
    std::function<bool(QSerialPort&)> configurarPorta;

    /// The kind of the selected radio button ("V", "M", "R", "E"; empty when none).
    QString tipoPesagem() const;
    bool ledAceso() const;

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;
    void FormKeyPress(QKeyEvent* event) override;

private:
    void criarDatasets();
    void montarTela();
    void abrirListas();
    void Q_PesagemAfterInsert();
    void Q_PesagemBeforePost();
    /// Writes the pending weighing change at once with the item's head count, in one
    /// transaction (Q_PesagemAfterPost / Q_PesagemAfterDelete).
    void gravarPesagens();
    void Q_LoteAbateCurralAfterPost();
    void AtualizarQuantidadeItem();
    void HabilitarEspecie();
    void ConfigurarPortaBalanca();
    void acenderLed(bool aceso, const QString& cor);
    void focar(QWidget* w);
    QString formatarPeso(const Decimal& valor) const;
    QVariant idItem() const;

    std::optional<TParametrizacaoPeriferico> parametro_;
    TParametrizacaoPeriferico estacao_;
    QPointer<ConexaoBalanca> conexao_;
};

extern TF_RecebimentoGadoDetalheRecebimentoPesagem* F_RecebimentoGadoDetalheRecebimentoPesagem;

} // namespace zelta
