#pragma once
// Where the item dialogs of the receiving entry plug in.  The entry never names an item
// dialog class: it calls the entries of this table.  Each dialog's own file fills its entry
// in a preencher... function that DialogosItem.cpp calls once, the first time the table is
// used; tests replace entries with recording doubles and put the defaults back with
// restaurarDialogosItem().
//
// Both dialogs are detail forms on the entry's Q_Item: the entry runs NovoRegistro,
// AlteraRegistro or ExcluiRegistro on the dialog with Q_Item.  Which one adds and modifies
// an item is the production line's pesagem_item_recebimento (1: the lot weighing, else the
// pens dialog); deleting an item always goes through the pens dialog.
//
// An empty entry (or a factory that returns nullptr) makes the entry's item button do
// nothing.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace zelta {

class ConexaoBalanca;
class Dataset;
class TF_DetailGrid5;
class TF_RecebimentoGadoDetalheRecebimento;

/// What the item dialogs read from the receiving entry and the order detail.  The values
/// are read when called (the pens dialog lives as long as the entry, across receivings).
struct ContextoItem {
    /// The items of the receiving (the dialogs' MainTable); cached updates, Upd_Item.
    Dataset* Q_Item = nullptr;
    /// The session user's permissions (permite_recepcionar_especie,
    /// permite_pesomanual_recebimento); no row means 0 for both.
    Dataset* Q_Funcionario = nullptr;
    /// The receiving's DATA_FECHAMENTO (Null while the order's receiving is open).
    std::function<QVariant()> dataFechamento;
    /// The receiving's order ("Número Ordem").
    std::function<QVariant()> numeroOrdem;
    /// TIPO_LOTE_ABATE of the company's receiving parameters ("M": manual lot numbers).
    std::function<QString()> tipoLoteAbate;
    /// True when the order already has a closed slaughter lot.
    std::function<bool()> verificaExisteEscalaAbate;
    /// Takes the entry's serial scale port over: when it is connected its settings are
    /// stored, its buffers cleared and it is closed (the lot weighing opens its own).
    std::function<void()> liberarPortaSerialEntrada;
    /// The entry's scale connection (nullptr or empty while it has none).  The lot weighing
    /// takes its serial port over with ConexaoBalanca::assumir and gives it back when it
    /// closes (the entry then reads again, its weight 0 until a new stable reading); without
    /// it the lot weighing calls liberarPortaSerialEntrada.
    std::function<ConexaoBalanca*()> conexaoBalanca;
    /// The entry itself (for anything else a dialog needs; nullptr in tests that feed the
    /// values above).
    TF_RecebimentoGadoDetalheRecebimento* entrada = nullptr;
};

struct DialogosItem {
    /// The pens-and-lots dialog.  The entry creates it once (parent: the entry) and keeps it
    /// for its whole life.
    std::function<std::unique_ptr<TF_DetailGrid5>(const ContextoItem& contexto, QWidget* parent)> curral;

    /// The lot-weighing screen.  The entry creates it for one add or modify and deletes it
    /// afterwards.
    std::function<std::unique_ptr<TF_DetailGrid5>(const ContextoItem& contexto, QWidget* parent)> pesagemLote;
};

/// The table the entry uses (filled with the defaults on first use).
DialogosItem& dialogosItem();
/// Puts every default entry back (tests).
void restaurarDialogosItem();

// Filled in by the file of each dialog.
void preencherDialogoCurral(DialogosItem& dialogos);      // U_RecebimentoGadoDetalheRecebimentoDetalhe.cpp
void preencherDialogoPesagemLote(DialogosItem& dialogos); // U_RecebimentoGadoDetalheRecebimentoPesagem.cpp

} // namespace zelta
