#pragma once
// Query rows as JSON, the two ways the integration messages need them:
//
// - DataSetParaJSONList (the maker's API): one object per row, null columns left out,
//   text as strings, numbers as numbers, dates and date-times as "yyyy-mm-dd hh:nn:ss",
//   other kinds left out.
// - dataSetToJson (the webhook messages): every column present, with a value by the
//   column's kind (text never null, dates "YYYY-MM-DD", date-times
//   "yyyy-mm-dd hh:nn:ss", ...); an unknown kind is an error.
//
// Member names are the column names in lower case.  jsonText() writes JSON with plain
// decimal numbers (no exponent), which is what the peers expect for money and weights.

#include "core/Query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zelta::integration {

/// The kinds a dataset column can have for the JSON conversion.
enum class JsonColumnKind {
    Unknown,
    Text,     // fixed or variable text, memo, wide text
    Integer,  // small or normal integer
    Float,    // floating-point number
    LargeInt, // 64-bit integer
    Bcd,      // fixed-point decimal
    Currency, // money: a string "0.00##"
    Date,     // "YYYY-MM-DD"
    DateTime, // "yyyy-mm-dd hh:nn:ss"
    Time,     // "hh:nn:ss" (time and time stamp)
    Boolean,
    Bytes, // blob, graphic, stream: an array of the bytes
};

/// The rows of a query, read once.  The database has no time-only date column: a DATE
/// column arrives as a date and time (midnight), as the ERP's own dates do.
struct RowSet {
    QStringList names;
    QList<JsonColumnKind> kinds;
    QList<QVariantList> rows;

    /// Reads every row of an executed query.  `kinds` overrides the kind of named columns
    /// (needed for computed columns, whose kind SQLite does not report).
    static RowSet read(Query& query, const QMap<QString, JsonColumnKind>& kinds = {});

    int column(const QString& name) const; // case-insensitive, -1 when absent
    bool isEmpty() const { return rows.isEmpty(); }
};

/// A JSON object that keeps its members in the order they were added (the peers get
/// the columns in query order).  Written compact, numbers in plain decimal notation.
class OrderedJson {
public:
    OrderedJson& add(const QString& name, const QJsonValue& value);
    OrderedJson& add(const QString& name, const OrderedJson& object);
    OrderedJson& add(const QString& name, const QList<OrderedJson>& array);
    /// Removes a member; false when there was none.
    bool remove(const QString& name);
    bool contains(const QString& name) const;
    bool isEmpty() const { return members_.isEmpty(); }
    QByteArray text() const;
    /// The same object parsed back (member order lost), for reading members.
    QJsonObject toObject() const;

private:
    OrderedJson& addText(const QString& name, const QByteArray& json);
    QList<QPair<QString, QByteArray>> members_;
};

/// One object per row for the maker's API (null columns left out).
QList<OrderedJson> DataSetParaJSONList(const RowSet& rows);

/// A row as an object by the webhook rules; throws Error "Cannot find type for field ..."
/// for a column of unknown kind.
OrderedJson rowToJson(const RowSet& rows, int row);
/// Every row as an array; std::nullopt for an empty row set (no array at all).
std::optional<QList<OrderedJson>> dataSetToJsonArray(const RowSet& rows);
/// The first row as an object; std::nullopt when there is none.
std::optional<OrderedJson> dataSetToJsonObject(const RowSet& rows);

/// Compact JSON text with plain decimal numbers.
QByteArray jsonText(const QJsonValue& value);
QByteArray jsonText(const QList<OrderedJson>& array);

/// "yyyy-mm-dd hh:nn:ss" of a date or date-time value.
QString jsonDateTime(const QVariant& value);

} // namespace zelta::integration
