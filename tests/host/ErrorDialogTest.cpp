// The error dialog: the database's wording of the message, the technical information on
// the clipboard, the fallback when the wording cannot be read, and the accounting path.
#include "host/ErrorDialog.h"
#include "DbTest.h"
#include "ScriptedMessages.h"
#include "core/DataModule.h"
#include "framework/Guard.h"
#include "host/ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <ostream>

// Runs the error path from reportUnhandled() and guard() to what the user sees. Modal windows
// block the caller, so a test first queues an action with whenModal() and then raises the error;
// the action inspects and closes the window from inside its event loop, and the checks follow once
// the call returns. The database supplies the wording and holds the accounting inconsistencies.
// PrintTo sits in Qt's namespace so that argument-dependent lookup finds it for QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace zelta;

namespace {

// Looks for a modal window every 5 ms, arming a new timer each time, for about a second and a
// half. Call it before the blocking call. When the tries run out the action still runs, with a
// null pointer, so it has to check its argument.
void whenModal(std::function<void(QWidget*)> action, int tries = 300) {
    QTimer::singleShot(5, qApp, [action = std::move(action), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && tries > 0) {
            whenModal(std::move(action), tries - 1);
            return;
        }
        action(modal);
    });
}

class ErrorDialogTest : public zelta::test::DbTest {
protected:
    void TearDown() override {
        // Runs after every test, including those that never installed the dialog, and before the
        // base class takes its own set-up down.
        TF_Erro::uninstall();
        zelta::test::DbTest::TearDown();
    }
    // Adds one row for the current user and company 1 to the temporary table. Both texts are
    // placed straight into the SQL, so they must not contain a single quote.
    void addInconsistency(const QString& especie, const QString& descricao) {
        exec(QStringLiteral("INSERT INTO zelta_fis.inconsistencia_contabil_temp "
                            "(usuario, codigo_empresa, data, chave, especie, documento, descricao_erro) "
                            "SELECT zelta_usuario(), 1, '2026-12-14', 'NF 123', '%1', '123', '%2' FROM dual")
                 .arg(especie, descricao));
    }
    // Counts a different table from the one addInconsistency() fills: rows appear here only once
    // the error has been handled.
    int kept() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_fis.inconsistencia_contabilizacao")).toInt();
    }
};

TEST_P(ErrorDialogTest, ShowsTheDatabaseWordingAndCopiesTheTechnicalText) {
    // Each database words the same violation in its own way; both must lead to the same sentence
    // for the user.
    const QString technical =
        postgres() ? QStringLiteral("ERROR:  null value in column \"nome\" of relation \"entidade\" "
                                    "violates not-null constraint\n(23502) QPSQL: Unable to create query")
                   : QStringLiteral("NOT NULL constraint failed: entidade.nome Unable to fetch row");
    const QString wording = QStringLiteral("O campo nome da tabela entidade deve ser informado.");

    TF_Erro::install();
    QString memo, title;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TF_Erro*>(w);
        ASSERT_NE(dialog, nullptr);
        memo = dialog->Memo1->toPlainText();
        title = dialog->windowTitle();
        // Copied while the dialog is open; the clipboard is checked after it has closed.
        dialog->Copiarinformaestcnicas1->trigger();
        dialog->Fechar1->trigger(); // closes like "&OK"
    });
    // Returns only after the queued action has closed the dialog, so memo and title are filled by
    // then.
    reportUnhandled(DatabaseError(technical));
    EXPECT_EQ(memo, wording);
    EXPECT_EQ(title, QStringLiteral("Mensagem"));
    // The dialog object outlives its closing, hidden, with the technical text still readable.
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(F_Erro->sMensagemTecnica, technical);
    // The copied text holds both the wording shown and the original message, each under its own
    // heading.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\n") + wording +
                  QStringLiteral("\n\n****** Mensagem Técnica ******\n") + technical + QStringLiteral("\n"));
}

TEST_P(ErrorDialogTest, AMultiLineMessageKeepsItsLines) {
    TF_Erro dialog;
    dialog.prepare(QStringLiteral("Primeira linha.\nSegunda linha."));
    // toPlainText() gives a line feed for a soft break as well as for a new paragraph, so the
    // block count is what proves there are two paragraphs.
    EXPECT_EQ(dialog.Memo1->document()->blockCount(), 2);
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Primeira linha.\nSegunda linha."));
}

TEST_P(ErrorDialogTest, WithoutTheDatabaseTheUntranslatedMessageIsShown) {
    DataModule_Library->detach(); // as after the connection was lost
    TF_Erro dialog;
    dialog.prepare(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("ORA-03113: end-of-file on communication channel"));
    // Gives the connection back so that what runs after this test finds the module attached.
    DataModule_Library->adopt(db());
}

TEST_P(ErrorDialogTest, AbortNeverReachesTheDialog) {
    zelta::test::ScriptedMessages::Guard scripted;
    int shown = 0;
    setUnhandledErrorHandler([&](const std::exception&) { ++shown; });
    // Abort makes guard() return false like any failure, but the handler is not called.
    EXPECT_FALSE(guard([] { throw Abort(); }));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(guard([] { throw Error(QStringLiteral("x")); }));
    // Even a thrown int reaches the handler, which takes a std::exception; together with the Error
    // above that makes two calls.
    EXPECT_FALSE(guard([] { throw 42; }));
    EXPECT_EQ(shown, 2);
    // A handler that fails itself still leaves the user a message, and nothing escapes.
    setUnhandledErrorHandler([](const std::exception&) { throw Error(QStringLiteral("handler")); });
    EXPECT_FALSE(guard([] { throw Error(QStringLiteral("original")); }));
    ASSERT_EQ(scripted->shown.size(), 1);
    // The fallback has to show the error that started it all, not merely the handler's own
    // failure.
    EXPECT_TRUE(scripted->shown.at(0).text.contains(QStringLiteral("original")));
    // Otherwise later tests would inherit the handler that throws.
    setUnhandledErrorHandler({});
}

TEST_P(ErrorDialogTest, AccountingErrorWithoutInconsistenciesShowsNothing) {
    TF_Erro::install();
    bool shown = false;
    QTimer probe;
    // Closes whatever modal window appears, so an unwanted one fails the test instead of blocking
    // it for good.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    probe.start(5);
    reportUnhandled(Error(QStringLiteral("ORA-20000: CTB_ONLINE: lançamento sem conta")));
    probe.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(kept(), 0);
}

TEST_P(ErrorDialogTest, AccountingErrorListsTheInconsistenciesAndClearsThem) {
    // Company 1 is the one the inconsistency rows refer to; the report shows its name in capitals.
    exec(QStringLiteral(
        "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Modelo')"));
    addInconsistency(QStringLiteral("NFE"), QStringLiteral("Conta contábil não informada"));
    addInconsistency(QStringLiteral("CTE"), QStringLiteral("Centro de custo inválido"));
    TF_Erro::install();
    int rows = -1;
    QString footer, caption, report;
    whenModal([&](QWidget* w) {
        auto* window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
        ASSERT_NE(window, nullptr);
        rows = window->recordCount();
        footer = window->Footer->text();
        caption = window->windowTitle();
        report = window->Relatorio()->toPlainText();
        // While the window is open the two rows are in the permanent table; after it closes the
        // count is back to 0.
        EXPECT_EQ(kept(), 2);
        window->B_Sair->click();
    });
    // The same ORA-20000: CTB_ONLINE prefix as in the test above; here rows are waiting, so the
    // list opens in place of the error dialog.
    reportUnhandled(Error(QStringLiteral("ORA-20000: CTB_ONLINE")));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, QStringLiteral("Total:2"));
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_TRUE(report.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(report.contains(QStringLiteral("Empresa: FRIGORÍFICO MODELO")));
    EXPECT_TRUE(report.contains(QStringLiteral("Período: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("Centro de custo inválido")));
    EXPECT_EQ(kept(), 0);
}

ZELTA_DB_TEST_SUITE(ErrorDialogTest);

} // namespace
