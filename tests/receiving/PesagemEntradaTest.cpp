// The receiving entry's "Pesagem" tab as the clerk uses it, for a company that weighs the
// truck inside the receiving: the simulator's truck settling on the yard scale (each frame
// route, over a pseudo-terminal and over loopback TCP), the gross button, a typed tare, the
// save; the port setup kept in PORT.INI; the lot weighing taking the port over; a station
// not set up; a scale that does not answer; the tare after "Itens"; a general weighing.
#include "../framework/ModalDriver.h"
#include "../scale/PortsTestSupport.h"
#include "DbTest.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"

#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/PesquisaGlobal5.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/DialogosItem.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimento.h"
#include "scale/ConexaoBalanca.h"
#include "scale/DialogoPortaSerial.h"
#include "scale/ParametrizacaoPerifericoLoader.h"
#include "scale/Rotinas.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSerialPort>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using namespace zelta::test;
using namespace Qt::StringLiterals;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString naoParametrizada =
    u"Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em Parâmetros da Produção!"_s;

// Company 1 weighs the truck inside the receiving (pesagem_recebimento 0); order 1000001 for
// tomorrow is weighed on the scale (PESAR_BALANCA 1); farmer 1000100 on property 1000500.
class PesagemEntradaTest : public DbTest {
protected:
    QDate abate = QDate::currentDate().addDays(1);
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    std::unique_ptr<PrivateTempFolder> temp;
    std::unique_ptr<TF_RecebimentoGado> lista;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        temp = std::make_unique<PrivateTempFolder>();
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        exec(u"INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"_s);
        exec(
            u"INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, pesagem_recebimento) "
            u"VALUES (1, 0, 0)"_s);
        exec(u"INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
             u"exibicao_assessor_recebimento) "
             u"VALUES (1, 'R')"_s);
        exec(u"INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
             u"tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"_s);
        exec(
            u"INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES "
            u"(1, 5, 'Pecuarista')"_s);
        exec(u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (1000100, "
             u"1000100, 'José da Silva', 1)"_s);
        exec(
            u"INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (1000100, 1)"_s);
        exec(u"INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
             u"'MS')"_s);
        exec(u"INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)"_s);
        exec(u"INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
             u"VALUES (1000500, 1000100, 'Fazenda Boa Vista', '79000000')"_s);
        exec(u"INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento, "
             u"codigo_pais_empresa, permite_pecuarista_nulo_oc) VALUES (0, 0, 55, 0)"_s);
        ordem(1);
        // The yard scale of station "YARD": TOLEDO frames, weight at STX+4 (6 digits), at
        // rest when the status character at STX+2 is '0'.
        exec(u"INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'toledo', "
             u"'t')"_s);
        exec(u"INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
             u"inicio_string, fim_string, posicoes_peso, tamanho_string, posicoes_estab, caracter_estab, "
             u"utiliza_estabilizacao_balancao, quantidade_verificacao_peso, bits_segundos, bits_dados, "
             u"bits_parada, paridade, controle_fluxo) VALUES (1, 1, 'YARD', 2, 13, 4, 6, 2, '0', 1, 3, 9600, "
             u"8, 1, 'Nenhum', 'Nenhum')"_s);
    }

    void TearDown() override {
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        lista.reset();
        temp.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    ScriptedMessages& msg() { return **mensagens; }

    /// The boxes shown, but the save question of closing without saving.
    QStringList avisos() {
        QStringList out;
        for (const auto& m : msg().shown)
            if (m.text != u"Dados alterados. Deseja gravar o registro?"_s)
                out << m.text;
        return out;
    }

    void ordem(int pesarBalanca) {
        exec(u"DELETE FROM zelta_pec.ordem_compra_gado"_s);
        Query(db())
            .sql(u"INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                 u"id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                 u"id_propriedade_rural, pesar_balanca, peso_morto) VALUES (1000001, 1, 10, :dc, :da, 'FE', "
                 u"1000100, 1000500, :pb, 0)"_s)
            .bind(u"dc"_s, QDate::currentDate().addDays(-10))
            .bind(u"da"_s, abate)
            .bind(u"pb"_s, pesarBalanca)
            .exec();
    }

    void modelo(const QString& balanca) {
        Query(db()).sql(u"UPDATE zelta_pec.parametros SET balanca = :b"_s).bind(u"b"_s, balanca).exec();
    }

    /// The station "YARD" on the simulator: TCP ("I") or its pseudo-terminal ("S").
    TParametrizacaoPeriferico estacaoDoBanco(sim::YardScaleSimulator& balanca, bool tcp) {
        exec(u"DELETE FROM zelta_pcp.parametro_balanca_item"_s);
        if (tcp)
            exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                 u"id_parametro_balanca, id_balanca, comunicacao, ip, ip_porta) VALUES (1, 1, 1, 'I', "
                 u"'127.0.0.1', %1)"_s.arg(balanca.tcpPort()));
        else
            exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                 u"id_parametro_balanca, id_balanca, comunicacao, porta) VALUES (1, 1, 1, 'S', '%1')"_s.arg(
                     balanca.pseudoTerminalPath()));
        return CarregarParametrizacaoPeriferico(1, u"YARD"_s);
    }

    /// The list on line 10 and the detail on the order, shown as "&Detalhe" shows it.
    TF_RecebimentoGadoDetalhe& detalhe() {
        if (!lista) {
            lista = std::make_unique<TF_RecebimentoGado>();
            lista->setDataAbate(abate);
            lista->show();
            QCoreApplication::processEvents();
        }
        lista->B_LocalizaClick();
        EXPECT_TRUE(lista->MainTable->locate(u"Número Ordem Compra"_s, 1000001.0));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        d.hide();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        return d;
    }

    /// A new receiving in the entry, on the given station record; `acao` runs while the
    /// entry is the modal window (left open, it is closed without saving).
    void entrada(const TParametrizacaoPeriferico& estacao,
                 const std::function<void(TF_RecebimentoGadoDetalheRecebimento&)>& acao) {
        TF_RecebimentoGadoDetalhe& d = detalhe();
        lista->parametroPeriferico = estacao;
        auto form = dialogosDetalhe().recebimento(d);
        auto* e = dynamic_cast<TF_RecebimentoGadoDetalheRecebimento*>(form.get());
        ASSERT_NE(e, nullptr);
        bool rodou = false;
        whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, e);
            rodou = true;
            // The offscreen platform activates no window by itself; the clerk's is active.
            QApplication::setActiveWindow(e);
            acao(*e);
            if (e->isVisible()) {
                msg().answers.assign(4, Messages::Answer::No);
                e->B_Sair->click();
                msg().answers.clear();
            }
        });
        e->NovoRegistro(*d.Q_Recebimento);
        EXPECT_TRUE(rodou);
        // Closed: the entry's ports are closed.
        if (ConexaoBalanca* c = e->conexaoBalanca()) {
            EXPECT_EQ(c->estado(), EstadoConexaoBalanca::Fechada);
        }
    }

    /// Types into an edit as the clerk does and leaves it with Tab.
    static void digitar(QWidget* edit, const QString& texto) {
        QApplication::setActiveWindow(edit->window());
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), texto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    /// The clerk fills the dates of both weights (they have no default in the entry).
    static void datas(TF_RecebimentoGadoDetalheRecebimento& e, const QDateTime& quando) {
        e.AdrockDBDateTimeEdit2->setDateTime(quando);
        e.AdrockDBDateTimeEdit3->setDateTime(quando);
    }

    /// Waits for the truck to move (yellow) and settle (green, its age shown) at `peso`.
    static bool assenta(TF_RecebimentoGadoDetalheRecebimento& e, double peso) {
        bool viuAmarelo = false;
        const bool ok = waitFor(
            [&] {
                if (e.lblPesoBruto->property("estavel") == false && e.lblPesoBruto->text() != u"0"_s)
                    viuAmarelo = true;
                return viuAmarelo && e.Numero() == peso && e.lblPesoBruto->property("estavel") == true;
            },
            20000);
        return ok && waitFor([&] { return e.lblIdadePeso->text().startsWith(u"estável há "_s); });
    }
};

// Every frame route reaches the entry's tab: the display is yellow while the truck drives
// on and green with the age of the settled weight; "Peso Bruto" takes the settled weight
// (a TOLEDO company's hour is the entry's show time), a typed tare gives the net, and the
// receiving's save writes the weighing with its weigher.
TEST_P(PesagemEntradaTest, SettledWeightOverEachRouteTypedTareAndTheSave) {
    struct Caso {
        const char* nome;
        sim::Protocol protocolo;
        bool tcp;
        bool doBanco; // the station loaded from the database (TOLEDO), else built for the route
        bool grava;
    };
    const Caso casos[] = {
        {"TOLEDO over a pseudo-terminal", sim::Protocol::Toledo, false, true, true},
        {"TOLEDO over TCP", sim::Protocol::Toledo, true, true, false},
        {"LIDER", sim::Protocol::Lider, false, false, false},
        {"generic with the stability mark", sim::Protocol::Generic, false, false, false},
        {"generic counting equal readings", sim::Protocol::Plain, false, false, false},
    };
    modelo(u"TOLEDO"_s);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(u"DELETE FROM zelta_pec.recebimento_gado"_s);
        exec(u"DELETE FROM zelta_pec.pesagem_gado"_s);
        msg().shown.clear();
        sim::SimulatorSettings settings;
        settings.protocol = c.protocolo;
        settings.profile = sim::WeightProfile::truck(32000, 6);
        settings.framesPerSecond = 50;
        sim::YardScaleSimulator balanca(settings);
        ASSERT_TRUE(c.tcp ? balanca.listenTcp() : balanca.openPseudoTerminal());
        balanca.start();
        TParametrizacaoPeriferico estacao;
        if (c.doBanco) {
            estacao = estacaoDoBanco(balanca, c.tcp);
        } else {
            estacao = serialStation(balanca.pseudoTerminalPath());
            readProtocol(estacao, c.protocolo);
            if (c.protocolo == sim::Protocol::Plain)
                estacao.UtilizaEstabilizacaoBalanca = 0; // stable after 3 equal readings
        }
        entrada(estacao, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& q = *e.detalhe().Q_Pesagem;
            EXPECT_EQ(e.PageControl1->currentWidget(), e.tbPesagem);
            EXPECT_TRUE(e.pnlVisorPesagem->isVisible());
            ASSERT_NE(e.conexaoBalanca(), nullptr);
            EXPECT_EQ(e.Numero(), 0);
            EXPECT_EQ(e.b_Configuracao->isEnabled(), !c.tcp);
            ASSERT_TRUE(assenta(e, 32000));
            const QDateTime quando(QDate::currentDate(), QTime(6, 30));
            datas(e, quando);
            e.b_PesoBruto->click();
            EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 32000);
            EXPECT_EQ(q.fieldByName(u"Data Peso Bruto"_s).asDateTime(), quando); // the date edit's
            EXPECT_EQ(q.fieldByName(u"Horário Peso Bruto"_s).displayText(), e.Data.toString(u"HH:mm"_s));
            EXPECT_EQ(q.fieldByName(u"Balanceiro"_s).asString(), UsuarioAtual());
            digitar(e.DBNumEdit2, u"12000"_s);
            EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 12000);
            EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 20000);
            if (c.grava) {
                e.recebimento().fieldByName(u"KM Recebimento"_s).setValue(120);
                e.B_Grava->click();
                EXPECT_FALSE(e.isVisible());
            }
        });
        EXPECT_EQ(avisos(), QStringList());
        if (c.grava) {
            EXPECT_EQ(scalar(u"SELECT peso_liquido FROM zelta_pec.pesagem_gado"_s).toDouble(), 20000);
            EXPECT_EQ(scalar(u"SELECT balanceiro FROM zelta_pec.pesagem_gado"_s).toString(), UsuarioAtual());
            EXPECT_EQ(scalar(u"SELECT r.id_pesagem_gado FROM zelta_pec.recebimento_gado r JOIN "
                             u"zelta_pec.pesagem_gado p ON p.id_pesagem_gado = r.id_pesagem_gado"_s)
                          .isNull(),
                      false);
        }
    }
}

// "Configurar" closes the serial port, shows the setup dialog, keeps the chosen settings in
// PORT.INI and reads again with them.  The lot weighing then takes the port over: it is
// closed and the live weight stops; closing the entry closes what is left.
TEST_P(PesagemEntradaTest, PortSetupIsKeptAndTheLotWeighingTakesThePortOver) {
    sim::SimulatorSettings settings;
    settings.profile = sim::WeightProfile::fixed(18000);
    settings.framesPerSecond = 50;
    sim::YardScaleSimulator balanca(settings);
    ASSERT_TRUE(balanca.openPseudoTerminal());
    balanca.start();
    const TParametrizacaoPeriferico estacao = estacaoDoBanco(balanca, false);
    entrada(estacao, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
        ConexaoBalanca* conexao = e.conexaoBalanca();
        ASSERT_NE(conexao, nullptr);
        EXPECT_TRUE(waitFor([&] { return e.Numero() == 18000; }, 10000));
        ASSERT_TRUE(e.b_Configuracao->isEnabled());
        QString baud;
        bool fechada = false;
        whenModalOtherThan(&e, [&](QWidget* modal) {
            auto* setup = qobject_cast<DialogoPortaSerial*>(modal);
            ASSERT_NE(setup, nullptr);
            fechada = !conexao->portaSerial().isOpen();
            baud = setup->cbBaud->currentText();
            setup->cbBaud->setCurrentText(u"4800"_s);
            setup->accept();
        });
        e.b_Configuracao->click();
        EXPECT_TRUE(fechada);
        EXPECT_EQ(baud, u"9600"_s);
        EXPECT_TRUE(conexao->lendo());
        EXPECT_EQ(conexao->portaSerial().baudRate(), 4800); // the dialog's, not the station's
        QSerialPort guardada;
        ASSERT_TRUE(CarregarConfiguracaoPorta(guardada, QString(), u"PORT.INI"_s));
        EXPECT_EQ(guardada.baudRate(), 4800);

        // The lot weighing takes the serial port over through the item dialogs' context.
        ASSERT_TRUE(e.contextoItem().conexaoBalanca);
        EXPECT_EQ(e.contextoItem().conexaoBalanca(), conexao);
        e.contextoItem().liberarPortaSerialEntrada();
        EXPECT_FALSE(conexao->portaSerial().isOpen());
        EXPECT_FALSE(conexao->lendo());
    });
    EXPECT_EQ(avisos(), QStringList());
}

// A station not set up: the box only while the "Pesagem" tab shows, no display; the
// buttons still weigh from Numero (0), and an empty date is asked for first.
TEST_P(PesagemEntradaTest, AStationNotSetUpWarnsOnlyWhileThePesagemTabShows) {
    for (int pesar : {0, 1}) {
        SCOPED_TRACE(pesar);
        ordem(pesar);
        msg().shown.clear();
        entrada(TParametrizacaoPeriferico{}, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            EXPECT_FALSE(e.pnlVisorPesagem->isVisibleTo(e.tbPesagem));
            EXPECT_FALSE(e.b_Configuracao->isEnabled());
            if (!pesar) {
                EXPECT_TRUE(msg().shown.isEmpty());
                return;
            }
            ASSERT_EQ(msg().shown.size(), 1);
            EXPECT_EQ(msg().shown[0].text, naoParametrizada);
            EXPECT_EQ(msg().shown[0].caption, u"Atenção"_s);
            Dataset& q = *e.detalhe().Q_Pesagem;
            // No dates yet: the gross button asks for its date and changes nothing.
            msg().shown.clear();
            q.fieldByName(u"Peso Bruto"_s).setValue(100);
            e.b_PesoBruto->click();
            ASSERT_EQ(msg().shown.size(), 1);
            EXPECT_EQ(msg().shown[0].text, u"Preencha a data do Peso Bruto!"_s);
            EXPECT_EQ(QApplication::focusWidget(), e.AdrockDBDateTimeEdit2);
            EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 100);
            // The tare's message is the entry's own wording.
            msg().shown.clear();
            e.b_Tara->click();
            ASSERT_EQ(msg().shown.size(), 1);
            EXPECT_EQ(msg().shown[0].text, u"Preencha a data do Tara!"_s);
            EXPECT_EQ(QApplication::focusWidget(), e.AdrockDBDateTimeEdit3);
            // With the dates: the gross from Numero (0).
            datas(e, QDateTime(QDate::currentDate(), QTime(7, 0)));
            q.fieldByName(u"Tara"_s).setValue(5000);
            msg().shown.clear();
            e.b_PesoBruto->click();
            EXPECT_TRUE(msg().shown.isEmpty());
            EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 0);
            EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), -5000);
        });
    }
}

// A network scale that does not answer: the port message at show; the entry still opens
// and weighs from Numero (0).
TEST_P(PesagemEntradaTest, AnAbsentNetworkScaleIsToldAtShow) {
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close(); // nothing listens there any more
    exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
         u"id_balanca, comunicacao, ip, ip_porta) VALUES (1, 1, 1, 'I', '127.0.0.1', %1)"_s.arg(porta));
    const TParametrizacaoPeriferico estacao = CarregarParametrizacaoPeriferico(1, u"YARD"_s);
    entrada(estacao, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
        ASSERT_EQ(msg().shown.size(), 1);
        EXPECT_EQ(msg().shown[0].text,
                  u"Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
                  u"indisponível."_s.arg(porta));
        EXPECT_EQ(msg().shown[0].caption, u".:: Advertência ::."_s);
        EXPECT_TRUE(e.pnlVisorPesagem->isVisible());
        EXPECT_FALSE(e.b_Configuracao->isEnabled());
        EXPECT_EQ(e.Numero(), 0);
    });
}

// After "Itens" saved the receiving and its weighing, the tare button puts the weighing back
// into edit before writing.  A general weighing (cancelled ones are not offered) gives the
// weights and dates to the weighing and its plate to the receiving; the weigher is kept.
TEST_P(PesagemEntradaTest, TareAfterTheItemsTabAndAGeneralWeighing) {
    modelo(u"LIDER"_s);
    exec(u"INSERT INTO zelta_pec.categoria_pesagem (id_categoria_pesagem, descricao, visualiza_recebimento) "
         u"VALUES (1, 'Gado', 1)"_s);
    struct Geral {
        int id, dias, cancelado;
        double bruto, tara;
    };
    for (const Geral& g : {Geral{1, -4, 0, 41000, 11000}, Geral{2, -3, 0, 42000, 12000},
                           Geral{3, 0, 1, 43000, 13000}, Geral{4, 0, 0, 44000.5, 14000.25}})
        Query(db())
            .sql(u"INSERT INTO zelta_pec.pesagem (id_pesagem, id_categoria_pesagem, placa, uf_placa, "
                 u"data_criacao, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido, cancelado) "
                 u"VALUES "
                 u"(:i, 1, :p, 'MT', :d, :b, :db, :t, :dt, :l, :x)"_s)
            .bind(u"i"_s, g.id)
            .bind(u"p"_s, u"QWE%1F56"_s.arg(g.id))
            .bind(u"d"_s, abate.addDays(g.dias))
            .bind(u"b"_s, g.bruto)
            .bind(u"db"_s, QDateTime(abate.addDays(g.dias), QTime(7, 15)))
            .bind(u"t"_s, g.tara)
            .bind(u"dt"_s, QDateTime(abate.addDays(g.dias), QTime(9, 40)))
            .bind(u"l"_s, g.bruto - g.tara)
            .bind(u"x"_s, g.cancelado)
            .exec();
    TParametrizacaoPeriferico semPorta;
    semPorta.Parametrizado = true; // set up, without a port on this workstation
    entrada(semPorta, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
        Dataset& q = *e.detalhe().Q_Pesagem;
        Dataset& rec = e.recebimento();
        datas(e, QDateTime(QDate::currentDate(), QTime(7, 0)));
        digitar(e.DBNumEdit1, u"30000"_s);
        rec.fieldByName(u"KM Recebimento"_s).setValue(120);
        QTabBar* barra = e.PageControl1->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {},
                          barra->tabRect(e.PageControl1->indexOf(e.tbItens)).center());
        ASSERT_EQ(rec.state(), Dataset::State::Edit) << msg().shown.value(0).text.toStdString();
        ASSERT_EQ(q.state(), Dataset::State::Browse);
        QTest::mouseClick(barra, Qt::LeftButton, {},
                          barra->tabRect(e.PageControl1->indexOf(e.tbPesagem)).center());
        e.b_Tara->click();
        EXPECT_EQ(q.state(), Dataset::State::Edit);
        EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 0);
        EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 30000);

        int oferecidas = -1;
        whenModalOtherThan(&e, [&](QWidget* modal) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(pesquisa, nullptr);
            oferecidas = pesquisa->Query->recordCount();
            pesquisa->Query->first();
            EXPECT_EQ(pesquisa->Query->fieldByName(u"Número"_s).asString(), u"4"_s);
            EXPECT_EQ(pesquisa->Query->fieldByName(u"Peso Bruto"_s).asString(), u"44000,50"_s);
            pesquisa->B_OK->click();
        });
        q.fieldByName(u"Balanceiro"_s).setValue(u"OUTRO"_s);
        e.b_Pesagem->click();
        EXPECT_EQ(oferecidas, 2); // 4 and 2; not the cancelled 3 nor 1 (four days before)
        EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 44000.5);
        EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 14000.25);
        EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 30000.25);
        EXPECT_EQ(q.fieldByName(u"Data Tara"_s).asDateTime(), QDateTime(abate, QTime(9, 40)));
        EXPECT_EQ(q.fieldByName(u"Balanceiro"_s).asString(), u"OUTRO"_s);
        EXPECT_EQ(rec.fieldByName(u"Placa"_s).asString(), u"QWE4F56"_s);
        EXPECT_EQ(rec.fieldByName(u"UF Placa"_s).asString(), u"MT"_s);
    });
}

// A save refused after the weighing was written into the save's cache (an inactive
// carrier), then corrected: one weighing row, with the weight typed.
TEST_P(PesagemEntradaTest, ARefusedSaveThenCorrectedLeavesOneWeighingRow) {
    exec(u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (1000601, "
         u"1000601, 'Transportes Fechado', 0)"_s);
    exec(
        u"INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) VALUES "
        u"(1000012, 1000601, 'Transportes Fechado Ltda')"_s);
    TParametrizacaoPeriferico semPorta;
    semPorta.Parametrizado = true;
    entrada(semPorta, [&](TF_RecebimentoGadoDetalheRecebimento& e) {
        Dataset& rec = e.recebimento();
        datas(e, QDateTime(QDate::currentDate(), QTime(7, 0)));
        digitar(e.DBNumEdit1, u"30000"_s);
        rec.fieldByName(u"KM Recebimento"_s).setValue(120);
        rec.fieldByName(u"Transportadora"_s).setValue(1000012);
        rec.fieldByName(u"Razão Social"_s).setValue(u"Transportes Fechado Ltda"_s); // as its exit fills it
        msg().shown.clear();
        e.B_Grava->click();
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(rec.state(), Dataset::State::Insert);
        EXPECT_EQ(avisos().size(), 1);
        rec.fieldByName(u"Transportadora"_s).clear();
        rec.fieldByName(u"Razão Social"_s).clear();
        e.B_Grava->click();
        EXPECT_FALSE(e.isVisible()) << avisos().join(u" | "_s).toStdString();
    });
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM zelta_pec.pesagem_gado"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT peso_bruto FROM zelta_pec.pesagem_gado"_s).toDouble(), 30000);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM zelta_pec.recebimento_gado"_s).toInt(), 1);
}

} // namespace

ZELTA_DB_TEST_SUITE(PesagemEntradaTest);
