// A truckload end to end, on the real screens as the clerk uses them: the receiving list on
// tomorrow's date, "&Detalhe" on the order, a new receiving through the documentation check
// and its second login, the entry with the order's defaults, plate and driver, the gross
// weight from the yard scale and the tare after unloading (the scale unplugged in between),
// the animals into pens, the save, the ticket, the producer invoice, "&Fechar" with the
// outside peers on loopback (down once, then back), "&Reabrir"; and a second order, of a
// line that weighs its animals by group, through the lot weighing.  After each step the
// rows the database holds are checked, and at the end what the peers received and the log.
#include "TruckloadScenario.h"

#include "../invoices/NotaFiscalFixture.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/NumericEdit.h"
#include "framework/TextPrint.h"
#include "integration/Conexao.h"
#include "integration/HttpClient.h"
#include "invoices/U_OrdemCompraDetalheNFP.h"
#include "invoices/U_OrdemCompraDetalheNFPItem.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/DialogosItem.h"
#include "receiving/Ticket.h"
#include "receiving/U_LoginOrdemCompra.h"
#include "receiving/U_RecebimentoConferenciaDocumentacao.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "scale/ConexaoBalanca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>

#include <optional>

using namespace zelta;
using namespace zelta::test::cenario;
using zelta::stub::IntegrationStub;

namespace zelta::test {
namespace {

// Decodes a narrow literal as UTF-8. The seed statements in planta() arrive as const char*, and
// field names such as "Número Ordem" must reach Qt with their accents intact to match.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The plant.  Company 1 (MS) weighs the truck inside the receiving and demands the vehicle;
// line 10 "Bovinos" counts heads into pens and reports to the maker's API; line 11 "Bovinos
// Lote" weighs its animals by group.  Order kOrdem (line 10) goes to a destination that
// demands the documentation check; order kOrdemLote (line 11) to one that does not.
constexpr int kOrdem = 2000001;
// planta() numbers an order's item as the order plus 40, so the two orders have items 2000041 and
// 2000042. Order numbers exactly 40 apart would not clash between the two tables, but items need
// distinct orders.
constexpr int kOrdemLote = 2000002;
// Kept different from kOrdem so that the checks on the request bodies can tell which of the two
// numbers was sent. The lot order has no separate number: planta() stores its own id in that
// column.
constexpr int kIntegracao = 777001; // the order's number at the maker's API
// This number and the next three are repeated as plain literals in the SQL of planta(). Changing
// one here without changing it there leaves the orders pointing at rows that do not exist.
constexpr int kFarmer = 2000100;
constexpr int kFazenda = 2000500;
constexpr int kTransportadora = 2000010;
constexpr int kMotorista = 2000020;
// The net weight follows as 32000 - 12000 = 20000. The results are also written out as literals in
// the row check ("32000|12000|20000") and in the ticket check ("32.000,00"), so all of them change
// together.
constexpr double kBruto = 32000;
constexpr double kTara = 12000;

// Fixture that builds the whole plant in SetUp() and leaves the scale unplugged and the list
// unopened; the test does both itself. The pointers are released by hand in TearDown(), because
// the order in which the screens, the scale and the environment go away matters.
class TruckloadScenarioTest : public IntegrationTest {
protected:
    // The slaughter date of both orders, one day after the database server's date. Purchases are
    // dated ten days before it, and the list is expected to open on it.
    QDate abate;
    IntegrationStub apiStub; // the maker's API; `stub` is the webhook receiver
    std::unique_ptr<PrivateTempFolder> temp;
    // The station name given here must equal the "estacao" column of the parametro_balanca row in
    // planta(), since that row is what ties the scale's port to this station.
    std::unique_ptr<ScopedEnv> estacao;
    std::unique_ptr<BalancaDoPatio> balanca;
    // Built by the test after the scale is plugged in, not in SetUp(). The helpers
    // escolherLinha(), escolherOrdem() and detalhe() dereference it, so they need it to exist.
    std::unique_ptr<TF_RecebimentoGado> lista;
    // Holds both the ticket printed from the screen and the reference ticket it is compared with.
    // The folder and its files go away with the fixture.
    QTemporaryDir pastaTicket;
    QString arquivoTicket;
    // Logins that were created as PostgreSQL roles. Roles belong to the whole server and not to
    // one database, so they would outlast the test's data if TearDown() did not drop them.
    QStringList rolesCriadas;
    // Empty unless the test replaced the authorizer; then it holds the previous one, which
    // TearDown() puts back. The optional tells "never replaced" apart from "replaced an empty
    // function".
    std::optional<AutorizadorConferencia> autorizadorAnterior;

    // Order matters here: the scale's device name, the API stub's address and the slaughter date
    // must all exist before planta() runs, because it writes them into rows.
    void SetUp() override {
        IntegrationTest::SetUp();
        // A skip or a fatal failure inside the base SetUp() returns from that function alone, so
        // it has to be asked for here. GoogleTest still calls TearDown() afterwards, which
        // therefore has to cope with pointers that were never filled.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The test types decimal commas ("4500,5", "20000,00"), so the Brazilian locale is set
        // before a screen is built. The default locale belongs to the whole process, and
        // TearDown() sets the C locale again for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        temp = std::make_unique<PrivateTempFolder>();
        estacao = std::make_unique<ScopedEnv>("ClientName", QByteArray("PATIO01"));
        // Creates the device name but plugs nothing in: the link appears when the test calls
        // ligar(). The name is already final, which is what planta() needs.
        balanca = std::make_unique<BalancaDoPatio>();
        ASSERT_TRUE(apiStub.start());
        // Taken from the server's clock and not from this machine's, so that a difference between
        // the two cannot move the date the list is compared with.
        abate = DataHoraServidor().date().addDays(1);
        arquivoTicket = pastaTicket.filePath(QStringLiteral("ticket.prn"));
        QStandardPaths::setTestModeEnabled(true);
        // The ticket check expects this same text, "file:" plus the path, in the print setup
        // window. The setting is stored outside the fixture, so TearDown() removes the key again.
        QSettings(QStringLiteral("Zelta"), QStringLiteral("recebimento"))
            .setValue(QStringLiteral("ticket/target"), QString(QStringLiteral("file:") + arquivoTicket));
        // Last, because its rows take the scale's device name, the stub's base URL and the
        // slaughter date from the members set above.
        planta();
    }

    // Runs after a failed or skipped SetUp() as well. Resetting an empty pointer does nothing, and
    // the list of roles is then empty.
    void TearDown() override {
        QSettings(QStringLiteral("Zelta"), QStringLiteral("recebimento"))
            .remove(QStringLiteral("ticket/target"));
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        // The stored function is moved out, which is fine because the fixture object is destroyed
        // right after this test and nobody reads the optional again.
        if (autorizadorAnterior)
            setAutorizadorConferencia(std::move(*autorizadorAnterior));
        // The list goes first, while the scale it reads, the station name and the rest of the
        // fixture still stand. Turning the order round would pull the device away under an open
        // screen.
        lista.reset();
        balanca.reset();
        estacao.reset();
        temp.reset();
        apiStub.close();
        // A role cannot be dropped by removing its tables, hence one statement for each name. On
        // an engine other than PostgreSQL criarLogin() adds no name and the loop does nothing.
        for (const QString& role : rolesCriadas)
            QSqlQuery(db()).exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
        QLocale::setDefault(QLocale::c());
        // The base class goes down last, the reverse of SetUp(), because the DROP ROLE statements
        // above still need its connection.
        IntegrationTest::TearDown();
    }

    // Seeds the rows in the order they refer to one another. Several values return in later
    // checks: the distances 20 and 100 add up to the 120 km of the receiving, species 1 carries
    // material 5001, which the webhook reports as the product code, and supplier 55 appears in
    // "55-José da Silva" on the documentation check.
    void planta() {
        for (
            const char* sql : {
                "INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento, "
                "codigo_pais_empresa, permite_pecuarista_nulo_oc) VALUES (0, 0, 55, 0)",
                "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, uf, cgc) VALUES (1, "
                "'Frigorífico Zelta', 'MS', '12.345.678/0001-90')",
                "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, "
                "pesagem_recebimento, "
                "informar_veiculo_ponto1, tipo_lote_abate, local_recebimento_animais, balanca, "
                "sequencial_grupo_icms, natureza_dentro_estado, natureza_fora_estado) VALUES (1, 0, 0, 1, "
                "'M', "
                "'Curral', 'TOLEDO', 10, 1101, 2101)",
                "INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                "exibicao_assessor_recebimento) VALUES (1, 'R')",
                "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                "tipo_processo, pesagem_item_recebimento, utiliza_integ_api_corvanta, "
                "modo_operacao_integracao) VALUES (10, 1, 'Bovinos', 1, 'M', 0, 1, 0)",
                "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                "tipo_processo, pesagem_item_recebimento, utiliza_integ_api_corvanta, "
                "modo_operacao_integracao) VALUES (11, 1, 'Bovinos Lote', 1, 'M', 1, 0, 0)",
                "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo, "
                "codigo_material_recebimento) VALUES (1, 'Boi', 'M', 1, 5001)",
                "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo, "
                "codigo_material_recebimento) VALUES (2, 'Vaca', 'F', 1, 5002)",
                // The farmer with his property 120 km away, his signature card and his documents.
                "INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) "
                "VALUES (1, 5, 'Pecuarista')",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa, cpf_cnpj) VALUES "
                "(2000100, 2000100, 'José da Silva', 1, '123.456.789-09')",
                "INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES "
                "(2000100, 1)",
                "INSERT INTO zelta_pec.pecuarista (id_pecuarista, id_entidade, cpf_cnpj, possui_cnpj, "
                "utiliza_cnpj_sefaz) VALUES (7, 2000100, '12345678909', 0, 0)",
                "INSERT INTO zelta_mat.fornecedor VALUES (55, 2000100, 'José da Silva', NULL)",
                "INSERT INTO zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, "
                "cartao_assinatura_nome) VALUES (70, 7, 'cartao.pdf')",
                "INSERT INTO zelta_mat.estado (uf, nome, codigo_regiao_uf, codigo_orgao_sefaz) VALUES ('MS', "
                "'Mato Grosso do Sul', 'CO', 50)",
                "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo "
                "Grande', "
                "'MS')",
                "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)",
                "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES (2000500, 2000100, 'Fazenda Boa Vista', '79000000')",
                "INSERT INTO zelta_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, "
                "tipo_estrada, distancia) VALUES (2000500, 1, 'T', 20)",
                "INSERT INTO zelta_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, "
                "tipo_estrada, distancia) VALUES (2000500, 1, 'A', 100)",
                // The slaughter destinations.
                "INSERT INTO zelta_pec.destino_abate (id_destino_abate, descricao, tipo_destino, "
                "exige_conferencia_assinatura, rebaixa_procedencia_lote_aut, prioridade, ativo) VALUES (1, "
                "'Exportação', 'P', 1, 0, 1, 1)",
                "INSERT INTO zelta_pec.destino_abate (id_destino_abate, descricao, tipo_destino, "
                "exige_conferencia_assinatura, rebaixa_procedencia_lote_aut, prioridade, ativo) VALUES (2, "
                "'Mercado Interno', 'P', 0, 0, 2, 1)",
                // The carrier, its driver and two registered trucks with their reception stamps.
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (2000600, "
                "2000600, 'Transportes Rápido', 1)",
                "INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES (2000010, 2000600, 'Transportes Rápido Ltda')",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (2000700, "
                "2000700, 'Pedro Motorista', 1)",
                "INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao) VALUES "
                "(2000020, 2000700, 'Pedro Motorista', 'A')",
                "INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao, visibilidade_compras) VALUES (1, "
                "'Truck', 1)",
                "INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (2000030, 'HQK 4B21', 'MS', 1, 'CR-0012', 'A')",
                "INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (2000031, 'OOB 1D33', 'MS', 1, 'CR-0013', 'A')",
                // The yard scale of station PATIO01: TOLEDO frames.
                "INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, "
                "'toledo', "
                "'t')",
                "INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
                "inicio_string, fim_string, posicoes_peso, tamanho_string, posicoes_estab, caracter_estab, "
                "utiliza_estabilizacao_balancao, quantidade_verificacao_peso, bits_segundos, bits_dados, "
                "bits_parada, paridade, controle_fluxo, mascara_string_peso) VALUES (1, 1, 'PATIO01', 2, 13, "
                "4, 6, 2, '0', 1, 3, 9600, 8, 1, 'Nenhum', 'Nenhum', '#,##0.000')",
                // The invoices' natures and taxation.
                "INSERT INTO zelta_mat.natureza_operacao (codigo_natureza_operacao, nome) VALUES (1101, "
                "'Compra')",
                "INSERT INTO zelta_mat.natureza_operacao (codigo_natureza_operacao, nome) VALUES (2101, "
                "'Compra "
                "fora')",
                "INSERT INTO zelta_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, "
                "codigo_tipo_tributacao) VALUES (1, 'Tributada', 1)",
                "INSERT INTO zelta_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, "
                "destino, codigo_natureza_operacao, codigo_situacao_tributaria) VALUES (1, 10, 'CO', 1101, "
                "1)",
            })
            exec(u8(sql));
        // The clerk may type lot weights.
        Query(db())
            .sql(QStringLiteral("INSERT INTO zelta_rh.funcionario (codigo_funcionario, nome, username, "
                                "permite_pesomanual_recebimento) VALUES (1, 'Balanceiro', :u, 1)"))
            .bind(QStringLiteral("u"), UsuarioAtual())
            .exec();
        // Stores the stable link path as the port and not the pseudo-terminal behind it. The
        // terminal may differ each time an indicator is plugged in; the link does not, so this row
        // stays right after the cable is pulled and put back.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                "id_parametro_balanca, id_balanca, comunicacao, porta) VALUES (1, 1, 1, 'S', :p)"))
            .bind(QStringLiteral("p"), balanca->dispositivo())
            .exec();
        for (const auto& [id, linha, destino, itens] :
             {std::tuple{kOrdem, 10, 1, 20}, std::tuple{kOrdemLote, 11, 2, 22}}) {
            Query(db())
                .sql(QStringLiteral(
                    "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                    "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                    "id_propriedade_rural, id_destino_abate, sequencial_transportadora, pesar_balanca, "
                    "peso_morto, id_ordem_compra_integracao) VALUES (:i, 1, :l, :dc, :da, 'FE', :f, :p, :d, "
                    ":t, "
                    ":pb, 0, :oi)"))
                .bind(QStringLiteral("i"), id)
                .bind(QStringLiteral("l"), linha)
                .bind(QStringLiteral("dc"), abate.addDays(-10))
                .bind(QStringLiteral("da"), abate)
                .bind(QStringLiteral("f"), kFarmer)
                .bind(QStringLiteral("p"), kFazenda)
                .bind(QStringLiteral("d"), destino)
                .bind(QStringLiteral("t"), kTransportadora)
                .bind(QStringLiteral("pb"), linha == 10 ? 1 : 0)
                .bind(QStringLiteral("oi"), linha == 10 ? kIntegracao : id)
                .exec();
            // One item of species 1 for each order, numbered 2000041 and 2000042, with 20 and 22
            // heads. The heads typed into the screens later add up to these same quantities.
            exec(QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                                "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, %3)")
                     .arg(id + 40)
                     .arg(id)
                     .arg(itens));
        }
        // The outside peers: the maker's API, the webhook receiver, the outside ERP's queue.
        api(3, QStringLiteral("CORVANTAAPI"), apiStub.baseUrl());
        // The first number is the resource id that opens the rows returned by log(), so this one
        // is found there as "30|...". The second ties it to the API registered just before under
        // 3.
        recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
        // The webhook's attempts appear in the log under resource 10, beside 30 for the maker's
        // API and 50 for the outside ERP.
        webhookConfigurado();
        // The .invalid domain is reserved and never resolves, so nothing can be reached there.
        // This peer is followed through its log row alone, which stays waiting.
        api(5, QStringLiteral("PROTHEUS"), QStringLiteral("http://protheus.invalid:8080"));
        recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
                QStringLiteral("zelta_mat.pkg_integracao_protheus.recebimento_animais"));
        exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    }

    // `shown` collects the messages that appeared and `answers` holds the replies for the coming
    // questions. Both last from one step to the next, so the test clears `shown` before each step
    // whose messages it wants to count.
    ScriptedMessages& msg() { return **messagesGuard; }

    // The texts in the order they appeared, without their captions. Comparing the whole list also
    // proves that no further message came, and the assertions print it to tell why a window stayed
    // open.
    QStringList mostrados() const {
        QStringList out;
        for (const auto& m : (*messagesGuard)->shown)
            out << m.text;
        return out;
    }

    /// One value of the database.
    QVariant valor(const QString& sql) { return scalar(sql); }
    // A null, or a text that is no number, comes back as 0, so a check against 0 cannot tell it
    // from a real zero. The checks for 0 in this test are on COUNT, which is never null.
    double numero(const QString& sql) { return scalar(sql).toDouble(); }

    /// Rows of a statement, each as "a|b|c"; numbers as plain numbers whatever the engine
    /// returns them as ("120", "4500.5").
    QStringList linhas(const QString& sql) {
        // The engines return the same column as different types, so the rows are compared as text
        // after every value went through the same conversion. The order is the statement's own,
        // and statements that return several rows need their ORDER BY.
        QStringList out;
        Query q(db());
        q.sql(sql).exec();
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.columnCount(); ++i) {
                const QVariant v = q.value(i);
                // Numbers of up to 15 digits (a 44-digit access key stays text).
                static const QRegularExpression numeroSimples(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]+)?$"));
                // "12000.000" becomes "12000" and "4500.50" becomes "4500.5". The test looks at
                // the text and not at the column's type, so a text column holding "007" would come
                // out as "7" too.
                const bool numerico = numeroSimples.match(v.toString()).hasMatch();
                // Fifteen significant digits print the longest whole number the pattern accepts
                // without an exponent. The result for a text that is no number is 0 and is not
                // used.
                const double n = v.toString().toDouble();
                // Null is asked first, because a null variant turns into an empty text and would
                // look like an empty column.
                campos << (v.isNull() ? QStringLiteral("null")
                           : numerico ? QString::number(n, 'g', 15)
                                      : v.toString());
            }
            out << campos.join(QLatin1Char('|'));
        }
        return out;
    }

    /// A login of a second person who authorizes the documentation check.
    QString criarLogin(const QString& senha) {
        // The process id keeps two runs on the same server from creating the same role at the same
        // time.
        const QString login = QStringLiteral("autoriza_%1").arg(QCoreApplication::applicationPid());
        erp::createUser(db(), login, senha);
        // The name is remembered for TearDown() just where the login is a server role.
        if (postgres())
            rolesCriadas << login;
        return login;
    }

    /// True when the server lets this login in without its password (a trusting pg_hba):
    /// then no password can be proved and the login is answered for the authorizer.
    bool servidorConfiaEm(const QString& login) {
        // On the other engine the question does not arise: false makes the test drive the second
        // login on its screen.
        if (!postgres())
            return false;
        const erp::Location where = database().location();
        bool aberto = false;
        {
            // A separate named connection, so that the fixture's own one is not touched. The
            // password is wrong on purpose: if open() succeeds all the same, the server asked for
            // none. A connection that fails for another reason also counts as "not trusting".
            QSqlDatabase probe =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("trust_probe"));
            probe.setHostName(where.pgHost);
            probe.setPort(where.pgPort);
            probe.setDatabaseName(where.pgDatabase);
            probe.setUserName(login);
            probe.setPassword(QStringLiteral("certamente-nao-e-a-senha"));
            aberto = probe.open();
            probe.close();
        }
        // Called after the inner block, where the last QSqlDatabase handle of this name has been
        // destroyed. Removing a connection while a handle still exists makes Qt warn that it is in
        // use.
        QSqlDatabase::removeDatabase(QStringLiteral("trust_probe"));
        return aberto;
    }

    /// The list's line chosen with the arrow keys on its combo.
    void escolherLinha(const QString& linha) {
        QComboBox* combo = lista->DBLookupComboBox1;
        ativar(lista.get());
        combo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // An ASSERT in a helper returns from the helper alone; the caller goes on. The failure is
        // still recorded for the test.
        ASSERT_EQ(QApplication::focusWidget(), combo);
        // findText() matches the whole text by default, so "Bovinos" does not stop at "Bovinos
        // Lote". A name that is not listed gives -1 and fails below.
        const int alvo = combo->findText(linha);
        ASSERT_GE(alvo, 0) << linha.toStdString();
        // One of the two loops does the work, depending on which side of the target the combo
        // stands; when it is already there neither runs. Key presses, unlike setCurrentIndex(),
        // also send the combo's signals for a choice made by the user.
        while (combo->currentIndex() < alvo)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > alvo)
            QTest::keyClick(combo, Qt::Key_Up);
        QCoreApplication::processEvents();
    }

    /// The order's row clicked on the list's grid.
    void escolherOrdem(int ordem) {
        // The search runs over the dataset, not over the screen, and the row number found is then
        // used as the grid's row. This needs the grid to show the records in the dataset's order.
        Dataset& dados = *lista->MainTable;
        const int coluna = dados.fieldIndex(u8("Número Ordem Compra"));
        int linha = -1;
        for (int row = 0; row < dados.recordCount(); ++row)
            if (dados.value(row, coluna).toInt() == ordem)
                linha = row;
        ASSERT_GE(linha, 0) << "order " << ordem << " is not listed";
        clicarLinha(lista->DBGrid1, linha);
        // The click must have moved the dataset's current record too, since what follows acts on
        // the current order and not on a row number.
        ASSERT_EQ(dados.fieldByName(u8("Número Ordem Compra")).asInteger(), ordem);
    }

    /// "&Detalhe" on the chosen order: `acao` runs while the detail is the modal window,
    /// then "&Sair" closes it.
    void detalhe(const std::function<void(TF_RecebimentoGadoDetalhe&)>& acao) {
        // The handler is set before the button is clicked, because the click does not return until
        // the detail is closed. For the same reason the references it captures stay valid while it
        // runs, and `viu` can be checked right after the click.
        bool viu = false;
        quandoModal<TF_RecebimentoGadoDetalhe>(
            [&](TF_RecebimentoGadoDetalhe& d) {
                acao(d);
                ativar(&d);
                d.B_Sair->click();
            },
            &viu);
        ASSERT_EQ(lista->B_Altera->text(), QStringLiteral("&Detalhe"));
        lista->B_Altera->click();
        ASSERT_TRUE(viu);
    }

    /// The documentation check of a new receiving as the clerk and the authorizer do it: the
    /// producer's legal representative typed, the check confirmed, the second login given.
    void conferir(TF_RecebimentoConferenciaDocumentacao& c, const QString& login, const QString& senha,
                  bool* logou) {
        // The order, supplier and card are read from the seed: supplier code 55 with the farmer's
        // name, and the card of signature row 70. They are EXPECTs, so a wrong text is reported
        // and the check is still carried through.
        EXPECT_EQ(c.DBEditOrdemCompra->text(), QString::number(kOrdem));
        EXPECT_EQ(c.DBEditFornecedor->text(), u8("55-José da Silva"));
        EXPECT_EQ(c.DBEditCartaoAssinatura->text(), QStringLiteral("cartao.pdf"));
        // The first focus is given from the event loop, so it is waited for. Typing before it
        // arrived would send the name to another widget.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == c.DBEditNome; }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pedro Alves"));
        tecla(&c, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.DBEditCPF);
        // Home puts the cursor at the first position of the field, so that the digits fill it from
        // the start.
        tecla(&c, Qt::Key_Home);
        // Eleven digits without punctuation, the last two being the check digits of a CPF. The
        // weighted sums are 295 and 347; times ten, modulo 11, they leave 2 and 5, the "25" at the
        // end.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52998224725"));
        // Set before "Confirmar" is clicked, since the login opens from there. Login and password
        // are copied into the handler because, when the authorizer was replaced, no login window
        // comes and the handler outlives this call; `logou` then stays false.
        quandoModal<TF_LoginOrdemCompra>(
            [&, login, senha](TF_LoginOrdemCompra& l) {
                ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == l.EditSenha; }));
                // The window starts on the password, so Backtab goes back to the user name. Ctrl+A
                // there makes the typed login replace a name that may already be filled in.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                ASSERT_EQ(QApplication::focusWidget(), l.EditUsuario);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), login);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), senha);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            logou);
        QTest::mouseClick(c.B_Confirmar, Qt::LeftButton);
    }

    /// The weight on the entry's display settled at `peso`.
    static bool assentou(TF_RecebimentoGadoDetalheRecebimento& e, double peso) {
        // Both conditions are needed: the number alone could match while the reading is still
        // marked unstable. The comparison is exact, which holds for whole weights such as 32000,
        // and the wait ends without success after 20 seconds.
        return waitFor([&] { return e.Numero() == peso && e.lblPesoBruto->property("estavel") == true; },
                       20000);
    }

    /// The entry's ticket printed to the installation's target, the print setup answered.
    QString imprimirTicket(TF_RecebimentoGadoDetalheRecebimento& e) {
        // Filled by the handler while the click below is still running. It stays empty when the
        // print window has no "destino" label, and the caller's comparison then fails.
        QString destino;
        // The entry is itself a modal window, so it has to be left out; otherwise the handler
        // would take it for the print setup and look for the Ok button there.
        zelta::test::whenModalOtherThan(&e, [&](QWidget* modal) {
            ASSERT_NE(modal, nullptr);
            if (auto* onde = modal->findChild<QLabel*>(QStringLiteral("destino")))
                destino = onde->text();
            auto* botoes = modal->findChild<QDialogButtonBox*>();
            ASSERT_NE(botoes, nullptr);
            botoes->button(QDialogButtonBox::Ok)->click();
        });
        e.SpeedButton8->click();
        return destino;
    }

    /// A function key of the lot weighing, then the text typed into the box it focused.
    static void campoLote(Qt::Key key, const QString& texto) {
        // The key goes to whatever has the focus, and the screen moves the focus to the box that
        // belongs to it. The focus is therefore read again before typing, and Ctrl+A replaces the
        // text left by the previous group.
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        QWidget* focado = QApplication::focusWidget();
        ASSERT_NE(focado, nullptr);
        QTest::keyClick(focado, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focado, texto);
    }

    /// One group weighed as the clerk does it: pen (F9), heads (F7), weight typed (F6,
    /// Manual), F5 confirms.
    static void pesarGrupo(TF_RecebimentoGadoDetalheRecebimentoPesagem& t, int curral, int cabecas,
                           const QString& peso) {
        // Clicked just when it is off. The box is still on for the second group, and a second
        // click would switch manual weights off again.
        if (!t.CheckBoxManual->isChecked())
            t.CheckBoxManual->click();
        campoLote(Qt::Key_F9, QString::number(curral));
        campoLote(Qt::Key_F7, QString::number(cabecas));
        campoLote(Qt::Key_F6, peso);
        // F5 comes after pen, heads and weight, as it confirms the three together as one group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCoreApplication::processEvents();
    }

    /// "METHOD path" of every request a stub got.
    static QStringList pedidos(const IntegrationStub& s) {
        // Keeps the order of arrival. Comparing the whole list proves that the expected request
        // came and that no other one did.
        QStringList out;
        for (const auto& r : s.requests())
            out << QString::fromUtf8(r.method + ' ' + r.path);
        return out;
    }

    /// "resource|identifier|key|situation|pending" of every log row, sorted.
    QStringList log() {
        // The rows are read as they are in the database, so the test calls flushPendingLogWrites()
        // first; otherwise a row still waiting to be written would be missing here.
        QStringList out;
        for (const LogRow& row : logRows())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(row["id_integracao_recurso"].toInt())
                       .arg(row["identificador"].toString(), row["chave"].toString(),
                            row["situacao"].toString())
                       .arg(row["resolve_integracao"].toInt());
        // Sorted so that the comparison does not depend on the order in which the rows come back.
        // The expected lists are sorted the same way before they are compared.
        out.sort();
        return out;
    }
};

/// A member of a JSON object by its name in any case (each engine names the columns its way).
QJsonValue membro(const QJsonObject& o, const QString& nome) {
    // A name that is missing gives a null value, which numeroJson() turns into 0 and toString()
    // into an empty text. The values expected in this test are neither, so a missing member fails
    // its check.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

/// A JSON value as a number, whether sent as a number or as text.
double numeroJson(const QJsonValue& v) {
    // One engine may deliver a column as 120 and another as "120"; both give 120 here. Null and
    // text that is no number give 0.
    return v.isDouble() ? v.toDouble() : v.toVariant().toString().toDouble();
}

// One long session, since each step needs the rows the previous one left. Handlers for the windows
// are set before the click that opens them and run inside it, so the code reads from the outside
// in while the clerk's steps go from the inside out. A flag checked after each click tells that
// the window did appear; an ASSERT inside a handler leaves just that handler.
TEST_P(TruckloadScenarioTest, ATruckloadFromTheListToTheClosedAndReopenedReceiving) {
    const QString senha = QStringLiteral("Autoriza-2026 x");
    const QString login = criarLogin(senha);
    // Asked after the login was created, because the probe tries to connect as exactly that user.
    const bool semSenha = servidorConfiaEm(login);
    if (semSenha) {
        // A server that trusts every login proves no password: the authorizer's login is
        // answered (the check itself is still driven on its screen).
        autorizadorAnterior = setAutorizadorConferencia([](QWidget*) { return true; });
    }
    ASSERT_TRUE(balanca->ligar(kBruto)); // the loaded truck on the deck

    // --- the list opens on tomorrow's date, on the session company's first line ------------
    lista = std::make_unique<TF_RecebimentoGado>();
    // show() is followed by the event loop, so that what the list does on opening has happened
    // before its date is read.
    lista->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(lista->AdrockDateTimeEdit1->text(), abate.toString(QStringLiteral("dd/MM/yyyy")));
    escolherLinha(QStringLiteral("Bovinos"));
    // The port comes from the seeded row of station PATIO01 and must be the link's name, the one
    // that outlives the indicator behind it.
    EXPECT_EQ(lista->parametroPeriferico.PortaComunicacao, balanca->dispositivo());
    escolherOrdem(kOrdem);

    detalhe([&](TF_RecebimentoGadoDetalhe& d) {
        EXPECT_EQ(d.idOrdemCompra(), kOrdem);
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        aba(d.PageControl1, d.TabSheet2);

        // --- add a receiving: the documentation check with a second login, then the entry ---
        bool conferiu = false;
        // Stays false on a server that trusts every login, because there the authorizer answers
        // without a window. The check after the click compares it with `semSenha` for that reason.
        bool logou = false;
        bool entrou = false;
        // Both handlers are set before the same click and poll side by side. Each one waits for
        // its own window class to be on top, so the entry's handler stays idle while the
        // documentation check or its login is open.
        quandoModal<TF_RecebimentoConferenciaDocumentacao>(
            [&](TF_RecebimentoConferenciaDocumentacao& c) { conferir(c, login, senha, &logou); }, &conferiu);
        quandoModal<TF_RecebimentoGadoDetalheRecebimento>(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                // Proves the order of the windows: the entry may come up after the documentation
                // check and not before it.
                ASSERT_TRUE(conferiu);
                Dataset& rec = e.recebimento();
                Dataset& pesagem = *e.detalhe().Q_Pesagem;
                // The order's defaults.
                EXPECT_EQ(rec.state(), Dataset::State::Insert);
                EXPECT_EQ(rec.fieldByName(u8("Número Ordem")).asInteger(), kOrdem);
                EXPECT_EQ(e.DBEditNomePecuarista->text(), u8("José da Silva"));
                EXPECT_EQ(e.DBEditNomePropriedade->text(), u8("Fazenda Boa Vista"));
                // The two stretches seeded for the property, 20 and 100, added up.
                EXPECT_EQ(rec.fieldByName(QStringLiteral("KM Recebimento")).asFloat(), 120);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Transportadora")).asInteger(), kTransportadora);
                // The issue date defaults to the order's slaughter date, which is tomorrow here,
                // and not to the server's present day.
                EXPECT_EQ(rec.fieldByName(u8("Data Emissão")).asDate(), abate);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Conferente")).asString(), UsuarioAtual());
                // The check has already linked its signature row while the receiving is still
                // being inserted. The row itself is read after the save.
                EXPECT_FALSE(rec.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA")).isNull());

                // --- the gross weight from the yard scale as the truck arrives ---------------
                EXPECT_EQ(e.PageControl1->currentWidget(), e.tbPesagem);
                ConexaoBalanca* conexao = e.conexaoBalanca();
                // Stops the handler here, because the lines below use the pointer without asking
                // again.
                ASSERT_NE(conexao, nullptr);
                // A retry every 50 ms lets the three attempts counted after the cable is pulled go
                // by quickly.
                conexao->setIntervaloNovaTentativa(50);
                // The weight must be stable before the button takes it; the label's text is
                // printed if it never settles.
                ASSERT_TRUE(assentou(e, kBruto)) << e.lblPesoBruto->text().toStdString();
                // The dates of both weights are the clerk's (the entry gives them no default):
                // typed digit by digit, section after section.
                QDateTime chegada = DataHoraServidor();
                // Drops the milliseconds, for example 14:03:27.418 to 14:03:27. They cannot be
                // typed into the fields, so the comparison with the record below would fail with
                // them.
                chegada.setTime(
                    QTime(chegada.time().hour(), chegada.time().minute(), chegada.time().second()));
                // Both fields get the same moment. The focus is set by hand, as digitar() would
                // clear a plain text field first and a date field is typed over section by
                // section.
                for (QDateTimeEdit* data : {e.AdrockDBDateTimeEdit2, e.AdrockDBDateTimeEdit3}) {
                    ativar(data);
                    data->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents();
                    ASSERT_EQ(QApplication::focusWidget(), data);
                    // Written in the field's own display format and then reduced to its digits: in
                    // a format such as dd/MM/yyyy, 05/03/2026 would be typed as 05032026. The
                    // field moves on to its next section when one is full.
                    QTest::keyClicks(QApplication::focusWidget(),
                                     chegada.toString(data->displayFormat())
                                         .remove(QRegularExpression(QStringLiteral("[^0-9]"))));
                    // Leaving the field brings the typed date into the record, which is what the
                    // two checks below read.
                    tecla(&e, Qt::Key_Tab);
                }
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Data Peso Bruto")).asDateTime(), chegada);
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Data Tara")).asDateTime(), chegada);
                // Takes the settled weight from the display into the record, together with the
                // name of the user who weighed.
                e.b_PesoBruto->click();
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Peso Bruto")).asFloat(), kBruto);
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Balanceiro")).asString(), UsuarioAtual());

                // --- the scale unplugged while it reads: told once, nothing lost ------------
                msg().shown.clear();
                // Removes both the simulator and the link, so the device name the connection uses
                // no longer exists.
                balanca->desligar();
                const QString ausente = u8("Porta de Comunicação parametrizada \"") + balanca->dispositivo() +
                                        u8("\" não existe ou está indisponível.");
                // State and message are waited for together, since the one may be seen before the
                // other.
                ASSERT_TRUE(waitFor(
                    [&] {
                        return conexao->estado() == EstadoConexaoBalanca::Ausente && !msg().shown.isEmpty();
                    },
                    20000));
                // At least three further attempts must fail before the messages are counted.
                // Without this wait, a message repeated on every attempt could go unnoticed.
                ASSERT_TRUE(waitFor([&] { return conexao->tentativas() >= 3; }, 20000));
                EXPECT_EQ(mostrados(), QStringList{ausente});
                EXPECT_EQ(msg().shown.value(0).caption, QStringLiteral(".:: Advertência ::."));
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(e.Numero(), kBruto); // kept while the scale is away
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Peso Bruto")).asFloat(), kBruto);

                // --- plugged in again: the empty truck after unloading gives the tare -------
                ASSERT_TRUE(balanca->ligar(kTara));
                // The display still shows 32000 from before, so settling at 12000 can come from
                // the new indicator alone. The connection is first waited for until it reads
                // again.
                ASSERT_TRUE(waitFor([&] { return conexao->lendo(); }, 20000));
                ASSERT_TRUE(assentou(e, kTara)) << e.lblPesoBruto->text().toStdString();
                EXPECT_EQ(mostrados(), QStringList{ausente}); // told once
                e.b_Tara->click();
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Tara")).asFloat(), kTara);
                // ZELTA_SCREENSHOT_DIR: the entry as the clerk sees it now, for a look.
                if (const QString pasta = qEnvironmentVariable("ZELTA_SCREENSHOT_DIR"); !pasta.isEmpty())
                    e.grab().save(pasta + QStringLiteral("/cenario-entrada-pesagem.png"));
                // 32000 - 12000 = 20000, worked out by the screen once both weights are there.
                EXPECT_EQ(pesagem.fieldByName(u8("Peso Líquido")).asFloat(), kBruto - kTara);
                // From here on the list of messages covers the plate, the state and the driver;
                // the scale's warning would otherwise fail the check for an empty list.
                msg().shown.clear();

                // --- plate and driver; the vehicle is checked ---------------------------------
                aba(e.PageControl1, e.tbTransporte);
                // Typed in small letters and without the space. The record must then hold "HQK
                // 4B21", the way the plate is registered, or the truck 2000030 and its stamp would
                // not be found.
                digitar(e.AdrockDBMaskEdit1, QStringLiteral("hqk4b21"));
                digitar(e.DBEdit9, QStringLiteral("ms"));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Placa")).asString(), QStringLiteral("HQK 4B21"));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).asInteger(), 2000030);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("CARIMBO_RECEPCAO")).asString(),
                          QStringLiteral("CR-0012"));
                // The driver is typed by his employee code, and the name beside it comes from the
                // seeded employee.
                digitar(e.edtMotorista, QString::number(kMotorista));
                EXPECT_EQ(e.edtNomeMotorista->text(), QStringLiteral("Pedro Motorista"));
                EXPECT_TRUE(msg().shown.isEmpty()) << mostrados().join(u'|').toStdString();

                // --- "Itens" saves the receiving with its weighing ----------------------------
                aba(e.PageControl1, e.tbItens);
                // The record was in Insert until now; Edit tells that changing the tab has saved
                // it. Fatal, because the number read next exists after a save alone.
                ASSERT_EQ(rec.state(), Dataset::State::Edit) << mostrados().join(u'|').toStdString();
                const int idRecebimento = rec.fieldByName(u8("Número Recebimento")).asInteger();
                // The plate is expected in the receiving and in its weighing. No order is filtered
                // for, so the single row also proves that nothing else was saved.
                EXPECT_EQ(
                    linhas(QStringLiteral(
                        "SELECT r.id_ordem_compra_gado, r.placa_caminhao, r.uf_placa, r.codigo_motorista, "
                        "r.km_recebimento, p.peso_bruto, p.tara, p.peso_liquido, p.placa_caminhao "
                        "FROM zelta_pec.recebimento_gado r JOIN zelta_pec.pesagem_gado p ON "
                        "p.id_pesagem_gado = r.id_pesagem_gado")),
                    QStringList{QStringLiteral("%1|HQK 4B21|MS|%2|120|32000|12000|20000|HQK 4B21")
                                    .arg(kOrdem)
                                    .arg(kMotorista)});
                // The name typed in the check and its acceptance, reached through the id that the
                // receiving holds.
                EXPECT_EQ(linhas(QStringLiteral(
                              "SELECT a.responsavel_propriedade_nome, a.documentacao_aceita FROM "
                              "zelta_pec.recebimento_gado_assinatura a JOIN zelta_pec.recebimento_gado r ON "
                              "r.id_recebimento_gado_assinatura = a.id_recebimento_gado_assinatura")),
                          QStringList{QStringLiteral("Pedro Alves|1")});

                // --- the animals by species into pens -----------------------------------------
                bool curral = false;
                quandoModal<TF_RecebimentoGadoDetalheRecebimentoDetalhe>(
                    [&](TF_RecebimentoGadoDetalheRecebimentoDetalhe& p) {
                        digitar(p.DBEdit1, QStringLiteral("1"));
                        EXPECT_EQ(p.DBEditEspecie->text(), QStringLiteral("Boi"));
                        digitar(p.DBEdit2, QStringLiteral("20"));
                        // Two pens, written at once.
                        p.SpeedButton4->click();
                        // Return goes from the pen to its heads and then confirms them; Insert
                        // starts the next row. The keys give pen 4 with 18 heads and pen 5 with 2,
                        // which together are the 20 typed above.
                        QTest::keyClicks(foco(&p), QStringLiteral("4"));
                        tecla(&p, Qt::Key_Return);
                        tecla(&p, Qt::Key_1);
                        tecla(&p, Qt::Key_8);
                        tecla(&p, Qt::Key_Return);
                        tecla(&p, Qt::Key_Insert);
                        QTest::keyClicks(foco(&p), QStringLiteral("5"));
                        tecla(&p, Qt::Key_Return);
                        tecla(&p, Qt::Key_2);
                        tecla(&p, Qt::Key_Return);
                        // Two replies for the questions asked on leaving. The rest is cleared
                        // after the click, so that a reply left over cannot answer a later
                        // question.
                        msg().answers = {Messages::Answer::Yes, Messages::Answer::Yes};
                        p.B_Sair->click();
                        msg().answers.clear();
                        EXPECT_FALSE(p.isVisible()) << mostrados().join(u'|').toStdString();
                    },
                    &curral);
                e.SpeedButton4->click();
                ASSERT_TRUE(curral);
                EXPECT_EQ(linhas(QStringLiteral("SELECT i.id_especie_gado, i.quantidade FROM "
                                                "zelta_pec.item_recebimento_gado i")),
                          QStringList{QStringLiteral("1|20")});
                EXPECT_EQ(linhas(QStringLiteral(
                              "SELECT c.numero_curral, c.quantidade FROM zelta_pec.lote_abate_curral "
                              "c ORDER BY c.numero_curral")),
                          (QStringList{QStringLiteral("4|18"), QStringLiteral("5|2")}));

                // --- the ticket, to the installation's file target ----------------------------
                EXPECT_EQ(imprimirTicket(e), QString(QStringLiteral("file:") + arquivoTicket));
                // Read back from disk after imprimirTicket() has returned, as the target is a file
                // and not a printer.
                QFile ticket(arquivoTicket);
                ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
                const QByteArray impresso = ticket.readAll();
                // ESC @ is the ESC/P command that resets the printer, so it has to come before the
                // text. The hexadecimal escape ends at the "@", which is no hexadecimal digit.
                EXPECT_TRUE(impresso.startsWith("\x1b@")) << "an ESC/P job";
                // The figures are looked for as they are printed, with a point for thousands and a
                // comma for decimals. They check the content itself, which the comparison with a
                // reference below does not do.
                for (const QByteArray& texto :
                     {QByteArray("HQK 4B21"), QByteArray("32.000,00"), QByteArray("12.000,00"),
                      QByteArray("20.000,00"), QByteArray::number(idRecebimento)})
                    EXPECT_TRUE(impresso.contains(texto)) << texto.constData();
                {
                    // Byte for byte the ticket of what the database holds for this receiving.
                    const QString esperado = pastaTicket.filePath(QStringLiteral("esperado.prn"));
                    // The handler accepts the print setup without a window, for this second job
                    // alone; the previous handler is put back right after it.
                    const TextPrintSetupHandler anterior =
                        installTextPrintSetup([](TextPrintSetup&) { return true; });
                    TextPrintJob job(TextPrintTarget::parse(QStringLiteral("file:") + esperado));
                    // Printed straight from the database by the weighing's code and the
                    // receiving's number. Equal bytes show that the screen printed the saved data
                    // of this very receiving.
                    receiving::ImprimirTicketRecebimento(
                        job,
                        receiving::CarregarTicketRecebimento(
                            rec.fieldByName(u8("Código Pesagem Gado")).value(), idRecebimento, false),
                        QString());
                    installTextPrintSetup(anterior);
                    QFile referencia(esperado);
                    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
                    EXPECT_EQ(impresso, referencia.readAll());
                }

                // --- the save ------------------------------------------------------------------
                e.B_Grava->click();
                // The window closes when the save went through; if it is still open, the messages
                // printed here tell why.
                EXPECT_FALSE(e.isVisible()) << mostrados().join(u'|').toStdString();
            },
            &entrou);
        d.SpeedButton5->click();
        ASSERT_TRUE(entrou);
        // The second login must have been used exactly when the server asks for passwords.
        EXPECT_EQ(logou, !semSenha);
        EXPECT_EQ(d.Q_Recebimento->recordCount(), 1);
        EXPECT_EQ(d.LabelTotalGeral->text(), QStringLiteral("20"));
    });
    // Counted over the whole table, so going through "Itens" and then saving must not have left a
    // second receiving.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado")), 1);
    // Read again from the database, because the number known to the entry's handler ended with it.
    // The single row counted above makes the query unambiguous; the second order's receiving does
    // not exist yet.
    const int idRecebimento =
        int(numero(QStringLiteral("SELECT id_recebimento_gado FROM zelta_pec.recebimento_gado")));

    // --- a second order, on the line that weighs by group: the lot weighing ----------------
    escolherLinha(QStringLiteral("Bovinos Lote"));
    escolherOrdem(kOrdemLote);
    detalhe([&](TF_RecebimentoGadoDetalhe& d) {
        aba(d.PageControl1, d.TabSheet2);
        bool entrou = false;
        quandoModal<TF_RecebimentoGadoDetalheRecebimento>(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                Dataset& rec = e.recebimento();
                // Not weighed on the truck scale: no weighing tab.
                EXPECT_EQ(e.PageControl1->currentWidget(), e.tbTransporte);
                // The other registered truck, typed without its space again; it must be found as
                // 2000031.
                digitar(e.AdrockDBMaskEdit1, QStringLiteral("oob1d33"));
                digitar(e.DBEdit9, QStringLiteral("ms"));
                digitar(e.edtMotorista, QString::number(kMotorista));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).asInteger(), 2000031);
                aba(e.PageControl1, e.tbItens);
                ASSERT_EQ(rec.state(), Dataset::State::Edit) << mostrados().join(u'|').toStdString();
                bool pesou = false;
                quandoModal<TF_RecebimentoGadoDetalheRecebimentoPesagem>(
                    [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
                        msg().shown.clear();
                        digitar(t.DBEdit1, QStringLiteral("1"));
                        // The comma is the decimal sign of the locale set in SetUp(); the database
                        // must hold 4500.5 for it.
                        pesarGrupo(t, 7, 10, QStringLiteral("4500,5"));
                        pesarGrupo(t, 8, 12, QStringLiteral("5100"));
                        EXPECT_TRUE(msg().shown.isEmpty()) << mostrados().join(u'|').toStdString();
                        EXPECT_EQ(t.Q_Pesagem->recordCount(), 2);
                        t.B_Grava->click();
                        EXPECT_FALSE(t.isVisible()) << mostrados().join(u'|').toStdString();
                    },
                    &pesou);
                e.SpeedButton4->click();
                ASSERT_TRUE(pesou);
                e.B_Grava->click();
                EXPECT_FALSE(e.isVisible()) << mostrados().join(u'|').toStdString();
            },
            &entrou);
        d.SpeedButton5->click(); // its destination demands no documentation check
        ASSERT_TRUE(entrou);
        // The heads of the two groups, 10 + 12.
        EXPECT_EQ(d.LabelTotalGeral->text(), QStringLiteral("22"));
    });
    // Shared ending of the two queries below. The table they select from must be called x and
    // carry the item's id, through which the item, the receiving and at last the order are
    // reached.
    const QString doLote =
        QStringLiteral(" JOIN zelta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = "
                       "x.id_item_recebimento_gado JOIN zelta_pec.recebimento_gado r ON "
                       "r.id_recebimento_gado = i.id_recebimento_gado WHERE "
                       "r.id_ordem_compra_gado = %1")
            .arg(kOrdemLote);
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT x.id_especie_gado, x.quantidade FROM zelta_pec.item_recebimento_gado x "
                              "JOIN zelta_pec.recebimento_gado r ON r.id_recebimento_gado = "
                              "x.id_recebimento_gado WHERE r.id_ordem_compra_gado = %1")
                   .arg(kOrdemLote)),
        QStringList{QStringLiteral("1|22")});
    // The last column is 1 because both weights were typed with the Manual box on.
    EXPECT_EQ(linhas(QStringLiteral("SELECT x.numero_curral, x.quantidade, x.peso, x.manual FROM "
                                    "zelta_pec.lote_abate_pesagem x") +
                     doLote + QStringLiteral(" ORDER BY x.numero_curral")),
              (QStringList{QStringLiteral("7|10|4500.5|1"), QStringLiteral("8|12|5100|1")}));
    // Nobody typed these pens in a window of their own: the rows come from the pens and heads
    // given with each group's weight.
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT x.numero_curral, x.quantidade FROM zelta_pec.lote_abate_curral x") +
               doLote + QStringLiteral(" ORDER BY x.numero_curral")),
        (QStringList{QStringLiteral("7|10"), QStringLiteral("8|12")}));

    // --- the producer invoice of the first order, with a valid NF-e key and its item -------
    escolherLinha(QStringLiteral("Bovinos"));
    escolherOrdem(kOrdem);
    // Filled inside the invoice window and compared later with the database row, the API's body
    // and the webhook's body.
    QString chaveNfe; // of the invoice's emission date
    detalhe([&](TF_RecebimentoGadoDetalhe& d) {
        aba(d.PageControl1, d.TabSheet3);
        bool notaViu = false;
        quandoModal<TF_OrdemCompraDetalheNFP>(
            [&](TF_OrdemCompraDetalheNFP& f) {
                msg().shown.clear();
                f.DBLookupComboBoxModelo->setFocus(Qt::TabFocusReason);
                // The model is chosen by its position, two steps down the list. The species shown
                // right after confirms that the entry reached is the NF-e.
                while (f.DBLookupComboBoxModelo->currentIndex() < 2)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                EXPECT_EQ(f.DBComboBoxEspecie->currentText(), QStringLiteral("NFe"));
                // Built to agree with the invoice: 50 is the state's code in the seed, the
                // farmer's eleven digits are filled with zeros to fourteen, and series 1 and
                // number 123 are typed below. The key carries the year and month of issue, hence
                // the date from the open record.
                chaveNfe = chave(50, f.Q_NotaFiscal->fieldByName(u8("Data Emissão")).asDate(),
                                 QStringLiteral("00012345678909"), 1, 123);
                // An NF-e asks for its key: the focus goes there.
                ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == f.DBEditChaveAcesso; }));
                tecla(&f, Qt::Key_Home);
                QTest::keyClicks(QApplication::focusWidget(), chaveNfe);
                tecla(&f, Qt::Key_Tab);
                EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), chaveNfe);
                digitar(f.DBEditNumero, QStringLiteral("123"));
                digitar(f.DBEditSerie, QStringLiteral("1"));
                digitar(f.DBEditValorTotal, QStringLiteral("20000,00"));
                bool itemViu = false;
                // Set before the item button is clicked. The item repeats the invoice's total of
                // 20000, and 12 per cent of it gives the 2400 of ICMS expected in the row below.
                quandoModal<TF_OrdemCompraDetalheNFPItem>(
                    [&](TF_OrdemCompraDetalheNFPItem& item) {
                        digitar(item.DBEditCodigo, QStringLiteral("1"));
                        digitar(item.DBEditQuantidade, QStringLiteral("20"));
                        digitar(item.DBEditAliquotaICMS, QStringLiteral("12"));
                        digitar(item.DBEditValorTotal, QStringLiteral("20000,00"));
                        item.B_Grava->click();
                        EXPECT_FALSE(item.isVisible()) << mostrados().join(u'|').toStdString();
                    },
                    &itemViu);
                aba(f.PageControl1, f.TabSheetItens);
                f.SpeedButtonIncluiItem->click();
                ASSERT_TRUE(itemViu) << mostrados().join(u'|').toStdString();
                // The item window has just closed, so the invoice is made the active window again
                // before its save.
                ativar(&f);
                f.B_Grava->click();
                EXPECT_FALSE(f.isVisible()) << mostrados().join(u'|').toStdString();
                EXPECT_TRUE(msg().shown.isEmpty()) << mostrados().join(u'|').toStdString();
            },
            &notaViu);
        d.SpeedButton11->click();
        ASSERT_TRUE(notaViu);
        EXPECT_EQ(d.Q_NotaFiscal->recordCount(), 1);
        // The join returns one row for each item, so a single row means one invoice with one item.
        // The key is text of 44 digits and is left unchanged by linhas().
        EXPECT_EQ(linhas(QStringLiteral(
                      "SELECT n.id_ordem_compra_gado, n.id_entidade, n.especie, "
                      "n.numero_nota_fiscal_produtor, n.serie, n.chave_acesso, n.valor_total, "
                      "n.valor_icms, i.id_especie_gado, i.quantidade, i.valor FROM "
                      "zelta_pec.nota_fiscal_produtor n JOIN zelta_pec.item_nota_fiscal_produtor i "
                      "ON i.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor")),
                  QStringList{QStringLiteral("%1|%2|NFe|123|1|%3|20000|2400|1|20|20000")
                                  .arg(kOrdem)
                                  .arg(kFarmer)
                                  .arg(chaveNfe)});
        // The webhook identifies the invoice by this number, both when it is sent and when it is
        // withdrawn.
        const int idNota = int(numero(QStringLiteral("SELECT id_nota_fiscal_produtor FROM "
                                                     "zelta_pec.nota_fiscal_produtor")));

        // --- "&Fechar" with the peers down: nothing closes, the failure is logged ----------
        const quint16 portaApi = apiStub.port();
        // Both ports are noted before the stubs close, because the addresses stored in the
        // database contain them. The stubs have to come back on the same ports to be found.
        const quint16 portaWebhook = stub.port();
        apiStub.close();
        stub.close();
        msg().shown.clear();
        msg().answers = {Messages::Answer::Yes};
        ativar(&d);
        QTest::mouseClick(d.B_FecharRecebimento, Qt::LeftButton);
        // Log rows may still be waiting to be written when the click returns; log() below reads
        // the table.
        EXPECT_TRUE(integration::TConexao::flushPendingLogWrites());
        // Fatal, because the next lines index the first two messages directly.
        ASSERT_GE(msg().shown.size(), 2) << mostrados().join(u'|').toStdString();
        EXPECT_EQ(msg().shown[0].text, QStringLiteral("Confirma o Fechamento do Recebimento Gado?"));
        // Only the beginning is compared: what follows depends on how the network failure is
        // worded.
        EXPECT_TRUE(msg().shown[1].text.startsWith(QStringLiteral("Erro na requisição/api/recebimento")))
            << msg().shown[1].text.toStdString();
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        // COUNT over a column skips nulls, so 0 means that no receiving got a closing date,
        // although two receivings exist.
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(data_fechamento) FROM zelta_pec.recebimento_gado")), 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado WHERE "
                                       "id_ordem_compra_gado = %1")
                            .arg(kOrdem))
                      .toString(),
                  QStringLiteral("FE"));
        // Resource 30, failed, and the final 1 for still pending. It is the only row expected, so
        // a failure at the maker's API leaves no log row for the webhook or the outside ERP.
        const QString apiFalhou =
            QStringLiteral("30|enviarRecebimento (Ordem Compra Gado)|%1|Falha na Execução|1").arg(kOrdem);
        EXPECT_EQ(log(), QStringList{apiFalhou});

        // --- the peers back: the close goes through and reports the load -------------------
        ASSERT_TRUE(apiStub.start(portaApi));
        ASSERT_TRUE(stub.start(portaWebhook));
        msg().shown.clear();
        msg().answers = {Messages::Answer::Yes};
        ativar(&d);
        QTest::mouseClick(d.B_FecharRecebimento, Qt::LeftButton);
        EXPECT_TRUE(integration::TConexao::flushPendingLogWrites());
        // The question is the only message: neither peer reported an error this time.
        EXPECT_EQ(mostrados(), QStringList{QStringLiteral("Confirma o Fechamento do Recebimento Gado?")});
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
        // Closed: no receiving nor invoice can be added or changed.
        EXPECT_FALSE(d.SpeedButton5->isEnabled());
        EXPECT_FALSE(d.SpeedButton11->isEnabled());
        EXPECT_EQ(numero(QStringLiteral(
                             "SELECT COUNT(*) FROM zelta_pec.recebimento_gado WHERE id_ordem_compra_gado "
                             "= %1 AND data_fechamento IS NOT NULL AND usuario_fechamento IS NOT NULL")
                             .arg(kOrdem)),
                  1);
        // The close moves the order from 'FE' to 'RE'.
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado WHERE "
                                       "id_ordem_compra_gado = %1")
                            .arg(kOrdem))
                      .toString(),
                  QStringLiteral("RE"));

        // The maker's API got the order's receiving as the database holds it.
        ASSERT_EQ(pedidos(apiStub), QStringList{QStringLiteral("PUT /api/recebimento")});
        // The body is one object with an array for each kind of row. The sizes are asserted before
        // an element is taken, as at(0) needs one to be there.
        const QJsonObject put = QJsonDocument::fromJson(apiStub.requests().at(0).body).object();
        const QJsonArray recebimentos = put.value(QStringLiteral("recebimento")).toArray();
        ASSERT_EQ(recebimentos.size(), 1);
        const QJsonObject r = recebimentos.at(0).toObject();
        EXPECT_EQ(numeroJson(membro(r, QStringLiteral("id_recebimento_gado"))), idRecebimento);
        // Must be 777001, the number the maker's API knows, and not the order's own 2000001.
        EXPECT_EQ(numeroJson(membro(r, QStringLiteral("id_ordem_compra_integracao"))), kIntegracao);
        EXPECT_EQ(membro(r, QStringLiteral("placa_caminhao")).toString(), QStringLiteral("HQK 4B21"));
        EXPECT_EQ(numeroJson(membro(r, QStringLiteral("km_recebimento"))), 120);
        const QJsonArray itens = put.value(QStringLiteral("recebimento_item")).toArray();
        ASSERT_EQ(itens.size(), 1);
        EXPECT_EQ(numeroJson(membro(itens.at(0).toObject(), QStringLiteral("quantidade"))), 20);
        // Compared in the order sent, without sorting, so the pens must come as 4 and then 5.
        QStringList currais;
        for (const QJsonValue& c : put.value(QStringLiteral("recebimento_curral")).toArray())
            currais << QStringLiteral("%1|%2")
                           .arg(numeroJson(membro(c.toObject(), QStringLiteral("numero_curral"))))
                           .arg(numeroJson(membro(c.toObject(), QStringLiteral("quantidade"))));
        EXPECT_EQ(currais, (QStringList{QStringLiteral("4|18"), QStringLiteral("5|2")}));
        const QJsonArray pesagens = put.value(QStringLiteral("recebimento_pesagens")).toArray();
        ASSERT_EQ(pesagens.size(), 1);
        EXPECT_EQ(numeroJson(membro(pesagens.at(0).toObject(), QStringLiteral("peso_bruto"))), kBruto);
        EXPECT_EQ(numeroJson(membro(pesagens.at(0).toObject(), QStringLiteral("tara"))), kTara);
        EXPECT_EQ(numeroJson(membro(pesagens.at(0).toObject(), QStringLiteral("peso_liquido"))),
                  kBruto - kTara);
        const QJsonArray notas = put.value(QStringLiteral("recebimento_npr")).toArray();
        ASSERT_EQ(notas.size(), 1);
        EXPECT_EQ(membro(notas.at(0).toObject(), QStringLiteral("chave_acesso")).toString(), chaveNfe);
        const QJsonArray itensNota = put.value(QStringLiteral("recebimento_npr_item")).toArray();
        ASSERT_EQ(itensNota.size(), 1);
        EXPECT_EQ(numeroJson(membro(itensNota.at(0).toObject(), QStringLiteral("valor"))), 20000);

        // The webhook got the invoice with its item.
        ASSERT_EQ(pedidos(stub), QStringList{QStringLiteral("POST /webhooks/recebimento")});
        const QJsonObject hook = QJsonDocument::fromJson(stub.requests().at(0).body).object();
        EXPECT_EQ(hook.value(QStringLiteral("documento")).toString(), QStringLiteral("RecebimentoAnimais"));
        EXPECT_EQ(hook.value(QStringLiteral("operacao")).toString(), QStringLiteral("insert"));
        EXPECT_EQ(numeroJson(hook.value(QStringLiteral("id_integracao"))), idNota);
        const QJsonObject dados = hook.value(QStringLiteral("dados")).toObject();
        EXPECT_EQ(dados.value(QStringLiteral("chave_acesso")).toString(), chaveNfe);
        EXPECT_EQ(dados.value(QStringLiteral("modelo_documento")).toString(), QStringLiteral("55"));
        EXPECT_EQ(numeroJson(dados.value(QStringLiteral("documento"))), 123);
        EXPECT_EQ(numeroJson(dados.value(QStringLiteral("valor_total"))), 20000);
        // The document as stored with the entity, punctuation included, while the farmer's own row
        // holds bare digits.
        EXPECT_EQ(dados.value(QStringLiteral("cnpj")).toString(), QStringLiteral("123.456.789-09"));
        const QJsonArray itensHook = dados.value(QStringLiteral("itens")).toArray();
        ASSERT_EQ(itensHook.size(), 1);
        // The product code is the material of species 1, not the species number; the unit value is
        // 20000 / 20 = 1000.
        EXPECT_EQ(numeroJson(itensHook.at(0).toObject().value(QStringLiteral("codigo_produto"))), 5001);
        EXPECT_EQ(numeroJson(itensHook.at(0).toObject().value(QStringLiteral("quantidade"))), 20);
        EXPECT_EQ(numeroJson(itensHook.at(0).toObject().value(QStringLiteral("valor_unitario"))), 1000);

        const QString apiOk =
            QStringLiteral("30|enviarRecebimento (Ordem Compra Gado)|%1|Executada|0").arg(kOrdem);
        const QString hookOk = QStringLiteral("10|INCLUSÃO|%1|Integração Concluida|0").arg(kOrdem);
        // The outside ERP's row goes by the receiving's number where the others go by the order's,
        // and it stays pending, since it is waiting to be taken from the queue.
        const QString fila = QStringLiteral("50|INCLUSÃO|%1|Aguardando Protheus|1").arg(idRecebimento);
        // The failed attempt is no longer pending once the load went through.
        QStringList esperado{QString(apiFalhou).replace(QStringLiteral("|1"), QStringLiteral("|0")), apiOk,
                             hookOk, fila};
        // The replacement above changes every "|1" in the text. The order number starts with 2, so
        // the final flag is the only place it touches.
        esperado.sort();
        EXPECT_EQ(log(), esperado);

        if (const QString pasta = qEnvironmentVariable("ZELTA_SCREENSHOT_DIR"); !pasta.isEmpty())
            d.grab().save(pasta + QStringLiteral("/cenario-detalhe-fechado.png"));

        // --- "&Reabrir": the API withdraws the receiving, the webhook the invoice ----------
        apiStub.clearRequests();
        // The requests of the close are dropped, so that the lists below hold the reopening alone.
        // The log is not cleared, and its expected list grows instead.
        stub.clearRequests();
        msg().shown.clear();
        msg().answers = {Messages::Answer::Yes};
        ativar(&d);
        // The same button as for closing; its caption, checked before, tells which of the two it
        // does.
        QTest::mouseClick(d.B_FecharRecebimento, Qt::LeftButton);
        EXPECT_TRUE(integration::TConexao::flushPendingLogWrites());
        EXPECT_EQ(mostrados(), QStringList{QStringLiteral("Confirma a Reabertura do Recebimento Gado?")});
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        // Open again: a receiving and an invoice can be added.
        EXPECT_TRUE(d.SpeedButton5->isEnabled());
        EXPECT_TRUE(d.SpeedButton11->isEnabled());
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado WHERE "
                                       "id_ordem_compra_gado = %1")
                            .arg(kOrdem))
                      .toString(),
                  QStringLiteral("FE"));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(data_fechamento) FROM zelta_pec.recebimento_gado")), 0);
        ASSERT_EQ(pedidos(apiStub), QStringList{QStringLiteral("POST /api/recebimento")});
        // Compared as exact bytes. The member is called id_ordem_compra_gado but carries the
        // integration number, giving {"id_ordem_compra_gado":777001}.
        EXPECT_EQ(apiStub.requests().at(0).body,
                  QStringLiteral("{\"id_ordem_compra_gado\":%1}").arg(kIntegracao).toUtf8());
        ASSERT_EQ(pedidos(stub), QStringList{QStringLiteral("POST /webhooks/recebimento")});
        const QJsonObject retirada = QJsonDocument::fromJson(stub.requests().at(0).body).object();
        // The invoice is withdrawn under the same id it was sent with.
        EXPECT_EQ(retirada.value(QStringLiteral("operacao")).toString(), QStringLiteral("delete"));
        EXPECT_EQ(numeroJson(retirada.value(QStringLiteral("id_integracao"))), idNota);
        // Three rows join the four of the close, which stay as they were: the queue then holds an
        // insertion and a deletion, both still waiting.
        esperado << QStringLiteral("30|excluirRecebimento (Ordem Compra Gado)|%1|Executada|0").arg(kOrdem)
                 << QStringLiteral("10|EXCLUSÃO|%1|Integração Concluida|0").arg(kOrdem)
                 << QStringLiteral("50|EXCLUSÃO|%1|Aguardando Protheus|1").arg(idRecebimento);
        esperado.sort();
        EXPECT_EQ(log(), esperado);
    });
    // The API's password must appear nowhere in the log text, after a failed call as well as after
    // successful ones.
    EXPECT_TRUE(allLogText().indexOf(apiPassword()) < 0);
    // Back on the list: the order shows the heads received.
    ASSERT_TRUE(lista->MainTable->locate(u8("Número Ordem Compra"), double(kOrdem)));
    // The detail has been closed by now, so the list must have read the order again: 20 heads, the
    // 18 and 2 put into pens.
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("Quantidade Recebida")).asFloat(), 20);
}

} // namespace

// TEST_P merely describes a test; without an instantiation GoogleTest has no parameter to run it
// with. The body must therefore hold for each database engine, as the branches on postgres() do.
ZELTA_DB_TEST_SUITE(TruckloadScenarioTest);

} // namespace zelta::test
