#pragma once
// Numbers typed with the Brazilian separators ("1.234,56"): a validator, a plain numeric edit
// for inputs that are no field (a weight, a count), and the decimals a number format allows.
//
//   auto* tara = new NumericEdit(grupo);            // an input of the screen
//   tara->setDecimals(4);                          // at most 4 decimals typed
//   Decimal t = tara->value();                     // exact; 0 when empty
//
// A field is bound with NumericEditBinding (framework/FieldBinding.h), which takes its
// decimals from the field and refuses a value with more decimals than the column keeps.
// Typed text is read with Decimal::parse: nothing passes through binary floating point.

#include "framework/Decimal.h"

#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace zelta {

/// Accepts what can become a number: an optional leading minus (when negatives are allowed),
/// digits, '.' grouping and one ',' followed by at most `decimals` digits (-1: any number of
/// them; the binding refuses extra decimals with a message instead).
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumberValidator(int decimals = -1, bool negative = true, QObject* parent = nullptr);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals) { decimals_ = decimals; }
    bool negative() const { return negative_; }
    void setNegative(bool on) { negative_ = on; }
    State validate(QString& input, int& pos) const override;

private:
    int decimals_;
    bool negative_;
};

/// A right-aligned line edit for a number.  While it has the focus it shows the plain number
/// ("1234,50"); otherwise with thousand separators ("1.234,50").  decimals() is how many
/// decimals are shown and may be typed (0, the default: whole numbers; -1: as typed).
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    /// Thousand separators when not focused (on by default).
    void setGrouping(bool on);
    void setNegativeAllowed(bool on);

    /// The typed value, exact; no value when the edit is empty or holds no number.
    std::optional<Decimal> number() const;
    /// The typed value; 0 when empty.
    Decimal value() const { return number().value_or(Decimal()); }
    /// Shows a value (rounded half up to decimals()).
    void setValue(const Decimal& value);
    void clearValue() { setValue(std::nullopt); }
    void setValue(const std::optional<Decimal>& value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reformat(bool focused);
    NumberValidator* validator_;
    int decimals_ = 0;
    bool grouping_ = true;
};

/// The most decimals a Delphi number pattern shows ("#,##0.00" 2, "0.00##" 4, "#,##" 0); -1 for
/// an empty pattern.
int formatDecimals(const QString& pattern);

} // namespace zelta
