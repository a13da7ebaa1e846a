// The lookup dialog on both engines: word search, single-hit choice, ROWID columns,
// title-click sort, cancel, and the state kept between openings.

#include "DbTest.h"
#include "QtPrinters.h"

#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/PesquisaGlobal5.h"
#include "core/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace zelta;
using zelta::test::DbTest;

namespace {

// Drives TF_PesquisaGlobal5 through its widgets and checks which rows a search finds and which
// value Open returns. Most tests go through openAndDo, which queues the clicks on a timer, calls
// the blocking Open and cancels whatever is still open, so a null result means that nothing was
// chosen. Result column, search field and comparison are passed as positions counted from 1. One
// dialog lives for a whole test, so its settings carry over from one opening to the next.
const QString entidades = u"SELECT id_entidade \"Código\", nome \"Nome\" FROM zelta_ven.entidade"_s;

class PesquisaGlobalTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The names are chosen for the searches: "nel" occurs in the first two only, since "Neil"
        // does not contain it, and "ne" also finds O'Neil and Neves. The doubled quote is SQL for
        // a single one.
        const QStringList rows{u"(1, 1, 'Manoel Nelore', 1)"_s, u"(2, 2, 'nelson silva', 1)"_s,
                               u"(3, 3, 'João Cornélio', 1)"_s, u"(4, 4, 'Ana O''Neil', 0)"_s,
                               u"(5, 5, 'Pedro Neves', 1)"_s};
        for (const QString& row : rows)
            exec(u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "_s +
                 row);
        dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    // The dialog owns a query, so it goes before the base class takes the database down.
    void TearDown() override {
        dialog.reset();
        DbTest::TearDown();
    }

    /// Opens the dialog and runs `act` on it once it is shown; a dialog still open afterwards
    /// is cancelled so that the test never hangs.
    QVariant openAndDo(const QString& sql, int result, int field, int op,
                       std::function<void(TF_PesquisaGlobal5&)> act) {
        // Queued before Open so that it fires inside the dialog's own event loop. If another
        // window is on top, the action is skipped but the dialog is still cancelled.
        QTimer::singleShot(0, [this, act] {
            if (QApplication::activeModalWidget() == dialog.get())
                act(*dialog);
            if (dialog->isVisible())
                dialog->B_Cancela->click();
        });
        return dialog->Open(sql, result, field, op, pgStyle::pgWordSearch, QString());
    }

    // Finds the column by its title, because its position differs between the statements used
    // here.
    QStringList gridNames() const {
        QStringList names;
        for (int r = 0; r < dialog->Query->recordCount(); ++r)
            names << dialog->Query->value(r, dialog->Query->fieldIndex(u"Nome"_s)).toString();
        return names;
    }

    std::unique_ptr<TF_PesquisaGlobal5> dialog;
};

TEST_P(PesquisaGlobalTest, ContendoInUpperCaseMatchesAnyMixOfCases) {
    QStringList found;
    QString combo;
    const QVariant result = openAndDo(entidades, 1, 2, 3, [&](TF_PesquisaGlobal5& d) {
        combo = d.ComboBox1->currentText() + u"/"_s + d.ComboBox2->currentText();
        EXPECT_TRUE(d.RadioMaiuscula->isChecked());
        d.Word_Search->setText(u"nel"_s);
        d.B_Localiza->click();
        found = gridNames();
    });
    EXPECT_EQ(combo, u"Nome/Contendo"_s);
    found.sort();
    EXPECT_EQ(found, (QStringList{u"Manoel Nelore"_s, u"nelson silva"_s}));
    EXPECT_TRUE(result.isNull()); // cancelled afterwards
}

TEST_P(PesquisaGlobalTest, OneHitChoosesItTwoHitsStay) {
    // The single hit is accepted by the search click itself, so the helper finds nothing left to
    // cancel and Open returns id 5.
    const QVariant one = openAndDo(entidades, 1, 2, 3, [](TF_PesquisaGlobal5& d) {
        d.Word_Search->setText(u"neves"_s);
        d.B_Localiza->click();
    });
    EXPECT_EQ(one.toLongLong(), 5);

    bool stayed = false;
    int row = -1;
    const QVariant two = openAndDo(entidades, 2, 2, 1, [&](TF_PesquisaGlobal5& d) {
        // Index 2 counts from 0 and replaces the comparison 1 given to Open.
        d.ComboBox2->setCurrentIndex(2); // Contendo
        d.Word_Search->setText(u"neL"_s);
        d.B_Localiza->click();
        stayed = d.isVisible();
        row = d.Query->recNo();
        // With two hits the cursor starts on row 0; OK takes whichever row is current, here the
        // last.
        d.Query->last();
        d.B_OK->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(row, 0);
    // The statement has no ORDER BY, so the test does not depend on which name comes last.
    EXPECT_TRUE(
        (QStringList{u"Manoel Nelore"_s, u"nelson silva"_s, u"Ana O'Neil"_s}).contains(two.toString()));
}

TEST_P(PesquisaGlobalTest, AQuoteInTheWordSearchesForTheQuote) {
    const QVariant result = openAndDo(entidades, 2, 2, 3, [](TF_PesquisaGlobal5& d) {
        d.Word_Search->setText(u"o'n"_s);
        d.B_Localiza->click();
    });
    EXPECT_EQ(result.toString(), u"Ana O'Neil"_s);
    // Comparison 4 is equality: the whole word, quotes included, is compared with the name, finds
    // no row and leaves the dialog to be cancelled.
    const QVariant none = openAndDo(entidades, 2, 2, 4, [](TF_PesquisaGlobal5& d) {
        d.Word_Search->setText(u"x' OR '1'='1"_s);
        d.B_Localiza->click();
        EXPECT_EQ(d.Query->recordCount(), 0);
    });
    EXPECT_TRUE(none.isNull());
}

TEST_P(PesquisaGlobalTest, CaseModesAndComparisons) {
    struct Case {
        int op; // 1-based in the list
        QString word;
        int radio; // 0 upper, 1 lower, 2 identical
        QStringList expected;
    };
    // Upper and lower modes convert both sides, so "NEVES" in lower mode finds "Pedro Neves". For
    // "<" with "B", only ANA O'NEIL sorts before it; for ">" with "O", NELSON SILVA falls short
    // and only PEDRO NEVES remains. Comparison 9 returns everyone except the name typed.
    const QList<Case> cases{
        {1, u"nel"_s, 0, {u"nelson silva"_s}},  // Iniciado
        {2, u"NEVES"_s, 1, {u"Pedro Neves"_s}}, // Finalizado, lower case
        {3, u"nel"_s, 2, {u"nelson silva"_s}},  // identical: only the lower-case word
        {4, u"joão cornélio"_s, 2, {}},         // "=" identical: case matters
        {4, u"João Cornélio"_s, 2, {u"João Cornélio"_s}},
        {5, u"B"_s, 0, {u"Ana O'Neil"_s}},            // "<"
        {6, u"ANA O'NEIL"_s, 0, {u"Ana O'Neil"_s}},   // "<="
        {7, u"O"_s, 0, {u"Pedro Neves"_s}},           // ">"
        {8, u"PEDRO NEVES"_s, 0, {u"Pedro Neves"_s}}, // ">="
        {9,
         u"PEDRO NEVES"_s,
         0,
         {u"Ana O'Neil"_s, u"João Cornélio"_s, u"Manoel Nelore"_s, u"nelson silva"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString() + " op " + std::to_string(c.op));
        QStringList found;
        // The radio button is set in every round because the dialog keeps the one from the round
        // before.
        openAndDo(entidades, 1, 2, c.op, [&](TF_PesquisaGlobal5& d) {
            (c.radio == 0   ? d.RadioMaiuscula
             : c.radio == 1 ? d.RadioMinuscula
                            : d.RadioIdentico)
                ->setChecked(true);
            d.Word_Search->setText(c.word);
            d.B_Localiza->click();
            // A single hit has already accepted the dialog at this point, but Open has not
            // returned, so the rows can still be read.
            found = gridNames();
        });
        found.sort();
        EXPECT_EQ(found, c.expected);
    }
}

TEST_P(PesquisaGlobalTest, NumberColumnsAreSearchedThroughTheirText) {
    // Searches the numeric column for text ending in "4". Of the ids 1 to 5 only one does, so it
    // is chosen at once and column 2 returns the name.
    const QVariant result = openAndDo(entidades, 2, 1, 2, [](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), u"Código"_s);
        d.Word_Search->setText(u"4"_s);
        d.B_Localiza->click();
    });
    EXPECT_EQ(result.toString(), u"Ana O'Neil"_s);
}

TEST_P(PesquisaGlobalTest, RowIdHiddenAndNotOfferedWithThePreselectedIndexCountedBefore) {
    QStringList offered;
    bool hidden = false;
    const QString sql =
        u"SELECT id_entidade \"ROWID\", codigo_entidade \"Código\", nome \"Nome\" FROM zelta_ven.entidade"_s;
    // Field 3 counts the ROWID column even though the list leaves it out, so "Nome" is preselected
    // as the second entry offered.
    const QVariant result = openAndDo(sql, 1, 3, 3, [&](TF_PesquisaGlobal5& d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            offered << d.ComboBox1->itemText(i);
        EXPECT_EQ(d.ComboBox1->currentText(), u"Nome"_s); // item 3 of ROWID, Código, Nome
        hidden = d.DBGrid1->isColumnHidden(d.DataSource1->columnOf(u"ROWID"_s));
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setText(u"Cornélio"_s);
        d.B_Localiza->click();
    });
    EXPECT_EQ(offered, (QStringList{u"Código"_s, u"Nome"_s}));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(result.toLongLong(), 3); // the hidden row id is the result column
}

TEST_P(PesquisaGlobalTest, TitleClickAfterASearchKeepsItAndSorts) {
    QStringList found;
    openAndDo(entidades, 1, 2, 3, [&](TF_PesquisaGlobal5& d) {
        // Four names match, so the dialog stays open for the title click. "João Cornélio" is not
        // among them, because É is not E.
        d.Word_Search->setText(u"ne"_s);
        d.B_Localiza->click();
        d.DBGrid1TitleClick(d.DataSource1->columnOf(u"Nome"_s));
        found = gridNames();
        // The sort is added as the last line of the statement, after the condition of the search.
        EXPECT_EQ(d.Query->sqlLines().last(), u"ORDER BY \"Nome\""_s);
    });
    // Every name with NE in any case, ordered by name.
    EXPECT_EQ(found, (QStringList{u"Ana O'Neil"_s, u"Manoel Nelore"_s, u"Pedro Neves"_s, u"nelson silva"_s}));
}

TEST_P(PesquisaGlobalTest, EmptyWordDisablesSearchAndF3DoesNothing) {
    openAndDo(entidades, 1, 2, 3, [](TF_PesquisaGlobal5& d) {
        d.Word_Search->clear();
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        // The shortcut action must respect the empty word as the button does: all five rows stay
        // listed.
        d.Pesquisar1->trigger();
        EXPECT_EQ(d.Query->recordCount(), 5);
        d.Word_Search->setText(u"x"_s);
        EXPECT_TRUE(d.B_Localiza->isEnabled());
    });
}

TEST_P(PesquisaGlobalTest, EscCancelsAndStateIsKeptBetweenOpenings) {
    const QVariant result = openAndDo(entidades, 1, 2, 3, [](TF_PesquisaGlobal5& d) {
        d.RadioMinuscula->setChecked(true);
        d.Word_Search->setText(u"abc"_s);
        d.Cancela1->trigger();
    });
    EXPECT_TRUE(result.isNull());
    // Once Open has returned from a cancel, its query is closed.
    EXPECT_FALSE(dialog->Query->active());
    QString word;
    bool lower = false;
    openAndDo(entidades, 1, 2, 3, [&](TF_PesquisaGlobal5& d) {
        word = d.Word_Search->text();
        lower = d.RadioMinuscula->isChecked();
        // The kept word comes back selected, so typing replaces it.
        EXPECT_EQ(d.Word_Search->selectedText(), u"abc"_s);
    });
    EXPECT_EQ(word, u"abc"_s);
    EXPECT_TRUE(lower);
}

TEST_P(PesquisaGlobalTest, DoubleClickChoosesTheRowUnderTheCursor) {
    const QVariant result = openAndDo(entidades, 2, 2, 3, [](TF_PesquisaGlobal5& d) {
        // Cursor and clicked index name the same row; 2 counts from 0 and is the third entity.
        d.Query->moveTo(2);
        emit d.DBGrid1->doubleClicked(d.DataSource1->index(2, 0));
    });
    EXPECT_EQ(result.toString(), u"João Cornélio"_s);
}

TEST_P(PesquisaGlobalTest, AFailingStatementThrowsBeforeTheWindowShows) {
    // Calls Open directly, with no timer queued: the exception comes before any event loop, so a
    // queued action would be left pending.
    EXPECT_THROW(
        dialog->Open(u"SELECT nada FROM tabela_que_nao_existe"_s, 1, 1, 1, pgStyle::pgWordSearch, QString()),
        DatabaseError);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(PesquisaGlobalTest, SingleStyleHidesTheSearchPanelAndOrdersByTheOrderField) {
    bool panel = true;
    QStringList found;
    // openAndDo always asks for the word search style, so this test queues its own action and
    // calls Open itself.
    const QVariant result = [&] {
        QTimer::singleShot(0, [&] {
            panel = dialog->Panel1->isVisible();
            found = gridNames();
            // Rows are ordered by "Código", so position 1, counted from 0, is the entity with id
            // 2.
            dialog->Query->moveTo(1);
            dialog->OK1->trigger();
        });
        return dialog->Open(entidades, 2, 1, 1, pgStyle::pgSingle, u"Código"_s);
    }();
    EXPECT_FALSE(panel);
    EXPECT_EQ(dialog->tag(), 0);
    EXPECT_EQ(found.first(), u"Manoel Nelore"_s);
    EXPECT_EQ(result.toString(), u"nelson silva"_s);
}

} // namespace

ZELTA_DB_TEST_SUITE(PesquisaGlobalTest);
