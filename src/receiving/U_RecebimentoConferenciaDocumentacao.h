#pragma once
// TF_RecebimentoConferenciaDocumentacao: before a new receiving of an order whose slaughter
// destination demands it, the clerk compares the producer's signature card with the
// documents that came with the cattle, records the property's legal representative and
// accepts or refuses the documentation; a second person authorizes the confirmation with
// a database login (TF_LoginOrdemCompra).  A refusal may move the order's slaughter lots
// to the next destination that needs no check, and then the receiving may go on.
//
// The caller runs ConferirAssinatura(order) and then reads inserir_recebimento.  Only a
// check that was committed (or an order whose destination demands none) allows the
// receiving.

#include "framework/Consult_Form5.h"
#include "framework/UpdateSql.h"

#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zelta {

class Dataset;
class ComboBoxBinding;

/// Who authorizes a confirmation: answers true when a login succeeded.  The default shows
/// TF_LoginOrdemCompra, a fresh one per confirmation.
using AutorizadorConferencia = std::function<bool(QWidget* parent)>;
/// Installs the authorizer (an empty one restores the login dialog); answers the previous.
AutorizadorConferencia setAutorizadorConferencia(AutorizadorConferencia autorizador);

/// Opens a card file written to the workstation with the system's viewer; false when it
/// could not.  The default asks the desktop to open it.
using AbridorCartao = std::function<bool(const QString& path)>;
/// Installs the opener (an empty one restores the desktop's); answers the previous.
AbridorCartao setAbridorCartao(AbridorCartao abridor);

/// The per-user folder where the signature cards are written to be viewed.
QString PastaCartoesAssinatura();

class TF_RecebimentoConferenciaDocumentacao : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoConferenciaDocumentacao(QWidget* parent = nullptr);
    ~TF_RecebimentoConferenciaDocumentacao() override;

    // --- datasets ------------------------------------------------------------------------
    Dataset* Q_RECEBIMENTO_GADO_ASSINATURA = nullptr; ///< the check being made
    UpdateSql UpdateSQL;
    Dataset* Q_Procedencia = nullptr;        ///< the order's slaughter destination
    Dataset* Q_Pecuarista = nullptr;         ///< the order's supplier and producer
    Dataset* Q_CartaoAssinatura = nullptr;   ///< the producer's current signature card
    Dataset* Q_ProximaProcedencia = nullptr; ///< destinations a refused order may move to
    Dataset* Q_MotivoRecusa = nullptr;       ///< the refusal reasons, by MOTIVO

    // --- state ---------------------------------------------------------------------------
    QVariant id_recebimento_gado_assinatura; ///< Null until a check is committed
    bool documentacao_aceita = false;
    bool conferencia_exigida = false;
    bool conferencia_cancelada = false;
    bool inserir_recebimento = false;

    // --- controls ------------------------------------------------------------------------
    QLineEdit* DBEditOrdemCompra = nullptr;
    QLineEdit* DBEditFornecedor = nullptr;
    QLineEdit* DBEditCartaoAssinatura = nullptr;
    QLineEdit* DBEditConferidoPor = nullptr;
    QLineEdit* DBEditDataConferencia = nullptr;
    QGroupBox* GroupBoxResponsavel = nullptr; ///< "Responsável Legal"
    QLineEdit* DBEditNome = nullptr;
    QLineEdit* DBEditCPF = nullptr;
    QCheckBox* DBCheckBoxRecusar = nullptr; ///< "Recusar Documentação": checked stores 0
    QWidget* pnlRecusarDocumentacao = nullptr;
    QComboBox* DBLookupComboBoxMotivo = nullptr;
    QPushButton* B_Confirmar = nullptr;
    QPushButton* B_Cancelar = nullptr;
    QPushButton* B_VisualizarCartao = nullptr;

    // --- operations ----------------------------------------------------------------------
    /// Prepares the check of an order and, when its destination demands one and the
    /// producer has a current card, shows the dialog modally.
    void ConferirAssinatura(double id_ordem_compra);
    /// The preparation alone (steps before the show); true when the dialog is to be shown.
    bool PrepararConferencia(double id_ordem_compra);

    /// "&Confirmar": validates, asks for the authorizing login and saves the check.
    void B_ConfirmarClick();
    /// "C&ancelar": drops the pending check and closes.
    void B_CancelarClick();
    /// "&Visualizar Cartão de Assinatura".
    void B_VisualizarCartaoClick();
    /// "Recusar Documentação" clicked: the reason is editable only while it is checked.
    void DBCheckBoxRecusarClick();
    /// Closing by any way decides whether the receiving may be created.
    void FormCloseQuery(bool& canClose);

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override { FormCloseQuery(canClose); }

private:
    void carregarMotivos();
    void gravarConferencia();
    [[noreturn]] void recusar(QWidget* focus, const QString& message, bool error = false);

    double idOrdemCompra_ = 0;
    ComboBoxBinding* motivoBinding_ = nullptr;
};

} // namespace zelta
