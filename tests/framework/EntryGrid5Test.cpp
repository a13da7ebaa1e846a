// The list form base: rights read at show, buttons from rights and rows, title-click sort
// on the list's query, filter criteria store, languages and the guard of its handlers.
#include "ModalDriver.h"

#include "DbTest.h"
#include "ScriptedMessages.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/EntryGrid5.h"
#include "framework/Guard.h"
#include "core/DataModule.h"
#include "host/ErrorDialog.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zelta;
using namespace zelta::test;

namespace {

/// A small list screen: entities, with a quoted alias holding blanks and quotes.
class TF_Entidades : public TF_EntryGrid5 {
public:
    /// Qt's SQLite driver drops double quotes from column names, so a quote inside an alias
    /// is used on PostgreSQL only.
    explicit TF_Entidades(bool quoteInAlias = false) {
        setWindowTitle(QStringLiteral("Entidades"));
        // The real query sits inside SELECT * FROM (...) x, so an ORDER BY added after it can name
        // the aliases the user sees. Three lines are pushed here, and the title-click test counts
        // on that number. In the PostgreSQL variant the doubled quotes inside the alias stand for
        // one quote each, so the field is named Nome "da" Entidade.
        MainTable->sql() << QStringLiteral("SELECT * FROM (")
                         << (quoteInAlias
                                 ? QStringLiteral(
                                       "SELECT id_entidade \"Id\", nome \"Nome \"\"da\"\" Entidade\"")
                                 : QStringLiteral("SELECT id_entidade \"Id\", nome \"Nome da Entidade\""))
                         << QStringLiteral("  FROM zelta_ven.entidade) x");
        // The grid is handed to the base through its Grid member before the form is first shown.
        // The sort and the print button work on that member, and one test sets it to null to check
        // that printing then does nothing.
        Grid = new QTableView(this);
        Grid->setModel(DS_MainTable);
        DS_MainTable->attachView(Grid);
        Busca = new QLineEdit(this);
        clientLayout()->addWidget(Busca);
        clientLayout()->addWidget(Grid);
    }
    // Runs the base handler first, then counts, then throws if asked to. As the count comes before
    // the throw, a failing click still shows up as one click.
    void B_AlteraClick() override {
        TF_EntryGrid5::B_AlteraClick();
        ++alteraClicks;
        if (failOnAltera)
            throw Error(QStringLiteral("ORA-00001: unique constraint violated"));
    }
    QLineEdit* Busca;
    int alteraClicks = 0;
    bool failOnAltera = false;
};

class EntryGrid5Test : public DbTest {
protected:
    // The names sort in the opposite order of the ids: ANGUS has id 2 and ZEBU has id 1. A sort by
    // name therefore puts id 2 first and a sort by id puts id 1 first, so the first row is enough
    // to tell which sort took effect.
    void addEntities() {
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1, 10, 'ZEBU', 1)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (2, 20, 'ANGUS', 1)"));
    }
    // Puts an empty handler back after each test, even one that stopped early at an ASSERT, so
    // that its error handling does not carry over into the next test.
    void TearDown() override {
        setUnhandledErrorHandler({});
        DbTest::TearDown();
    }
};

// One row of the rights table: the starting situation and the four expected button states. The
// menu items are held to the same four values as their buttons.
struct RightsCase {
    const char* name;
    bool rows;
    int rights; // -1: no rights row for the user (null); else no_insert = no_delete = value
    bool novo, altera, exclui, print;
};

// The expected values follow three rules. New depends on the insert right alone, Edit and Print
// depend on rows alone, and Delete needs both a row and the delete right. For example, RowsDenied
// keeps Edit and Print but loses New and Delete, while EmptyAllowed keeps only New.
TEST_P(EntryGrid5Test, ButtonsFollowRightsAndRows) {
    const RightsCase cases[] = {
        {"RowsAllowed", true, 0, true, true, true, true},
        {"RowsDenied", true, 1, false, true, false, true},
        {"RowsNoRightsRow", true, -1, true, true, true, true},
        {"EmptyAllowed", false, 0, true, false, false, false},
        {"EmptyDenied", false, 1, false, false, false, false},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so both tables are emptied first. Otherwise the rows and
        // rights of the case before would decide the buttons of this one.
        exec(QStringLiteral("DELETE FROM zelta_ven.entidade"));
        exec(QStringLiteral("DELETE FROM zelta.usuario_direito"));
        if (c.rows)
            addEntities();
        // With -1 nothing is inserted and the user has no rights row. Otherwise arg() fills both
        // places marked %1, so a value of 1 gives the row (user, 1, 1, 1) and a value of 0 gives
        // (user, 0, 1, 0).
        if (c.rights >= 0)
            exec(
                QStringLiteral("INSERT INTO zelta.usuario_direito (usuario, no_insert, no_update, no_delete) "
                               "SELECT zelta_usuario(), %1, 1, %1 FROM dual")
                    .arg(c.rights));
        // A new form is built for each case because the rights are read when a form is shown. One
        // form kept outside the loop would not test that first reading.
        TF_Entidades form;
        form.show();
        EXPECT_EQ(form.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(form.B_Altera->isEnabled(), c.altera); // the update right does not disable it
        EXPECT_EQ(form.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(form.B_Print->isEnabled(), c.print);
        EXPECT_EQ(form.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(form.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(form.Imprime1->isEnabled(), c.print);
        // Each rights row inserted above has no_update = 1, so the flag must be set exactly when
        // such a row exists. It is checked apart from the buttons because Edit does not react to
        // it.
        EXPECT_EQ(form.NO_Update, c.rights >= 0);
        form.close();
    }
}

// Rows are present and no right is taken away here, a situation in which the table test above
// expects Delete to be enabled. That it stays disabled after show() proves that the refresh passes
// over a hidden button, and that the menu item copies the button's state instead of working it out
// again.
TEST_P(EntryGrid5Test, HiddenButtonKeepsItsStateAndTheMenuFollowsIt) {
    addEntities();
    TF_Entidades form;
    TF_EntryGrid5::setSpeedButtonVisible(form.B_Exclui, false);
    form.B_Exclui->setEnabled(false);
    form.show();
    EXPECT_FALSE(TF_EntryGrid5::speedButtonVisible(form.B_Exclui));
    EXPECT_FALSE(form.B_Exclui->isEnabled());
    EXPECT_FALSE(form.Exclui1->isEnabled());
    EXPECT_TRUE(form.B_Altera->isEnabled());
    // This button was not hidden by the test: it is hidden from the start in a form that does
    // nothing about it.
    EXPECT_FALSE(TF_EntryGrid5::speedButtonVisible(form.B_Pesquisa_Principal));
}

TEST_P(EntryGrid5Test, TitleClickRewritesTheMarkersAndSorts) {
    addEntities();
    TF_Entidades form(postgres());
    form.show();
    // The field name holds single quote characters, while the ORDER BY expected below has them
    // doubled again. The sort must therefore quote the name anew when it writes the statement.
    const QString field =
        postgres() ? QStringLiteral("Nome \"da\" Entidade") : QStringLiteral("Nome da Entidade");
    const int nome = form.DS_MainTable->columnOf(field);
    ASSERT_GE(nome, 0) << form.MainTable->fieldNames().join(QLatin1Char('|')).toStdString();
    form.CliqueTitulo(form.Grid, nome);
    const QStringList first = form.MainTable->sqlLines();
    // Three lines of the original query plus the two markers and the ORDER BY line make six.
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first.at(3), QStringLiteral("/* Clausula WHERE */"));
    EXPECT_EQ(first.at(4), QStringLiteral("/* Clausula ORDER BY */"));
    EXPECT_EQ(first.at(5), postgres() ? QStringLiteral("ORDER BY \"Nome \"\"da\"\" Entidade\"")
                                      : QStringLiteral("ORDER BY \"Nome da Entidade\""));
    // The sort must leave the query open again, with the buttons still matching its rows.
    ASSERT_TRUE(form.MainTable->active());
    form.MainTable->first();
    EXPECT_EQ(form.MainTable->fieldByName(QStringLiteral("Id")).asInteger(), 2);
    EXPECT_TRUE(form.B_Altera->isEnabled());

    // A second sort has to replace the lines of the first. If it only added its own, the statement
    // would grow to nine lines and the WHERE marker would appear twice.
    form.CliqueTitulo(form.Grid, form.DS_MainTable->columnOf(QStringLiteral("Id")));
    const QStringList second = form.MainTable->sqlLines();
    EXPECT_EQ(second.size(), 6);
    EXPECT_EQ(second.count(QStringLiteral("/* Clausula WHERE */")), 1);
    EXPECT_EQ(second.last(), QStringLiteral("ORDER BY \"Id\""));
    form.MainTable->first();
    EXPECT_EQ(form.MainTable->fieldByName(QStringLiteral("Id")).asInteger(), 1);
}

// This kind of title click writes an explicit direction, ASC first and DESC on the next click on
// the same column, whereas CliqueTitulo in the test above writes none.
TEST_P(EntryGrid5Test, ViewTitleClickAlternatesTheDirectionOnTheFocusedColumn) {
    addEntities();
    TF_Entidades form;
    form.show();
    const int id = form.DS_MainTable->columnOf(QStringLiteral("Id"));
    form.Grid->setCurrentIndex(form.DS_MainTable->index(0, id));
    // There are two columns, 0 and 1, so 1 - id is the other one. The ORDER BY must still name Id,
    // which shows that the column passed in is not the one used.
    form.CliqueTituloCxGrid(form.Grid, 1 - id); // the focused column counts
    EXPECT_EQ(form.MainTable->sqlLines().last(), QStringLiteral("ORDER BY \"Id\" ASC"));
    // The focus is set on Id again so that the second click does not depend on where the sort left
    // the current cell.
    form.Grid->setCurrentIndex(form.DS_MainTable->index(0, id));
    form.CliqueTituloCxGrid(form.Grid, id);
    EXPECT_EQ(form.MainTable->sqlLines().last(), QStringLiteral("ORDER BY \"Id\" DESC"));
    form.MainTable->first();
    EXPECT_EQ(form.MainTable->fieldByName(QStringLiteral("Id")).asInteger(), 2);
}

TEST_P(EntryGrid5Test, FilterCriteriaAreKeptInTheCacheAndDroppedOnClose) {
    TF_Entidades form;
    form.show();
    Dataset& criterios = *form.Q_Criterio_Filtro2;
    ASSERT_TRUE(criterios.active());
    EXPECT_EQ(criterios.recordCount(), 0);
    // The order matters as well as the names, because criteria values are also read by column
    // number: conector is 0 and valor2 is 4.
    EXPECT_EQ(criterios.fieldNames(),
              (QStringList{QStringLiteral("conector"), QStringLiteral("campo"), QStringLiteral("operador"),
                           QStringLiteral("valor1"), QStringLiteral("valor2")}));
    criterios.append();
    criterios.fieldByName(QStringLiteral("campo")).setValue(QStringLiteral("Nome"));
    criterios.fieldByName(QStringLiteral("operador")).setValue(QStringLiteral("="));
    criterios.post();
    // Applying the updates must not drop the row from the cache, since the cache is the only place
    // where the criteria are kept.
    criterios.applyUpdates(); // the statements are comments: nothing is written
    EXPECT_EQ(criterios.recordCount(), 1);
    form.close();
    // The reference is still valid here: close() hides the form and closes the dataset, but the
    // form object lives until the end of the test.
    EXPECT_FALSE(criterios.active());
}

TEST_P(EntryGrid5Test, FilterAndPrintHooks) {
    // Rows are needed for the print hook to run at all: without them B_Print is disabled, and
    // click() on a disabled button does nothing.
    addEntities();
    TF_Entidades form;
    form.show();
    int filters = 0, prints = 0;
    // The hooks are reached through the class and not through one form, so whatever is stored here
    // stays in force for forms created later.
    TF_EntryGrid5::filterFlow() = [&](TF_EntryGrid5&) {
        ++filters;
    };
    TF_EntryGrid5::printFlow() = [&](TF_EntryGrid5&) {
        ++prints;
    };
    form.Filtro1->trigger();
    form.B_Print->click();
    EXPECT_EQ(filters, 1);
    EXPECT_EQ(prints, 1);
    form.Grid = nullptr; // with no grid to list, printing does nothing
    form.B_Print->click();
    EXPECT_EQ(prints, 1);
    // Both lambdas hold references to local counters, so they must be removed before this function
    // returns. A later call would otherwise write to variables that no longer exist.
    TF_EntryGrid5::filterFlow() = nullptr;
    TF_EntryGrid5::printFlow() = nullptr;
}

TEST_P(EntryGrid5Test, EnterOnTheLastGridColumnGoesBackToTheFirst) {
    addEntities();
    TF_Entidades form;
    form.show();
    form.Grid->setFocus();
    const int last = form.DS_MainTable->columnCount() - 1;
    form.Grid->setCurrentIndex(form.DS_MainTable->index(0, last));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the form and not to the grid, so it is the form's own key handling that
    // moves the cell. With two columns the path is 1, then 0, then 1.
    QApplication::sendEvent(&form, &enter);
    EXPECT_EQ(form.Grid->currentIndex().column(), 0);
    QApplication::sendEvent(&form, &enter);
    EXPECT_EQ(form.Grid->currentIndex().column(), 1);
}

TEST_P(EntryGrid5Test, CaptionsInTheThreeLanguages) {
    TF_Entidades form;
    struct Case {
        int language;
        QString novo, altera, exclui, localiza, filtro, imprime, sair, ids0;
    };
    // Language 1 comes last, so the loop ends with the library set to Portuguese. The blank at the
    // end of "Listagem " is part of the expected text.
    const Case cases[] = {
        {2, QStringLiteral("&Nuevo"), QStringLiteral("&Edita"), QStringLiteral("&Borra"),
         QStringLiteral("En&contra"), QStringLiteral("&Filtro"), QStringLiteral("&Imprime"),
         QStringLiteral("&Salir"), QStringLiteral("Listado")},
        {3, QStringLiteral("&New"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
         QStringLiteral("&Find"), QStringLiteral("&Filter"), QStringLiteral("&Print"),
         QStringLiteral("E&xit"), QStringLiteral("Report")},
        {1, QStringLiteral("&Novo"), QStringLiteral("&Altera"), QStringLiteral("&Exclui"),
         QStringLiteral("&Localiza"), QStringLiteral("&Filtro"), QStringLiteral("&Imprime"),
         QStringLiteral("&Sair"), QStringLiteral("Listagem ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The form already exists when the language changes, so its captions must be rewritten in
        // place and not only set when it is built.
        DataModule_Library->setActiveLanguage(c.language);
        EXPECT_EQ(form.B_Novo->text(), c.novo);
        EXPECT_EQ(form.Novo1->text(), c.novo);
        EXPECT_EQ(form.B_Altera->text(), c.altera);
        EXPECT_EQ(form.Altera1->text(), c.altera);
        EXPECT_EQ(form.B_Exclui->text(), c.exclui);
        EXPECT_EQ(form.B_Localiza->text(), c.localiza);
        EXPECT_EQ(form.Filtro1->text(), c.filtro);
        EXPECT_EQ(form.Imprime1->text(), c.imprime);
        EXPECT_EQ(form.Sair1->text(), c.sair);
        EXPECT_EQ(TF_EntryGrid5::IDS_0(), c.ids0);
    }
    // Checked after all the language changes, to show that rewriting a menu caption leaves its
    // shortcut alone.
    EXPECT_EQ(form.Altera1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(form.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
}

TEST_P(EntryGrid5Test, AnErrorInAHandlerReachesTheErrorDialogNotTheEventLoop) {
    addEntities();
    ScriptedMessages::Guard scripted;
    TF_Erro::install();
    TF_Entidades form;
    form.show();
    form.failOnAltera = true;
    QString memo, technical;
    // The reaction is registered before the click because the dialog runs its own event loop. It
    // copies both texts while the dialog exists and then presses the button that closes it, which
    // lets the interrupted handler return.
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TF_Erro*>(w);
        ASSERT_NE(dialog, nullptr);
        memo = dialog->Memo1->toPlainText();
        technical = dialog->sMensagemTecnica;
        dialog->SpeedButton1->click();
    });
    // The shortcut's menu item clicks the button from inside the event loop.
    QTimer::singleShot(0, &form, [&] { form.Altera1->trigger(); });
    // The number of rounds is limited, so if the dialog never appears the test goes on to fail at
    // the checks below instead of waiting for ever.
    for (int spin = 0; spin < 500 && technical.isEmpty(); ++spin)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    TF_Erro::uninstall();
    EXPECT_EQ(form.alteraClicks, 1);
    EXPECT_EQ(technical, QStringLiteral("ORA-00001: unique constraint violated"));
    // The dialog keeps the two texts apart: the raw message stays in sMensagemTecnica, while the
    // memo shows what mensagemErro makes of it.
    EXPECT_EQ(memo, TF_Erro::mensagemErro(technical));
    EXPECT_TRUE(form.isVisible());
}

ZELTA_DB_TEST_SUITE(EntryGrid5Test);

} // namespace
