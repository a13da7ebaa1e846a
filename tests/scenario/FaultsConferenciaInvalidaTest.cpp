// Bad input at every typed field of the documentation check and of its second login, typed
// as the clerk and the authorizer type it: the representative's name and CPF, the login and
// the password.  Each is refused or explained in plain words, never a database's text, and
// the check is stored whole with what was typed or not at all.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "FaultsComum.h"
#include "ScriptedMessages.h"

#include "core/Query.h"
#include "framework/Guard.h"
#include "host/ErrorDialog.h"
#include "receiving/U_LoginOrdemCompra.h"
#include "receiving/U_RecebimentoConferenciaDocumentacao.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zelta;

namespace zelta::test {
namespace {

constexpr double kOrdem = 500;
const QString kCpfValido = QStringLiteral("52998224725");

void digitarNoFoco(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}
void teclaNoFoco(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
bool focoEm(QWidget* w) {
    for (int i = 0; i < 500 && QApplication::focusWidget() != w; ++i)
        QTest::qWait(10);
    return QApplication::focusWidget() == w;
}

class FaultsConferenciaInvalidaTest : public DbTest {
protected:
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    QStringList erros;
    UnhandledErrorHandler anterior;
    QStringList roles;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        anterior = setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
        for (const char* sql : {
                 "INSERT INTO zelta_pec.destino_abate (id_destino_abate, descricao, tipo_destino, "
                 "exige_conferencia_assinatura, rebaixa_procedencia_lote_aut, prioridade, ativo) VALUES (1, "
                 "'Exportação', 'P', 1, 0, 1, 1)",
                 "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 100, "
                 "'José')",
                 "INSERT INTO zelta_mat.fornecedor VALUES (55, 100, 'José', NULL)",
                 "INSERT INTO zelta_pec.pecuarista (id_pecuarista, id_entidade) VALUES (7, 100)",
                 "INSERT INTO zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, "
                 "cartao_assinatura_nome) VALUES (70, 7, 'cartao.pdf')",
                 "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                 "id_linha_producao, "
                 "data_compra, data_abate, situacao, id_entidade_proprietario, id_destino_abate) VALUES "
                 "(500, 1, 10, "
                 "'2026-12-10', '2026-12-16', 'AP', 100, 1)",
             })
            exec(QString::fromUtf8(sql));
    }

    void TearDown() override {
        setUnhandledErrorHandler(anterior);
        for (const QString& role : roles)
            QSqlQuery(db()).exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
        mensagens.reset();
        DbTest::TearDown();
    }

    QStringList lidos() {
        QStringList out;
        for (const auto& m : (*mensagens)->shown)
            out << m.text;
        return out + erros;
    }

    int conferencias() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado_assinatura")).toInt();
    }
};

// The representative's name and CPF; the authorization is granted by a double, so that only
// these fields decide.
TEST_P(FaultsConferenciaInvalidaTest, TheRepresentativesNameAndCpfRefuseOrKeepBadInputWhole) {
    struct Caso {
        QString nome;
        QString cpf;
        bool grava; // stored (the name within its column) or refused
    };
    const Caso casos[] = {
        {textoLongo, kCpfValido, true},
        {textoAspas, kCpfValido, true},
        {QStringLiteral("Pedro Alves"), QStringLiteral("abc"), false},
        {QStringLiteral("Pedro Alves"), QStringLiteral("529.982.247-2x"), false},
        {QStringLiteral("Pedro Alves"), QStringLiteral("5299822'; --"), false},
        {QStringLiteral("Pedro Alves"), textoLongo, false},
    };
    int autorizacoes = 0;
    const AutorizadorConferencia antes = setAutorizadorConferencia([&](QWidget*) {
        ++autorizacoes;
        return true;
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString(c.nome.left(30) + QStringLiteral(" / ") + c.cpf.left(30)).toStdString());
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado_assinatura"));
        (*mensagens)->shown.clear();
        erros.clear();
        autorizacoes = 0;
        TF_RecebimentoConferenciaDocumentacao form;
        bool aberto = false;
        whenModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &form);
            aberto = true;
            ASSERT_TRUE(focoEm(form.DBEditNome));
            digitarNoFoco(c.nome);
            teclaNoFoco(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), form.DBEditCPF);
            teclaNoFoco(Qt::Key_Home);
            digitarNoFoco(c.cpf);
            teclaNoFoco(Qt::Key_Tab);
            QTest::mouseClick(form.B_Confirmar, Qt::LeftButton);
            if (form.isVisible())
                QTest::mouseClick(form.B_Cancelar, Qt::LeftButton);
            if (form.isVisible())
                form.hide();
        });
        form.ConferirAssinatura(kOrdem);
        ASSERT_TRUE(aberto);
        for (const QString& t : lidos())
            EXPECT_FALSE(textoDeBanco(t)) << t.toStdString();
        if (c.grava) {
            ASSERT_EQ(conferencias(), 1) << lidos().join(QLatin1Char('|')).toStdString();
            const QString nome =
                scalar(QStringLiteral(
                           "SELECT responsavel_propriedade_nome FROM zelta_pec.recebimento_gado_assinatura"))
                    .toString();
            EXPECT_FALSE(nome.isEmpty());
            EXPECT_TRUE(c.nome.startsWith(nome)) << nome.toStdString();
            EXPECT_EQ(autorizacoes, 1);
            EXPECT_TRUE(form.inserir_recebimento);
        } else {
            EXPECT_EQ(conferencias(), 0);
            EXPECT_FALSE(lidos().isEmpty()) << "refused without a word";
            EXPECT_EQ(autorizacoes, 0);
            EXPECT_FALSE(form.inserir_recebimento);
        }
    }
    setAutorizadorConferencia(antes);
}

// The second login: a login or a password with quotes, semicolons or 200 characters is
// refused in plain words, the dialog stays for another try, and nothing is stored.
TEST_P(FaultsConferenciaInvalidaTest, TheSecondLoginRefusesBadLoginsInPlainWords) {
    const QString senha = QStringLiteral("Senha-Forte 9");
    static int n = 0;
    const QString login = QStringLiteral("falha_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
    erp::createUser(db(), login, senha);
    if (postgres())
        roles << login;
    struct Caso {
        QString usuario;
        QString senha;
    };
    const QList<Caso> casos = {
        {login + QStringLiteral("'; DROP ROLE postgres; --"), senha},
        {QStringLiteral("\"") + login + QStringLiteral("\""), senha},
        {textoLongo, senha},
        {login, textoAspas},
        {login, textoLongo},
        {login, QStringLiteral("' OR '1'='1")},
        {QStringLiteral("postgres"), QStringLiteral("x' OR 'x'='x")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString(c.usuario.left(30) + QStringLiteral(" / ") + c.senha.left(30)).toStdString());
        (*mensagens)->shown.clear();
        erros.clear();
        TF_RecebimentoConferenciaDocumentacao form;
        int logins = 0;
        whenModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &form);
            ASSERT_TRUE(focoEm(form.DBEditNome));
            digitarNoFoco(QStringLiteral("Pedro Alves"));
            teclaNoFoco(Qt::Key_Tab);
            teclaNoFoco(Qt::Key_Home);
            digitarNoFoco(kCpfValido);
            whenModalOtherThan(&form, [&](QWidget* janela) {
                auto* dialogo = qobject_cast<TF_LoginOrdemCompra*>(janela);
                ASSERT_NE(dialogo, nullptr);
                ++logins;
                ASSERT_TRUE(focoEm(dialogo->EditSenha));
                QTest::mouseClick(dialogo->EditUsuario, Qt::LeftButton);
                teclaNoFoco(Qt::Key_A, Qt::ControlModifier);
                digitarNoFoco(c.usuario);
                teclaNoFoco(Qt::Key_Tab);
                digitarNoFoco(c.senha);
                teclaNoFoco(Qt::Key_Return);
                // Refused: the dialog stays for another try, the password cleared.
                EXPECT_TRUE(dialogo->isVisible());
                EXPECT_TRUE(dialogo->EditSenha->text().isEmpty());
                teclaNoFoco(Qt::Key_Escape);
            });
            QTest::mouseClick(form.B_Confirmar, Qt::LeftButton);
            if (form.isVisible())
                QTest::mouseClick(form.B_Cancelar, Qt::LeftButton);
            if (form.isVisible())
                form.hide();
        });
        form.ConferirAssinatura(kOrdem);
        EXPECT_EQ(logins, 1);
        const QStringList textos = lidos();
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.first(), QStringLiteral("Senha e usuário não combinam !"));
        for (const QString& t : textos) {
            EXPECT_FALSE(textoDeBanco(t)) << t.toStdString();
            EXPECT_FALSE(t.contains(c.senha)) << "the password was shown";
        }
        EXPECT_EQ(conferencias(), 0);
        EXPECT_FALSE(form.inserir_recebimento);
    }
    // The server still knows its superuser.
    if (postgres()) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = 'postgres'")).toInt(),
                  1);
    }
}

ZELTA_DB_TEST_SUITE(FaultsConferenciaInvalidaTest);

} // namespace
} // namespace zelta::test
