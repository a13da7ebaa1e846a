// The filter builder's statement rewriting and value conversion, without a window.

#include "framework/FiltroGlobalSql.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace zelta;

namespace {

// Runs montaFiltro on a list statement, some criteria and a field-kind lookup, then checks the SQL
// lines and bound values it returns; no query is executed. Most cases share this statement, which
// already holds a filter and an ORDER BY behind marker comments, so a new filter must replace the
// old one and leave the order alone. A typed value never shows up in the expected SQL: the line
// carries a FILTRO_n name and the value is looked up under that name.
const QStringList listStatement{
    u"SELECT * FROM ("_s,
    u"SELECT c.id AS \"Número\", c.nome AS \"Nome\", c.data AS \"Data\" FROM t c WHERE c.linha = :ID_LINHA"_s,
    u")"_s,
    u"/* Clausula WHERE */"_s,
    u"WHERE "_s,
    u"  \"Nome\" = :FILTRO_1"_s,
    u"/* Clausula ORDER BY */"_s,
    u"ORDER BY \"Nome\""_s,
};

// The two "don't know" answers differ. Unknown is a field whose type is not settled, so the typed
// text decides: "12" binds as a number, "ABERTA" as text. nullopt means there is no such field,
// and the criterion is refused, as with "Outro" below.
std::optional<FieldKind> kinds(const QString& name) {
    if (name == u"Número"_s)
        return FieldKind::Float;
    if (name == u"Nome"_s)
        return FieldKind::Text;
    if (name == u"Data"_s)
        return FieldKind::Date;
    if (name == u"Emitido"_s)
        return FieldKind::DateTime;
    if (name == u"Expr"_s)
        return FieldKind::Unknown;
    return std::nullopt;
}

// An empty conector is enough for a first criterion: its line starts with two blanks whether the
// connector is empty or "E".
Criterio c(const QString& conector, const QString& campo, const QString& operador, const QString& v1 = {},
           const QString& v2 = {}) {
    return Criterio{conector, campo, operador, v1, v2};
}

} // namespace

TEST(FiltroSql, ConditionsReplacePreviousFilterAndKeepOrderPart) {
    // Blank-padded criteria rows, as the criteria record stores them.
    const FiltroSql f =
        montaFiltro(listStatement,
                    {c(u"E "_s, u"Nome                          "_s, u"CONTENDO       "_s, u" nel "_s),
                     c(u"OU"_s, u"Número"_s, u"MAIOR IGUAL"_s, u"10"_s)},
                    kinds, {u"ID_LINHA"_s});
    // The first criterion's "E " has nothing to join and is left out, while the second's "OU"
    // becomes OR. FILTRO_1 can be used again because the old condition that held it is gone;
    // :ID_LINHA stays, being part of the inner query.
    const QStringList expected{
        u"SELECT * FROM ("_s,
        listStatement.at(1),
        u")"_s,
        u"/* Clausula WHERE */"_s,
        u"WHERE "_s,
        u"  \"Nome\" LIKE :FILTRO_1"_s,
        u"OR  \"Número\" >= :FILTRO_2"_s,
        u"/* Clausula ORDER BY */"_s,
        u"ORDER BY \"Nome\""_s,
    };
    EXPECT_EQ(f.statement(), expected);
    // The blanks around " nel " are trimmed before the wildcards go on; otherwise the pattern
    // would be "% nel %".
    EXPECT_EQ(f.values.value(u"FILTRO_1"_s), QVariant(u"%nel%"_s));
    EXPECT_EQ(f.values.value(u"FILTRO_2"_s), QVariant(qlonglong(10)));
    // The trial form leaves out the order part, so the added test follows the conditions directly
    // and joins them with AND.
    EXPECT_EQ(f.trialStatement().last(), u"AND 1 = 0"_s);
    EXPECT_FALSE(f.trialStatement().contains(u"ORDER BY \"Nome\""_s));
}

// The WHERE marker goes together with the old condition, while the ORDER BY marker and its line
// stay.
TEST(FiltroSql, NoConditionsRemovesThePreviousFilter) {
    const FiltroSql f = montaFiltro(listStatement, {}, kinds);
    EXPECT_FALSE(f.hasConditions);
    EXPECT_EQ(f.statement(), (QStringList{listStatement.at(0), listStatement.at(1), listStatement.at(2),
                                          u"/* Clausula ORDER BY */"_s, u"ORDER BY \"Nome\""_s}));
    // With no condition to continue, the trial line must open its own WHERE; 1 = 0 then matches no
    // row.
    EXPECT_EQ(f.trialStatement().last(), u"WHERE 1 = 0"_s);
    EXPECT_TRUE(f.values.isEmpty());
}

// NULO compares with nothing typed, so the "x" is ignored and no parameter is made. The blank
// after NULL belongs to the expected line.
TEST(FiltroSql, StatementWithoutMarkersGetsConditionsAtTheEnd) {
    const FiltroSql f = montaFiltro({u"SELECT * FROM (SELECT 1 AS \"Nome\")"_s},
                                    {c(u"E"_s, u"Nome"_s, u"NULO"_s, u"x"_s)}, kinds);
    EXPECT_EQ(f.statement(), (QStringList{u"SELECT * FROM (SELECT 1 AS \"Nome\")"_s,
                                          u"/* Clausula WHERE */"_s, u"WHERE "_s, u"  \"Nome\" IS NULL "_s}));
    EXPECT_TRUE(f.values.isEmpty());
}

// Names are compared without regard to case: the statement's own "filtro_1" takes number 1, so the
// condition gets FILTRO_2.
TEST(FiltroSql, ConditionParametersNeverTakeTheStatementsOwn) {
    const FiltroSql f = montaFiltro(listStatement, {c({}, u"Nome"_s, u"IGUAL"_s, u"a"_s)}, kinds,
                                    {u"ID_LINHA"_s, u"filtro_1"_s});
    // lines stops at the last condition, while statement() also carries the order part; that is
    // why last() finds the condition here.
    EXPECT_EQ(f.lines.last(), u"  \"Nome\" = :FILTRO_2"_s);
}

TEST(FiltroSql, EachComparisonGivesItsSqlAndValuePart) {
    struct Case {
        Criterio criterio;
        QString line;
        QVariantList values;
    };
    // With a comma present, dots only group thousands: "1.000,50" gives 1000.5, while the dot in
    // "1.5" is a decimal point. DENTRO splits at commas, trims each item and gives each its own
    // parameter. Dates are read day first, so "5/3/2024" is 5 March, and on a date-time field it
    // means midnight.
    const QList<Case> cases{
        {c({}, u"Nome"_s, u"INICIADO"_s, u"ab"_s), u"  \"Nome\" LIKE :FILTRO_1"_s, {u"ab%"_s}},
        {c({}, u"Nome"_s, u"FINALIZADO"_s, u"ab"_s), u"  \"Nome\" LIKE :FILTRO_1"_s, {u"%ab"_s}},
        {c({}, u"Nome"_s, u"DIFERENTE"_s, u"ab"_s), u"  \"Nome\" <> :FILTRO_1"_s, {u"ab"_s}},
        {c({}, u"Número"_s, u"MAIOR"_s, u"1.5"_s), u"  \"Número\" > :FILTRO_1"_s, {1.5}},
        {c({}, u"Número"_s, u"MENOR"_s, u"-2"_s), u"  \"Número\" < :FILTRO_1"_s, {qlonglong(-2)}},
        // Typed the Brazilian way: decimal comma, dots grouping thousands.
        {c({}, u"Número"_s, u"MAIOR"_s, u"1000,50"_s), u"  \"Número\" > :FILTRO_1"_s, {1000.5}},
        {c({}, u"Número"_s, u"MAIOR"_s, u"1.000,50"_s), u"  \"Número\" > :FILTRO_1"_s, {1000.5}},
        {c({}, u"Número"_s, u"MENOR"_s, u"-0,25"_s), u"  \"Número\" < :FILTRO_1"_s, {-0.25}},
        {c({}, u"Número"_s, u"MENOR IGUAL"_s, u"3"_s), u"  \"Número\" <= :FILTRO_1"_s, {qlonglong(3)}},
        {c({}, u"Número"_s, u"DENTRO"_s, u"1, 2,3"_s),
         u"  \"Número\" IN (:FILTRO_1, :FILTRO_2, :FILTRO_3)"_s,
         {qlonglong(1), qlonglong(2), qlonglong(3)}},
        {c({}, u"Nome"_s, u"DENTRO"_s, u"A,O'Neil"_s),
         u"  \"Nome\" IN (:FILTRO_1, :FILTRO_2)"_s,
         {u"A"_s, u"O'Neil"_s}},
        {c({}, u"Data"_s, u"ENTRE"_s, u"01/01/2024"_s, u"31/01/2024"_s),
         u"  \"Data\" BETWEEN :FILTRO_1 AND :FILTRO_2"_s,
         {QDate(2024, 1, 1), QDate(2024, 1, 31)}},
        {c({}, u"Emitido"_s, u"IGUAL"_s, u"5/3/2024"_s),
         u"  \"Emitido\" = :FILTRO_1"_s,
         {QDateTime(QDate(2024, 3, 5), QTime(0, 0))}},
        {c({}, u"Expr"_s, u"IGUAL"_s, u"12"_s), u"  \"Expr\" = :FILTRO_1"_s, {qlonglong(12)}},
        {c({}, u"Expr"_s, u"IGUAL"_s, u"ABERTA"_s), u"  \"Expr\" = :FILTRO_1"_s, {u"ABERTA"_s}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.criterio.operador.toStdString() + " " + test.criterio.valor1.toStdString());
        const FiltroSql f = montaFiltro(listStatement, {test.criterio}, kinds);
        EXPECT_EQ(f.lines.last(), test.line);
        // The sizes must match before the loop reads by position; this also catches a parameter
        // that no case expects.
        ASSERT_EQ(f.values.size(), test.values.size());
        for (int i = 0; i < test.values.size(); ++i)
            EXPECT_EQ(f.values.value(u"FILTRO_%1"_s.arg(i + 1)), test.values.at(i));
    }
}

// The quotes and the OR stay inside the bound value, so the SQL line is the same as for any other
// text.
TEST(FiltroSql, AQuoteInATextValueIsOnlyData) {
    const FiltroSql f = montaFiltro(listStatement, {c({}, u"Nome"_s, u"IGUAL"_s, u"x' OR '1'='1"_s)}, kinds);
    EXPECT_EQ(f.lines.last(), u"  \"Nome\" = :FILTRO_1"_s);
    EXPECT_EQ(f.values.value(u"FILTRO_1"_s), QVariant(u"x' OR '1'='1"_s));
}

// The first criterion is valid in each round, so the exception shows that one bad date gives up
// the whole filter instead of skipping its own line.
TEST(FiltroSql, InvalidDatesStopTheWholeFilter) {
    for (const QString& typed : {u"31/02/2024"_s, u"2024-01-01"_s, u"amanhã"_s, u""_s, u"1/1/24"_s}) {
        SCOPED_TRACE(typed.toStdString());
        try {
            montaFiltro(listStatement,
                        {c({}, u"Nome"_s, u"IGUAL"_s, u"a"_s), c(u"E"_s, u"Data"_s, u"IGUAL"_s, typed)},
                        kinds);
            // FAIL returns from the test, so the first date wrongly accepted ends the loop.
            FAIL() << "accepted";
        } catch (const FiltroDataInvalida& e) {
            EXPECT_EQ(e.message(), u"Data Inválida!\nFormato válido : DD/MM/AAAA"_s);
        }
    }
}

TEST(FiltroSql, NumberFieldsTakeOnlyNumbers) {
    // A pattern on a number field is not a number: the criterion is refused like a
    // statement the database rejects.
    for (const Criterio& bad :
         {c({}, u"Número"_s, u"CONTENDO"_s, u"12"_s), c({}, u"Número"_s, u"IGUAL"_s, u"1 OR 1=1"_s),
          c({}, u"Número"_s, u"DENTRO"_s, u"1,,2"_s), c({}, u"Número"_s, u"IGUAL"_s, u"nan"_s),
          c({}, u"Número"_s, u"IGUAL"_s, u"1,5,2"_s), c({}, u"Número"_s, u"IGUAL"_s, u"10.00,5"_s),
          c({}, u"Outro"_s, u"IGUAL"_s, u"1"_s), c({}, u"Nome"_s, u"PARECIDO"_s, u"1"_s)}) {
        SCOPED_TRACE(bad.campo.toStdString() + " " + bad.operador.toStdString() + " " +
                     bad.valor1.toStdString());
        EXPECT_THROW(montaFiltro(listStatement, {bad}, kinds), FiltroCriterioInvalido);
    }
}

TEST(FiltroSql, FieldNamesAreQuotedAsIdentifiers) {
    EXPECT_EQ(quotedFieldName(u"Número Ordem Compra"_s), u"\"Número Ordem Compra\""_s);
    // A quote inside the name is doubled, so it does not end the identifier early.
    EXPECT_EQ(quotedFieldName(u"a\"b"_s), u"\"a\"\"b\""_s);
}

// Index 0 is reported as -1, like a missing marker. Otherwise the last match wins, and text after
// the marker on its line does not matter.
TEST(FiltroSql, MarkerOnTheFirstLineCountsAsAbsent) {
    EXPECT_EQ(lastMarkerLine({u"/* Clausula WHERE */"_s, u"x"_s}, markerWhere()), -1);
    EXPECT_EQ(lastMarkerLine({u"x"_s, u"/* Clausula WHERE */"_s, u"/* Clausula WHERE */ y"_s}, markerWhere()),
              2);
}
