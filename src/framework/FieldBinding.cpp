/*
 * Ties input widgets to dataset fields, showing the current value and writing back what the user
 * enters. Dataset signals lead to update, which calls the virtual show, while user edits lead to
 * userChanged, which marks the control dirty and puts the dataset in edit state. Commit then
 * stores what the virtual read returns, on focus loss, through the dataset's update hook, or at
 * once for check boxes and combo box choices. The flags updating_, startingEdit_ and dirty_ keep
 * the two directions apart. Each derived constructor ends with refresh, because the base
 * constructor cannot reach the derived show.
 */
#include "FieldBinding.h"

#include "FieldFormat.h"
#include "NumericEdit.h"
#include "core/Errors.h"
#include "framework/Messages.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace zelta {

namespace {

FieldBinding::ErrorHandler& errorHandler() {
    static FieldBinding::ErrorHandler handler;
    return handler;
}

// Two Nulls are equal, and a Null never equals a value. If either side is a string, both are
// compared as trimmed text, so the number 1 matches "1" and "abc " matches "abc"; commit therefore
// writes nothing when only outer blanks differ.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return a.toString().trimmed() == b.toString().trimmed();
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

} // namespace

void FieldBinding::setErrorHandler(ErrorHandler handler) {
    errorHandler() = std::move(handler);
}

void FieldBinding::reportError(std::exception_ptr error) {
    if (errorHandler()) {
        errorHandler()(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        messages().error(messageOf(e));
    } catch (...) {
        messages().error(QStringLiteral("Erro desconhecido"));
    }
}

// The binding becomes a child of the widget, so it is deleted with it and can be found by of().
// Bind only a fully constructed widget: inside a base constructor metaObject still names the base
// class, and live() would answer false ever after.
FieldBinding::FieldBinding(QWidget* widget, Dataset& dataset, const QString& fieldName)
    : QObject(widget), widgetType_(widget->metaObject()), widget_(widget), dataset_(&dataset),
      fieldName_(fieldName) {
    widget->installEventFilter(this);
    connect(&dataset, &Dataset::currentRowChanged, this, [this] { update(); });
    connect(&dataset, &Dataset::stateChanged, this, [this] { update(); });
    connect(&dataset, &Dataset::resetDone, this, [this] { update(); });
    connect(&dataset, &Dataset::fieldChanged, this, [this](Field* changed) {
        if (changed == field())
            update();
    });
    connect(&dataset, &Dataset::formatChanged, this, [this] {
        if (!dirty_)
            update();
    });
    dataset.addUpdateHook(this, [this] { commit(); });
}

FieldBinding::~FieldBinding() = default;

// Looked up by name at each call, so a dataset that is closed and opened again needs no new
// binding. Null means detached, closed or no such column.
Field* FieldBinding::field() const {
    if (!dataset_ || !dataset_->active())
        return nullptr;
    return dataset_->findField(fieldName_);
}

// While a widget is being destroyed, its metaObject falls back to the base class whose destructor
// is running, so the comparison fails and late signals or events no longer touch derived parts
// that are gone.
bool FieldBinding::live() const {
    return !detached_ && widget_ && widget_->metaObject() == widgetType_;
}

// Typed text not yet committed is dropped. The update hook is not removed here, but with dirty_
// cleared its commit returns at once.
void FieldBinding::detach() {
    if (detached_)
        return;
    detached_ = true;
    dirty_ = false;
    if (widget_)
        widget_->removeEventFilter(this);
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = nullptr;
}

void FieldBinding::detachAll(QWidget* root) {
    if (!root)
        return;
    const auto bindings = root->findChildren<FieldBinding*>();
    for (FieldBinding* binding : bindings)
        binding->detach();
}

FieldBinding* FieldBinding::of(QWidget* widget) {
    return widget ? widget->findChild<FieldBinding*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// updating_ is up while show runs, so change signals fired by the widget are not taken for typing.
// It is lowered even when show throws, or the control would ignore the user from then on.
void FieldBinding::update() {
    if (!live() || startingEdit_)
        return; // the edit this control started must not wipe what the user typed
    updating_ = true;
    try {
        show(field());
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
    dirty_ = false;
}

void FieldBinding::refresh() {
    update();
}

// If edit() emits stateChanged, the signal reaches update; startingEdit_ makes that update return
// at once, so a 5 just typed stays in the control.
void FieldBinding::userChanged() {
    if (updating_ || !live())
        return;
    dirty_ = true;
    if (dataset_ && dataset_->active() && !dataset_->editing() && field()) {
        try {
            startingEdit_ = true;
            dataset_->edit();
            startingEdit_ = false;
        } catch (...) {
            // Lowered before update, which would otherwise return at once and leave the refused
            // input showing.
            startingEdit_ = false;
            update();
            reportError(std::current_exception());
        }
    }
}

void FieldBinding::userChangedAndCommit() {
    if (updating_)
        return;
    userChanged();
    try {
        commit();
    } catch (...) {
        reportError(std::current_exception());
    }
}

// Stores the pending input; on failure it puts the field's value back in the control and rethrows,
// so callers decide how to report it. Without pending input, a field or a live widget, nothing is
// written.
void FieldBinding::commit() {
    if (!dirty_)
        return;
    Field* f = field();
    if (!f || !live()) {
        dirty_ = false;
        return;
    }
    try {
        const QVariant value = read();
        if (!dataset_->editing()) {
            startingEdit_ = true;
            dataset_->edit();
            startingEdit_ = false;
        }
        // Cleared before the write, so a commit reached again from the field's change handlers
        // finds nothing to do.
        dirty_ = false;
        if (!sameValue(value, f->value()) || value.isNull() != f->isNull())
            f->setValue(value);
        else
            update(); // show it in the field's own form
    } catch (...) {
        startingEdit_ = false;
        dirty_ = false;
        update();
        throw;
    }
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && live()) {
        if (event->type() == QEvent::FocusOut && dirty_) {
            try {
                commit();
            } catch (...) {
                reportError(std::current_exception());
            }
        } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && !dirty_) {
            update(); // edit form while focused, display form otherwise
        }
    }
    return QObject::eventFilter(watched, event);
}

void commitBindings(QWidget* root) {
    if (!root)
        return;
    // The search below returns this binding again, but its second commit finds dirty_ cleared. A
    // commit that throws ends the walk and leaves later bindings uncommitted.
    if (FieldBinding* own = FieldBinding::of(root))
        own->commit();
    const auto bindings = root->findChildren<FieldBinding*>();
    for (FieldBinding* binding : bindings)
        binding->commit();
}

// --- line edit ---------------------------------------------------------------------

LineEditBinding::LineEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName)
    : FieldBinding(edit, dataset, fieldName), edit_(edit), ownMaxLength_(edit->maxLength()) {
    // textEdited comes only from the user, not from setText, so neither show nor the upper-casing
    // starts another round. setText moves the cursor to the end, hence the saved position.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (upperCase_ && text != text.toUpper()) {
            const int pos = edit_->cursorPosition();
            edit_->setText(text.toUpper());
            edit_->setCursorPosition(pos);
        }
        userChanged();
    });
    refresh();
}

void LineEditBinding::show(Field* field) {
    // The smaller of the widget's own limit and the field's applies: 100 and 40 give 40. It is set
    // before the text, which setText would otherwise cut to the old limit. With an input mask, the
    // mask fixes the length.
    if (edit_->inputMask().isEmpty()) {
        const bool sized = field && field->kind() == FieldKind::Text && field->size() > 0;
        const int limit = sized ? std::min(ownMaxLength_, field->size()) : ownMaxLength_;
        if (edit_->maxLength() != limit)
            edit_->setMaxLength(limit);
    }
    if (!field) {
        edit_->clear();
        return;
    }
    edit_->setText(edit_->hasFocus() ? field->editText() : field->displayText());
}

QVariant LineEditBinding::read() const {
    const QString text = upperCase_ ? edit_->text().toUpper() : edit_->text();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// --- masked edit -------------------------------------------------------------------

MaskEditBinding::MaskEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName)
    : LineEditBinding(edit, dataset, fieldName) {
    // The inherited constructor already refreshed, but with the line edit's show, since virtual
    // calls there do not reach this class; this call applies the mask.
    refresh();
}

void MaskEditBinding::show(Field* field) {
    const QString mask = field ? inputMaskFromEditMask(field->editMask()) : QString();
    if (edit_->inputMask() != mask)
        edit_->setInputMask(mask);
    if (!field) {
        edit_->clear();
        return;
    }
    edit_->setText(field->asString());
}

bool MaskEditBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && !detached() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusIn)) {
        // The edit places the cursor after this event: look at it once that is done.
        QTimer::singleShot(0, this, [this] { cursorToFirstBlank(); });
    }
    return LineEditBinding::eventFilter(watched, event);
}

// Moves the cursor back to where typing should go on, never forward. With the Qt mask
// 999.999.999-99;_ and 123.4__.___-__ shown, the first blank after the last typed digit is
// position 5, so a click at 9 ends up at 5 and a click at 2 stays.
void MaskEditBinding::cursorToFirstBlank() {
    const QString mask = edit_->inputMask();
    if (detached() || mask.isEmpty() || !edit_->hasFocus() || edit_->hasSelectedText())
        return;
    const qsizetype separator = mask.lastIndexOf(QLatin1Char(';'));
    const QChar blank =
        separator >= 0 && separator + 1 < mask.size() ? mask.at(separator + 1) : QLatin1Char(' ');
    // Which shown positions take input (the rest are the mask's literals).
    static const QString inputChars = QStringLiteral("AaNnXx90DdHhBb#");
    std::vector<bool> input;
    const QString pattern = separator >= 0 ? mask.left(separator) : mask;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            input.push_back(false);
        } else if (QStringLiteral("><![]{}").contains(c)) {
            continue;
        } else {
            input.push_back(inputChars.contains(c));
        }
    }
    // Typing goes on after the last position typed; nothing typed: at the first input position.
    const QString shown = edit_->displayText();
    qsizetype target = -1;
    for (qsizetype i = 0; i < qsizetype(input.size()) && i < shown.size(); ++i) {
        // A typed character cancels the blanks found before it, so gaps in the middle are skipped.
        // If the last input position is filled, target stays -1 and the cursor is left alone.
        if (input[size_t(i)] && shown.at(i) != blank)
            target = -1;
        else if (input[size_t(i)] && target < 0)
            target = i;
    }
    if (target >= 0 && edit_->cursorPosition() > target)
        edit_->setCursorPosition(static_cast<int>(target));
}

QVariant MaskEditBinding::read() const {
    Field* f = field();
    const QString mask = f ? f->editMask() : QString();
    if (mask.isEmpty())
        return LineEditBinding::read();
    // displayText keeps every position (blanks as the blank character), so literals line up.
    QString shown = edit_->displayText();
    const QStringList parts = mask.split(QLatin1Char(';'));
    const QChar blank = parts.size() > 2 && !parts.at(2).isEmpty() ? parts.at(2).at(0) : QLatin1Char('_');
    // Literals are stripped first, so an edit showing only the mask's punctuation counts as empty
    // and gives Null rather than an error.
    const QString typed = stripEditMaskLiterals(mask, shown).replace(blank, QLatin1Char(' ')).trimmed();
    if (typed.isEmpty())
        return QVariant();
    // A position the mask requires left blank (a plate of "OBR  I"): refused, as a masked edit
    // refuses an incomplete value, instead of writing the fragment.
    if (!edit_->hasAcceptableInput())
        throw Error(QStringLiteral("'%1' está incompleto para o campo '%2'")
                        .arg(QString(shown).replace(blank, QLatin1Char(' ')).trimmed(), f->name()));
    if (!editMaskSavesLiterals(mask))
        return typed;
    return shown.replace(blank, QLatin1Char(' ')).trimmed();
}

// --- numeric edit ------------------------------------------------------------------

NumericEditBinding::NumericEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName)
    : LineEditBinding(edit, dataset, fieldName) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* numeric = qobject_cast<NumericEdit*>(edit))
        numeric->setDecimals(decimals());
    // Extra decimals may be typed: the write refuses them with a message naming the field.
    edit->setValidator(new NumberValidator(-1, true, edit));
    refresh();
}

// The first match wins: an Integer field takes none, then comes the field's scale, then the
// decimals of its display format, so scale 2 with format #,0 still gives 2. With no field the
// answer is -1, which typedNumber takes as no limit.
int NumericEditBinding::decimals() const {
    Field* f = field();
    if (!f)
        return -1;
    if (f->kind() == FieldKind::Integer)
        return 0;
    if (f->scale() >= 0)
        return f->scale();
    return formatDecimals(f->displayFormat());
}

// With scale 2 and 1234.56 stored, the focused edit shows 1234,56 and the unfocused one 1.234,56,
// unless a display format decides. The decimals are set each time because the field may have been
// missing at construction.
void NumericEditBinding::show(Field* field) {
    if (auto* numeric = qobject_cast<NumericEdit*>(edit_))
        numeric->setDecimals(decimals());
    if (!field || field->isNull()) {
        edit_->clear();
        return;
    }
    const int places = decimals();
    Decimal value = field->asDecimal();
    if (places >= 0)
        value = value.rounded(places);
    if (edit_->hasFocus())
        edit_->setText(value.toText(places, DecimalSeparator, QChar()));
    else if (!field->displayFormat().isEmpty())
        edit_->setText(field->displayText());
    else
        edit_->setText(value.toText(places, DecimalSeparator, ThousandSeparator));
}

QVariant NumericEditBinding::read() const {
    const QString text = edit_->text().trimmed();
    Field* f = field();
    if (text.isEmpty() || !f)
        return QVariant();
    return Field::typedNumber(text, decimals(), f->displayLabel()).toVariant();
}

// --- date-time edit ----------------------------------------------------------------

DateTimeEditBinding::DateTimeEditBinding(QDateTimeEdit* edit, Dataset& dataset, const QString& fieldName)
    : FieldBinding(edit, dataset, fieldName), edit_(edit) {
    // Qt shows the special text when the edit stands at its minimum, and this class uses that
    // state for Null. A blank is needed because an empty text switches the feature off.
    if (edit->specialValueText().isEmpty())
        edit->setSpecialValueText(QStringLiteral(" "));
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { userChanged(); });
    refresh();
}

bool DateTimeEditBinding::empty() const {
    return edit_->dateTime() == edit_->minimumDateTime() && !edit_->specialValueText().isEmpty();
}

bool DateTimeEditBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && !detached()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress && empty() && edit_->calendarPopup()) {
            // The popup opens on the edit's date, which for an empty edit is its minimum.
            QTimer::singleShot(0, this, [this] {
                if (!detached() && empty() && edit_->calendarWidget())
                    edit_->calendarWidget()->setCurrentPage(QDate::currentDate().year(),
                                                            QDate::currentDate().month());
            });
        }
        // The previous key's check must come before a new key alters the date, and before the base
        // filter commits on FocusOut, or the adjusted date would be written.
        if (type == QEvent::KeyPress || type == QEvent::FocusOut)
            checkImpossibleDate(); // what the previous key did, before this event
        if (type == QEvent::KeyPress && !edit_->isReadOnly() && edit_->isEnabled() && empty()) {
            // An empty date shows blank, and digits typed into the blank would be lost: the
            // first digit starts today's date (at midnight) with its first section selected,
            // so the digits typed fill the date section after section.
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (typed.size() == 1 && typed.at(0).isDigit()) {
                edit_->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
                edit_->setCurrentSectionIndex(0);
                edit_->setSelectedSection(edit_->sectionAt(0));
            }
        }
        if (type == QEvent::KeyPress && !edit_->isReadOnly() &&
            edit_->currentSection() != QDateTimeEdit::DaySection) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (typed.size() == 1 && typed.at(0).isDigit()) {
                armed_ = true;
                before_ = edit_->date();
                dayTyped_ = edit_->sectionText(QDateTimeEdit::DaySection).toInt();
                QTimer::singleShot(0, this, [this] { checkImpossibleDate(); });
            }
        }
    }
    return FieldBinding::eventFilter(watched, event);
}

// Catches a day the edit lowered to fit a typed month or year. If typing month 02 into 31/01/2024
// leaves 29/02/2024, the date has changed and 29 is below the remembered 31, so 31/02/2024 is
// reported and the field's value returns. armed_ lets the timer and the next event share one
// check.
void DateTimeEditBinding::checkImpossibleDate() {
    if (!armed_)
        return;
    armed_ = false;
    const QDate now = edit_->date();
    if (dayTyped_ <= 0 || now == before_ || now.day() >= dayTyped_ || detached())
        return;
    Field* f = field();
    const QString typed = QStringLiteral("%1/%2/%3")
                              .arg(dayTyped_, 2, 10, QLatin1Char('0'))
                              .arg(now.month(), 2, 10, QLatin1Char('0'))
                              .arg(now.year(), 4, 10, QLatin1Char('0'));
    refresh(); // the field's value again: nothing of the impossible date is written
    reportError(std::make_exception_ptr(Error(QStringLiteral("'%1' não é uma data válida para o campo '%2'")
                                                  .arg(typed, f ? f->name() : fieldName()))));
    if (edit_->hasFocus())
        edit_->setSelectedSection(QDateTimeEdit::DaySection);
}

void DateTimeEditBinding::show(Field* field) {
    const QVariant v = field ? field->value() : QVariant();
    if (v.isNull())
        edit_->setDateTime(edit_->minimumDateTime());
    else
        edit_->setDateTime(field->asDateTime());
}

QVariant DateTimeEditBinding::read() const {
    if (edit_->dateTime() == edit_->minimumDateTime() && !edit_->specialValueText().isEmpty())
        return QVariant();
    Field* f = field();
    if (f && f->kind() == FieldKind::Date)
        return edit_->date();
    return edit_->dateTime();
}

// --- check box ---------------------------------------------------------------------

CheckBoxBinding::CheckBoxBinding(QCheckBox* box, Dataset& dataset, const QString& fieldName,
                                 QVariant checkedValue, QVariant uncheckedValue)
    : FieldBinding(box, dataset, fieldName), box_(box), checked_(std::move(checkedValue)),
      unchecked_(std::move(uncheckedValue)) {
    connect(box, &QCheckBox::clicked, this, [this] { userChangedAndCommit(); });
    refresh();
}

void CheckBoxBinding::show(Field* field) {
    box_->setChecked(field && sameValue(field->value(), checked_));
}

QVariant CheckBoxBinding::read() const {
    return box_->isChecked() ? checked_ : unchecked_;
}

// --- combo box ---------------------------------------------------------------------

ComboBoxBinding::ComboBoxBinding(QComboBox* box, Dataset& dataset, const QString& fieldName)
    : FieldBinding(box, dataset, fieldName), box_(box) {
    // activated signals a choice by the user, not a setCurrentIndex, and a choice is complete, so
    // it is committed at once; typed text waits for commit as in a line edit.
    connect(box, &QComboBox::activated, this, [this] { userChangedAndCommit(); });
    if (box->isEditable() && box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { userChanged(); });
    refresh();
}

// An item without a value carries its own text: three texts with two values give the third its
// text as data. Refilling moves the current index, so refresh selects the field's item again.
void ComboBoxBinding::setItems(const QStringList& texts, const QVariantList& values) {
    box_->clear();
    for (int i = 0; i < texts.size(); ++i)
        box_->addItem(texts.at(i), i < values.size() ? values.at(i) : QVariant(texts.at(i)));
    refresh();
}

// The first matching item wins, compared by its data or, where it has none, by its text. Without a
// match, an editable box still shows the stored value.
void ComboBoxBinding::show(Field* field) {
    const QVariant v = field ? field->value() : QVariant();
    int found = -1;
    if (!v.isNull()) {
        for (int i = 0; i < box_->count() && found < 0; ++i) {
            const QVariant data = box_->itemData(i);
            if (data.isValid() ? sameValue(data, v) : sameValue(box_->itemText(i), v))
                found = i;
        }
    }
    box_->setCurrentIndex(found);
    if (found < 0 && box_->isEditable())
        box_->setEditText(field ? field->asString() : QString());
}

QVariant ComboBoxBinding::read() const {
    const int i = box_->currentIndex();
    if (box_->isEditable()) {
        const QString text = box_->currentText();
        // With an item "Open" carrying "O", leaving the text as chosen gives "O", while editing it
        // to "Opened" gives that text.
        if (i >= 0 && box_->itemText(i) == text && box_->itemData(i).isValid())
            return box_->itemData(i);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (i < 0)
        return QVariant();
    const QVariant data = box_->itemData(i);
    return data.isValid() ? data : QVariant(box_->itemText(i));
}

// --- memo --------------------------------------------------------------------------

MemoBinding::MemoBinding(QPlainTextEdit* memo, Dataset& dataset, const QString& fieldName)
    : FieldBinding(memo, dataset, fieldName), memo_(memo) {
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (updating())
            return;
        // No more than the column takes: what goes beyond is cut where it was typed or pasted.
        Field* f = field();
        const int limit = f && f->kind() == FieldKind::Text ? f->size() : -1;
        const QString text = memo_->toPlainText();
        if (limit > 0 && text.size() > limit) {
            // With a limit of 5, typing X after ab in abcde gives abXcde with the cursor at 3; the
            // one extra character before the cursor, the X, is removed and abcde remains. Signals
            // are blocked so that the cut does not run this handler again.
            QTextCursor cursor = memo_->textCursor();
            const int extra = int(text.size()) - limit;
            const int end = cursor.position();
            const QSignalBlocker block(memo_);
            cursor.setPosition(std::max(0, end - extra));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            if (memo_->toPlainText().size() > limit) { // pasted elsewhere: keep the start
                memo_->setPlainText(memo_->toPlainText().left(limit));
                memo_->moveCursor(QTextCursor::End);
            } else {
                memo_->setTextCursor(cursor);
            }
        }
        userChanged();
    });
    refresh();
}

void MemoBinding::show(Field* field) {
    const QString text = field ? field->asString() : QString();
    // setPlainText resets the cursor and the undo history, so an unchanged text is left alone when
    // an update follows a commit.
    if (memo_->toPlainText() != text)
        memo_->setPlainText(text);
}

QVariant MemoBinding::read() const {
    const QString text = memo_->toPlainText();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace zelta
