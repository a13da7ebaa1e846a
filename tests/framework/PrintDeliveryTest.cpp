// Delivering a text job to a printer the module writes itself: the small setup dialog, the
// deadline that keeps the screen alive, the models that cannot take text, the feed lines.
#include "ModalDriver.h"
#include "core/Errors.h"
#include "framework/TextPrint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelta;
using namespace Qt::StringLiterals;

namespace {

// Sends text jobs to temporary files and a FIFO standing in for printers, then inspects the bytes
// or the error. A job goes through open, setup, print and close; the output is checked after
// close, which is also where an unsuitable model is refused. Reading a file that cannot be opened
// gives an empty array, so a missing ticket shows up as zero copies.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PrintDelivery, DirectTargetAsksOnlyForTheCopiesAndShowsWhereTheTicketGoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ticket.prn"_s);
    TextPrintJob job(TextPrintTarget::parse(u"file:"_s + path), u"Ticket"_s);
    job.setPageWidth(10);
    job.setPageLength(2);
    job.open();
    QString shownTarget;
    // Registered before setup() because the dialog opens inside that call, and the lambda has to
    // operate it from there.
    test::whenModal([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        shownTarget = modal->findChild<QLabel*>(u"destino"_s)->text();
        auto* copies = modal->findChild<QSpinBox*>(u"copias"_s);
        // The copies take the keyboard as the dialog opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == copies; }, 2000));
        // The focus check above does not end the test when it fails, so the keys are skipped here
        // and OK is still clicked to close the dialog.
        if (QApplication::focusWidget() == copies) {
            // Selecting the present number makes the typed 3 replace it instead of adding a digit
            // to it.
            copies->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
        }
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(job.setup());
    job.print(1, 1, u"x"_s);
    job.close();
    EXPECT_EQ(shownTarget, u"file:"_s + path);
    // Each copy holds the single printed "x" followed by a carriage return, so three matches mean
    // three copies.
    EXPECT_EQ(readAll(path).count("x\r"), 3);
}

TEST(PrintDelivery, CancelledDirectSetupWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ticket.prn"_s);
    TextPrintJob job(TextPrintTarget::parse(u"file:"_s + path));
    job.open();
    test::whenModal([](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(job.setup());
    // Printing and closing after a refused setup must be harmless: no exception, and not even an
    // empty file.
    job.print(1, 1, u"x"_s);
    job.close();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PrintDelivery, GraphicAndPclModelsAreRefusedOnDirectTargetsButNotOnQueues) {
    QTemporaryDir dir;
    for (const char* model : {"HP LaserJet", "PCL", "grafico"}) {
        const QString path = dir.filePath(QString::fromLatin1(model).remove(u' ') + u".prn"_s);
        TextPrintTarget target = TextPrintTarget::parse(u"file:"_s + path);
        target.model = QString::fromLatin1(model);
        // Accepts the setup without a dialog; the returned handler is put back after the job.
        const TextPrintSetupHandler old = installTextPrintSetup([](TextPrintSetup&) { return true; });
        TextPrintJob job(target);
        job.open();
        ASSERT_TRUE(job.setup());
        job.print(1, 1, u"x"_s);
        try {
            job.close();
            // Reached only if close() accepted the job without throwing.
            ADD_FAILURE() << model << ": printed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(u"não imprime texto direto"_s)) << e.message().toStdString();
        }
        installTextPrintSetup(old);
        EXPECT_FALSE(QFile::exists(path)) << model;
    }
    // A system queue converts what it receives: a graphic model is fine there.
    TextPrintTarget queue = TextPrintTarget::parse(u"queue:LaserJet"_s);
    EXPECT_FALSE(queue.isDirect());
}

TEST(PrintDelivery, APrinterThatNeverAnswersIsAbandonedAtTheDeadlineAndNotReportedAsPrinted) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(u"lp0"_s));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO for writing blocks until someone reads: a printer switched off.
    TextPrintTarget target = TextPrintTarget::parse(u"device:"_s + QFile::decodeName(fifo));
    // One second keeps the test short, and the same number is expected in the error text.
    target.timeoutSeconds = 1;
    bool painted = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { painted = true; });
    // The 50 ms timer can fire only if events are processed during the send, so it shows whether
    // the wait kept the event loop running.
    tick.start(50);
    try {
        sendRawWithDeadline(target, "DATA");
        ADD_FAILURE() << "reported as printed";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(u"não respondeu em 1 s"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"não foi impresso"_s));
    }
    EXPECT_TRUE(painted) << "the event loop was held while waiting";
    // Let the abandoned writer finish so the process ends cleanly.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char buffer[16];
    // A read gives 0 without a writer and -1 while the pipe is empty, so only a positive count
    // ends the loop early; otherwise it gives up after about 2 seconds.
    for (int i = 0; i < 200; ++i) {
        if (::read(reader, buffer, sizeof buffer) > 0)
            break;
        QTest::qWait(10);
    }
    ::close(reader);
}

TEST(PrintDelivery, TrailingBlankLinesAreFedOnARollPrinter) {
    TextPage page(6, 40);
    page.print(1, 1, u"x"_s);
    for (int line = 2; line <= 5; ++line)
        page.print(line, 1, QString());
    EXPECT_EQ(page.lastLine(), 1);
    EXPECT_EQ(page.lastFedLine(), 5);
    // After the reset ESC @ come "x" and five CR LF pairs, one for each fed line; the page's
    // unused sixth line is not fed.
    EXPECT_EQ(renderEscP({page}, {10, TextPrinterMode::Roll40}), QByteArray("\x1b@x\r\n\r\n\r\n\r\n\r\n"));
}
