// The filter builder on both engines: conditions narrow a list statement with parameters,
// typed values stay data, and refused criteria leave the list as it was.

#include "DbTest.h"
#include "QtPrinters.h"
#include "ScriptedMessages.h"

#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/EntryGrid5.h"
#include "framework/FiltroGlobal2.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

namespace {

// Opens a list of orders that has two parameters of its own, on top of which the tests place
// filter conditions. Order 5 belongs to another production line, so if it ever appeared a filter
// would have widened the list.
class FiltroGlobalTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        struct Order {
            int id;
            int linha;
            QString compra;
            QString usuario;
            double valor;
        };
        // The values are chosen for the edges: two dates on the first and last day of January, one
        // on the first of February, an amount with decimals and a name containing a quote.
        const QList<Order> orders{{1, 7, u"2024-01-01"_s, u"ana"_s, 100.5},
                                  {2, 7, u"2024-01-15"_s, u"O'Brien"_s, 20},
                                  {3, 7, u"2024-01-31"_s, u"bruno"_s, 300},
                                  {4, 7, u"2024-02-01"_s, u"carla"_s, 40},
                                  {5, 8, u"2024-01-10"_s, u"ana"_s, 50}};
        // The quote in O'Brien is doubled because this statement is built as text. The date and
        // the name go through one arg() call with two strings, which fills both places in a single
        // pass.
        for (const Order& o : orders)
            exec(u"INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                 u"id_linha_producao, "
                 "data_compra, data_abate, situacao, usuario, valor_total) VALUES (%1, 1, %2, '%3', "
                 "'2024-03-01', 'AP', '%4', %5)"_s.arg(o.id)
                     .arg(o.linha)
                     .arg(o.compra, QString(o.usuario).replace(u"'"_s, u"''"_s))
                     .arg(o.valor));
        list = std::make_unique<Dataset>();
        list->setName(u"MainTable"_s);
        // The markers after the inner query are where the filter and the sort find their places.
        // Conditions are written against the outer aliases, such as "Valor Total", and the query's
        // own parameters stay inside the brackets.
        list->sql() << u"SELECT * FROM ("_s
                    << u"SELECT c.id_ordem_compra_gado \"Número Ordem Compra\", c.data_compra \"Data\","_s
                    << u"       c.usuario \"Comprador\", c.valor_total \"Valor Total\""_s
                    << u"  FROM zelta_pec.ordem_compra_gado c"_s
                    << u" WHERE c.id_linha_producao = :ID_LINHA_PRODUCAO AND c.data_abate = :DATA_ABATE"_s
                    << u") LISTA"_s << u"/* Clausula WHERE */"_s << u"/* Clausula ORDER BY */"_s
                    << u"ORDER BY \"Número Ordem Compra\""_s;
        list->setParam(u"ID_LINHA_PRODUCAO"_s, 7.0);
        list->setParam(u"DATA_ABATE"_s, QDate(2024, 3, 1));
        list->open();
    }
    void TearDown() override {
        // The dataset is released before the base class takes down the database it was opened on.
        list.reset();
        DbTest::TearDown();
    }

    // Reads the order numbers in the list's own order, so comparing the result checks the sort as
    // well as the choice of rows.
    QList<qlonglong> ids() const {
        QList<qlonglong> result;
        const int c = list->fieldIndex(u"Número Ordem Compra"_s);
        for (int r = 0; r < list->recordCount(); ++r)
            result << list->value(r, c).toLongLong();
        return result;
    }

    std::unique_ptr<Dataset> list;
};

// Short way to write one criterion. The connector comes last because it is nearly always "E"
// (and), so only the "OU" (or) case has to name it.
Criterio c(const QString& campo, const QString& operador, const QString& v1 = {}, const QString& v2 = {},
           const QString& conector = u"E"_s) {
    return Criterio{conector, campo, operador, v1, v2};
}

TEST_P(FiltroGlobalTest, ConditionsNarrowTheListAndParametersSurvive) {
    ScriptedMessages::Guard shown;
    ASSERT_EQ(ids(), (QList<qlonglong>{1, 2, 3, 4}));
    struct Case {
        QList<Criterio> criterios;
        QList<qlonglong> expected;
    };
    // ENTRE includes both ends, so the orders of 01/01 and 31/01 are found. CONTENDO "n" leaves
    // out only carla. MAIOR IGUAL 100.5 gives orders 1 and 3, and the OU adds carla's order 4.
    // DENTRO accepts blanks around its items and ignores the 9, which matches no order. In the
    // last pair, MENOR 01/02 excludes carla, whose order is of that very day. The text with OR
    // '1'='1' is compared as a name and finds nobody.
    const QList<Case> cases{
        {{c(u"Data"_s, u"ENTRE"_s, u"01/01/2024"_s, u"31/01/2024"_s)}, {1, 2, 3}},
        {{c(u"Comprador"_s, u"CONTENDO"_s, u"n"_s)}, {1, 2, 3}},
        {{c(u"Comprador"_s, u"IGUAL"_s, u"O'Brien"_s)}, {2}},
        {{c(u"Valor Total"_s, u"MAIOR IGUAL"_s, u"100.5"_s),
          c(u"Comprador"_s, u"IGUAL"_s, u"carla"_s, {}, u"OU"_s)},
         {1, 3, 4}},
        {{c(u"Número Ordem Compra"_s, u"DENTRO"_s, u"2, 4,9"_s)}, {2, 4}},
        {{c(u"Comprador"_s, u"DENTRO"_s, u"ana,O'Brien"_s)}, {1, 2}},
        {{c(u"Comprador"_s, u"INICIADO"_s, u"b"_s)}, {3}},
        {{c(u"Comprador"_s, u"FINALIZADO"_s, u"la"_s)}, {4}},
        {{c(u"Comprador"_s, u"DIFERENTE"_s, u"ana"_s), c(u"Data"_s, u"MENOR"_s, u"01/02/2024"_s)}, {2, 3}},
        {{c(u"Comprador"_s, u"NULO"_s)}, {}},
        {{c(u"Comprador"_s, u"IGUAL"_s, u"x' OR '1'='1"_s)}, {}},
        {{}, {1, 2, 3, 4}},
    };
    // The cases share one list without a reset between them, so each filter must replace the one
    // before. The final case with no criteria has to bring back all four orders.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.criterios.isEmpty() ? std::string("none")
                                              : test.criterios.first().operador.toStdString() + " " +
                                                    test.criterios.first().valor1.toStdString());
        EXPECT_TRUE(aplicaFiltro(*list, test.criterios));
        EXPECT_EQ(ids(), test.expected);
        // The query is reopened with new parameters for the conditions, and its own two must keep
        // their values. Losing one would change which orders are listed.
        EXPECT_EQ(list->param(u"ID_LINHA_PRODUCAO"_s).toDouble(), 7.0);
        EXPECT_EQ(list->param(u"DATA_ABATE"_s).toDate(), QDate(2024, 3, 1));
        EXPECT_EQ(list->sqlLines().last(), u"ORDER BY \"Número Ordem Compra\""_s);
    }
    EXPECT_TRUE(shown->shown.isEmpty());
}

TEST_P(FiltroGlobalTest, RefusedCriteriaLeaveTheListAsItWas) {
    // Starts from a filter that is already in force and leaves only order 1. A refusal must return
    // to this state, not to the unfiltered list.
    ASSERT_TRUE(aplicaFiltro(*list, {c(u"Comprador"_s, u"IGUAL"_s, u"ana"_s)}));
    const QStringList before = list->sqlLines();
    struct Case {
        Criterio criterio;
        QString message;
    };
    // One case for each kind of refusal: a day that does not exist, a text comparison on a number,
    // and letters where a number is expected.
    const QList<Case> cases{
        {c(u"Data"_s, u"IGUAL"_s, u"32/01/2024"_s), u"Data Inválida!\nFormato válido : DD/MM/AAAA"_s},
        {c(u"Número Ordem Compra"_s, u"CONTENDO"_s, u"1"_s), u"Erro no Critério de Seleção!"_s},
        {c(u"Valor Total"_s, u"IGUAL"_s, u"abc"_s), u"Erro no Critério de Seleção!"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        ScriptedMessages::Guard shown;
        // A valid condition goes ahead of the refused one. If it were applied on its own the list
        // would show order 3, so finding order 1 proves that the criteria are taken together or
        // not at all.
        EXPECT_FALSE(aplicaFiltro(*list, {c(u"Comprador"_s, u"IGUAL"_s, u"bruno"_s), test.criterio}));
        ASSERT_EQ(shown->shown.size(), 1);
        EXPECT_EQ(shown->shown.at(0).kind, Messages::Kind::Error);
        EXPECT_EQ(shown->shown.at(0).text, test.message);
        EXPECT_EQ(list->sqlLines(), before);
        EXPECT_TRUE(list->active());
        EXPECT_EQ(ids(), (QList<qlonglong>{1}));
    }
}

TEST_P(FiltroGlobalTest, ADateConditionOnTheDatabaseEngineFailsTheTrialWhenTheFieldIsNotComparable) {
    // A LIKE on a date column: the value is not a date.
    ScriptedMessages::Guard shown;
    EXPECT_FALSE(aplicaFiltro(*list, {c(u"Data"_s, u"CONTENDO"_s, u"01/2024"_s)}));
    ASSERT_EQ(shown->shown.size(), 1);
    EXPECT_EQ(shown->shown.at(0).text, u"Data Inválida!\nFormato válido : DD/MM/AAAA"_s);
}

/// The list form's "&Filtro": criteria go to the builder and come back only on OK.
class ListaTeste : public TF_EntryGrid5 {
public:
    ListaTeste() { setWindowTitle(u"Recebimento do Gado"_s); }
};

TEST_P(FiltroGlobalTest, ListFormCopiesTheCriteriaBothWays) {
    ListaTeste form;
    // Only the statement's text is copied, so both parameters have to be given again before the
    // form's query is opened.
    form.MainTable->setSqlLines(list->sqlLines());
    form.MainTable->setParam(u"ID_LINHA_PRODUCAO"_s, 7.0);
    form.MainTable->setParam(u"DATA_ABATE"_s, QDate(2024, 3, 1));
    form.MainTable->open();
    form.Q_Criterio_Filtro2->open();

    // OK with two conditions typed in the builder.
    QStringList offered;
    QString defaultField;
    QStringList titles;
    // B_FiltroClick does not return until the builder is closed. The steps are therefore queued
    // beforehand and run inside the builder's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* builder = qobject_cast<TF_FiltroGlobal2*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        QAbstractItemModel* grid = builder->DBCtrlGrid1->model();
        for (int column = 0; column < grid->columnCount(); ++column)
            titles << grid->headerData(column, Qt::Horizontal).toString();
        offered = builder->camposDisponiveis();
        builder->insereCondicao();
        // Read before the field is overwritten, to catch the name the new condition starts with:
        // the first one offered. Criteria texts are trimmed when read, so blanks at the end do not
        // matter.
        defaultField = builder->Q_Criterio->fieldByName(u"campo"_s).asString().trimmed();
        Dataset& q = *builder->Q_Criterio;
        q.fieldByName(u"campo"_s).setValue(u"Comprador"_s);
        q.fieldByName(u"operador"_s).setValue(u"INICIADO"_s);
        q.fieldByName(u"valor1"_s).setValue(u"b"_s);
        q.post();
        builder->insereCondicao();
        q.fieldByName(u"conector"_s).setValue(u"OU"_s);
        q.fieldByName(u"campo"_s).setValue(u"Valor Total"_s);
        q.fieldByName(u"operador"_s).setValue(u"MENOR"_s);
        q.fieldByName(u"valor1"_s).setValue(u"30"_s);
        // The second condition has not been posted when OK is pressed. Two criteria are expected
        // afterwards, so OK must store the row still being edited.
        builder->B_OK->click();
    });
    B_FiltroClick(form);
    // The grid speaks the user's words, not the column names.
    EXPECT_EQ(titles, QStringList({u"E/Ou"_s, u"Campo"_s, u"Operador"_s, u"Valor"_s, u"Valor Final"_s}));
    EXPECT_EQ(offered.first(), u"Número Ordem Compra"_s);
    EXPECT_EQ(defaultField, u"Número Ordem Compra"_s);
    // Bruno's order 3 meets the first condition and order 2, with a value of 20, meets the second.
    // Joined by "E" the two would find nothing, so the connector really was used.
    EXPECT_EQ(form.MainTable->recordCount(), 2);
    ASSERT_EQ(form.Q_Criterio_Filtro2->recordCount(), 2);
    EXPECT_EQ(form.Q_Criterio_Filtro2->value(1, 0).toString().trimmed(), u"OU"_s);
    EXPECT_EQ(form.Q_Criterio_Filtro2->value(1, 4).toString().trimmed(), QString());

    // The builder shows the stored criteria again; Cancel changes nothing.
    int rowsShown = -1;
    QTimer::singleShot(0, [&] {
        auto* builder = qobject_cast<TF_FiltroGlobal2*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        rowsShown = builder->Q_Criterio->recordCount();
        // A row is deleted before cancelling, so that there is a change to throw away. The form
        // must still hold both criteria, since the builder works on a copy.
        builder->B_Apaga->click();
        builder->B_Cancela->click();
    });
    B_FiltroClick(form);
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(form.Q_Criterio_Filtro2->recordCount(), 2);
    EXPECT_EQ(form.MainTable->recordCount(), 2);
    // The form's pointer to the builder is null again once the builder has closed, after OK as
    // well as Cancel.
    EXPECT_TRUE(form.F_FiltroGlobal2.isNull());
}

// The comparison decides how many values a condition has: none for NULO, one for IGUAL or MAIOR
// and two for ENTRE. Cells that do not apply cannot be edited, and values left over from an
// earlier comparison are cleared.
TEST_P(FiltroGlobalTest, ValuesFollowTheComparison) {
    TF_FiltroGlobal2 builder;
    builder.Q_Criterio->open();
    builder.CampoDefault = u"Comprador"_s;
    builder.insereCondicao();
    Dataset& q = *builder.Q_Criterio;
    // Asks the grid's model about row 0, where column 3 is the first value and column 4 the
    // second.
    auto flags = [&](int column) {
        return builder.DS_Criterio->flags(builder.DS_Criterio->index(0, column));
    };
    EXPECT_EQ(q.fieldByName(u"conector"_s).asString().trimmed(), u"E"_s);
    EXPECT_EQ(q.fieldByName(u"operador"_s).asString().trimmed(), u"IGUAL"_s);
    EXPECT_TRUE(flags(3) & Qt::ItemIsEditable);
    EXPECT_FALSE(flags(4) & Qt::ItemIsEditable);
    q.post();

    q.edit();
    q.fieldByName(u"operador"_s).setValue(u"ENTRE"_s);
    q.fieldByName(u"valor1"_s).setValue(u"1"_s);
    q.fieldByName(u"valor2"_s).setValue(u"2"_s);
    q.post();
    EXPECT_TRUE(flags(4) & Qt::ItemIsEditable);
    // Going from ENTRE to MAIOR drops the second value, 2, and keeps the first, 1. A leftover end
    // value would otherwise stay hidden in a cell that can no longer be edited.
    q.edit();
    q.fieldByName(u"operador"_s).setValue(u"MAIOR"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"valor2"_s).asString(), QString());
    EXPECT_EQ(q.fieldByName(u"valor1"_s).asString(), u"1"_s);
    // NULO takes no value, so the first one is emptied as well and its cell is locked.
    q.edit();
    q.fieldByName(u"operador"_s).setValue(u"NULO"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"valor1"_s).asString(), QString());
    EXPECT_FALSE(flags(3) & Qt::ItemIsEditable);
}

} // namespace

ZELTA_DB_TEST_SUITE(FiltroGlobalTest);
