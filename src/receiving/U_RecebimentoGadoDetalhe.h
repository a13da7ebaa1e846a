#pragma once
// TF_RecebimentoGadoDetalhe: the working screen of one purchase order while its animals
// arrive: its truck weighings, its receivings (one per truckload) and its producer invoices,
// with their totals, and the closing of the order's receiving.  The receiving list creates
// it once and shows it for the chosen order; MainTable is the list's query, positioned on
// that order.
//
// The class is spread over files of its own:
//   U_RecebimentoGadoDetalhe.cpp           the screen: datasets, states, tabs, buttons, ticket
//   U_RecebimentoGadoDetalheRegras.cpp     the rules of a receiving: defaults, save-time checks,
//                                          the vehicle check, the weighing defaults
//   U_RecebimentoGadoDetalheFechamento.cpp closing and reopening the order's receiving
// The dialogs it opens plug in through DialogosDetalhe.h.

#include "framework/DetailGrid5.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace zelta {

class Dataset;
class Query;
class DatasetModel;
class UpdateSql;
namespace integration {
class tCorvantaApi;
}

class TF_RecebimentoGadoDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhe(QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalhe() override;

    // --- datasets (public: the dialogs of the detail edit them) -----------------------
    Dataset* Q_Recebimento = nullptr;
    UpdateSql* Upd_Recebimento = nullptr;
    Dataset* Q_Pesagem = nullptr;
    UpdateSql* UpdPesagem = nullptr;
    Dataset* Q_NotaFiscal = nullptr;
    Dataset* Q_Total_Recebimento = nullptr;
    Dataset* Q_TotalNota = nullptr;
    Dataset* Q_Parametro = nullptr;
    Dataset* Q_Consulta_Acerto = nullptr;
    Dataset* Q_VerificaSituacao = nullptr;
    Dataset* Q_NotaEntradaParametro = nullptr;
    Dataset* Q_Transacao = nullptr;
    /// The grids' sources; the receiving entry edits Q_Recebimento through DS_Recebimento.
    DatasetModel* DS_Recebimento = nullptr;
    DatasetModel* DS_Pesagem = nullptr;
    DatasetModel* DS_NotaFiscal = nullptr;

    /// The API client of the close and reopen (on the library's connection); nullptr when
    /// the integration rows hold a bad address (see corvantaApiError()).
    integration::tCorvantaApi* CorvantaApi() const { return corvantaApi_.get(); }
    /// The API client, or the error that kept it from being created (Error thrown): the
    /// close and the reopen call this before they write anything.
    integration::tCorvantaApi& ApiCorvanta() const;
    /// Why the API client could not be created (empty when it was).
    const QString& corvantaApiError() const { return corvantaApiError_; }

    /// The statements (the benchmark and the tests read them too).
    static QStringList recebimentoSql();
    static QStringList pesagemSql();
    static QStringList notaFiscalSql();
    static QStringList totalRecebimentoSql();
    static QStringList totalNotaSql();

    // --- controls ----------------------------------------------------------------------
    QToolButton* B_FecharRecebimento = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  ///< "Pesagem"
    QWidget* TabSheet2 = nullptr;  ///< "Recebimento"
    QWidget* TabSheet3 = nullptr;  ///< "Notas Fiscais"
    QTableView* DBGrid1 = nullptr; ///< weighings
    QTableView* DBGrid2 = nullptr; ///< invoices
    QTableView* DBGrid3 = nullptr; ///< receivings
    QToolButton* b_IncluiPesagem = nullptr;
    QToolButton* b_AlteraPesagem = nullptr;
    QToolButton* b_ExcluiPesagem = nullptr;
    QToolButton* b_ImprimeTicket = nullptr;
    QToolButton* SpeedButton5 = nullptr;  ///< add a receiving
    QToolButton* SpeedButton6 = nullptr;  ///< modify a receiving
    QToolButton* SpeedButton7 = nullptr;  ///< delete a receiving
    QToolButton* SpeedButton11 = nullptr; ///< add an invoice
    QToolButton* SpeedButton1 = nullptr;  ///< modify an invoice
    QToolButton* SpeedButton13 = nullptr; ///< delete an invoice
    // Totals under the receivings grid (Q_Total_Recebimento) and the invoices grid (Q_TotalNota).
    QLabel* LabelTotalBoi = nullptr;       ///< "Machos"
    QLabel* LabelTotalVaca = nullptr;      ///< "Fêmeas"
    QLabel* LabelTotalGeral = nullptr;     ///< "Total"
    QLabel* LabelPesoTotal = nullptr;      ///< "Peso Total"
    QLabel* LabelMedia = nullptr;          ///< "Média(Peso)"
    QLabel* LabelTotalNota = nullptr;      ///< "Notas Fiscais"
    QLabel* LabelNotaBoi = nullptr;        ///< "Machos"
    QLabel* LabelNotaVaca = nullptr;       ///< "Fêmeas"
    QLabel* LabelValorTotalNota = nullptr; ///< "Valor Total"
    /// The header label showing a field of the list's row ("Pecuarista"); nullptr if none.
    QLabel* rotuloCabecalho(const QString& fieldName) const;

    QMenu* PopupMenu3 = nullptr; ///< receivings: Adiciona2, Modifica2, Exclui2
    QAction* Adiciona2 = nullptr;
    QAction* Modifica2 = nullptr;
    QAction* Exclui2 = nullptr;
    QMenu* PopupMenu4 = nullptr; ///< no handlers
    QMenu* PopupMenu5 = nullptr; ///< invoices: Adiciona4, Modifica4, Exclui4
    QAction* Adiciona4 = nullptr;
    QAction* Modifica4 = nullptr;
    QAction* Exclui4 = nullptr;

    // --- public operations ---------------------------------------------------------------
    /// True when the order already has a closed slaughter lot.
    bool VerificaExisteEscalaAbate();
    /// The open ("&Fechar") or closed ("&Reabrir") state of the order's receiving.
    void AjustarEstadoFechamento(bool Aberto);
    /// Runs the closing ("F") or reopening ("R") procedure of the order's receivings.
    void FecharReabrirRecebimento(double idOrdemCompraGado, const QString& operacao);
    /// Refuses (message, Abort) to reopen an order whose receiving came from the API.
    void ValidaRecebimentoIntegracao(double idOrdemCompraGado);

    /// The order number of MainTable ("Número Ordem Compra").
    double idOrdemCompra() const;
    /// The company of the list's chosen production line.
    int codigoEmpresa() const;

    // --- handlers ------------------------------------------------------------------------
    /// B_Novo and B_Grava are hidden on this form and do nothing.
    void B_NovoClick() override;
    void B_GravaClick() override;
    void B_FecharRecebimentoClick();
    void PageControl1Change();
    /// The three weighing buttons and the weighing grid's double click, by sender.
    void b_IncluiPesagemClick(QObject* sender);
    void b_ImprimeTicketClick();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void DBGrid3DblClick();
    /// The three invoice buttons, the invoice grid's double click and PopupMenu5, by sender.
    void SpeedButton11Click(QObject* sender);

    // --- dataset events --------------------------------------------------------------------
    void Q_RecebimentoAfterOpen();
    void Q_RecebimentoAfterInsert(); ///< the defaults of a new receiving
    void Q_RecebimentoBeforePost();  ///< the save-time checks of a receiving
    void Q_PesagemAfterOpen();
    void Q_PesagemAfterInsert(); ///< the defaults of a new truck weighing
    void Q_PesagemAfterScroll();
    void Q_NotaFiscalAfterOpen();

    /// The vehicle check of a receiving (plate, registered vehicle, stamp, driver).
    bool ValidarVeiculo(Dataset& recebimento);
    void AtualizarBotaoTicket();
    /// Posts the order's receiving to the webhook ("I" or "D"); false when not configured.
    bool EnviarWebhookRecebimento(const QString& idOrdemCompraGado, const QString& operacao);

protected:
    void FormShow() override;

private:
    void FormCreate();
    void FormDestroy();
    void criarDatasets();
    void criarTela();
    /// Reopens the totals of the receivings and of the invoices.
    void reabrirTotais();
    void mostrarCabecalho();
    void mostrarTotais();
    /// A closed settlement: the whole form read-only but B_Sair (grids stay browsable).
    void aplicarAcertoEncerrado();
    /// The receiving that still references the current weighing (Null when none).
    QVariant recebimentoDaPesagem() const;

    std::unique_ptr<UpdateSql> updRecebimento_;
    std::unique_ptr<UpdateSql> updPesagem_;
    std::unique_ptr<integration::tCorvantaApi> corvantaApi_;
    QString corvantaApiError_;     ///< why the API client could not be created, shown at show
    bool acertoEncerrado_ = false; ///< the order's settlement is closed (read-only screen)
    QWidget* Panel_Cabecalho = nullptr;
    QList<QPair<QString, QLabel*>> cabecalho_;

    // rules of a receiving
    struct ConsultasRegras;
    /// The rules' statements, kept prepared on the library's connection between saves.
    std::shared_ptr<ConsultasRegras> consultasRegras_;
    /// Runs one of the rules' statements with its values (prepared once per connection).
    Query& consultaRegra(const QString& texto, const QVariantMap& valores);
    /// Ends the reading of every kept rule statement (they stay prepared): a statement left
    /// mid-result holds the database's read lock, and on SQLite no other connection (the
    /// integration log, another program) could write until the next save.
    void liberarConsultasRegras() noexcept;
    struct LiberaConsultasRegras;

    // close and reopen
    void fecharRecebimento();
    void reabrirRecebimento();
    QString idRecebimentoPrincipal() const;
    void reabrirRecebimentos();
    void mostrarEstadoGravado(bool Aberto) noexcept;
    /// The header's situation and closing as the database holds them after a close or reopen.
    void mostrarFechamentoDaOrdem() noexcept;
};

extern TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe;

} // namespace zelta
