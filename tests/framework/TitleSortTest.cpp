// The title-click sort rewrites the statement through its markers.
#include "framework/FormRoutines.h"

#include <gtest/gtest.h>

using namespace zelta;

namespace {

// Checks ordenaPorCampo() from a table: each row holds a statement as lines, the clicked field,
// the rule for adding the WHERE marker, a direction, and the exact lines expected back. The single
// test body runs once per row, so a new behaviour needs only a new row.
struct SortCase {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QStringList lines;
    QString field;
    WhereMarker rule;
    // Empty means that nothing follows the field name in the ORDER BY line.
    QString direction;
    QStringList expected;
};

// Compared as a whole line, so the spelling has to match what the function writes.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");

class TitleSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(TitleSort, RewritesTheMarkers) {
    const SortCase& c = GetParam();
    EXPECT_EQ(ordenaPorCampo(c.lines, c.field, c.rule, c.direction), c.expected);
}

// A statement with neither marker. The rows append to it, so its three lines must come back
// unchanged at the front of every result built on it.
const QStringList base = {QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT id \"Id\" FROM t"),
                          QStringLiteral(") x")};

// A result ends with the ORDER BY marker and one ORDER BY line; what stood from the last such
// marker onwards is cut. Thus base, O, x, O, "ORDER BY 2" gives base, O, x, W, O and the new line:
// the earlier O stays, and W is added as there was none. A marker on the very first line is not
// cut. With WhenNoOrderByLine, a lone W gets a second one because no O exists, while W followed by
// O gets none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSort,
    ::testing::Values(
        SortCase{"NoMarkers", base, QStringLiteral("Id"), WhereMarker::WhenTextHasNone, QString(),
                 base + QStringList{W, O, QStringLiteral("ORDER BY \"Id\"")}},
        SortCase{"SecondClickReplacesOrderBy", base + QStringList{W, O, QStringLiteral("ORDER BY \"Id\"")},
                 QStringLiteral("Nome"), WhereMarker::WhenTextHasNone, QString(),
                 base + QStringList{W, O, QStringLiteral("ORDER BY \"Nome\"")}},
        SortCase{
            "WhereClauseOfTheFilterIsKept",
            base + QStringList{W, QStringLiteral("WHERE \"Id\" > 3"), O, QStringLiteral("ORDER BY 1")},
            QStringLiteral("Id"), WhereMarker::WhenTextHasNone, QString(),
            base + QStringList{W, QStringLiteral("WHERE \"Id\" > 3"), O, QStringLiteral("ORDER BY \"Id\"")}},
        SortCase{"NameWithSpaceAndAccent", base, QStringLiteral("Número Ordem Compra"),
                 WhereMarker::WhenTextHasNone, QString(),
                 base + QStringList{W, O, QStringLiteral("ORDER BY \"Número Ordem Compra\"")}},
        SortCase{"QuoteInsideNameIsDoubled", base, QStringLiteral("Nome \"da\" Entidade"),
                 WhereMarker::WhenTextHasNone, QString(),
                 base + QStringList{W, O, QStringLiteral("ORDER BY \"Nome \"\"da\"\" Entidade\"")}},
        SortCase{"MarkerOnFirstLineDoesNotCount", QStringList{O, QStringLiteral("SELECT 1")},
                 QStringLiteral("A"), WhereMarker::WhenTextHasNone, QString(),
                 QStringList{O, QStringLiteral("SELECT 1"), W, O, QStringLiteral("ORDER BY \"A\"")}},
        SortCase{"LastOrderByMarkerIsTheOneCut",
                 base + QStringList{O, QStringLiteral("x"), O, QStringLiteral("ORDER BY 2")},
                 QStringLiteral("A"), WhereMarker::WhenTextHasNone, QString(),
                 base + QStringList{O, QStringLiteral("x"), W, O, QStringLiteral("ORDER BY \"A\"")}},
        SortCase{"InnerGridAddsWhereWhenNoOrderByLine", base + QStringList{W}, QStringLiteral("Id"),
                 WhereMarker::WhenNoOrderByLine, QString(),
                 base + QStringList{W, W, O, QStringLiteral("ORDER BY \"Id\"")}},
        SortCase{"InnerGridSecondClick", base + QStringList{W, O, QStringLiteral("ORDER BY \"Id\"")},
                 QStringLiteral("Id"), WhereMarker::WhenNoOrderByLine, QString(),
                 base + QStringList{W, O, QStringLiteral("ORDER BY \"Id\"")}},
        SortCase{"ViewWithDirection", base, QStringLiteral("Id"), WhereMarker::WhenTextHasNone,
                 QStringLiteral("DESC"), base + QStringList{W, O, QStringLiteral("ORDER BY \"Id\" DESC")}}),
    [](const ::testing::TestParamInfo<SortCase>& param) { return std::string(param.param.name); });

} // namespace
