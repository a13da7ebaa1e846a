/*
 * Builds the table of dialog entries on first use, in a function-local static, and hands out a
 * mutable reference to that one object, so an entry replaced by a caller is what later callers
 * get. The two defaults are set before the preencher functions run, so a dialog's own file can
 * override them. Restoring assigns a newly built table into the same object, which keeps
 * references already held valid.
 */
#include "DialogosDetalhe.h"

#include "U_RecebimentoGadoDetalhe.h"
#include "core/Query.h"
#include "invoices/INotaFiscalProdutor.h"

namespace zelta {

// Until the documentation check is plugged in: a new receiving is allowed exactly when the
// order's slaughter destination does not demand the check.
bool conferenciaDocumentacaoPadrao(TF_RecebimentoGadoDetalhe&, double idOrdemCompra) {
    Query query;
    query
        .sql(QStringLiteral("SELECT d.exige_conferencia_assinatura FROM zelta_pec.ordem_compra_gado o JOIN "
                            "zelta_pec.destino_abate d ON d.id_destino_abate = o.id_destino_abate WHERE "
                            "o.id_ordem_compra_gado = :id_ordem_compra_gado"))
        .bind(QStringLiteral("id_ordem_compra_gado"), idOrdemCompra)
        .exec();
    // The inner join gives no row for an unknown order or one without a destination, and that
    // counts as allowed.
    return !query.next() || query.value(0).toInt() != 1;
}

namespace {

DialogosDetalhe padrao() {
    DialogosDetalhe d;
    d.conferenciaDocumentacao = conferenciaDocumentacaoPadrao;
    d.notaFiscalProdutor = [](TF_RecebimentoGadoDetalhe& detalhe) {
        return criarNotaFiscalProdutor(&detalhe);
    };
    preencherDialogoPesagem(d);
    preencherDialogoRecebimento(d);
    preencherConferenciaDocumentacao(d);
    return d;
}

DialogosDetalhe& tabela() {
    static DialogosDetalhe instance = padrao();
    return instance;
}

} // namespace

DialogosDetalhe& dialogosDetalhe() {
    return tabela();
}

void restaurarDialogosDetalhe() {
    tabela() = padrao();
}

} // namespace zelta
