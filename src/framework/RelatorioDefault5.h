#pragma once
// TF_Relatorio_Default5: the base of the module's printed reports.  A4 portrait, one
// column, a page header with the title (right-aligned, 14 points) and the company logo,
// a page footer with " ZELTA - Sistemas Corporativos", "Emissão:" with the date and time of
// printing and "Página:" with the page number.  Reports are previewed in a window that fits
// the page, prints, and saves as PDF by default.
//
// Positions are in report units: screen pixels at 96 per inch, so 96 units are one inch
// whatever the device.

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace zelta {

class TF_Relatorio_Default5 {
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5();
    TF_Relatorio_Default5(const TF_Relatorio_Default5&) = delete;
    TF_Relatorio_Default5& operator=(const TF_Relatorio_Default5&) = delete;

    /// The title of the page header.
    QString QRLabel1 = QStringLiteral("Título do Relatório");
    /// The company logo: loaded once from LogotipoEmpresa when enabled (tag 1 once loaded).
    QImage QRImage1;
    bool QRImage1Enabled = true;
    int QRImage1Tag = 0;
    /// The line under the page header and the one above the footer.
    bool QRShape2Enabled = true;
    bool ShapeRodapeEnabled = true;
    /// Report title of the preview window.
    QString ReportTitle = QStringLiteral("Visualização");

    QPageLayout::Orientation orientation() const { return orientation_; }
    void setOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    /// How far the footer's date and page items sit to the right of their portrait place.
    int footerShift() const { return footerShift_; }
    void setFooterShift(int units) { footerShift_ = units; }

    /// The page layout: A4, the orientation, 10 mm margins.
    QPageLayout pageLayout() const;

    /// Draws every page on a device (a PDF writer or a printer).  Answers the page count.
    int Print(QPagedPaintDevice& device);
    /// Writes the report as a PDF file; false when the file cannot be written.
    bool SavePdf(const QString& path);
    /// Shows the preview window (maximised, page fitted) modally.
    void Preview(QWidget* parent = nullptr);

    /// Loads the logo once (before the report and before each page header): a failure
    /// leaves the picture as it was.
    void QRBand2BeforePrint();

protected:
    /// Heights of the bands, in units.
    static constexpr int pageHeaderHeight = 56;
    static constexpr int footerHeight = 24;

    /// The body of the report between header and footer: draws from `top` and answers the
    /// units used; `start` is where the previous page stopped (in the report's own terms),
    /// updated to where this page stopped.  Answers true when more pages are needed.
    virtual bool printBody(QPainter& painter, int top, int bodyHeight, int width, int& start) = 0;

    void drawPageHeader(QPainter& painter, int width);
    void drawPageFooter(QPainter& painter, int top, int width, int page);

private:
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    int footerShift_ = 0;
    QDateTime printedAt_;
};

} // namespace zelta
