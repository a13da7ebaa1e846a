/*
 * Draws a paged report onto a paint device and offers it as a modal preview, a printed job or a
 * PDF file. Print is the path they share: it sets the page layout, then calls the derived class's
 * printBody once per page between the header and footer drawn here. The start value handed to
 * printBody carries the position from page to page. Print stamps printedAt_ before the first page
 * and the footer reads it, so one run shows a single time on its pages.
 */
#include "RelatorioDefault5.h"

#include "Messages.h"

#include "Guard.h"
#include "core/ServerRoutines.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

// Sizes are in pixels because Print has already scaled the painter to 96 units per inch; a point
// size would be scaled by the device resolution a second time. 19 units come to 19 * 72 / 96 =
// 14.25 points.
QFont unitsFont(int pixelSize, bool bold = false) {
    QFont font(u"Arial"_s);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5() = default;
TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

QPageLayout TF_Relatorio_Default5::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), orientation_, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void TF_Relatorio_Default5::QRBand2BeforePrint() {
    if (!QRImage1Enabled || QRImage1Tag != 0)
        return;
    // The tag is set before loading, so a null image or an exception also counts as the one
    // attempt and later pages do not try again.
    QRImage1Tag = 1;
    try {
        const QImage logo = LogotipoEmpresa();
        if (!logo.isNull())
            QRImage1 = logo;
    } catch (...) {
        // the picture stays as it was
    }
}

void TF_Relatorio_Default5::drawPageHeader(QPainter& painter, int width) {
    // The logo is stretched to 120 by 44 units whatever its own proportions.
    if (!QRImage1.isNull())
        painter.drawImage(QRect(0, 4, 120, 44), QRImage1);
    painter.setFont(unitsFont(19, true));
    painter.setPen(Qt::black);
    painter.drawText(QRect(130, 4, width - 130, 44), Qt::AlignRight | Qt::AlignVCenter, QRLabel1);
    // With a band of 56 units the line falls at 53, below the logo and title, which end at 48.
    if (QRShape2Enabled)
        painter.drawLine(0, pageHeaderHeight - 3, width, pageHeaderHeight - 3);
}

void TF_Relatorio_Default5::drawPageFooter(QPainter& painter, int top, int width, int page) {
    painter.setPen(Qt::black);
    if (ShapeRodapeEnabled)
        painter.drawLine(0, top + 2, width, top + 2);
    painter.setFont(unitsFont(11));
    const int y = top + 6;
    painter.drawText(QRect(0, y, 300, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     u" ZELTA - Sistemas Corporativos"_s);
    const int shift = footerShift_;
    painter.drawText(QRect(380 + shift, y, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, u"Emissão:"_s);
    painter.drawText(QRect(430 + shift, y, 140, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     printedAt_.toString(u"dd/MM/yyyy HH:mm:ss"_s));
    painter.drawText(QRect(600 + shift, y, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, u"Página:"_s);
    painter.drawText(QRect(650 + shift, y, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::number(page));
}

// Answers 0 when the painter cannot start, which SavePdf and the preview's print action report as
// failure. The layout goes first because the painter must open on a page that already has it.
int TF_Relatorio_Default5::Print(QPagedPaintDevice& device) {
    device.setPageLayout(pageLayout());
    QRBand2BeforePrint();
    printedAt_ = QDateTime::currentDateTime();
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    // At 300 dpi the factor is 300 / 96 = 3.125; A4 upright with 10 mm margins leaves 190 mm,
    // about 718 units, whatever the device.
    const double sx = device.logicalDpiX() / 96.0;
    const double sy = device.logicalDpiY() / 96.0;
    painter.scale(sx, sy);
    const int width = static_cast<int>(device.width() / sx);
    const int height = static_cast<int>(device.height() / sy);
    const int bodyTop = pageHeaderHeight;
    const int bodyHeight = height - pageHeaderHeight - footerHeight;

    int page = 0;
    int start = 0;
    bool more = true;
    while (more) {
        // The painter already opens on the first page, so a new one is requested only from the
        // second on.
        if (page > 0)
            device.newPage();
        ++page;
        QRBand2BeforePrint();
        drawPageHeader(painter, width);
        const int before = start;
        more = printBody(painter, bodyTop, bodyHeight, width, start);
        drawPageFooter(painter, height - footerHeight, width, page);
        if (more && start == before)
            break; // a body that cannot advance would never end
    }
    painter.end();
    return page;
}

bool TF_Relatorio_Default5::SavePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(QRLabel1);
    writer.setCreator(u"ZELTA - Sistemas Corporativos"_s);
    writer.setResolution(300);
    return Print(writer) > 0;
}

void TF_Relatorio_Default5::Preview(QWidget* parent) {
    QDialog window(parent);
    window.setWindowTitle(ReportTitle);
    // Screen readers (and tests) learn which report is shown.
    window.setAccessibleName(QRLabel1);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar(&window);
    layout->addWidget(tools);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    auto* preview = new QPrintPreviewWidget(&printer, &window);
    layout->addWidget(preview, 1);
    // Runs on every repaint the preview asks for, so a report body must be able to draw again from
    // start 0.
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &window,
                     [this](QPrinter* target) { guard([&] { Print(*target); }); });
    QObject::connect(tools->addAction(u"Ajustar"_s), &QAction::triggered, preview,
                     &QPrintPreviewWidget::fitInView);
    QObject::connect(tools->addAction(u"Largura"_s), &QAction::triggered, preview,
                     &QPrintPreviewWidget::fitToWidth);
    // A printer of its own takes the dialog's choices, leaving the preview's printer as it is.
    // Cancelling ends quietly.
    QObject::connect(tools->addAction(u"Imprimir"_s), &QAction::triggered, &window, [this, &window] {
        guard([&] {
            QPrinter device(QPrinter::HighResolution);
            device.setPageLayout(pageLayout());
            QPrintDialog dialog(&device, &window);
            if (dialog.exec() == QDialog::Accepted && Print(device) == 0)
                messages().error(u"Não foi possível imprimir o relatório: nenhuma página foi gerada para a "
                                 u"impressora \"%1\"."_s.arg(device.printerName()));
        });
    });
    QObject::connect(tools->addAction(u"Salvar PDF"_s), &QAction::triggered, &window, [this, &window] {
        guard([&] {
            QString path = QFileDialog::getSaveFileName(&window, u"Salvar"_s, QRLabel1.trimmed() + u".pdf"_s,
                                                        u"Arquivos PDF (*.pdf)"_s);
            if (path.isEmpty())
                return;
            // "vendas" becomes "vendas.pdf", while "vendas.PDF" is kept.
            if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
                path += u".pdf"_s;
            if (!SavePdf(path))
                messages().error(u"Não foi possível salvar o PDF em \"%1\". Verifique se a pasta existe e "
                                 u"permite gravação."_s.arg(QDir::toNativeSeparators(path)));
        });
    });
    // Most of the screen, the page fitted to the width, whether or not a window manager
    // honours the maximised state.
    preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Integer arithmetic: a 1920 by 1080 area gives 1728 by 972, which the move below centres.
        const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
        window.resize(size);
        window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        window.resize(1024, 768);
    }
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace zelta
