// The text-page engine: the grid, the ESC/P stream, the PDF, the targets and the job.
#include "framework/TextPrint.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <initializer_list>

// Readable failures for QString.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zelta;
using namespace Qt::StringLiterals;

namespace {

// The enumerators wrapped as flag sets, so that they have the same type as the attributes read
// back from a cell.
const TextAttributes bold = TextAttribute::Bold;
const TextAttributes condensed = TextAttribute::Condensed;

// Spells out control codes as numbers, so bytes({27, 64}) is the two bytes ESC and '@'. Each value
// is cut to one char, so keep them between 0 and 255.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

int pdfPageCount(const QByteArray& pdf) {
    // The page tree node reads "/Type /Pages", so a plain search for "/Type /Page" would count it
    // too. Asking for the character that ends the name leaves the single pages.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
               pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

// Answers the printer setup and captures the preview for the lifetime of the object.
struct Seams {
    // The setup handler returns this flag; set it to false before setup() to play the user who
    // cancels.
    bool accept = true;
    int setups = 0;
    QList<TextPage> previewed;
    TextPrintSetupHandler oldSetup;
    TextPrintPreviewHandler oldPreview;
    Seams() {
        // Both handlers capture this, so the object has to stay where it was built for as long as
        // they are installed.
        oldSetup = installTextPrintSetup([this](TextPrintSetup&) {
            ++setups;
            return accept;
        });
        oldPreview = installTextPrintPreview(
            [this](const QList<TextPage>& pages, int, const QString&) { previewed += pages; });
    }
    // Puts back what was installed before, even when a failed ASSERT leaves the test early, so no
    // later test calls into a dead object.
    ~Seams() {
        installTextPrintSetup(oldSetup);
        installTextPrintPreview(oldPreview);
    }
};

} // namespace

TEST(TextPage, PlacesTextLeftAndRightWithAttributes) {
    TextPage page(5, 20);
    page.print(2, 3, u"abc"_s, bold);
    // With right alignment the column names the last character: x lands in 8, y in 9 and z in 10.
    page.print(2, 10, u"xyz"_s, condensed, TextAlign::Right); // ends at column 10
    page.print(3, 1, u"long"_s);
    // Columns 3 and 4 are replaced and 1 and 2 keep their text, so "long" becomes "loNG".
    page.print(3, 3, u"NG"_s); // overwrites

    EXPECT_EQ(page.lineText(2), u"  abc  xyz"_s);
    EXPECT_EQ(page.cell(2, 3).attributes, bold);
    EXPECT_EQ(page.cell(2, 8).ch, u'x');
    EXPECT_EQ(page.cell(2, 8).attributes, condensed);
    // lineText() shows a blank in column 6, but the cell still counts as unwritten; that is how a
    // gap differs from a printed space.
    EXPECT_FALSE(page.cell(2, 6).written);
    EXPECT_EQ(page.lineText(3), u"loNG"_s);
    EXPECT_EQ(page.lastLine(), 3);
    EXPECT_EQ(page.lastColumn(2), 10);
}

TEST(TextPage, ClipsOutsideThePageButLetsTextRunPastTheNominalWidth) {
    TextPage page(3, 10);
    page.print(0, 1, u"no"_s);
    page.print(4, 1, u"no"_s);
    // "abc" ending at column 2 would need columns 0 to 2; the 'a' is lost and "bc" stays in 1 and
    // 2.
    page.print(1, 2, u"abc"_s, {}, TextAlign::Right); // would start at column 0
    page.print(2, 9, u"12345"_s);                     // past the 10-column form, as on the carriage
    // The tab and the line break each take one cell as a blank, so the text cannot move to another
    // line or column stop.
    page.print(3, 1, u"a\tb\nc"_s);
    // maxColumns is the hard limit, unlike the nominal width: x fits in the last column and y is
    // dropped.
    page.print(3, TextPage::maxColumns, u"xy"_s);

    EXPECT_EQ(page.lineText(1), u"bc"_s);
    EXPECT_EQ(page.lineText(2), u"        12345"_s);
    // Read as a slice because the line also holds the x at maxColumns, which would make lineText()
    // very long.
    EXPECT_EQ(page.text(3, 1, 5), u"a b c"_s);
    EXPECT_EQ(page.lastColumn(3), TextPage::maxColumns);
    EXPECT_EQ(page.lastLine(), 3);
}

TEST(TextPage, AttributesInForceFollowTheWrittenCells) {
    TextPage page(2, 20);
    page.print(1, 3, u"ab"_s, condensed); // leading blanks take the first cell's attributes
    page.print(1, 8, u"c"_s, bold);       // the gap keeps the previous cell's
    const QList<TextAttributes> a = page.attributesInForce(1);
    // One entry for each column up to the last written one, so index 0 is column 1 and index 7 is
    // the "c" in column 8.
    ASSERT_EQ(a.size(), 8);
    EXPECT_EQ(a[0], condensed);
    EXPECT_EQ(a[1], condensed);
    EXPECT_EQ(a[4], condensed);
    EXPECT_EQ(a[6], condensed);
    EXPECT_EQ(a[7], bold);
    // A line with nothing written gives an empty list, not a list of default attributes.
    EXPECT_TRUE(page.attributesInForce(2).isEmpty());
}

TEST(TextPrint, EscPBytesOfASmallPage) {
    TextPage page(3, 10);
    page.print(1, 1, u"Ab"_s, bold);
    page.print(1, 5, u"é"_s, condensed);
    // Ends at column 4, so x is in 3 and two blanks come before it in the stream.
    page.print(3, 4, u"xy"_s, {}, TextAlign::Right);

    // The last written line ends in a carriage return alone, since the form feed that follows
    // moves the paper. Attribute changes are sent just before the first character that needs them,
    // and blanks in a gap go out in the style already in force.
    const QByteArray expected = bytes({27, 64, 27, 50, 18, 27, 80, 27, 67, 3}) // init, 1/6", 10 cpi, 3 lines
                                + bytes({27, 69}) + "Ab  "                     // bold on; gap stays bold
                                + bytes({27, 80, 15, 27, 70}) + "e\r\n"        // 17 cpi, bold off
                                + "\r\n"                                       // blank line 2
                                + bytes({18, 27, 80}) + "  xy\r" // 10 cpi before the leading blanks
                                + bytes({12});                   // form feed
    EXPECT_EQ(renderEscP({page}, {10, TextPrinterMode::EpsonMatrix}), expected);
}

TEST(TextPrint, EscPDefaultPitchPageLengthPerPageAndRollPrinters) {
    // The first two pages differ in length and the third repeats the second's, which shows when
    // the length command is sent: 2 for the first page, 4 for the second, nothing for the third.
    // The blank page still costs a form feed, hence the two in a row at the end.
    TextPage a(2, 10), b(4, 10), blank(4, 10);
    a.print(1, 1, u"x"_s, condensed);
    b.print(2, 1, u"y"_s);
    // 17 cpi default: condensed cells need no switch; a page of another length sets it again.
    EXPECT_EQ(renderEscP({a, b, blank}, {17, TextPrinterMode::EpsonMatrix}),
              bytes({27, 64, 27, 50, 27, 80, 15, 27, 67, 2}) + "x\r" + bytes({12, 27, 67, 4}) + "\r\ny\r" +
                  bytes({12, 12}));

    // Roll mode stops at 40 characters, so 10 of the 50 are lost. Its stream has no line spacing,
    // pitch or page length commands, and it ends with a line feed instead of a form feed.
    TextPage wide(1, 80);
    wide.print(1, 1, QString(50, u'a'), bold);
    EXPECT_EQ(renderEscP({wide}, {10, TextPrinterMode::Roll40}),
              bytes({27, 64, 27, 69}) + QByteArray(40, 'a') + "\r\n");
}

TEST(TextPrint, TransliteratesAccents) {
    // Each character gives exactly one byte, so columns stay aligned: ß becomes a single s, and a
    // character with no plain equivalent becomes a question mark.
    EXPECT_EQ(transliterate(u"Líquido Ação ÇÃO Nº ü ß €"_s), QByteArray("Liquido Acao CAO No u s ?"));
}

TEST(TextPrint, PrinterModesByName) {
    // The rows worth watching are those where a brand alone does not decide: "EPSON STYLUS C45" is
    // graphic while other EPSON names are matrix, and "HP_LaserJet_1020" is graphic while "PCL" is
    // Hp. A name such as "ticket", with no model in it, gives EpsonMatrix.
    const struct {
        const char16_t* name;
        TextPrinterMode mode;
    } cases[] = {
        {u"EPSON", TextPrinterMode::EpsonMatrix},         {u"Epson LX-300+", TextPrinterMode::EpsonMatrix},
        {u"EPSON_FX-2170", TextPrinterMode::EpsonMatrix}, {u"okidata", TextPrinterMode::EpsonMatrix},
        {u"Genérico", TextPrinterMode::EpsonMatrix},      {u"HP_LaserJet_1020", TextPrinterMode::Graphic},
        {u"EPSON STYLUS C45", TextPrinterMode::Graphic},  {u"Gráfico", TextPrinterMode::Graphic},
        {u"Zebra EPL", TextPrinterMode::Graphic},         {u"PCL", TextPrinterMode::Hp},
        {u"RIMA XT-180", TextPrinterMode::Rima},          {u"Emilia", TextPrinterMode::Rima},
        {u"BEMATECH MP-4200", TextPrinterMode::Roll40},   {u"Daruma", TextPrinterMode::Roll40},
        {u"ticket", TextPrinterMode::EpsonMatrix},        {u"EPSONLX", TextPrinterMode::EpsonMatrix},
    };
    // The name is added to the failure text because the loop reports the same source line for
    // every row.
    for (const auto& c : cases)
        EXPECT_EQ(printerModeForName(QString::fromUtf16(c.name)), c.mode)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(TextPrint, TargetsFromText) {
    using Kind = TextPrintTarget::Kind;
    // A null string is a valid target and means the preview, so a station with nothing configured
    // still works.
    EXPECT_EQ(TextPrintTarget::parse(QString()).kind, Kind::Preview);
    EXPECT_EQ(TextPrintTarget::parse(u"preview"_s).kind, Kind::Preview);
    const TextPrintTarget pdf = TextPrintTarget::parse(u"pdf:/tmp/t.pdf"_s);
    EXPECT_EQ(pdf.kind, Kind::Pdf);
    EXPECT_EQ(pdf.where, u"/tmp/t.pdf"_s);
    const TextPrintTarget socket = TextPrintTarget::parse(u"socket:printer.local:9101"_s);
    EXPECT_EQ(socket.kind, Kind::Socket);
    EXPECT_EQ(socket.where, u"printer.local"_s);
    EXPECT_EQ(socket.port, 9101);
    // Without a port the socket target takes 9100.
    EXPECT_EQ(TextPrintTarget::parse(u"socket:10.0.0.5"_s).port, 9100);
    // The brackets keep the colons of an IPv6 address apart from the port. They are removed from
    // where, and toString() has to put them back, as the round trip below checks.
    EXPECT_EQ(TextPrintTarget::parse(u"socket:[::1]:9100"_s).where, u"::1"_s);
    // A queue has no stated model here, so its mode comes from the queue name; a device path gives
    // EpsonMatrix.
    EXPECT_EQ(TextPrintTarget::parse(u"queue:EPSON_LX-300"_s).mode(), TextPrinterMode::EpsonMatrix);
    EXPECT_EQ(TextPrintTarget::parse(u"queue:HP_LaserJet"_s).mode(), TextPrinterMode::Graphic);
    EXPECT_EQ(TextPrintTarget::parse(u"device:/dev/usb/lp0"_s).mode(), TextPrinterMode::EpsonMatrix);
    for (const QString& s : {u"socket:[::1]:9100"_s, u"file:/tmp/x"_s, u"queue:lx"_s, u"printer:HP"_s})
        EXPECT_EQ(TextPrintTarget::parse(s).toString(), s);
    // In turn: no known word, an empty path, an unknown kind, port 0, a port that is not a number,
    // and an empty host.
    for (const QString& bad :
         {u"lpt1"_s, u"pdf:"_s, u"fax:123"_s, u"socket:host:0"_s, u"socket:host:x"_s, u"socket::9100"_s})
        EXPECT_THROW(TextPrintTarget::parse(bad), Error) << bad.toStdString();

    QTemporaryDir dir;
    // An ini file in the temporary folder keeps the test away from the user's own settings.
    QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
    EXPECT_EQ(TextPrintTarget::fromSettings(settings, u"ticket"_s).kind, Kind::Preview);
    settings.setValue(u"ticket/target"_s, u"device:/dev/usb/lp0"_s);
    // The stored model decides the mode: the same device path without one gave EpsonMatrix above,
    // and with BEMATECH it gives Roll40.
    settings.setValue(u"ticket/model"_s, u"BEMATECH"_s);
    const TextPrintTarget t = TextPrintTarget::fromSettings(settings, u"ticket"_s);
    EXPECT_EQ(t.kind, Kind::Device);
    EXPECT_EQ(t.mode(), TextPrinterMode::Roll40);
}

TEST(TextPrintJob, NewPageHandlerRunsOnEveryPageAndPageSizeIsPerJob) {
    Seams seams;
    TextPrintJob job;
    job.setPageLength(10);
    job.setPageWidth(40);
    int calls = 0;
    // Prints through the job it is handed, so the header goes on the page that has just been
    // started.
    job.setNewPageHandler([&](TextPrintJob& j) {
        ++calls;
        j.print(1, 1, u"HEADER"_s, bold);
    });
    job.open();
    ASSERT_TRUE(job.setup());
    job.print(2, 1, u"one"_s);
    job.newPage();
    job.print(2, 1, u"two"_s);
    // The pages reach the preview handler on close(), which is why the checks come after it.
    job.close();

    // One call for the first page and one for newPage(): the first page gets its header without an
    // explicit request.
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(seams.previewed.size(), 2);
    EXPECT_EQ(seams.previewed[1].lineText(1), u"HEADER"_s);
    EXPECT_EQ(seams.previewed[1].lineText(2), u"two"_s);
    EXPECT_EQ(seams.previewed[0].lines(), 10);
    EXPECT_EQ(seams.previewed[0].columns(), 40);
}

TEST(TextPrintJob, CancelledSetupPrintsNothing) {
    Seams seams;
    seams.accept = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.prn"_s);
    TextPrintJob job(TextPrintTarget::parse(u"file:"_s + path));
    job.open();
    // Printing before setup() is allowed; a refusal must discard this text as well as what is
    // printed afterwards.
    job.print(1, 1, u"x"_s);
    EXPECT_FALSE(job.setup());
    job.print(1, 1, u"y"_s);
    job.close();
    // close() must not ask again after the refusal, so the handler has run just once.
    EXPECT_EQ(seams.setups, 1);
    EXPECT_TRUE(job.cancelled());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TextPrintJob, RawFileGetsTheEscPStreamWithCopies) {
    Seams seams;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.prn"_s);
    TextPrintJob job(TextPrintTarget::parse(u"file:"_s + path));
    // Replaces the handler that Seams installed. Seams has to be created first: its destructor
    // then restores the handler from before the test, not this one.
    installTextPrintSetup([](TextPrintSetup& s) {
        s.copies = 2;
        return true;
    });
    job.setPageLength(2);
    job.open();
    ASSERT_TRUE(job.setup());
    job.print(1, 1, u"Olá"_s);
    job.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Copies repeat the page and its form feed inside one stream; the initialisation is sent once.
    EXPECT_EQ(file.readAll(),
              bytes({27, 64, 27, 50, 18, 27, 80, 27, 67, 2}) + "Ola\r" + bytes({12}) + "Ola\r" + bytes({12}));
}

TEST(TextPrintJob, PdfHasOnePagePerTextPage) {
    Seams seams;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.pdf"_s);
    TextPrintJob job(TextPrintTarget::parse(u"pdf:"_s + path));
    job.setPageLength(12);
    job.open();
    ASSERT_TRUE(job.setup());
    job.print(1, 1, u"Página 1"_s, bold);
    job.newPage();
    job.print(3, 70, u"x"_s, condensed);
    job.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), 2);
}

TEST(TextPrintJob, FailedDeliveryThrows) {
    Seams seams;
    // Parsing does not look at the folder and setup() succeeds too; the missing folder is noticed
    // when close() delivers.
    TextPrintJob job(TextPrintTarget::parse(u"file:/nonexistent-folder/x/out.prn"_s));
    job.open();
    ASSERT_TRUE(job.setup());
    job.print(1, 1, u"x"_s);
    EXPECT_THROW(job.close(), Error);
    // The job counts as closed even though delivery threw.
    EXPECT_FALSE(job.isOpen());
}

TEST(TextPrintRaw, SocketSendsTheBytes) {
    QTcpServer server;
    // No port is given, so the system picks a free one, which serverPort() reports for the target
    // below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TextPrintTarget target = TextPrintTarget::parse(u"socket:127.0.0.1:%1"_s.arg(server.serverPort()));
    const QByteArray payload = bytes({27, 64}) + QByteArray(100000, 'x');
    // Sender and receiver share this thread, so sendRaw() has to finish before the connection is
    // accepted; until then the system holds both the connection and the bytes.
    sendRaw(target, payload);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray got;
    // The payload arrives in pieces. Bytes already received are checked first, because
    // waitForReadyRead() waits for new ones; five seconds of silence end the loop and the
    // comparison then fails.
    while (got.size() < payload.size() && (peer->bytesAvailable() > 0 || peer->waitForReadyRead(5000)))
        got += peer->readAll();
    EXPECT_EQ(got, payload);

    server.close();
    // Nobody listens on the port any more, so the refused connection must come out as an Error.
    EXPECT_THROW(sendRaw(target, payload), Error);
}

TEST(TextPrintRaw, QueueRunsLpWithArgumentsNotAShell) {
    QTemporaryDir dir;
    const QString log = dir.filePath(u"lp.log"_s);
    QFile script(dir.filePath(u"lp"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done > '%1'\ncat >> '%1'\n"
                       "[ \"$1\" = \"-dfail\" ] && { echo 'lp: no such queue' >&2; exit 1; }\nexit 0\n")
            .arg(log)
            .toUtf8());
    // Closed before it is run: this flushes the text, and Linux will not execute a file that is
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front so that this lp is found first; the old path stays behind it
    // because the script itself needs cat.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);

    sendRaw(TextPrintTarget::parse(u"queue:EPSON_LX-300"_s), "DATA");
    QFile out(log);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Each argument arrives whole on its own line and the payload comes through standard input.
    EXPECT_EQ(out.readAll(), QByteArray("arg:-dEPSON_LX-300\narg:-o\narg:raw\nDATA"));

    EXPECT_THROW(sendRaw(TextPrintTarget::parse(u"queue:fail"_s), "DATA"), Error);
    // The script would exit with 0 for these names, so the Error has to come from a check of the
    // name itself. A leading dash, a blank and a slash are refused.
    for (const QString& bad : {u"queue:-oevil"_s, u"queue:a b"_s, u"queue:a;rm"_s.replace(u';', u'/')})
        EXPECT_THROW(sendRaw(TextPrintTarget::parse(bad), "DATA"), Error) << bad.toStdString();
    // The environment belongs to the whole process, so later tests would otherwise still find the
    // script.
    qputenv("PATH", oldPath);
}

TEST(TextPrintJob, PreviewShowsTheSystemPreviewAndPrintsNothingWhenClosed) {
    installTextPrintSetup([](TextPrintSetup&) { return true; });
    bool shown = false;
    // Armed beforehand because close() blocks while the dialog is open; the timer fires inside the
    // dialog's own event loop. If no preview is active by then, shown stays false and the test
    // fails.
    QTimer::singleShot(200, [&] {
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    TextPrintJob job; // "preview"
    job.setPageLength(5);
    job.open();
    ASSERT_TRUE(job.setup());
    job.print(1, 1, u"x"_s, bold);
    job.close();
    // No Seams object restores the handler here, so the accepting one is replaced by hand.
    installTextPrintSetup({});
    EXPECT_TRUE(shown);
}
