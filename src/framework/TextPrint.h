#pragma once
// Printing text pages (framework/TextPage.h) on matrix printers and everywhere else.
//
// A TextPrintJob collects the pages of one job: the page-start handler prints the fixed
// texts of every new page, the caller prints the values.  The job is then sent to its
// target, an installation setting:
//
//   "preview"             on-screen preview (print from there to any printer)
//   "pdf:<path>"          a PDF file
//   "printer:<name>"      a graphic print on a printer of the system's print manager
//   "queue:<name>"        raw printer codes to a print queue (lp -o raw)
//   "device:<path>"       raw printer codes to a device file (/dev/usb/lp0)
//   "socket:<host>:<port>" raw printer codes to a network printer (port 9100)
//   "file:<path>"         raw printer codes to a file
//
// Raw targets get the Epson ESC/P codes of the printer model (the setting's model or the
// queue's name, see printerModeForName); a model that prints graphically gets the PDF.

#include "framework/TextPage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QSettings;

namespace zelta {

/// How a printer model prints.
enum class TextPrinterMode { Graphic, EpsonMatrix, Rima, Hp, Roll40 };

/// The mode of a printer by its name: any word of the name that is a known model decides
/// ("EPSON LX-300" is an Epson matrix, "HP_LaserJet" graphic); the graphic models win over
/// the matrix ones ("EPSON STYLUS" prints graphically).  Unknown names are Epson matrix.
TextPrinterMode printerModeForName(const QString& name);

/// True when the mode takes raw printer codes.
inline bool isTextMode(TextPrinterMode mode) {
    return mode == TextPrinterMode::EpsonMatrix || mode == TextPrinterMode::Rima ||
           mode == TextPrinterMode::Roll40;
}

struct TextPrintTarget {
    enum class Kind { Preview, Pdf, Printer, Queue, Device, Socket, File };
    Kind kind = Kind::Preview;
    QString where;           // path, printer or queue name, or host
    quint16 port = 0;        // socket only
    QString model;           // printer model for raw targets (empty: the queue's name, else Epson)
    int timeoutSeconds = 30; // a delivery not finished by then is abandoned and reported

    /// Parses the setting's text; throws Error on a malformed one.
    static TextPrintTarget parse(const QString& text);
    QString toString() const;
    /// Reads "<key>" (target, default "preview") and "<key>_model" from the settings.
    static TextPrintTarget fromSettings(QSettings& settings, const QString& key);
    /// The mode of the printer behind a raw target.
    TextPrinterMode mode() const;
    bool isRaw() const {
        return kind == Kind::Queue || kind == Kind::Device || kind == Kind::Socket || kind == Kind::File;
    }
    /// A raw target the module writes itself (no print system in between to convert).
    bool isDirect() const { return kind == Kind::Device || kind == Kind::Socket || kind == Kind::File; }
};

/// Accented and other non-ASCII letters as the nearest ASCII text ("Líquido" -> "Liquido");
/// anything else that has no ASCII form becomes "?".
QByteArray transliterate(const QString& text);

struct EscPOptions {
    int defaultCpi = 10; // the pitch of cells without the condensed attribute: 10, 12, 17 or 20
    TextPrinterMode mode = TextPrinterMode::EpsonMatrix;
};

/// The pages as an ESC/P byte stream.  Job: initialise (ESC @), line spacing 1/6"
/// (ESC 2), page length in lines (ESC C n) of the first page, the default pitch.  Each
/// page: its lines up to the last written one, each line up to its last written cell
/// with pitch and bold switched where the attributes in force change, lines ended by
/// CR LF (the last by CR alone), then a form feed.  Roll printers (40 columns) get no
/// page length, pitch or form feed.
QByteArray renderEscP(const QList<TextPage>& pages, const EscPOptions& options);

/// Draws one page on a painter: the character grid at 1/6" lines and 1/cpi" columns
/// (condensed cells 1/17") in a monospaced font, from the painter's origin, scaled by
/// `scale` (painter units are those of a device with `dpi` dots per inch).
void paintTextPage(QPainter& painter, const TextPage& page, int defaultCpi, double dpi, double scale = 1.0);

/// Writes the pages to a PDF file: one PDF page per text page, of the size the grid takes
/// on paper (columns at the default pitch, lines at 6 per inch) plus 10 mm margins.
void writeTextPdf(const QList<TextPage>& pages, int defaultCpi, const QString& path, const QString& title);
QByteArray textPdf(const QList<TextPage>& pages, int defaultCpi, const QString& title);

/// Prints the pages on any paged device, one device page per text page, each reduced to
/// fit the device's page when larger.
void paintTextPages(QPagedPaintDevice& device, const QList<TextPage>& pages, int defaultCpi);

/// The printer-setup step before a job is printed: may change the target and the number
/// of copies; false when the user cancels (nothing is printed).
struct TextPrintSetup {
    TextPrintTarget target;
    int copies = 1;
    QString jobName;
};
using TextPrintSetupHandler = std::function<bool(TextPrintSetup&)>;

/// Installs the setup step (tests answer it); an empty handler restores the system's
/// print dialog.  Returns the previous handler.
TextPrintSetupHandler installTextPrintSetup(TextPrintSetupHandler handler);

/// Shows the preview of a finished job whose target is "preview" (tests may answer it);
/// an empty handler restores the preview dialog.  Returns the previous one.
using TextPrintPreviewHandler =
    std::function<void(const QList<TextPage>&, int defaultCpi, const QString& jobName)>;
TextPrintPreviewHandler installTextPrintPreview(TextPrintPreviewHandler handler);

class TextPrintJob {
public:
    explicit TextPrintJob(TextPrintTarget target = {}, QString jobName = QString());
    ~TextPrintJob();
    TextPrintJob(const TextPrintJob&) = delete;
    TextPrintJob& operator=(const TextPrintJob&) = delete;

    /// Page size of the pages started from now on (lines, columns) and the default pitch.
    void setPageLength(int lines) { pageLines_ = lines; }
    void setPageWidth(int columns) { pageColumns_ = columns; }
    void setDefaultCpi(int cpi) { defaultCpi_ = cpi; }
    int pageLength() const { return pageLines_; }
    int pageWidth() const { return pageColumns_; }
    int defaultCpi() const { return defaultCpi_; }

    /// Called on every new page, before anything else is printed on it.
    void setNewPageHandler(std::function<void(TextPrintJob&)> handler) { onNewPage_ = std::move(handler); }

    /// Starts the job and its first page.
    void open();
    /// The printer-setup step; false (and the job is dropped) when the user cancels.
    bool setup();
    /// Prints on the current page (starts the first page when none).
    void print(int line, int column, const QString& text, TextAttributes attributes = {},
               TextAlign align = TextAlign::Left);
    void newPage();
    /// Ends the job and delivers it to its target, unless it was cancelled or is empty.
    /// Delivery failures throw Error.
    void close();
    /// Ends the job without printing anything.
    void abort();

    bool isOpen() const { return open_; }
    bool cancelled() const { return cancelled_; }
    const QList<TextPage>& pages() const { return pages_; }
    const TextPrintTarget& target() const { return setup_.target; }
    int copies() const { return setup_.copies; }

    /// The bytes a raw target receives for these pages.
    QByteArray rawBytes() const;

private:
    void deliver();

    TextPrintSetup setup_;
    int pageLines_ = 66;
    int pageColumns_ = 80;
    int defaultCpi_ = 10;
    std::function<void(TextPrintJob&)> onNewPage_;
    QList<TextPage> pages_;
    bool open_ = false;
    bool cancelled_ = false;
};

/// Sends bytes to a raw target (queue, device, socket or file); throws Error.  A queue
/// gets them as raw printer codes unless `rawQueue` is false (a PDF for a graphic queue).
void sendRaw(const TextPrintTarget& target, const QByteArray& bytes, bool rawQueue = true);

/// sendRaw on a worker thread while the screen stays painted under a wait cursor, with a
/// "Cancelar" button and the target's deadline: a delivery cancelled or not finished in time
/// throws Error saying so (the printer may still be blocked; nothing is reported as printed).
void sendRawWithDeadline(const TextPrintTarget& target, const QByteArray& bytes, bool rawQueue = true);

} // namespace zelta
