// Two workstations on one database close the same order's receiving.  Each has the list
// and the order detail open on its own connection, both showing "&Fechar"; the first close
// goes through, the second is refused in plain words, and the order is closed once: one
// closing date and user, one request to the maker's API, one webhook post, one log row each.
#include "../framework/ModalDriver.h"
#include "../integration/IntegrationFixture.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Guard.h"
#include "host/ErrorDialog.h"
#include "integration/Conexao.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

// Drives two sets of screens in one process, each on its own connection to one database, and
// closes the same order from both. The library connection and the current-screen pointers are
// shared by the whole process, so vez() has to switch them before a workstation acts. abrir()
// makes that switch itself and loads a workstation's list and detail. Two stub servers record what
// is sent out, so the test can compare rows, requests and log entries after both attempts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace zelta;
using zelta::stub::IntegrationStub;
using zelta::stub::StubAnswer;

namespace zelta::test {
namespace {

// The button's caption shows whether a screen believes the order is open: "&Fechar" before a
// close, "&Reabrir" after it.
const QString fechar = QStringLiteral("&Fechar");
const QString reabrir = QStringLiteral("&Reabrir");

/// One workstation: its own connection to the shared database, its list and order detail.
struct Estacao {
    // Set for B only. A borrows the test's connection, so it has no name of its own to remove.
    QString conexao;
    QSqlDatabase db;
    std::unique_ptr<TF_RecebimentoGado> lista;
    // Not owned here: abrir() takes it from the list, and it is null until then.
    TF_RecebimentoGadoDetalhe* detalhe = nullptr;
};

class FaultsFechamentoConcorrenteTest : public IntegrationTest {
protected:
    // A second server beside the fixture's `stub`, so that API requests and webhook posts are
    // counted apart.
    IntegrationStub apiStub;
    Estacao a, b;

    void SetUp() override {
        IntegrationTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it must be
        // checked before the first insert.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Started first because its base URL is stored in the API row further down.
        ASSERT_TRUE(apiStub.start());
        exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, cgc)"
                            " VALUES (1, 'Frigorífico Zelta', '12.345.678/0001-90')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra,"
                            " pesagem_recebimento) VALUES (1, 0, 1)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa,"
                            " exibicao_assessor_recebimento) VALUES (1, 'R')"));
        exec(QStringLiteral("INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados,"
                            " utiliza_ordem_recebimento) VALUES (0, 0)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
            " ativa, tipo_processo, utiliza_integ_api_corvanta, modo_operacao_integracao)"
            " VALUES (1, 1, 'Bovinos', 1, 'M', 1, 0)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj)"
                            " VALUES (20, 20, 'João Pecuarista', '123.456.789-00')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade,"
                            " descricao) VALUES (30, 20, 'Fazenda Boa Vista')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo,"
                            " codigo_material_recebimento) VALUES (1, 'Boi', 'M', 5001)"));
        // Dates follow today's so the test does not age. abrir() sets no date on the list, so the
        // order must fall on the day the list shows by itself, tomorrow, or locate() fails.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa,"
                " id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario,"
                " id_propriedade_rural, id_ordem_compra_integracao)"
                " VALUES (100, 1, 1, :c, :a, 'FE', 20, 30, 9100)"))
            .bind(QStringLiteral("c"), QDate::currentDate().addDays(-5))
            .bind(QStringLiteral("a"), QDate::currentDate().addDays(1))
            .exec();
        // data_fechamento is left out: it stays null until a close writes it.
        Query(db())
            .sql(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado,"
                                " id_ordem_compra_gado, id_propriedade_rural, id_entidade_proprietario,"
                                " data_emissao) VALUES (1001, 100, 30, 20, :d)"))
            .bind(QStringLiteral("d"), QDate::currentDate())
            .exec();
        // Nine head here and nine on the producer's invoice item below, with 9000 on both the
        // invoice and its item, so quantities and totals agree.
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado,"
                            " id_recebimento_gado, id_especie_gado, quantidade) VALUES (10010, 1001, 1, 9)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor,"
                            " id_ordem_compra_gado, id_entidade, id_propriedade_rural,"
                            " codigo_natureza_operacao, modelo_documento_fiscal,"
                            " numero_nota_fiscal_produtor, data_emissao, valor_total)"
                            " VALUES (800, 100, 20, 30, 1901, 4, 800, '2026-12-14', 9000)"));
        exec(QStringLiteral("INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor,"
                            " id_nota_fiscal_produtor, id_especie_gado, quantidade, valor)"
                            " VALUES (900, 800, 1, 9, 9000)"));
        // The resource ids registered here, 30 and 50, are the ones the test looks for in the log
        // rows.
        api(3, QStringLiteral("CORVANTAAPI"), apiStub.baseUrl());
        recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
        webhookConfigurado();
        // The .invalid domain never resolves, so no real host can be reached through this address.
        api(5, QStringLiteral("PROTHEUS"), QStringLiteral("http://protheus.invalid:8080"));
        recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
                QStringLiteral("zelta_mat.pkg_integracao_protheus.recebimento_animais"));
        stub.setDefaultAnswer(StubAnswer::ok());
        apiStub.setDefaultAnswer(StubAnswer::ok());

        // Workstation A works on the test's connection, B on a connection of its own.
        a.db = db();
        // Qt keys connections by name across the process, so the suffix keeps B's apart from A's.
        b.conexao = db().connectionName() + QStringLiteral("_b");
        b.db = erp::open(b.conexao, database().location());
        ASSERT_TRUE(b.db.isOpen());
    }

    void TearDown() override {
        // The library may still hold B's connection, so it goes back to the test's before B's is
        // removed. The pointer can be null when SetUp stopped early.
        if (DataModule_Library)
            DataModule_Library->adopt(db());
        // These point at screens destroyed just below, so they are cleared first.
        F_RecebimentoGado = nullptr;
        F_RecebimentoGadoDetalhe = nullptr;
        b.lista.reset();
        a.lista.reset();
        // Invalid when SetUp ended before B was opened. The lists are already gone, so their
        // datasets no longer use the connection.
        if (b.db.isValid()) {
            b.db.close();
            // removeDatabase() expects no live handle on the connection, so this copy is dropped
            // first.
            b.db = QSqlDatabase();
            QSqlDatabase::removeDatabase(b.conexao);
        }
        apiStub.close();
        IntegrationTest::TearDown();
    }

    /// The workstation's turn: its connection is the library's, its screens the current ones.
    void vez(Estacao& e) {
        DataModule_Library->adopt(e.db);
        // On the call from abrir() there is no list yet, and the screen pointers keep what they
        // held.
        if (e.lista) {
            F_RecebimentoGado = e.lista.get();
            F_RecebimentoGadoDetalhe = e.detalhe;
        }
    }

    /// The list on tomorrow's orders at order 100, and "&Detalhe" shown on it.
    void abrir(Estacao& e) {
        vez(e);
        e.lista = std::make_unique<TF_RecebimentoGado>();
        e.lista->show();
        QCoreApplication::processEvents();
        // Moves the list to the order before the detail is attached, because the detail works on
        // the list's current row.
        ASSERT_TRUE(e.lista->MainTable->locate(QStringLiteral("Número Ordem Compra"), 100.0));
        e.detalhe = e.lista->detalhe();
        ASSERT_NE(e.detalhe, nullptr);
        // Both screens share one dataset, which must be set before show().
        e.detalhe->MainTable = e.lista->MainTable;
        e.detalhe->show();
        QCoreApplication::processEvents();
        F_RecebimentoGadoDetalhe = e.detalhe;
    }

    // Holds message boxes only; the error dialog's text is collected separately from its memo.
    QStringList mostrados() const {
        QStringList list;
        for (const auto& m : (*messagesGuard)->shown)
            list << m.text;
        return list;
    }

    int contar(const QString& sql) { return scalar(sql).toInt(); }
};

TEST_P(FaultsFechamentoConcorrenteTest, BothWorkstationsCloseTheOrderOneClosesTheOtherIsRefused) {
    abrir(a);
    // An ASSERT inside abrir() leaves only abrir(), so the test has to stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    // B loads before A closes, which makes its screen out of date when its turn comes.
    abrir(b);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(a.detalhe->B_FecharRecebimento->text(), fechar);
    EXPECT_EQ(b.detalhe->B_FecharRecebimento->text(), fechar);

    // The error dialog, as the host installs it: what it shows is read from its memo.
    TF_Erro::install();
    QStringList dialogo;
    QStringList tecnico;

    // A closes.
    vez(a);
    (*messagesGuard)->answers = {Messages::Answer::Yes};
    // The queued Yes answers the confirmation within this click.
    QTest::mouseClick(a.detalhe->B_FecharRecebimento, Qt::LeftButton);
    EXPECT_EQ(a.detalhe->B_FecharRecebimento->text(), reabrir);
    EXPECT_EQ(mostrados(), QStringList{QStringLiteral("Confirma o Fechamento do Recebimento Gado?")});
    const QVariant usuario =
        scalar(QStringLiteral("SELECT usuario_fechamento FROM zelta_pec.ordem_compra_gado"));
    const QVariant data = scalar(QStringLiteral("SELECT data_fechamento FROM zelta_pec.recebimento_gado"));
    // Without this, two null dates would compare equal at the end and prove nothing.
    ASSERT_FALSE(data.isNull());

    // B still shows the order open and closes it too: refused in plain words.
    (*messagesGuard)->shown.clear();
    vez(b);
    // vez() switches the connection without refreshing the screen, so B still offers the close.
    EXPECT_EQ(b.detalhe->B_FecharRecebimento->text(), fechar);
    // Registered before the click because the dialog holds the click in its own modal loop until
    // SpeedButton1 ends it.
    whenModal([&](QWidget* modal) {
        ASSERT_EQ(modal, F_Erro);
        dialogo << F_Erro->Memo1->toPlainText();
        tecnico << F_Erro->sMensagemTecnica;
        F_Erro->SpeedButton1->click();
    });
    (*messagesGuard)->answers = {Messages::Answer::Yes};
    QTest::mouseClick(b.detalhe->B_FecharRecebimento, Qt::LeftButton);
    TF_Erro::uninstall();
    // The question alone is listed: B was asked first, and the refusal came through the error
    // dialog.
    EXPECT_EQ(mostrados(), QStringList{QStringLiteral("Confirma o Fechamento do Recebimento Gado?")});
    // Fatal, since dialogo[0] would be out of range if no dialog had opened.
    ASSERT_EQ(dialogo.size(), 1);
    EXPECT_EQ(dialogo[0], QStringLiteral("O recebimento da ordem de compra 100 já está fechado!"));
    // B now shows what the database holds.
    EXPECT_EQ(b.detalhe->B_FecharRecebimento->text(), reabrir);

    // Closed once: A's closing stays, and every peer was told once.
    vez(a);
    // The order started as 'FE'. The queries need no WHERE because SetUp stores one order and one
    // receiving.
    EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado")).toString(),
              QStringLiteral("RE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT usuario_fechamento FROM zelta_pec.ordem_compra_gado")), usuario);
    EXPECT_EQ(scalar(QStringLiteral("SELECT data_fechamento FROM zelta_pec.recebimento_gado")), data);
    // Both counts cover the two attempts together, so B's refused close sent nothing.
    EXPECT_EQ(apiStub.requests().size(), 1);
    EXPECT_EQ(stub.requests().size(), 1);
    // Log writes can still be pending, so they are flushed before the rows are read.
    integration::TConexao::flushPendingLogWrites();
    QStringList linhas;
    for (const LogRow& row : logRows())
        linhas << QStringLiteral("%1|%2")
                      .arg(row["id_integracao_recurso"].toInt())
                      .arg(row["situacao"].toString());
    // Sorting as text gives "10|", "30|", "50|" whatever order the rows were written in.
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("10|Integração Concluida"), QStringLiteral("30|Executada"),
                                   QStringLiteral("50|Aguardando Protheus")}))
        << linhas.join(QLatin1Char('\n')).toStdString();
}

ZELTA_DB_TEST_SUITE(FaultsFechamentoConcorrenteTest);

} // namespace
} // namespace zelta::test
