// The list report built from a real grid: layout from the grid's columns, the company logo,
// pagination, and a PDF written to disk.

#include "DbTest.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedMessages.h"

#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/EntryGrid5.h"
#include "framework/FiltroGlobal2.h"
#include "framework/Listagem5.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace zelta;
using zelta::test::DbTest;

namespace {

// Builds the list report from a QTableView over a database query and checks column layout, page
// orientation, logo, PDF output and preview window. The fixture stores one company and 70
// entities, then chains Dataset, DatasetModel and grid; each test adjusts widths, query or form
// before the grid reaches the report. Layout can be read straight after CriaRelatorio, while the
// PDF tests go on to SavePdf and inspect the bytes on disk. Tests that open a window queue their
// actions on a timer first, because the opening call blocks until that window closes.
class ListagemTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        exec(
            u"INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Frigorífico Ômega')"_s);
        // The 40 by 20 size is what the PDF test later expects to find in QRImage1.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        // The PNG is binary, so it travels as a bound value instead of being pasted into the
        // statement like the plain rows.
        Query(db())
            .sql(u"UPDATE zelta_fis.empresa SET logotipo = :l WHERE codigo_empresa = 3"_s)
            .bind(u"l"_s, png)
            .exec();
        SetEmpresa(3);
        // The number of rows matters: the landscape test relies on 70 of them overflowing one
        // page. A single arg() call fills all three %1 markers.
        for (int i = 1; i <= 70; ++i)
            exec(
                u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (%1, %1, 'Nome %1', 1)"_s
                    .arg(i));
        data = std::make_unique<Dataset>();
        // The tests address these columns by position, 0 to 3, so the order of the select list
        // must stay as it is.
        data->setSql(
            u"SELECT id_entidade \"Código\", nome \"Nome\", codigo_entidade \"Outro\", ativa \"Ativa\" FROM "
            "zelta_ven.entidade ORDER BY id_entidade"_s);
        data->open();
        model = std::make_unique<DatasetModel>(*data);
        grid = std::make_unique<QTableView>();
        grid->setModel(model.get());
    }
    // Released from the outside in: the grid points to the model and the model refers to the
    // dataset. After a skipped SetUp the pointers are null and the resets do nothing.
    void TearDown() override {
        grid.reset();
        model.reset();
        data.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<Dataset> data;
    std::unique_ptr<DatasetModel> model;
    std::unique_ptr<QTableView> grid;
};

// Counts page objects in the raw PDF. The [^s] keeps the "/Type /Pages" tree node out of the
// count, and Latin-1 maps each byte to one character, so binary streams cannot break the
// conversion.
int pdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(pdf).count(page));
}

TEST_P(ListagemTest, ColumnsOfTheGridWithAlignmentByKind) {
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 250);
    grid->setColumnWidth(2, 90);
    grid->setColumnHidden(3, true);
    TF_Listagem5 report;
    report.CriaRelatorio(grid.get());
    const ListagemLayout& layout = report.layout();
    ASSERT_EQ(layout.items.size(), 3);
    EXPECT_EQ(layout.items.at(0).title, u"Código"_s);
    EXPECT_TRUE(layout.items.at(0).rightAligned);
    EXPECT_FALSE(layout.items.at(1).rightAligned);
    // Left edges add up the widths before them: the second column starts at 80, the third at 80 +
    // 250 = 330.
    EXPECT_EQ(layout.items.at(1).left, 80);
    EXPECT_EQ(layout.items.at(2).left, 330);
    EXPECT_EQ(report.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report.QRLabel1, u"Título do Relatório"_s);
}

TEST_P(ListagemTest, TooWideGridTurnsLandscapeDropsColumnsAndWritesAPaginatedPdf) {
    grid->setColumnWidth(0, 400);
    grid->setColumnWidth(1, 400);
    grid->setColumnWidth(2, 400);
    grid->setColumnWidth(3, 100);
    TF_Listagem5 report;
    report.CriaRelatorio(grid.get());
    report.QRLabel1 = u"Listagem Recebimento do Gado"_s;
    EXPECT_EQ(report.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(report.footerShift(), 328);
    // The widths come to 1300. "Outro" would end at 1200 and is dropped, yet the narrower "Ativa"
    // after it is kept, since 400 + 400 + 100 = 900 fits. Dropping one column does not end the
    // layout.
    ASSERT_EQ(report.layout().items.size(), 3);
    EXPECT_EQ(report.layout().dropped.size(), 1);
    EXPECT_EQ(report.layout().dropped.first().title, u"Outro"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"listagem.pdf"_s);
    ASSERT_TRUE(report.SavePdf(path));
    EXPECT_EQ(report.QRImage1Tag, 1);
    EXPECT_EQ(report.QRImage1.size(), QSize(40, 20));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // 70 rows do not fit on one landscape page.
    EXPECT_GE(pdfPages(pdf), 2);
}

TEST_P(ListagemTest, EmptyListStillPrintsOnePage) {
    // The same Dataset is reopened with a query that yields no rows, so the grid and model built
    // in SetUp stay connected.
    data->close();
    data->setSql(u"SELECT id_entidade \"Código\" FROM zelta_ven.entidade WHERE 1 = 0"_s);
    data->open();
    TF_Listagem5 report;
    report.CriaRelatorio(grid.get());
    QTemporaryDir dir;
    ASSERT_TRUE(report.SavePdf(dir.filePath(u"vazio.pdf"_s)));
    QFile file(dir.filePath(u"vazio.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPages(file.readAll()), 1);
}

class ListaTeste : public TF_EntryGrid5 {};

TEST_P(ListagemTest, ListFormPrintsItsGridTitledWithItsCaption) {
    instalaFiltroEListagem();
    ListaTeste form;
    form.setWindowTitle(u"Recebimento do Gado"_s);
    QString title;
    // Should a window open by mistake, this records its title and closes it, so the test fails
    // instead of hanging.
    QTimer::singleShot(0, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            title = preview->windowTitle();
            preview->close();
        }
    });
    form.B_PrintClick(); // no grid: nothing happens, no window
    // Runs the timer queued above. Left pending, it would fire inside the second preview and close
    // it before the sizes are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(title.isEmpty());
    form.Grid = grid.get();
    QString report;
    QSize size;
    QTimer::singleShot(0, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            title = preview->windowTitle();
            report = preview->accessibleName();
            size = preview->size();
            preview->close();
        }
    });
    form.B_PrintClick();
    EXPECT_EQ(title, u"Visualização"_s);
    EXPECT_EQ(report, u"Listagem Recebimento do Gado"_s);
    // A page can be read: most of the screen, whether or not a window manager maximises it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(size.width(), screen.width() * 8 / 10);
    EXPECT_GE(size.height(), screen.height() * 8 / 10);
}

TEST_P(ListagemTest, APdfThatCannotBeSavedSaysSo) {
    auto scripted = test::ScriptedMessages::Guard();
    TF_Listagem5 report;
    report.CriaRelatorio(grid.get());
    report.QRLabel1 = u"Entidades"_s;
    QTemporaryDir dir;
    // The folder is never created, so writing the file has to fail.
    const QString target = dir.filePath(u"missing-folder/entidades.pdf"_s);
    QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        QAction* save = nullptr;
        for (QAction* action : preview->findChild<QToolBar*>()->actions())
            if (action->text() == u"Salvar PDF"_s)
                save = action;
        ASSERT_NE(save, nullptr);
        // Registered before the trigger, because the file dialog blocks inside trigger(). The
        // preview is itself modal and has to be passed over.
        test::whenModalOtherThan(preview, [&, preview](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            files->selectFile(target);
            // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
            // Preview() returns only when its window closes. With the window as context, the call
            // is dropped if the window is destroyed first.
            QTimer::singleShot(0, preview, &QWidget::close);
        });
        save->trigger();
    });
    report.Preview();
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown.at(0).kind, Messages::Kind::Error);
    EXPECT_TRUE(scripted->shown.at(0).text.startsWith(u"Não foi possível salvar o PDF em"_s));
}

} // namespace

ZELTA_DB_TEST_SUITE(ListagemTest);
