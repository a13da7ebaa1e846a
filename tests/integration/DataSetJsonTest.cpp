// Rows to JSON: the webhook rules for every column kind and the maker's API rules.
#include "integration/DataSetJson.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSize>

using namespace zelta;
using namespace zelta::integration;

namespace {

// Names, kinds and values are matched by position alone, so the values must be given in the order
// of the columns.
RowSet oneRow(const QList<QPair<QString, JsonColumnKind>>& columns, const QVariantList& values) {
    RowSet set;
    for (const auto& c : columns) {
        set.names << c.first;
        set.kinds << c.second;
    }
    set.rows << values;
    return set;
}

} // namespace

// Fixes the output of each kind twice, once filled and once null, because the webhook receiver
// gets a member for every column in both cases.
TEST(DataSetJson, EveryKindByTheWebhookRules) {
    using K = JsonColumnKind;
    // "Texto" has a capital so that the test also covers the lower-casing of the names.
    const QList<QPair<QString, K>> columns{
        {QStringLiteral("Texto"), K::Text},  {QStringLiteral("inteiro"), K::Integer},
        {QStringLiteral("real"), K::Float},  {QStringLiteral("grande"), K::LargeInt},
        {QStringLiteral("bcd"), K::Bcd},     {QStringLiteral("moeda"), K::Currency},
        {QStringLiteral("data"), K::Date},   {QStringLiteral("data_hora"), K::DateTime},
        {QStringLiteral("hora"), K::Time},   {QStringLiteral("logico"), K::Boolean},
        {QStringLiteral("bytes"), K::Bytes},
    };
    // One value serves the date, date-time and time columns: the column's kind chooses the format,
    // not the type of the value.
    const QDateTime when(QDate(2026, 12, 15), QTime(7, 5, 9));
    // 0.1 + 0.2 is 0.30000000000000004 as a double and must come out as 0.3. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so large integers must not pass through one. The byte
    // 0xff must become 255, not -1.
    const RowSet filled = oneRow(columns, {QStringLiteral("Açougue \"A\""), 12, 0.1 + 0.2, 9007199254740993LL,
                                           2.5, 1234.5, when, when, when, true, QByteArray("\x01\xff", 2)});
    EXPECT_EQ(rowToJson(filled, 0).text(),
              "{\"texto\":\"Açougue "
              "\\\"A\\\"\",\"inteiro\":12,\"real\":0.3,\"grande\":9007199254740993,\"bcd\":2.5,"
              "\"moeda\":\"1234.50\",\"data\":\"2026-12-15\",\"data_hora\":\"2026-12-15 "
              "07:05:09\",\"hora\":\"07:05:09\","
              "\"logico\":true,\"bytes\":[1,255]}");

    QVariantList nulls;
    for (int i = 0; i < columns.size(); ++i)
        nulls << QVariant();
    // Nulls differ by kind: text, integer, float, large integer and boolean fall back to an empty
    // or zero value and bytes to an empty list, while bcd, currency and the date kinds stay null.
    EXPECT_EQ(
        rowToJson(oneRow(columns, nulls), 0).text(),
        "{\"texto\":\"\",\"inteiro\":0,\"real\":0,\"grande\":0,\"bcd\":null,\"moeda\":null,\"data\":null,"
        "\"data_hora\":null,\"hora\":null,\"logico\":false,\"bytes\":[]}");
}

TEST(DataSetJson, UnknownKindIsAnError) {
    const RowSet set =
        oneRow({{QStringLiteral("Estranho"), JsonColumnKind::Unknown}}, {QVariant::fromValue(QSize(1, 2))});
    try {
        rowToJson(set, 0);
        FAIL();
    } catch (const Error& e) {
        // The message quotes the name as the data set has it, with its capital, not the lower-case
        // JSON name.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot find type for field \"Estranho\""));
    }
}

// JSON would allow exponents, but the texts must not contain them: 0.0000001 may not turn into
// 1e-07. Whole values lose their decimal part, and 1e20 is too big for a 64-bit integer, so
// converting through one would not work.
TEST(DataSetJson, NumbersArePlainDecimals) {
    OrderedJson json;
    json.add(QStringLiteral("a"), 0.0000001);
    json.add(QStringLiteral("b"), 123456789012.25);
    json.add(QStringLiteral("c"), -3.0);
    json.add(QStringLiteral("d"), 1e20);
    EXPECT_EQ(json.text(), "{\"a\":0.0000001,\"b\":123456789012.25,\"c\":-3,\"d\":100000000000000000000}");
}

TEST(DataSetJson, ApiRowsLeaveNullsAndOtherKindsOut) {
    using K = JsonColumnKind;
    // DATA_EMISSAO is a DateTime column holding a plain QDate, which must be sent as midnight.
    // FOTO has a value and is still dropped, because of its kind.
    RowSet set = oneRow({{QStringLiteral("ID_RECEBIMENTO_GADO"), K::Float},
                         {QStringLiteral("DATA_EMISSAO"), K::DateTime},
                         {QStringLiteral("OBSERVACAO"), K::Text},
                         {QStringLiteral("QUANTIDADE"), K::LargeInt},
                         {QStringLiteral("FOTO"), K::Bytes}},
                        {500.0, QDate(2026, 12, 14), QVariant(), 12, QByteArray("x")});
    // Has its nulls in other columns than the first row, so the two objects have different
    // members: what is left out is decided row by row.
    set.rows << QVariantList{501.5, QVariant(), QStringLiteral("ok"), QVariant(), QVariant()};
    const auto list = DataSetParaJSONList(set);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].text(),
              "{\"id_recebimento_gado\":500,\"data_emissao\":\"2026-12-14 00:00:00\",\"quantidade\":12}");
    EXPECT_EQ(list[1].text(), "{\"id_recebimento_gado\":501.5,\"observacao\":\"ok\"}");
    EXPECT_EQ(jsonText(QList<OrderedJson>()), "[]");
    // Without rows the webhook functions give no value at all, while the list of the API rules is
    // written as "[]".
    EXPECT_FALSE(dataSetToJsonArray(RowSet()).has_value());
    EXPECT_FALSE(dataSetToJsonObject(RowSet()).has_value());
}
