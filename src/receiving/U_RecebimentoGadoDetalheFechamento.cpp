// Closing and reopening the receiving of an order, with what it tells the outside ERP, the
// maker's API and the webhook.
//
// Whatever step fails, the receiving ends wholly closed or wholly open: every step runs in
// one transaction on the library's connection, committed only when all of them succeeded;
// any failure rolls everything back and stops there, and no later peer is told.  The
// transaction ends before any message or error dialog is shown (on PostgreSQL a failed
// statement aborts the transaction, so even the error dialog's wording query would fail
// inside it), and then the receivings are read again, so the screen shows what the
// database holds.  The exchanges with the API and the webhook are logged on the
// integration connection, so their log rows stay whatever happens to the transaction.
#include "U_RecebimentoGadoDetalhe.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "framework/Messages.h"
#include "framework/Transaction.h"
#include "integration/Conexao.h"
#include "integration/CorvantaApi.h"
#include "integration/Integracao.h"
#include "integration/RecebimentoAnimais.h"

#include <QDateTime>
#include <QLabel>
#include <QToolButton>

namespace zelta {

namespace {

const QString captionFechar = QStringLiteral("&Fechar");

// The transaction of one close or reopen: started on Q_Transacao's database unless one is
// already open there.
QSqlDatabase iniciarTransacao(Dataset& transacao) {
    transacao.close();
    transacao.open();
    QSqlDatabase db = transacao.database();
    if (!inTransaction(db))
        startTransaction(db);
    return db;
}

void terminarTransacao(QSqlDatabase db, bool confirma) {
    if (confirma)
        commitTransaction(db);
    else
        rollbackTransaction(db);
    // Log rows that waited for the transaction's locks are written now.
    integration::TConexao::flushPendingLogWrites();
}

} // namespace

void TF_RecebimentoGadoDetalhe::B_FecharRecebimentoClick() {
    if (!B_FecharRecebimento || !B_FecharRecebimento->isEnabled())
        return;
    if (B_FecharRecebimento->text() == captionFechar)
        fecharRecebimento();
    else
        reabrirRecebimento();
}

QString TF_RecebimentoGadoDetalhe::idRecebimentoPrincipal() const {
    if (!Q_Recebimento->active() || Q_Recebimento->isEmpty())
        return QString();
    const Field* principal = Q_Recebimento->findField(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL"));
    if (!principal || principal->isNull())
        return QString();
    return integration::chaveId(principal->asFloat()); // digits: "1001", never "1001.0"
}

void TF_RecebimentoGadoDetalhe::reabrirRecebimentos() {
    Q_Recebimento->close();
    Q_Recebimento->open();
}

void TF_RecebimentoGadoDetalhe::mostrarFechamentoDaOrdem() noexcept {
    // The header shows the list's row, read before the close: its situation and closing are
    // read again for this order.  Nothing here may add a failure to the one being shown.
    try {
        Query q;
        q.sql(QStringLiteral(
                  "SELECT SUBSTR(zelta_pec_pkg_ordem_compra_gado_descricao_situacao(SITUACAO), 1, 20),"
                  " USUARIO_FECHAMENTO, DATA_FECHAMENTO FROM ZELTA_PEC.ORDEM_COMPRA_GADO"
                  " WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"))
            .bind(QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompra())
            .exec();
        if (!q.next())
            return;
        const QDateTime quando = q.value(2).toDateTime();
        const QString fechamento = q.value(2).isNull() || !quando.isValid()
                                       ? QString()
                                       : quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        for (const auto& [campo, label] : cabecalho_) {
            if (campo == QString::fromUtf8("Descrição Situação"))
                label->setText(q.value(0).toString());
            else if (campo == QString::fromUtf8("Usuário Fechamento"))
                label->setText(q.value(1).toString());
            else if (campo == QStringLiteral("Data Fechamento"))
                label->setText(fechamento);
        }
    } catch (...) {
    }
}

void TF_RecebimentoGadoDetalhe::mostrarEstadoGravado(bool Aberto) noexcept {
    // After a rollback: the state the operation started from, then what the database holds.
    // The failure that got here is the one to show, so these never add another.
    try {
        AjustarEstadoFechamento(Aberto);
        reabrirRecebimentos();
    } catch (...) {
    }
}

void TF_RecebimentoGadoDetalhe::fecharRecebimento() {
    if (!messages().confirm(QStringLiteral("Confirma o Fechamento do Recebimento Gado?"))) {
        reabrirRecebimentos();
        return;
    }
    // A client that could not be created (a bad API address) stops here, before any write.
    integration::tCorvantaApi& api = ApiCorvanta();
    const double id = idOrdemCompra();
    const QString principal = idRecebimentoPrincipal();

    QSqlDatabase db = iniciarTransacao(*Q_Transacao);
    QString recusa; // the outside ERP's refusal, shown once the transaction has ended
    try {
        if (ExisteIntegracaoProtheus() &&
            !ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, principal, 0, QString(),
                                  &recusa)) {
            terminarTransacao(db, false);
            mostrarEstadoGravado(true);
            messages().information(recusa);
            return;
        }
        FecharReabrirRecebimento(id, QStringLiteral("F"));
        api.integrarRecebimentoGado(id, integration::tOperacao::tInsere);
        EnviarWebhookRecebimento(integration::chaveId(id), QStringLiteral("I"));
        terminarTransacao(db, true);
    } catch (...) {
        terminarTransacao(db, false);
        mostrarEstadoGravado(true);
        throw;
    }
    reabrirRecebimentos();
    mostrarFechamentoDaOrdem();
}

void TF_RecebimentoGadoDetalhe::reabrirRecebimento() {
    if (!messages().confirm(QStringLiteral("Confirma a Reabertura do Recebimento Gado?"))) {
        reabrirRecebimentos();
        return;
    }
    // A client that could not be created (a bad API address) stops here, before any write.
    integration::tCorvantaApi& api = ApiCorvanta();
    const double id = idOrdemCompra();
    const QString principal = idRecebimentoPrincipal();
    // A receiving that came from the API is refused before any transaction starts.
    ValidaRecebimentoIntegracao(id);

    QSqlDatabase db = iniciarTransacao(*Q_Transacao);
    QString aviso; // the outside ERP's answer is not examined; a problem is told afterwards
    try {
        FecharReabrirRecebimento(id, QStringLiteral("R"));
        if (ExisteIntegracaoProtheus())
            ChamaRecursoProtheus(TRecursoIntegracaoProtheus::riRECEBIMENTOANIMAIS, principal, 2, QString(),
                                 &aviso);
        api.integrarRecebimentoGado(id, integration::tOperacao::tDelete);
        EnviarWebhookRecebimento(integration::chaveId(id), QStringLiteral("D"));
        terminarTransacao(db, true);
    } catch (...) {
        terminarTransacao(db, false);
        mostrarEstadoGravado(false);
        throw;
    }
    reabrirRecebimentos();
    mostrarFechamentoDaOrdem();
    if (!aviso.isEmpty())
        messages().information(aviso);
}

void TF_RecebimentoGadoDetalhe::FecharReabrirRecebimento(double idOrdemCompraGado, const QString& operacao) {
    Query q;
    q.sql(QStringLiteral("SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc("
                         ":ID_ORDEM_COMPRA_GADO, :OPERACAO) FROM dual"))
        .bind(QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompraGado)
        .bind(QStringLiteral("OPERACAO"), operacao)
        .exec();
    while (q.next()) {
    }
    AjustarEstadoFechamento(operacao != QLatin1String("F"));
}

void TF_RecebimentoGadoDetalhe::ValidaRecebimentoIntegracao(double idOrdemCompraGado) {
    // Every receiving of the order counts: one that came from the API is enough to refuse.
    Query q;
    q.sql(QStringLiteral("SELECT id_recebimento_gado_integra FROM zelta_pec.recebimento_gado"
                         " WHERE id_ordem_compra_gado = :id_ordem_compra_gado"
                         "   AND id_recebimento_gado_integra IS NOT NULL"))
        .bind(QStringLiteral("id_ordem_compra_gado"), idOrdemCompraGado)
        .exec();
    if (q.next()) {
        messages().error(
            QStringLiteral("Atenção! Não é possível reabrir o Recebimento pois o mesmo foi originado "
                           "da API de Integração."));
        throw Abort();
    }
}

bool TF_RecebimentoGadoDetalhe::EnviarWebhookRecebimento(const QString& idOrdemCompraGado,
                                                         const QString& operacao) {
    try {
        if (!RecursoIntegracaoConfigurado(QStringLiteral("CorvantaWebhooks"),
                                          QStringLiteral("RecebimentoAnimais")))
            return false;
        integration::TRecebimentoAnimais webhook;
        const QString resultado =
            webhook.Post_RecebimentoAnimais(idOrdemCompraGado, operacao, QStringLiteral("N"));
        if (resultado != QLatin1String("OK"))
            throw Error(resultado);
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Erro ao comunicar com o WebHooks ") + QLatin1Char('\r') + messageOf(e));
    }
    return false;
}

} // namespace zelta
