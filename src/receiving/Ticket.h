#pragma once
// The weighing ticket of a cattle load, printed at the truck scale on the pre-printed
// form of a matrix printer (or as a PDF/preview where there is none).
//
// Two tickets:
//   - the detail ticket, printed from the "Pesagem" tab of the order receiving detail for
//     the selected weighing (36-line page; condensed values with a bold net weight when
//     the billing method is "METODO_C");
//   - the entry ticket, printed from the receiving entry for the receiving's weighing
//     (`Q_Ticket`), in layout A or B by the configuration LAYOUT_TICKET_BALANCAO_RECEB;
//     "LAYOUT_B" is a 40-column ticket that also lists the receiving's lot weighings.
//
// The printing functions take the data as arguments; the loaders read it from the
// database; the entry points (ImprimirTicket..., ReimprimirTicket...) do both and print
// on the installation's ticket target (QSettings "Zelta"/"recebimento", key
// "ticket/target", see framework/TextPrint.h).

#include "framework/TextPrint.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace zelta {
class Dataset;
}

namespace zelta::receiving {

/// Weights "##,###,##0.00" and counts "##,###,##0" with the workstation's separators.
QString FormatarPeso(double peso);
QString FormatarQuantidade(double quantidade);
/// A weight right-justified in 10 characters.
QString PesoTicket(double peso);
/// A value as the ticket prints it: empty for null, dates "dd/mm/yyyy", date-times
/// "dd/mm/yyyy hh:nn:ss" (the date alone at midnight), whole numbers without decimals.
QString TextoTicket(const QVariant& value);

/// The weighing of the detail ticket (a row of the order detail's `Q_Pesagem`).
struct TicketPesagem {
    QVariant idPesagemGado; // ID_PESAGEM_GADO
    QVariant data;          // "Data"
    QString placa;          // "Placa"
    QVariant dataPesoBruto; // "Data Peso Bruto"
    double pesoBruto = 0;
    QVariant dataTara; // "Data Tara"
    double tara = 0;
    double pesoLiquido = 0;
    QString observacao; // "Observação"
    QString balanceiro; // "Balanceiro"
};

/// One lot weighing of the receiving (layout B).
struct TicketLotePesagem {
    double numeroCurral = 0;
    double quantidade = 0;
    double peso = 0;
};

/// The row of `Q_Ticket` (one weighing with its receiving) and the lot weighings of the
/// receiving, newest first.  An empty row (no weighing) prints empty texts and zero weights.
struct TicketRecebimento {
    QVariant idPesagemGado;
    QVariant data;
    QString placa;
    double pesoBruto = 0;
    double tara = 0;
    double pesoLiquido = 0;
    QString observacao;
    QString dataPesoBruto;    // DD/MM/YYYY
    QString dataTara;         // DD/MM/YYYY
    QString horarioPesoBruto; // HH24:MI
    QString horarioTara;      // HH24:MI
    QList<TicketLotePesagem> lotes;
};

// --- Printing from data -------------------------------------------------------------------

/// The fixed texts of the detail ticket, printed on every new page.
void ImprimirCabecalhoTicket(TextPrintJob& job);
/// The detail ticket (`b_ImprimeTicketClick`): page of 36 lines at 17 cpi, printer setup,
/// values.  False when the user cancelled the setup (nothing printed).
bool ImprimirTicketPesagem(TextPrintJob& job, const TicketPesagem& pesagem,
                           const QString& calculoFaturamento);

/// The fixed texts of the entry ticket in the given layout, printed on every new page.
void Cabecalho(TextPrintJob& job, const QString& layout);
/// The entry ticket (`SpeedButton8Click`) in the layout of LAYOUT_TICKET_BALANCAO_RECEB:
/// "LAYOUT_A", or layout B for any other value ("LAYOUT_B" at 40 columns with the lot
/// weighings).  False when the user cancelled the setup.
bool ImprimirTicketRecebimento(TextPrintJob& job, const TicketRecebimento& ticket, const QString& layout);

// --- Loading from the database ------------------------------------------------------------

/// The weighing of the detail ticket from the current row of the order detail's `Q_Pesagem`
/// (fields ID_PESAGEM_GADO, "Data", "Placa", "Data Peso Bruto", "Peso Bruto", "Data Tara",
/// "Tara", "Peso Líquido", "Observação", "Balanceiro").
TicketPesagem TicketPesagemDoRegistro(const Dataset& q_Pesagem);
/// The weighing of the detail ticket by its id (a default TicketPesagem when absent).
TicketPesagem CarregarTicketPesagem(const QVariant& idPesagemGado);
/// `Q_Ticket` for a weighing, and, when `lotes` is set, the lot weighings of the receiving.
TicketRecebimento CarregarTicketRecebimento(const QVariant& idPesagemGado, const QVariant& idRecebimentoGado,
                                            bool lotes);

// --- Entry points for the screens and for reprinting --------------------------------------

/// The print target and model of this installation.
TextPrintTarget DestinoTicket();

/// Prints the detail ticket of a weighing the screen holds (billing method from the
/// configuration).  False when cancelled.
bool ImprimirTicketDetalhe(const TicketPesagem& pesagem);
/// Reprints the detail ticket of a stored weighing.
bool ReimprimirTicketPesagem(const QVariant& idPesagemGado);
/// Prints (or reprints) the entry ticket of a receiving: its weighing "Código Pesagem
/// Gado" and its number "Número Recebimento".
bool ImprimirTicketEntrada(const QVariant& idPesagemGado, const QVariant& idRecebimentoGado);

} // namespace zelta::receiving
