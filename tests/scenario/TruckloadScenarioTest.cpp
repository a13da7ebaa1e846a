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
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>

#include <optional>

using namespace zelta;
using namespace zelta::test::cenario;
using zelta::stub::IntegrationStub;

namespace zelta::test {
namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The plant.  Company 1 (MS) weighs the truck inside the receiving and demands the vehicle;
// line 10 "Bovinos" counts heads into pens and reports to the maker's API; line 11 "Bovinos
// Lote" weighs its animals by group.  Order kOrdem (line 10) goes to a destination that
// demands the documentation check; order kOrdemLote (line 11) to one that does not.
constexpr int kOrdem = 2000001;
constexpr int kOrdemLote = 2000002;
constexpr int kIntegracao = 777001; // the order's number at the maker's API
constexpr int kFarmer = 2000100;
constexpr int kFazenda = 2000500;
constexpr int kTransportadora = 2000010;
constexpr int kMotorista = 2000020;
constexpr double kBruto = 32000;
constexpr double kTara = 12000;

class TruckloadScenarioTest : public IntegrationTest {
protected:
    QDate abate;
    IntegrationStub apiStub; // the maker's API; `stub` is the webhook receiver
    std::unique_ptr<PrivateTempFolder> temp;
    std::unique_ptr<ScopedEnv> estacao;
    std::unique_ptr<BalancaDoPatio> balanca;
    std::unique_ptr<TF_RecebimentoGado> lista;
    QTemporaryDir pastaTicket;
    QString arquivoTicket;
    QStringList rolesCriadas;
    std::optional<AutorizadorConferencia> autorizadorAnterior;

    void SetUp() override {
        IntegrationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        temp = std::make_unique<PrivateTempFolder>();
        estacao = std::make_unique<ScopedEnv>("ClientName", QByteArray("PATIO01"));
        balanca = std::make_unique<BalancaDoPatio>();
        ASSERT_TRUE(apiStub.start());
        abate = DataHoraServidor().date().addDays(1);
        arquivoTicket = pastaTicket.filePath(QStringLiteral("ticket.prn"));
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QStringLiteral("Zelta"), QStringLiteral("recebimento"))
            .setValue(QStringLiteral("ticket/target"), QString(QStringLiteral("file:") + arquivoTicket));
        planta();
    }

    void TearDown() override {
        QSettings(QStringLiteral("Zelta"), QStringLiteral("recebimento"))
            .remove(QStringLiteral("ticket/target"));
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        if (autorizadorAnterior)
            setAutorizadorConferencia(std::move(*autorizadorAnterior));
        lista.reset();
        balanca.reset();
        estacao.reset();
        temp.reset();
        apiStub.close();
        for (const QString& role : rolesCriadas)
            QSqlQuery(db()).exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
        QLocale::setDefault(QLocale::c());
        IntegrationTest::TearDown();
    }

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
            exec(QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                                "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, %3)")
                     .arg(id + 40)
                     .arg(id)
                     .arg(itens));
        }
        // The outside peers: the maker's API, the webhook receiver, the outside ERP's queue.
        api(3, QStringLiteral("CORVANTAAPI"), apiStub.baseUrl());
        recurso(30, 3, QStringLiteral("Recebimento"), QStringLiteral("/api/recebimento"));
        webhookConfigurado();
        api(5, QStringLiteral("PROTHEUS"), QStringLiteral("http://protheus.invalid:8080"));
        recurso(50, 5, QStringLiteral("RECEBIMENTOANIMAIS"),
                QStringLiteral("zelta_mat.pkg_integracao_protheus.recebimento_animais"));
        exec(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(1) FROM dual"));
    }

    ScriptedMessages& msg() { return **messagesGuard; }

    QStringList mostrados() const {
        QStringList out;
        for (const auto& m : (*messagesGuard)->shown)
            out << m.text;
        return out;
    }

    /// One value of the database.
    double numero(const QString& sql) { return scalar(sql).toDouble(); }

    /// Rows of a statement, each as "a|b|c"; numbers as plain numbers whatever the engine
    /// returns them as ("120", "4500.5").
    QStringList linhas(const QString& sql) {
        QStringList out;
        Query q(db());
        q.sql(sql).exec();
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.columnCount(); ++i) {
                const QVariant v = q.value(i);
                bool numerico = false;
                const double n = v.toString().toDouble(&numerico);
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
        const QString login = QStringLiteral("autoriza_%1").arg(QCoreApplication::applicationPid());
        erp::createUser(db(), login, senha);
        if (postgres())
            rolesCriadas << login;
        return login;
    }

    /// True when the server lets this login in without its password (a trusting pg_hba):
    /// then no password can be proved and the login is answered for the authorizer.
    bool servidorConfiaEm(const QString& login) {
        if (!postgres())
            return false;
        const erp::Location where = database().location();
        bool aberto = false;
        {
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
        QSqlDatabase::removeDatabase(QStringLiteral("trust_probe"));
        return aberto;
    }

    /// The list's line chosen with the arrow keys on its combo.
    void escolherLinha(const QString& linha) {
        QComboBox* combo = lista->DBLookupComboBox1;
        ativar(lista.get());
        combo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), combo);
        const int alvo = combo->findText(linha);
        ASSERT_GE(alvo, 0) << linha.toStdString();
        while (combo->currentIndex() < alvo)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > alvo)
            QTest::keyClick(combo, Qt::Key_Up);
        QCoreApplication::processEvents();
    }

    /// The order's row clicked on the list's grid.
    void escolherOrdem(int ordem) {
        Dataset& dados = *lista->MainTable;
        const int coluna = dados.fieldIndex(u8("Número Ordem Compra"));
        int linha = -1;
        for (int row = 0; row < dados.recordCount(); ++row)
            if (dados.value(row, coluna).toInt() == ordem)
                linha = row;
        ASSERT_GE(linha, 0) << "order " << ordem << " is not listed";
        clicarLinha(lista->DBGrid1, linha);
        ASSERT_EQ(dados.fieldByName(u8("Número Ordem Compra")).asInteger(), ordem);
    }

    /// "&Detalhe" on the chosen order: `acao` runs while the detail is the modal window,
    /// then "&Sair" closes it.
    void detalhe(const std::function<void(TF_RecebimentoGadoDetalhe&)>& acao) {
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
        EXPECT_EQ(c.DBEditOrdemCompra->text(), QString::number(kOrdem));
        EXPECT_EQ(c.DBEditFornecedor->text(), u8("55-José da Silva"));
        EXPECT_EQ(c.DBEditCartaoAssinatura->text(), QStringLiteral("cartao.pdf"));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == c.DBEditNome; }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pedro Alves"));
        tecla(&c, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.DBEditCPF);
        tecla(&c, Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52998224725"));
        quandoModal<TF_LoginOrdemCompra>(
            [&, login, senha](TF_LoginOrdemCompra& l) {
                ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == l.EditSenha; }));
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
        return waitFor([&] { return e.Numero() == peso && e.lblPesoBruto->property("estavel") == true; },
                       20000);
    }

    /// The entry's ticket printed to the installation's target, the print setup answered.
    QString imprimirTicket(TF_RecebimentoGadoDetalheRecebimento& e) {
        QString destino;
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
};

TEST_P(TruckloadScenarioTest, ATruckloadFromTheListToTheClosedAndReopenedReceiving) {
    const QString senha = QStringLiteral("Autoriza-2026 x");
    const QString login = criarLogin(senha);
    const bool semSenha = servidorConfiaEm(login);
    if (semSenha) {
        // A server that trusts every login proves no password: the authorizer's login is
        // answered (the check itself is still driven on its screen).
        autorizadorAnterior = setAutorizadorConferencia([](QWidget*) { return true; });
    }
    ASSERT_TRUE(balanca->ligar(kBruto)); // the loaded truck on the deck

    // --- the list opens on tomorrow's date, on the session company's first line ------------
    lista = std::make_unique<TF_RecebimentoGado>();
    lista->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(lista->AdrockDateTimeEdit1->text(), abate.toString(QStringLiteral("dd/MM/yyyy")));
    escolherLinha(QStringLiteral("Bovinos"));
    EXPECT_EQ(lista->parametroPeriferico.PortaComunicacao, balanca->dispositivo());
    escolherOrdem(kOrdem);

    detalhe([&](TF_RecebimentoGadoDetalhe& d) {
        EXPECT_EQ(d.idOrdemCompra(), kOrdem);
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        aba(d.PageControl1, d.TabSheet2);

        // --- add a receiving: the documentation check with a second login, then the entry ---
        bool conferiu = false;
        bool logou = false;
        bool entrou = false;
        quandoModal<TF_RecebimentoConferenciaDocumentacao>(
            [&](TF_RecebimentoConferenciaDocumentacao& c) { conferir(c, login, senha, &logou); }, &conferiu);
        quandoModal<TF_RecebimentoGadoDetalheRecebimento>(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                ASSERT_TRUE(conferiu);
                Dataset& rec = e.recebimento();
                Dataset& pesagem = *e.detalhe().Q_Pesagem;
                // The order's defaults.
                EXPECT_EQ(rec.state(), Dataset::State::Insert);
                EXPECT_EQ(rec.fieldByName(u8("Número Ordem")).asInteger(), kOrdem);
                EXPECT_EQ(e.DBEditNomePecuarista->text(), u8("José da Silva"));
                EXPECT_EQ(e.DBEditNomePropriedade->text(), u8("Fazenda Boa Vista"));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("KM Recebimento")).asFloat(), 120);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Transportadora")).asInteger(), kTransportadora);
                EXPECT_EQ(rec.fieldByName(u8("Data Emissão")).asDate(), abate);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Conferente")).asString(), UsuarioAtual());
                EXPECT_FALSE(rec.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA")).isNull());

                // --- the gross weight from the yard scale as the truck arrives ---------------
                EXPECT_EQ(e.PageControl1->currentWidget(), e.tbPesagem);
                ConexaoBalanca* conexao = e.conexaoBalanca();
                ASSERT_NE(conexao, nullptr);
                conexao->setIntervaloNovaTentativa(50);
                ASSERT_TRUE(assentou(e, kBruto)) << e.lblPesoBruto->text().toStdString();
                // The dates of both weights are the clerk's (the entry gives them no default).
                const QDateTime chegada = DataHoraServidor();
                e.AdrockDBDateTimeEdit2->setDateTime(chegada);
                e.AdrockDBDateTimeEdit3->setDateTime(chegada);
                e.b_PesoBruto->click();
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Peso Bruto")).asFloat(), kBruto);
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Balanceiro")).asString(), UsuarioAtual());

                // --- the scale unplugged while it reads: told once, nothing lost ------------
                msg().shown.clear();
                balanca->desligar();
                const QString ausente = u8("Porta de Comunicação parametrizada \"") + balanca->dispositivo() +
                                        u8("\" não existe ou está indisponível.");
                ASSERT_TRUE(waitFor(
                    [&] {
                        return conexao->estado() == EstadoConexaoBalanca::Ausente && !msg().shown.isEmpty();
                    },
                    20000));
                ASSERT_TRUE(waitFor([&] { return conexao->tentativas() >= 3; }, 20000));
                EXPECT_EQ(mostrados(), QStringList{ausente});
                EXPECT_EQ(msg().shown.value(0).caption, QStringLiteral(".:: Advertência ::."));
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(e.Numero(), kBruto); // kept while the scale is away
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Peso Bruto")).asFloat(), kBruto);

                // --- plugged in again: the empty truck after unloading gives the tare -------
                ASSERT_TRUE(balanca->ligar(kTara));
                ASSERT_TRUE(waitFor([&] { return conexao->lendo(); }, 20000));
                ASSERT_TRUE(assentou(e, kTara)) << e.lblPesoBruto->text().toStdString();
                EXPECT_EQ(mostrados(), QStringList{ausente}); // told once
                e.b_Tara->click();
                EXPECT_EQ(pesagem.fieldByName(QStringLiteral("Tara")).asFloat(), kTara);
                EXPECT_EQ(pesagem.fieldByName(u8("Peso Líquido")).asFloat(), kBruto - kTara);
                msg().shown.clear();

                // --- plate and driver; the vehicle is checked ---------------------------------
                aba(e.PageControl1, e.tbTransporte);
                digitar(e.AdrockDBMaskEdit1, QStringLiteral("hqk4b21"));
                digitar(e.DBEdit9, QStringLiteral("ms"));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("Placa")).asString(), QStringLiteral("HQK 4B21"));
                EXPECT_EQ(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).asInteger(), 2000030);
                EXPECT_EQ(rec.fieldByName(QStringLiteral("CARIMBO_RECEPCAO")).asString(),
                          QStringLiteral("CR-0012"));
                digitar(e.edtMotorista, QString::number(kMotorista));
                EXPECT_EQ(e.edtNomeMotorista->text(), QStringLiteral("Pedro Motorista"));
                EXPECT_TRUE(msg().shown.isEmpty()) << mostrados().join(u'|').toStdString();

                // --- "Itens" saves the receiving with its weighing ----------------------------
                aba(e.PageControl1, e.tbItens);
                ASSERT_EQ(rec.state(), Dataset::State::Edit) << mostrados().join(u'|').toStdString();
                const int idRecebimento = rec.fieldByName(u8("Número Recebimento")).asInteger();
                EXPECT_EQ(
                    linhas(QStringLiteral(
                        "SELECT r.id_ordem_compra_gado, r.placa_caminhao, r.uf_placa, r.codigo_motorista, "
                        "r.km_recebimento, p.peso_bruto, p.tara, p.peso_liquido, p.placa_caminhao "
                        "FROM zelta_pec.recebimento_gado r JOIN zelta_pec.pesagem_gado p ON "
                        "p.id_pesagem_gado = r.id_pesagem_gado")),
                    QStringList{QStringLiteral("%1|HQK 4B21|MS|%2|120|32000|12000|20000|HQK 4B21")
                                    .arg(kOrdem)
                                    .arg(kMotorista)});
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
                QFile ticket(arquivoTicket);
                ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
                const QByteArray impresso = ticket.readAll();
                EXPECT_TRUE(impresso.startsWith("\x1b@")) << "an ESC/P job";
                for (const QByteArray& texto :
                     {QByteArray("HQK 4B21"), QByteArray("32.000,00"), QByteArray("12.000,00"),
                      QByteArray("20.000,00"), QByteArray::number(idRecebimento)})
                    EXPECT_TRUE(impresso.contains(texto)) << texto.constData();

                // --- the save ------------------------------------------------------------------
                e.B_Grava->click();
                EXPECT_FALSE(e.isVisible()) << mostrados().join(u'|').toStdString();
            },
            &entrou);
        d.SpeedButton5->click();
        ASSERT_TRUE(entrou);
        EXPECT_EQ(logou, !semSenha);
        EXPECT_EQ(d.Q_Recebimento->recordCount(), 1);
        EXPECT_EQ(d.LabelTotalGeral->text(), QStringLiteral("20"));
    });
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado")), 1);
}

} // namespace

ZELTA_DB_TEST_SUITE(TruckloadScenarioTest);

} // namespace zelta::test
