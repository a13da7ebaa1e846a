// The weighing tickets: the grid of every text, value, alignment and attribute, from data.
#include "receiving/Ticket.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

// TicketDbTest.cpp defines the same inline function. The two bodies must stay identical if both
// files are linked into one program, because of the one-definition rule.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zelta;
using namespace zelta::receiving;
using namespace Qt::StringLiterals;

namespace {

// expectCells compares whole attribute sets, so `bold` stands for bold and nothing else, and
// `none` fails on a cell with a stray attribute.
const TextAttributes none;
const TextAttributes bold = TextAttribute::Bold;
const TextAttributes cond = TextAttribute::Condensed;
const TextAttributes boldCond = TextAttribute::Bold | TextAttribute::Condensed;

QString sp(int n) {
    return QString(n, u' ');
}

// Needs no database: the ticket data is built by hand, the setup handler answers in place of a
// dialog, and the preview handler keeps the pages for inspection.
class TicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's locale is its own business: the module formats the Brazilian way anyway.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The setup passed in is left as it is, so a job keeps the target it was constructed with.
        // A test that sets accept to false plays the user who cancels.
        oldSetup = installTextPrintSetup([this](TextPrintSetup&) {
            ++setups;
            return accept;
        });
        // The pages are copied into the fixture, so they can be examined after the print call has
        // returned.
        oldPreview = installTextPrintPreview([this](const QList<TextPage>& p, int cpi, const QString&) {
            pages += p;
            previewCpi = cpi;
        });
    }
    void TearDown() override {
        installTextPrintSetup(oldSetup);
        installTextPrintPreview(oldPreview);
        QLocale::setDefault(QLocale::c());
    }

    // Checks text and attributes of every cell from `column`.
    static void expectCells(const TextPage& page, int line, int column, const QString& text,
                            TextAttributes a) {
        // The text is checked first as one piece, which gives a readable message; the loop below
        // then goes through the same cells one by one.
        EXPECT_EQ(page.text(line, column, int(text.size())), text) << "line " << line << " column " << column;
        for (int i = 0; i < text.size(); ++i) {
            // A cell never written reads as a blank too. The written flag tells it from a space
            // that the ticket printed on purpose, such as the one after Categoria.
            EXPECT_TRUE(page.cell(line, column + i).written) << "line " << line << " column " << column + i;
            EXPECT_EQ(page.cell(line, column + i).attributes, a)
                << "line " << line << " column " << column + i;
        }
    }
    // A line missing from the map is expected to be empty, since QMap::value returns an empty
    // string for it. Text printed on an unlisted line therefore fails the test.
    static void expectLines(const TextPage& page, const QMap<int, QString>& lines) {
        for (int l = 1; l <= page.lines(); ++l)
            EXPECT_EQ(page.lineText(l), lines.value(l)) << "line " << l;
    }

    // The observation has 200 characters but the ticket prints three lines of 52, that is 156, so
    // 44 are left over to show the cut. The running alphabet reveals a line that starts at the
    // wrong offset.
    static TicketPesagem pesagem() {
        TicketPesagem p;
        p.idPesagemGado = 1234.0;
        p.data = QDate(2026, 12, 15);
        p.placa = u"ABC1D23"_s;
        p.dataPesoBruto = QDateTime(QDate(2026, 12, 15), QTime(8, 30));
        p.pesoBruto = 45678;
        // Seconds of 7 here and 0 in the gross weighing check that both are printed with two
        // digits.
        p.dataTara = QDateTime(QDate(2026, 12, 15), QTime(10, 5, 7));
        p.tara = 12345.5;
        p.pesoLiquido = 33332.5;
        for (int i = 0; i < 200; ++i)
            p.observacao += QChar(u'A' + i % 26);
        p.balanceiro = u"joao"_s;
        return p;
    }
    // The lots are in neither pen nor weight order, so the printed order must be that of the list.
    // Pen 1234 brings in a thousands separator, and the totals are 20 + 15 + 1 = 36 and 9000.5 +
    // 7000 + 500.25 = 16500.75.
    static TicketRecebimento recebimento() {
        TicketRecebimento t;
        t.idPesagemGado = 1234.0;
        t.data = QDate(2026, 12, 15);
        t.placa = u"ABC1D23"_s;
        t.pesoBruto = 45678;
        t.tara = 12345.5;
        t.pesoLiquido = 33332.5;
        t.observacao = u"Chegou às 10h"_s;
        t.dataPesoBruto = u"15/12/2026"_s;
        t.horarioPesoBruto = u"08:30"_s;
        t.dataTara = u"15/12/2026"_s;
        t.horarioTara = u"10:05"_s;
        t.lotes = {{12, 20, 9000.5}, {3, 15, 7000}, {1234, 1, 500.25}};
        return t;
    }

    TextPrintSetupHandler oldSetup;
    TextPrintPreviewHandler oldPreview;
    // Answer of the setup handler. It must be changed before the print call, which asks for it.
    bool accept = true;
    // Number of times the setup was asked for, which shows that a cancelled print got as far as
    // asking.
    int setups = 0;
    QList<TextPage> pages;
    // Stays 0 until a preview is shown, so an expected pitch also proves that the handler ran.
    int previewCpi = 0;
};

} // namespace

TEST_F(TicketTest, Formats) {
    // Weights are padded on the left to ten characters: 1.234,50 has eight, so two spaces come
    // first. This keeps the decimal commas aligned in a column.
    EXPECT_EQ(PesoTicket(1234.5), u"  1.234,50"_s);
    EXPECT_EQ(PesoTicket(12345678.9), u"12.345.678,90"_s); // longer than 10: no spaces
    EXPECT_EQ(PesoTicket(0), u"      0,00"_s);
    // Quantities get the thousands separator but neither decimals nor padding.
    EXPECT_EQ(FormatarQuantidade(1234), u"1.234"_s);
    EXPECT_EQ(TextoTicket(QVariant()), QString());
    // An id held as a double prints as a whole number, without separator or decimals.
    EXPECT_EQ(TextoTicket(1234.0), u"1234"_s);
    EXPECT_EQ(TextoTicket(QDate(2026, 1, 2)), u"02/01/2026"_s);
    // A time of exactly midnight counts as no time and is left out, so a weighing at 00:00:00
    // shows its date alone.
    EXPECT_EQ(TextoTicket(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), u"02/01/2026"_s);
    EXPECT_EQ(TextoTicket(QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9))), u"02/01/2026 07:08:09"_s);
}

TEST_F(TicketTest, DetailTicketGrid) {
    TextPrintJob job;
    ASSERT_TRUE(ImprimirTicketPesagem(job, pesagem(), u"METODO_A"_s));
    ASSERT_EQ(pages.size(), 1);
    const TextPage& page = pages.first();
    EXPECT_EQ(page.lines(), 36);
    EXPECT_EQ(previewCpi, 17);
    const QString rule(54, u'_');
    const QString obs = pesagem().observacao;
    // The gaps follow from fixed columns: "  Pesagem 1234" ends at column 14, so ten spaces bring
    // Data to column 25. The line of Categoria ends in two blanks, one the gap at column 10 and
    // one a printed space at column 11.
    expectLines(page, {
                          {12, u"  Pesagem 1234"_s + sp(10) + u"Data  15/12/2026"_s},
                          {13, u"Categoria  "_s},
                          {14, u"    Placa ABC1D23"_s},
                          {15, rule},
                          {16, sp(19) + u"Data    Hora      Peso"_s},
                          {17, rule},
                          {18, u"Peso Bruto  15/12/2026 08:30:00   45.678,00 Kg"_s},
                          {20, u"      Tara  15/12/2026 10:05:07   12.345,50 Kg"_s},
                          {21, rule},
                          {22, u"Liquido"_s + sp(26) + u" 33.332,50 Kg"_s},
                          {26, obs.mid(0, 52)},
                          {27, obs.mid(52, 52)},
                          {28, obs.mid(104, 52)}, // characters past 156 are not printed
                          {31, sp(11) + u"joao"_s},
                      });
    // The first entry names std::tuple so that the element type of the list can be deduced; the
    // others are bare braces converted to it. These are the fixed labels, bold under both methods
    // tested.
    for (auto [line, column, text] : {std::tuple{12, 1, u"  Pesagem"_s},
                                      {12, 25, u"Data"_s},
                                      {13, 1, u"Categoria"_s},
                                      {14, 1, u"    Placa"_s},
                                      {16, 20, u"Data"_s},
                                      {16, 28, u"Hora"_s},
                                      {16, 38, u"Peso"_s},
                                      {18, 1, u"Peso Bruto"_s},
                                      {18, 45, u"Kg"_s},
                                      {20, 1, u"      Tara"_s},
                                      {20, 45, u"Kg"_s},
                                      {22, 1, u"Liquido"_s},
                                      {22, 45, u"Kg"_s}})
        expectCells(page, line, column, text, bold);
    expectCells(page, 15, 1, rule, none);
    expectCells(page, 13, 11, u" "_s, none);
    // With METODO_A the net weight is plain like the other values; with METODO_C it is bold.
    expectCells(page, 22, 34, u" 33.332,50"_s, none);
    expectCells(page, 31, 12, u"joao"_s, none);
}

TEST_F(TicketTest, DetailTicketMetodoCCondensesValuesWithBoldNetWeight) {
    TextPrintJob job;
    TicketPesagem p = pesagem();
    // A shorter weight puts two padding spaces in the field, so the test also covers the
    // attributes of the padding.
    p.pesoLiquido = 1234.5;
    ASSERT_TRUE(ImprimirTicketPesagem(job, p, u"METODO_C"_s));
    const TextPage& page = pages.first();
    expectCells(page, 22, 34, u"  1.234,50"_s, boldCond);
    expectCells(page, 12, 11, u"1234"_s, cond);
    expectCells(page, 12, 31, u"15/12/2026"_s, cond);
    // Even the single space printed for the category carries the attributes of a value.
    expectCells(page, 13, 11, u" "_s, cond);
    expectCells(page, 14, 11, u"ABC1D23"_s, cond);
    expectCells(page, 18, 13, u"15/12/2026 08:30:00"_s, cond);
    expectCells(page, 18, 34, u" 45.678,00"_s, cond);
    expectCells(page, 20, 34, u" 12.345,50"_s, cond);
    expectCells(page, 26, 1, p.observacao.left(52), cond);
    expectCells(page, 31, 12, u"joao"_s, cond);
    expectCells(page, 12, 1, u"  Pesagem"_s, bold); // the fixed texts keep their own attributes
}

TEST_F(TicketTest, CancelledSetupPrintsNothing) {
    accept = false;
    TextPrintJob job;
    EXPECT_FALSE(ImprimirTicketPesagem(job, pesagem(), QString()));
    EXPECT_FALSE(ImprimirTicketRecebimento(job, recebimento(), u"LAYOUT_A"_s));
    // The refusal of the first ticket is not remembered: the second one asks again.
    EXPECT_EQ(setups, 2);
    EXPECT_TRUE(pages.isEmpty());
}

// This layout prints no lot weighings. The data has three lots, yet expectLines demands that the
// lines after the observation be empty.
TEST_F(TicketTest, EntryTicketLayoutA) {
    TextPrintJob job;
    ASSERT_TRUE(ImprimirTicketRecebimento(job, recebimento(), u"LAYOUT_A"_s));
    ASSERT_EQ(pages.size(), 1);
    const TextPage& page = pages.first();
    EXPECT_EQ(page.lines(), 25);
    EXPECT_EQ(page.columns(), 80);
    EXPECT_EQ(previewCpi, 10);
    // The first rule has 75 characters and the other two 76, so they are spelled out separately.
    // The weight fills columns 35 to 44 and Kg follows at 45 without a gap, unlike on the detail
    // ticket, where the weight starts one column earlier.
    expectLines(page, {
                          {5, u"  Pesagem  1234"_s + sp(9) + u"Data   15/12/2026"_s},
                          {6, u"Categoria   "_s},
                          {7, u"    Placa  ABC1D23"_s},
                          {8, QString(75, u'_')},
                          {9, sp(9) + u"Data  Hora"_s + sp(16) + u"Peso"_s},
                          {10, QString(76, u'_')},
                          {11, u"Peso Bruto    15/12/2026 08:30     45.678,00Kg"_s},
                          {13, u"      Tara    15/12/2026 10:05     12.345,50Kg"_s},
                          {14, QString(76, u'_')},
                          {15, u"Liquido"_s + sp(27) + u" 33.332,50Kg"_s},
                          {19, u"Chegou às 10h"_s},
                      });
    // Labels and the net weight are bold and condensed. The remaining texts, checked in the next
    // loop, are condensed alone, so nothing on this ticket is in the plain pitch.
    for (auto [line, column, text] : {std::tuple{5, 1, u"  Pesagem"_s},
                                      {5, 25, u"Data"_s},
                                      {6, 1, u"Categoria"_s},
                                      {7, 1, u"    Placa"_s},
                                      {9, 10, u"Data"_s},
                                      {9, 16, u"Hora"_s},
                                      {9, 36, u"Peso"_s},
                                      {11, 1, u"Peso Bruto"_s},
                                      {11, 45, u"Kg"_s},
                                      {13, 1, u"      Tara"_s},
                                      {13, 45, u"Kg"_s},
                                      {15, 1, u"Liquido"_s},
                                      {15, 45, u"Kg"_s},
                                      {15, 35, u" 33.332,50"_s}})
        expectCells(page, line, column, text, boldCond);
    for (auto [line, column, text] : {std::tuple{8, 1, QString(75, u'_')},
                                      {10, 1, QString(76, u'_')},
                                      {5, 12, u"1234"_s},
                                      {5, 32, u"15/12/2026"_s},
                                      {6, 12, u" "_s},
                                      {7, 12, u"ABC1D23"_s},
                                      {11, 15, u"15/12/2026 08:30"_s},
                                      {11, 35, u" 45.678,00"_s},
                                      {13, 15, u"15/12/2026 10:05"_s},
                                      {13, 35, u" 12.345,50"_s},
                                      {19, 1, u"Chegou às 10h"_s}})
        expectCells(page, line, column, text, cond);
}

TEST_F(TicketTest, EntryTicketLayoutBWithLotWeighings) {
    TextPrintJob job;
    ASSERT_TRUE(ImprimirTicketRecebimento(job, recebimento(), u"LAYOUT_B"_s));
    ASSERT_EQ(pages.size(), 1);
    const TextPage& page = pages.first();
    EXPECT_EQ(page.columns(), 40);
    EXPECT_EQ(page.lines(), 32); // the nine blank lines after the totals end on the last line
    const QString rule(40, u'-');
    expectLines(page, {
                          {4, rule},
                          {5, u"   Pesagem: 1234"_s + sp(8) + u"Data: 15/12/2026"_s},
                          {6, sp(24) + u"Hora:"_s + sp(6) + u"10:05"_s},
                          {7, rule},
                          {8, u"     Placa: ABC1D23"_s},
                          {9, rule},
                          {11, u"Peso Bruto:"_s + sp(20) + u"45.678,00"_s},
                          {12, u"      Tara:"_s + sp(20) + u"12.345,50"_s},
                          {13, sp(28) + QString(12, u'-')},
                          {14, u"   Liquido:"_s + sp(20) + u"33.332,50"_s},
                          {15, rule},
                          {17, u"   Local     Quantidade     Peso Liquido"_s},
                          {18, rule},
                          {19, sp(6) + u"12"_s + sp(13) + u"20"_s + sp(9) + u"9.000,50"_s},
                          {20, sp(7) + u"3"_s + sp(13) + u"15"_s + sp(9) + u"7.000,00"_s},
                          {21, sp(3) + u"1.234"_s + sp(14) + u"1"_s + sp(11) + u"500,25"_s},
                          {22, sp(13) + QString(10, u'-') + sp(5) + QString(12, u'-')},
                          {23, sp(21) + u"36"_s + sp(8) + u"16.500,75"_s},
                      });
    // Besides the labels, the figures that sum up the ticket are bold: the net weight and both
    // totals.
    for (auto [line, column, text] : {std::tuple{5, 4, u"Pesagem:"_s},
                                      {5, 25, u"Data:"_s},
                                      {6, 25, u"Hora:"_s},
                                      {8, 6, u"Placa:"_s},
                                      {11, 1, u"Peso Bruto:"_s},
                                      {12, 7, u"Tara:"_s},
                                      {14, 4, u"Liquido:"_s},
                                      {14, 32, u"33.332,50"_s},
                                      {17, 4, u"Local"_s},
                                      {17, 14, u"Quantidade"_s},
                                      {17, 29, u"Peso Liquido"_s},
                                      {23, 22, u"36"_s},
                                      {23, 32, u"16.500,75"_s}})
        expectCells(page, line, column, text, bold);
    // Gross weight, single lots, dates and rules stay plain, so the bold figures stand out.
    for (auto [line, column, text] : {std::tuple{4, 1, rule},
                                      {5, 13, u"1234"_s},
                                      {5, 31, u"15/12/2026"_s},
                                      {6, 36, u"10:05"_s},
                                      {13, 29, QString(12, u'-')},
                                      {11, 32, u"45.678,00"_s},
                                      {19, 7, u"12"_s},
                                      {21, 35, u"500,25"_s},
                                      {22, 14, QString(10, u'-')}})
        expectCells(page, line, column, text, none);
}

TEST_F(TicketTest, EntryTicketLayoutBVariants) {
    const struct {
        const char16_t* layout;
        // Whether the lots are kept in the data, not whether they are printed: the first two cases
        // have lots and still end at the net weight.
        bool lotes;
        // Without lots on LAYOUT_B the form ends nine lines after the net weight: 14 + 9 = 23. The
        // other two cases have the 25 lines of the default form.
        int lines;
        int columns;
    } cases[] = {
        {u"", true, 25, 80},         // empty layout: layout B on the default width, no lot weighings
        {u"LAYOUT_X", true, 25, 80}, // any other value likewise
        {u"LAYOUT_B", false, 23, 40},
    };
    for (const auto& c : cases) {
        // The fixture appends pages, so without this the second case would look at the ticket of
        // the first.
        pages.clear();
        TicketRecebimento t = recebimento();
        if (!c.lotes)
            t.lotes.clear();
        TextPrintJob job;
        ASSERT_TRUE(ImprimirTicketRecebimento(job, t, QString::fromUtf16(c.layout)));
        ASSERT_EQ(pages.size(), 1);
        const TextPage& page = pages.first();
        EXPECT_EQ(page.lines(), c.lines) << QString::fromUtf16(c.layout).toStdString();
        EXPECT_EQ(page.columns(), c.columns);
        // The last written line is the net weight in all three cases, which shows that neither
        // lots nor totals were printed; the lines after it are paper feed.
        EXPECT_EQ(page.lastLine(), 14);
        EXPECT_EQ(page.lineText(14), u"   Liquido:"_s + sp(20) + u"33.332,50"_s);
    }
}

TEST_F(TicketTest, EntryTicketLayoutBOnA40ColumnRollLosesNoCharacterAndFeedsPastTheTearBar) {
    QTemporaryDir dir;
    TextPrintTarget target = TextPrintTarget::parse(u"file:"_s + dir.filePath(u"roll.prn"_s));
    // The model is set before the job is constructed from the target, so the job starts out with
    // it.
    target.model = u"BEMATECH MP-20"_s;
    TextPrintJob job(target);
    ASSERT_TRUE(ImprimirTicketRecebimento(job, recebimento(), u"LAYOUT_B"_s));
    // The job is still in scope here, so the file must be complete when the print call returns,
    // not when the job is destroyed.
    QFile file(dir.filePath(u"roll.prn"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The escape byte stands in a literal of its own before E and F because both are hexadecimal
    // digits: written together they would be read as part of the \x escape. The @ is no such digit
    // and needs no split.
    const auto plain = [](QByteArray line) {
        // Without the bold switches and the carriage return.
        return line
            .replace("\x1b"
                     "E",
                     "")
            .replace("\x1b"
                     "F",
                     "")
            .replace("\x1b@", "")
            .replace("\r", "");
    };
    ASSERT_EQ(lines.size(), 33); // 32 lines of the form, each ended by a line feed
    EXPECT_EQ(plain(lines.at(4)), QByteArray("   Pesagem: 1234        Data: 15/12/2026"));
    EXPECT_EQ(plain(lines.at(5)), QByteArray("                        Hora:      10:05"));
    EXPECT_EQ(plain(lines.at(13)), QByteArray("   Liquido:                    33.332,50"));
    EXPECT_EQ(plain(lines.at(16)), QByteArray("   Local     Quantidade     Peso Liquido"));
    // The limit is counted in bytes. That equals characters here because the texts of this layout
    // are plain ASCII; the accented observation is not printed on it.
    for (const QByteArray& line : lines)
        EXPECT_LE(plain(line).size(), 40) << line.toStdString();
    // The lines after the totals are sent, blank, to carry the ticket past the tear bar.
    for (int l = 23; l < 32; ++l)
        EXPECT_EQ(plain(lines.at(l)), QByteArray()) << "line " << l + 1;
    // Compared without stripping anything: after the last line feed there is no further byte, so
    // this printer gets no form feed.
    EXPECT_EQ(lines.last(), QByteArray());
}

// A default-constructed ticket, such as a failed lookup yields, still prints the form. Null id and
// dates leave their places blank, weights print as 0,00, and with no lots the form has 23 lines.
TEST_F(TicketTest, EntryTicketWithoutWeighing) {
    TextPrintJob job;
    ASSERT_TRUE(ImprimirTicketRecebimento(job, TicketRecebimento(), u"LAYOUT_B"_s));
    const TextPage& page = pages.first();
    EXPECT_EQ(page.lineText(5), u"   Pesagem:"_s + sp(13) + u"Data:"_s);
    EXPECT_EQ(page.lineText(8), u"     Placa:"_s);
    EXPECT_EQ(page.lineText(11), u"Peso Bruto:"_s + sp(25) + u"0,00"_s);
    EXPECT_EQ(page.lineText(14), u"   Liquido:"_s + sp(25) + u"0,00"_s);
    EXPECT_EQ(page.lines(), 23);
}

// The braces end the life of each job before the next target is tried.
TEST_F(TicketTest, EntryTicketAsEscPAndPdf) {
    QTemporaryDir dir;
    {
        TextPrintJob job(TextPrintTarget::parse(u"file:"_s + dir.filePath(u"t.prn"_s)));
        ASSERT_TRUE(ImprimirTicketRecebimento(job, recebimento(), u"LAYOUT_B"_s));
        QFile file(dir.filePath(u"t.prn"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // What reaches the file must be byte for byte what renderEscP makes of the job's own pages
        // at 10 characters per inch.
        EXPECT_EQ(raw, renderEscP(job.pages(), {10, TextPrinterMode::EpsonMatrix}));
        // The ESC/P prologue resets the printer, sets the line spacing, cancels condensed print,
        // selects 10 cpi and sets the form length to 0x20 = 32 lines, the length of this ticket.
        // The final carriage return and line feed are the empty first line. The length 12 limits
        // the comparison to these bytes.
        EXPECT_TRUE(raw.startsWith(QByteArray("\x1b@\x1b"
                                              "2\x12\x1bP\x1b"
                                              "C\x20\r\n",
                                              12)));
        // The nine blank lines after the totals are fed before the form feed.
        EXPECT_TRUE(raw.endsWith(QByteArray(QByteArray("16.500,75\r\n") + QByteArray("\r\n").repeated(8) + "\r\x0c")));
    }
    {
        const QString path = dir.filePath(u"t.pdf"_s);
        TextPrintJob job(TextPrintTarget::parse(u"pdf:"_s + path));
        ASSERT_TRUE(ImprimirTicketPesagem(job, pesagem(), u"METODO_C"_s));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        // A page object is told from the page tree node /Type /Pages by the character after the
        // name. Each count covers one possible separator, and their sum is the number of pages.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page/") + pdf.count("/Type /Page ") +
                      pdf.count("/Type /Page>") + pdf.count("/Type /Page\r"),
                  1);
    }
}
