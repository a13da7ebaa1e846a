#pragma once
// TF_RecebimentoGadoDetalheRecebimento: the receiving entry, where the clerk records one
// truckload of cattle arriving for a purchase order: who sent it (the order's farmer and
// property, or a different supplier), how it came (carrier, fleet type, truck, driver,
// loading and arrival, distance), the truck weighing it belongs to and the animals by
// species.  A detail form on the order detail's Q_Recebimento (and, when the weighing is
// entered inside the receiving, on its Q_Pesagem); the defaults and the save-time checks of
// a receiving are events of that dataset and live with the detail.  The detail reaches the
// edits it checks by object name.
//
// The class is spread over files of its own:
//   U_RecebimentoGadoDetalheRecebimento.cpp        layout, show/close, lookups, exits, items
//   U_RecebimentoGadoDetalheRecebimentoBalanca.cpp the scale of the "Pesagem" tab: the weight
//                                                  buttons, the live display and the ports
// The item dialogs plug in through DialogosItem.h.

#include "PesagemCaminhao.h"
#include "framework/DetailGrid5.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSerialPort;
class QTabWidget;
class QTimer;
class QTableView;
class QToolButton;

namespace zelta {

class ConexaoBalanca;
class Dataset;
class DatasetModel;
class TF_RecebimentoGadoDetalhe;
class UpdateSql;
struct ContextoItem;

/// What the entry reads from the receiving list: the order's row (the list's MainTable:
/// "Número Ordem Compra", PESAR_BALANCA, ID_PROPRIEDADE_RURAL_RECEB, CODIGO_ENTIDADE_RECEB),
/// the production line's row (the list's Q_Empresa: pesagem_item_recebimento) and the
/// station's scale record.  By default the global list's; tests feed their own.
struct OrigemRecebimento {
    Dataset* ordem = nullptr;
    Dataset* empresa = nullptr;
    const TParametrizacaoPeriferico* periferico = nullptr;
};

class TF_RecebimentoGadoDetalheRecebimento : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalheRecebimento(TF_RecebimentoGadoDetalhe& detalhe,
                                                  QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalheRecebimento() override;

    TF_RecebimentoGadoDetalhe& detalhe() const { return *detalhe_; }

    /// The list's order, company and station record (the global list's unless set).
    OrigemRecebimento origem() const;
    void setOrigem(const OrigemRecebimento& origem);
    /// A field of the list's order row, of its production line's row, of the company's
    /// receiving parameters (the detail's Q_Parametro); Null when absent.
    QVariant campoOrdem(const QString& nome) const;
    QVariant campoEmpresa(const QString& nome) const;
    QVariant parametro(const QString& nome) const;
    /// The receiving being entered (the detail's Q_Recebimento) and one of its fields.
    Dataset& recebimento() const;
    QVariant valor(const QString& campo) const;

    // --- datasets (public: the item dialogs edit them) --------------------------------
    Dataset* Q_Item = nullptr; ///< the receiving's items (animals by species)
    UpdateSql* Upd_Item = nullptr;
    DatasetModel* DS_Item = nullptr;  ///< the items grid's model
    Dataset* Q_Funcionario = nullptr; ///< the session user's permissions

    /// What the item dialogs read (see DialogosItem.h).
    const ContextoItem& contextoItem() const { return *contextoItem_; }
    /// The pens-and-lots dialog, created with the entry (nullptr until that dialog exists).
    TF_DetailGrid5* F_RecebimentoGadoDetalheRecebimentoDetalhe() const { return curral_.get(); }

    // --- controls (object names as the detail's rules look them up) ---------------------
    QToolButton* b_Configuracao = nullptr;
    QWidget* pnlCabecalhoOP = nullptr;
    QDateTimeEdit* AdrockDBDateTimeEdit1 = nullptr;    ///< "Data Emissão" (date only)
    QGroupBox* gbFornecedorOC = nullptr;               ///< "Fornecedor Ordem de Compra (Faturamento)"
    QLineEdit* DBEdit2 = nullptr;                      ///< CODIGO_PECUARISTA_OC (disabled)
    QLineEdit* DBEditNomePecuaristaOC = nullptr;       ///< NOME_PECURAISTA_OC
    QLineEdit* DBEdit1 = nullptr;                      ///< ID_PROPRIEDADE_RURAL_OC (disabled)
    QLineEdit* DBEditDescricaoPropriedadeOC = nullptr; ///< DESCRICAO_PROPRIEDADE_OC
    QWidget* pnlPecuarista = nullptr;
    QCheckBox* DBCheckBox1 = nullptr; ///< "Fornecedor Diferente da Ordem de Compra" (PECUARISTA_PRINCIPAL)
    QLineEdit* DBEditPecuarista = nullptr; ///< "Código Pecuarista"
    QToolButton* b_Pecuarista = nullptr;
    QLineEdit* DBEditNomePecuarista = nullptr; ///< "Pecuarista"
    QLineEdit* DBEditPropriedade = nullptr;    ///< "Código Propriedade Rural"
    QToolButton* b_Propriedade = nullptr;
    QLineEdit* DBEditNomePropriedade = nullptr; ///< "Propriedade Rural"
    QWidget* Panel2 = nullptr;                  ///< the weighing choice
    QLineEdit* DBEdit3 = nullptr;               ///< "Código Pesagem Gado"
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* DBEditPlacaPesagem = nullptr; ///< "Placa" of the chosen weighing
    QWidget* Panel4 = nullptr;
    QLineEdit* DBEditConferente = nullptr; ///< "Conferente"
    QLabel* Label19 = nullptr;             ///< "Tempo Viagem"
    QLineEdit* cxDBMaskEdit2 = nullptr;    ///< header travel time
    QTabWidget* PageControl1 = nullptr;
    QWidget* tbPesagem = nullptr;
    QWidget* tbTransporte = nullptr;
    QWidget* tbItens = nullptr;
    // "Pesagem"
    QLineEdit* DBNumEdit1 = nullptr;                ///< "Peso Bruto"
    QDateTimeEdit* AdrockDBDateTimeEdit2 = nullptr; ///< "Data Peso Bruto"
    QLineEdit* DBNumEdit2 = nullptr;                ///< "Tara"
    QDateTimeEdit* AdrockDBDateTimeEdit3 = nullptr; ///< "Data Tara"
    QLineEdit* DBEditPesoLiquido = nullptr;         ///< "Peso Líquido" (read-only)
    QLineEdit* DBEditBalanceiro = nullptr;          ///< "Balanceiro" (read-only)
    QWidget* pnlVisorPesagem = nullptr;             ///< the scale display
    QLabel* lblPesoBruto = nullptr;                 ///< the live weight (yellow moving, green at rest)
    QLabel* lblIdadePeso = nullptr;                 ///< "estável há N s"
    QToolButton* b_PesoBruto = nullptr;
    QToolButton* b_Tara = nullptr;
    QToolButton* b_Pesagem = nullptr;
    QToolButton* SpeedButton8 = nullptr; ///< the entry ticket
    QPlainTextEdit* DBMemo1 = nullptr;   ///< "Observação"
    // "Transporte"
    QWidget* Panel6 = nullptr;
    QLineEdit* DBEdit8 = nullptr; ///< "Transportadora"
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* DBEditRazaoSocial = nullptr; ///< "Razão Social"
    QWidget* Panel7 = nullptr;
    QLineEdit* DBNumEdit4 = nullptr; ///< "Codigo Frota"
    QToolButton* b_frota = nullptr;
    QLineEdit* DBEditDescricaoFrota = nullptr;      ///< "Descrição Frota"
    QLineEdit* DBEdit4 = nullptr;                   ///< MEIO_TRANSPORTE
    QLineEdit* cxDBMaskEdit1 = nullptr;             ///< TEMPO_VIAGEM
    QLineEdit* DBEditKmRecebimento = nullptr;       ///< "KM Recebimento"
    QDateTimeEdit* AdrockDBDateTimeEdit5 = nullptr; ///< "Data Embarque"
    QDateTimeEdit* AdrockDBDateTimeEdit6 = nullptr; ///< "Chegada"
    QLineEdit* AdrockDBMaskEdit1 = nullptr;         ///< "Placa"
    QLineEdit* DBEdit9 = nullptr;                   ///< "UF Placa"
    QLineEdit* DBEdit7 = nullptr;                   ///< "Minuta"
    QLineEdit* edtMotorista = nullptr;              ///< CODIGO_MOTORISTA
    QToolButton* b_motorista = nullptr;
    QLineEdit* edtNomeMotorista = nullptr; ///< "Motorista"
    QLabel* pnlCarimbo = nullptr;          ///< CARIMBO_RECEPCAO, green with a stamp, red without
    // "Itens"
    QTableView* DBGrid3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;  ///< add an item
    QToolButton* SpeedButton17 = nullptr; ///< modify an item
    QToolButton* SpeedButton21 = nullptr; ///< delete an item

    // --- handlers ------------------------------------------------------------------------
    void B_NovoClick() override;
    void DBEditPecuaristaExit();
    void b_PecuaristaClick();
    void DBEditPropriedadeExit();
    void b_PropriedadeClick();
    void DBCheckBox1Click();
    void DBEdit3Exit();
    void SpeedButton1Click();
    void DBEdit8Exit();
    void SpeedButton2Click();
    void DBNumEdit4Exit();
    void b_frotaClick();
    void edtMotoristaExit();
    void b_motoristaClick();
    void AdrockDBDateTimeEdit5Exit();
    void AdrockDBMaskEdit1Exit(); ///< plate
    void DBEdit9Exit();           ///< plate's UF
    void DBNumEdit1Exit();        ///< gross weight
    void DBNumEdit2Exit();        ///< tare
    void SpeedButton4Click();
    void SpeedButton17Click();
    void SpeedButton21Click();
    void SpeedButton8Click();
    void DBGrid3DblClick();
    void PageControl1Change();
    void Q_ItemAfterOpen();
    void Q_ItemAfterInsert();
    void Q_ItemBeforePost();

    // --- operations ----------------------------------------------------------------------
    void AjustarFornecedorDiferente(bool marcado);
    void CarregarVeiculo();
    void HabilitarEdicao(bool editavel);
    void CalcularPesoLiquido();

    /// The statements of the six lookups (order number appended as a whole number).
    static QString sqlPesquisaPecuarista();
    static QString sqlPesquisaPropriedade(const QVariant& idEntidadeProprietario);
    static QString sqlPesquisaPesagem(const QVariant& idOrdemCompra);
    static QString sqlPesquisaTransportadora();
    static QString sqlPesquisaFrota();
    static QString sqlPesquisaMotorista();

    // --- the scale of the "Pesagem" tab (U_RecebimentoGadoDetalheRecebimentoBalanca.cpp) --
    /// arquivo_balancao read at show: empty means the scale is connected to this workstation.
    QVariant arquivo_balancao;
    /// The last stable weight read since show (0 before any, and after the lot weighing
    /// took the serial port over).
    double Numero() const;
    /// The server's date and time at show (reference of the weight buttons).
    QDateTime Data;
    void b_PesoBrutoClick();
    void b_TaraClick();
    void b_PesagemClick();
    void b_ConfiguracaoClick();
    /// Show: reads arquivo_balancao, sets up the scale display and opens the ports.
    void MostrarBalanca();
    /// Close: closes the ports (when arquivo_balancao is empty), their settings stored.
    void FecharPortasBalanca();
    /// The lot weighing takes the serial port over: its settings are stored, its buffers
    /// cleared and it is closed; the live weight stops until the entry is shown again.
    void LiberarPortaSerialBalanca();
    /// The entry's scale connection (nullptr with a weight file, or before show).
    ConexaoBalanca* conexaoBalanca() const;
    /// The port setup dialog of "Configurar" (tests replace it); answers whether settings
    /// were chosen.
    std::function<bool(QSerialPort&)> configurarPorta;

    /// Travel time "HH:MM" between two date-times as the server computes it (Null when one
    /// is missing).
    static QVariant horasViagem(const QVariant& chegada, const QVariant& embarque);

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void montarTela();
    void ligarEventos();
    void criarDatasets();
    /// The scale of the "Pesagem" tab (U_RecebimentoGadoDetalheRecebimentoBalanca.cpp).
    void criarBalanca();
    void destruirBalanca();
    void tomarPeso(PesoCaminhao peso);
    void mostrarPeso(const QString& texto, bool estavel);
    void mostrarIdade();
    QPointer<ConexaoBalanca> conexao_;
    QTimer* relogioBalanca_ = nullptr;
    OpcoesPesagemCaminhao opcoesPesagem_{false};

    /// Runs a lookup and, after a choice, writes it into the receiving's field and runs the
    /// field's exit.
    void pesquisar(QWidget* foco, const QString& sql, int coluna, int operador, const QString& campo,
                   void (TF_RecebimentoGadoDetalheRecebimento::*saida)());
    /// Opens the item dialog for an add or a modify.
    void abrirDialogoItem(bool novo);
    /// A new item needs a saved receiving (and its weighing).
    void salvarAntesDoItem();
    bool pesagemPorLote() const;
    double pesagemRecebimento() const;
    /// Writes a field of the receiving while it is being edited.
    void atribuir(const QString& campo, const QVariant& valor);
    /// Read-only with the button-face colour, or editable with the window colour.
    void pintar(QWidget* w, bool somenteLeitura);
    void voltarFoco(QWidget* w);
    void ajustarFornecedor(bool marcado, bool redefinir);
    void arrumarAbas(bool itensPrimeiro);
    void ativarAba(QWidget* aba);
    bool abaPesagemVisivel() const;
    bool arrumandoAbas_ = false;
    QLabel* lblCarimbo_ = nullptr; ///< "Carimbo", shown with pnlCarimbo

    TF_RecebimentoGadoDetalhe* detalhe_;
    OrigemRecebimento origem_;
    bool origemDefinida_ = false;
    std::unique_ptr<ContextoItem> contextoItem_;
    std::unique_ptr<TF_DetailGrid5> curral_;
};

extern TF_RecebimentoGadoDetalheRecebimento* F_RecebimentoGadoDetalheRecebimento;

} // namespace zelta
