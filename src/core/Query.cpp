/*
 * Runs SQL through Qt's drivers and evens out the differences between PostgreSQL and SQLite.
 * exec() prepares the text if it changed, converts the bound values with toEngineValue(), runs the
 * statement and lets readKinds() record kind, scale and length per column. value() then uses the
 * recorded kind to convert what the driver returns through normalizeValue(). The column facts come
 * from the driver's record and result on PostgreSQL, and from parsing the declared type on SQLite.
 * They describe the last executed statement, so they mean something only after exec().
 */
#include "Query.h"

#include "DataModule.h"
#include "Errors.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>

namespace zelta {
namespace {

// Gives the libpq result behind the query, or null when the driver exposes some other handle. The
// pointer is borrowed: it still belongs to the driver's result, so callers must not clear it or
// keep it past the next execution.
PGresult* postgresResult(const QSqlQuery& query) {
    if (!query.result())
        return nullptr;
    const QVariant handle = query.result()->handle();
    // The driver's metatype may carry the typedef's name or the struct's.
    const QByteArray type = QByteArray(handle.isValid() ? handle.typeName() : "").replace(' ', "");
    if (type == "PGresult*" || type == "pg_result*")
        return *static_cast<PGresult* const*>(handle.data());
    return nullptr;
}

// The ERP's schema keeps a VARCHAR(n) on PostgreSQL as VARCHAR with a check named
// "table.column:n", so that a refused value names its column; the driver then reports no
// length.  The lengths come from those names, read once per connection and database --
// before a statement runs, never while another result of the connection is being read.
using ColumnLengths = QHash<QPair<quint32, int>, int>;

// Host, port and database are part of the key because the same connection name can later be opened
// on another database, where the table oids mean something else.
QString lengthsKey(const QSqlDatabase& db) {
    return QStringLiteral("%1/%2/%3/%4")
        .arg(db.connectionName(), db.hostName())
        .arg(db.port())
        .arg(db.databaseName());
}

// Outer key from lengthsKey(), inner key the table oid and column number. Entries are kept for the
// life of the process, so checks added to the schema later are not seen under a key already read.
QHash<QString, ColumnLengths>& checkedLengths() {
    static QHash<QString, ColumnLengths> all;
    return all;
}

void readCheckedLengths(const QSqlDatabase& db) {
    const QString key = lengthsKey(db);
    if (checkedLengths().contains(key))
        return;
    ColumnLengths lengths;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral(
            "SELECT c.conrelid::bigint, a.attnum, c.conname FROM pg_constraint c "
            "JOIN pg_class t ON t.oid = c.conrelid "
            "JOIN pg_attribute a ON a.attrelid = c.conrelid "
            "WHERE c.contype = 'c' AND c.conname LIKE t.relname || '.' || a.attname || ':%'"))) {
        while (q.next()) {
            const QString name = q.value(2).toString();
            bool ok = false;
            // The length is what follows the last colon: "item.nome:40" gives 40. Names with
            // anything but a positive number there are skipped.
            const int n = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1).toInt(&ok);
            if (ok && n > 0)
                lengths.insert({quint32(q.value(0).toLongLong()), q.value(1).toInt()}, n);
        }
        // Stored even when no row matched, so a database without such checks is asked only once.
        checkedLengths().insert(key, lengths);
    }
    // A session that cannot answer now (a transaction in error) is asked again next time.
}

// Answers -1 both when the lengths were never read for this connection and when the column has no
// such check.
int checkedLength(const QSqlDatabase& db, Oid table, int column) {
    const auto it = checkedLengths().constFind(lengthsKey(db));
    return it == checkedLengths().cend() ? -1 : it->value({quint32(table), column}, -1);
}

} // namespace

Query::Query() : Query(Data_Base()) {}

Query::Query(const QSqlDatabase& db) : db_(db), query_(db) {}

// Only the text is replaced. Values bound earlier stay and are passed again at the next exec().
Query& Query::sql(const QString& text) {
    lines_ = QStringList{text};
    prepared_ = false;
    return *this;
}

Query& Query::add(const QString& line) {
    lines_ << line;
    prepared_ = false;
    return *this;
}

Query& Query::bind(const QString& name, const QVariant& value) {
    // Both spellings end up under one key, "empresa" and ":empresa" as ":empresa", so binding a
    // name again replaces its value. Conversion for the engine waits until exec().
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    bindings_.insert(key, value);
    return *this;
}

void Query::prepare() {
    if (prepared_)
        return;
    if (!query_.prepare(text()))
        throw DatabaseError(query_.lastError().text());
    // Set only after success, so a statement that failed to prepare is prepared again on the next
    // exec().
    prepared_ = true;
}

Query& Query::exec() {
    prepare();
    const bool postgres = isPostgres(db_);
    // This may run a query of its own on the same connection, so it has to come before
    // query_.exec() and not in readKinds().
    if (postgres)
        readCheckedLengths(db_);
    for (auto it = bindings_.cbegin(); it != bindings_.cend(); ++it)
        query_.bindValue(it.key(), toEngineValue(it.value(), postgres));
    if (!query_.exec())
        throw DatabaseError(query_.lastError().text());
    readKinds();
    return *this;
}

void Query::readKinds() {
    const QSqlRecord record = query_.record();
    // All three vectors get their full size and "unknown" values up front, so the early returns
    // below still leave them matching the record. A statement without a result set gives size
    // zero.
    kinds_.assign(static_cast<size_t>(record.count()), FieldKind::Unknown);
    scales_.assign(static_cast<size_t>(record.count()), -1);
    lengths_.assign(static_cast<size_t>(record.count()), -1);
    if (isPostgres(db_)) {
        for (int i = 0; i < record.count(); ++i) {
            // numeric(p,s) columns: the driver gives s as the field's precision.
            if (record.field(i).metaType().id() == QMetaType::Double && record.field(i).precision() >= 0 &&
                record.field(i).length() > 0)
                scales_[size_t(i)] = record.field(i).precision();
            switch (record.field(i).metaType().id()) {
            case QMetaType::QDate:
                kinds_[size_t(i)] = FieldKind::Date;
                break;
            case QMetaType::QDateTime:
                kinds_[size_t(i)] = FieldKind::DateTime;
                break;
            case QMetaType::Double:
                kinds_[size_t(i)] = FieldKind::Float;
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                kinds_[size_t(i)] = FieldKind::Integer;
                break;
            case QMetaType::QByteArray:
                kinds_[size_t(i)] = FieldKind::Blob;
                break;
            case QMetaType::Bool:
                kinds_[size_t(i)] = FieldKind::Boolean;
                break;
            case QMetaType::QString:
                kinds_[size_t(i)] = FieldKind::Text;
                // varchar(n)/char(n): the driver gives n as the field's length.
                if (record.field(i).length() > 0) {
                    lengths_[size_t(i)] = record.field(i).length();
                } else if (PGresult* result = postgresResult(query_)) {
                    // No length from the driver: look for one in the check names. An expression
                    // has no source table (InvalidOid) and keeps -1. PQftablecol() counts from 1
                    // as pg_attribute.attnum does, so its number fits the cache key directly.
                    const Oid table = PQftable(result, i);
                    if (table != InvalidOid)
                        lengths_[size_t(i)] = checkedLength(db_, table, PQftablecol(result, i));
                }
                break;
            default:
                break;
            }
        }
        return;
    }
    // SQLite: the declared type of the column the value comes from, where there is one.
    const QVariant handle = query_.result()->handle();
    // Declared types can only be read from the raw statement. With any other handle the kinds stay
    // Unknown, and values are converted by the type they arrive in.
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return;
    auto* stmt = *static_cast<sqlite3_stmt* const*>(handle.data());
    if (!stmt)
        return;
    for (int i = 0; i < record.count(); ++i) {
        // SQLite gives null for an expression such as count(*), which therefore keeps kind Unknown
        // and scale and length -1.
        const char* declared = sqlite3_column_decltype(stmt, i);
        if (declared) {
            kinds_[size_t(i)] = kindFromDeclaredType(QString::fromUtf8(declared));
            scales_[size_t(i)] = scaleFromDeclaredType(QString::fromUtf8(declared));
            lengths_[size_t(i)] = lengthFromDeclaredType(QString::fromUtf8(declared));
        }
    }
}

bool Query::next() {
    return query_.next();
}

bool Query::first() {
    return query_.first();
}

int Query::columnCount() const {
    return static_cast<int>(kinds_.size());
}

QString Query::columnName(int column) const {
    return query_.record().fieldName(column);
}

int Query::columnIndex(const QString& name) const {
    const QSqlRecord record = query_.record();
    for (int i = 0; i < record.count(); ++i) {
        // The first match wins when two columns of a join share a name.
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

FieldKind Query::columnKind(int column) const {
    // An index out of range, or a call before exec(), answers Unknown instead of reading past the
    // vector; scale and length answer -1 in the same way.
    return column >= 0 && size_t(column) < kinds_.size() ? kinds_[size_t(column)] : FieldKind::Unknown;
}

int Query::columnScale(int column) const {
    return column >= 0 && size_t(column) < scales_.size() ? scales_[size_t(column)] : -1;
}

int Query::columnLength(int column) const {
    return column >= 0 && size_t(column) < lengths_.size() ? lengths_[size_t(column)] : -1;
}

QVariant Query::value(int column) const {
    return normalizeValue(query_.value(column), columnKind(column));
}

QVariant Query::value(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return value(column);
}

// Matches on prefixes, so sizes and suffixes do not matter: "INTEGER" passes as INT. The order
// counts: DATETIME also begins with DATE and has to be tested first, or its time of day would be
// cut off by normalizeValue(). CHAR is searched anywhere in the type, which covers VARCHAR2, NCHAR
// and CHARACTER VARYING.
FieldKind kindFromDeclaredType(const QString& declared) {
    const QString type = declared.trimmed().toUpper();
    if (type.startsWith(QLatin1String("TIMESTAMP")) || type.startsWith(QLatin1String("DATETIME")))
        return FieldKind::DateTime;
    if (type.startsWith(QLatin1String("DATE")))
        return FieldKind::Date;
    if (type.startsWith(QLatin1String("INT")) || type.startsWith(QLatin1String("BIGINT")) ||
        type.startsWith(QLatin1String("SMALLINT")))
        return FieldKind::Integer;
    if (type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL")) ||
        type.startsWith(QLatin1String("DOUBLE")) || type.startsWith(QLatin1String("REAL")) ||
        type.startsWith(QLatin1String("FLOAT")) || type.startsWith(QLatin1String("NUMBER")))
        return FieldKind::Float;
    if (type.startsWith(QLatin1String("BLOB")) || type.startsWith(QLatin1String("BYTEA")))
        return FieldKind::Blob;
    if (type.startsWith(QLatin1String("BOOL")))
        return FieldKind::Boolean;
    if (type.contains(QLatin1String("CHAR")) || type.startsWith(QLatin1String("TEXT")) ||
        type.startsWith(QLatin1String("CLOB")))
        return FieldKind::Text;
    return FieldKind::Unknown;
}

// Without parentheses the scale is unknown, so plain "NUMERIC" gives -1, while a precision alone
// means scale 0. "NUMBER(*,0)" gives 0, since only the second part is parsed. Scales outside 0 to
// 18, such as the -2 of "NUMBER(5,-2)", count as unknown.
int scaleFromDeclaredType(const QString& declared) {
    const QString type = declared.trimmed().toUpper();
    if (!type.startsWith(QLatin1String("NUMERIC")) && !type.startsWith(QLatin1String("DECIMAL")) &&
        !type.startsWith(QLatin1String("NUMBER")))
        return -1;
    const qsizetype open = type.indexOf(QLatin1Char('('));
    // With no '(' the search starts from -1, the last character; whatever it finds is discarded by
    // the test on open.
    const qsizetype close = type.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0)
        return -1;
    const QStringList parts = type.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    bool ok = false;
    const int scale = parts.size() == 2 ? parts.at(1).trimmed().toInt(&ok) : 0;
    if (parts.size() == 2 && !ok)
        return -1;
    return scale >= 0 && scale <= 18 ? scale : -1;
}

// Kinds and lengths are decided separately: TEXT is a text kind but gives -1 here. Zero, negative
// or non-numeric sizes also give -1, so a caller that gets a length can rely on it being positive.
int lengthFromDeclaredType(const QString& declared) {
    const QString type = declared.trimmed().toUpper();
    if (!type.startsWith(QLatin1String("VARCHAR")) && !type.startsWith(QLatin1String("CHAR")) &&
        !type.startsWith(QLatin1String("NVARCHAR")) && !type.startsWith(QLatin1String("CHARACTER")))
        return -1;
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const qsizetype close = type.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0)
        return -1;
    QString inside = type.mid(open + 1, close - open - 1).trimmed();
    inside = inside.section(QLatin1Char(' '), 0, 0); // "20 CHAR", "20 BYTE"
    bool ok = false;
    const int length = inside.toInt(&ok);
    return ok && length > 0 ? length : -1;
}

QVariant normalizeValue(const QVariant& raw, FieldKind kind) {
    // A typed null becomes a plain invalid QVariant before any conversion, otherwise a null number
    // would turn into 0 and a null flag into false.
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (kind) {
    case FieldKind::Date: {
        if (raw.metaType().id() == QMetaType::QDate)
            return raw;
        if (raw.metaType().id() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        const QString text = raw.toString();
        // Only the date part is parsed, so "2024-03-05 14:30:00" in a DATE column gives 5 March
        // 2024. Text that is no ISO date is returned unchanged rather than lost.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : raw;
    }
    case FieldKind::DateTime: {
        if (raw.metaType().id() == QMetaType::QDateTime)
            return raw;
        if (raw.metaType().id() == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        QString text = raw.toString();
        // Ten characters mean a date without a time: "2024-03-05" is read as midnight. The space
        // in "2024-03-05 14:30:00" becomes the "T" of the ISO form, and unreadable text is handed
        // back as it is.
        if (text.size() == 10)
            text += QStringLiteral("T00:00:00");
        QDateTime dateTime =
            QDateTime::fromString(text.replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
        return dateTime.isValid() ? QVariant(dateTime) : raw;
    }
    case FieldKind::Float:
        return raw.toDouble();
    case FieldKind::Integer:
        return raw.toLongLong();
    case FieldKind::Text:
        return raw.toString();
    case FieldKind::Blob:
        return raw.toByteArray();
    case FieldKind::Boolean:
        return raw.toBool();
    case FieldKind::Unknown:
        break;
    }
    // Expressions without a declared type: numbers stay numbers, PostgreSQL's numeric
    // text (high-precision policy) becomes a double.
    if (raw.metaType().id() == QMetaType::Int || raw.metaType().id() == QMetaType::UInt ||
        raw.metaType().id() == QMetaType::ULongLong)
        return raw.toLongLong();
    return raw;
}

QVariant toEngineValue(const QVariant& value, bool postgres) {
    // Nulls leave before the conversions, as a null Bool would otherwise be stored as 0.
    if (value.isNull())
        return value;
    // The framework's exact decimal (it converts to text and to double): exact text for
    // PostgreSQL, the nearest double for SQLite, which stores NUMERIC columns as REAL.
    static const QByteArray decimalType = QByteArrayLiteral("zelta::Decimal");
    // Recognised by its registered type name, so the class itself need not be included here.
    if (value.metaType().name() == decimalType)
        return postgres ? QVariant(value.toString()) : QVariant(value.toDouble());
    // Dates and booleans go to PostgreSQL as they are; the driver writes them in its own form.
    if (postgres)
        return value;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Year first and fixed width, so comparing or sorting these texts in SQLite follows time
        // order. normalizeValue() reads the same form back; fractions of a second are dropped.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

} // namespace zelta
