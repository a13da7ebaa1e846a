/*
 * Shows the module's message boxes and holds the one object they all go through. The convenience
 * methods only choose kind, buttons and default answer, then call the virtual show, so a
 * replacement that overrides show receives every one of them. messages() hands out the current
 * object and installMessages swaps it; the production version is created on first use.
 */
#include "Messages.h"

#include "Language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace zelta {
namespace {

class BoxMessages final : public Messages {
public:
    Answer show(Kind kind, const QString& text, const QString& caption, Buttons buttons,
                Answer defaultAnswer) override {
        // The active window becomes the parent, so the box is modal over the screen in use; with
        // no active window it has no parent.
        QMessageBox box(QApplication::activeWindow());
        switch (kind) {
        case Kind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Kind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Kind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Kind::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        }
        QString title = caption;
        // Only an empty caption is replaced; a caption given by the caller is shown as it is,
        // whatever the kind.
        if (title.isEmpty()) {
            switch (kind) {
            case Kind::Warning:
                title = QStringLiteral("Aviso");
                break;
            case Kind::Error:
                title = QStringLiteral("Erro");
                break;
            case Kind::Information:
                title = QStringLiteral("Informação");
                break;
            case Kind::Confirmation:
                title = QStringLiteral("Confirmação");
                break;
            }
        }
        box.setWindowTitle(title);
        box.setText(text);
        QMessageBox::StandardButtons standard;
        switch (buttons) {
        case Buttons::Ok:
            standard = QMessageBox::Ok;
            break;
        case Buttons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case Buttons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        }
        box.setStandardButtons(standard);
        // The buttons speak the module's language, not the toolkit's (English without
        // translations installed); the accelerators match the words.
        static const struct {
            QMessageBox::StandardButton button;
            // Held as Texts and resolved at each show, so a change of language takes effect in the
            // next box although the table is built only once.
            Texts text;
        } captions[] = {
            {QMessageBox::Yes, {QStringLiteral("&Sim"), QStringLiteral("&Sí"), QStringLiteral("&Yes")}},
            {QMessageBox::No, {QStringLiteral("&Não"), QStringLiteral("&No"), QStringLiteral("&No")}},
            {QMessageBox::Cancel,
             {QStringLiteral("Cancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")}},
            {QMessageBox::Ok, {QStringLiteral("OK"), QStringLiteral("Aceptar"), QStringLiteral("OK")}},
        };
        for (const auto& c : captions) {
            // button() answers null for a button this box does not have, so the whole table can be
            // run over any set of buttons.
            if (QAbstractButton* b = box.button(c.button))
                b->setText(c.text.in(activeLanguage()));
        }
        const auto toButton = [](Answer a) {
            switch (a) {
            case Answer::Ok:
                return QMessageBox::Ok;
            case Answer::Yes:
                return QMessageBox::Yes;
            case Answer::No:
                return QMessageBox::No;
            case Answer::Cancel:
                return QMessageBox::Cancel;
            }
            return QMessageBox::Ok;
        };
        // A default outside the shown set is ignored and the choice is left to Qt, for example
        // Cancel passed to a Yes/No box.
        if (standard.testFlag(toButton(defaultAnswer)))
            box.setDefaultButton(toButton(defaultAnswer));
        // exec() returns the standard button that ended the box. Escape in a Yes/No box counts as
        // No, because Qt takes the single button with the No role as the escape button.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
        }
    }
};

// Returned by reference so that installMessages can replace the pointer itself. Being local to the
// function, it is built at the first call and does not depend on the initialization order of other
// static objects.
std::unique_ptr<Messages>& installed() {
    static std::unique_ptr<Messages> current = std::make_unique<BoxMessages>();
    return current;
}

} // namespace

void Messages::warning(const QString& text, const QString& caption) {
    show(Kind::Warning, text, caption, Buttons::Ok, Answer::Ok);
}

void Messages::error(const QString& text, const QString& caption) {
    show(Kind::Error, text, caption, Buttons::Ok, Answer::Ok);
}

void Messages::information(const QString& text, const QString& caption) {
    show(Kind::Information, text, caption, Buttons::Ok, Answer::Ok);
}

// Every answer other than Yes counts as false, including Ok or Cancel from a replaced show.
bool Messages::confirm(const QString& text, const QString& caption, Answer defaultAnswer) {
    return show(Kind::Confirmation, text, caption, Buttons::YesNo, defaultAnswer) == Answer::Yes;
}

Messages::Answer Messages::ask(const QString& text, const QString& caption) {
    return show(Kind::Confirmation, text, caption, Buttons::YesNoCancel, Answer::Yes);
}

void Messages::atencao(const QString& text) {
    warning(text, captionAtencao());
}

void Messages::advertencia(const QString& text) {
    warning(text, captionAdvertencia());
}

Messages& messages() {
    return *installed();
}

// The old object is moved out before the new one goes in, and ownership passes to the caller.
// Dropping the result destroys it, together with any reference obtained earlier from messages(). A
// null argument creates fresh production boxes, which keeps the dereference in messages() valid.
std::unique_ptr<Messages> installMessages(std::unique_ptr<Messages> messages) {
    std::unique_ptr<Messages> previous = std::move(installed());
    installed() = messages ? std::move(messages) : std::make_unique<BoxMessages>();
    return previous;
}

} // namespace zelta
