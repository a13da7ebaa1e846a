// The truck weighing: the weight file, the hour and net rules, and the weighing dialog of
// the order detail as the clerk uses it -- the simulator's truck settling on the yard
// scale, the gross button, a typed tare, the general weighings' lookup, a station not
// set up and a weight file -- on both engines.
#include "../framework/ModalDriver.h"
#include "../scale/PortsTestSupport.h"
#include "DbTest.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/PesquisaGlobal5.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/PesagemCaminhao.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalhePesagem.h"
#include "scale/ConexaoBalanca.h"
#include "scale/DialogoPortaSerial.h"
#include "scale/ParametrizacaoPerifericoLoader.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

using namespace zelta;
using namespace zelta::test;
using namespace zelta::pesagem_caminhao;
using namespace Qt::StringLiterals;

// Exercises truck weighing at two levels: the weight file reader and the hour and net rules are
// called directly, and the weighing dialog is driven through its widgets against a seeded
// database. For the dialog, the fixture opens the list and the detail, then installs a dialog
// factory and clicks the include button, so the test's action runs inside the modal loop. The
// action checks the detail's Q_Pesagem dataset, which the dialog edits, and the stored row is
// checked once the dialog has closed. Message boxes are captured by a scripted guard, so their
// count and order are part of what is asserted.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Expected both when the weight file is missing and when it was read but could not be deleted; the
// dialog test expects it again for a tare with no file.
const QString problema = u"Problemas com a balança! Verifique ou tente novamente!"_s;

// --- the weight file ----------------------------------------------------------------------

struct CasoArquivo {
    const char* nome;
    const char* conteudo; // nullptr: no file
    bool somenteLeitura;  // the folder refuses the deletion
    // Empty when no weight may be returned; erro and avisa then tell whether that came from an
    // exception or from a warning box.
    std::optional<double> peso;
    bool erro; // a conversion error reaches the error dialog
    bool apagado;
    bool avisa;
};

// The reader has three outcomes: a weight with the file deleted, an Error with the file kept, or
// no weight with a warning. A file that cannot be deleted gives no weight even though its content
// is valid, so the same weighing cannot be taken twice.
TEST(PesagemCaminhaoArquivo, WeightIsTakenOnlyOnceTheFileIsGone) {
    // The digits start at the fourth character and at most six are used: "ABC012345" gives 012345,
    // so 12345, and the text after the line break is ignored. "ABC1234" has only four digits and
    // still gives 1234, while "AB" ends before the digits begin.
    const CasoArquivo casos[] = {
        {"six digits", "ABC012345\r\nrest", false, 12345, false, true, false},
        {"short line", "ABC1234", false, 1234, false, true, false},
        {"too short", "AB", false, std::nullopt, true, false, false},
        {"letters", "ABC12X345", false, std::nullopt, true, false, false},
        {"missing", nullptr, false, std::nullopt, false, false, true},
        {"not deletable", "ABC012345", true, std::nullopt, false, false, true},
    };
    for (const CasoArquivo& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.somenteLeitura && geteuid() == 0)
            continue; // the superuser deletes from a read-only folder
        // A new guard for each case, so the count checked at the end belongs to this case alone;
        // the last two cases both expect exactly one box.
        ScriptedMessages::Guard mensagens;
        QTemporaryDir dir;
        const QString caminho = dir.filePath(u"peso.txt"_s);
        if (c.conteudo) {
            // The file object lives only in this block; its destructor flushes and closes the file
            // before the reader opens it.
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        // Deleting a file needs write permission on its folder, not on the file. Without it the
        // content can still be read, and only the deletion fails.
        if (c.somenteLeitura)
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        std::optional<double> peso;
        bool erro = false;
        try {
            peso = lerArquivoPeso(caminho);
        } catch (const Error&) {
            erro = true;
        }
        // Write permission comes back before the first assertion, because a failing ASSERT leaves
        // the test at once and QTemporaryDir could then not remove its content.
        if (c.somenteLeitura)
            QFile::setPermissions(dir.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(peso, c.peso);
        EXPECT_EQ(erro, c.erro);
        // The left side is true when no file is left. The missing case has apagado false, since
        // nothing was deleted, so the absent content is accounted for separately.
        EXPECT_EQ(!QFile::exists(caminho), c.apagado || !c.conteudo);
        // An ASSERT, because the checks below index the first box.
        ASSERT_EQ(mensagens->shown.size(), c.avisa ? 1 : 0);
        if (c.avisa) {
            EXPECT_EQ(mensagens->shown[0].text, problema);
            EXPECT_EQ(mensagens->shown[0].kind, Messages::Kind::Warning);
        }
    }
}

TEST(PesagemCaminhaoRegras, HourFollowsTheExactModelAndNetIsExact) {
    const QDateTime dia(QDate(2026, 5, 4), QTime(0, 0));
    const QDateTime agora(QDate(2026, 5, 4), QTime(14, 27, 31));
    // Only the exact upper-case name keeps the date passed in, here midnight; lower case, another
    // model and an empty name take the current time.
    EXPECT_EQ(horarioPeso(u"TOLEDO"_s, dia, agora), dia);
    EXPECT_EQ(horarioPeso(u"toledo"_s, dia, agora), agora);
    EXPECT_EQ(horarioPeso(u"LIDER"_s, dia, agora), agora);
    EXPECT_EQ(horarioPeso(QString(), dia, agora), agora);
    EXPECT_EQ(liquido(32000, 12000), 20000);
    EXPECT_EQ(liquido(0.3, 0.1), 0.2); // never 0.19999999999999998
    // A tare above the gross gives a negative net; it is not cut off at zero.
    EXPECT_EQ(liquido(100, 250.5), -150.5);
}

// --- the dialog -----------------------------------------------------------------------------

// Company 1 weighs trucks as records of their own (line 10); order 1 for tomorrow.
class PesagemCaminhaoTest : public DbTest {
protected:
    // The order's slaughter date and the date set on the list; both must be the same day for the
    // list to find the order. The general weighings are dated relative to it as well.
    QDate abate = QDate::currentDate().addDays(1);
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    std::unique_ptr<PrivateTempFolder> temp;
    // The detail form is reached through this list, so a reference from abrirDetalhe must not be
    // used after this pointer is reset or replaced.
    std::unique_ptr<TF_RecebimentoGado> lista;

    void SetUp() override {
        DbTest::SetUp();
        // The base set-up may skip or fail the test; in that case nothing is seeded and the
        // pointers stay null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lookup's texts are compared with a decimal comma ("45000,50"), so the locale is set
        // before any form is built.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        temp = std::make_unique<PrivateTempFolder>();
        // incluirPesagem replaces the weighing dialog's factory and does not put the old one back,
        // so this call is made both before and after a test.
        restaurarDialogosDetalhe();
        exec(u"INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"_s);
        exec(
            u"INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, pesagem_recebimento) "
            u"VALUES (1, 0, 1)"_s);
        exec(u"INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
             u"exibicao_assessor_recebimento) "
             u"VALUES (1, 'R')"_s);
        exec(u"INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
             u"tipo_processo) VALUES (10, 1, 'Bovinos', 1, 'M')"_s);
        exec(
            u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 1100, 'José')"_s);
        exec(u"INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
             u"'MS')"_s);
        exec(u"INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)"_s);
        exec(u"INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
             u"VALUES (300, 100, 'Fazenda Boa Vista', '79000000')"_s);
        exec(u"INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento) "
             u"VALUES (0, 0)"_s);
        Query(db())
            .sql(u"INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                 u"id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                 u"id_propriedade_rural) VALUES (1, 1, 10, :dc, :da, 'FE', 100, 300)"_s)
            .bind(u"dc"_s, QDate::currentDate().addDays(-10))
            .bind(u"da"_s, abate)
            .exec();
        // The yard scale: TOLEDO frames, weight at STX+4 (6 digits), at rest when the
        // status character at STX+2 is '0'.
        exec(u"INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'toledo', "
             u"'t')"_s);
        // Holds the frame layout and line settings only. The item row with the address or port is
        // left to the test, since those are known only once the simulator is open.
        exec(u"INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
             u"inicio_string, fim_string, posicoes_peso, tamanho_string, posicoes_estab, caracter_estab, "
             u"utiliza_estabilizacao_balancao, quantidade_verificacao_peso, bits_segundos, bits_dados, "
             u"bits_parada, paridade, controle_fluxo) VALUES (1, 1, 'YARD', 2, 13, 4, 6, 2, '0', 1, 3, 9600, "
             u"8, 1, 'Nenhum', 'Nenhum')"_s);
    }

    // The forms go first, while the temporary folder, the message guard and the database they may
    // still use exist. After an early return from SetUp the pointers are null and the resets do
    // nothing.
    void TearDown() override {
        restaurarDialogosDetalhe();
        lista.reset();
        temp.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    // The update has no WHERE because SetUp seeds a single parameter row. Both dialog tests call
    // it before opening the detail.
    void modelo(const QString& balanca) {
        Query(db()).sql(u"UPDATE zelta_pec.parametros SET balanca = :b"_s).bind(u"b"_s, balanca).exec();
    }

    /// The list on line 10 and the detail on order 1 (shown, not modal).
    TF_RecebimentoGadoDetalhe& abrirDetalhe() {
        lista = std::make_unique<TF_RecebimentoGado>();
        lista->show();
        QCoreApplication::processEvents();
        // Selecting an index from code does not send the combo box's user-activation signal, so
        // the click handler is called directly on the next line.
        lista->DBLookupComboBox1->setCurrentIndex(lista->DBLookupComboBox1->findText(u"Bovinos"_s));
        lista->DBLookupComboBox1Click();
        lista->setDataAbate(abate);
        // Leaves the list's dataset on order 1, which the detail then shares. It is an EXPECT
        // because gtest allows ASSERT only in functions returning void, and this one returns a
        // reference.
        EXPECT_TRUE(lista->MainTable->locate(u"Número Ordem Compra"_s, 1.0));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        return d;
    }

    /// "Inclui" on the detail's weighings; `acao` runs while the weighing dialog is the
    /// modal window (it must close it).  The station is set before the dialog is shown.
    void incluirPesagem(TF_RecebimentoGadoDetalhe& d, const std::optional<TParametrizacaoPeriferico>& estacao,
                        const std::function<void(TF_RecebimentoGadoDetalhePesagem&)>& acao) {
        // The station is captured by value because the factory stays installed after this method
        // has returned.
        dialogosDetalhe().pesagem =
            [estacao](TF_RecebimentoGadoDetalhe& detalhe) -> std::unique_ptr<TF_DetailGrid5> {
            auto dialogo = std::make_unique<TF_RecebimentoGadoDetalhePesagem>(detalhe, &detalhe);
            if (estacao)
                dialogo->setParametroPeriferico(*estacao);
            return dialogo;
        };
        // Set only when the expected dialog came up. Without it, a dialog that never opened would
        // leave the action's checks unrun and the test green.
        bool rodou = false;
        // Registered before the click, because the click does not return until the modal dialog is
        // closed. The locals captured by reference stay alive for that reason.
        whenModal([&](QWidget* modal) {
            auto* dialogo = qobject_cast<TF_RecebimentoGadoDetalhePesagem*>(modal);
            ASSERT_NE(dialogo, nullptr);
            rodou = true;
            // The offscreen platform activates no window by itself; the clerk's is active.
            QApplication::setActiveWindow(dialogo);
            acao(*dialogo);
        });
        d.b_IncluiPesagem->click();
        EXPECT_TRUE(rodou);
    }

    static void digitar(QWidget* edit, const QString& texto) {
        QApplication::setActiveWindow(edit->window());
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // If the edit did not get the focus, the keys below would go to another widget, so the
        // typing stops here.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // Selects the present text so that the typed digits replace it instead of being added to
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), texto);
        // Leaving the edit is what carries the typed value into the dataset and recalculates the
        // net; callers read the fields right afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

// The simulator's truck drives on and settles; the display is yellow while it moves and
// green with its age once at rest; "Peso Bruto" writes the settled weight (the hour of a
// TOLEDO company is the dialog's 00:00); a typed tare gives the net; the save writes the
// weigher.  Over loopback TCP and over a pseudo-terminal.
TEST_P(PesagemCaminhaoTest, SettledWeightFromTheYardScaleAndATypedTare) {
    // "I" is the TCP route and "S" the serial one, as stored in the item row's comunicacao column.
    for (const char* via : {"I", "S"}) {
        SCOPED_TRACE(via);
        // Both passes insert an item with id 1, and the queries after the save have no WHERE, so
        // each pass starts with these two tables empty.
        exec(u"DELETE FROM zelta_pcp.parametro_balanca_item"_s);
        exec(u"DELETE FROM zelta_pec.pesagem_gado"_s);
        sim::SimulatorSettings settings;
        settings.profile = sim::WeightProfile::truck(32000, 6);
        settings.framesPerSecond = 50;
        sim::YardScaleSimulator balanca(settings);
        // The simulator is opened before the row is written, because the TCP port or the terminal
        // path it obtains goes into that row.
        if (QString::fromLatin1(via) == u"I"_s) {
            ASSERT_TRUE(balanca.listenTcp());
            exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                 u"id_parametro_balanca, id_balanca, comunicacao, ip, ip_porta) VALUES (1, 1, 1, 'I', "
                 u"'127.0.0.1', %1)"_s.arg(balanca.tcpPort()));
        } else {
            ASSERT_TRUE(balanca.openPseudoTerminal());
            exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                 u"id_parametro_balanca, id_balanca, comunicacao, porta) VALUES (1, 1, 1, 'S', '%1')"_s.arg(
                     balanca.pseudoTerminalPath()));
        }
        balanca.start();
        modelo(u"TOLEDO"_s);
        // Loaded after the insert, so that the record carries this pass's address or port.
        const TParametrizacaoPeriferico estacao = CarregarParametrizacaoPeriferico(1, u"YARD"_s);
        TF_RecebimentoGadoDetalhe& d = abrirDetalhe();
        incluirPesagem(d, estacao, [&](TF_RecebimentoGadoDetalhePesagem& f) {
            // The dialog edits the detail's own dataset, so the effect of a button can be checked
            // here before anything is saved.
            Dataset& q = *d.Q_Pesagem;
            const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
            EXPECT_EQ(q.fieldByName(u"Data Peso Bruto"_s).asDateTime(), hoje);
            EXPECT_EQ(q.fieldByName(u"Data Tara"_s).asDateTime(), hoje);
            EXPECT_TRUE(f.pnlVisorPesagem->isVisible());
            ASSERT_NE(f.conexao(), nullptr);
            EXPECT_EQ(f.Numero(), 0);
            // Remembers that the moving state was seen at least once. The final weight alone would
            // not show that the display had followed the truck, and the nonzero text keeps the
            // initial "0" from counting.
            bool viuAmarelo = false;
            EXPECT_TRUE(waitFor(
                [&] {
                    if (f.lblPesoBruto->property("estavel") == false && f.lblPesoBruto->text() != u"0"_s)
                        viuAmarelo = true;
                    return viuAmarelo && f.Numero() == 32000;
                },
                15000));
            // Checks only that one of the two colours is set; the wait for the age text that
            // follows shows the weight is at rest.
            EXPECT_TRUE(f.lblPesoBruto->styleSheet().contains(u"lime"_s) ||
                        f.lblPesoBruto->styleSheet().contains(u"yellow"_s));
            EXPECT_TRUE(waitFor([&] { return f.lblIdadePeso->text().startsWith(u"estável há "_s); }));
            f.b_PesoBruto->click();
            EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 32000);
            EXPECT_EQ(f.DBNumEdit1->text(), u"32000"_s); // no thousands separator
            // The weight's date is today at 00:00, and an exact TOLEDO model keeps that time
            // instead of the clock's.
            EXPECT_EQ(q.fieldByName(u"Horário Peso Bruto"_s).displayText(), u"00:00"_s);
            EXPECT_EQ(q.fieldByName(u"Balanceiro"_s).asString(), UsuarioAtual());
            // "Configurar" (serial only): the port closed, its settings in the setup dialog,
            // then opened again with the station's settings.
            EXPECT_EQ(f.b_Configuracao->isEnabled(), QString::fromLatin1(via) == u"S"_s);
            if (f.b_Configuracao->isEnabled()) {
                QString baud;
                bool fechada = false;
                // The weighing dialog is itself modal, so it has to be excluded for the callback
                // to get the setup dialog.
                whenModalOtherThan(&f, [&](QWidget* modal) {
                    auto* setup = qobject_cast<DialogoPortaSerial*>(modal);
                    ASSERT_NE(setup, nullptr);
                    // Recorded while the setup dialog is open, since the port is open again by the
                    // time the click returns.
                    fechada = !f.conexao()->portaSerial().isOpen();
                    baud = setup->cbBaud->currentText();
                    // Deliberately differs from the station's 9600; finding 9600 after the dialog
                    // is accepted proves that the station's settings are applied again.
                    setup->cbBaud->setCurrentText(u"4800"_s);
                    setup->accept();
                });
                f.b_Configuracao->click();
                EXPECT_TRUE(fechada);
                EXPECT_EQ(baud, u"9600"_s);
                EXPECT_TRUE(f.conexao()->lendo());
                EXPECT_EQ(f.conexao()->portaSerial().baudRate(), 9600);
            }
            digitar(f.DBNumEdit2, u"12000"_s);
            EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 12000);
            EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 20000);
            // Saving also closes the dialog, which lets incluirPesagem return.
            f.B_Grava->click();
        });
        EXPECT_EQ(scalar(u"SELECT peso_liquido FROM zelta_pec.pesagem_gado"_s).toDouble(), 20000);
        EXPECT_EQ(scalar(u"SELECT balanceiro FROM zelta_pec.pesagem_gado"_s).toString(), UsuarioAtual());
        EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
        // Nothing clears the captured boxes in this test, so the check in the second pass covers
        // both routes.
        EXPECT_TRUE((*mensagens)->shown.isEmpty()) << (*mensagens)->shown.value(0).text.toStdString();
        d.hide();
        // Destroys the forms while this pass's simulator still exists; the next pass builds a new
        // list.
        lista.reset();
    }
}

// A station not set up: the box, no display, the buttons write Numero (0).  General
// weighings from three days before the list's date on (cancelled ones too), newest first;
// the chosen one gives both weights, dates and the plate, but not the weigher.  Then a
// weight file configured: the gross comes from it and the file is gone; the tare finds
// none and changes nothing.
TEST_P(PesagemCaminhaoTest, StationNotSetUpGeneralWeighingsAndAWeightFile) {
    modelo(u"LIDER"_s);
    // Category 2 is not shown in receiving, so its weighing must be left out whatever its date.
    exec(u"INSERT INTO zelta_pec.categoria_pesagem (id_categoria_pesagem, descricao, visualiza_recebimento) "
         u"VALUES (1, 'Gado', 1), (2, 'Grãos', 0)"_s);
    struct Geral {
        // dias counts from the slaughter date: -3 is the oldest day still offered and -4 is one
        // day too old.
        int id, dias, categoria, cancelado;
        double bruto, tara;
    };
    // Each row tests one rule: 1 is too old, 2 lies on the limit, 3 is cancelled but still
    // offered, 4 has the hidden category, and 5 has decimals and the highest id of the newest day.
    for (const Geral& g :
         {Geral{1, -4, 1, 0, 41000, 11000}, Geral{2, -3, 1, 0, 42000, 12000}, Geral{3, 0, 1, 1, 43000, 13000},
          Geral{4, 0, 2, 0, 44000, 14000}, Geral{5, 0, 1, 0, 45000.5, 15000.25}})
        Query(db())
            .sql(
                u"INSERT INTO zelta_pec.pesagem (id_pesagem, id_categoria_pesagem, placa, uf_placa, "
                u"data_criacao, "
                u"peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido, cancelado) VALUES (:i, :c, :p, "
                u"'MS', :d, :b, :db, :t, :dt, :l, :x)"_s)
            .bind(u"i"_s, g.id)
            .bind(u"c"_s, g.categoria)
            .bind(u"p"_s, u"ABC%1D23"_s.arg(g.id))
            .bind(u"d"_s, abate.addDays(g.dias))
            .bind(u"b"_s, g.bruto)
            .bind(u"db"_s, QDateTime(abate.addDays(g.dias), QTime(7, 15)))
            .bind(u"t"_s, g.tara)
            .bind(u"dt"_s, QDateTime(abate.addDays(g.dias), QTime(9, 40)))
            .bind(u"l"_s, g.bruto - g.tara)
            .bind(u"x"_s, g.cancelado)
            .exec();

    TF_RecebimentoGadoDetalhe& d = abrirDetalhe();
    // An empty station record still goes through the setter, and the warning has already been
    // shown when this action starts.
    incluirPesagem(d, TParametrizacaoPeriferico{}, [&](TF_RecebimentoGadoDetalhePesagem& f) {
        Dataset& q = *d.Q_Pesagem;
        ASSERT_EQ((*mensagens)->shown.size(), 1);
        EXPECT_EQ(
            (*mensagens)->shown[0].text,
            u"Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em Parâmetros "
            u"da Produção!"_s);
        EXPECT_EQ((*mensagens)->shown[0].caption, u"Atenção"_s);
        EXPECT_FALSE(f.pnlVisorPesagem->isVisible());
        EXPECT_FALSE(f.b_Configuracao->isEnabled());
        // A tare set beforehand makes the recalculation visible: the gross button writes 0, and 0
        // - 5000 gives -5000.
        q.fieldByName(u"Tara"_s).setValue(5000.0);
        f.b_PesoBruto->click();
        EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 0);
        EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), -5000);

        // An empty tare date: the message, the focus on its edit, nothing changed.
        (*mensagens)->shown.clear();
        q.fieldByName(u"Data Tara"_s).clear();
        f.b_Tara->click();
        ASSERT_EQ((*mensagens)->shown.size(), 1);
        EXPECT_EQ((*mensagens)->shown[0].text, u"Preencha a data da Tara!"_s);
        EXPECT_EQ(QApplication::focusWidget(), f.AdrockDBDateTimeEdit2);
        // Had the button gone on, the tare would now be 0, the current value of Numero.
        EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 5000);

        // The general weighings' lookup, answered in its dialog.
        int oferecidas = -1;
        QStringList primeira;
        whenModalOtherThan(&f, [&](QWidget* modal) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(pesquisa, nullptr);
            oferecidas = pesquisa->Query->recordCount();
            // The first row is the newest, and OK takes the row the lookup stands on, so weighing
            // 5 is the one copied.
            pesquisa->Query->first();
            // The names contain accented letters in a plain char array, so they are converted from
            // UTF-8 before the field is looked up.
            for (const char* campo : {"Número", "Peso Bruto", "Tara"})
                primeira << pesquisa->Query->fieldByName(QString::fromUtf8(campo)).asString();
            pesquisa->B_OK->click();
        });
        f.b_Pesagem->click();
        EXPECT_EQ(oferecidas, 3); // 5, 3 (cancelled) and 2 (three days before); not 1 nor 4
        EXPECT_EQ(primeira, QStringList({u"5"_s, u"45000,50"_s, u"15000,25"_s}));
        EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 45000.5);
        EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 15000.25);
        EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 30000.25);
        // The date emptied above is filled from the chosen weighing, with that weighing's own time
        // and not the clock's.
        EXPECT_EQ(q.fieldByName(u"Data Tara"_s).asDateTime(), QDateTime(abate, QTime(9, 40)));
        EXPECT_EQ(q.fieldByName(u"Placa"_s).asString(), u"ABC5D23"_s);
        EXPECT_EQ(q.fieldByName(u"Balanceiro"_s).asString(), UsuarioAtual()); // from the gross button
        (*mensagens)->answers.push_back(Messages::Answer::No);                // "save?" on leaving: no
        // Leaving asks whether to save, so the answer had to be queued before this click.
        f.B_Sair->click();
    });
    EXPECT_EQ(scalar(u"SELECT count(*) FROM zelta_pec.pesagem_gado"_s).toInt(), 0);

    // A weight file configured.
    const QString arquivo =
        QDir::temp().filePath(u"balancao-%1.txt"_s.arg(QCoreApplication::applicationPid()));
    // With a file name configured, the weight buttons read the file instead of Numero. The process
    // id in the name keeps test processes running side by side apart.
    Query(db()).sql(u"UPDATE zelta.config_zelta SET arquivo_balancao = :a"_s).bind(u"a"_s, arquivo).exec();
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The six digits 031250 after the three leading characters give 31250.
        f.write("ABC031250\n");
    }
    (*mensagens)->shown.clear();
    (*mensagens)->answers.clear();
    incluirPesagem(d, TParametrizacaoPeriferico{}, [&](TF_RecebimentoGadoDetalhePesagem& f) {
        Dataset& q = *d.Q_Pesagem;
        // The station is still not set up: its box, whatever the weights' source.
        ASSERT_EQ((*mensagens)->shown.size(), 1);
        EXPECT_TRUE((*mensagens)->shown[0].text.startsWith(u"Atenção! Balança não parametrizada"_s));
        EXPECT_FALSE(f.pnlVisorPesagem->isVisible());
        // There is no scale connection at all, so the gross checked below can only have come from
        // the file.
        EXPECT_EQ(f.conexao(), nullptr);
        f.b_PesoBruto->click();
        EXPECT_EQ(q.fieldByName(u"Peso Bruto"_s).asFloat(), 31250);
        EXPECT_FALSE(QFile::exists(arquivo));
        // The gross button has used up the file, so this one finds none: the second box appears,
        // the tare stays 0 and the net is 31250 - 0.
        f.b_Tara->click();
        ASSERT_EQ((*mensagens)->shown.size(), 2);
        EXPECT_EQ((*mensagens)->shown[1].text, problema);
        EXPECT_EQ(q.fieldByName(u"Tara"_s).asFloat(), 0);
        EXPECT_EQ(q.fieldByName(u"Peso Líquido"_s).asFloat(), 31250);
        f.B_Grava->click();
    });
    // The first dialog was left without saving, so this is the only row in the table.
    EXPECT_EQ(scalar(u"SELECT peso_bruto FROM zelta_pec.pesagem_gado"_s).toDouble(), 31250);
}

} // namespace

// Supplies the parameters for the TEST_P cases above; gtest does not run a TEST_P that has no
// instantiation.
ZELTA_DB_TEST_SUITE(PesagemCaminhaoTest);
