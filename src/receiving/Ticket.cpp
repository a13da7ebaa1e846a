/*
 * Turns a cattle weighing into a printed ticket, in a detail form or an entry form. The entry
 * points receive or load a plain data struct, open a TextPrintJob on the configured target and
 * pass both to a printing function. That function sets the page and the header handler, opens the
 * job, runs the printer setup and then writes values at fixed line and column positions. Captions
 * come from the header handler and values from separate code, so moving a row or column means
 * changing both. An exception while writing aborts the job and goes on to the caller.
 */
#include "receiving/Ticket.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "scale/TextRoutines.h"

#include "framework/FieldFormat.h"
#include <QDate>
#include <QDateTime>

#include <QLocale>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace zelta::receiving {

namespace {

// Shared print styles. The first is an empty flag set, so text printed with it asks for no
// attribute at all.
const TextAttributes none;
const TextAttributes bold = TextAttribute::Bold;
const TextAttributes condensed = TextAttribute::Condensed;
const TextAttributes boldCondensed = TextAttribute::Bold | TextAttribute::Condensed;
constexpr TextAlign left = TextAlign::Left;
constexpr TextAlign right = TextAlign::Right;

QString repeat(char c, int n) {
    return QString(n, QLatin1Char(c));
}

const QString jobName = u"Ticket da Pesagem"_s;

} // namespace

// ---------------------------------------------------------------------------------------------
// Formats

QString FormatarPeso(double peso) {
    // Two decimals are kept even for whole or zero weights, so 0 ends in two zeros and 1234.5 ends
    // in 50, with the separators of the module's locale.
    return moduleLocale().toString(peso, 'f', 2);
}

QString FormatarQuantidade(double quantidade) {
    // The value is rounded for display only: 19.6 shows as 20, while the totals in layoutB add the
    // unrounded numbers.
    return moduleLocale().toString(quantidade, 'f', 0);
}

QString PesoTicket(double peso) {
    // The width of ten matches the columns of the callers: from column 34 the text ends at 43, and
    // in layout A it runs from 35 to 44, both just before the "Kg" caption at column 45.
    return CompletarEspacos(FormatarPeso(peso), 10);
}

QString TextoTicket(const QVariant& value) {
    // This test must come before the switch: a null number would otherwise reach the Double case,
    // convert to 0 and print as a real zero.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a date without a time; one second later the full
        // form with hours is printed.
        return dt.time() == QTime(0, 0) ? dt.date().toString(u"dd/MM/yyyy"_s)
                                        : dt.toString(u"dd/MM/yyyy hh:mm:ss"_s);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A double equal to its own integer part prints as a plain integer, so an id that arrives
        // as 1520.0 reads 1520 without separators. With a fraction, as in 1520.5, the locale form
        // with up to 15 significant digits is used.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return moduleLocale().toString(d, 'g', 15);
    }
    default:
        return value.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// Detail ticket

void ImprimirCabecalhoTicket(TextPrintJob& job) {
    // The lines used here pair with the values in ImprimirTicketPesagem: 12 to 14 identify the
    // load, 18 holds the gross weight, 20 the tare and 22 the net weight.
    const QString rule = repeat('_', 54);
    job.print(12, 1, u"  Pesagem"_s, bold);
    job.print(12, 25, u"Data"_s, bold);
    job.print(13, 1, u"Categoria"_s, bold);
    job.print(14, 1, u"    Placa"_s, bold);
    job.print(15, 1, rule, none);
    job.print(16, 20, u"Data"_s, bold);
    job.print(16, 28, u"Hora"_s, bold);
    job.print(16, 38, u"Peso"_s, bold);
    job.print(17, 1, rule, none);
    job.print(18, 1, u"Peso Bruto"_s, bold);
    job.print(18, 45, u"Kg"_s, bold);
    job.print(19, 1, QString(), none);
    job.print(20, 1, u"      Tara"_s, bold);
    job.print(20, 45, u"Kg"_s, bold);
    job.print(21, 1, rule, none);
    job.print(22, 1, u"Liquido"_s, bold);
    job.print(22, 45, u"Kg"_s, bold);
}

bool ImprimirTicketPesagem(TextPrintJob& job, const TicketPesagem& p, const QString& calculoFaturamento) {
    // The page settings and the header handler are in place before open(), so the first page can
    // already get its captions.
    job.setPageLength(36);
    job.setDefaultCpi(17);
    job.setNewPageHandler(ImprimirCabecalhoTicket);
    job.open();
    // A refused setup returns before any value is written, and neither close() nor abort() is
    // called on this path.
    if (!job.setup())
        return false;
    try {
        // The billing method affects only the type style. METODO_C prints the values condensed and
        // the net weight bold condensed; any other text, an empty one included, prints them plain.
        const bool metodoC = calculoFaturamento == u"METODO_C";
        const TextAttributes value = metodoC ? condensed : none;
        const TextAttributes net = metodoC ? boldCondensed : none;
        job.print(12, 11, TextoTicket(p.idPesagemGado), value);
        job.print(12, 31, TextoTicket(p.data), value);
        // "Categoria" has a caption but no member in TicketPesagem, so a single blank stands in
        // its place.
        job.print(13, 11, u" "_s, value);
        job.print(14, 11, p.placa, value);
        // Here date and time share one text of up to 19 characters, which fills columns 13 to 31
        // and stays clear of the weight at 34.
        job.print(18, 13, TextoTicket(p.dataPesoBruto), value);
        job.print(18, 34, PesoTicket(p.pesoBruto), value);
        job.print(20, 13, TextoTicket(p.dataTara), value);
        job.print(20, 34, PesoTicket(p.tara), value);
        job.print(22, 34, PesoTicket(p.pesoLiquido), net);
        // The observation is cut by position, not at word ends, into three lines of 52 characters.
        // A text of 140 gives 52, 52 and 36; a short one leaves the later lines empty, and
        // anything past character 156 is not printed.
        job.print(26, 1, p.observacao.mid(0, 52), value);
        job.print(27, 1, p.observacao.mid(52, 52), value);
        job.print(28, 1, p.observacao.mid(104, 52), value);
        job.print(31, 12, p.balanceiro, value);
        // Closing stays inside the try block so that a failure while finishing the job also ends
        // in abort().
        job.close();
    } catch (...) {
        job.abort();
        throw;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entry ticket

namespace {

void cabecalhoA(TextPrintJob& job) {
    job.print(5, 1, u"  Pesagem"_s, boldCondensed);
    job.print(5, 25, u"Data"_s, boldCondensed);
    job.print(6, 1, u"Categoria"_s, boldCondensed);
    job.print(7, 1, u"    Placa"_s, boldCondensed);
    job.print(8, 1, repeat('_', 75), condensed);
    job.print(9, 10, u"Data"_s, boldCondensed);
    job.print(9, 16, u"Hora"_s, boldCondensed);
    job.print(9, 36, u"Peso"_s, boldCondensed);
    job.print(10, 1, repeat('_', 76), condensed);
    job.print(11, 1, u"Peso Bruto"_s, boldCondensed);
    job.print(11, 45, u"Kg"_s, boldCondensed);
    job.print(12, 1, QString(), condensed);
    job.print(13, 1, u"      Tara"_s, boldCondensed);
    job.print(13, 45, u"Kg"_s, boldCondensed);
    job.print(14, 1, repeat('_', 76), condensed);
    job.print(15, 1, u"Liquido"_s, boldCondensed);
    job.print(15, 45, u"Kg"_s, boldCondensed);
}

// Captions of layout B. With right alignment the column given is the last one of the text: "Data:"
// at 29 covers columns 25 to 29, and the twelve dashes at 40 cover 29 to 40, under the weights.
void cabecalhoB(TextPrintJob& job) {
    const QString rule = repeat('-', 40);
    job.print(4, 1, rule, none, left);
    job.print(5, 4, u"Pesagem:"_s, bold, left);
    job.print(5, 29, u"Data:"_s, bold, right);
    job.print(6, 29, u"Hora:"_s, bold, right);
    job.print(7, 1, rule, none, left);
    job.print(8, 6, u"Placa:"_s, bold, left);
    job.print(9, 1, rule, none, left);
    job.print(10, 1, QString(), none, left);
    job.print(11, 1, u"Peso Bruto:"_s, bold, left);
    job.print(12, 7, u"Tara:"_s, bold, left);
    job.print(13, 40, repeat('-', 12), none, right);
    job.print(14, 4, u"Liquido:"_s, bold, left);
}

// Date and time arrive as separate, already formatted texts: the date fills columns 15 to 24, the
// time 26 to 30, and the weight starts at 35.
void layoutA(TextPrintJob& job, const TicketRecebimento& t) {
    job.print(5, 12, TextoTicket(t.idPesagemGado), condensed);
    job.print(5, 32, TextoTicket(t.data), condensed);
    job.print(6, 12, u" "_s, condensed);
    job.print(7, 12, t.placa, condensed);
    job.print(11, 15, t.dataPesoBruto, condensed);
    job.print(11, 26, t.horarioPesoBruto, condensed);
    job.print(11, 25, u" "_s, condensed);
    job.print(11, 35, PesoTicket(t.pesoBruto), condensed);
    job.print(13, 15, t.dataTara, condensed);
    job.print(13, 26, t.horarioTara, condensed);
    job.print(13, 25, u" "_s, condensed);
    job.print(13, 35, PesoTicket(t.tara), condensed);
    job.print(15, 35, PesoTicket(t.pesoLiquido), boldCondensed);
    job.print(19, 1, t.observacao, condensed);
}

// Layout B is a 40-column roll: right-aligned values end on its last column.
constexpr int larguraB = 40;

void layoutB(TextPrintJob& job, const TicketRecebimento& t, bool lotes) {
    job.print(5, 13, TextoTicket(t.idPesagemGado), none, left);
    // The date and hour at the top of this layout are those of the tare weighing, not the
    // weighing's own date that layout A prints.
    job.print(5, larguraB, t.dataTara, none, right);
    job.print(6, larguraB, t.horarioTara, none, right);
    job.print(8, 13, t.placa, none, left);
    job.print(11, 40, FormatarPeso(t.pesoBruto), none, right);
    job.print(12, 40, FormatarPeso(t.tara), none, right);
    job.print(14, 40, FormatarPeso(t.pesoLiquido), bold, right);

    // Holds the next free line. Without a lot table it stays at 15, right below the net weight.
    int line = 15;
    // Both conditions matter: the flag says the layout has a lot table, and an empty list drops
    // the table with its headings and totals.
    if (lotes && !t.lotes.isEmpty()) {
        job.print(15, 1, repeat('-', 40), none, left);
        job.print(16, 1, QString(), none, left);
        job.print(17, 8, u"Local"_s, bold, right);
        job.print(17, 23, u"Quantidade"_s, bold, right);
        job.print(17, larguraB, u"Peso Liquido"_s, bold, right);
        job.print(18, 1, repeat('-', 40), none, left);
        line = 19;
        double totalQuantidade = 0;
        double totalPeso = 0;
        for (const TicketLotePesagem& lote : t.lotes) {
            job.print(line, 8, FormatarQuantidade(lote.numeroCurral), none, right);
            job.print(line, 23, FormatarQuantidade(lote.quantidade), none, right);
            job.print(line, 40, FormatarPeso(lote.peso), none, right);
            totalQuantidade += lote.quantidade;
            totalPeso += lote.peso;
            ++line;
        }
        job.print(line, 23, u"----------"_s, none, right);
        job.print(line, 40, u"------------"_s, none, right);
        ++line;
        job.print(line, 23, FormatarQuantidade(totalQuantidade), bold, right);
        job.print(line, 40, FormatarPeso(totalPeso), bold, right);
        ++line;
    }
    for (int i = 0; i < 9; ++i)
        job.print(line + i, 1, QString(), none, left);
}

} // namespace

void Cabecalho(TextPrintJob& job, const QString& layout) {
    // Any text other than LAYOUT_A selects layout B. ImprimirTicketRecebimento makes the same
    // choice for the values, and the two tests must stay alike or captions and values would come
    // from different layouts.
    if (layout == u"LAYOUT_A")
        cabecalhoA(job);
    else
        cabecalhoB(job);
}

bool ImprimirTicketRecebimento(TextPrintJob& job, const TicketRecebimento& ticket, const QString& layout) {
    // The lot table and the narrow page belong to the exact value LAYOUT_B. Another unknown value
    // also prints in layout B, but on the 80-column, 25-line page and without lots.
    const bool comLotes = layout == u"LAYOUT_B";
    job.setDefaultCpi(10);
    job.setPageWidth(80);
    job.setPageLength(25);
    if (comLotes) {
        job.setPageWidth(larguraB);
        // The page grows with the table: 23 lines are the ticket without lots, each lot adds one,
        // and 6 cover the four heading lines, the dashes and the totals. Two lots give 31. A line
        // added to layoutB must be added here too.
        job.setPageLength(23 + (ticket.lotes.isEmpty() ? 0 : int(ticket.lotes.size()) + 6));
    }
    // The layout is captured by copy because the job belongs to the caller and may hold the
    // handler after this function returns.
    job.setNewPageHandler([layout](TextPrintJob& j) { Cabecalho(j, layout); });
    job.open();
    if (!job.setup())
        return false;
    try {
        if (layout == u"LAYOUT_A")
            layoutA(job, ticket);
        else
            layoutB(job, ticket, comLotes);
        job.close();
    } catch (...) {
        job.abort();
        throw;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

TicketPesagem TicketPesagemDoRegistro(const Dataset& q) {
    TicketPesagem p;
    // With no current row the ticket keeps its defaults: null id and dates, empty texts and zero
    // weights.
    if (q.isEmpty())
        return p;
    // Fields are looked up by the names the screen's query gives them, accents and spaces
    // included, so renaming a column there must be repeated here.
    p.idPesagemGado = q.fieldByName(u"ID_PESAGEM_GADO"_s).value();
    p.data = q.fieldByName(u"Data"_s).value();
    p.placa = q.fieldByName(u"Placa"_s).asString();
    p.dataPesoBruto = q.fieldByName(u"Data Peso Bruto"_s).value();
    p.pesoBruto = q.fieldByName(u"Peso Bruto"_s).asFloat();
    p.dataTara = q.fieldByName(u"Data Tara"_s).value();
    p.tara = q.fieldByName(u"Tara"_s).asFloat();
    p.pesoLiquido = q.fieldByName(u"Peso Líquido"_s).asFloat();
    p.observacao = q.fieldByName(u"Observação"_s).asString();
    p.balanceiro = q.fieldByName(u"Balanceiro"_s).asString();
    return p;
}

// Fills the same struct as TicketPesagemDoRegistro, but from the stored row, so a reprint needs no
// open screen. A member added to TicketPesagem has to be filled in both functions.
TicketPesagem CarregarTicketPesagem(const QVariant& idPesagemGado) {
    Query q;
    q.sql(
         u"SELECT P.ID_PESAGEM_GADO, P.DATA, P.PLACA_CAMINHAO, P.DATA_PESO_BRUTO, P.PESO_BRUTO, P.DATA_TARA, "
         u"P.TARA, P.PESO_LIQUIDO, P.OBSERVACAO, P.BALANCEIRO FROM ZELTA_PEC.PESAGEM_GADO P "
         u"WHERE P.ID_PESAGEM_GADO = :ID_PESAGEM_GADO"_s)
        .bind(u"ID_PESAGEM_GADO"_s, idPesagemGado)
        .exec();
    TicketPesagem p;
    if (!q.next())
        return p;
    p.idPesagemGado = q.value(u"ID_PESAGEM_GADO"_s);
    p.data = q.value(u"DATA"_s);
    p.placa = q.value(u"PLACA_CAMINHAO"_s).toString();
    p.dataPesoBruto = q.value(u"DATA_PESO_BRUTO"_s);
    // A null weight converts to 0 and prints as zero, while the dates stay variants so that a null
    // one prints as an empty text.
    p.pesoBruto = q.value(u"PESO_BRUTO"_s).toDouble();
    p.dataTara = q.value(u"DATA_TARA"_s);
    p.tara = q.value(u"TARA"_s).toDouble();
    p.pesoLiquido = q.value(u"PESO_LIQUIDO"_s).toDouble();
    p.observacao = q.value(u"OBSERVACAO"_s).toString();
    p.balanceiro = q.value(u"BALANCEIRO"_s).toString();
    return p;
}

TicketRecebimento CarregarTicketRecebimento(const QVariant& idPesagemGado, const QVariant& idRecebimentoGado,
                                            bool lotes) {
    TicketRecebimento t;
    {
        // Q_Ticket: the plate and the observation of the receiving, the weights and dates
        // of the weighing; the first receiving when several share the weighing.
        Query q;
        // The join needs a receiving that points to the weighing; a weighing without one returns
        // no row and the ticket keeps its defaults. The ordering makes the choice of row
        // repeatable when there are several.
        q.sql(u"SELECT PG.ID_PESAGEM_GADO, PG.DATA, RG.PLACA_CAMINHAO PLACA, PG.PESO_BRUTO, PG.TARA, "
              u"PG.PESO_LIQUIDO, RG.OBSERVACAO, PG.DATA_PESO_BRUTO, PG.DATA_TARA "
              u"FROM ZELTA_PEC.RECEBIMENTO_GADO RG, ZELTA_PEC.PESAGEM_GADO PG "
              u"WHERE RG.ID_PESAGEM_GADO = PG.ID_PESAGEM_GADO AND PG.ID_PESAGEM_GADO = :ID_PESAGEM_GADO "
              u"ORDER BY RG.ID_RECEBIMENTO_GADO"_s)
            .bind(u"ID_PESAGEM_GADO"_s, idPesagemGado)
            .exec();
        if (q.next()) {
            t.idPesagemGado = q.value(u"ID_PESAGEM_GADO"_s);
            t.data = q.value(u"DATA"_s);
            t.placa = q.value(u"PLACA"_s).toString();
            t.pesoBruto = q.value(u"PESO_BRUTO"_s).toDouble();
            t.tara = q.value(u"TARA"_s).toDouble();
            t.pesoLiquido = q.value(u"PESO_LIQUIDO"_s).toDouble();
            t.observacao = q.value(u"OBSERVACAO"_s).toString();
            // Each timestamp is split into a date text and a 24-hour time text because the layouts
            // print them in separate columns. A missing timestamp leaves both empty.
            const QDateTime bruto = q.value(u"DATA_PESO_BRUTO"_s).toDateTime();
            const QDateTime tara = q.value(u"DATA_TARA"_s).toDateTime();
            t.dataPesoBruto = bruto.isValid() ? bruto.toString(u"dd/MM/yyyy"_s) : QString();
            t.horarioPesoBruto = bruto.isValid() ? bruto.toString(u"HH:mm"_s) : QString();
            t.dataTara = tara.isValid() ? tara.toString(u"dd/MM/yyyy"_s) : QString();
            t.horarioTara = tara.isValid() ? tara.toString(u"HH:mm"_s) : QString();
        }
    }
    if (lotes) {
        // Q_Pesagem: the lot weighings of the receiving's items, newest first.
        Query q;
        // The lots are searched by the receiving's id, unlike the query above, which goes by the
        // weighing's id. One receiving can have several items, and the lots of all of them land in
        // one list.
        q.sql(u"SELECT LAP.ID_LOTE_ABATE_PESAGEM, LAP.NUMERO_CURRAL, LAP.QUANTIDADE, LAP.PESO "
              u"FROM ZELTA_PEC.LOTE_ABATE_PESAGEM LAP, ZELTA_PEC.ITEM_RECEBIMENTO_GADO IRG "
              u"WHERE LAP.ID_ITEM_RECEBIMENTO_GADO = IRG.ID_ITEM_RECEBIMENTO_GADO "
              u"AND IRG.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO "
              u"ORDER BY LAP.ID_LOTE_ABATE_PESAGEM DESC"_s)
            .bind(u"ID_RECEBIMENTO_GADO"_s, idRecebimentoGado)
            .exec();
        // The braces fill TicketLotePesagem by position. All three members are doubles, so a
        // changed order would still compile and print numbers under the wrong headings.
        while (q.next())
            t.lotes.append({q.value(u"NUMERO_CURRAL"_s).toDouble(), q.value(u"QUANTIDADE"_s).toDouble(),
                            q.value(u"PESO"_s).toDouble()});
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Entry points

TextPrintTarget DestinoTicket() {
    // The settings are read at each print, so no target is kept between tickets.
    QSettings settings(u"Zelta"_s, u"recebimento"_s);
    return TextPrintTarget::fromSettings(settings, u"ticket"_s);
}

bool ImprimirTicketDetalhe(const TicketPesagem& pesagem) {
    TextPrintJob job(DestinoTicket(), jobName);
    return ImprimirTicketPesagem(job, pesagem, BuscaConfig(u"CALCULO_FATURAMENTO"_s).toString());
}

bool ReimprimirTicketPesagem(const QVariant& idPesagemGado) {
    return ImprimirTicketDetalhe(CarregarTicketPesagem(idPesagemGado));
}

bool ImprimirTicketEntrada(const QVariant& idPesagemGado, const QVariant& idRecebimentoGado) {
    // The configuration is read once and passed on, so the loading of the lots and the printing
    // work from the same layout value.
    const QString layout = BuscaConfig(u"LAYOUT_TICKET_BALANCAO_RECEB"_s).toString();
    const TicketRecebimento ticket =
        CarregarTicketRecebimento(idPesagemGado, idRecebimentoGado, layout == u"LAYOUT_B");
    TextPrintJob job(DestinoTicket(), jobName);
    return ImprimirTicketRecebimento(job, ticket, layout);
}

} // namespace zelta::receiving
