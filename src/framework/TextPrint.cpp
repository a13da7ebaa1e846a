/*
 * Turns text pages into printed output. A TextPrintTarget says where they go, and its mode decides
 * between ESC/P bytes and drawn graphics. TextPrintJob gathers pages after open, setup may change
 * the target and the copies or cancel, and close delivers. Delivery shows a preview, writes a PDF,
 * paints on a system printer, or sends bytes from a worker thread while the caller waits with a
 * deadline. Failures travel as Error exceptions. The setup and preview steps can be replaced by
 * installed handlers, which are shared by the whole process.
 */
#include "framework/TextPrint.h"

#include "core/Errors.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace zelta {

// ---------------------------------------------------------------------------------------------
// Printer models

TextPrinterMode printerModeForName(const QString& name) {
    // Accents and case are removed first, so "Gráfico" compares as "GRAFICO".
    const QString upper = QString::fromLatin1(transliterate(name)).toUpper();
    // The hyphen stays inside a word, so "Epson LX-300+" splits into "EPSON" and "LX-300".
    const QStringList words = upper.split(QRegularExpression(u"[^A-Z0-9-]+"_s), Qt::SkipEmptyParts);
    struct Group {
        TextPrinterMode mode;
        QStringList names;
    };
    static const QList<Group> groups = {
        {TextPrinterMode::Graphic,
         {u"GRAFICO"_s, u"HP"_s, u"DESKJET"_s, u"LASERJET"_s, u"INKJET"_s, u"STYLUS"_s, u"EPL"_s, u"USB"_s}},
        {TextPrinterMode::Hp, {u"PCL"_s}},
        {TextPrinterMode::EpsonMatrix,
         {u"EPSON"_s, u"GENERICO"_s, u"LX-300"_s, u"LX-810"_s, u"FX-2170"_s, u"FX-1170"_s, u"LQ-1170"_s,
          u"LQ-2170"_s, u"OKIDATA"_s}},
        {TextPrinterMode::Rima, {u"RIMA"_s, u"EMILIA"_s}},
        {TextPrinterMode::Roll40, {u"DARUMA"_s, u"SIGTRON"_s, u"SWEDA"_s, u"BEMATECH"_s}},
    };
    // The order of the groups outranks the order of the words: "Epson Stylus" matches STYLUS in
    // the Graphic group before EPSON is ever looked at in the matrix group. Moving a group changes
    // such names.
    for (const Group& g : groups)
        for (const QString& w : words)
            if (g.names.contains(w))
                return g.mode;
    // A name with no known word, or an empty one, counts as a matrix printer.
    return TextPrinterMode::EpsonMatrix;
}

// ---------------------------------------------------------------------------------------------
// Targets

namespace {

[[noreturn]] void badTarget(const QString& text) {
    throw Error(u"Destino de impressão inválido: \"%1\""_s.arg(text));
}

} // namespace

// Reads "kind:where". Empty text and "preview" return the target with its default fields. Only the
// first colon separates, so "pdf:C:/a.pdf" keeps "C:/a.pdf" whole; the kind ignores case, the rest
// keeps it. Anything else throws an Error quoting the text as given.
TextPrintTarget TextPrintTarget::parse(const QString& text) {
    const QString t = text.trimmed();
    TextPrintTarget target;
    if (t.isEmpty() || t.compare(u"preview"_s, Qt::CaseInsensitive) == 0)
        return target;
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        badTarget(text);
    const QString kind = t.left(colon).toLower();
    const QString rest = t.mid(colon + 1);
    if (rest.isEmpty())
        badTarget(text);
    target.where = rest;
    if (kind == u"pdf")
        target.kind = Kind::Pdf;
    else if (kind == u"printer")
        target.kind = Kind::Printer;
    else if (kind == u"queue")
        target.kind = Kind::Queue;
    else if (kind == u"device")
        target.kind = Kind::Device;
    else if (kind == u"file")
        target.kind = Kind::File;
    else if (kind == u"socket") {
        target.kind = Kind::Socket;
        QString host = rest;
        QString port;
        // Brackets separate an IPv6 address from its port: "[::1]:9101" gives host "::1" and port
        // "9101", and "[::1]" leaves the port empty.
        if (rest.startsWith(QLatin1Char('['))) {
            const qsizetype close = rest.indexOf(QLatin1Char(']'));
            if (close < 0)
                badTarget(text);
            host = rest.mid(1, close - 1);
            const QString after = rest.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(QLatin1Char(':')))
                    badTarget(text);
                port = after.mid(1);
            }
        } else if (rest.count(QLatin1Char(':')) == 1) {
            const qsizetype c = rest.indexOf(QLatin1Char(':'));
            host = rest.left(c);
            port = rest.mid(c + 1);
        }
        bool ok = true;
        // An empty port, as in "host" or "host:", becomes 9100 and leaves ok true. Letters fail
        // the conversion, and 0 or anything above 65535 is refused before the narrowing to 16
        // bits.
        const uint p = port.isEmpty() ? 9100u : port.toUInt(&ok);
        if (host.isEmpty() || !ok || p == 0 || p > 65535)
            badTarget(text);
        target.where = host;
        target.port = quint16(p);
    } else
        badTarget(text);
    return target;
}

// Writes the form that parse reads back. A socket host containing colons is put in brackets,
// otherwise its port could not be told from the address.
QString TextPrintTarget::toString() const {
    switch (kind) {
    case Kind::Preview:
        return u"preview"_s;
    case Kind::Pdf:
        return u"pdf:"_s + where;
    case Kind::Printer:
        return u"printer:"_s + where;
    case Kind::Queue:
        return u"queue:"_s + where;
    case Kind::Device:
        return u"device:"_s + where;
    case Kind::File:
        return u"file:"_s + where;
    case Kind::Socket:
        return u"socket:%1:%2"_s.arg(where.contains(QLatin1Char(':')) ? u"["_s + where + u"]"_s : where)
            .arg(port);
    }
    return QString();
}

// A malformed target throws from parse. The timeout replaces the default only when it reads as a
// whole number above zero, so a missing or mistyped value does no harm.
TextPrintTarget TextPrintTarget::fromSettings(QSettings& settings, const QString& key) {
    TextPrintTarget target = parse(settings.value(key + u"/target"_s, u"preview"_s).toString());
    target.model = settings.value(key + u"/model"_s).toString().trimmed();
    bool ok = false;
    const int timeout = settings.value(key + u"/timeout"_s).toInt(&ok);
    if (ok && timeout > 0)
        target.timeoutSeconds = timeout;
    return target;
}

// The kind decides first, then an explicit model, and for a queue its own name: "queue:daruma"
// without a model gives Roll40. A device, file or socket without a model is driven as a matrix
// printer.
TextPrinterMode TextPrintTarget::mode() const {
    if (kind == Kind::Preview || kind == Kind::Pdf || kind == Kind::Printer)
        return TextPrinterMode::Graphic;
    if (!model.isEmpty())
        return printerModeForName(model);
    if (kind == Kind::Queue)
        return printerModeForName(where);
    return TextPrinterMode::EpsonMatrix;
}

// ---------------------------------------------------------------------------------------------
// ESC/P

namespace {

// Answers exactly one byte per character, which keeps the columns aligned after conversion. The
// characters listed in the switch have no Unicode decomposition that would yield an ASCII letter
// or sign, so they need their own cases.
char asciiOf(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return u < 0x20 || u == 0x7f ? ' ' : char(u);
    switch (u) {
    case u'ß':
        return 's';
    case u'æ':
        return 'a';
    case u'Æ':
        return 'A';
    case u'ø':
        return 'o';
    case u'Ø':
        return 'O';
    case u'œ':
        return 'o';
    case u'Œ':
        return 'O';
    case u'Đ':
        return 'D';
    case u'đ':
        return 'd';
    case u'ł':
        return 'l';
    case u'Ł':
        return 'L';
    case u'–':
    case u'—':
        return '-';
    case u'‘':
    case u'’':
        return '\'';
    case u'“':
    case u'”':
        return '"';
    default:
        break;
    }
    // Decomposition puts the base letter before its accent: "ç" becomes "c" plus a cedilla and
    // answers 'c'. With no ASCII character in the result, as for "€", the answer is '?'.
    const QString decomposed = QString(ch).normalized(QString::NormalizationForm_KD);
    for (QChar d : decomposed)
        if (d.unicode() >= 0x20 && d.unicode() < 0x7f)
            return char(d.unicode());
    return '?';
}

// Each sequence sets both the base pitch and the condensed state, so it works whatever pitch came
// before. ESC P selects 10 and ESC M 12 characters per inch; 0x0f turns condensed on, making them
// 17 and 20, and 0x12 turns it off. Unlisted values get 10.
QByteArray pitchCode(int cpi) {
    switch (cpi) {
    case 12:
        return QByteArray("\x12\x1bM", 3);
    case 17:
        return QByteArray("\x1bP\x0f", 3);
    case 20:
        return QByteArray("\x1bM\x0f", 3);
    default:
        return QByteArray("\x12\x1bP", 3);
    }
}

int cpiOf(TextAttributes a, int defaultCpi) {
    return a.testFlag(TextAttribute::Condensed) ? 17 : defaultCpi;
}

} // namespace

QByteArray transliterate(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text)
        out += asciiOf(ch);
    return out;
}

// Sends the text with control codes only where the state changes. The cpi and bold variables
// mirror what the printer was last told and carry over from line to line and page to page, so any
// new code that alters the printer's state must update them too.
QByteArray renderEscP(const QList<TextPage>& pages, const EscPOptions& options) {
    const bool roll = options.mode == TextPrinterMode::Roll40;
    QByteArray out("\x1b@", 2);
    // ESC 2 sets six lines per inch. The literal is split because "\x1b2" would be read as one
    // longer hexadecimal escape; the same holds for the C, E and F codes below.
    if (!roll)
        out += QByteArray("\x1b"
                          "2",
                          2);
    int cpi = options.defaultCpi;
    if (!roll)
        out += pitchCode(cpi);
    bool bold = false;
    // No page has -1 lines, so the first one always sends its length on a form printer.
    int length = -1;
    for (const TextPage& page : pages) {
        if (!roll && page.lines() != length) {
            length = page.lines();
            out += "\x1b"
                   "C";
            // The length travels as one byte, held between 1 and 127.
            out += char(qBound(1, length, 127));
        }
        // Uses the fed line rather than the last written one, so an empty text printed low on the
        // form still moves the paper there.
        const int last = page.lastFedLine();
        for (int l = 1; l <= last; ++l) {
            QList<TextAttributes> attributes = page.attributesInForce(l);
            // Roll printers get at most 40 columns: the rest of a longer line is dropped, not
            // wrapped.
            if (roll && attributes.size() > 40)
                attributes.resize(40);
            for (int c = 1; c <= attributes.size(); ++c) {
                const TextAttributes a = attributes.at(c - 1);
                const int wantCpi = cpiOf(a, options.defaultCpi);
                // Pitch codes are left out for rolls, while bold changes are sent to both kinds.
                if (!roll && wantCpi != cpi) {
                    out += pitchCode(wantCpi);
                    cpi = wantCpi;
                }
                const bool wantBold = a.testFlag(TextAttribute::Bold);
                if (wantBold != bold) {
                    out += wantBold ? "\x1b"
                                      "E"
                                    : "\x1b"
                                      "F";
                    bold = wantBold;
                }
                out += asciiOf(page.cell(l, c).ch);
            }
            // On a form, the last line ends with a carriage return alone because the form feed
            // after it moves the paper: three lines end in "\r\n", "\r\n" and "\r". A roll has no
            // form feed, so every line feeds itself.
            out += roll || l < last ? "\r\n" : "\r";
        }
        if (!roll)
            out += '\x0c';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Graphic rendering

namespace {

// Used twice and must agree: pdfPageSize adds it on both sides of the form, and paintPages shifts
// the drawing by it when the page is not fitted.
constexpr double marginMm = 10.0;

// The form's size on paper; a line printed past the nominal width widens it, as the
// printer's carriage would carry it.
QSizeF naturalSizeInches(const TextPage& page, int defaultCpi) {
    // 80 columns at 10 per inch make 8 inches, and 66 lines at six per inch make 11. Widths are
    // summed cell by cell because a line can mix pitches: 40 cells at 10 and 34 at 17 take 4 + 2 =
    // 6 inches.
    double width = double(page.columns()) / defaultCpi;
    for (int l = 1; l <= page.lastLine(); ++l) {
        double x = 0;
        for (TextAttributes a : page.attributesInForce(l))
            x += 1.0 / cpiOf(a, defaultCpi);
        width = qMax(width, x);
    }
    return {width, double(page.lines()) / 6.0};
}

QPageSize pdfPageSize(const TextPage& page, int defaultCpi) {
    const QSizeF inches = naturalSizeInches(page, defaultCpi);
    // A form of 8 by 11 inches becomes 223.2 by 299.4 mm. ExactMatch keeps Qt from replacing it
    // with a standard size that is merely close.
    return QPageSize(QSizeF(inches.width() * 25.4 + 2 * marginMm, inches.height() * 25.4 + 2 * marginMm),
                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// At 10 characters per inch and 600 dpi the size is 120 / 10 / 72 * 600 = 100 pixels, whose
// advance of 60 pixels is one tenth of an inch. The lower bound of 1 keeps the size valid at very
// low resolutions.
QFont gridFont(int cpi, bool bold, double dpi) {
    QFont font(u"Courier New"_s);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Courier's advance is 0.6 em: 12 pt at 10 characters per inch.
    font.setPixelSize(qMax(1, qRound(120.0 / cpi / 72.0 * dpi)));
    font.setBold(bold);
    return font;
}

// The painter must already be active on the device, which supplies the first page; newPage is
// called only between pages. With fitToPage the form shrinks to the printable area, without it the
// form is drawn at its natural size inside the margin.
void paintPages(QPainter& painter, QPagedPaintDevice& device, const QList<TextPage>& pages, int defaultCpi,
                bool fitToPage) {
    const double dpi = device.logicalDpiX();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw Error(u"Não foi possível iniciar uma nova página de impressão."_s);
        double scale = 1.0;
        if (fitToPage) {
            const QSizeF natural = naturalSizeInches(pages.at(i), defaultCpi) * dpi;
            const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
            // The scale never exceeds 1, so small forms are not enlarged. A form 8 by 11 inches on
            // A4 with 10 mm margins, 7.48 by 10.91 inches, gets the smaller ratio, 7.48 / 8 =
            // 0.935.
            if (natural.width() > 0 && natural.height() > 0)
                scale = qMin(1.0, qMin(area.width() / natural.width(), area.height() / natural.height()));
        }
        // Saving and restoring around each page keeps the margin shift from adding up; otherwise
        // the second page would start two margins in.
        painter.save();
        if (!fitToPage) {
            const double margin = marginMm / 25.4 * dpi;
            painter.translate(margin, margin);
        }
        paintTextPage(painter, pages.at(i), defaultCpi, dpi, scale);
        painter.restore();
    }
}

} // namespace

// Places each character at its own computed position instead of drawing whole strings, so columns
// stay in line even when the substituted font has another advance. Positions are worked out at
// full size and the painter applies the scale.
void paintTextPage(QPainter& painter, const TextPage& page, int defaultCpi, double dpi, double scale) {
    painter.save();
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    const double lineHeight = dpi / 6.0;
    for (int l = 1; l <= page.lastLine(); ++l) {
        const QList<TextAttributes> attributes = page.attributesInForce(l);
        double x = 0;
        const double top = (l - 1) * lineHeight;
        for (int c = 1; c <= attributes.size(); ++c) {
            const int cpi = cpiOf(attributes.at(c - 1), defaultCpi);
            const TextCell& cell = page.cell(l, c);
            // Spaces and unwritten cells draw nothing but still advance x below, by the pitch in
            // force at their column.
            if (cell.written && !cell.ch.isSpace()) {
                const QFont font = gridFont(cpi, cell.attributes.testFlag(TextAttribute::Bold), dpi);
                painter.setFont(font);
                const QFontMetricsF metrics(font, painter.device());
                // Centres the font's ascent and descent in the line. With a line of 100, ascent 70
                // and descent 20, the baseline is at 75 and the glyph box spans 5 to 95.
                const double baseline = top + (lineHeight + metrics.ascent() - metrics.descent()) / 2.0;
                painter.drawText(QPointF(x, baseline), QString(cell.ch));
            }
            x += dpi / cpi;
        }
    }
    painter.restore();
}

// The writer lives in an inner block so that it is finished and destroyed before the bytes are
// returned. Its own margins are zero because paintPages adds the margin itself.
QByteArray textPdf(const QList<TextPage>& pages, int defaultCpi, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(u"Zelta"_s);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const TextPage blank(1, 1);
        // The first page sets the paper size for the whole document. An empty list borrows the
        // size of a blank page of one cell.
        writer.setPageSize(pdfPageSize(pages.isEmpty() ? blank : pages.first(), defaultCpi));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(u"Não foi possível gerar o PDF."_s);
        paintPages(painter, writer, pages, defaultCpi, false);
        painter.end();
    }
    return bytes;
}

void writeTextPdf(const QList<TextPage>& pages, int defaultCpi, const QString& path, const QString& title) {
    // The document is built in memory before the file is opened, so a rendering failure leaves an
    // existing file untouched.
    const QByteArray bytes = textPdf(pages, defaultCpi, title);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Error(u"Não foi possível gravar o arquivo \"%1\": %2"_s.arg(path, file.errorString()));
}

// Shared by the system printer and the preview, both of which have paper of a given size, hence
// the fitting.
void paintTextPages(QPagedPaintDevice& device, const QList<TextPage>& pages, int defaultCpi) {
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(u"Não foi possível iniciar a impressão."_s);
    paintPages(painter, device, pages, defaultCpi, true);
    painter.end();
}

// ---------------------------------------------------------------------------------------------
// Setup and preview seams

namespace {

// Before a target the module writes itself there is no system printer to choose: the
// user sees where the ticket goes and says how many copies.
bool directTargetSetup(TextPrintSetup& setup) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(setup.jobName.isEmpty() ? u"Imprimir"_s : setup.jobName);
    auto* form = new QFormLayout(&dialog);
    auto* where = new QLabel(setup.target.toString(), &dialog);
    where->setObjectName(u"destino"_s);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(u"Destino:"_s, where);
    auto* copies = new QSpinBox(&dialog);
    copies->setObjectName(u"copias"_s);
    copies->setRange(1, 99);
    // The spin box limits the value to 1 to 99, so a larger count set beforehand is shown as 99.
    copies->setValue(qMax(1, setup.copies));
    form->addRow(u"Cópias:"_s, copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Imprimir"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancelar"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    copies->setFocus();
    // On cancel the setup is left exactly as it came in; only the copies change on acceptance.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup.copies = copies->value();
    return true;
}

// Lets the user confirm or change the destination and writes the choice back into setup. Answering
// false makes TextPrintJob::setup cancel the job.
bool systemSetup(TextPrintSetup& setup) {
    using Kind = TextPrintTarget::Kind;
    TextPrintTarget& target = setup.target;
    if (target.kind == Kind::Preview)
        return true; // the preview itself is the step: closing it prints nothing
    if (target.isDirect())
        return directTargetSetup(setup);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(setup.jobName);
    if (target.kind == Kind::Printer || target.kind == Kind::Queue)
        printer.setPrinterName(target.where);
    if (target.kind == Kind::Pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.where);
    }
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(setup.jobName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The count is taken from the dialog because deliver opens a fresh printer and repeats the
    // pages itself; copies left on this printer object would be lost.
    setup.copies = qMax(1, printer.copyCount());
    if (target.kind == Kind::Printer || target.kind == Kind::Queue || target.kind == Kind::Pdf) {
        // The user may pick another destination than the one offered, so the kind follows the
        // dialog: output to a PDF file turns a printer or queue target into a PDF target.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
            target.kind = Kind::Pdf;
            target.where = printer.outputFileName();
        } else if (!printer.printerName().isEmpty()) {
            target.where = printer.printerName();
            // The model, or the printer's name when no model is set, decides the path: "Epson
            // LX-300" goes to its queue as ESC/P bytes, "HP LaserJet" is painted through QPrinter.
            target.kind = isTextMode(printerModeForName(target.model.isEmpty() ? target.where : target.model))
                              ? Kind::Queue
                              : Kind::Printer;
        }
    }
    return true;
}

void systemPreview(const QList<TextPage>& pages, int defaultCpi, const QString& jobName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Takes the paper size from the first page with its margins; an empty list keeps the printer's
    // own size.
    if (!pages.isEmpty())
        printer.setPageSize(pdfPageSize(pages.first(), defaultCpi));
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { paintTextPages(*p, pages, defaultCpi); });
    dialog.exec();
}

// An empty handler means the built-in step is used. Being a local static, it exists from its first
// use, whatever the order in which other statics start.
TextPrintSetupHandler& setupHandler() {
    static TextPrintSetupHandler handler;
    return handler;
}

TextPrintPreviewHandler& previewHandler() {
    static TextPrintPreviewHandler handler;
    return handler;
}

} // namespace

// Answers the handler that was in place, so a caller can put it back later. Installing an empty
// one brings back the built-in dialog.
TextPrintSetupHandler installTextPrintSetup(TextPrintSetupHandler handler) {
    return std::exchange(setupHandler(), std::move(handler));
}

TextPrintPreviewHandler installTextPrintPreview(TextPrintPreviewHandler handler) {
    return std::exchange(previewHandler(), std::move(handler));
}

// ---------------------------------------------------------------------------------------------
// Raw delivery

namespace {

[[noreturn]] void deliveryFailed(const TextPrintTarget& target, const QString& reason) {
    throw Error(u"Não foi possível imprimir em \"%1\": %2"_s.arg(target.toString(), reason));
}

// The name is joined to "-d" as an argument of lp, so it must be a single plain word: no leading
// hyphen, spaces, control characters, slashes or "#".
bool plainQueueName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    for (QChar ch : name)
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch == u'/' || ch == u'\\' || ch == u'#')
            return false;
    return true;
}

} // namespace

// Blocks until the bytes are handed over and throws an Error when they are not, so it is run on a
// worker thread by sendRawWithDeadline. The rawQueue flag matters only for a queue.
void sendRaw(const TextPrintTarget& target, const QByteArray& bytes, bool rawQueue) {
    using Kind = TextPrintTarget::Kind;
    switch (target.kind) {
    case Kind::File:
    case Kind::Device: {
        QFile file(target.where);
        // A file is replaced, while a device is opened without truncation or buffering so the
        // bytes go straight to it.
        const QIODevice::OpenMode mode = target.kind == Kind::File
                                             ? QIODevice::WriteOnly | QIODevice::Truncate
                                             : QIODevice::WriteOnly | QIODevice::Unbuffered;
        if (!file.open(mode))
            deliveryFailed(target, file.errorString());
        // The flush brings out errors of buffered writes here, where they can still be reported,
        // instead of at close.
        if (file.write(bytes) != bytes.size() || !file.flush())
            deliveryFailed(target, file.errorString());
        file.close();
        return;
    }
    case Kind::Socket: {
        QTcpSocket socket;
        socket.connectToHost(target.where, target.port);
        if (!socket.waitForConnected(10000))
            deliveryFailed(target, socket.errorString());
        socket.write(bytes);
        // write only fills the socket's buffer, and with no event loop running here the waits do
        // the sending. The 10 seconds apply to each wait, so a slow printer that keeps taking data
        // is not cut off.
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(10000))
                deliveryFailed(target, socket.errorString());
        socket.disconnectFromHost();
        // The connection may already have closed, in which case there is nothing to wait for.
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(10000);
        return;
    }
    case Kind::Queue: {
        if (!plainQueueName(target.where))
            deliveryFailed(target, u"nome de fila inválido"_s);
        QStringList arguments{u"-d"_s + target.where};
        // The raw option makes the print system pass ESC/P through unconverted. PDF bytes go
        // without it so the queue can convert them.
        if (rawQueue)
            arguments << u"-o"_s << u"raw"_s;
        QProcess lp;
        lp.start(u"lp"_s, arguments, QIODevice::ReadWrite);
        if (!lp.waitForStarted(10000))
            deliveryFailed(target, lp.errorString());
        lp.write(bytes);
        // Closing the channel marks the end of the input; without it lp would go on waiting for
        // more until the limit below.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(60000)) {
            lp.kill();
            lp.waitForFinished(1000);
            deliveryFailed(target, u"lp não terminou"_s);
        }
        // What lp wrote to its error output becomes the reason shown to the user.
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            deliveryFailed(target, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
        return;
    }
    default:
        deliveryFailed(target, u"não é um destino de impressão direta"_s);
    }
}

// ---------------------------------------------------------------------------------------------
// The job

TextPrintJob::TextPrintJob(TextPrintTarget target, QString jobName) {
    setup_.target = std::move(target);
    setup_.jobName = std::move(jobName);
}

TextPrintJob::~TextPrintJob() = default;

// Drops pages left from an earlier run and clears an earlier cancellation, then starts the first
// page, which also runs the new-page callback.
void TextPrintJob::open() {
    pages_.clear();
    open_ = true;
    cancelled_ = false;
    newPage();
}

bool TextPrintJob::setup() {
    const TextPrintSetupHandler& handler = setupHandler();
    const bool accepted = handler ? handler(setup_) : systemSetup(setup_);
    // A refusal drops the pages and closes the job, so a later close delivers nothing.
    if (!accepted) {
        cancelled_ = true;
        abort();
    }
    return accepted;
}

void TextPrintJob::print(int line, int column, const QString& text, TextAttributes attributes,
                         TextAlign align) {
    // Printing after an abort starts a page again but does not reopen the job, so close still
    // ignores it.
    if (pages_.isEmpty())
        newPage();
    pages_.last().print(line, column, text, attributes, align);
}

void TextPrintJob::newPage() {
    // The page is appended before the callback runs, so a heading printed from the callback lands
    // on the new page.
    pages_.append(TextPage(pageLines_, pageColumns_));
    if (onNewPage_)
        onNewPage_(*this);
}

void TextPrintJob::abort() {
    open_ = false;
    pages_.clear();
}

void TextPrintJob::close() {
    if (!open_)
        return;
    // Cleared before delivering, so a second close does not print again, even after deliver has
    // thrown.
    open_ = false;
    if (cancelled_ || pages_.isEmpty())
        return;
    deliver();
}

// Copies repeat the whole set: pages 1 and 2 with two copies go out as 1, 2, 1, 2. A count below 1
// is treated as 1.
QByteArray TextPrintJob::rawBytes() const {
    QList<TextPage> all;
    for (int i = 0; i < qMax(1, setup_.copies); ++i)
        all += pages_;
    const TextPrinterMode mode = setup_.target.mode();
    if (isTextMode(mode))
        return renderEscP(all, {defaultCpi_, mode});
    return textPdf(all, defaultCpi_, setup_.jobName);
}

void TextPrintJob::deliver() {
    using Kind = TextPrintTarget::Kind;
    const TextPrintTarget& target = setup_.target;
    QList<TextPage> all;
    for (int i = 0; i < qMax(1, setup_.copies); ++i)
        all += pages_;
    switch (target.kind) {
    case Kind::Preview:
        // The preview receives the pages once, whatever the number of copies.
        if (const TextPrintPreviewHandler& handler = previewHandler())
            handler(pages_, defaultCpi_, setup_.jobName);
        else
            systemPreview(pages_, defaultCpi_, setup_.jobName);
        return;
    case Kind::Pdf:
        writeTextPdf(all, defaultCpi_, target.where, setup_.jobName);
        return;
    case Kind::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(target.where);
        // A printer name the system does not know is reported here, before any painting starts.
        if (!printer.isValid())
            deliveryFailed(target, u"impressora não encontrada"_s);
        printer.setDocName(setup_.jobName);
        paintTextPages(printer, all, defaultCpi_);
        return;
    }
    default:
        // A printer of page descriptions behind a device, a socket or a file would print
        // the PDF's bytes as garbage; only a print system's queue converts them.
        if (target.isDirect() && !isTextMode(target.mode()))
            deliveryFailed(target, u"o modelo \"%1\" não imprime texto direto; use uma fila do sistema "
                                   u"(queue:) ou uma impressora (printer:)"_s.arg(
                                       target.model.isEmpty() ? u"gráfico"_s : target.model));
        // Text modes send ESC/P with the raw flag; a queue in graphic mode receives PDF bytes
        // without it.
        sendRawWithDeadline(target, rawBytes(), isTextMode(target.mode()));
        return;
    }
}

// Runs sendRaw on its own thread and keeps the screen alive meanwhile. Returns when the sending
// succeeded, and throws the worker's error, or one for cancellation or a passed deadline.
void sendRawWithDeadline(const TextPrintTarget& target, const QByteArray& bytes, bool rawQueue) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    // The outcome is shared and the lambda copies its arguments because the detached worker can
    // outlive this call; references to locals would then dangle.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    std::thread worker([outcome, target, bytes, rawQueue] {
        try {
            sendRaw(target, bytes, rawQueue);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        // Set last: once another thread reads done as true, the error stored before it is complete
        // and can be read.
        outcome->done = true;
    });
    // A printer that never answers keeps its thread; the screen is not held with it.
    worker.detach();

    QProgressDialog progress(u"Enviando para %1..."_s.arg(target.toString()), u"Cancelar"_s, 0, 0,
                             QApplication::activeWindow());
    progress.setWindowTitle(u"Imprimindo"_s);
    progress.setWindowModality(Qt::ApplicationModal);
    // A job that ends within 300 ms shows no progress window.
    progress.setMinimumDuration(300);
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer poll;
    // The worker never touches the event loop, which may be gone by then; this timer looks at the
    // flag every 20 ms instead.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (outcome->done)
            loop.quit();
    });
    poll.start(20);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Zero or negative seconds become one second.
    deadline.start(qMax(1, target.timeoutSeconds) * 1000);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!outcome->done)
        loop.exec();
    QApplication::restoreOverrideCursor();
    progress.reset();
    // Completion is checked before cancellation, so a job that finished just as the user cancelled
    // reports its real result.
    if (outcome->done) {
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        return;
    }
    if (cancelled)
        deliveryFailed(target, u"impressão cancelada pelo usuário; o ticket não foi impresso"_s);
    deliveryFailed(target, u"a impressora não respondeu em %1 s; o ticket não foi impresso"_s.arg(
                               target.timeoutSeconds));
}

} // namespace zelta
