// The detail form's save protocol, close question, delete, read-only display and Enter,
// on both engines, through a small example screen.
#include "ExampleDetail.h"
#include "ModalDriver.h"

#include "DbTest.h"
#include "ScriptedMessages.h"
#include "framework/Guard.h"
#include "framework/Transaction.h"
#include "core/DataModule.h"
#include "host/ErrorDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using namespace zelta::test;
using Answer = Messages::Answer;

namespace {

/// Types into an edit as the user does (replacing what it shows).
void type(QLineEdit* edit, const QString& text) {
    // Selecting the old text first makes the first key replace it. Real key events are sent
    // instead of setText, so the edit reacts as it does to a user.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Gives each test two stored entities and an open dataset over them. Tests drive the form through
// q() and check the table through scalar(), which keeps what the screen shows apart from what was
// saved.
class DetailGrid5Test : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be tested
        // here before the database is used.
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1, 10, 'PECUARIA BOA VISTA', 1)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (2, 20, 'FAZENDA SANTA RITA', 1)"));
        // Opened after the inserts, so both rows are in the dataset from the start.
        q().open();
    }
    void TearDown() override {
        // Handlers set by the tests may capture their locals by reference, so the handler is
        // cleared once the test body is over.
        setUnhandledErrorHandler({});
        // The datasets go before the base class tears down the database they work on.
        entidades.reset();
        DbTest::TearDown();
    }
    Dataset& q() { return entidades->Q_Entidade; }
    // Asks the database, not the dataset. A deleted row gives a null variant, which the delete
    // test relies on.
    QVariant nomeNoBanco(int id) {
        return scalar(QStringLiteral("SELECT nome FROM zelta_ven.entidade WHERE id_entidade = %1").arg(id));
    }
    // Replaces the stored rights with a single row for the user zelta_usuario() returns; 1 denies
    // the operation and 0 allows it. Call it before opening the form, whose opening operation acts
    // on these rights.
    void setRights(int noInsert, int noUpdate, int noDelete) {
        exec(QStringLiteral("DELETE FROM zelta.usuario_direito"));
        exec(QStringLiteral("INSERT INTO zelta.usuario_direito (usuario, no_insert, no_update, no_delete) "
                            "SELECT zelta_usuario(), %1, %2, %3 FROM dual")
                 .arg(noInsert)
                 .arg(noUpdate)
                 .arg(noDelete));
    }
    std::unique_ptr<Entidades> entidades = std::make_unique<Entidades>();
};

// A save that the database refuses must leave no transaction open and lose nothing the user typed,
// so that correcting one field and saving again is enough.
TEST_P(DetailGrid5Test, FailedSaveRollsBackKeepsTheEditAndSavesAfterCorrecting) {
    ScriptedMessages::Guard scripted;
    QStringList reported;
    setUnhandledErrorHandler([&](const std::exception& e) { reported << messageOf(e); });
    TF_EntidadeDetalhe form(q());
    // Set by hand because the test calls Grava directly, without one of the opening operations.
    form.MainTable = &q();
    q().locate(QStringLiteral("Id"), 2.0);
    q().edit();
    q().fieldByName(QStringLiteral("Fantasia")).setValue(QStringLiteral("SANTA RITA"));
    q().fieldByName(QStringLiteral("Nome")).setValue(QVariant()); // NOT NULL in the database

    // Through the button's guard: the error reaches the handler, never the caller.
    EXPECT_FALSE(guard([&] { form.Grava(); }));
    // Stops the test here on a mismatch, since reported.at(0) is read further down.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(inTransaction(db()));
    // The rollback concerns the database alone: the row is still being edited, the change is still
    // pending and Fantasia keeps its new text, while the stored name is the old one.
    EXPECT_EQ(q().state(), Dataset::State::Edit);
    EXPECT_TRUE(q().updatesPending());
    EXPECT_EQ(q().fieldByName(QStringLiteral("Fantasia")).value().toString(), QStringLiteral("SANTA RITA"));
    EXPECT_EQ(nomeNoBanco(2).toString(), QStringLiteral("FAZENDA SANTA RITA"));
    // The user reads the database's wording of the failure.
    const QString translated = TF_Erro::mensagemErro(reported.at(0));
    EXPECT_FALSE(translated.isEmpty());
    // Had no translation matched, the raw text could come back unchanged, so being non-empty is
    // not enough.
    EXPECT_NE(translated, reported.at(0));

    q().fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("FAZENDA SANTA RITA II"));
    // Called without the guard this time, so an exception would fail the test instead of ending in
    // the handler.
    form.Grava();
    EXPECT_EQ(q().state(), Dataset::State::Browse);
    EXPECT_FALSE(q().updatesPending());
    EXPECT_FALSE(inTransaction(db()));
    EXPECT_EQ(nomeNoBanco(2).toString(), QStringLiteral("FAZENDA SANTA RITA II"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT fantasia FROM zelta_ven.entidade WHERE id_entidade = 2")).toString(),
        QStringLiteral("SANTA RITA"));
}

TEST_P(DetailGrid5Test, FailedSaveShowsTheTranslatedErrorInTheErrorDialog) {
    ScriptedMessages::Guard scripted;
    TF_Erro::install();
    TF_EntidadeDetalhe form(q());
    form.MainTable = &q();
    q().insert();
    q().fieldByName(QStringLiteral("Id")).setValue(3.0);
    q().fieldByName(QStringLiteral("Código")).setValue(10.0); // the code of entity 1: unique
    q().fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("REPETIDA"));
    QString memo, technical;
    // Registered before the click, because the error dialog is modal and the click does not return
    // until it closes. The texts are copied out while the dialog is still open.
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TF_Erro*>(w);
        ASSERT_NE(dialog, nullptr);
        memo = dialog->Memo1->toPlainText();
        technical = dialog->sMensagemTecnica;
        dialog->SpeedButton1->click();
    });
    form.B_Grava->click(); // the click runs through the guard
    // Undone at once so that the dialog does not stay the error handler for later tests, where a
    // modal window would wait for someone to close it.
    TF_Erro::uninstall();
    EXPECT_FALSE(technical.isEmpty());
    EXPECT_EQ(memo, TF_Erro::mensagemErro(technical));
    EXPECT_NE(memo, technical);
    // The row was begun with insert(), yet after the failed save it is expected in Edit, with its
    // change pending and ready to be corrected.
    EXPECT_EQ(q().state(), Dataset::State::Edit);
    EXPECT_TRUE(q().updatesPending());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_ven.entidade")).toInt(), 2);
}

// One answer to the close question: whether the form may close, the name the dataset then shows
// and the name then stored. Screen and table differ only for Cancel.
struct CloseCase {
    const char* name;
    Answer answer;
    bool closes;
    const char* nomeNaTela;
    const char* nomeNoBanco;
};

TEST_P(DetailGrid5Test, CloseWithChangesYesNoCancel) {
    const CloseCase cases[] = {
        {"Yes", Answer::Yes, true, "NOVO NOME", "NOVO NOME"},
        {"No", Answer::No, true, "PECUARIA BOA VISTA", "PECUARIA BOA VISTA"},
        {"Cancel", Answer::Cancel, false, "NOVO NOME", "PECUARIA BOA VISTA"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages::Guard scripted;
        scripted->answers = {c.answer};
        TF_EntidadeDetalhe form(q());
        form.MainTable = &q();
        q().locate(QStringLiteral("Id"), 1.0);
        q().edit();
        q().fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("NOVO NOME"));
        // podeFechar asks the question and also carries out the answer: Yes saves, No discards the
        // edit, and Cancel returns false with the edit left as it was.
        EXPECT_EQ(form.podeFechar(), c.closes);
        ASSERT_EQ(scripted->shown.size(), 1);
        EXPECT_EQ(scripted->shown.at(0).text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        EXPECT_EQ(scripted->shown.at(0).kind, Messages::Kind::Confirmation);
        EXPECT_EQ(scripted->shown.at(0).buttons, Messages::Buttons::YesNoCancel);
        EXPECT_EQ(q().fieldByName(QStringLiteral("Nome")).asString(), QString::fromUtf8(c.nomeNaTela));
        EXPECT_EQ(nomeNoBanco(1).toString(), QString::fromUtf8(c.nomeNoBanco));
        // After Cancel the row is still being edited, so the edit is closed before the pending
        // updates are dropped.
        if (q().editing())
            q().cancel();
        q().cancelUpdates();
        // The Yes case really changes the row. The old name is put back, and the dataset is closed
        // and reopened to load it, so that the next case starts from the same data.
        exec(QStringLiteral(
            "UPDATE zelta_ven.entidade SET nome = 'PECUARIA BOA VISTA' WHERE id_entidade = 1"));
        q().close();
        q().open();
    }
}

TEST_P(DetailGrid5Test, ClosingAnUnchangedRowAsksNothing) {
    ScriptedMessages::Guard scripted;
    TF_EntidadeDetalhe form(q());
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w, &form);
        form.B_Sair->click();
    });
    // Blocks until the form closes; the callback registered above runs meanwhile and presses the
    // exit button. The opening operation starts an edit, so an edit without changes must end in
    // Browse with no question.
    form.AlteraRegistro(q());
    EXPECT_TRUE(scripted->shown.isEmpty());
    EXPECT_EQ(q().state(), Dataset::State::Browse);
    EXPECT_FALSE(q().updatesPending());
}

TEST_P(DetailGrid5Test, ExcluiRegistroAnsweredNoStartsNothing) {
    ScriptedMessages::Guard scripted;
    scripted->answers = {Answer::No};
    TF_EntidadeDetalhe form(q());
    int commits = 0;
    form.OnCommit = [&](bool) {
        ++commits;
    };
    bool deleting = false;
    // Detects a delete that was started and then undone, which the row count at the end would not
    // show.
    q().beforeDelete = [&](Dataset&) {
        deleting = true;
    };
    q().locate(QStringLiteral("Id"), 1.0);
    int retorno = 0;
    // The true asks for confirmation, and retorno receives the answer. After No there must be no
    // delete, no OnCommit call, no transaction and no MainTable set on the form.
    form.ExcluiRegistro(q(), true, retorno);
    EXPECT_EQ(retorno, TF_DetailGrid5::mrNo);
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown.at(0).text, QStringLiteral("Deseja excluir registro?"));
    EXPECT_EQ(scripted->shown.at(0).buttons, Messages::Buttons::YesNo);
    EXPECT_FALSE(deleting);
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(inTransaction(db()));
    EXPECT_EQ(form.MainTable, nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_ven.entidade")).toInt(), 2);

    // Without the question, Retorno carries the answer.
    retorno = TF_DetailGrid5::mrYes;
    // With false, retorno is an input: mrYes deletes without asking. The count of shown messages
    // staying at 1 proves that no second question appeared, and OnCommit now runs once.
    form.ExcluiRegistro(q(), false, retorno);
    EXPECT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_ven.entidade WHERE id_entidade = 1")).toInt(),
              0);
    EXPECT_FALSE(q().updatesPending());
}

TEST_P(DetailGrid5Test, FailedDeleteRollsBackAndTheRowComesBack) {
    ScriptedMessages::Guard scripted;
    TF_EntidadeDetalhe form(q());
    // Fails the delete from inside the commit hook, after the row has been removed but before the
    // transaction is final. This is the way a screen can veto a delete.
    form.OnCommit = [](bool deleting) {
        if (deleting)
            throw Error(QStringLiteral("Entidade em uso."));
    };
    q().locate(QStringLiteral("Id"), 1.0);
    int retorno = TF_DetailGrid5::mrYes;
    // ExcluiRegistro is called without a guard, so the error reaches the caller once the rollback
    // is done.
    EXPECT_THROW(form.ExcluiRegistro(q(), false, retorno), Error);
    EXPECT_FALSE(inTransaction(db()));
    // The row must return to the dataset as well as to the table, with no pending delete that a
    // later save would send.
    EXPECT_EQ(q().recordCount(), 2);
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_ven.entidade")).toInt(), 2);
}

TEST_P(DetailGrid5Test, ExampleScreenInsertsChangesViewsAndDeletes) {
    ScriptedMessages::Guard scripted;
    TF_EntidadeDetalhe form(q());

    // Insert: typed into the edits, saved with "&Grava".
    setUnhandledErrorHandler([](const std::exception& e) { ADD_FAILURE() << messageOf(e).toStdString(); });
    // The callback runs while NovoRegistro below is blocked in the modal form, so it has to close
    // the form itself or the test would hang.
    whenModal([&](QWidget*) {
        q().fieldByName(QStringLiteral("Id")).setValue(3.0);
        form.DBEditCodigo->setFocus();
        type(form.DBEditCodigo, QStringLiteral("30"));
        form.DBEditNome->setFocus();
        type(form.DBEditNome, QStringLiteral("AGROPECUARIA NOVA"));
        form.B_Grava->click();
        if (form.isVisible()) {
            ADD_FAILURE() << "the form stayed open";
            // The qualified call skips overrides of done in the form, so the form closes without
            // its own checks even when the save was refused.
            form.QDialog::done(0);
        }
    });
    form.NovoRegistro(q());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(nomeNoBanco(3).toString(), QStringLiteral("AGROPECUARIA NOVA"));
    // The test does not fill in this field, so the 1 comes from the defaults of a new record.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativa FROM zelta_ven.entidade WHERE id_entidade = 3")).toInt(),
              1);
    EXPECT_EQ(form.exitRuns, 1); // the name's validation ran once before the save

    // Change, refused by the validation first, then saved.
    ASSERT_TRUE(q().locate(QStringLiteral("Id"), 3.0));
    // The refused save must leave the form open with the focus back on the name, so the user can
    // type a correction straight away. The second save then closes the form.
    whenModal([&](QWidget*) {
        form.DBEditNome->setFocus();
        type(form.DBEditNome, QStringLiteral("PROIBIDO"));
        form.B_Grava->click(); // refused: the form stays open
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), form.DBEditNome);
        type(form.DBEditNome, QStringLiteral("AGROPECUARIA NOVA LTDA"));
        form.B_Grava->click();
    });
    form.AlteraRegistro(q());
    // The refused name gave one message, and the accepted one added none.
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown.at(0).caption, QStringLiteral("Atenção"));
    EXPECT_EQ(nomeNoBanco(3).toString(), QStringLiteral("AGROPECUARIA NOVA LTDA"));

    // View: nothing can be saved.
    bool gravaEnabled = true, novoEnabled = true;
    whenModal([&](QWidget*) {
        // Joined with OR, so the expected false proves that both the button and the menu action
        // are disabled. The later check uses AND, since there both must be enabled.
        gravaEnabled = form.B_Grava->isEnabled() || form.Grava1->isEnabled();
        novoEnabled = form.B_Novo->isEnabled() || form.Novo1->isEnabled();
        form.B_Sair->click();
    });
    form.ConsultaRegistro(q());
    EXPECT_FALSE(gravaEnabled);
    EXPECT_FALSE(novoEnabled);

    // ...and a later change on the same form has them back.
    whenModal([&](QWidget*) {
        gravaEnabled = form.B_Grava->isEnabled() && form.Grava1->isEnabled();
        novoEnabled = form.B_Novo->isEnabled() && form.Novo1->isEnabled();
        form.B_Sair->click();
    });
    form.AlteraRegistro(q());
    EXPECT_TRUE(gravaEnabled);
    EXPECT_TRUE(novoEnabled);

    // Delete.
    scripted->answers = {Answer::Yes};
    // Called with its defaults, ExcluiRegistro asks first, which uses up the scripted Yes.
    form.ExcluiRegistro(q());
    EXPECT_TRUE(nomeNoBanco(3).isNull());
    EXPECT_EQ(q().recordCount(), 2);
}

TEST_P(DetailGrid5Test, ReadOnlyDisplayAndItsUndoOnTheSameForm) {
    ScriptedMessages::Guard scripted;
    TF_EntidadeDetalhe form(q());
    form.B_Novo->setEnabled(false); // a state of the subclass's own, kept through the display
    // Denies updates only, so AlteraRegistro opens the form for display.
    setRights(0, 1, 0);
    q().locate(QStringLiteral("Id"), 1.0);
    struct Seen {
        bool novo, grava, sair, novo1, grava1, sair1, adiciona1, gridEditable;
    } seen{};
    // Takes a snapshot that must be made while the form is open, because closing it restores the
    // states. The grid counts as editable only if it has edit triggers and its model is not
    // read-only.
    const auto look = [&] {
        seen = {form.B_Novo->isEnabled(),
                form.B_Grava->isEnabled(),
                form.B_Sair->isEnabled(),
                form.Novo1->isEnabled(),
                form.Grava1->isEnabled(),
                form.Sair1->isEnabled(),
                form.Adiciona1->isEnabled(),
                form.grid->editTriggers() != QAbstractItemView::NoEditTriggers && !form.model.readOnly()};
    };
    whenModal([&](QWidget*) {
        look();
        // Typing is possible, but closing asks nothing.
        q().fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("MUDOU"));
        form.B_Sair->click();
    });
    form.AlteraRegistro(q());
    // The form opens even without the update right, but only the exit controls stay usable.
    EXPECT_TRUE(form.NO_Update);
    EXPECT_FALSE(seen.novo || seen.grava || seen.novo1 || seen.grava1 || seen.adiciona1 || seen.gridEditable);
    EXPECT_TRUE(seen.sair && seen.sair1);
    EXPECT_TRUE(scripted->shown.isEmpty());
    EXPECT_EQ(q().state(), Dataset::State::Browse); // the opening operation cancelled the edit
    EXPECT_EQ(nomeNoBanco(1).toString(), QStringLiteral("PECUARIA BOA VISTA"));

    // Opening it twice read-only keeps the form's own states.
    whenModal([&](QWidget*) { form.B_Sair->click(); });
    // A second display must not record the already disabled states as the form's own, or the later
    // insert would find its controls still disabled.
    form.AlteraRegistro(q());

    setRights(0, 0, 0);
    whenModal([&](QWidget*) {
        look();
        // Abandons the new row first, so that closing has no pending edit to ask about.
        q().cancel();
        form.B_Sair->click();
    });
    form.NovoRegistro(q());
    EXPECT_FALSE(seen.novo); // as the subclass left it
    EXPECT_TRUE(seen.grava && seen.grava1 && seen.novo1 && seen.adiciona1 && seen.gridEditable);
    // No saved state is left over, so a later opening starts with nothing old to restore.
    EXPECT_EQ(form.SavedObjectsCount(), 0);
}

TEST_P(DetailGrid5Test, EnterMovesToTheNextFieldButNotInTheMemo) {
    ScriptedMessages::Guard scripted;
    TF_EntidadeDetalhe form(q());
    QWidget *afterCodigo = nullptr, *afterMemo = nullptr;
    QString memoText;
    whenModal([&](QWidget*) {
        EXPECT_EQ(form.focusWidget(), form.DBEditCodigo); // FirstTabField
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent delivers the key synchronously, so the focus can be read on the next line.
        QApplication::sendEvent(form.DBEditCodigo, &enter);
        afterCodigo = form.focusWidget();
        form.DBMemoFantasia->setFocus();
        QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(form.DBMemoFantasia, &enter2);
        afterMemo = form.focusWidget();
        memoText = form.DBMemoFantasia->toPlainText();
        form.B_Sair->click();
    });
    // Enter in the memo adds a line break, which counts as a change, so closing asks whether to
    // save. No discards it.
    scripted->answers = {Answer::No};
    q().locate(QStringLiteral("Id"), 1.0);
    form.AlteraRegistro(q());
    EXPECT_EQ(afterCodigo, form.DBEditNome);
    EXPECT_EQ(afterMemo, form.DBMemoFantasia);
    // Enter stays an ordinary line break here. The memo started empty because the fixture gives
    // the entities no Fantasia.
    EXPECT_EQ(memoText, QStringLiteral("\n"));
}

TEST_P(DetailGrid5Test, InnerGridTitleClickSortsByTheQuotedField) {
    TF_EntidadeDetalhe form(q());
    form.CliqueTitulo(form.grid, form.model.columnOf(QStringLiteral("Nome")));
    // The sort replaces the last line of the SQL, with the field name in quotes. The next check
    // makes sure the rewrite did not duplicate the WHERE marker line.
    EXPECT_EQ(q().sqlLines().last(), QStringLiteral("ORDER BY \"Nome\""));
    EXPECT_EQ(q().sqlLines().count(QStringLiteral("/* Clausula WHERE */")), 1);
    ASSERT_TRUE(q().active());
    q().first();
    // FAZENDA comes before PECUARIA although its Id is higher, so the first row proves that the
    // dataset was reopened in the new order.
    EXPECT_EQ(q().fieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("FAZENDA SANTA RITA"));
}

TEST_P(DetailGrid5Test, LanguageSwitchesTheTextsOfTheBase) {
    TF_EntidadeDetalhe form(q());
    ASSERT_NE(DataModule_Library, nullptr);
    // The form already exists when the language changes, so the switch has to reach the texts of
    // live forms and not just those of new ones. The expected texts show 3 as English, 2 as
    // Spanish and 1 as Portuguese.
    DataModule_Library->setActiveLanguage(3);
    EXPECT_EQ(form.B_Novo->text(), QStringLiteral("&New"));
    EXPECT_EQ(form.Sair1->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(form.Adiciona1->text(), QStringLiteral("&Adds"));
    EXPECT_EQ(TF_DetailGrid5::IDS_1(), QStringLiteral("Do you save record?"));
    DataModule_Library->setActiveLanguage(2);
    EXPECT_EQ(form.Exclui1->text(), QStringLiteral("&Borra"));
    EXPECT_EQ(TF_DetailGrid5::IDS_0(), QStringLiteral("Desea borrar el registro?"));
    // This caption reads the same in Portuguese and Spanish, so it confirms that the English text
    // was replaced.
    EXPECT_EQ(form.B_Grava->text(), QStringLiteral("&Grava"));
    // The language lives in the shared data module, so it must go back to Portuguese. Other tests
    // compare Portuguese messages, such as the close question, and would fail otherwise.
    DataModule_Library->setActiveLanguage(1);
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
}

// TEST_P bodies do not run until their suite is instantiated, so the fixture has to be named here
// as well.
ZELTA_DB_TEST_SUITE(DetailGrid5Test);

} // namespace
