// The lookup dialogs' statement work, without a window.

#include "framework/PesquisaGlobalSql.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace Qt::StringLiterals;
using namespace zelta;

// Exercises the string work behind the lookup's statement. One function wraps a query as a list of
// lines with a marker each for the condition and the order, others turn an operator and a typed
// word into SQL text plus a value for :PESQUISA_PALAVRA, and two more put condition and order
// lines into that list. The typed word travels as a bound value, while column names are quoted
// into the text.
TEST(PesquisaSql, OpeningTextHasSixParts) {
    // The query is cut at its line break with the comma kept, and the order name is trimmed before
    // it is quoted.
    EXPECT_EQ(
        pesquisaQueryLines(u"SELECT a \"Código\",\nb \"Nome\" FROM t"_s, u" Nome "_s),
        (QStringList{u"SELECT * FROM ("_s, u"SELECT a \"Código\","_s, u"b \"Nome\" FROM t"_s, u") PESQUISA"_s,
                     u"/* Clausula WHERE */"_s, u"/* Clausula ORDER BY */"_s, u"ORDER BY \"Nome\""_s}));
    // Without an order column the final ORDER BY line is left out: opening, one query line,
    // closing and two markers make 5.
    EXPECT_EQ(pesquisaQueryLines(u"SELECT 1"_s, {}).size(), 5);
}

TEST(PesquisaSql, PredicadoForEveryComparison) {
    struct Case {
        QString operador;
        QString sql;
        QString value;
    };
    const QList<Case> cases{
        {u"Contendo"_s, u"LIKE :PESQUISA_PALAVRA"_s, u"%ab%"_s},
        {u"Iniciado"_s, u"LIKE :PESQUISA_PALAVRA"_s, u"ab%"_s},
        {u"Finalizado"_s, u"LIKE :PESQUISA_PALAVRA"_s, u"%ab"_s},
        {u"="_s, u"= :PESQUISA_PALAVRA"_s, u"ab"_s},
        {u"<"_s, u"< :PESQUISA_PALAVRA"_s, u"ab"_s},
        {u"<="_s, u"<= :PESQUISA_PALAVRA"_s, u"ab"_s},
        {u">"_s, u"> :PESQUISA_PALAVRA"_s, u"ab"_s},
        {u">="_s, u">= :PESQUISA_PALAVRA"_s, u"ab"_s},
        {u"<>"_s, u"<> :PESQUISA_PALAVRA"_s, u"ab"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operador.toStdString());
        // The word is trimmed before the wildcards go on, so "  ab " under Contendo becomes
        // "%ab%", not "%  ab %".
        const PredicadoPesquisa p = predicadoPesquisa(c.operador, u"  ab "_s);
        EXPECT_EQ(p.sql, c.sql);
        EXPECT_EQ(p.value.toString(), c.value);
    }
}

TEST(PesquisaSql, ConditionByCaseMode) {
    CondicaoPesquisa up =
        condicaoPesquisa(u"Nome"_s, FieldKind::Text, CaseMode::Maiusculas, u"Contendo"_s, u"nel"_s, false);
    EXPECT_EQ(up.line, u"WHERE Upper(\"Nome\") LIKE :PESQUISA_PALAVRA"_s);
    EXPECT_EQ(up.value.toString(), u"%NEL%"_s);
    // Column and word are folded the same way: "NeL" is bound as "nel" against Lower("Nome").
    // Folding one side alone would miss matches.
    CondicaoPesquisa low =
        condicaoPesquisa(u"Nome"_s, FieldKind::Text, CaseMode::Minusculas, u"="_s, u"NeL"_s, true);
    EXPECT_EQ(low.line, u"WHERE Lower(\"Nome\") = :PESQUISA_PALAVRA"_s);
    EXPECT_EQ(low.value.toString(), u"nel"_s);
    CondicaoPesquisa same =
        condicaoPesquisa(u"Nome"_s, FieldKind::Text, CaseMode::Identico, u"Iniciado"_s, u"NeL"_s, true);
    EXPECT_EQ(same.line, u"WHERE \"Nome\" LIKE :PESQUISA_PALAVRA"_s);
    EXPECT_EQ(same.value.toString(), u"NeL%"_s);
}

TEST(PesquisaSql, NonTextColumnsAreComparedThroughTheirText) {
    // LIKE needs text, so a Float column is cast first.
    EXPECT_EQ(
        condicaoPesquisa(u"Código"_s, FieldKind::Float, CaseMode::Maiusculas, u"Finalizado"_s, u"2"_s, true)
            .line,
        u"WHERE Upper(CAST(\"Código\" AS VARCHAR(4000))) LIKE :PESQUISA_PALAVRA"_s);
    // The last argument selects the SQL dialect: false gives strftime and instr, true gives
    // TO_CHAR with LIKE. Both compare the day-first text, so "/01/" finds dates in January.
    EXPECT_EQ(
        condicaoPesquisa(u"Data"_s, FieldKind::Date, CaseMode::Identico, u"Contendo"_s, u"/01/"_s, false)
            .line,
        u"WHERE instr(strftime('%d/%m/%Y', \"Data\"), :PESQUISA_PALAVRA) > 0"_s);
    EXPECT_EQ(
        condicaoPesquisa(u"Data"_s, FieldKind::Date, CaseMode::Identico, u"Contendo"_s, u"/01/"_s, true).line,
        u"WHERE TO_CHAR(\"Data\", 'DD/MM/YYYY') LIKE :PESQUISA_PALAVRA"_s);
    // Identical ordering comparisons compare the column itself with the word as a value of its kind.
    const CondicaoPesquisa number =
        condicaoPesquisa(u"Código"_s, FieldKind::Float, CaseMode::Identico, u">="_s, u"12"_s, true);
    EXPECT_EQ(number.line, u"WHERE \"Código\" >= :PESQUISA_PALAVRA"_s);
    // Bound as a number, 9 sorts below 12; as text, "9" would sort above "12".
    EXPECT_EQ(number.value, QVariant(12.0));
    const CondicaoPesquisa date =
        condicaoPesquisa(u"Data"_s, FieldKind::Date, CaseMode::Identico, u"="_s, u"05/03/2024"_s, true);
    // The word is read day first, so 05/03/2024 is 5 March.
    EXPECT_EQ(date.value, QVariant(QDate(2024, 3, 5)));
}

TEST(PesquisaSql, SearchReplacesOnlyItsConditionAndOrderSurvives) {
    QStringList lines = pesquisaQueryLines(u"SELECT 1 \"A\""_s, u"A"_s);
    lines = aplicaCondicaoPesquisa(lines, u"WHERE x1"_s);
    // A quote inside a column name is doubled to stay within the identifier: B"c becomes "B""c".
    lines = aplicaOrdemPesquisa(lines, u"B\"c"_s);
    // The second condition takes the place of x1 instead of joining it, and the order line set in
    // between stays.
    lines = aplicaCondicaoPesquisa(lines, u"WHERE x2"_s);
    EXPECT_EQ(lines, (QStringList{u"SELECT * FROM ("_s, u"SELECT 1 \"A\""_s, u") PESQUISA"_s,
                                  u"/* Clausula WHERE */"_s, u"WHERE x2"_s, u"/* Clausula ORDER BY */"_s,
                                  u"ORDER BY \"B\"\"c\""_s}));
}

TEST(PesquisaSql, RowIdInAnyCase) {
    EXPECT_TRUE(isRowIdField(u"ROWID"_s));
    EXPECT_TRUE(isRowIdField(u"RowId"_s));
    EXPECT_FALSE(isRowIdField(u"ROWID_X"_s));
}
