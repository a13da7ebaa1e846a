/*
 * Runs the library's entry points the way a host program does: session rows go into
 * zelta.zelta_session, DBSync receives the host's connection, and the tests read what
 * DataModule_Library took over. A second fixture adds an export call that opens a list form,
 * replacing the form factory and the local clock so that no user is needed. Those two hooks belong
 * to the library, not to the fixture, so they are set after the base SetUp and cleared before the
 * base TearDown. The clock tolerance is also tested alone, with fixed times and no database.
 */
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "host/Library.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
#include <QTest>
#include <QTimer>

using namespace zelta;
using zelta::test::DbTest;

namespace {

class LibraryTest : public DbTest {
protected:
    // The order goes into n_value, apart from the order of insertion, so a test can insert rows
    // shuffled and see which of the two the library follows.
    void session(const QString& name, const QString& value, int order) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta.zelta_session (name, c_value, n_value) VALUES (:n, :c, :o)"))
            .bind(QStringLiteral("n"), name)
            .bind(QStringLiteral("c"), value)
            .bind(QStringLiteral("o"), order)
            .exec();
    }
    void sync() {
        // QSqlDatabase is a handle: this local copy refers to the same connection as db(), and its
        // going out of scope closes nothing while db() still holds it.
        QSqlDatabase host = db();
        library::DBSync(nullptr, &host, nullptr);
    }
};

TEST_P(LibraryTest, SessionParametersAreReadInOrderAndDeleted) {
    // The rows are inserted with orders 3, 1, 2, 4 and must come back as 1, 2, 3, 4, with the
    // "*BDE*" prefix removed and name and value joined by "=".
    session(QStringLiteral("*BDE*PASSWORD"), QStringLiteral("segredo"), 3);
    session(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("erp"), 1);
    session(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2);
    session(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("5"), 4);
    session(QStringLiteral("OTHER"), QStringLiteral("kept"), 0);
    sync();
    EXPECT_EQ(DataModule_Library->Params,
              QStringList({QStringLiteral("SERVER NAME=erp"), QStringLiteral("DEFAULT COMPANY=2"),
                           QStringLiteral("PASSWORD=segredo"), QStringLiteral("DEFAULT COMPANY=5")}));
    // The first line of a name wins when the value is looked up.
    EXPECT_EQ(DataModule_Library->param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
    // The one row left is OTHER: rows without the prefix are neither read into Params nor deleted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta.zelta_session")).toInt(), 1);
    // The library still runs on the host's connection after the hand-over.
    EXPECT_TRUE(DataModule_Library->connected());
    EXPECT_EQ(DataModule_Library->Database1().connectionName(), db().connectionName());
}

TEST_P(LibraryTest, NoSessionRowsLeaveAnEmptyListAndPortuguese) {
    sync();
    EXPECT_TRUE(DataModule_Library->Params.isEmpty());
    EXPECT_EQ(DataModule_Library->activeLanguage(), 1);
    EXPECT_TRUE(DataModule_Library->param(QStringLiteral("SERVER NAME")).isEmpty());
}

TEST_P(LibraryTest, LanguageFromTheSessionParameter) {
    // Text that is empty or no number falls back to 1, while blanks around a number are ignored,
    // so " 3 " still gives 3.
    const struct {
        const char* value;
        int language;
    } cases[] = {{"3", 3}, {"2", 2}, {"", 1}, {"english", 1}, {" 3 ", 3}};
    // The cases share one database. The second gives 2 although the first left 3, so each sync
    // must replace the earlier parameters; a list that only grew would still find the old first
    // line.
    for (const auto& c : cases) {
        session(QStringLiteral("*BDE*LANGUAGE"), QString::fromUtf8(c.value), 1);
        sync();
        EXPECT_EQ(DataModule_Library->activeLanguage(), c.language) << c.value;
    }
}

TEST_P(LibraryTest, AnUnknownSessionRowIsKeptButHarmless) {
    // The unknown row comes before LANGUAGE, so a reader that stopped at the first unknown name
    // would miss the language.
    session(QStringLiteral("*BDE*UNKNOWN"), QStringLiteral("x"), 1);
    session(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2);
    sync();
    EXPECT_EQ(DataModule_Library->param(QStringLiteral("UNKNOWN")), QStringLiteral("x"));
    EXPECT_EQ(DataModule_Library->activeLanguage(), 3);
}

TEST_P(LibraryTest, DBSyncNeverClosesTheHostConnection) {
    sync();
    sync();
    library::LibExit();
    EXPECT_TRUE(db().isOpen());
    // A real query is run because isOpen() alone does not show that the connection still works.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dummy FROM dual")).toString(), QStringLiteral("X"));
}

ZELTA_DB_TEST_SUITE(LibraryTest);

TEST(ClockCheck, ThreeHoursEitherWay) {
    const QDateTime server(QDate(2026, 12, 15), QTime(12, 0));
    // The limit is inclusive on both sides: 180 minutes passes and 181 fails, whether the local
    // clock is ahead or behind.
    const struct {
        int minutes;
        bool passes;
    } cases[] = {{0, true},    {179, true},  {-179, true}, {180, true},
                 {-180, true}, {181, false}, {-181, false}};
    for (const auto& c : cases)
        EXPECT_EQ(library::relogioDentroDaTolerancia(server, server.addSecs(c.minutes * 60)), c.passes)
            << c.minutes;
}

class ExportTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one must stop by
        // itself before it uses the database.
        if (IsSkipped())
            return;
        library::setListFormFactory([this] {
            auto* dialog = new QDialog;
            QObject::connect(dialog, &QDialog::destroyed, [this] { ++destroyed; });
            // The timer fires only once an event loop runs, so shown counts forms that really ran,
            // not forms that were built. With the dialog as its context, the callback is dropped
            // if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [this, dialog] {
                ++shown;
                dialog->accept();
            });
            // The library takes over the dialog; the destroyed counter tells the tests when it let
            // go of it.
            return dialog;
        });
        sync();
    }
    void TearDown() override {
        // Both hooks are cleared because the factory captures this fixture, which is gone once the
        // test ends.
        library::setLocalClock(nullptr);
        library::setListFormFactory(nullptr);
        LibraryTest::TearDown();
    }
    int shown = 0;
    int destroyed = 0;
};

TEST_P(ExportTest, ModalListOpensWhenTheClocksAgree) {
    test::ScriptedMessages::Guard messages;
    // Two hours and 59 minutes behind is 179 minutes, inside the limit with a minute to spare for
    // the time the call itself takes.
    library::setLocalClock([] { return QDateTime::currentDateTime().addSecs(-(2 * 3600 + 59 * 60)); });
    library::Ex_F_RecebimentoGado(nullptr, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(ExportTest, ModalListRefusedWhenTheClocksDiffer) {
    test::ScriptedMessages::Guard messages;
    // Three hours and one minute ahead is 181 minutes, just past the limit.
    library::setLocalClock([] { return QDateTime::currentDateTime().addSecs(3 * 3600 + 60); });
    library::Ex_F_RecebimentoGado(nullptr, true);
    EXPECT_EQ(shown, 0);
    // Destroyed once but never shown: the form is built before the clock check refuses it, and the
    // refusal must still free it.
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_EQ(messages->shown[0].kind, Messages::Kind::Warning);
}

TEST_P(ExportTest, NonModalIgnoresTheClockAndLivesUntilLibExit) {
    test::ScriptedMessages::Guard messages;
    library::setLocalClock([] { return QDateTime::currentDateTime().addDays(2); });
    library::Ex_F_RecebimentoGado(nullptr, false);
    // The non-modal call does not wait for the form, so the events have to be processed here for
    // the timer to fire.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    // accept() hides the dialog without deleting it; the library keeps it until LibExit.
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(messages->shown.isEmpty());
    library::LibExit();
    EXPECT_EQ(destroyed, 1);
}

TEST_P(ExportTest, LoadingTheLibraryLeavesTheHostsLocaleAlone) {
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it applies to the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    library::LibExit();
    library::load();
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    QLocale::setDefault(before);
}

TEST_P(ExportTest, TheServerClockIsTruncatedToTheSecondNeverAhead) {
    // A rounded server clock is half a second ahead half the time; read many times, a
    // truncated one is never ahead of the same clock read right after.
    for (int i = 0; i < 40; ++i) {
        // The server clock must be read first. Read in the other order, a correct server time
        // could be later than the local one.
        const QDateTime server = DataHoraServidor();
        const QDateTime local = QDateTime::currentDateTime();
        ASSERT_LE(server, local) << "read " << i << ": " << server.toString(Qt::ISODateWithMs).toStdString()
                                 << " > " << local.toString(Qt::ISODateWithMs).toStdString();
        // The pause spreads the 40 reads over at least 280 ms, so they fall on different fractions
        // of a second.
        QTest::qWait(7);
    }
}

// Deriving from LibraryTest inherits its fixture, not its TEST_P cases, so this suite needs its
// own instantiation.
ZELTA_DB_TEST_SUITE(ExportTest);

} // namespace
