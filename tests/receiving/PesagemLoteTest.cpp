// The lot weighing of a receiving item as the clerk uses it: groups typed or taken from
// the yard scale with F5, the item's head count following in the same transaction, the
// pen allocations read back, grid changes, and the undo of the newest weighing with its
// refusals -- on both engines, offscreen, the simulator on a pseudo-terminal and on
// loopback TCP.
#include "../framework/ModalDriver.h"
#include "../scale/PortsTestSupport.h"
#include "DbTest.h"
#include "ItensRecebimento.h"
#include "ScriptedMessages.h"
#include "YardScaleSimulator.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/NumericEdit.h"
#include "framework/UpdateSql.h"
#include "receiving/DialogosItem.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "scale/ConexaoBalanca.h"
#include "scale/ParametrizacaoPerifericoLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using namespace zelta::test;

// Drives the real weighing screen with synthetic key presses and clicks, then compares three views
// of the result: the widgets, the datasets behind the grids, and the rows in the database. The
// fixture's SetUp writes the master rows and hands the screen a context. Each test passes a lambda
// to abrir, which runs it while the modal screen is open and closes the screen if the lambda did
// not. Messages the screen raises are collected by a guard and emptied by textos, so each check
// sees what was raised since the previous call. Rows the screen must find have to be inserted
// before abrir.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// SetUp inserts the order and the receiving under these ids but no item. A test that edits calls
// item(kItem, ...) first, while the one for a new item reads the id the screen gave it.
constexpr int kOrdem = 1000001;
constexpr int kRecebimento = 1000010;
constexpr int kItem = 1000020;

/// The session user's permissions, as the entry reads them.
struct Funcionario {
    Dataset q;
    // Sets only the name and the SQL. SetUp opens the query later, once the row for the current
    // user is in zelta_rh.funcionario; opened earlier it would find no permission row.
    Funcionario() {
        q.setName(QStringLiteral("Q_Funcionario"));
        q.sql() << QStringLiteral("SELECT f.permite_recepcionar_especie ,f.permite_pesomanual_recebimento")
                << QStringLiteral("  FROM zelta_rh.funcionario f WHERE f.username = zelta_usuario()");
    }
};

// The station of the yard: a TOLEDO indicator, weight at STX+4 (6 digits), at rest when
// the status at STX+2 is '0', on a pseudo-terminal ("S") or loopback TCP ("I").
TParametrizacaoPeriferico estacaoSimulador(QSqlDatabase& db, sim::YardScaleSimulator& balanca, bool tcp) {
    // The row's id is fixed at 1 and the scale test comes here twice, first for the
    // pseudo-terminal and then for TCP. Without the delete the first pass's row would still be
    // there when the second is inserted.
    Query(db).sql(QStringLiteral("DELETE FROM zelta_pcp.parametro_balanca_item")).exec();
    if (tcp)
        Query(db)
            .sql(QStringLiteral(
                "INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                "id_parametro_balanca, id_balanca, comunicacao, ip, ip_porta) VALUES (1, 1, 1, "
                "'I', '127.0.0.1', :p)"))
            .bind(QStringLiteral("p"), balanca.tcpPort())
            .exec();
    else
        Query(db)
            .sql(QStringLiteral(
                "INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                "id_parametro_balanca, id_balanca, comunicacao, porta) VALUES (1, 1, 1, 'S', :p)"))
            .bind(QStringLiteral("p"), balanca.pseudoTerminalPath())
            .exec();
    // The row written above says only how the scale is reached. The frame layout comes from the
    // parametro_balanca row for 'YARD' that SetUp wrote, so this works only after SetUp. The
    // simulator must already be listening too, because its port or path is copied into the row.
    return CarregarParametrizacaoPeriferico(1, QStringLiteral("YARD"));
}

} // namespace

class PesagemLoteTest : public DbTest {
protected:
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    std::unique_ptr<PrivateTempFolder> temp;
    std::unique_ptr<ItensRecebimento> itens;
    std::unique_ptr<Funcionario> funcionario;
    ContextoItem contexto;
    TParametrizacaoPeriferico estacao; // not set up unless a test says so

    // Builds the smallest set of rows the screen can work with, parents before children, then
    // opens the datasets over them and fills the context. No item and no way to reach a scale are
    // set up here: a test adds those itself.
    void SetUp() override {
        DbTest::SetUp();
        // The base class may have skipped or failed the test, and then there is nothing to fill.
        // The pointers stay null, which TearDown copes with.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Typed numbers and labels depend on this locale: "4500,5" has to be read as 4500.5, and
        // 5200 has to be shown as "5.200,000".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        temp = std::make_unique<PrivateTempFolder>();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametros (codigo_empresa, local_recebimento_animais) "
                            "VALUES (1, 'Baia')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 1)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(1, 'Boi', 'M', 1)"));
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                 "id_linha_producao, data_compra, data_abate, situacao, peso_morto) VALUES (%1, 1, 10, "
                 "'2026-12-10', '2026-12-16', 'FE', 1)")
                 .arg(kOrdem));
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                 "data_emissao) VALUES (%1, %2, '2026-12-16')")
                 .arg(kRecebimento)
                 .arg(kOrdem));
        // The user may type weights.
        exec(QStringLiteral("INSERT INTO zelta_rh.funcionario (codigo_funcionario, nome, username, "
                            "permite_pesomanual_recebimento) VALUES (1, 'Balanceiro', '%1', 1)")
                 .arg(UsuarioAtual()));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, "
            "'toledo', 't')"));
        // The frame layout that estacaoSimulador relies on: start byte 2 (STX), end byte 13 (CR),
        // weight from position 4 over 6 digits, status at position 2 with '0' meaning at rest.
        // Change these together with the simulator's frames, or no stable weight arrives.
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
            "inicio_string, fim_string, posicoes_peso, tamanho_string, posicoes_estab, caracter_estab, "
            "utiliza_estabilizacao_balancao, quantidade_verificacao_peso, bits_segundos, bits_dados, "
            "bits_parada, paridade, controle_fluxo, mascara_string_peso) VALUES (1, 1, 'YARD', 2, 13, 4, 6, "
            "2, "
            "'0', 1, 3, 9600, 8, 1, 'Nenhum', 'Nenhum', '#,##0.000')"));
        itens = std::make_unique<ItensRecebimento>(kRecebimento, kOrdem);
        funcionario = std::make_unique<Funcionario>();
        funcionario->q.open();
        // The context keeps plain pointers to datasets the fixture owns. They stay valid because
        // the screen is a local of abrir and is gone before TearDown releases them.
        contexto.Q_Item = &itens->q;
        contexto.Q_Funcionario = &funcionario->q;
        // The entry's side is answered with constants: a null date, the order number as a double,
        // lot kind "A" and no slaughter schedule. The last stays false in UndoRefusals as well, so
        // the refusal seen there comes from the id_lote_abate value written to the allocation.
        contexto.dataFechamento = [] {
            return QVariant();
        };
        contexto.numeroOrdem = [] {
            return QVariant(double(kOrdem));
        };
        contexto.tipoLoteAbate = [] {
            return QStringLiteral("A");
        };
        contexto.verificaExisteEscalaAbate = [] {
            return false;
        };
    }

    // GoogleTest calls this even when SetUp returned early, and resetting a null unique_ptr does
    // nothing. The datasets are released before the base class cleans up, and the locale goes back
    // to C so that the Brazilian one does not reach later tests in the same process.
    void TearDown() override {
        itens.reset();
        funcionario.reset();
        temp.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    // Writes straight to the table, past any open dataset, so it has to run before abrir loads the
    // items.
    void item(int id, int quantidade) {
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, %3)")
                 .arg(id)
                 .arg(kRecebimento)
                 .arg(quantidade));
    }

    /// Opens the screen on the item (new: NovoRegistro) and runs `acao` while it is the
    /// modal window; `acao` closes it.
    void abrir(bool novo, const std::function<void(TF_RecebimentoGadoDetalheRecebimentoPesagem&)>& acao) {
        // Opening the items here, not in SetUp, lets a test insert its rows first. When editing,
        // the cursor must stand on kItem before the screen opens; if the item is missing, the
        // assertion returns from abrir and no screen is shown.
        itens->abrir();
        if (!novo) {
            ASSERT_TRUE(itens->q.locate(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), double(kItem)));
        }
        TF_RecebimentoGadoDetalheRecebimentoPesagem tela(contexto);
        tela.setParametroPeriferico(estacao);
        bool rodou = false;
        // Must be registered before NovoRegistro or AlteraRegistro, since these return only after
        // the modal screen has closed. The lambda therefore runs inside their event loop.
        whenModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &tela);
            rodou = true;
            // QApplication::focusWidget() is null while no window of the application is active,
            // and the key helpers send their keys to that widget. Offscreen there is no window
            // manager to activate the screen, so it is done by hand and the events are processed
            // before the first key.
            QApplication::setActiveWindow(&tela);
            QCoreApplication::processEvents();
            acao(tela);
            // A failed ASSERT inside acao only leaves the lambda. Closing here ends the modal loop
            // in that case too, where the test would otherwise hang; tests that press B_Grava
            // themselves skip this.
            if (tela.isVisible())
                tela.B_Sair->click();
        });
        if (novo)
            tela.NovoRegistro(itens->q);
        else
            tela.AlteraRegistro(itens->q);
        // Without this check a screen that never opened would let the test pass with none of its
        // expectations run.
        EXPECT_TRUE(rodou);
    }

    // The key goes to whichever widget has the focus, as it does for a clerk. Processing the
    // events afterwards lets the focus move and the slots finish before the caller looks at the
    // result.
    static void tecla(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    /// A function key, then the text typed into the box it focused.
    static void digitar(Qt::Key key, const QString& texto) {
        tecla(key);
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        // Ctrl+A selects what the box already holds, so the typed text replaces it. Otherwise a
        // second weight of 5100 could be appended to what is left of the first.
        QTest::keyClick(foco, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(foco, texto);
    }
    /// One group typed as the clerk does: pen (F9), heads (F7), weight (F6, Manual), F5.
    void pesar(TF_RecebimentoGadoDetalheRecebimentoPesagem& t, int curral, int cabecas, const QString& peso) {
        // A click toggles the box, so it is made only when Manual is off. Clicking for every group
        // would switch it off at the second one, clearing the weight and keeping F6 from reaching
        // the weight box.
        if (!t.CheckBoxManual->isChecked())
            t.CheckBoxManual->click();
        digitar(Qt::Key_F9, QString::number(curral));
        digitar(Qt::Key_F7, QString::number(cabecas));
        digitar(Qt::Key_F6, peso);
        tecla(Qt::Key_F5);
    }

    // Reads the table and not the dataset, so it shows what was really written, even while the
    // screen is still open.
    double quantidadeItem(int id = kItem) {
        return scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.item_recebimento_gado WHERE "
                                     "id_item_recebimento_gado = %1")
                          .arg(id))
            .toDouble();
    }
    int pesagens() {
        return scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.lote_abate_pesagem")).toInt();
    }
    // Returns the messages raised since the last call and forgets them. A bare textos() at the
    // start of a lambda throws away what opening the screen raised, such as the notice that no
    // scale is set up.
    QStringList textos() {
        QStringList t;
        for (const auto& m : (*mensagens)->shown)
            t << m.text;
        (*mensagens)->shown.clear();
        return t;
    }
};

// A new item: its first F5 saves it; 10 + 12 heads -> 22; undo -> 10; undo -> 1; a third
// undo finds nothing.  The allocations follow, the species locks, the pen has the
// company's name, and the kind stays between groups.
TEST_P(PesagemLoteTest, GroupsAddUpAndTheNewestIsUndone) {
    // Lives outside the lambda because the screen assigns the id of a new item, and the item is
    // checked once more after the screen has closed.
    double idItem = 0;
    abrir(true, [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
        EXPECT_EQ(textos(), QStringList{u8("Atenção! Balança não parametrizada, verifique as Parametrizações "
                                           "da Estação em Parâmetros da Produção!")});
        EXPECT_EQ(t.Label_pesagem_desativada->text(), u8("Pesagem desativada. Balança não parametrizada."));
        EXPECT_EQ(t.LabelLocal->text(), QStringLiteral("Baia(F9)"));
        EXPECT_EQ(t.DS_LoteAbateCurral->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Baia"));
        EXPECT_TRUE(t.RadioButtonVivo->isChecked());
        EXPECT_TRUE(t.CheckBoxManual->isEnabled());
        Dataset& it = itens->q;
        it.fieldByName(u8("Código Espécie")).setValue(1);
        // A new item starts with one head. That is a default, not a weighed animal: the first
        // group of 10 gives 10 and not 11, because the item's count becomes the sum of its
        // weighings.
        EXPECT_EQ(it.fieldByName(QStringLiteral("Quantidade")).asInteger(), 1);
        idItem = it.fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).asFloat();

        pesar(t, 7, 10, QStringLiteral("4500,5"));
        EXPECT_TRUE(textos().isEmpty());
        EXPECT_EQ(quantidadeItem(int(idItem)), 10);
        EXPECT_EQ(QApplication::focusWidget(), t.NumEditQuantidade);
        EXPECT_FALSE(t.DBEdit1->isEnabled()) << "the species is locked once weighed";
        pesar(t, 7, 12, QStringLiteral("5100"));
        EXPECT_EQ(quantidadeItem(int(idItem)), 22);
        EXPECT_EQ(it.fieldByName(QStringLiteral("Quantidade")).asInteger(), 22);
        EXPECT_EQ(t.Q_Pesagem->recordCount(), 2);
        EXPECT_EQ(t.Q_Pesagem->fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), 12); // newest first
        // Both groups went to pen 7, so they share one allocation row with 10 + 12 = 22 heads,
        // while the weighings stay two separate rows.
        EXPECT_EQ(t.Q_LoteAbateCurral->recordCount(), 1);
        EXPECT_EQ(t.Q_LoteAbateCurral->fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), 22);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT manual FROM zelta_pec.lote_abate_pesagem WHERE quantidade = 10"))
                .toInt(),
            1);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT peso FROM zelta_pec.lote_abate_pesagem WHERE quantidade = 10"))
                .toDouble(),
            4500.5);

        // The newest group, 12 heads, goes first: 22 - 12 = 10 in the item and in the pen. The
        // second undo takes the last group, and the item then returns to its default of 1, not to
        // 0.
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_TRUE(textos().isEmpty());
        EXPECT_EQ(quantidadeItem(int(idItem)), 10);
        EXPECT_EQ(t.Q_LoteAbateCurral->fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), 10);
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(quantidadeItem(int(idItem)), 1);
        EXPECT_TRUE(t.Q_LoteAbateCurral->isEmpty()) << "the empty allocation is dropped";
        EXPECT_TRUE(t.DBEdit1->isEnabled());
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(textos(), QStringList{u8("Não existe pesagem a estornar!")});
        t.B_Grava->click();
    });
    // Checked again after saving, because B_Grava must not bring back a head count from before the
    // undos.
    EXPECT_EQ(quantidadeItem(int(idItem)), 1);
    EXPECT_EQ(pesagens(), 0);
}

// F5 with nothing weighed or no heads records nothing; Manual unticked clears a typed weight.
TEST_P(PesagemLoteTest, ConfirmationNeedsWeightAndHeads) {
    item(kItem, 1);
    abrir(false, [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
        textos();
        tecla(Qt::Key_F5);
        EXPECT_EQ(textos(), QStringList{u8("Peso não informado!")});
        t.CheckBoxManual->click();
        // With 300 as the weight, the zero head count is the only thing left to refuse, so the
        // message can be told apart from the one above. The focus then moves to the heads box for
        // the correction.
        digitar(Qt::Key_F6, QStringLiteral("300"));
        digitar(Qt::Key_F7, QStringLiteral("0"));
        tecla(Qt::Key_F5);
        EXPECT_EQ(textos(), QStringList{u8("Quantidade não informada!")});
        EXPECT_EQ(QApplication::focusWidget(), t.NumEditQuantidade);
        t.CheckBoxManual->click(); // unticked: the typed weight goes
        EXPECT_TRUE(t.NumEditPeso->value().isZero());
        EXPECT_FALSE(t.ledAceso());
        tecla(Qt::Key_F6);
        EXPECT_NE(QApplication::focusWidget(), t.NumEditPeso) << "F6 reaches the weight only with Manual";
    });
    // Both refusals must leave the tables as they were: no weighing row, and the item still at the
    // single head it was inserted with.
    EXPECT_EQ(pesagens(), 0);
    EXPECT_EQ(quantidadeItem(), 1);
}

// The undo refuses while the pen is on the slaughter schedule and while a lot of the order
// is released for invoicing (date and user); a date alone does not count.
TEST_P(PesagemLoteTest, UndoRefusals) {
    item(kItem, 1);
    // This one lot serves both refusals: first the allocation points to it, later its own release
    // columns are filled in.
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia) "
             "VALUES (1, %1, '2026-12-16', 1)")
             .arg(kOrdem));
    abrir(false, [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
        textos();
        pesar(t, 3, 10, QStringLiteral("4000"));
        ASSERT_EQ(quantidadeItem(), 10);
        // No WHERE is needed, as the single group weighed has left one allocation row. It is set
        // behind the screen's back, so the undo must look at the table and not at what the grid
        // loaded earlier.
        exec(QStringLiteral("UPDATE zelta_pec.lote_abate_curral SET id_lote_abate = 1"));
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(
            textos(),
            QStringList{u8("A pesagem não pode ser estornada! Este lote já foi alocado na escala de abate")});
        EXPECT_EQ(pesagens(), 1);
        // Takes the pen off the schedule again, so that the next refusal can come only from the
        // release.
        exec(QStringLiteral("UPDATE zelta_pec.lote_abate_curral SET id_lote_abate = NULL"));

        exec(QStringLiteral("UPDATE zelta_pec.lote_abate SET data_liberacao_fat = '2026-12-16 10:00:00', "
                            "usuario_liberacao_fat = 'FATURISTA'"));
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(textos(),
                  QStringList{u8("A pesagem não pode ser estornada. Lotes já liberados para o faturamento")});
        EXPECT_EQ(pesagens(), 1);
        EXPECT_EQ(quantidadeItem(), 10);

        // The date stays and only the user is cleared. The same undo now goes through, so both
        // columns must be filled for a lot to count as released.
        exec(QStringLiteral("UPDATE zelta_pec.lote_abate SET usuario_liberacao_fat = NULL"));
        t.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_TRUE(textos().isEmpty());
        EXPECT_EQ(pesagens(), 0);
        EXPECT_EQ(quantidadeItem(), 1);
    });
}

// In the grid: a scale weight cannot be changed, a typed one can; heads follow into the
// item.  A dead group counts in the heads but not in the live weight under the grid.
TEST_P(PesagemLoteTest, GridChangesAndTheLiveFooter) {
    item(kItem, 1);
    // Inserted directly with manual = 0, this passes for a scale weighing without a scale being
    // connected. The fixed id 900001 lets the test find it again among the rows the screen adds.
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.lote_abate_pesagem (id_lote_abate_pesagem, id_item_recebimento_gado, "
             "numero_curral, quantidade, peso, tara, manual, tipo_pesagem) VALUES "
             "(900001, %1, 5, 10, 4000, 0, 0, 'V')")
             .arg(kItem));
    abrir(false, [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
        textos();
        t.RadioButtonMorto->click();
        pesar(t, 5, 1, QStringLiteral("450"));
        EXPECT_TRUE(t.RadioButtonMorto->isChecked()) << "the kind stays for the next group";
        // The sum of the weighings, 10 live + 1 dead = 11; the 1 the item was inserted with does
        // not count. The live weight below stays at 4000, not 4450, since the dead group's 450 is
        // left out.
        EXPECT_EQ(quantidadeItem(), 11);
        EXPECT_EQ(t.DS_Pesagem->sum(QStringLiteral("QUANTIDADE")), Decimal(11));
        EXPECT_EQ(t.DS_Pesagem->sum(QStringLiteral("PESO_VIVO")), Decimal(4000));
        EXPECT_EQ(t.Q_LoteAbateCurral->fieldByName(QStringLiteral("QUANTIDADE_MORTO")).asInteger(), 1);

        // The scale weighing: its weight is refused, its heads change.
        Dataset& p = *t.Q_Pesagem;
        ASSERT_TRUE(p.locate(QStringLiteral("ID_LOTE_ABATE_PESAGEM"), 900001.0));
        const QModelIndex peso =
            t.DS_Pesagem->index(p.recNo(), t.DS_Pesagem->columnOf(QStringLiteral("PESO")));
        // Writing through the model is the path an edit in the grid cell takes, so the screen's
        // own checks run. The refusal has to show both as a message and as an unchanged row in the
        // table.
        t.DS_Pesagem->setData(peso, 3900.0);
        EXPECT_EQ(textos(), QStringList{u8("Não é Possível Alterar o peso de uma Pesagem Automática. ")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM zelta_pec.lote_abate_pesagem WHERE "
                                        "id_lote_abate_pesagem = 900001"))
                      .toDouble(),
                  4000);
        // Located again because the row index is taken from the current record, and the test
        // should not depend on where the refused change left the cursor.
        ASSERT_TRUE(p.locate(QStringLiteral("ID_LOTE_ABATE_PESAGEM"), 900001.0));
        const QModelIndex cabecas =
            t.DS_Pesagem->index(p.recNo(), t.DS_Pesagem->columnOf(QStringLiteral("QUANTIDADE")));
        t.DS_Pesagem->setData(cabecas, 9.0);
        // 9 live + 1 dead = 10 in the item. The pen's QUANTIDADE holds just the 9, as its dead
        // head is counted apart in QUANTIDADE_MORTO.
        EXPECT_EQ(quantidadeItem(), 10);
        EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.lote_abate_curral WHERE "
                                        "numero_curral = 5"))
                      .toInt(),
                  9);

        // The typed one: its weight may change; no heads is refused.
        ASSERT_TRUE(p.locate(QStringLiteral("MANUAL"), 1.0));
        const int digitada = p.recNo();
        t.DS_Pesagem->setData(t.DS_Pesagem->index(digitada, t.DS_Pesagem->columnOf(QStringLiteral("PESO"))),
                              470.0);
        EXPECT_TRUE(textos().isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM zelta_pec.lote_abate_pesagem WHERE manual = 1"))
                      .toDouble(),
                  470);
        t.DS_Pesagem->setData(
            t.DS_Pesagem->index(digitada, t.DS_Pesagem->columnOf(QStringLiteral("QUANTIDADE"))), 0.0);
        EXPECT_EQ(textos(), QStringList{u8("Quantidade não informada!")});
        EXPECT_EQ(quantidadeItem(), 10);
        // Gives up the refused zero, so that it is not still pending when the allocation grid is
        // edited next.
        p.cancel();

        // The allocation's remark and situation are written at once; the counts are not.
        Dataset& a = *t.Q_LoteAbateCurral;
        // Makes the table differ from the grid: 109 in the row, 9 in the loaded record. If saving
        // the remark also wrote the count, the row would fall back to 9; 109 at the end shows that
        // only the edited column was written.
        exec(QStringLiteral("UPDATE zelta_pec.lote_abate_curral SET quantidade = quantidade + 100"));
        t.DS_LoteAbateCurral->setData(
            t.DS_LoteAbateCurral->index(0, t.DS_LoteAbateCurral->columnOf(QStringLiteral("OBSERVACAO"))),
            QStringLiteral("baia molhada"));
        // Back in Browse without a post from the test, so the model's setData has already stored
        // the remark.
        EXPECT_EQ(a.state(), Dataset::State::Browse);
        EXPECT_EQ(scalar(QStringLiteral("SELECT observacao FROM zelta_pec.lote_abate_curral")).toString(),
                  QStringLiteral("baia molhada"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.lote_abate_curral")).toInt(), 109);
    });
}

// The yard scale on a pseudo-terminal and on loopback TCP: a stable reading minus the tare
// fills the weight and lights the lamp; F5 stores it as a scale weight; an unstable reading
// sets 0; while Manual is ticked readings are ignored.  The entry's serial port is taken
// over while the screen reads and given back when it closes, with its weight at 0 until a
// new stable reading.
TEST_P(PesagemLoteTest, TheYardScaleFillsTheWeight) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "pseudo-terminal");
        // The second pass uses kItem again, and the queries below read peso, tara and manual
        // without a WHERE, so exactly one weighing may exist. The rows that depend on the item are
        // deleted before the item itself.
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_pesagem"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_curral"));
        exec(QStringLiteral("DELETE FROM zelta_pec.item_recebimento_gado"));
        item(kItem, 1);
        sim::SimulatorSettings settings;
        // A constant 5230 makes the expected net weight exact: less a tare of 30 it is 5200. At 50
        // frames per second a new reading comes about every 20 ms.
        settings.profile = sim::WeightProfile::fixed(5230);
        settings.framesPerSecond = 50;
        sim::YardScaleSimulator balanca(settings);
        ASSERT_TRUE(tcp ? balanca.listenTcp() : balanca.openPseudoTerminal())
            << balanca.error().toStdString();
        balanca.start();
        estacao = estacaoSimulador(db(), balanca, tcp);
        ASSERT_TRUE(estacao.Parametrizado);

        // The entry reading the same scale.
        ConexaoBalanca entrada(estacao, TelaPesagem::Caminhao);
        // Captures a local of this pass by reference, while contexto belongs to the fixture and
        // outlives it. That is why it is cleared at the end of the loop body.
        contexto.conexaoBalanca = [&entrada] {
            return &entrada;
        };
        entrada.abrir();
        if (!tcp) {
            // The entry must hold a real weight before the screen opens. Otherwise the 0 expected
            // after closing could just mean that it had never read anything.
            ASSERT_TRUE(waitFor([&] { return entrada.Numero() == 5230; }, 15000));
        }

        abrir(false, [&](TF_RecebimentoGadoDetalheRecebimentoPesagem& t) {
            textos();
            ASSERT_NE(t.conexao(), nullptr);
            if (!tcp) {
                EXPECT_EQ(entrada.estado(), EstadoConexaoBalanca::Cedida);
            }
            // Tab leaves the tare box after typing. The next frames should then show 5230 - 30 =
            // 5200; they arrive through the event loop, so the weight is waited for and not read
            // at once.
            digitar(Qt::Key_F8, QStringLiteral("30"));
            tecla(Qt::Key_Tab);
            EXPECT_TRUE(waitFor([&] { return t.NumEditPeso->value() == Decimal(5200); }, 15000))
                << t.NumEditPeso->text().toStdString();
            EXPECT_TRUE(t.ledAceso());
            EXPECT_EQ(t.LblTara->text(), QStringLiteral("30,000"));
            EXPECT_EQ(t.LblPesoLiquido->text(), QStringLiteral("5.200,000"));
            digitar(Qt::Key_F9, QStringLiteral("4"));
            digitar(Qt::Key_F7, QStringLiteral("8"));
            // Readings keep coming while pen and heads are typed, so the weight is awaited once
            // more before F5. The row then keeps the net 5200 and the tare of 30 in separate
            // columns.
            ASSERT_TRUE(waitFor([&] { return t.NumEditPeso->value() == Decimal(5200); }, 15000));
            tecla(Qt::Key_F5);
            EXPECT_TRUE(textos().isEmpty());
            EXPECT_EQ(scalar(QStringLiteral("SELECT manual FROM zelta_pec.lote_abate_pesagem")).toInt(), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM zelta_pec.lote_abate_pesagem")).toDouble(),
                      5200);
            EXPECT_EQ(scalar(QStringLiteral("SELECT tara FROM zelta_pec.lote_abate_pesagem")).toDouble(), 30);
            // ZELTA_SCREENSHOT_DIR: the screen as the clerk sees it now, for a look.
            if (const QString pasta = qEnvironmentVariable("ZELTA_SCREENSHOT_DIR"); !pasta.isEmpty())
                t.grab().save(pasta + QStringLiteral("/pesagem-lote-%1.png").arg(tcp ? u"tcp" : u"pty"));

            // An unstable reading: 0 and the lamp off.
            LeituraPeso instavel;
            // Handed to the screen directly, because the simulator's fixed profile sends 5230
            // throughout. Nothing marks this reading as stable, so its 5400 must not appear. No
            // events are processed before the checks, which keeps a real frame from overwriting
            // the result.
            instavel.exibir = true;
            instavel.peso = 5400;
            instavel.texto = QStringLiteral("5.400,000");
            t.tratarLeitura(instavel);
            EXPECT_TRUE(t.NumEditPeso->value().isZero());
            EXPECT_FALSE(t.ledAceso());

            // Manual: the scale is ignored, the typed weight stays.
            t.CheckBoxManual->click();
            digitar(Qt::Key_F6, QStringLiteral("777"));
            int enviadas = 0;
            balanca.onFrame = [&](const sim::Reading&, const QByteArray&) {
                ++enviadas;
            };
            // Twenty frames, about 0.4 s at this rate, prove that the scale was sending while 777
            // stayed in the box. Without the wait the check could pass simply because no frame had
            // come yet.
            ASSERT_TRUE(waitFor([&] { return enviadas >= 20; }, 15000));
            EXPECT_EQ(t.NumEditPeso->value(), Decimal(777));
            EXPECT_FALSE(t.ledAceso());
            // The callback holds a reference to enviadas, which ends with this lambda, while the
            // simulator goes on sending until the end of the pass.
            balanca.onFrame = nullptr;
            t.B_Grava->click();
        });
        if (!tcp) {
            EXPECT_NE(entrada.estado(), EstadoConexaoBalanca::Cedida) << "the port is given back";
            // Read before waitFor runs the event loop again; after that, fresh frames bring the
            // entry back to 5230, as the next line checks.
            EXPECT_EQ(entrada.Numero(), 0);
            EXPECT_TRUE(waitFor([&] { return entrada.Numero() == 5230; }, 15000));
        }
        entrada.fechar();
        contexto.conexaoBalanca = nullptr;
    }
}

// TEST_P only defines the tests; without an instantiation for its parameters, none of them would
// run.
ZELTA_DB_TEST_SUITE(PesagemLoteTest);
