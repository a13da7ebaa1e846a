/*
 * Drives the cattle receiving list, TF_RecebimentoGado, against a test database and reads back
 * what its widgets and datasets show. The fixture fills in companies, lines, species and people,
 * and each test adds orders and receivings, sets the session company or a parameter, and only then
 * opens the form, because the first search runs during opening. Changes after that go through the
 * form's own handlers or edits. Checks cover listed orders, totals, column widths, sorting,
 * refusals and database errors. A last test needs no database and checks only number formatting.
 */
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Guard.h"
#include "receiving/U_RecebimentoGado.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

namespace {

// A plant with two companies: company 1 has the lines 10 ("Bovinos") and 11 ("Abate
// Especial"), company 2 the line 20.  The orders below are for one slaughter date.
class RecebimentoGadoTest : public DbTest {
protected:
    // Tomorrow, because that is the date the form opens on. Orders made without an explicit date
    // get this one and so appear in the first search; an order meant to stay out of it needs
    // another date.
    QDate abate = QDate::currentDate().addDays(1);

    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so the fixture has to
        // test for it here before it uses the connection.
        if (IsSkipped())
            return;
        // Both companies get the same parameters, so a test that switches the session company
        // changes only which lines come first. Approval starts at 0, the setting under which
        // orders in FE and RE are listed.
        for (int company : {1, 2}) {
            exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (%1, "
                                "'Frigorífico %1')")
                     .arg(company));
            exec(QStringLiteral("INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra) "
                                "VALUES (%1, 0)")
                     .arg(company));
            exec(QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                                "exibicao_assessor_recebimento) VALUES (%1, 'R')")
                     .arg(company));
        }
        // The tens of a line id give its company, and order() depends on it: 10 and 11 belong to
        // company 1, 20 to company 2. A new line has to keep to that pattern.
        line(10, 1, QStringLiteral("Bovinos"));
        line(11, 1, QStringLiteral("Abate Especial"));
        line(20, 2, QStringLiteral("Alfa"));
        // order() and received() write the species ids 1 and 2 as literals, so these two rows must
        // exist first. The sex told here is what separates the Boi totals from the Vaca totals.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (2, 'Vaca', 'F')"));
        // Entity 100 is the farmer and 200 the adviser of every order that order() makes. Their
        // nome and fantasia differ so that a test can tell which of the two the list shows.
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, fantasia) VALUES "
            "(100, 100, 'José da Silva', 'Zé')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, fantasia) VALUES "
            "(200, 200, 'Assessor Pereira', 'Pereirinha')"));
        // With both settings at 0 the screen opens normally. The two refusal tests each turn one
        // of them to 1 before calling show().
        exec(QStringLiteral(
            "INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento) "
            "VALUES (0, 0)"));
    }

    void line(int id, int company, const QString& name) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
                "ativa, tipo_processo) VALUES (:i, :c, :d, 1, 'M')"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("c"), company)
            .bind(QStringLiteral("d"), name)
            .exec();
    }

    // An order with its items: boi heads, vaca heads.
    void order(int id, int lineId, const QString& situacao, int bois, int vacas, QDate date = {}) {
        // Integer division takes the company from the line id, for example 11 / 10 = 1 and 20 / 10
        // = 2, so the order and its line cannot name different companies.
        const int company = lineId / 10;
        Query(db())
            .sql(QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, "
                                "codigo_empresa, id_linha_producao, "
                                "data_compra, data_abate, situacao, id_entidade_acessor, "
                                "id_entidade_proprietario, valor_total) "
                                "VALUES (:i, :c, :l, :dc, :da, :s, 200, 100, :v)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("c"), company)
            .bind(QStringLiteral("l"), lineId)
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), date.isValid() ? date : abate)
            .bind(QStringLiteral("s"), situacao)
            .bind(QStringLiteral("v"), 1000.5 * id)
            .exec();
        // Item ids start from ten times the order id, so order 3 gets 31 and 32. With at most two
        // items per order the ids of different orders do not meet.
        int item = id * 10;
        for (const auto& [species, heads] : {std::pair{1, bois}, std::pair{2, vacas}}) {
            // A species with no heads gets no row at all, rather than a row with quantity 0. This
            // lets a test receive animals of a species that the order does not mention.
            if (heads == 0)
                continue;
            exec(QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                                "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                     .arg(++item)
                     .arg(id)
                     .arg(species)
                     .arg(heads));
        }
    }

    // Records one receiving of an order. The receiving has its own id, so calling this twice for
    // one order gives it two partial receivings whose heads have to be added up.
    void received(int orderId, int receivingId, int bois, int vacas) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao) VALUES (:r, :o, :d)"))
            .bind(QStringLiteral("r"), receivingId)
            .bind(QStringLiteral("o"), orderId)
            .bind(QStringLiteral("d"), QDate::currentDate())
            .exec();
        // The same numbering as for order items: receiving 501 gets the item ids 5011 and 5012.
        int item = receivingId * 10;
        for (const auto& [species, heads] : {std::pair{1, bois}, std::pair{2, vacas}}) {
            if (heads == 0)
                continue;
            exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                                "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                     .arg(++item)
                     .arg(receivingId)
                     .arg(species)
                     .arg(heads));
        }
    }

    // Shows the list as the host does (non-modally here) and lets it settle.
    std::unique_ptr<TF_RecebimentoGado> show() {
        // Ownership goes to the test, which can therefore still read the widgets and datasets of a
        // form that refused to open. Anything the opening depends on must be in the database
        // before this call.
        auto form = std::make_unique<TF_RecebimentoGado>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // Reads the order numbers by row and column, which leaves the dataset's current record where
    // it was. The result is sorted, so it tells which orders are listed but not in what sequence;
    // the sorting test reads the rows itself for that reason.
    static QList<int> listedOrders(TF_RecebimentoGado& form) {
        QList<int> ids;
        Dataset& data = *form.MainTable;
        const int column = data.fieldIndex(QStringLiteral("Número Ordem Compra"));
        for (int row = 0; row < data.recordCount(); ++row)
            ids << data.value(row, column).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(RecebimentoGadoTest, OpensOnTomorrowWithTheSessionCompanysFirstLine) {
    // The session company decides which lines come first, so it has to be set before the form
    // loads them.
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    order(1, 10, QStringLiteral("FE"), 10, 5);
    order(2, 11, QStringLiteral("FE"), 3, 0);
    // Same line as order 1 but one day later. Its 7 heads must appear neither in the list nor in
    // the total of 15 checked at the end.
    order(3, 10, QStringLiteral("FE"), 7, 0, abate.addDays(1));
    auto form = show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Recebimento do Gado"));
    // Lines of the session company first, by name; then the others.
    ASSERT_EQ(form->DBLookupComboBox1->count(), 3);
    EXPECT_EQ(form->DBLookupComboBox1->itemText(0), QStringLiteral("Abate Especial"));
    EXPECT_EQ(form->DBLookupComboBox1->itemText(1), QStringLiteral("Bovinos"));
    EXPECT_EQ(form->DBLookupComboBox1->itemText(2), QStringLiteral("Alfa"));
    // The table holds just "Frigorífico 1"; the query puts the company code in front, padded to
    // two digits.
    EXPECT_EQ(form->Q_Empresa->fieldByName(QStringLiteral("razao_social")).asString(),
              QStringLiteral("01 - Frigorífico 1"));
    EXPECT_EQ(form->AdrockDateTimeEdit1->text(), abate.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(listedOrders(*form), QList<int>({2}));

    // Choosing another line re-reads the orders and the totals.
    form->DBLookupComboBox1->setCurrentIndex(1);
    // Setting the index stands for the choice in the list, and the handler is then called directly
    // to run what the click runs.
    form->DBLookupComboBox1Click();
    EXPECT_EQ(listedOrders(*form), QList<int>({1}));
    EXPECT_EQ(form->Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    // The 10 and 5 heads of order 1. The 3 heads of order 2 belong to the line that was left.
    EXPECT_EQ(form->LabelGeralAReceber->text(), QStringLiteral("15"));
}

// One order per status shows which statuses the parameter lets through: FE and RE at 0, AP and RE
// at 1. AB and CA stay out in both cases.
TEST_P(RecebimentoGadoTest, StatusesListedFollowTheApprovalParameter) {
    const struct {
        int aprovacao;
        QList<int> listed;
    } cases[] = {{0, {2, 3}}, {1, {1, 3}}};
    order(1, 10, QStringLiteral("AP"), 1, 0);
    order(2, 10, QStringLiteral("FE"), 1, 0);
    order(3, 10, QStringLiteral("RE"), 1, 0);
    order(4, 10, QStringLiteral("AB"), 1, 0);
    order(5, 10, QStringLiteral("CA"), 1, 0);
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET aprovacao_ordem_compra = %1").arg(c.aprovacao));
        // A new form for each case, so that the parameter just changed is read during its opening.
        auto form = show();
        // No session company is set here, so the line is found by its name instead of by a
        // position in the list.
        form->DBLookupComboBox1->setCurrentIndex(
            form->DBLookupComboBox1->findText(QStringLiteral("Bovinos")));
        form->DBLookupComboBox1Click();
        EXPECT_EQ(listedOrders(*form), c.listed) << "aprovacao_ordem_compra = " << c.aprovacao;
    }
}

TEST_P(RecebimentoGadoTest, ColumnsQuantitiesAndTotalsByStatusAndSex) {
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(2) FROM dual"));
    order(1, 20, QStringLiteral("RE"), 10, 6); // listed, partly received
    order(2, 20, QStringLiteral("FE"), 4, 0);  // listed, nothing received
    order(3, 20, QStringLiteral("AB"), 5, 5);  // not listed, but counted in the totals
    // Order 1 is received in two parts and has two items. Summing over a plain join of order items
    // and received items would repeat rows and give 16 x 3 = 48 and 11 x 2 = 22; the right figures
    // are 16 and 11.
    received(1, 501, 8, 2);
    received(1, 502, 1, 0);
    received(3, 503, 0, 5);
    Query(db())
        .sql(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET observacao_recebimento = :o WHERE "
                            "id_ordem_compra_gado = 2"))
        .bind(QStringLiteral("o"), QString(300, QLatin1Char('x')))
        .exec();
    auto form = show();
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Alfa"));
    EXPECT_EQ(listedOrders(*form), QList<int>({1, 2}));

    Dataset& data = *form->MainTable;
    // locate() makes the order the current record, and the fieldByName() reads that follow apply
    // to it.
    ASSERT_TRUE(data.locate(QStringLiteral("Número Ordem Compra"), 1.0));
    EXPECT_EQ(data.fieldByName(QStringLiteral("Quantidade a Receber")).asFloat(), 16);
    EXPECT_EQ(data.fieldByName(QStringLiteral("Quantidade Recebida")).asFloat(), 11);
    EXPECT_EQ(data.fieldByName(QStringLiteral("Assessor")).asString(), QStringLiteral("Assessor Pereira"));
    EXPECT_EQ(data.fieldByName(QStringLiteral("Pecuarista")).asString(), QStringLiteral("José da Silva"));
    EXPECT_EQ(data.fieldByName(QStringLiteral("Descrição Situação")).asString(), QStringLiteral("Recebida"));
    // The number of listed orders, repeated on the row. Order 3 is in status AB and is not
    // counted.
    EXPECT_EQ(data.fieldByName(QStringLiteral("Total Ordem Compra")).asFloat(), 2);
    // order() gives each order a value of 1000.5 times its id, so the listed ones add up to
    // 1,000.50 + 2,001.00 = 3,001.50. Including order 3 would make it 6,003.00.
    EXPECT_EQ(data.fieldByName(QStringLiteral("Valor Total Geral")).displayText(),
              QStringLiteral("3.001,50"));
    EXPECT_EQ(data.fieldByName(QStringLiteral("Data Abate")).asDate(), abate);
    ASSERT_TRUE(data.locate(QStringLiteral("Número Ordem Compra"), 2.0));
    // Nothing received reads as null and not as 0, because order 2 has no receiving to sum.
    EXPECT_TRUE(data.fieldByName(QStringLiteral("Quantidade Recebida")).isNull());
    // The note was stored with 300 characters and the list brings only the first 250.
    EXPECT_EQ(data.fieldByName(QStringLiteral("Observação")).asString().size(), 250);

    // Totals count every order of the line and date, whatever its status.
    EXPECT_EQ(form->LabelBoiAReceber->text(), QStringLiteral("19"));
    // Order 1 has 6 and order 3 has 5, which is counted although the list leaves that order out.
    // In the same way the bois are 10 + 4 + 5 = 19.
    EXPECT_EQ(form->LabelVacaAReceber->text(), QStringLiteral("11"));
    EXPECT_EQ(form->LabelGeralAReceber->text(), QStringLiteral("30"));
    EXPECT_EQ(form->LabelBoiRecebido->text(), QStringLiteral("9"));
    EXPECT_EQ(form->LabelVacaRecebido->text(), QStringLiteral("7"));
    EXPECT_EQ(form->LabelGeralRecebido->text(), QStringLiteral("16"));
    // The differences are ordered less received: 19 - 9 = 10 bois, 11 - 7 = 4 vacas and 30 - 16 =
    // 14 in all.
    EXPECT_EQ(form->Label11->text(), QStringLiteral("10"));
    EXPECT_EQ(form->Label12->text(), QStringLiteral("4"));
    EXPECT_EQ(form->Label13->text(), QStringLiteral("14"));

    // The grid: eight columns with their titles.
    DatasetModel* model = form->DS_MainTable;
    ASSERT_EQ(model->columnCount(), 8);
    const QStringList titles{QStringLiteral("Ordem Compra"),      QStringLiteral("Data"),
                             QStringLiteral("Assessor Pecuário"), QStringLiteral("Pecuarista"),
                             QStringLiteral("Observação"),        QStringLiteral("Qtde Receber"),
                             QStringLiteral("Qtde Recebida"),     QStringLiteral("Seq Abate")};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
}

// 2 bois are ordered and 3 received, and 1 vaca arrives with none ordered, so the differences are
// 2 - 3, 0 - 1 and 2 - 4. They keep their sign, and a species present only in the receivings still
// counts.
TEST_P(RecebimentoGadoTest, OverReceivedOrdersGiveNegativeDifferences) {
    order(1, 10, QStringLiteral("RE"), 2, 0);
    received(1, 501, 3, 1);
    auto form = show();
    form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findText(QStringLiteral("Bovinos")));
    form->DBLookupComboBox1Click();
    EXPECT_EQ(form->Label11->text(), QStringLiteral("-1"));
    EXPECT_EQ(form->Label12->text(), QStringLiteral("-1"));
    EXPECT_EQ(form->Label13->text(), QStringLiteral("-2"));
}

TEST_P(RecebimentoGadoTest, DateTypedDigitByDigitRequeriesOnceWithTheFocusKept) {
    order(1, 11, QStringLiteral("FE"), 2, 0, QDate(2027, 3, 5));
    auto form = show();
    // QApplication::focusWidget() returns a widget only while the application has an active
    // window, and the loop below depends on it.
    form->activateWindow();
    int opens = 0;
    form->MainTable->afterOpen = [&](Dataset&) {
        ++opens;
    };
    form->AdrockDateTimeEdit1->setFocus();
    form->AdrockDateTimeEdit1->clear();
    form->AdrockDateTimeEdit1->setCursorPosition(0);
    // Clearing the edit may itself cause a search. The count is taken afterwards so that only
    // searches caused by typed digits are measured.
    const int afterClear = opens;
    QList<int> opensAfterDigit;
    // As the keyboard does: every key to whatever has the focus.
    for (QChar digit : QStringLiteral("05032027")) {
        QWidget* focus = QApplication::focusWidget();
        // A search that moved the focus to the grid would send the remaining digits there. The
        // test stops at the digit where that happens and names it.
        ASSERT_EQ(focus, form->AdrockDateTimeEdit1)
            << "focus lost before digit " << opensAfterDigit.size() + 1;
        QTest::keyClick(focus, digit.toLatin1());
        opensAfterDigit << opens - afterClear;
    }
    // "05/03/20" has 8 characters but is no date yet: the list is read once, when it is.
    EXPECT_EQ(opensAfterDigit, QList<int>({0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(form->AdrockDateTimeEdit1->text(), QStringLiteral("05/03/2027"));
    EXPECT_EQ(QApplication::focusWidget(), form->AdrockDateTimeEdit1);
    EXPECT_EQ(listedOrders(*form), QList<int>({1}));
}

TEST_P(RecebimentoGadoTest, TotalsNeverShowThePreviousDateAfterAHalfFailedSearch) {
    order(1, 10, QStringLiteral("RE"), 2, 1);
    received(1, 501, 1, 0);
    order(2, 10, QStringLiteral("FE"), 5, 0, QDate(2027, 3, 5));
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    auto form = show();
    form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findText(QStringLiteral("Bovinos")));
    form->DBLookupComboBox1Click();
    // Proves that the first date put a real figure in the label; without it, the blanks expected
    // later would say nothing.
    ASSERT_EQ(form->LabelBoiRecebido->text(), QStringLiteral("1"));
    QStringList reported;
    // The handler writes to a local list, so the previous one is put back as soon as the search is
    // over and before the checks.
    const UnhandledErrorHandler previous =
        setUnhandledErrorHandler([&](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    // Only the query for received animals is broken. The orders and the quantities to receive are
    // still read, which makes the search fail halfway.
    form->Q_TotalRecebidas->setSql(QStringLiteral("SELECT nada FROM zelta_pec.tabela_que_nao_existe"));
    form->AdrockDateTimeEdit1->setText(QStringLiteral("05/03/2027"));
    setUnhandledErrorHandler(previous);
    EXPECT_EQ(reported.size(), 1);
    // What was read is shown; what failed is blank, never the previous date's figures.
    EXPECT_EQ(form->LabelBoiAReceber->text(), QStringLiteral("5"));
    EXPECT_EQ(form->LabelGeralAReceber->text(), QStringLiteral("5"));
    // The differences are blank as well, since they need the received figures. Blank means not
    // known here, unlike the "0" of a search that ran and found nothing.
    for (QLabel* blank : {form->LabelBoiRecebido, form->LabelVacaRecebido, form->LabelGeralRecebido,
                          form->Label11, form->Label12, form->Label13})
        EXPECT_EQ(blank->text(), QString()) << blank->objectName().toStdString();
}

TEST_P(RecebimentoGadoTest, ColumnsShowTheirTitlesAndNamesWithinTheWindowAndKeepAUsersWidth) {
    order(1, 10, QStringLiteral("FE"), 2, 0);
    // A long farmer name, set before the form opens, so that the column has to be wider than its
    // title needs.
    exec(
        QStringLiteral("UPDATE zelta_ven.entidade SET nome = 'Maria Aparecida Fernandes Lima' "
                       "WHERE id_entidade = 100"));
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    auto form = show();
    form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findText(QStringLiteral("Bovinos")));
    form->DBLookupComboBox1Click();
    QTableView* grid = form->DBGrid1;
    QCoreApplication::processEvents();
    QHeaderView* header = grid->horizontalHeader();
    // Header and cells are measured with their own fonts, as the two may differ.
    const QFontMetrics titles(header->font());
    const QFontMetrics cells(grid->font());
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        total += header->sectionSize(c);
        const QString title = form->DS_MainTable->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), titles.horizontalAdvance(title)) << title.toStdString();
    }
    // The grid is used, not left a third empty, and nothing runs past it.
    EXPECT_LE(total, grid->viewport()->width());
    // Integer arithmetic: a viewport of 1000 pixels needs at least 950 covered by the visible
    // columns.
    EXPECT_GE(total, grid->viewport()->width() * 95 / 100);
    const int column = form->DS_MainTable->columnOf(QStringLiteral("Pecuarista"));
    ASSERT_GE(column, 0);
    EXPECT_GE(header->sectionSize(column),
              cells.horizontalAdvance(QStringLiteral("Maria Aparecida Fernandes Lima")));

    // A column the user widened keeps its width through the next search.
    header->resizeSection(0, 300);
    form->B_LocalizaClick();
    // Lets any resizing queued by the search take place first, so that the width is checked after
    // the last chance to change it.
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 300);
}

TEST_P(RecebimentoGadoTest, NoAllowedLineLeavesEverythingEmpty) {
    // A row for the user limits him to the companies named in it, and company 99 has no line. The
    // other tests add no such row and see the lines of both companies.
    exec(QStringLiteral(
        "INSERT INTO zelta.usuario_empresa (usuario, codigo_empresa) VALUES (zelta_usuario(), 99)"));
    order(1, 10, QStringLiteral("FE"), 2, 0);
    auto form = show();
    EXPECT_EQ(form->DBLookupComboBox1->count(), 0);
    EXPECT_TRUE(form->MainTable->isEmpty());
    // Without a line the totals are still written, as "0", and are not left blank.
    EXPECT_EQ(form->LabelGeralAReceber->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label11->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label12->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label13->text(), QStringLiteral("0"));
}

TEST_P(RecebimentoGadoTest, ReservedLotsRefuseBeforeFilling) {
    // Records the messages shown while it is in scope, so it is created before the form that will
    // show one.
    ScriptedMessages::Guard messages;
    exec(QStringLiteral("UPDATE zelta.config_zelta SET lotes_abate_manual_reservados = 1"));
    // This order would be listed on the first line if the form filled itself. The empty list below
    // therefore comes from the refusal.
    order(1, 11, QStringLiteral("FE"), 2, 0);
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    auto form = show();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Messages::Kind::Error);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral(
                  "Operação não permitida! O sistema está configurado para utilizar lotes reservados por "
                  "pecuarista e para isso é preciso utilizar o novo cadastro de Recebimentos de Animais!"));
    EXPECT_EQ(form->DBLookupComboBox1->count(), 0);
    EXPECT_TRUE(form->MainTable->isEmpty());
    // Handles events still queued, so that a close requested during opening has been carried out
    // before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// Unlike the reserved-lots setting, this one is examined after the lines and orders are loaded, so
// the list already holds order 1 when the form is refused and hidden.
TEST_P(RecebimentoGadoTest, ReceivingOrdersConfigurationFillsThenRefuses) {
    ScriptedMessages::Guard messages;
    exec(QStringLiteral("UPDATE zelta.config_zelta SET utiliza_ordem_recebimento = 1"));
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    order(1, 11, QStringLiteral("FE"), 2, 0);
    auto form = show();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Messages::Kind::Error);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("Atenção! Para utilizar esta tela é necessario que o parametro \"Utiliza Ordem "
                             "Recebimento\" nas Configurações do Sistema seja igual a zero\"!"));
    // The list was filled before the refusal.
    EXPECT_EQ(listedOrders(*form), QList<int>({1}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

TEST_P(RecebimentoGadoTest, DatabaseErrorWhileOpeningGoesToTheErrorHandlerAndTheScreenStays) {
    QStringList reported;
    // Installed before show(), because the error arises while the form opens.
    const UnhandledErrorHandler previous =
        setUnhandledErrorHandler([&](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    order(1, 11, QStringLiteral("FE"), 2, 0);
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    // The totals read the species; the orders do not.
    exec(QStringLiteral("ALTER TABLE zelta_pec.especie_gado RENAME TO especie_gado_x"));
    auto form = show();
    setUnhandledErrorHandler(previous);
    // One failure gives one report, and the form stays usable: still visible, with its lines and
    // its order list.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(form->DBLookupComboBox1->count(), 0);
    EXPECT_EQ(listedOrders(*form), QList<int>({1}));
}

TEST_P(RecebimentoGadoTest, TitleClickSortsAndASecondClickKeepsOneOrderBy) {
    exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(2) FROM dual"));
    // Heads and numbers run in opposite directions: orders 3, 2 and 1 have 1, 2 and 3 heads.
    // Sorting by one column therefore reverses the sequence given by the other.
    order(3, 20, QStringLiteral("FE"), 1, 0);
    order(1, 20, QStringLiteral("FE"), 3, 0);
    order(2, 20, QStringLiteral("FE"), 2, 0);
    auto form = show();
    // Returns one column in the dataset's own row order, which is what the sort has to change.
    const auto column = [&](const char* field) {
        QStringList values;
        Dataset& data = *form->MainTable;
        const int index = data.fieldIndex(QString::fromUtf8(field));
        for (int row = 0; row < data.recordCount(); ++row)
            values << data.value(row, index).toString();
        return values;
    };
    form->DBGrid1TitleClick(5); // "Qtde Receber"
    EXPECT_EQ(column("Número Ordem Compra"),
              QStringList({QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    form->DBGrid1TitleClick(0);
    EXPECT_EQ(column("Número Ordem Compra"),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The second click has to replace the sort line of the first. Two ORDER BY lines would make
    // the SQL invalid on the next search.
    EXPECT_EQ(form->MainTable->sqlLines().filter(QRegularExpression(QStringLiteral("^\\s*ORDER BY"))).size(),
              1);
    // The sort survives a re-query.
    form->B_LocalizaClick();
    EXPECT_EQ(column("Número Ordem Compra"),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// googletest runs a TEST_P only for parameters given by an instantiation, which is supplied here
// for the whole fixture.
ZELTA_DB_TEST_SUITE(RecebimentoGadoTest);

TEST(RecebimentoGado, DifferenceLabelsArePlainNumbers) {
    EXPECT_EQ(numeroSimples(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(numeroSimples(-3), QStringLiteral("-3"));
    EXPECT_EQ(numeroSimples(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(numeroSimples(0), QStringLiteral("0"));
}

} // namespace
