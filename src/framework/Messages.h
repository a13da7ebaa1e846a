#pragma once
// Every message box of the module goes through one Messages object.  Production shows
// QMessageBox; tests install a scripted double (tests/support/ScriptedMessages.h) that
// records what was shown and answers the questions.

#include <QString>

#include <memory>

class QWidget;

namespace zelta {

class Messages {
public:
    enum class Kind { Warning, Error, Information, Confirmation };
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };

    virtual ~Messages() = default;

    /// Shows a modal box and answers the button pressed.  An empty caption means the
    /// application's default caption for the kind.
    virtual Answer show(Kind kind, const QString& text, const QString& caption, Buttons buttons,
                        Answer defaultAnswer) = 0;

    // Conveniences used by the screens.
    void warning(const QString& text, const QString& caption = QString());
    void error(const QString& text, const QString& caption = QString());
    void information(const QString& text, const QString& caption = QString());
    /// Yes/No question; true for Yes.
    bool confirm(const QString& text, const QString& caption = QString(), Answer defaultAnswer = Answer::Yes);
    /// Yes/No/Cancel question.
    Answer ask(const QString& text, const QString& caption = QString());
};

/// The installed Messages (production boxes unless a test installed another).
Messages& messages();
/// Installs a Messages object; returns the previous one.  nullptr restores production.
std::unique_ptr<Messages> installMessages(std::unique_ptr<Messages> messages);

/// Captions used across the module.
inline QString captionAtencao() {
    return QStringLiteral("Atenção");
}
inline QString captionAdvertencia() {
    return QStringLiteral(".:: Advertência ::.");
}

} // namespace zelta
