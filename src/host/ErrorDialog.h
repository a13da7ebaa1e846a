#pragma once
// TF_Erro: the error dialog.  Every error that escapes a handler of the library's screens
// ends in Translate (installed as the handler of unhandled errors by DBSync): the
// database words the technical message for the user, the dialog shows that and keeps the
// technical text for "Copiar informações técnicas".  Errors of the on-line accounting
// check ("CTB_ONLINE") open the list of accounting inconsistencies instead.

#include <QDialog>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace zelta {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    /// The untranslated message of the last error shown.
    QString sMensagemTecnica;

    /// Handles one unhandled error: translated and shown, or the accounting list.
    void Translate(const std::exception& error);
    void Translate(const QString& message);

    /// The text the database gives for a technical message; the message itself when the
    /// translation cannot be read (the connection was lost, for one).
    static QString mensagemErro(const QString& message);
    /// What the dialog says when the database connection was lost: the driver's text about
    /// it means nothing to the user (it stays in the technical information).
    static QString mensagemConexaoPerdida();

    /// Fills the dialog for a message without showing it.
    void prepare(const QString& message);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    /// What "Copiar informações técnicas" puts on the clipboard.
    QString technicalInformation() const;

    /// The accounting path: records the inconsistencies, lists them when there are any,
    /// and always clears them again.
    static void contabilizacaoOnline();

    /// Creates the library's error dialog (when missing) and makes Translate the handler
    /// of unhandled errors; uninstall() restores the default handler and frees it.
    static void install();
    static void uninstall();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// The library's error dialog, created by TF_Erro::install().
extern TF_Erro* F_Erro;

} // namespace zelta
