#pragma once
// TF_LoginOrdemCompra: the second login that authorizes a documentation check.  Another
// person types a database user and password; the dialog answers whether that pair is a
// real login of the session's database (conectou), the user (current_user) and its id
// among the database users (codigo_user, 0 when not listed).
//
// VerificarLogin is the module's one check of a login:
//   - the user must be a plain identifier (surrounding blanks are ignored); anything else
//     is refused before anything runs;
//   - the password is taken exactly as typed (logins are case-sensitive) and an empty one
//     never passes;
//   - PostgreSQL: a trial connection to the session's database under that login, accepted
//     only when it opened and the server asked for the password (a server that trusts the
//     connection authorizes nobody); it is removed on every path.  The server applies its
//     own login rights, expiry and pg_hba rules;
//   - SQLite: the ERP's zelta_verifica_senha routine checks the salted hash of its user
//     table.
// The password is only bound to a statement or handed to the driver: never part of SQL
// text, messages, logs or rows.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace zelta {

/// True when `senha` is the password of the database login `usuario` on the database of
/// the connection `db` (see above).  Throws DatabaseError only when the embedded database
/// cannot run its check; a refused login is false.
bool VerificarLogin(const QSqlDatabase& db, const QString& usuario, const QString& senha);

/// The id of a database user in all_users (0 when it has no row).
int CodigoUsuario(const QString& usuario);

class TF_LoginOrdemCompra : public QDialog {
    Q_OBJECT
public:
    explicit TF_LoginOrdemCompra(QWidget* parent = nullptr);
    ~TF_LoginOrdemCompra() override;

    QLabel* Label1 = nullptr; ///< "Digite o nome e a Senha do Usuário"
    QLabel* Label2 = nullptr; ///< "Usuário"
    QLabel* Label3 = nullptr; ///< "Senha"
    QLineEdit* EditUsuario = nullptr;
    QLineEdit* EditSenha = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Ok1 = nullptr;     ///< Enter
    QAction* Cancel1 = nullptr; ///< Esc

    bool conectou = false;
    QString current_user;
    int codigo_user = 0;

    /// Fills the user with the session's database user and puts the focus on the password.
    void FormActivate();
    /// One attempt with what was typed.
    void B_OKClick();
    void B_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void forgetPassword();
};

} // namespace zelta
