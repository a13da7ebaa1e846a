/*
 * Reads and writes one column of a dataset's current row, converting between the stored value and
 * the type a caller asks for. A Field holds settings but no values: each read fetches the value
 * from the dataset by index, and each write goes back through the dataset. Text for display is
 * chosen from the display format, the edit mask or the plain form, in that order. The static
 * convert gives an incoming value the column's kind, and for numeric kinds it separates typed
 * text, which must fit exactly, from computed numbers, which are rounded.
 */
#include "Field.h"

#include "Dataset.h"
#include "FieldFormat.h"
#include "core/Errors.h"

#include <cmath>

namespace zelta {

QString foldFieldName(const QString& name) {
    return name.trimmed().toCaseFolded();
}

Field::Field(Dataset& dataset, QString name) : dataset_(&dataset), name_(std::move(name)) {}

// Passing Unknown clears the declared mark instead of setting it. The kind is stored before
// convertColumn runs, since that call gets only the field and must learn the new kind from it.
void Field::setKind(FieldKind kind) {
    kind_ = kind;
    kindDeclared_ = kind != FieldKind::Unknown;
    dataset_->convertColumn(*this);
}

void Field::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    dataset_->fieldFormatChanged(*this);
}

void Field::setEditMask(const QString& mask) {
    editMask_ = mask;
}

QVariant Field::value() const {
    return dataset_->currentValue(index_);
}

bool Field::isNull() const {
    return value().isNull();
}

namespace {

// Drops the time at exactly midnight: 2024-03-05 00:00 gives 05/03/2024, and 14:30 on that day
// gives 05/03/2024 14:30:00. A real midnight therefore looks the same as a plain date.
QString dateTimeText(const QDateTime& value) {
    if (!value.isValid())
        return QString();
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The common plain form behind asString, editText and plainText, and the last resort of
// formatValue. It takes no account of the field's own formats.
QString valueText(const QVariant& v) {
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(QString(), v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Throws on every path, and noreturn lets convert end a switch case with it without returning a
// value or falling into the next case.
[[noreturn]] void invalid(const QString& text, const char* what, const QString& fieldName) {
    throw Error(
        QStringLiteral("'%1' não é %2 para o campo '%3'").arg(text, QString::fromUtf8(what), fieldName));
}

} // namespace

bool isNumberValue(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString Field::asString() const {
    return valueText(value());
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = parseNumber(v.toString(), &ok);
        if (!ok)
            invalid(v.toString(), "um número válido", name_);
        return d;
    }
    return v.toDouble();
}

qlonglong Field::asInteger() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Doubles and text go through asFloat and are rounded, so 2.5 gives 3. Text that is no number
    // throws there.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::QString)
        return qRound64(asFloat());
    return v.toLongLong();
}

// Null and numbers give an invalid QDate without an error, so a caller has to test isValid.
QDate Field::asDate() const {
    const QVariant v = value();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return parseDate(v.toString());
    default:
        return QDate();
    }
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        return parseDateTime(v.toString());
    default:
        return QDateTime();
    }
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        // Only these spellings count as true, in either case and with blanks around them; N, 0 or
        // another word is false and raises no error.
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("S") || t == QLatin1String("1") || t == QLatin1String("T") ||
               t == QLatin1String("TRUE") || t == QLatin1String("Y");
    }
    return v.toBool();
}

QByteArray Field::asBytes() const {
    return value().toByteArray();
}

QVariant Field::oldValue() const {
    return dataset_->oldValueOf(index_);
}

QString Field::displayText() const {
    return formatValue(value());
}

// The display format comes first but applies only to numbers and dates. Text falls through to the
// edit mask, and whatever neither covers gets the plain form.
QString Field::formatValue(const QVariant& v) const {
    if (v.isNull())
        return QString();
    if (!displayFormat_.isEmpty()) {
        if (isNumberValue(v))
            return formatFloat(displayFormat_, v.toDouble());
        if (v.metaType().id() == QMetaType::QDate)
            return formatDateTime(displayFormat_, QDateTime(v.toDate(), QTime(0, 0)));
        if (v.metaType().id() == QMetaType::QDateTime)
            return formatDateTime(displayFormat_, v.toDateTime());
    }
    if (!editMask_.isEmpty() && v.metaType().id() == QMetaType::QString)
        return formatMaskText(editMask_, v.toString());
    return valueText(v);
}

QString Field::plainText(const QVariant& value) const {
    return valueText(value);
}

QString Field::editText() const {
    return valueText(value());
}

void Field::setValue(const QVariant& value) {
    dataset_->setCurrentValue(*this, value);
}

Decimal Field::asDecimal() const {
    const QVariant v = value();
    if (v.isNull())
        return Decimal();
    const std::optional<Decimal> d = Decimal::fromVariant(v, scale_);
    if (!d)
        invalid(v.toString(), "um número válido", name_);
    return *d;
}

// Surplus decimals are refused, not rounded: with scale 2, "1,23" passes and "1,234" throws. A
// negative scale turns that check off.
Decimal Field::typedNumber(const QString& typed, int scale, const QString& fieldName) {
    std::optional<Decimal> d = Decimal::parse(typed);
    if (!d)
        d = Decimal::fromText(typed);
    if (!d)
        invalid(typed, "um número válido", fieldName);
    if (scale >= 0 && !d->fitsScale(scale))
        throw Error(QStringLiteral("'%1' tem mais casas decimais que as %2 do campo \"%3\"")
                        .arg(typed.trimmed())
                        .arg(scale)
                        .arg(fieldName));
    return *d;
}

QVariant Field::convert(const QVariant& value, FieldKind kind, const QString& fieldName, int scale) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    // Decimal is handled apart because isNumberValue does not count it as a number. Kinds with no
    // reading for it, such as Date or Boolean, refuse it.
    const bool isDecimal = value.metaType() == QMetaType::fromType<Decimal>();
    if (isDecimal) {
        const Decimal d = value.value<Decimal>();
        switch (kind) {
        case FieldKind::Float:
            return (scale >= 0 ? d.rounded(scale) : d).toDouble();
        case FieldKind::Integer:
            return d.rounded(0).units();
        case FieldKind::Text:
        case FieldKind::Unknown:
            return d.toString();
        default:
            invalid(d.toString(), "um valor válido", fieldName);
        }
    }
    const bool text = value.metaType().id() == QMetaType::QString;
    if (text && value.toString().isEmpty())
        return QVariant();
    // Blanks alone mean Null for numbers, dates and booleans, but do not become Null in Text,
    // Unknown and Blob fields.
    if (text && kind != FieldKind::Text && kind != FieldKind::Unknown && kind != FieldKind::Blob &&
        value.toString().trimmed().isEmpty())
        return QVariant();
    switch (kind) {
    case FieldKind::Text:
        return text ? value : QVariant(valueText(value));
    case FieldKind::Integer: {
        if (text) {
            std::optional<Decimal> d = Decimal::parse(value.toString());
            if (!d)
                d = Decimal::fromText(value.toString());
            // Typed text must be whole, so "2,5" is refused here, whereas a double of 2.5 is
            // rounded to 3 further down.
            if (!d || !d->fitsScale(0))
                invalid(value.toString(), "um número inteiro válido", fieldName);
            return qlonglong(d->rounded(0).units());
        }
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return qRound64(value.toDouble());
        if (isNumberValue(value) || value.metaType().id() == QMetaType::Bool)
            return value.toLongLong();
        invalid(value.toString(), "um número inteiro válido", fieldName);
    }
    case FieldKind::Float: {
        if (text) {
            // Typed text is read exactly; a value with more decimals than the column keeps
            // is refused rather than silently rounded.
            return typedNumber(value.toString(), scale, fieldName).toDouble();
        }
        if (value.metaType().id() == QMetaType::Bool)
            return value.toDouble();
        if (isNumberValue(value)) {
            // Without a scale the number is kept as given; otherwise it is rounded through
            // Decimal, so 2.346 at scale 2 is stored as 2.35.
            if (scale < 0)
                return value.toDouble();
            const std::optional<Decimal> d = Decimal::fromVariant(value, scale);
            if (!d)
                invalid(value.toString(), "um número válido", fieldName);
            return d->toDouble();
        }
        invalid(value.toString(), "um número válido", fieldName);
    }
    case FieldKind::Date: {
        QDate d;
        if (value.metaType().id() == QMetaType::QDate)
            d = value.toDate();
        else if (value.metaType().id() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (text)
            d = parseDate(value.toString());
        // A number or boolean leaves d invalid too, so it ends in the same error as an unreadable
        // text.
        if (!d.isValid())
            invalid(value.toString(), "uma data válida", fieldName);
        return d;
    }
    case FieldKind::DateTime: {
        QDateTime d;
        if (value.metaType().id() == QMetaType::QDateTime)
            d = value.toDateTime();
        else if (value.metaType().id() == QMetaType::QDate)
            d = QDateTime(value.toDate(), QTime(0, 0));
        else if (text)
            d = parseDateTime(value.toString());
        if (!d.isValid())
            invalid(value.toString(), "uma data e hora válida", fieldName);
        return d;
    }
    case FieldKind::Blob:
        return value.toByteArray();
    case FieldKind::Boolean: {
        if (text) {
            const QString t = value.toString().trimmed().toUpper();
            return t == QLatin1String("S") || t == QLatin1String("1") || t == QLatin1String("T") ||
                   t == QLatin1String("TRUE") || t == QLatin1String("Y");
        }
        return value.toBool();
    }
    case FieldKind::Unknown:
        break;
    }
    // With no kind to aim for, the value passes unchanged, except that Int and UInt are widened to
    // qlonglong, the type Integer fields hold.
    if (value.metaType().id() == QMetaType::Int || value.metaType().id() == QMetaType::UInt)
        return value.toLongLong();
    return value;
}

} // namespace zelta
