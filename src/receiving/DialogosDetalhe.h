#pragma once
// Where the dialogs of the order receiving detail plug in.  The detail never names a dialog
// class: it calls the entries of this table.  Each dialog's own file fills its entry in a
// preencher... function that DialogosDetalhe.cpp calls once, the first time the table is
// used; tests replace entries with recording doubles and put the defaults back with
// restaurarDialogosDetalhe().
//
// An empty entry (or a factory that returns nullptr) makes the detail's button do nothing.
// The documentation check's default answers true exactly when the order's slaughter
// destination does not demand the check (exige_conferencia_assinatura <> 1).
//
// How the detail uses each entry:
//   pesagem             b_IncluiPesagem / b_AlteraPesagem (and DBGrid1) / b_ExcluiPesagem:
//                       NovoRegistro / AlteraRegistro / ExcluiRegistro(Q_Pesagem, true); then
//                       Q_Pesagem is re-read keeping the row, and the totals reopened.
//   recebimento         SpeedButton5 (after the documentation check) / SpeedButton6 /
//                       SpeedButton7: the same on Q_Recebimento.
//   notaFiscalProdutor  SpeedButton11 / SpeedButton1 (and DBGrid2) / SpeedButton13: the
//                       setters (company, order, farmer, property, UF, receiving's date) on
//                       every path, then SetId_Recebimento_Gado(0) + NovoRegistro, or
//                       SetId_Nota_Fiscal_Produtor + its Q_NotaFiscal reopened on
//                       ID_NOTA_FISCAL_PRODUTOR + AlteraRegistro / ExcluiRegistro.

#include <QVariant>

#include <functional>
#include <memory>

namespace zelta {

class INotaFiscalProdutor;
class TF_DetailGrid5;
class TF_RecebimentoGadoDetalhe;

struct DialogosDetalhe {
    /// The truck-weighing dialog, a detail form on detalhe.Q_Pesagem.  The detail runs
    /// NovoRegistro / AlteraRegistro / ExcluiRegistro on it and then deletes it.
    std::function<std::unique_ptr<TF_DetailGrid5>(TF_RecebimentoGadoDetalhe& detalhe)> pesagem;

    /// The receiving entry, a detail form on detalhe.Q_Recebimento; used the same way.
    std::function<std::unique_ptr<TF_DetailGrid5>(TF_RecebimentoGadoDetalhe& detalhe)> recebimento;

    /// The documentation check of an order before a new receiving: runs its
    /// ConferirAssinatura(idOrdemCompra) and answers its inserir_recebimento.
    std::function<bool(TF_RecebimentoGadoDetalhe& detalhe, double idOrdemCompra)> conferenciaDocumentacao;

    /// The producer-invoice form (created per use, owner the detail).
    std::function<std::unique_ptr<INotaFiscalProdutor>(TF_RecebimentoGadoDetalhe& detalhe)>
        notaFiscalProdutor;
};

/// The documentation check's entry until its dialog is plugged in: true exactly when the
/// order's slaughter destination does not demand the check.
bool conferenciaDocumentacaoPadrao(TF_RecebimentoGadoDetalhe& detalhe, double idOrdemCompra);

/// The table the detail uses (filled with the defaults on first use).
DialogosDetalhe& dialogosDetalhe();
/// Puts every default entry back (tests).
void restaurarDialogosDetalhe();

// Filled in by the file of each dialog.
void preencherDialogoPesagem(DialogosDetalhe& dialogos);          // U_RecebimentoGadoDetalhePesagem.cpp
void preencherDialogoRecebimento(DialogosDetalhe& dialogos);      // U_RecebimentoGadoDetalheRecebimento.cpp
void preencherConferenciaDocumentacao(DialogosDetalhe& dialogos); // U_RecebimentoConferenciaDocumentacao.cpp

} // namespace zelta
