#pragma once
// One column of a Dataset.  A Field reads and writes the dataset's current row (its
// edit buffer while the dataset is in edit or insert state).  Fields are owned by the
// dataset and live as long as it does; a field whose column is gone after the SQL text
// changed and the dataset was opened again keeps its settings but answers Null.
//
// Values are held as the module's C++ types whatever the engine: Text QString,
// Integer qlonglong, Float double, Date QDate, DateTime QDateTime, Blob QByteArray,
// Boolean bool; Null is a null QVariant.  A Float field of a NUMERIC(p,s) column knows its
// scale: every number stored into it is rounded to s decimals (half up), so both engines
// store the same value, and asDecimal() reads it exactly.

#include "core/Query.h"
#include "framework/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace zelta {

class Dataset;

/// What a screen declares about a field before the dataset opens (for expressions whose
/// kind the engine cannot tell, or to fix a format): unset members are left as found.
struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Unknown; ///< Unknown: the kind the engine reports
    QString displayFormat;
    QString editMask;
    QString displayLabel;
    int scale = -1; ///< decimals of a Float field; -1: the column's
    int size = -1;  ///< characters a Text field takes; -1: the column's
};

class Field {
public:
    Field(Dataset& dataset, QString name);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Dataset& dataset() const { return *dataset_; }
    /// The column name as the statement gives it ("Número Ordem Compra", "ID_ENTIDADE").
    const QString& name() const { return name_; }
    /// Position in the dataset's field list; -1 while the column is not in the result.
    int index() const { return index_; }

    FieldKind kind() const { return kind_; }
    void setKind(FieldKind kind); ///< also converts the values already held

    /// Delphi-style format used by displayText() ("#,0", "##,###,##0.00", "dd/mm/yyyy").
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    /// Delphi-style edit mask ("LLL 0A00", "999.999.999-99;1;_"); used by masked edits.
    const QString& editMask() const { return editMask_; }
    void setEditMask(const QString& mask);
    /// Caption for grid columns; the name when not set.
    QString displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void setDisplayLabel(const QString& label) { displayLabel_ = label; }
    /// Decimals of a Float field (the column's NUMERIC(p,s) scale, or as declared); -1 when
    /// unknown (then values are kept as given).
    int scale() const { return scale_; }
    void setScale(int scale) { scale_ = scale; }
    /// Characters a Text field takes (its VARCHAR(n) column, or as declared); -1 when unknown.
    /// Bound text edits take no more than this.
    int size() const { return size_; }
    void setSize(int size) { size_ = size; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // Reading the current row.
    QVariant value() const;
    bool isNull() const;
    /// "" for Null; dates as dd/MM/yyyy (with hh:mm:ss when not midnight), numbers with ','
    /// as decimal point and no grouping.
    QString asString() const;
    double asFloat() const; ///< 0 for Null
    /// The exact value, rounded to the field's scale when it has one; 0 for Null.
    Decimal asDecimal() const;
    qlonglong asInteger() const; ///< 0 for Null; floats are rounded
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    /// The value before the pending change of this row (as read from the database or as last
    /// committed); Null for a row inserted since.
    QVariant oldValue() const;
    /// The value as grids and labels show it (display format applied).
    QString displayText() const;
    /// The value as an edit shows it for typing (no thousand separators).
    QString editText() const;
    /// Any value as this field shows it (display format applied); used by grids.
    QString formatValue(const QVariant& value) const;
    /// Any value as asString() gives it (no display format).
    QString plainText(const QVariant& value) const;

    // Writing the current row (the dataset must be in edit or insert state, else Error).
    /// Converts to the field's kind: text for a number or date field is parsed (dd/MM/yyyy or
    /// ISO dates, ',' or '.' as decimal point, "1.234,56"); an empty text is Null.  Throws Error
    /// when the text is not a valid value of the kind, or when typed text has more decimals
    /// than the field's scale ("'1,234' tem mais casas decimais que as 2 do campo \"Valor\"").
    /// Numbers (double, Decimal) are rounded half up to the scale.
    void setValue(const QVariant& value);
    void setAsString(const QString& text) { setValue(text); }
    void setAsFloat(double value) { setValue(value); }
    void setAsDecimal(const Decimal& value) { setValue(value.toVariant()); }
    void setAsInteger(qlonglong value) { setValue(value); }
    void setAsDate(const QDate& value) { setValue(value); }
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    /// Called after the value of this field changed in the edit buffer (like OnChange).
    std::function<void(Field&)> onChange;
    /// Called with the new value before it is stored; may throw to refuse it (like OnValidate).
    std::function<void(Field&, const QVariant& newValue)> onValidate;

    /// A number typed by a user, read exactly ("1.234,56", "-0,5"); throws Error naming the
    /// field when the text is no number or has more decimals than `scale` (when >= 0).
    static Decimal typedNumber(const QString& typed, int scale, const QString& fieldName);

    /// Converts a value to the kind (the conversion setValue applies); throws Error.
    static QVariant convert(const QVariant& value, FieldKind kind, const QString& fieldName, int scale = -1);

private:
    friend class Dataset;
    Dataset* dataset_;
    QString name_;
    int index_ = -1;
    FieldKind kind_ = FieldKind::Unknown;
    int scale_ = -1;
    bool scaleDeclared_ = false;
    int size_ = -1;
    bool sizeDeclared_ = false;
    bool kindDeclared_ = false;
    QString displayFormat_;
    QString editMask_;
    QString displayLabel_;
    bool readOnly_ = false;
    bool visible_ = true;
};

/// A field name folded for lookups: case-insensitive, surrounding blanks ignored (accents
/// are kept: "Número" and "NÚMERO" match, "Numero" does not).
QString foldFieldName(const QString& name);

/// True for a QVariant holding an integer or a floating-point number.
bool isNumberValue(const QVariant& v);

} // namespace zelta
