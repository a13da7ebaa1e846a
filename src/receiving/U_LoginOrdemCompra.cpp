/*
 * Asks for a user name and password and checks them against the database of the session. On
 * PostgreSQL the check is a trial connection under the typed login; on the other database it is a
 * call to a server function. The dialog fills in the current user when shown, and its OK handler
 * runs VerificarLogin, then CodigoUsuario, and leaves the outcome in conectou, current_user and
 * codigo_user for the caller to read after it closes. The password edit is emptied at each
 * attempt, on closing and on destruction.
 */
#include "U_LoginOrdemCompra.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Guard.h"
#include "framework/Messages.h"

#include <libpq-fe.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSqlDriver>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace zelta {

namespace {

// Accepts 1 to 30 characters: an ASCII letter or underscore first, then letters, digits or
// underscores. "maria_2" passes, while "2maria", "joão" and a name with a space do not.
bool plainLogin(const QString& usuario) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,29}$"));
    return plain.match(usuario).hasMatch();
}

// Qt names the handle after the struct behind libpq's typedef.
PGconn* pgHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The variant holds the connection pointer itself, so data() is the address of that pointer
    // and needs one more dereference. The type name is tested first because another driver's
    // handle would be misread by the cast. The connection still belongs to the driver and must not
    // be closed here.
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}

// A trial connection to the session's database under the typed login.
bool verificarNoServidor(const QSqlDatabase& db, const QString& role, const QString& senha) {
    QString host = db.hostName();
    int port = db.port();
    QString database = db.databaseName();
    // The live connection tells where the session really is, including values libpq took from its
    // defaults or from connection options. The QSqlDatabase fields serve when there is no such
    // handle.
    if (PGconn* session = pgHandle(db)) {
        if (const char* h = PQhost(session))
            host = QString::fromUtf8(h);
        // An empty port text would convert to 0, so it is skipped and the earlier value kept.
        if (const char* p = PQport(session); p && *p)
            port = QString::fromLatin1(p).toInt();
        if (const char* d = PQdb(session))
            database = QString::fromUtf8(d);
    }
    static std::atomic<int> counter{0};
    // Each trial needs its own connection name, since addDatabase replaces an existing connection
    // of the same name. The first is zelta_login_1, and the atomic counter keeps names distinct
    // across threads.
    const QString name = QStringLiteral("zelta_login_%1").arg(++counter);
    bool accepted = false;
    {
        QSqlDatabase trial = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        trial.setHostName(host);
        // QSqlDatabase reports -1 when no port was set; leaving it out lets the driver use its
        // default.
        if (port > 0)
            trial.setPort(port);
        trial.setDatabaseName(database);
        trial.setUserName(role);
        trial.setPassword(senha);
        // The wait is limited to five seconds per host, as the caller is blocked until the server
        // answers.
        trial.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (trial.open()) {
            PGconn* conn = pgHandle(trial);
            // Opening alone proves nothing about the password: a server set to trust the client,
            // or to identify it another way, would let any password in. The login counts only when
            // the server asked for the password and used it.
            accepted = conn && PQconnectionUsedPassword(conn) == 1;
        }
        trial.close();
        trial.setPassword(QString());
    }
    // The trial object lives in the inner block so that it is gone by now; removing a connection
    // while a QSqlDatabase still refers to it makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(name);
    return accepted;
}

} // namespace

bool VerificarLogin(const QSqlDatabase& db, const QString& usuario, const QString& senha) {
    const QString login = usuario.trimmed();
    // An ill-formed name or an empty password is refused here, before any database is contacted.
    if (!plainLogin(login) || senha.isEmpty())
        return false;
    // PostgreSQL folds unquoted role names to lower case, so the name is lowered for the
    // connection; the other branch looks it up in upper case. "Maria" becomes "maria" in one and
    // "MARIA" in the other.
    if (isPostgres(db))
        return verificarNoServidor(db, login.toLower(), senha);
    Query query(db);
    query.sql(QStringLiteral("SELECT zelta_verifica_senha(:usuario, :senha) FROM dual"))
        .bind(QStringLiteral("usuario"), login.toUpper())
        .bind(QStringLiteral("senha"), senha)
        .exec();
    // Access needs a row whose value is exactly 1; no row, a null or any other number is a
    // refusal.
    const bool fits = query.next() && query.value(0).toDouble() == 1;
    // Binding the parameter again replaces the password the query object was holding.
    query.bind(QStringLiteral("senha"), QString());
    return fits;
}

int CodigoUsuario(const QString& usuario) {
    Query query;
    query.sql(QStringLiteral("SELECT user_id id FROM all_users WHERE username = :usuario"))
        .bind(QStringLiteral("usuario"), usuario.trimmed().toUpper())
        .exec();
    // Returns 0 when the name is not among the users, so 0 must not be taken for a real user id.
    return query.next() ? static_cast<int>(query.value(0).toLongLong()) : 0;
}

// --- the dialog ------------------------------------------------------------------------

TF_LoginOrdemCompra::TF_LoginOrdemCompra(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_LoginOrdemCompra"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("Usuário"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Senha"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    EditUsuario = new QLineEdit(this);
    EditUsuario->setObjectName(QStringLiteral("EditUsuario"));
    // The same limit of 30 characters as plainLogin, so a longer name cannot be typed.
    EditUsuario->setMaxLength(30);
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setEchoMode(QLineEdit::Password);
    EditSenha->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    // With this policy Qt passes a right click on to the parent, so the dialog's own Ok and Cancel
    // menu applies here instead of the edit's copy and paste menu.
    EditSenha->setContextMenuPolicy(Qt::NoContextMenu);
    Label2->setBuddy(EditUsuario);
    Label3->setBuddy(EditSenha);

    B_OK = new QPushButton(QStringLiteral("&OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    // Enter and Esc go through the popup's items, never through a default button.
    for (QPushButton* b : {B_OK, B_Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(EditUsuario, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(EditSenha, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(340, 150);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
    Ok1->setObjectName(QStringLiteral("Ok1"));
    Ok1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {Ok1, Cancel1})
        a->setShortcutContext(Qt::WindowShortcut);
    // Shortcuts and the context menu work from the dialog's own action list, so the items are
    // added to it as well as to PopupMenu1. Without this, Enter and Esc would not reach them while
    // the menu is closed.
    addActions(PopupMenu1->actions());
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connectGuarded(B_OK, &QPushButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(B_Cancel, &QPushButton::clicked, this, [this] { B_CancelClick(); });
    // Going through click() keeps keyboard, menu and mouse on one path, and a disabled button
    // would block all three.
    connectGuarded(Ok1, &QAction::triggered, this, [this] { B_OK->click(); });
    connectGuarded(Cancel1, &QAction::triggered, this, [this] { B_Cancel->click(); });
}

TF_LoginOrdemCompra::~TF_LoginOrdemCompra() {
    // Covers a dialog destroyed without passing through done(). The edit still exists here, as
    // child widgets are deleted later by the base class.
    forgetPassword();
}

void TF_LoginOrdemCompra::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Skipping them keeps a user name already typed from being overwritten.
    if (!event->spontaneous())
        guard([this] { FormActivate(); });
}

void TF_LoginOrdemCompra::FormActivate() {
    EditUsuario->setText(UsuarioAtual());
    EditSenha->setFocus(Qt::OtherFocusReason);
}

void TF_LoginOrdemCompra::B_OKClick() {
    // One attempt per click: the password is taken from the edit and the edit emptied.
    QString senha = EditSenha->text();
    forgetPassword();
    const QString usuario = EditUsuario->text().trimmed();
    bool ok = false;
    try {
        ok = VerificarLogin(Data_Base(), usuario, senha);
    } catch (...) {
        // The local copy is overwritten on this path too, before the error travels on.
        senha.fill(QLatin1Char('\0'));
        throw;
    }
    senha.fill(QLatin1Char('\0'));
    if (!ok) {
        // A refusal also clears the result of an earlier accepted login, and the dialog stays open
        // for another try.
        conectou = false;
        current_user.clear();
        messages().error(QStringLiteral("Senha e usuário não combinam !"));
        EditSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The results are set before accept(), because the caller resumes once the dialog closes and
    // reads them then.
    conectou = true;
    current_user = usuario;
    codigo_user = CodigoUsuario(usuario);
    accept();
}

void TF_LoginOrdemCompra::B_CancelClick() {
    reject();
}

void TF_LoginOrdemCompra::done(int result) {
    // accept(), reject() and the window's close button all end in done(), so this one place
    // empties the edit however the dialog is left.
    forgetPassword();
    QDialog::done(result);
}

void TF_LoginOrdemCompra::forgetPassword() {
    if (EditSenha)
        EditSenha->clear();
}

} // namespace zelta
