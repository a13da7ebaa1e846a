/*
 * Turns an error into a text the user can read. Translate sends a message that contains CTB_ONLINE
 * to the accounting list; for the rest, prepare keeps the technical text, mensagemErro asks the
 * database for a wording, and the modal dialog stays open until it is closed. install connects
 * this path to the unhandled errors and to the field bindings, with F_Erro as the shared dialog.
 * uninstall takes both handlers away again before it frees that dialog.
 */
#include "ErrorDialog.h"

#include "ProcessarContabilizacaoInconsistencia.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Transaction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include <memory>

namespace zelta {

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    // The background: a thin frame around the white window.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // As large as the dialog and created first, so the widgets made after it are stacked above it;
    // created last, it would cover them.
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1->setStyleSheet(QStringLiteral("QLabel { border: 2px solid #8a1f1f; background: white; }"));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setGeometry(16, 16, 48, 48);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setGeometry(80, 16, 383, 136);
    // The memo no longer opens its standard menu but emits a signal, which the last connection in
    // this constructor answers with PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // Leaves a margin of 16 at the right (384 + 79 = 463 of 479) and at the bottom (164 + 28 = 192
    // of 208); the memo ends at 463 too.
    SpeedButton1->setGeometry(384, 164, 79, 28);
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Fechar1->setShortcutVisibleInContextMenu(true);
    connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                   [this] { Copiarinformaestcnicas1Click(); });
    connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    // Added to the dialog as well, so that the Return shortcut works while the popup menu is
    // closed.
    addAction(Fechar1);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(Memo1->mapToGlobal(at)); });
}

// Accepts the keypad's Enter besides Return. SpeedButton1 is a tool button, so QDialog has no
// default button to press for these keys; other keys, such as Escape, keep the QDialog behaviour.
void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SpeedButton1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TF_Erro::mensagemConexaoPerdida() {
    return QStringLiteral(
        "A conexão com o banco de dados foi perdida e a operação não foi concluída. Feche a tela e entre "
        "novamente no sistema para conferir o que foi gravado.");
}

QString TF_Erro::mensagemErro(const QString& message) {
    // A session the server ended cannot word anything, and what the driver says of it is
    // no message for the user.
    if (DataModule_Library && connectionLost(DataModule_Library->Database1()))
        return mensagemConexaoPerdida();
    // The wording needs a working query, which may fail in its turn; an exception leaving here
    // would replace the error that is being shown.
    try {
        Query q;
        q.sql(QStringLiteral("SELECT zelta_pkg_erro_mensagem_erro(:1) mensagem FROM dual"));
        q.bind(QStringLiteral("1"), message);
        q.exec();
        // No row gives an empty text, while a failed query gives back the technical message.
        if (!q.next())
            return QString();
        return q.value(QStringLiteral("mensagem")).toString();
    } catch (const std::exception&) {
        // Without the database's wording the user still reads what happened.
        return message;
    }
}

void TF_Erro::prepare(const QString& message) {
    // Stored untranslated, so technicalInformation can give the original text whatever wording the
    // memo shows.
    sMensagemTecnica = message;
    Memo1->setPlainText(mensagemErro(message));
}

void TF_Erro::Translate(const std::exception& error) {
    Translate(messageOf(error));
}

void TF_Erro::Translate(const QString& message) {
    // The marker is searched for anywhere in the message and with its exact case.
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        contabilizacaoOnline();
        return;
    }
    prepare(message);
    exec();
}

void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

QString TF_Erro::technicalInformation() const {
    const QString nl = QStringLiteral("\n");
    return QStringLiteral("****** Mensagem Exibida ******") + nl + Memo1->toPlainText() + nl + nl +
           QStringLiteral("****** Mensagem Técnica ******") + nl + sMensagemTecnica + nl;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QApplication::clipboard()->setText(technicalInformation());
}

void TF_Erro::contabilizacaoOnline() {
    Query(Data_Base())
        .sql(QStringLiteral("SELECT zelta_fis_pkg_inconsistencia_contabil_grava_inconsistencia() FROM dual"))
        .exec();
    const auto clear = [] {
        Query(Data_Base())
            .sql(QStringLiteral(
                "SELECT zelta_fis_pkg_inconsistencia_contabil_zera_inconsistencia() FROM dual"))
            .exec();
        // Only the session user's rows: other workstations may be showing theirs.
        Query(Data_Base())
            .sql(QStringLiteral(
                "DELETE FROM zelta_fis.inconsistencia_contabilizacao WHERE usuario = zelta_usuario()"))
            .exec();
    };
    // The window is local to this block, so it is already destroyed when clear runs, after a
    // normal close as well as after an exception.
    try {
        auto window =
            std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(QApplication::activeWindow());
        window->Q_InconsistenciaOpen();
        if (window->recordCount() > 0)
            window->ShowModal();
    } catch (...) {
        clear();
        // Passed on after the cleanup, so the caller still learns of the error.
        throw;
    }
    clear();
}

void TF_Erro::install() {
    // A repeated call keeps the existing dialog and only sets the handlers again.
    if (!F_Erro)
        F_Erro = new TF_Erro;
    setUnhandledErrorHandler([](const std::exception& error) {
        // An error raised while the dialog is up (from its own translation, say) gets a
        // dialog of its own.
        if (F_Erro && !F_Erro->isVisible()) {
            F_Erro->Translate(error);
            return;
        }
        TF_Erro dialog;
        dialog.Translate(error);
    });
    // What a data edit refuses when it loses the focus ends here too.
    FieldBinding::setErrorHandler([](std::exception_ptr error) {
        // The error arrives as a pointer, so it is thrown again to sort it by type: Abort ends
        // quietly, the others go on to the handling of unhandled errors.
        try {
            std::rethrow_exception(error);
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            reportUnhandled(e);
        } catch (...) {
            reportUnhandledUnknown();
        }
    });
}

void TF_Erro::uninstall() {
    // The handlers go first, because the one set in install reads F_Erro, which points to freed
    // memory between the delete and the reset.
    setUnhandledErrorHandler({});
    FieldBinding::setErrorHandler({});
    delete F_Erro;
    F_Erro = nullptr;
}

} // namespace zelta
