#pragma once
// Bindings of widgets to dataset fields (the data-aware controls).  A binding shows the
// field of the current row, follows scrolls, state changes and changes of the value made
// elsewhere, and writes what the user typed into the field when the control loses the
// focus, before the dataset posts (also the automatic post of a scroll), or when commit()
// is called.  Check boxes and combo lists write at once when clicked.  Typing into a control of a
// dataset in browse state puts the dataset into edit.  A binding whose write is refused
// (an invalid date, a validation that throws) shows the field's value again and lets the
// error go on to the caller of commit(); on focus-out the error goes to the error handler
// set with FieldBinding::setErrorHandler (by default: Abort is silent, others are shown
// with messages().error()).
// Bindings never change whether their control is read-only or enabled: screens do
// that (HabilitaControles); a read-only field refuses the write.
//
//   new LineEditBinding(ui.DBEdit1, q, "Código Pecuarista");   // owned by the widget
//
// A binding is a child of its widget and dies with it; a form destroyed with a focused bound
// control detaches its bindings first (FieldBinding::detachAll, from the base form).

#include "framework/Dataset.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace zelta {

class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QWidget* widget, Dataset& dataset, const QString& fieldName);
    ~FieldBinding() override;

    Dataset& dataset() const { return *dataset_; }
    QString fieldName() const { return fieldName_; }
    /// The field, nullptr while the dataset is closed or lacks it.
    Field* field() const;
    QWidget* widget() const { return widget_; }

    /// Writes the control's text into the field if the user changed it.  Throws what the
    /// field throws (the control then shows the field's value again).
    void commit();
    /// Shows the field's value (drops what was typed).
    void refresh();
    /// True when the user changed the control since it last showed the field.
    bool dirty() const { return dirty_; }

    /// Where errors of a focus-out write go (no exception may cross the event loop).
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    static void setErrorHandler(ErrorHandler handler);
    /// Sends an error to the handler (used by grids and bindings inside event handlers).
    static void reportError(std::exception_ptr error);

    /// The binding of a widget, nullptr when it has none.
    static FieldBinding* of(QWidget* widget);

    /// Cuts the binding off its widget and dataset for good: it shows and writes nothing
    /// more (what was typed and not yet written is dropped).  Forms detach their bindings
    /// when they are destroyed, so that a focused control losing its focus on the way out
    /// runs nothing of the dying form (no write, no change or exit handler).
    void detach();
    bool detached() const { return detached_; }
    /// Detaches every binding of the widget and its children.
    static void detachAll(QWidget* root);

protected:
    /// Shows a value in the control (a Null value clears it).
    virtual void show(Field* field) = 0;
    /// What the control holds, as a value for the field.
    virtual QVariant read() const = 0;
    /// Call from the widget's change signal when the user changed the value.
    void userChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool updating() const { return updating_; }
    /// Writes at once (check boxes and combo lists: a click is a finished choice).
    void userChangedAndCommit();

private:
    void update();
    /// True while the widget is whole: not detached and not half destroyed (a widget being
    /// destroyed is a plain QWidget by the time it loses its focus).
    bool live() const;
    bool detached_ = false;
    const QMetaObject* widgetType_ = nullptr;
    bool updating_ = false;
    bool startingEdit_ = false;
    bool dirty_ = false;
    QPointer<QWidget> widget_;
    QPointer<Dataset> dataset_;
    QString fieldName_;
};

/// A line edit on a text or number field (numbers with the decimal comma, no grouping).  On a
/// text field it takes at most the column's length (Field::size).
class LineEditBinding : public FieldBinding {
    Q_OBJECT
public:
    LineEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName);
    /// Upper-case what is typed (CharCase ecUpperCase).
    void setUpperCase(bool on) { upperCase_ = on; }

protected:
    void show(Field* field) override;
    QVariant read() const override;
    QLineEdit* edit_;
    bool upperCase_ = false;
    int ownMaxLength_; ///< the edit's own limit; a text field's column length narrows it
};

/// A line edit with the field's edit mask (Delphi mask syntax translated to an input mask).
/// With the mask's "save literals" flag 0 the field gets the text without the literals.
/// A click past what was typed puts the cursor on the first blank position, where typing
/// goes on (else an empty plate clicked in its middle took no key at all).
class MaskEditBinding : public LineEditBinding {
    Q_OBJECT
public:
    MaskEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName);

protected:
    void show(Field* field) override;
    QVariant read() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cursorToFirstBlank();
};

/// A line edit on a number field ("1.234,56"): right-aligned, takes digits, '.' grouping and one
/// ',' only.  Shows the field as its display format says (else with thousand separators and the
/// field's decimals) and, while focused, the plain number ("1234,50").  Typed text is read
/// exactly (framework Decimal); a value with more decimals than the column keeps (the field's
/// scale, else its display format's decimals) is refused with a message naming the field.
/// On a NumericEdit the edit's decimals follow the field.
///
///   new NumericEditBinding(ui.DBEditPeso, q, "Peso Bruto");
class NumericEditBinding : public LineEditBinding {
    Q_OBJECT
public:
    NumericEditBinding(QLineEdit* edit, Dataset& dataset, const QString& fieldName);
    /// Decimals of the field: its scale, else its display format's; 0 for an integer field;
    /// -1 when neither says.
    int decimals() const;

protected:
    void show(Field* field) override;
    QVariant read() const override;
};

/// A date or date-time edit.  A Null date is shown as the edit's minimum date with a blank
/// special value text and written back as Null.  An impossible date typed (31/02) is refused
/// with a message naming the field before anything is written.  The calendar of an empty
/// edit opens on the current month.
class DateTimeEditBinding : public FieldBinding {
    Q_OBJECT
public:
    DateTimeEditBinding(QDateTimeEdit* edit, Dataset& dataset, const QString& fieldName);

protected:
    void show(Field* field) override;
    QVariant read() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QDateTimeEdit* edit_;

private:
    /// The edit quietly moves a day the month or year cannot have to the last day it has
    /// (31, then month 02: 28/02).  Such a date is refused instead: the message names the
    /// date typed and the field, and the edit shows the field's value again.
    void checkImpossibleDate();
    bool empty() const;
    bool armed_ = false;
    QDate before_;
    int dayTyped_ = 0;
};

/// A check box with the values that mean checked and unchecked ("1"/"0", "S"/"N"...).  A value
/// that is neither shows the box unchecked.
class CheckBoxBinding : public FieldBinding {
    Q_OBJECT
public:
    CheckBoxBinding(QCheckBox* box, Dataset& dataset, const QString& fieldName, QVariant checkedValue = 1,
                    QVariant uncheckedValue = 0);

protected:
    void show(Field* field) override;
    QVariant read() const override;
    QCheckBox* box_;
    QVariant checked_;
    QVariant unchecked_;
};

/// A combo box.  Without item data the field holds the item text; with setItems(texts,
/// values) the field holds the value of the chosen item.  An editable combo writes its text.
class ComboBoxBinding : public FieldBinding {
    Q_OBJECT
public:
    ComboBoxBinding(QComboBox* box, Dataset& dataset, const QString& fieldName);
    /// Fills the combo with texts that stand for values.
    void setItems(const QStringList& texts, const QVariantList& values);

protected:
    void show(Field* field) override;
    QVariant read() const override;
    QComboBox* box_;
};

/// A memo (QPlainTextEdit) on a text field; takes at most the column's length (Field::size).
class MemoBinding : public FieldBinding {
    Q_OBJECT
public:
    MemoBinding(QPlainTextEdit* memo, Dataset& dataset, const QString& fieldName);

protected:
    void show(Field* field) override;
    QVariant read() const override;
    QPlainTextEdit* memo_;
};

/// Writes every dirty binding of the widget's children into its field (before a save).
void commitBindings(QWidget* root);

} // namespace zelta
