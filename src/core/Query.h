#pragma once
// A short-lived statement on a connection (by default the library's "Data_Base").
//
// Values come back as the same C++ types on both engines: DATE columns as QDate,
// TIMESTAMP columns as QDateTime (SQLite keeps them as text), NUMERIC as double,
// INTEGER as qlonglong, text as QString, BLOB as QByteArray, NULL as a null QVariant.
// Dates and date-times bound as parameters are written in the engine's own form.
// Any failure throws DatabaseError with the driver's text.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace zelta {

/// The kind of a column, from its declared type (or the engine's type of an expression).
enum class FieldKind { Unknown, Text, Integer, Float, Date, DateTime, Blob, Boolean };

class Query {
public:
    Query();
    explicit Query(const QSqlDatabase& db);

    /// Replaces the statement text.
    Query& sql(const QString& text);
    /// Appends one line to the statement text (lines are joined with line breaks).
    Query& add(const QString& line);
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    /// Binds a named parameter (with or without the leading colon).
    Query& bind(const QString& name, const QVariant& value);

    /// Prepares (when the text changed) and runs the statement; positions before the first row.
    Query& exec();
    bool next();
    bool first();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const; // case-insensitive, -1 when absent
    FieldKind columnKind(int column) const;
    /// Decimals of a NUMERIC(p,s)/DECIMAL(p,s) column (s; 0 for NUMERIC(p)); -1 when the
    /// engine does not say (expressions, unconstrained numbers, other kinds).
    int columnScale(int column) const;
    /// Characters of a VARCHAR(n)/CHAR(n) column (n); -1 when the engine does not say.
    int columnLength(int column) const;

    QVariant value(int column) const;
    QVariant value(const QString& name) const; // throws Error when the column is absent

    QSqlQuery& raw() { return query_; }
    QSqlDatabase database() const { return db_; }

private:
    void prepare();
    void readKinds();

    QSqlDatabase db_;
    QSqlQuery query_;
    QStringList lines_;
    QVariantMap bindings_;
    bool prepared_ = false;
    std::vector<FieldKind> kinds_;
    std::vector<int> scales_;
    std::vector<int> lengths_;
};

/// Kind from a declared column type ("NUMERIC(15,2)", "DATE", "VARCHAR(20)"...).
FieldKind kindFromDeclaredType(const QString& declared);

/// Decimals of a declared type: 2 for "NUMERIC(15,2)", 0 for "NUMERIC(9)", -1 otherwise.
int scaleFromDeclaredType(const QString& declared);

/// Characters of a declared text type: 20 for "VARCHAR(20)", "VARCHAR2(20 CHAR)" or "CHAR(20)";
/// -1 otherwise.
int lengthFromDeclaredType(const QString& declared);

/// Converts a value read from the engine to the module's type for the kind.
QVariant normalizeValue(const QVariant& raw, FieldKind kind);

/// Converts a parameter value to what the engine stores (dates as ISO text on SQLite; a
/// framework Decimal as exact text on PostgreSQL, as a double on SQLite).
QVariant toEngineValue(const QVariant& value, bool postgres);

} // namespace zelta
