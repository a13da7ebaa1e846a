#include "DialogosDetalhe.h"

#include "U_RecebimentoGadoDetalhe.h"
#include "invoices/INotaFiscalProdutor.h"

namespace zelta {

namespace {

DialogosDetalhe padrao() {
    DialogosDetalhe d;
    d.notaFiscalProdutor = [](TF_RecebimentoGadoDetalhe& detalhe) { return criarNotaFiscalProdutor(&detalhe); };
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

DialogosDetalhe& dialogosDetalhe() { return tabela(); }

void restaurarDialogosDetalhe() { tabela() = padrao(); }

} // namespace zelta
