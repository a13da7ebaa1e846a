/*
 * Checks numbers while they are typed and switches their display between plain and grouped. The
 * validator filters keystrokes; the edit keeps no separate number but parses its own text whenever
 * the value is needed, so what is displayed is also what is stored. Decimals must therefore agree
 * between edit and validator, which setDecimals sees to.
 */
#include "NumericEdit.h"

#include "FieldFormat.h"

#include <QFocusEvent>

#include <algorithm>

namespace zelta {

NumberValidator::NumberValidator(int decimals, bool negative, QObject* parent)
    : QValidator(parent), decimals_(decimals), negative_(negative) {}

// Invalid refuses the keystroke, so it is kept for text that further typing cannot repair;
// unfinished input such as an empty text or a lone minus is Intermediate.
QValidator::State NumberValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    const QString text = input.trimmed();
    if (text.isEmpty())
        return Intermediate;
    int commas = 0;
    int decimalsTyped = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-')) {
            if (i != 0 || !negative_)
                return Invalid;
        } else if (c == DecimalSeparator) {
            if (++commas > 1 || decimals_ == 0)
                return Invalid;
        } else if (c == ThousandSeparator) {
            // Grouping belongs to the whole part only: "1.234,5" passes, "1,234.5" is refused at
            // the point.
            if (commas > 0)
                return Invalid;
        } else if (c.isDigit() && c.unicode() < 128) {
            // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
            if (commas > 0)
                ++decimalsTyped;
        } else {
            return Invalid;
        }
    }
    if (decimals_ >= 0 && decimalsTyped > decimals_)
        return Invalid;
    if (text == QLatin1String("-"))
        return Intermediate;
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        return Intermediate;
    // "1.5" reads as 1,5: with fewer decimals allowed it may still become "1.500".
    if (decimals_ >= 0 && !value->fitsScale(decimals_))
        return Intermediate;
    return Acceptable;
}

NumericEdit::NumericEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new NumberValidator(0, true, this)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(validator_);
}

// The number is read before the scale changes and then written back in the new one: "1,25" becomes
// "1,3" with one decimal. Text that holds no number is cleared.
void NumericEdit::setDecimals(int decimals) {
    const std::optional<Decimal> current = number();
    decimals_ = std::clamp(decimals, -1, Decimal::MaxScale);
    validator_->setDecimals(decimals_);
    setValue(current);
}

void NumericEdit::setGrouping(bool on) {
    grouping_ = on;
    reformat(hasFocus());
}

void NumericEdit::setNegativeAllowed(bool on) {
    validator_->setNegative(on);
}

std::optional<Decimal> NumericEdit::number() const {
    return Decimal::parse(text());
}

void NumericEdit::setValue(const Decimal& value) {
    setValue(std::optional<Decimal>(value));
}

void NumericEdit::setValue(const std::optional<Decimal>& value) {
    if (!value) {
        setText(QString());
        return;
    }
    const bool grouped = grouping_ && !hasFocus();
    const Decimal shown = decimals_ >= 0 ? value->rounded(decimals_) : *value;
    setText(shown.toText(decimals_, DecimalSeparator, grouped ? ThousandSeparator : QChar()));
}

// Unlike setValue, leaves text that does not parse untouched, so half-typed input is not lost when
// the focus changes.
void NumericEdit::reformat(bool focused) {
    const std::optional<Decimal> current = number();
    if (!current)
        return;
    const bool grouped = grouping_ && !focused;
    const Decimal value = decimals_ >= 0 ? current->rounded(decimals_) : *current;
    const QString shown = value.toText(decimals_, DecimalSeparator, grouped ? ThousandSeparator : QChar());
    // setText moves the cursor and drops selection and undo history, so it is skipped when nothing
    // changes.
    if (shown != text())
        setText(shown);
}

void NumericEdit::focusInEvent(QFocusEvent* event) {
    // Regrouping comes first, because a later setText would undo the selection the base class
    // makes on entry by Tab.
    reformat(true);
    QLineEdit::focusInEvent(event);
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    // The base class may emit editingFinished here; its handlers still see the ungrouped text.
    QLineEdit::focusOutEvent(event);
    reformat(false);
}

int formatDecimals(const QString& pattern) {
    if (pattern.isEmpty())
        return -1;
    // The first section, outside quoted literals.
    int decimals = 0;
    bool afterPoint = false;
    // Null while outside a quoted literal; otherwise the quote character that will close it.
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (afterPoint && (c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            ++decimals;
        } else if (afterPoint && (c == QLatin1Char('E') || c == QLatin1Char('e'))) {
            // Exponent digits are not decimals: "0.00E+00" gives 2, not 4.
            break;
        }
    }
    return decimals;
}

} // namespace zelta
