/*
 * Turns the rows of an executed query into JSON by two sets of rules. RowSet::read copies the rows
 * and settles one kind per column; DataSetParaJSONList and rowToJson then choose the JSON form
 * from that kind, not from the single value. OrderedJson keeps its members as finished JSON text,
 * so nesting is plain concatenation and the order survives. QJsonValue input goes through
 * writeValue, which formats numbers itself. The rows must be read completely before conversion,
 * because a later row can still settle the kind of a column.
 */
#include "DataSetJson.h"

#include "core/Errors.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace zelta::integration {

namespace {

// Integer, Bcd, Currency, Date and Time are not produced here; a column gets one of them through
// the overrides given to RowSet::read.
JsonColumnKind kindOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return JsonColumnKind::Text;
    case FieldKind::Integer:
        return JsonColumnKind::LargeInt;
    case FieldKind::Float:
        return JsonColumnKind::Float;
    case FieldKind::Date:
        // A date column keeps a time part: rowToJson writes 2024-03-05 as 2024-03-05 00:00:00
        // unless the kind is overridden with Date.
        return JsonColumnKind::DateTime;
    case FieldKind::DateTime:
        return JsonColumnKind::DateTime;
    case FieldKind::Blob:
        return JsonColumnKind::Bytes;
    case FieldKind::Boolean:
        return JsonColumnKind::Boolean;
    case FieldKind::Unknown:
        break;
    }
    return JsonColumnKind::Unknown;
}

// A computed column of unknown kind takes the kind of the first value it holds.
JsonColumnKind kindOfValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return JsonColumnKind::Text;
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonColumnKind::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return JsonColumnKind::LargeInt;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return JsonColumnKind::DateTime;
    case QMetaType::QByteArray:
        return JsonColumnKind::Bytes;
    case QMetaType::Bool:
        return JsonColumnKind::Boolean;
    default:
        // Unlisted types stay Unknown, so RowSet::read tries again with the next row that has a
        // value.
        return JsonColumnKind::Unknown;
    }
}

QDateTime asDateTime(const QVariant& value) {
    // A bare QDate is given midnight explicitly, so both source types can be formatted with the
    // same pattern.
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

QString plainNumber(double value) {
    // JSON has no notation for NaN or infinity, so they become null.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // Whole numbers below 1e15 in size are exact in 64 bits and are printed without a fraction.
    // The size is tested before the cast, because casting a double outside the range of qlonglong
    // is undefined.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    // Fixed notation with ten decimals, then trimmed: 12.5 gives 12.5000000000, then 12.5. The
    // decimal point stops the zero trimming, so 1e15 loses its decimals and then the point but
    // keeps its own zeros. Digits past the tenth decimal are rounded away: 0.00000000001 becomes
    // 0.
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Declared ahead because objects and arrays write their members through it, and it calls them back
// for nested values.
void writeValue(QByteArray& out, const QJsonValue& value);

void writeString(QByteArray& out, const QString& text) {
    // QJsonDocument escapes the string; the brackets of the one-element array go.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out += array.mid(1, array.size() - 2);
}

// QJsonObject iterates by sorted key, so insertion order is not kept here; members that must keep
// it belong in an OrderedJson.
void writeObject(QByteArray& out, const QJsonObject& object) {
    out += '{';
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, it.key());
        out += ':';
        writeValue(out, it.value());
    }
    out += '}';
}

void writeArray(QByteArray& out, const QJsonArray& array) {
    out += '[';
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i)
            out += ',';
        writeValue(out, array.at(i));
    }
    out += ']';
}

void writeValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    // Undefined is written as null too, because a member name already written must be followed by
    // a value.
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // Integers are written from their 64 bits (9007199254740993 stays ...993).
        const QVariant number = value.toVariant();
        if (number.metaType().id() == QMetaType::LongLong)
            out += QByteArray::number(number.toLongLong());
        else
            out += plainNumber(value.toDouble()).toLatin1();
        break;
    }
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array:
        writeArray(out, value.toArray());
        break;
    case QJsonValue::Object:
        writeObject(out, value.toObject());
        break;
    }
}

} // namespace

// Consumes the query up to its last row. Kinds belong to the whole column, so a value in row three
// also decides how nulls in rows one and two are written.
RowSet RowSet::read(Query& query, const QMap<QString, JsonColumnKind>& kinds) {
    RowSet set;
    for (int i = 0; i < query.columnCount(); ++i) {
        set.names << query.columnName(i);
        JsonColumnKind kind = kindOf(query.columnKind(i));
        // All overrides are compared, ignoring case; if two keys differ just in case, the last one
        // in map order wins.
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            if (it.key().compare(set.names.last(), Qt::CaseInsensitive) == 0)
                kind = it.value();
        }
        set.kinds << kind;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < set.names.size(); ++i) {
            row << query.value(i);
            // A null says nothing about its type, so an unknown kind waits for the first value of
            // a listed type: null, null, 3.5 gives Float.
            if (set.kinds[i] == JsonColumnKind::Unknown && !row.last().isNull())
                set.kinds[i] = kindOfValue(row.last());
        }
        set.rows << row;
    }
    return set;
}

// With duplicate column names the leftmost index is returned.
int RowSet::column(const QString& name) const {
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Milliseconds are dropped, and a value that does not convert to a date gives an empty string.
QString jsonDateTime(const QVariant& value) {
    return asDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A row of nulls still yields an empty object, so the list has as many entries as the row set.
// Columns whose names are equal in lower case share one member, which ends with the last non-null
// value.
QList<OrderedJson> DataSetParaJSONList(const RowSet& rows) {
    QList<OrderedJson> list;
    for (const QVariantList& row : rows.rows) {
        OrderedJson object;
        for (int i = 0; i < rows.names.size(); ++i) {
            const QVariant& value = row[i];
            if (value.isNull())
                continue;
            const QString name = rows.names[i].toLower();
            switch (rows.kinds[i]) {
            case JsonColumnKind::Text:
                object.add(name, value.toString());
                break;
            case JsonColumnKind::Float:
            case JsonColumnKind::Bcd:
            // Money goes out as a number here, whereas rowToJson writes it as a string: 12.5
            // against "12.50".
            case JsonColumnKind::Currency:
                object.add(name, value.toDouble());
                break;
            case JsonColumnKind::Integer:
            case JsonColumnKind::LargeInt:
                object.add(name, value.toLongLong());
                break;
            case JsonColumnKind::Date:
            case JsonColumnKind::DateTime:
                object.add(name, jsonDateTime(value));
                break;
            default:
                break; // other kinds are not sent
            }
        }
        list.append(object);
    }
    return list;
}

// The row index must exist, as QList::at requires. The value starts as JSON null, so a branch that
// does nothing for a null column still leaves a member in the object.
OrderedJson rowToJson(const RowSet& rows, int row) {
    OrderedJson object;
    const QVariantList& values = rows.rows.at(row);
    for (int i = 0; i < rows.names.size(); ++i) {
        const QVariant& value = values[i];
        const bool null = value.isNull();
        const QString name = rows.names[i].toLower();
        QJsonValue json;
        switch (rows.kinds[i]) {
        case JsonColumnKind::Text:
            json = null ? QString() : value.toString();
            break;
        case JsonColumnKind::Integer:
        case JsonColumnKind::LargeInt:
            json = null ? 0 : value.toLongLong();
            break;
        case JsonColumnKind::Float:
            json = null ? 0.0 : value.toDouble();
            break;
        // Differs from Float: a null decimal stays null instead of becoming 0.
        case JsonColumnKind::Bcd:
            json = null ? QJsonValue() : QJsonValue(value.toDouble());
            break;
        case JsonColumnKind::Currency: {
            if (!null) {
                // "0.00##": two to four decimals.
                QString text = QString::number(value.toDouble(), 'f', 4);
                // Trimming stops at two decimals. 12.5 starts as 12.5000, with the point at index
                // 2 and size 7, and is cut until 2 < size - 3 fails at 12.50. 12.345 starts as
                // 12.3450 and stops after one cut, as it no longer ends in 0.
                while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
                    text.chop(1);
                json = text;
            }
            break;
        }
        case JsonColumnKind::Date:
            if (!null)
                json = asDateTime(value).date().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case JsonColumnKind::DateTime:
            if (!null)
                json = jsonDateTime(value);
            break;
        case JsonColumnKind::Time:
            if (!null)
                json = asDateTime(value).time().toString(QStringLiteral("HH:mm:ss"));
            break;
        case JsonColumnKind::Boolean:
            json = null ? false : value.toBool();
            break;
        case JsonColumnKind::Bytes: {
            // A null blob gives an empty array. The unsigned cast keeps the bytes in 0..255; where
            // char is signed, 0xFF would otherwise be written as -1.
            QJsonArray bytes;
            for (const char c : value.toByteArray())
                bytes.append(static_cast<int>(static_cast<unsigned char>(c)));
            json = bytes;
            break;
        }
        case JsonColumnKind::Unknown:
            if (null) // a computed column that is null everywhere: nothing tells its kind
                break;
            // For rows from RowSet::read this means a value of a type that kindOfValue does not
            // list. The throw also ends dataSetToJsonArray, so no partial array comes back.
            throw Error(QStringLiteral("Cannot find type for field \"%1\"").arg(rows.names[i]));
        }
        object.add(name, json);
    }
    return object;
}

// Callers must test the optional before use; an array that is returned holds at least one object.
std::optional<QList<OrderedJson>> dataSetToJsonArray(const RowSet& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    QList<OrderedJson> array;
    for (int i = 0; i < rows.rows.size(); ++i)
        array.append(rowToJson(rows, i));
    return array;
}

std::optional<OrderedJson> dataSetToJsonObject(const RowSet& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rowToJson(rows, 0);
}

// Also accepts a lone number, string or null, which QJsonDocument cannot hold as its root.
QByteArray jsonText(const QJsonValue& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

QByteArray jsonText(const QList<OrderedJson>& array) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i)
            out += ',';
        // The elements are already JSON text, so they are copied and not escaped again.
        out += array[i].text();
    }
    return out + ']';
}

// The json argument must be one complete JSON value, because text() copies it verbatim. A name
// that exists, compared with case, has its value replaced in place: adding a, b and then a again
// keeps the order a, b and keeps names unique.
OrderedJson& OrderedJson::addText(const QString& name, const QByteArray& json) {
    for (auto& member : members_) {
        if (member.first == name) {
            member.second = json;
            return *this;
        }
    }
    members_.append({name, json});
    return *this;
}

OrderedJson& OrderedJson::add(const QString& name, const QJsonValue& value) {
    return addText(name, jsonText(value));
}

// The object is serialised now, so later changes to it do not reach this member.
OrderedJson& OrderedJson::add(const QString& name, const OrderedJson& object) {
    return addText(name, object.text());
}

OrderedJson& OrderedJson::add(const QString& name, const QList<OrderedJson>& array) {
    return addText(name, jsonText(array));
}

// Stopping at the first match is enough because addText keeps names unique. Removing a member and
// adding it again moves it to the end.
bool OrderedJson::remove(const QString& name) {
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (members_[i].first == name) {
            members_.removeAt(i);
            return true;
        }
    }
    return false;
}

// A member whose value is null counts as present.
bool OrderedJson::contains(const QString& name) const {
    for (const auto& member : members_) {
        if (member.first == name)
            return true;
    }
    return false;
}

QByteArray OrderedJson::text() const {
    QByteArray out = "{";
    bool first = true;
    for (const auto& member : members_) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, member.first);
        out += ':';
        out += member.second;
    }
    return out + '}';
}

// Each call writes and parses the whole object, so take the result once when reading several
// members.
QJsonObject OrderedJson::toObject() const {
    return QJsonDocument::fromJson(text()).object();
}

} // namespace zelta::integration
