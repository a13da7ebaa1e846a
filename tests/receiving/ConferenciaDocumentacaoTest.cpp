// The documentation check of an order before a new receiving, and the second login that
// authorizes it.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Guard.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/U_LoginOrdemCompra.h"
#include "receiving/U_RecebimentoConferenciaDocumentacao.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;
using Kind = zelta::Messages::Kind;

namespace {

// Ids are doubles here because the form's methods take the order that way. The fixture gives 500
// and 502 to destination 1 and 501 to destination 6, so the constant chosen decides whether a
// check is demanded.
constexpr double kOrdem = 500;          // destination 1: demands the check, downgrades
constexpr double kOrdemLivre = 501;     // destination 6: no check
constexpr double kOrdemSemCartao = 502; // owner without a current card
// Its check digits are right: weights 10 to 2 over 529982247 sum to 295, and 2950 mod 11 is 2;
// weights 11 to 2 with that digit included sum to 347, and 3470 mod 11 is 5, hence 25. Changing a
// digit makes the saving tests stop at validation.
constexpr const char* kCpfValido = "52998224725";

// Keys to whatever has the focus, as the clerk types.
void typeIntoFocus(const QString& text) {
    // The focus widget is looked up once per call, so the whole text goes to one widget. Some
    // widget must have the focus already, which is why the tests wait for it first.
    QTest::keyClicks(QApplication::focusWidget(), text);
}
// Looks up the focus anew on each call, so text typed after a Tab lands in the field that Tab
// reached.
void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Polls up to 500 times with 10 ms of event processing between tries, so about five seconds at
// worst. The condition is evaluated once more for the result, even when it held at once, so it
// must have no side effects.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// Qt keeps connection names in one registry for the process, so a name left there means a login
// attempt did not remove its connection. The prefix has to match the names the login check gives,
// or this answers false whatever is left behind.
bool trialConnectionsLeft() {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String("zelta_login_")))
            return true;
    }
    return false;
}

// An authorizer double that answers from a script and counts its calls.
struct Autorizacao {
    // Zero shows that the save stopped before asking for the second login; one shows that it asked
    // exactly once.
    int chamadas = 0;
    bool resposta = true;
    // The authorizer in force before this object, kept so the destructor can put it back.
    AutorizadorConferencia previous;
    // The installed lambda holds a pointer to this object. The object must therefore stay where it
    // is and outlive each confirmation that may call it; copying it would leave the lambda
    // counting in the original.
    Autorizacao() {
        previous = setAutorizadorConferencia([this](QWidget*) {
            ++chamadas;
            return resposta;
        });
    }
    ~Autorizacao() { setAutorizadorConferencia(std::move(previous)); }
};

// Holds the rows and the form shared by the tests. The usual sequence is PrepararConferencia,
// mostrar, preencher and then a click on B_Confirmar; each step relies on the state and focus left
// by the one before. The suite is parameterized, and postgres() separates what applies to that
// server alone.
class ConferenciaDocumentacaoTest : public DbTest {
protected:
    // PostgreSQL roles belong to the whole server and not to one database, so they have to be
    // dropped by name after the test.
    QStringList rolesCriadas;
    // A pointer, so that table-driven tests can replace the form with a fresh one for each case.
    std::unique_ptr<TF_RecebimentoConferenciaDocumentacao> form;

    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone. Without this check the
        // inserts below would still run in a skipped test.
        if (IsSkipped())
            return;
        // Destinations: 1 demands the check and downgrades; 2 is the candidate (active,
        // producer, no check, priority 3); 3 inactive, 4 not a producer destination and 5
        // demanding the check are skipped although their priority (2) comes first; 6
        // demands nothing.
        destino(1, QStringLiteral("Exportação"), "P", 1, 1, 1, 1);
        destino(2, QStringLiteral("Mercado Interno"), "P", 0, 0, 3, 1);
        destino(3, QStringLiteral("Inativo"), "P", 0, 0, 2, 0);
        destino(4, QStringLiteral("Consumo"), "C", 0, 0, 2, 1);
        destino(5, QStringLiteral("Cota Hilton"), "P", 1, 0, 2, 1);
        destino(6, QStringLiteral("Livre"), "P", 0, 0, 0, 1);
        // The reasons are inserted against their alphabetical order on purpose: the combo lists
        // 'Assinatura divergente' (id 2) first, so its second entry is id 1. A test that mixed up
        // position and id would fail.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.motivo_recusa_documentacao VALUES (1, 'Documento ilegível')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.motivo_recusa_documentacao VALUES (2, 'Assinatura divergente')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 100, "
            "'José da Silva')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (101, 101, "
            "'Maria Souza')"));
        // Owner, supplier and card are tied together by entity: entity 100 leads to supplier 55,
        // rancher 7 and cards 69 and 70; entity 101 leads to supplier 56, rancher 8 and card 80.
        // Messages and the form show the supplier number, not the entity.
        exec(QStringLiteral("INSERT INTO zelta_mat.fornecedor VALUES (55, 100, 'José da Silva', NULL)"));
        exec(QStringLiteral("INSERT INTO zelta_mat.fornecedor VALUES (56, 101, 'Maria Souza', NULL)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.pecuarista (id_pecuarista, id_entidade) VALUES (7, 100)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.pecuarista (id_pecuarista, id_entidade) VALUES (8, 101)"));
        // José's old card and his current one; Maria's only card expired.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, "
            "cartao_assinatura_nome, data_vigencia) VALUES (69, 7, 'antigo.pdf', '2020-01-01')"));
        // Card 70 is inserted without a data_vigencia, unlike 69 and 80, whose date is past.
        // Preparation must pick it over 69, and later tests rewrite or delete exactly this row.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, "
            "cartao_assinatura_nome) VALUES (70, 7, 'cartao.pdf')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, "
            "cartao_assinatura_nome, data_vigencia) VALUES (80, 8, 'maria.pdf', '2020-01-01')"));
        ordem(kOrdem, 100, 1);
        ordem(kOrdemLivre, 100, 6);
        ordem(kOrdemSemCartao, 101, 1);
        // Order 503 has the same owner and destination as 500. It is the control: saving a check
        // for 500 must leave its lot and its checks alone.
        ordem(503, 100, 1);
        for (int lote : {1, 2})
            exec(
                QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                               "id_destino_abate) VALUES (%1, 500, '2026-12-16', 1)")
                    .arg(lote));
        exec(QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                            "id_destino_abate) VALUES (3, 503, '2026-12-16', 1)"));
        form = std::make_unique<TF_RecebimentoConferenciaDocumentacao>();
    }

    // The form goes first, while the database is still there for whatever its datasets hold. Then
    // the roles are dropped, and the base class closes down last.
    void TearDown() override {
        form.reset();
        // The list is empty outside PostgreSQL and after a skipped SetUp, so nothing is run then.
        // QSqlQuery reports a failed DROP through its return value and does not throw, so one
        // failure does not stop the rest of the teardown.
        for (const QString& role : rolesCriadas)
            QSqlQuery(db()).exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
        DbTest::TearDown();
    }

    // Four neighbouring int arguments can be swapped without a compiler error. Their order is
    // check demanded, automatic downgrade, priority, active: destino(2, ..., "P", 0, 0, 3, 1)
    // demands no check, does not downgrade, has priority 3 and is active.
    void destino(int id, const QString& nome, const char* tipo, int exige, int rebaixa, int prioridade,
                 int ativo) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.destino_abate (id_destino_abate, descricao, tipo_destino, "
                "exige_conferencia_assinatura, rebaixa_procedencia_lote_aut, prioridade, ativo) "
                "VALUES (:i, :d, :t, :e, :r, :p, :a)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("d"), nome)
            .bind(QStringLiteral("t"), QString::fromLatin1(tipo))
            .bind(QStringLiteral("e"), exige)
            .bind(QStringLiteral("r"), rebaixa)
            .bind(QStringLiteral("p"), prioridade)
            .bind(QStringLiteral("a"), ativo)
            .exec();
    }

    // The id is formatted by QString::arg for doubles, which prints 500.0 as 500 but keeps six
    // significant digits; an id of seven digits would turn into exponent notation.
    void ordem(double id, int proprietario, int destinoAbate) {
        exec(QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                            "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                            "id_destino_abate) VALUES (%1, 1, 10, '2026-12-10', '2026-12-16', 'AP', %2, %3)")
                 .arg(id)
                 .arg(proprietario)
                 .arg(destinoAbate));
    }

    // The condition is pasted into the SQL as it stands, so values in it must already be quoted.
    // Without one it counts the checks of all orders, which is how tests show that nothing at all
    // was written.
    int count(const QString& where = QStringLiteral("1 = 1")) {
        return scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado_assinatura WHERE ") +
                      where)
            .toInt();
    }
    // Sorted by lot id, so positions in the list are stable: for order 500 the first entry is lot
    // 1 and the second lot 2.
    QList<int> destinosDosLotes(double ordemId = kOrdem) {
        Query q(db());
        q.sql(QStringLiteral(
                  "SELECT id_destino_abate FROM zelta_pec.lote_abate WHERE id_ordem_compra_gado = :o "
                  "ORDER BY id_lote_abate"))
            .bind(QStringLiteral("o"), ordemId)
            .exec();
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Takes the text of a SET clause. The arg call binds to the last literal alone, so
    // placeholders in the columns text are not filled here; callers fill their own before passing
    // it.
    void setDestino(int id, const QString& columns) {
        exec(QStringLiteral("UPDATE zelta_pec.destino_abate SET ") + columns +
             QStringLiteral(" WHERE id_destino_abate = %1").arg(id));
    }

    // Shows the prepared dialog without its own loop, active, as the clerk sees it.
    void mostrar() {
        // show() returns at once, unlike exec(), so the test can go on typing and clicking in a
        // straight line.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // preencher starts typing into whatever has the focus, so this wait is its precondition. A
        // failed ASSERT here leaves just this helper, and the calling test carries on.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->DBEditNome; }));
    }

    // Types the representative and, optionally, refuses with the n-th reason (1-based; 0
    // refuses without choosing one).  Starts with the focus on the name.
    void preencher(const QString& nome, const QString& cpf, int recusarComMotivo = -1) {
        if (!nome.isEmpty())
            typeIntoFocus(nome);
        keyToFocus(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->DBEditCPF);
        // Home puts the cursor at the start, so the entry does not depend on where Tab left it.
        // The digits are typed bare, and the field supplies the punctuation: 52998224725 is later
        // stored as 529.982.247-25.
        keyToFocus(Qt::Key_Home);
        if (!cpf.isEmpty())
            typeIntoFocus(cpf);
        keyToFocus(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->DBCheckBoxRecusar);
        // With -1 the box is left alone and the documentation stays accepted. With 0 it is ticked
        // and the focus moves to the combo without a choice. With n, Down is pressed n times from
        // no selection, so 2 reaches the second entry, 'Documento ilegível', id 1.
        if (recusarComMotivo >= 0) {
            keyToFocus(Qt::Key_Space);
            // Ticking the box must enable the combo before the next Tab, since Tab passes over
            // disabled widgets.
            EXPECT_TRUE(form->DBLookupComboBoxMotivo->isEnabled());
            keyToFocus(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), form->DBLookupComboBoxMotivo);
            for (int i = 0; i < recusarComMotivo; ++i)
                keyToFocus(Qt::Key_Down);
        }
    }

    // The process id keeps parallel test runs apart on one server, and the static counter keeps
    // logins apart within a run. The test on pg_stat_activity searches for this same conf_pid_
    // pattern, so the two must change together.
    QString criarLogin(const QString& senha) {
        static int n = 0;
        const QString login = QStringLiteral("conf_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        erp::createUser(db(), login, senha);
        // Noted after the user was created, so the teardown list holds roles that really came into
        // being.
        if (postgres())
            rolesCriadas << login;
        return login;
    }

    // True when the server lets this login in without its password (a trusting pg_hba).
    bool servidorConfiaEm(const QString& login) {
        if (!postgres())
            return false;
        const erp::Location where = database().location();
        bool opened = false;
        {
            // The handle lives in an inner block because removeDatabase expects no QSqlDatabase
            // object to refer to the connection any more; otherwise Qt warns that it is still in
            // use.
            QSqlDatabase probe =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("trust_probe"));
            probe.setHostName(where.pgHost);
            probe.setPort(where.pgPort);
            probe.setDatabaseName(where.pgDatabase);
            probe.setUserName(login);
            probe.setPassword(QStringLiteral("definitely-not-the-password"));
            opened = probe.open();
            probe.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trust_probe"));
        return opened;
    }
};

// --- preparation ------------------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, PreparationDecidesWhetherTheDialogIsShown) {
    // The guard records messages instead of showing them, and its list grows over the whole test.
    // That is why the count is still 1 at the end: the one warning came from the order without a
    // card.
    ScriptedMessages::Guard messages;
    // No check demanded: the receiving may start, nothing is shown.
    EXPECT_FALSE(form->PrepararConferencia(kOrdemLivre));
    // A false result means just that no dialog is to be shown. The flags tell the two reasons
    // apart: permitted and not demanded for 501, not permitted but demanded for 502.
    EXPECT_TRUE(form->inserir_recebimento);
    EXPECT_FALSE(form->conferencia_exigida);
    EXPECT_TRUE(messages->shown.isEmpty());

    // No current card: warning, no receiving.
    EXPECT_FALSE(form->PrepararConferencia(kOrdemSemCartao));
    EXPECT_FALSE(form->inserir_recebimento);
    EXPECT_TRUE(form->conferencia_exigida);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Kind::Warning);
    EXPECT_EQ(
        messages->shown[0].text,
        QStringLiteral("O fornecedor 56-Maria Souza não possui Cartão de Assinatura Vigente! Verifique o "
                       "Cadastro de Entidades - Pecuarista!"));

    // With the current card the new check is filled and the state starts over.
    form->inserir_recebimento = true;
    // Together with the flag set before it, this plants leftovers of an earlier check. Without
    // them both members would already hold their reset values here, and the expectations would
    // pass even if nothing were reset.
    form->id_recebimento_gado_assinatura = 9;
    ASSERT_TRUE(form->PrepararConferencia(kOrdem));
    EXPECT_FALSE(form->inserir_recebimento);
    EXPECT_TRUE(form->id_recebimento_gado_assinatura.isNull());
    Dataset& q = *form->Q_RECEBIMENTO_GADO_ASSINATURA;
    // The new row exists in the dataset alone at this point; it reaches the table when the clerk
    // confirms.
    EXPECT_EQ(q.state(), Dataset::State::Insert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_PECUARISTA_ASSINATURA")).asInteger(), 70);
    // Accepted is the starting value, which is why the refusal box begins unticked and the combo
    // of reasons disabled.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DOCUMENTACAO_ACEITA")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO_CONFERENCIA")).asString(), UsuarioAtual());
    EXPECT_EQ(form->DBEditOrdemCompra->text(), QStringLiteral("500"));
    EXPECT_EQ(form->DBEditFornecedor->text(), QStringLiteral("55-José da Silva"));
    EXPECT_EQ(form->DBEditCartaoAssinatura->text(), QStringLiteral("cartao.pdf"));
    EXPECT_FALSE(form->DBCheckBoxRecusar->isChecked());
    EXPECT_FALSE(form->DBLookupComboBoxMotivo->isEnabled());
    ASSERT_EQ(form->DBLookupComboBoxMotivo->count(), 2);
    EXPECT_EQ(form->DBLookupComboBoxMotivo->itemText(0), QStringLiteral("Assinatura divergente"));
    EXPECT_EQ(messages->shown.size(), 1);
}

// --- validation -------------------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, ConfirmationChecksInOrderAndKeepsTheFocusOnTheField) {
    // One row per rule. Each input breaks the rule named by its message, and the first breaks two
    // rules to fix their order.
    struct Case {
        const char* nome;
        const char* cpf;
        int recusar; // -1 accept, 0 refuse without reason
        Kind kind;
        const char* message;
        const char* focus;
    };
    // The first row has both an empty name and a wrong CPF, and the name must be reported. The CPF
    // rows cover a missing number, two wrong check digits (00 for 35), too few digits, and a last
    // digit off by one (24 for 25). The refusal comes last, with name and CPF valid, so nothing
    // else can stop it.
    const Case cases[] = {
        {"", "11144477700", -1, Kind::Warning, "Informe o Nome do Responsável Legal!", "DBEditNome"},
        {"   ", kCpfValido, -1, Kind::Warning, "Informe o Nome do Responsável Legal!", "DBEditNome"},
        {"Pedro Alves", "", -1, Kind::Warning, "Informe o CPF do Responsável Legal!", "DBEditCPF"},
        {"Pedro Alves", "11144477700", -1, Kind::Error, "CPF inválido !", "DBEditCPF"},
        {"Pedro Alves", "5299822", -1, Kind::Error, "CPF inválido !", "DBEditCPF"},
        {"Pedro Alves", "52998224724", -1, Kind::Error, "CPF inválido !", "DBEditCPF"},
        {"Pedro Alves", kCpfValido, 0, Kind::Warning, "Informe o motivo da recusa!",
         "DBLookupComboBoxMotivo"},
    };
    for (const Case& c : cases) {
        // Several rows share a message, so the CPF is added to tell failures apart.
        SCOPED_TRACE(c.message + std::string(" / ") + c.cpf);
        ScriptedMessages::Guard messages;
        Autorizacao autorizacao;
        // Guard, authorizer and form are new in each round, so counts start at zero and no typed
        // text carries over.
        form = std::make_unique<TF_RecebimentoConferenciaDocumentacao>();
        ASSERT_TRUE(form->PrepararConferencia(kOrdem));
        mostrar();
        preencher(QString::fromUtf8(c.nome), QString::fromLatin1(c.cpf), c.recusar);
        QTest::mouseClick(form->B_Confirmar, Qt::LeftButton);
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_EQ(messages->shown[0].kind, c.kind);
        EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(c.message));
        // The click itself could have moved the focus to the button. The form has to bring it back
        // to the faulty field, and this check keeps a missing focus from being dereferenced below.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_TRUE(form->isVisible());
        // Validation comes before the second login: the authorizer is not asked about a check that
        // could not be saved, and no row is written.
        EXPECT_EQ(autorizacao.chamadas, 0);
        EXPECT_EQ(count(), 0);
        form->close();
    }
}

// --- saving -----------------------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, AcceptedCheckIsStoredAndReplacesUnreferencedOnes) {
    ScriptedMessages::Guard messages;
    // Stands in for the login dialog and agrees by default, so the confirmation runs through to
    // the save without a second modal window.
    Autorizacao autorizacao;
    // Earlier checks: 900 is used by a receiving, 901 is not; 902 belongs to another order.
    for (int id : {900, 901})
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.recebimento_gado_assinatura (id_recebimento_gado_assinatura, "
                 "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia) VALUES (%1, 70, 500, "
                 "'2026-12-01 08:00:00')")
                 .arg(id));
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.recebimento_gado_assinatura (id_recebimento_gado_assinatura, "
        "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia) VALUES (902, 70, 503, "
        "'2026-12-01 08:00:00')"));
    // This receiving refers to check 900, which is what protects that check from being replaced.
    // 901 has the same order but no reference and must go; 902 has no reference either, but
    // belongs to order 503 and must stay.
    exec(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                        "data_emissao, id_recebimento_gado_assinatura) VALUES (1, 500, '2026-12-16', 900)"));

    ASSERT_TRUE(form->PrepararConferencia(kOrdem));
    mostrar();
    preencher(QStringLiteral("Pedro Alves"), QString::fromLatin1(kCpfValido));
    QTest::mouseClick(form->B_Confirmar, Qt::LeftButton);

    EXPECT_TRUE(messages->shown.isEmpty()) << messages->shown.value(0).text.toStdString();
    EXPECT_EQ(autorizacao.chamadas, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->inserir_recebimento);
    EXPECT_TRUE(form->documentacao_aceita);
    // The rows above were inserted with explicit ids and did not advance the sequence, so the
    // first id drawn is 1.
    EXPECT_EQ(form->id_recebimento_gado_assinatura.toDouble(), 1.0);
    EXPECT_EQ(count(QStringLiteral("id_recebimento_gado_assinatura IN (900, 902)")), 2);
    EXPECT_EQ(count(QStringLiteral("id_recebimento_gado_assinatura = 901")), 0);
    Query row(db());
    row.sql(QStringLiteral(
                "SELECT usuario_conferencia, responsavel_propriedade_nome, responsavel_propriedade_cpf, "
                "documentacao_aceita, id_pecuarista_assinatura, id_motivo_recusa_documentacao FROM "
                "zelta_pec.recebimento_gado_assinatura WHERE id_recebimento_gado_assinatura = 1"))
        .exec();
    ASSERT_TRUE(row.next());
    // The row names the user who is connected, not the one who authorized.
    EXPECT_EQ(row.value(0).toString(), UsuarioAtual());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("Pedro Alves"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(row.value(3).toInt(), 1);
    EXPECT_EQ(row.value(4).toInt(), 70);
    EXPECT_TRUE(row.value(5).isNull());
    // Accepting the documents must not move the lots, although destination 1 has the automatic
    // downgrade switched on.
    EXPECT_EQ(destinosDosLotes(), (QList<int>{1, 1}));
}

// A refusal is stored in all three cases; what varies is whether the lots move and whether the
// receiving may go on. It may go on when the lots were moved to a destination that demands no
// check.
TEST_P(ConferenciaDocumentacaoTest, RefusalDowngradesTheLotsOnlyWithAutomaticDowngradeAndACandidate) {
    struct Case {
        const char* name;
        int rebaixa;
        bool candidato;
        QList<int> lotes;
        bool inserir;
    };
    // In the first case 3 (inactive), 4 (type C) and 5 (demands a check) drop out, leaving 2.
    // Destination 6 is active, of type P and demands nothing, yet the lots must not go there
    // either: its priority 0 lies before the 1 of the current destination. So with 2 switched off,
    // the second case has no candidate.
    const Case cases[] = {
        {"downgrade to the next active producer destination", 1, true, {2, 2}, true},
        {"no candidate: the refusal is stored, no receiving", 1, false, {1, 1}, false},
        {"no automatic downgrade", 0, true, {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages::Guard messages;
        Autorizacao autorizacao;
        // Undoes the previous round: its stored check is removed and the lots of both orders
        // return to destination 1. The two destination settings then follow from the case.
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado_assinatura"));
        exec(QStringLiteral("UPDATE zelta_pec.lote_abate SET id_destino_abate = 1"));
        setDestino(1, QStringLiteral("rebaixa_procedencia_lote_aut = %1").arg(c.rebaixa));
        setDestino(2, QStringLiteral("ativo = %1").arg(c.candidato ? 1 : 0));
        form = std::make_unique<TF_RecebimentoConferenciaDocumentacao>();
        ASSERT_TRUE(form->PrepararConferencia(kOrdem));
        mostrar();
        // Entry 2 of the sorted combo is reason id 1, which is what the count at the end of the
        // round looks for.
        preencher(QStringLiteral("Pedro Alves"), QString::fromLatin1(kCpfValido), 2);
        QTest::mouseClick(form->B_Confirmar, Qt::LeftButton);
        EXPECT_TRUE(messages->shown.isEmpty());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(destinosDosLotes(), c.lotes);
        // The lot of order 503 has the same destination and must stay put, which shows that the
        // update is limited to the order being checked.
        EXPECT_EQ(destinosDosLotes(503), (QList<int>{1}));
        EXPECT_EQ(form->inserir_recebimento, c.inserir);
        EXPECT_EQ(count(QStringLiteral("documentacao_aceita = 0 AND id_motivo_recusa_documentacao = 1")), 1);
    }
}

// Uses a refusal, not an acceptance, because it also moves lots: the rollback then has two changes
// to prove itself on, the check and the downgrade.
TEST_P(ConferenciaDocumentacaoTest, FailedSaveRollsEverythingBackAndCancellingThenAllowsNothing) {
    ScriptedMessages::Guard messages;
    Autorizacao autorizacao;
    QStringList reported;
    // The handler writes into a local list by reference, so the previous one is put back right
    // after the click that is meant to fail.
    UnhandledErrorHandler previous =
        setUnhandledErrorHandler([&](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    ASSERT_TRUE(form->PrepararConferencia(kOrdem));
    mostrar();
    preencher(QStringLiteral("Pedro Alves"), QString::fromLatin1(kCpfValido), 1);
    // The card goes away meanwhile: the check can no longer be written.
    exec(QStringLiteral("DELETE FROM zelta_pec.pecuarista_assinatura WHERE id_pecuarista_assinatura = 70"));
    QTest::mouseClick(form->B_Confirmar, Qt::LeftButton);
    setUnhandledErrorHandler(previous);

    EXPECT_EQ(reported.size(), 1);
    // The dialog stays open with the typed data in place, and neither the id nor the accepted flag
    // keeps a value from the failed attempt. The caller therefore cannot mistake it for a stored
    // check.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(destinosDosLotes(), (QList<int>{1, 1})); // the downgrade went with the rollback
    EXPECT_TRUE(form->id_recebimento_gado_assinatura.isNull());
    EXPECT_FALSE(form->documentacao_aceita);
    EXPECT_EQ(form->DBEditNome->text(), QStringLiteral("Pedro Alves"));

    QTest::mouseClick(form->B_Cancelar, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Cancelling sets its own flag besides refusing the receiving, which closing the window does
    // not do, as the next test shows.
    EXPECT_TRUE(form->conferencia_cancelada);
    EXPECT_FALSE(form->inserir_recebimento);
    EXPECT_TRUE(form->id_recebimento_gado_assinatura.isNull());
    EXPECT_EQ(count(), 0);
}

TEST_P(ConferenciaDocumentacaoTest, RefusedLoginWritesNothingAndTheCloseBoxAllowsNothing) {
    ScriptedMessages::Guard messages;
    Autorizacao autorizacao;
    // The authorizer is still asked, but answers no, as when the login is given up.
    autorizacao.resposta = false;
    ASSERT_TRUE(form->PrepararConferencia(kOrdem));
    mostrar();
    preencher(QStringLiteral("Pedro Alves"), QString::fromLatin1(kCpfValido));
    QTest::mouseClick(form->B_Confirmar, Qt::LeftButton);
    EXPECT_EQ(autorizacao.chamadas, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(count(), 0);
    // No id was taken from the sequence.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("zelta_pec.sq_recebimento_gado_assinatura")), 1.0);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->inserir_recebimento);
    // Closing the window leaves the cancelled flag false, unlike B_Cancelar; in both cases the
    // receiving stays forbidden.
    EXPECT_FALSE(form->conferencia_cancelada);
}

// --- the signature card -----------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, CardIsWrittenUnderItsBaseNameInTheUsersFolderAndOpened) {
    QStringList opened;
    // Records the path and reports success, so no viewer is started and the list shows which file
    // would have been opened.
    AbridorCartao previous = setAbridorCartao([&](const QString& path) {
        opened << path;
        return true;
    });
    const QString pasta = PastaCartoesAssinatura();
    QDir().mkpath(pasta);
    // Creating a link fails when the name is taken, so one left by an earlier run is removed
    // first. This deletes the link and not its target.
    QFile::remove(QDir(pasta).filePath(QStringLiteral("ligado.pdf")));
    // The link points to alvo.pdf, which does not exist. Writing through it would create that
    // file, so its absence at the end of the test shows that the link was not followed.
    ASSERT_TRUE(QFile::link(QDir(pasta).filePath(QStringLiteral("alvo.pdf")),
                            QDir(pasta).filePath(QStringLiteral("ligado.pdf"))));
    struct Case {
        QString nome;
        QString arquivo; // empty: refused
        Kind kind;
        const char* message;
    };
    // Accepted names are cut to the part after the last separator, slash or backslash:
    // '../../etc/cartao2.pdf' gives 'cartao2.pdf'. A null or blank name counts as no card attached
    // and gets an information message. '../' and '..' leave no usable file name, and ligado.pdf is
    // the link; these give an error.
    const Case cases[] = {
        {QStringLiteral("cartao.pdf"), QStringLiteral("cartao.pdf"), Kind::Information, nullptr},
        {QStringLiteral("../../etc/cartao2.pdf"), QStringLiteral("cartao2.pdf"), Kind::Information, nullptr},
        {QStringLiteral("C:\\Cartoes\\jose.pdf"), QStringLiteral("jose.pdf"), Kind::Information, nullptr},
        {QString(), QString(), Kind::Information, "Cartão de Assinatura não anexado! Verifique."},
        {QStringLiteral("   "), QString(), Kind::Information, "Cartão de Assinatura não anexado! Verifique."},
        {QStringLiteral("../"), QString(), Kind::Error, "Erro ao Abrir o Cartão de Assinatura!"},
        {QStringLiteral(".."), QString(), Kind::Error, "Erro ao Abrir o Cartão de Assinatura!"},
        {QStringLiteral("ligado.pdf"), QString(), Kind::Error, "Erro ao Abrir o Cartão de Assinatura!"},
    };
    // The length 15 covers the text without its terminating zero, so the comparison with the file
    // is exact.
    const QByteArray bytes("%PDF-1.4 cartao", 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome.toStdString());
        ScriptedMessages::Guard messages;
        opened.clear();
        // The row is changed before the form is built and prepared, so the form reads this name.
        // The bytes are present in all cases, so a refusal can come from the name alone.
        Query(db())
            .sql(QStringLiteral("UPDATE zelta_pec.pecuarista_assinatura SET cartao_assinatura_nome = :n, "
                                "cartao_assinatura_arquivo = :a WHERE id_pecuarista_assinatura = 70"))
            .bind(QStringLiteral("n"), c.nome.isNull() ? QVariant() : QVariant(c.nome))
            .bind(QStringLiteral("a"), bytes)
            .exec();
        form = std::make_unique<TF_RecebimentoConferenciaDocumentacao>();
        ASSERT_TRUE(form->PrepararConferencia(kOrdem));
        mostrar();
        QTest::mouseClick(form->B_VisualizarCartao, Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(messages->shown.size(), 1);
            EXPECT_EQ(messages->shown[0].kind, c.kind);
            EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(c.message));
            EXPECT_TRUE(opened.isEmpty());
        } else {
            EXPECT_TRUE(messages->shown.isEmpty());
            ASSERT_EQ(opened.size(), 1);
            // The path must lie directly in the folder, whatever directories the stored name
            // contained.
            EXPECT_EQ(opened[0], QDir(pasta).filePath(c.arquivo));
            QFile file(opened[0]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
        }
        form->close();
    }
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(QStringLiteral("alvo.pdf"))));
    EXPECT_TRUE(pasta.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    // The opener in place captures local variables by reference, so it must not outlast this test.
    setAbridorCartao(std::move(previous));
}

// --- the detail's entry -----------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, DetailEntryAnswersAndReleasesTheDialog) {
    ScriptedMessages::Guard messages;
    // Puts the default entries back, in case they were replaced before, so the real dialog is
    // exercised.
    restaurarDialogosDetalhe();
    auto& entrada = dialogosDetalhe().conferenciaDocumentacao;
    ASSERT_TRUE(entrada);
    TF_RecebimentoGadoDetalhe detalhe;
    // Counts the dialogs that still exist, hidden ones included. The form of the fixture is among
    // them, so the results are compared with an earlier count and not with zero.
    auto conferencias = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TF_RecebimentoConferenciaDocumentacao*>(w) != nullptr;
        return n;
    };
    const int antes = conferencias();
    // The answer is whether the receiving may start, not whether a dialog appeared: true for 501,
    // which demands no check, and false for 502, which lacks a current card.
    EXPECT_TRUE(entrada(detalhe, kOrdemLivre));
    EXPECT_FALSE(entrada(detalhe, kOrdemSemCartao));
    EXPECT_EQ(conferencias(), antes);

    // Shown: cancelled by the clerk.
    test::whenModal([](QWidget* modal) {
        // Scheduled before the entry is called, because that call does not return until the dialog
        // has closed.
        auto* dialog = qobject_cast<TF_RecebimentoConferenciaDocumentacao*>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->B_Cancelar, Qt::LeftButton);
    });
    EXPECT_FALSE(entrada(detalhe, kOrdem));
    EXPECT_EQ(conferencias(), antes);
}

// --- the login --------------------------------------------------------------------------

TEST_P(ConferenciaDocumentacaoTest, LoginCheckRefusesEverythingButTheRightPair) {
    const QString senha = QStringLiteral("Boi-Gordo 2026");
    const QString login = criarLogin(senha);
    // On a server that trusts logins, the right password cannot be told from a wrong one. The
    // accepted rows are then expected to be refused, and the test ends as skipped.
    const bool confia = servidorConfiaEm(login);
    struct Case {
        QString usuario;
        QString senha;
        bool aceito;
    };
    // The password is compared exactly: other case, another last digit or a trailing space are
    // refused. The user name is forgiving: surrounding blanks and upper case still match. A name
    // with a quote and a statement in it must simply count as an unknown user.
    QList<Case> cases = {
        {login, senha.toLower(), false},
        {login, QStringLiteral("Boi-Gordo 2027"), false},
        {login, QString(), false},
        {login, senha + QLatin1Char(' '), false},
        {QStringLiteral("ninguem_%1").arg(QCoreApplication::applicationPid()), senha, false},
        {login + QStringLiteral("'; DROP TABLE dual; --"), senha, false},
        {QString(), senha, false},
        {QStringLiteral("  ") + login.toUpper() + QStringLiteral(" "), senha, true},
        {login, senha, true},
    };
    if (postgres()) {
        // The server's own rules: a role that may not log in, an expired one, and the
        // trusted superuser, whatever password is typed.
        const QString semLogin = criarLogin(senha);
        // The password of this role is right, so the refusal must come from the server's rule; the
        // same holds for the expired role below.
        exec(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(semLogin));
        const QString expirado = criarLogin(senha);
        exec(QStringLiteral("ALTER ROLE %1 VALID UNTIL '2000-01-01'").arg(expirado));
        cases << Case{semLogin, senha, false} << Case{expirado, senha, false}
              << Case{QStringLiteral("postgres"), senha, false}
              << Case{QStringLiteral("postgres"), QString(), false};
    }
    for (const Case& c : cases) {
        // The trace shows the length of the password and not its text.
        SCOPED_TRACE(
            QString(c.usuario + QStringLiteral(" / ") + QString::number(c.senha.size())).toStdString());
        // Opening a connection is no proof here, so even the right pair has to be turned down.
        if (c.aceito && confia) {
            // A server that trusts every login can prove no password.
            EXPECT_FALSE(VerificarLogin(db(), c.usuario, c.senha));
            continue;
        }
        EXPECT_EQ(VerificarLogin(db(), c.usuario, c.senha), c.aceito);
        // Checked after each attempt, refused or accepted, so a leak points to the row that caused
        // it.
        EXPECT_FALSE(trialConnectionsLeft());
    }
    if (postgres()) {
        // Every trial connection was closed on the server too.
        EXPECT_TRUE(waitFor([&] {
            return scalar(
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename LIKE 'conf_%1_%'")
                           .arg(QCoreApplication::applicationPid()))
                       .toInt() == 0;
        }));
    }
    if (confia)
        GTEST_SKIP() << "this PostgreSQL server trusts every login: only refusals could be checked";
}

// One real login through both dialogs, as the clerk and the authorizer use them.
TEST_P(ConferenciaDocumentacaoTest, SecondLoginAuthorizesTheCheckThroughTheDialogs) {
    const QString senha = QStringLiteral("Senha-Forte 9");
    const QString login = criarLogin(senha);
    // Decided before the message handler and standard error are redirected, so a skip leaves both
    // untouched.
    if (servidorConfiaEm(login))
        GTEST_SKIP() << "this PostgreSQL server trusts every login: no password can be verified";
    ScriptedMessages::Guard messages;
    QStringList logs;
    // Installing a null handler returns the one in force, which is kept for the end of the login.
    QtMessageHandler previousHandler = qInstallMessageHandler(nullptr);
    // A Qt message handler is a plain function pointer, so its lambda cannot capture anything. The
    // static pointer is its way to the list of this test.
    static QStringList* logSink = nullptr;
    logSink = &logs;
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { *logSink << text; });
    // Standard error goes to a file while the login runs.
    fflush(stderr);
    QTemporaryFile errFile;
    ASSERT_TRUE(errFile.open());
    // Keeps a second descriptor on the original standard error, since the next call makes
    // descriptor 2 refer to the file. Redirecting the descriptor also reaches code that writes
    // there without going through Qt.
    const int savedErr = dup(STDERR_FILENO);
    dup2(errFile.handle(), STDERR_FILENO);

    int loginsSeen = 0;
    QString usuarioMostrado;
    bool focoNaSenha = false;
    // Runs inside the modal loop of the check dialog and plays the clerk. Each wait for the focus
    // matters, because the dialog may have been shown without being active yet.
    std::function<void(QWidget*)> conferir = [&](QWidget* modal) {
        auto* dialog = qobject_cast<TF_RecebimentoConferenciaDocumentacao*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == dialog->DBEditNome; }));
        typeIntoFocus(QStringLiteral("Pedro Alves"));
        keyToFocus(Qt::Key_Tab);
        keyToFocus(Qt::Key_Home);
        typeIntoFocus(QString::fromLatin1(kCpfValido));
        // The login: a wrong password first, then the right one.
        test::whenModalOtherThan(dialog, [&, dialog](QWidget* loginModal) {
            // This step must be scheduled before the click on B_Confirmar: the click opens the
            // login and does not return until that has closed.
            auto* login1 = qobject_cast<TF_LoginOrdemCompra*>(loginModal);
            ASSERT_NE(login1, nullptr);
            ++loginsSeen;
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == login1->EditSenha; }));
            usuarioMostrado = login1->EditUsuario->text();
            focoNaSenha = true;
            QTest::mouseClick(login1->EditUsuario, Qt::LeftButton);
            // The field already holds the connected user; selecting everything makes the typed
            // login replace it.
            keyToFocus(Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(login);
            keyToFocus(Qt::Key_Tab);
            typeIntoFocus(senha.toLower());
            keyToFocus(Qt::Key_Return);
            // After the wrong password the same dialog stays open, with the password emptied and
            // focused. The right one can therefore be typed straight away, and the dialog is
            // counted once although two attempts were made.
            EXPECT_TRUE(login1->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), login1->EditSenha);
            EXPECT_TRUE(login1->EditSenha->text().isEmpty());
            typeIntoFocus(senha);
            keyToFocus(Qt::Key_Return);
            Q_UNUSED(dialog);
        });
        QTest::mouseClick(dialog->B_Confirmar, Qt::LeftButton);
    };
    test::whenModal(conferir);
    // Prepares the check and runs the dialog modally. It returns after the steps scheduled above
    // have closed both windows.
    form->ConferirAssinatura(kOrdem);

    // Flushed before the descriptor is switched back, so that text still buffered goes to the file
    // and not to the original stream.
    fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    qInstallMessageHandler(previousHandler);

    EXPECT_EQ(loginsSeen, 1);
    EXPECT_TRUE(focoNaSenha);
    EXPECT_EQ(usuarioMostrado, UsuarioAtual());
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, Kind::Error);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Senha e usuário não combinam !"));
    EXPECT_TRUE(form->inserir_recebimento);
    // The stored user remains the connected one; the second login grants permission and leaves no
    // name in the row.
    EXPECT_EQ(count(QStringLiteral("usuario_conferencia = '%1'").arg(UsuarioAtual())), 1);
    EXPECT_EQ(count(QStringLiteral("upper(usuario_conferencia) = '%1'").arg(login.toUpper())), 0);
    EXPECT_FALSE(trialConnectionsLeft());

    // The password is nowhere: messages, logs, standard error, rows.
    const QString errText = QString::fromUtf8(errFile.readAll());
    // Covers both the right password and the rejected lower-case one, since a failed attempt could
    // be reported with what was typed.
    for (const QString& secret : {senha, senha.toLower()}) {
        for (const auto& shown : messages->shown)
            EXPECT_FALSE(shown.text.contains(secret));
        for (const QString& line : logs)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        EXPECT_FALSE(errText.contains(secret));
        EXPECT_EQ(
            count(QStringLiteral("responsavel_propriedade_nome LIKE '%Senha%' OR usuario_conferencia LIKE "
                                 "'%Senha%'")),
            0);
    }
}

// The first part needs no valid password and so runs on any server. The second proves a real login
// and is skipped where the server trusts everyone.
TEST_P(ConferenciaDocumentacaoTest, LoginDialogCaptionsKeysAndTheUsersId) {
    const QString senha = QStringLiteral("Outra-Senha 5");
    const QString login = criarLogin(senha);
    const bool confia = servidorConfiaEm(login);
    ScriptedMessages::Guard messages;
    {
        TF_LoginOrdemCompra dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login"));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
        EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Usuário"));
        EXPECT_EQ(dialog.Label3->text(), QStringLiteral("Senha"));
        EXPECT_EQ(dialog.B_OK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(dialog.B_Cancel->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(dialog.EditSenha->echoMode(), QLineEdit::Password);
        // Esc cancels: no login, nothing shown.
        test::whenModal([](QWidget*) {
            // The keys go to whichever field has the focus. Starting on the password, as the later
            // steps confirm, the text typed must be gone after Esc.
            ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
            typeIntoFocus(QStringLiteral("qualquer"));
            keyToFocus(Qt::Key_Escape);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.conectou);
        EXPECT_TRUE(dialog.EditSenha->text().isEmpty());
        EXPECT_TRUE(messages->shown.isEmpty());
    }
    if (confia)
        GTEST_SKIP() << "this PostgreSQL server trusts every login: no password can be verified";
    TF_LoginOrdemCompra dialog;
    test::whenModal([&](QWidget* modal) {
        auto* d = qobject_cast<TF_LoginOrdemCompra*>(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == d->EditSenha; }));
        // The focus starts on the password with the user filled in, so one step back reaches the
        // user field.
        keyToFocus(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), d->EditUsuario);
        keyToFocus(Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(login);
        keyToFocus(Qt::Key_Tab);
        typeIntoFocus(senha);
        // The keypad Enter, where the other login test uses Return; both must accept the dialog.
        keyToFocus(Qt::Key_Enter);
    });
    dialog.exec();
    EXPECT_TRUE(dialog.conectou);
    // The name keeps the spelling that was typed, while all_users is searched in upper case; hence
    // the toUpper in the comparison of the code.
    EXPECT_EQ(dialog.current_user, login);
    EXPECT_EQ(
        dialog.codigo_user,
        scalar(QStringLiteral("SELECT user_id FROM all_users WHERE username = '%1'").arg(login.toUpper()))
            .toInt());
    // Without this line the comparison above could pass with no user found at all, because a
    // missing row also converts to 0. Zero is the answer for an unknown user, as the next line
    // checks.
    EXPECT_NE(dialog.codigo_user, 0);
    EXPECT_EQ(CodigoUsuario(QStringLiteral("ninguem")), 0);
    EXPECT_TRUE(messages->shown.isEmpty());
}

// Tests written with TEST_P need an instantiation that supplies their parameters; this line does
// that for the whole fixture and must name its class.
ZELTA_DB_TEST_SUITE(ConferenciaDocumentacaoTest);

} // namespace
