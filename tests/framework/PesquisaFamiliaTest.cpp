// The other lookup dialogs, by their differences from TF_PesquisaGlobal5.

#include "DbTest.h"
#include "QtPrinters.h"

#include "framework/Consult_Form5.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/PesquisaGlobalFamily.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace zelta;
using zelta::test::DbTest;

namespace {

// Opens the other lookup dialogs and checks how each searches, filters and returns its choice,
// then the shared instances and the title sort of the consultation form. The fixture supplies
// three entities whose names differ in case and in the active flag. Since each Open call blocks, a
// test first hands its clicks to onShown, which runs them inside the modal loop, and checks the
// returned value afterwards.
class PesquisaFamiliaTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(
            u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (1, 1, 'Manoel Nelore', 1)"_s);
        exec(
            u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (2, 2, 'nelson', 0)"_s);
        exec(
            u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (3, 3, 'Pedro', 1)"_s);
    }
};

// The modal window is noted before the action runs and closed afterwards if it is still visible,
// so an action that chooses nothing cannot leave Open blocked.
void onShown(const std::function<void()>& act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        act();
        if (modal && modal->isVisible())
            modal->close();
    });
}

TEST_P(PesquisaFamiliaTest, Global2OffersRowIdAndNeverChoosesAloneStartingWithContendo) {
    TF_PesquisaGlobal2 dialog;
    QStringList offered;
    bool stayed = false;
    onShown([&] {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered << dialog.ComboBox1->itemText(i);
        EXPECT_EQ(dialog.ComboBox2->currentText(), u"Contendo"_s);
        EXPECT_EQ(dialog.B_Pesquisa->text(), u"&Pesquisar"_s);
        dialog.Word_Search->setText(u"pedro"_s);
        dialog.B_Pesquisa->click();
        // Only one row matches "pedro", yet the dialog has to stay open until OK is clicked.
        stayed = dialog.isVisible();
        dialog.B_OK->click();
    });
    const QVariant result =
        dialog.Open(u"SELECT id_entidade \"ROWID\", nome \"Nome\" FROM zelta_ven.entidade"_s, 2, 2, 1,
                    pgStyle::pgWordSearch);
    EXPECT_EQ(offered, (QStringList{u"ROWID"_s, u"Nome"_s}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result.toString(), u"Pedro"_s);
}

TEST_P(PesquisaFamiliaTest, GlobalBindsTheWordAndKeepsTheWholeRow) {
    TF_PesquisaGlobal dialog;
    // This dialog takes its statement from Query and not from Open. The statement uppercases only
    // the column, so the typed word must be uppercased before it is bound to :WordSearch.
    dialog.Query->setSql(
        u"SELECT id_entidade, nome FROM zelta_ven.entidade WHERE UPPER(nome) LIKE :WordSearch"_s);
    int all = -1;
    int found = -1;
    onShown([&] {
        // Read before any search: all three rows are listed although no word has been typed.
        all = dialog.Query->recordCount();
        // The quote belongs to the word, so the search simply finds nothing instead of breaking
        // the statement.
        dialog.Word_Search->setText(u" nel' "_s);
        dialog.B_Localiza->click();
        EXPECT_EQ(dialog.Query->recordCount(), 0);
        dialog.Word_Search->setText(u"nel"_s);
        // "nel" also occurs in "Manoel Nelore", but only "nelson" begins with it, which leaves the
        // single row with id 2.
        dialog.ComboBox2->setCurrentIndex(1); // Iniciado por
        dialog.B_Localiza->click();
        found = dialog.Query->recordCount();
        dialog.B_OK->click();
    });
    const QVariant result = dialog.Open(1);
    EXPECT_EQ(all, 3);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(result.toLongLong(), 2);
    // The chosen row can still be read after Open has returned; columns count from 1.
    EXPECT_EQ(dialog.GetResults(2).toString(), u"nelson"_s);
}

TEST_P(PesquisaFamiliaTest, ReportAnswersEverySelectedRowAndFiltersActiveRows) {
    TF_PesquisaGlobal5Report dialog;
    TParametrosPesquisa p;
    p.SQL = u"SELECT id_entidade \"Código\", nome \"Nome\", ativa \"ATIVO\" FROM zelta_ven.entidade"_s;
    p.MultiplaSelecao = true;
    p.ResultField = 2;
    int activeRows = -1;
    int inactiveRows = -1;
    int atStart = -1;
    onShown([&] {
        atStart = dialog.Query->recordCount();
        // The rows are counted right after the boxes change, with no search click in between, so
        // each change has to refresh the list by itself.
        dialog.CheckAtivos->setChecked(false);
        dialog.CheckInativos->setChecked(true);
        inactiveRows = dialog.Query->recordCount();
        dialog.CheckAtivos->setChecked(true);
        dialog.CheckInativos->setChecked(false);
        activeRows = dialog.Query->recordCount();
        dialog.B_MarcarTodos->click();
        dialog.B_OK->click();
    });
    QStringList chosen = dialog.Open(p);
    // The statement has no ORDER BY, so the answers are sorted before they are compared.
    chosen.sort();
    EXPECT_EQ(atStart, 2); // "Ativos" checked at start
    EXPECT_EQ(inactiveRows, 1);
    EXPECT_EQ(activeRows, 2);
    EXPECT_EQ(chosen, (QStringList{u"Manoel Nelore"_s, u"Pedro"_s}));
}

TEST_P(PesquisaFamiliaTest, SharedInstancesAreCreatedAndFreed) {
    criaPesquisasGlobais();
    EXPECT_FALSE(F_PesquisaGlobal.isNull());
    EXPECT_FALSE(F_PesquisaGlobal2.isNull());
    EXPECT_FALSE(F_PesquisaGlobal5.isNull());
    EXPECT_FALSE(F_PesquisaGlobal5Report.isNull());
    // The accessor hands out the shared instance itself, not a second dialog.
    EXPECT_EQ(&PesquisaGlobal5(), F_PesquisaGlobal5.data());
    liberaPesquisasGlobais();
    EXPECT_TRUE(F_PesquisaGlobal5.isNull());
}

TEST_P(PesquisaFamiliaTest, ConsultationBaseButtonsAndTitleSort) {
    TF_Consult_Form5 form;
    EXPECT_EQ(form.B_Localiza->text(), u"&Localizar"_s);
    EXPECT_EQ(form.b_detalhe->toolTip(), u"Exibir detalhes do item selecionado"_s);
    EXPECT_EQ(form.b_imprime->text(), u"&Imprime"_s);
    EXPECT_FALSE(TF_Form5::speedButtonVisible(form.b_grafico));
    Dataset data;
    // The inner select gives the titles their names, so the ORDER BY added outside can refer to
    // "Nome".
    data.sql() << u"SELECT * FROM (SELECT id_entidade \"Código\", nome \"Nome\" FROM zelta_ven.entidade) C"_s;
    data.open();
    DatasetModel model(data);
    QTableView grid;
    grid.setModel(&model);
    form.CliqueTitulo(&grid, 1);
    // Skips the statement's own line and compares only what the title click added.
    EXPECT_EQ(data.sqlLines().mid(1),
              (QStringList{u"/* Clausula WHERE */"_s, u"/* Clausula ORDER BY */"_s, u"ORDER BY \"Nome\""_s}));
    ASSERT_EQ(data.recordCount(), 3);
    EXPECT_EQ(data.value(0, 1).toString(), u"Manoel Nelore"_s);
    // Lower-case letters sort after all capitals here, so "nelson" comes after "Pedro".
    EXPECT_EQ(data.value(2, 1).toString(), u"nelson"_s);
}

} // namespace

ZELTA_DB_TEST_SUITE(PesquisaFamiliaTest);
