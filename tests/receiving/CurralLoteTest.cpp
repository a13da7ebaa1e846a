// The item dialogs of a receiving as the clerk uses them: the species and breed panel they
// share (TCF_OrdemCompraRecebimentoItem), and the pens-and-lots dialog of lines that do not
// weigh by lot (pens written at once, over-allocation, the order's lot number).
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "ItensRecebimento.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/NumericEdit.h"
#include "framework/PesquisaGlobal5.h"
#include "framework/UpdateSql.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/DialogosItem.h"
#include "receiving/TCF_OrdemCompraRecebimentoItem.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoDetalhe.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ItensRecebimento;
using zelta::test::ScriptedMessages;

// QString lives in the global namespace, so GoogleTest finds this printer by argument-dependent
// lookup only if it stands there too, outside the anonymous namespace below. Without it a failed
// comparison would not print the text in readable form.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Expected texts with accents go through here because the source bytes are UTF-8; reading them as
// Latin-1 would turn "Espécie" into a different string, and field lookups and message comparisons
// would fail. Plain ASCII names can use QStringLiteral or fromLatin1 instead.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Ids of the fixture (above a million: they reach the statements as whole numbers).
constexpr int kOrdem = 1000001;
// A second order whose lot must keep its number when the lots of kOrdem are renumbered. SetUp does
// not insert it; the test that needs it does.
constexpr int kOutraOrdem = 1000002;
// The one receiving that SetUp stores, tied to kOrdem. Every row written by item() belongs to it.
constexpr int kRecebimento = 1000010;
// Id that the tests give to their stored item. SetUp does not insert it, so a test that opens the
// dialog on kItem must call item() first.
constexpr int kItem = 1000020;

// Fixture that opens the item dialogs directly on an items dataset, without the receiving entry
// around them. The tests steer a dialog through the fields below and through rows in the database.
// A dialog is a local of the test body, so it is gone before TearDown frees the dataset that
// contexto points to.
class CurralLoteTest : public DbTest {
protected:
    // Captures message boxes and answers them from a queue. It is held by pointer so that it
    // starts after the database set-up and ends before the database is torn down.
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    // Owns the items dataset. contexto.Q_Item keeps a raw pointer into it, so it must not be
    // replaced or released while a dialog made from contexto still exists.
    std::unique_ptr<ItensRecebimento> itens;
    // What the dialogs read from the entry and the order detail.
    QVariant dataFechamento;
    // The tests use "M" for lots numbered by hand, where the clerk may edit the lot number, and
    // "A" for automatic numbering, where the field is disabled. Set it before opening a dialog.
    QString tipoLoteAbate = QStringLiteral("M");
    // Answer to the context's slaughter schedule check. While it is true the item, the lot number
    // and the pens are expected to be locked.
    bool escalaAbate = false;
    // Handed to each dialog constructor. Its callbacks read the fixture's fields at the moment of
    // the call, so a test can change a field between two openings of one dialog and see the second
    // opening behave differently.
    ContextoItem contexto;

    // Builds the smallest set of rows the dialogs need, parents before children: company,
    // parameters, production line, species, breeds, order, receiving. Items, lots and pens are
    // left to each test, because their counts are what the tests vary.
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, not from this
        // one. Without the check the inserts would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Brazilian number and date formats are part of what is tested: "1.234" typed as a lot
        // number must be read as 1234, and a lot date must show as 16/12/2026.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        // local_recebimento_animais is not set here, so the pen column carries its default caption
        // "Local". The expected texts of the refused counts rely on that.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.parametros (codigo_empresa, tipo_lote_abate) VALUES (1, 'M')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(1, 'Boi', 'M', 1)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(2, 'Vaca', 'F', 1)"));
        // The only inactive species. Typing its code must be refused with its name in the message,
        // and the F3 lookup must not offer it.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(3, 'Garrote Antigo', 'M', 0)"));
        // Id and code differ on purpose (7 and 77), so a test can tell whether the item stored the
        // breed's id or the code the clerk typed.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (7, 77, 'Nelore')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (8, 88, 'Angus')"));
        // The order starts with no traceability value at all, which is not the same as 0 in the
        // database. The test of new pen rows overwrites it for each of its cases.
        ordem(kOrdem, QVariant());
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                 "data_emissao) VALUES (%1, %2, '2026-12-16')")
                 .arg(kRecebimento)
                 .arg(kOrdem));

        itens = std::make_unique<ItensRecebimento>(kRecebimento, kOrdem);
        contexto.Q_Item = &itens->q;
        // Captures the fixture and not the current value, so a closing date set or cleared later
        // is seen the next time a dialog asks.
        contexto.dataFechamento = [this] {
            return dataFechamento;
        };
        contexto.numeroOrdem = [] {
            return QVariant(double(kOrdem));
        };
        contexto.tipoLoteAbate = [this] {
            return tipoLoteAbate;
        };
        contexto.verificaExisteEscalaAbate = [this] {
            return escalaAbate;
        };
    }

    // Releases in reverse order of SetUp, with the dataset going before the database does.
    // GoogleTest also calls it when SetUp returned early; the pointers are then still null, and
    // resetting them does nothing.
    void TearDown() override {
        itens.reset();
        mensagens.reset();
        // The default locale belongs to the whole process. Leaving the Brazilian one in place
        // would change how numbers and dates are read in tests that run later.
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    void ordem(int id, const QVariant& rastreado) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, rastreado) VALUES (:i, 1, "
                "10, :dc, :da, 'FE', :r)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("dc"), QDate(2026, 12, 10))
            .bind(QStringLiteral("da"), QDate(2026, 12, 16))
            .bind(QStringLiteral("r"),
                  rastreado.isNull() ? QVariant(QMetaType::fromType<double>()) : rastreado)
            .exec();
    }

    /// A stored item of the receiving.
    void item(int id, int especie, int quantidade) {
        // The breed is left out and stays null, so a breed found on the item later can only have
        // come from the dialog.
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(kRecebimento)
                 .arg(especie)
                 .arg(quantidade));
    }

    // Two dereferences: the first goes through the unique_ptr to the guard, the second through the
    // guard to the script itself.
    ScriptedMessages& msg() { return **mensagens; }

    // The texts shown since the list was last cleared, in order. Comparing the whole list, as
    // several tests do, also proves that no further message appeared.
    QStringList textos() {
        QStringList out;
        for (const auto& m : msg().shown)
            out << m.text;
        return out;
    }

    /// Opens a dialog on the items (a new item, or the stored one at `id`) and runs the
    /// action while it is the modal window; closes it afterwards when the action did not,
    /// answering No to a save question.
    void abrir(TF_DetailGrid5& dialogo, const std::function<void()>& acao, int id = 0) {
        // The order of steps matters. The dataset is opened first, then the hook is armed, and
        // only then is the dialog started, because AlteraRegistro and NovoRegistro return only
        // after the modal dialog has closed. Code placed after them cannot drive the dialog.
        itens->abrir();
        bool ran = false;
        zelta::test::whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, &dialogo);
            ran = true;
            // Keys reach a widget through the focus, and Qt reports a focus widget only for an
            // active window. Acting earlier would make the typing helpers depend on timing.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo));
            acao();
            if (dialogo.isVisible()) {
                // Two answers are queued because closing can ask more than once, for example about
                // a pending pen and about the item. Leftovers are cleared after the click so that
                // they cannot answer a question in a later opening.
                msg().answers = {Messages::Answer::No, Messages::Answer::No};
                dialogo.B_Sair->click();
                msg().answers.clear();
                if (dialogo.isVisible()) // refused (an over-allocation the test left): leave anyway
                    dialogo.hide();
            }
        });
        if (id) {
            // An id opens the stored item for change and must be found first, since AlteraRegistro
            // works on the dataset's current record. Id 0 means a new item.
            ASSERT_TRUE(itens->q.locate(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), double(id)));
            dialogo.AlteraRegistro(itens->q);
        } else {
            dialogo.NovoRegistro(itens->q);
        }
        // Without this check a dialog that never appeared would let the test pass, because the
        // expectations inside the action would simply not have run.
        EXPECT_TRUE(ran);
    }

    /// Types into a widget as the clerk does: focus it, keys to the focused widget.
    static void digitar(QWidget* w, const QString& text) {
        // Replaces the content of a field. The helper insists that the focus really arrived, so a
        // disabled widget fails here and not later with a puzzling value. Since the text is
        // selected and deleted first, an empty string is a valid input and just clears the field.
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget* focused = foco(w->window());
        ASSERT_EQ(focused, w);
        if (auto* e = qobject_cast<QLineEdit*>(focused))
            e->selectAll();
        // Needed even though typing would overwrite the selection: with an empty text no further
        // key follows, and only Backspace clears the field.
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
    }

    /// A key to whatever has the focus.
    static void tecla(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Looks up the focus anew for each key, because the previous key may have opened an editor
        // or moved to another field. Events are processed afterwards so that exit handlers and
        // focus changes are done before the caller checks anything.
        QWidget* focused = foco(window);
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, mods);
        QCoreApplication::processEvents();
    }

    // Falls back to the window's own remembered focus widget when the application reports none, as
    // happens while no window is active.
    static QWidget* foco(QWidget* window) {
        QCoreApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
    }

    // Reads the current record of the items dataset and not the widget, so a test can check that
    // both agree.
    QString campo(const QString& nome) { return itens->q.fieldByName(nome).asString(); }

    /// A slaughter lot of an order.
    void lote(int id, int ordemId, const QVariant& numero, const char* situacao = "A") {
        // Both the lot number and the state matter to the tests. A null number is bound as a typed
        // null; the state starts as "A" unless the test says otherwise, and the date equals the
        // order's slaughter date.
        Query(db())
            .sql(
                QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                               "numero_lote, sequencia, situacao_lote) VALUES (:i, :o, :d, :n, 1, :s)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("o"), ordemId)
            .bind(QStringLiteral("d"), QDate(2026, 12, 16))
            .bind(QStringLiteral("n"), numero.isNull() ? QVariant(QMetaType::fromType<double>()) : numero)
            .bind(QStringLiteral("s"), QString::fromLatin1(situacao))
            .exec();
    }

    void carcaca(int id, int loteId) {
        // One weighing is enough to lock things: it blocks deletion of the pen that uses this lot
        // and disables the lot number of the whole order.
        exec(
            QStringLiteral("INSERT INTO zelta_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate) VALUES "
                           "(%1, %2)")
                .arg(id)
                .arg(loteId));
    }

    /// A stored pen row of an item; a Null count stays empty in the database.
    void curral(int id, int itemId, int numero, const QVariantList& contagens, const QVariant& loteId = {},
                const char* situacao = "C") {
        // contagens holds live, dead, rejected and emergency heads in that order. An invalid
        // QVariant, or a list shorter than four, ends up as NULL in the column. Without loteId the
        // pen belongs to no lot yet.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.lote_abate_curral (id_lote_abate_curral, "
                "id_item_recebimento_gado, id_lote_abate, numero_curral, quantidade, "
                "quantidade_morto, quantidade_rejeitado, quantidade_emergencia, situacao, rastreado) "
                "VALUES (:i, :it, :l, :n, :q, :m, :r, :e, :s, 0)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("it"), itemId)
            .bind(QStringLiteral("l"), loteId.isNull() ? QVariant(QMetaType::fromType<double>()) : loteId)
            .bind(QStringLiteral("n"), numero)
            .bind(QStringLiteral("q"), contagens.value(0))
            .bind(QStringLiteral("m"), contagens.value(1))
            .bind(QStringLiteral("r"), contagens.value(2))
            .bind(QStringLiteral("e"), contagens.value(3))
            .bind(QStringLiteral("s"), QString::fromLatin1(situacao))
            .exec();
    }

    /// A count of rows of a query on the database.
    int contar(const QString& sql) { return scalar(sql).toInt(); }

    /// A second workstation's connection to the same database.
    QSqlDatabase outraEstacao() {
        // Every call makes a new name, outra_estacao_1, then outra_estacao_2, because Qt
        // identifies connections by name and would replace an existing one of the same name. A
        // separate connection sees only what the dialog has committed, which is how the tests
        // prove "written at once".
        const QString nome = QStringLiteral("outra_estacao_%1").arg(++outras_);
        return erp::open(nome, database().location());
    }
    // Counts the extra connections opened by one test, only to keep their names apart.
    int outras_ = 0;

    /// What the grid shows in a cell.
    static QString celula(TF_RecebimentoGadoDetalheRecebimentoDetalhe& d, int row, const QString& campo) {
        // Asks the grid's model for the display text, so date and number formatting are included.
        // The column is looked up by field name, which keeps the tests independent of column
        // order.
        return d.DS_Curral->data(d.DS_Curral->index(row, d.DS_Curral->columnOf(campo))).toString();
    }
};

} // namespace

// --- the species and breed panel every item dialog shares -----------------------------------

TEST_P(CurralLoteTest, TheSpeciesExitNamesAnActiveSpeciesAndRefusesAnInactiveOrUnknownOne) {
    // All the cases run in one opening, each typing over what the previous one left. Their order
    // is deliberate: a refused code is followed by another entry in the same field, and the empty
    // code comes right after "Boi", so it must really clear a name and not merely find none.
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    struct Caso {
        const char* codigo;
        const char* especie;  // "Espécie" afterwards
        const char* mensagem; // information shown, or nullptr
    };
    // Code 99 matches no species, so the message has nothing to put in for the name and shows two
    // spaces in a row. An empty code and 0 both mean "no species": the name is cleared without any
    // message.
    const Caso casos[] = {
        {"2", "Vaca", nullptr},
        {"3", "", "Atenção! Esta espécie Garrote Antigo está inativado no sistema!"},
        {"99", "", "Atenção! Esta espécie  está inativado no sistema!"},
        {"1", "Boi", nullptr},
        {"", "", nullptr},
        {"0", "", nullptr},
    };
    abrir(dialogo, [&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            msg().shown.clear();
            digitar(dialogo.DBEdit1, u8(c.codigo));
            // Leaving the field is what runs the lookup; typing alone does not complete the entry.
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(u8("Espécie")), u8(c.especie));
            EXPECT_EQ(dialogo.DBEditEspecie->text(), u8(c.especie));
            if (c.mensagem) {
                ASSERT_EQ(msg().shown.size(), 1);
                EXPECT_EQ(msg().shown.at(0).text, u8(c.mensagem));
                EXPECT_EQ(msg().shown.at(0).kind, Messages::Kind::Information);
                // The focus comes back to the species code, which keeps what was typed.
                EXPECT_EQ(foco(&dialogo), dialogo.DBEdit1);
                EXPECT_EQ(dialogo.DBEdit1->text(), u8(c.codigo));
            } else {
                EXPECT_TRUE(msg().shown.isEmpty());
                // The focus goes straight to the breed code, passing over the species name, which
                // is filled in by the dialog.
                EXPECT_EQ(foco(&dialogo), dialogo.DBEdit5);
            }
        }
    });
}

// Goes through a known code, an unknown one and another known one before saving. Code 88 gives
// "Angus", 5 matches nothing and must clear that name without a message, and 77 gives "Nelore".
TEST_P(CurralLoteTest, TheBreedExitNamesTheBreedAndTheItemKeepsItsId) {
    item(kItem, 1, 10);
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            digitar(dialogo.DBEdit5, QStringLiteral("88"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Angus"));
            EXPECT_EQ(dialogo.DBEditDescricaoRaca->text(), QStringLiteral("Angus"));
            digitar(dialogo.DBEdit5, QStringLiteral("5"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_TRUE(itens->q.fieldByName(QStringLiteral("DESCRICAO_RACA")).isNull());
            digitar(dialogo.DBEdit5, QStringLiteral("77"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Nelore"));
            dialogo.B_Grava->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    // The row must hold 7, the id of "Nelore", and not 77, the code that was typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_raca FROM zelta_pec.item_recebimento_gado WHERE "
                                    "id_item_recebimento_gado = %1")
                         .arg(kItem))
                  .toInt(),
              7);
    EXPECT_TRUE(msg().shown.isEmpty());
}

// Chooses from each lookup by name and then checks the code as well, since a choice must leave the
// item as if the clerk had typed the code and left the field.
TEST_P(CurralLoteTest, F3OpensTheSpeciesAndBreedLookupsAndAChoiceRunsTheExit) {
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    abrir(dialogo, [&] {
        dialogo.DBEdit1->setFocus(Qt::TabFocusReason);
        QStringList oferecidas;
        // Armed before F3 is sent, because the lookup is modal and the key press does not return
        // until it closes. The item dialog is itself modal at this point, so the hook has to pass
        // over it.
        zelta::test::whenModalOtherThan(&dialogo, [&](QWidget* modal) {
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ComboBox1->currentText(), u8("Espécie"));
            EXPECT_EQ(p->ComboBox2->currentIndex(), 2);
            for (int i = 0; i < p->Query->recordCount(); ++i)
                oferecidas << p->Query->value(i, 0).toString();
            ASSERT_TRUE(p->Query->locate(u8("Espécie"), QStringLiteral("Vaca")));
            p->B_OK->click();
        });
        tecla(&dialogo, Qt::Key_F3);
        // Sorted so that the test checks which species are offered and not the order in which the
        // database returns them.
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("Boi"), QStringLiteral("Vaca")})); // active only
        EXPECT_EQ(itens->q.fieldByName(u8("Código Espécie")).asInteger(), 2);
        EXPECT_EQ(campo(u8("Espécie")), QStringLiteral("Vaca"));

        // Back in the dialog once the lookup has gone.
        dialogo.activateWindow();
        // The lookup was the active window until now. Unless the dialog is active again, the breed
        // field would not get the focus and the second F3 would go elsewhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        dialogo.DBEdit5->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(foco(&dialogo), dialogo.DBEdit5);
        zelta::test::whenModalOtherThan(&dialogo, [&](QWidget* modal) {
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ComboBox1->currentText(), u8("Descrição"));
            ASSERT_TRUE(p->Query->locate(u8("Descrição"), QStringLiteral("Nelore")));
            p->B_OK->click();
        });
        tecla(&dialogo, Qt::Key_F3);
        EXPECT_EQ(itens->q.fieldByName(QStringLiteral("CODIGO_RACA")).asInteger(), 77);
        EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Nelore"));
        EXPECT_TRUE(msg().shown.isEmpty());
    });
}

// --- the pens-and-lots dialog --------------------------------------------------------------------

TEST_P(CurralLoteTest, ClosingComparesTheHeadsInThePensWithTheHeadsReceived) {
    // Each case stores one pen for an item of 20 heads and tries to leave. The four counts are
    // added together: 12+4+3+1 is 20 and closes, 12+4+3+2 is 21 and is refused. Fewer heads than
    // received are allowed.
    struct Caso {
        const char* nome;
        QVariantList contagens; // live, dead, rejected, emergency (Null: empty in the database)
        bool fecha;
    };
    const QVariant nulo;
    // Empty counts must count as zero and not make the whole sum empty, or 25 dead beside an empty
    // live count would slip through. In the last case 22 and -2 add up to 20, yet it must be
    // refused: a negative count may not hide an excess.
    const Caso casos[] = {
        {"all heads in pens", {12, 4, 3, 1}, true},
        {"fewer heads in pens", {10, 0, 0, 0}, true},
        {"one head more", {12, 4, 3, 2}, false},
        {"empty live count and 25 dead", {nulo, 25, 0, 0}, false},
        {"every count empty but the emergency ones", {nulo, nulo, nulo, 21}, false},
        {"a negative count", {22, -2, 0, 0}, false},
    };
    item(kItem, 1, 20);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The pens of the previous case go first, since each case stores its pen under the same
        // id.
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_curral"));
        curral(1000100, kItem, 5, c.contagens);
        msg().shown.clear();
        TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
        bool fechou = false;
        abrir(
            dialogo,
            [&] {
                dialogo.B_Sair->click();
                fechou = !dialogo.isVisible();
                if (!fechou) {
                    ASSERT_EQ(msg().shown.size(), 1);
                    EXPECT_EQ(msg().shown.at(0).kind, Messages::Kind::Error);
                    EXPECT_EQ(msg().shown.at(0).text,
                              u8("A quantidade de cabeças distribuídas nos currais não pode "
                                 "ultrapassar a quantidade recebida!"));
                    EXPECT_EQ(foco(&dialogo), dialogo.cxGrid1);
                    // Leaves the action with the dialog still open; abrir then tries to close it
                    // and finally hides it. Raising the quantity received, as below, is not what
                    // this case is about.
                    if (c.contagens.value(1).toInt() < 0)
                        return; // a negative count is corrected in the pens
                    // The clerk corrects the quantity received; now it closes.
                    digitar(dialogo.DBEdit2, QStringLiteral("30"));
                    msg().answers = {Messages::Answer::No};
                    dialogo.B_Sair->click();
                    EXPECT_FALSE(dialogo.isVisible());
                }
            },
            kItem);
        EXPECT_EQ(fechou, c.fecha);
        // The item's change was answered with No, so the stored quantity is still 20 in every
        // case, including those where 30 was typed.
        EXPECT_EQ(contar(QStringLiteral("SELECT quantidade FROM zelta_pec.item_recebimento_gado")), 20);
    }
}

// Follows one pen from the insert button to the database, keyboard only, and then leaves a second
// one pending. It runs once with the order's traceability empty, which must become 0 in the pen,
// and once with 1.
TEST_P(CurralLoteTest, ANewPenRowTakesTheOrdersTraceabilityAndIsSeenAtOnceByAnotherWorkstation) {
    struct Caso {
        QVariant rastreado;
        int esperado;
    };
    const Caso casos[] = {{QVariant(), 0}, {1, 1}};
    item(kItem, 1, 20);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rastreado.toString().toStdString());
        msg().shown.clear();
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_curral"));
        // Changed before the dialog is opened, so the new pen row has to take its value from the
        // order as it is now. The statement needs no condition because only one order exists here.
        Query(db())
            .sql(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET rastreado = :r"))
            .bind(QStringLiteral("r"),
                  c.rastreado.isNull() ? QVariant(QMetaType::fromType<double>()) : c.rastreado)
            .exec();
        TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
        abrir(
            dialogo,
            [&] {
                dialogo.SpeedButton4->click();
                Dataset& pens = *dialogo.Q_Curral;
                ASSERT_EQ(pens.state(), Dataset::State::Insert);
                EXPECT_EQ(pens.fieldByName(QStringLiteral("RASTREADO")).asInteger(), c.esperado);
                EXPECT_EQ(pens.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("C"));
                EXPECT_EQ(pens.fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).asInteger(), kItem);
                for (const char* f : {"QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO", "QUANTIDADE_EMERGENCIA"})
                    EXPECT_EQ(pens.fieldByName(QString::fromLatin1(f)).value().toDouble(), 0.0) << f;
                // The key is already there while the row is still being inserted, before anything
                // has been written.
                EXPECT_FALSE(pens.fieldByName(QStringLiteral("ID_LOTE_ABATE_CURRAL")).isNull());
                // The new row waits on its pen cell, being edited.
                EXPECT_EQ(dialogo.cxGrid1->currentIndex().column(),
                          dialogo.DS_Curral->columnOf(u8("Número Curral")));
                QWidget* editor = foco(&dialogo);
                ASSERT_NE(editor, nullptr);
                EXPECT_TRUE(dialogo.cxGrid1->isAncestorOf(editor));
                QTest::keyClicks(editor, QStringLiteral("14"));
                tecla(&dialogo, Qt::Key_Return); // to "Vivos"
                EXPECT_EQ(dialogo.cxGrid1->currentIndex().column(),
                          dialogo.DS_Curral->columnOf(QStringLiteral("Quantidade")));
                // The digits are sent one at a time through tecla, each to whatever has the focus
                // at that moment, since the first one may open a cell editor that must receive the
                // second. Together they give 18.
                tecla(&dialogo, Qt::Key_1);
                tecla(&dialogo, Qt::Key_8);
                tecla(&dialogo, Qt::Key_Return); // to "Mortos"
                EXPECT_EQ(dialogo.cxGrid1->currentIndex().column(),
                          dialogo.DS_Curral->columnOf(QStringLiteral("QUANTIDADE_MORTO")));
                // Ins in the grid starts the next pen: this one is written at once.
                tecla(&dialogo, Qt::Key_Insert);
                EXPECT_TRUE(msg().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
                // Reading through the dialog's own connection would also show uncommitted rows and
                // prove nothing about another workstation.
                QSqlDatabase outra = outraEstacao();
                {
                    // The inner block ends the query before its connection is closed; Qt expects
                    // no query to be alive on a connection at that point.
                    Query q(outra);
                    q.sql(QStringLiteral("SELECT numero_curral, quantidade, quantidade_morto, rastreado FROM "
                                         "zelta_pec.lote_abate_curral"))
                        .exec();
                    ASSERT_TRUE(q.next());
                    EXPECT_EQ(q.value(0).toInt(), 14);
                    EXPECT_EQ(q.value(1).toInt(), 18);
                    EXPECT_EQ(q.value(2).toInt(), 0);
                    EXPECT_EQ(q.value(3).toInt(), c.esperado);
                    EXPECT_FALSE(q.next());
                }
                outra.close();
                // One row is stored and the other, started by Ins, is still pending, which is why
                // the other workstation saw one row while the dataset holds two.
                EXPECT_EQ(pens.recordCount(), 2);
                EXPECT_EQ(pens.state(), Dataset::State::Insert);
            },
            kItem);
        // "No" to the pending row: only the first pen is stored.
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 1);
        // The question came when abrir closed the dialog with the second pen still unfinished; its
        // first queued No discarded that row.
        EXPECT_TRUE(
            textos().contains(u8("Existem alterações pendentes na Alocação de Currais! Deseja gravar? ")));
    }
}

// Uses one dialog object for both openings. A discarded row that survived in the pens dataset
// would show up as a record the second time, or be written when the dialog closes again.
TEST_P(CurralLoteTest, NoToThePendingPenWritesNothingAlsoAfterReopening) {
    item(kItem, 1, 20);
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        abrir(
            dialogo,
            [&] {
                EXPECT_EQ(dialogo.Q_Curral->recordCount(), 0);
                if (vez == 0) {
                    dialogo.SpeedButton4->click();
                    QTest::keyClicks(foco(&dialogo), QStringLiteral("3"));
                    tecla(&dialogo, Qt::Key_Return);
                    tecla(&dialogo, Qt::Key_7);
                    tecla(&dialogo, Qt::Key_Return);
                    // A single answer is queued: pen 3 with 7 heads was typed but not posted, and
                    // No must throw it away and let the dialog close.
                    msg().answers = {Messages::Answer::No};
                    dialogo.B_Sair->click();
                    EXPECT_FALSE(dialogo.isVisible());
                }
            },
            kItem);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 0);
    }
}

// Both lots belong to the same order and carry the same number 10, so only the lot id tells them
// apart. Saving a pen must copy its state "R" to lot 1000300 and leave 1000301 alone; an update by
// order or by number would change both.
TEST_P(CurralLoteTest, APenRowsStateGoesToItsOwnLotOnly) {
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10, "A");
    lote(1000301, kOrdem, 10, "A");
    curral(1000100, kItem, 5, {10, 0, 0, 0}, 1000300, "R");
    curral(1000101, kItem, 6, {5, 0, 0, 0}, 1000301, "C");
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            EXPECT_EQ(celula(dialogo, 0, QStringLiteral("NUMERO_LOTE")), QStringLiteral("10"));
            EXPECT_EQ(celula(dialogo, 0, QStringLiteral("DATA")), QStringLiteral("16/12/2026"));
            // The lot's columns cannot be typed into.
            const QModelIndex lote =
                dialogo.DS_Curral->index(0, dialogo.DS_Curral->columnOf(QStringLiteral("NUMERO_LOTE")));
            EXPECT_FALSE(dialogo.DS_Curral->flags(lote) & Qt::ItemIsEditable);
            // The clerk changes the live heads of the first pen and moves to the second.
            dialogo.cxGrid1->setFocus(Qt::TabFocusReason);
            dialogo.cxGrid1->setCurrentIndex(
                dialogo.DS_Curral->index(0, dialogo.DS_Curral->columnOf(QStringLiteral("Quantidade"))));
            tecla(&dialogo, Qt::Key_9);
            tecla(&dialogo, Qt::Key_Return);
            // Moving to another row posts the edited one, so the state is expected to be Browse
            // afterwards with nothing left pending.
            tecla(&dialogo, Qt::Key_Down);
            EXPECT_EQ(dialogo.Q_Curral->state(), Dataset::State::Browse);
            EXPECT_TRUE(msg().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
        },
        kItem);
    EXPECT_EQ(contar(QStringLiteral(
                  "SELECT quantidade FROM zelta_pec.lote_abate_curral WHERE id_lote_abate_curral = 1000100")),
              9);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT situacao_lote FROM zelta_pec.lote_abate WHERE id_lote_abate = 1000300"))
            .toString(),
        QStringLiteral("R"));
    // Still "A" although its pen is in state "C": that pen was only visited, never changed, so
    // nothing of it was written to the lot.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT situacao_lote FROM zelta_pec.lote_abate WHERE id_lote_abate = 1000301"))
            .toString(),
        QStringLiteral("A"));
}

// Covers both ways of ticking the box and both ways of writing it: the first pen is posted by
// moving to the next row, the second by answering Yes on closing.
TEST_P(CurralLoteTest, TheTraceableBoxTogglesWithSpaceOrAClickAndIsWritten) {
    item(kItem, 1, 20);
    curral(1000100, kItem, 5, {10, 0, 0, 0});
    curral(1000101, kItem, 6, {5, 0, 0, 0});
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            const int coluna = dialogo.DS_Curral->columnOf(QStringLiteral("RASTREADO"));
            dialogo.cxGrid1->setFocus(Qt::TabFocusReason);
            dialogo.cxGrid1->setCurrentIndex(dialogo.DS_Curral->index(0, coluna));
            tecla(&dialogo, Qt::Key_Space);
            EXPECT_EQ(dialogo.Q_Curral->fieldByName(QStringLiteral("RASTREADO")).asInteger(), 1);
            // The key alone put the row in edit, so the change will take the normal path of a
            // pending row, with its checks and its question.
            EXPECT_EQ(dialogo.Q_Curral->state(), Dataset::State::Edit);
            // No text editor opened on the cell: the keys still go to the grid.
            EXPECT_EQ(foco(&dialogo), dialogo.cxGrid1);
            tecla(&dialogo, Qt::Key_Down); // the first pen is written
            EXPECT_EQ(contar(QStringLiteral("SELECT rastreado FROM zelta_pec.lote_abate_curral WHERE "
                                            "id_lote_abate_curral = 1000100")),
                      1);
            // A click on the second pen's box ticks it.
            const QRect caixa = dialogo.cxGrid1->visualRect(dialogo.DS_Curral->index(1, coluna));
            // Item views receive mouse events in their viewport, and visualRect gives viewport
            // coordinates. A click sent to the grid widget itself would miss the cell.
            QTest::mouseClick(dialogo.cxGrid1->viewport(), Qt::LeftButton, {}, caixa.center());
            EXPECT_EQ(dialogo.Q_Curral->fieldByName(QStringLiteral("RASTREADO")).asInteger(), 1);
            // Answers the question about the second pen, which is still in edit because nothing
            // has moved off its row.
            msg().answers = {Messages::Answer::Yes};
            dialogo.B_Sair->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral WHERE rastreado = 1")),
              2);
}

TEST_P(CurralLoteTest, ThePenCaptionIsTheCompanysNameForAPen) {
    item(kItem, 1, 20);
    // The first value of each pair is pasted into the UPDATE as it stands, quotes included, so
    // that NULL can be a case of its own. A company with no name for a pen gets "Local".
    const std::pair<const char*, const char*> casos[] = {
        {"'Baia'", "Baia"}, {"NULL", "Local"}, {"''", "Local"}};
    // Made once and opened three times, so the caption has to be read again at each opening and
    // must fall back to "Local" after "Baia".
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    for (const auto& [valor, legenda] : casos) {
        SCOPED_TRACE(valor);
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET local_recebimento_animais = %1")
                 .arg(QString::fromLatin1(valor)));
        abrir(
            dialogo,
            [&, legenda = legenda] {
                EXPECT_EQ(dialogo.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), u8(legenda));
                QStringList titulos;
                // Collects only the visible columns, in model order. A new, moved or newly shown
                // column therefore breaks the expected list even if nothing else about it is
                // wrong.
                for (int c = 0; c < dialogo.DS_Curral->columnCount(); ++c)
                    if (!dialogo.cxGrid1->isColumnHidden(c))
                        titulos << dialogo.DS_Curral->headerData(c, Qt::Horizontal).toString();
                EXPECT_EQ(titulos.join(QLatin1Char(',')),
                          u8(legenda) + u8(",Vivos,Mortos,Rejeitados,Emergência,Observação,Rastreado,Data "
                                           "Abate,Sequência,Lote"));
                EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Itens do Recebimento Gado"));
                EXPECT_EQ(dialogo.GroupBox18->title(), u8("Alocação"));
            },
            kItem);
    }
}

// Two pens with different lots, of which only lot 1000301 has a weighing. Rows are addressed by
// position: row 0 is pen 1000100, which may go, and row 1 is pen 1000101, which may not.
TEST_P(CurralLoteTest, CtrlDelDeletesAPenAtOnceButNotOneWhoseLotHasCarcassWeighings) {
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10);
    lote(1000301, kOrdem, 10);
    carcaca(1000400, 1000301);
    curral(1000100, kItem, 5, {10, 0, 0, 0}, 1000300);
    curral(1000101, kItem, 6, {5, 0, 0, 0}, 1000301);
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            dialogo.cxGrid1->setFocus(Qt::TabFocusReason);
            dialogo.cxGrid1->setCurrentIndex(dialogo.DS_Curral->index(1, 0));
            EXPECT_FALSE(dialogo.SpeedButton7->isEnabled());
            tecla(&dialogo, Qt::Key_Delete, Qt::ControlModifier);
            // The refusal is silent: the delete button is disabled for this row, and the key does
            // not even ask. Both ways of deleting must follow the same rule.
            EXPECT_TRUE(msg().shown.isEmpty());
            EXPECT_EQ(dialogo.Q_Curral->recordCount(), 2);

            dialogo.cxGrid1->setCurrentIndex(dialogo.DS_Curral->index(0, 0));
            EXPECT_TRUE(dialogo.SpeedButton7->isEnabled());
            // First No, then Yes on the same row, so the test shows that the question decides and
            // that a refusal leaves the pen in place.
            msg().answers = {Messages::Answer::No};
            tecla(&dialogo, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(textos(), QStringList{u8("Deseja excluir registro?")});
            EXPECT_EQ(dialogo.Q_Curral->recordCount(), 2);
            msg().answers = {Messages::Answer::Yes};
            tecla(&dialogo, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(dialogo.Q_Curral->recordCount(), 1);
            // Written at once.
            EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 1);
        },
        kItem);
    // Makes sure that the surviving row is the protected pen, since the count above would be the
    // same had the wrong one gone.
    EXPECT_EQ(contar(QStringLiteral(
                  "SELECT COUNT(*) FROM zelta_pec.lote_abate_curral WHERE id_lote_abate_curral = 1000101")),
              1);
}

// Once the receiving has a closing date the dialog only displays. The fields become read-only and
// not disabled, while the buttons are disabled and the pens model refuses changes.
TEST_P(CurralLoteTest, AClosedReceivingShowsTheItemAndItsPensReadOnlyAndAlwaysCloses) {
    item(kItem, 1, 20);
    curral(1000100, kItem, 5, {25, 0, 0, 0}); // over-allocated, but nothing can be corrected
    dataFechamento = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            EXPECT_TRUE(dialogo.DBEdit1->isReadOnly());
            EXPECT_TRUE(dialogo.DBEdit5->isReadOnly());
            EXPECT_TRUE(dialogo.DBEdit2->isReadOnly());
            EXPECT_FALSE(dialogo.SpeedButton12->isEnabled());
            EXPECT_FALSE(dialogo.b_raca->isEnabled());
            EXPECT_FALSE(dialogo.SpeedButton4->isEnabled());
            EXPECT_FALSE(dialogo.SpeedButton7->isEnabled());
            EXPECT_FALSE(dialogo.b_alteraAlocacao->isEnabled());
            EXPECT_TRUE(dialogo.DS_Curral->readOnly());
            dialogo.cxGrid1->setFocus(Qt::TabFocusReason);
            // The key reaches the grid without passing through the disabled button, so it has to
            // be blocked separately.
            tecla(&dialogo, Qt::Key_Insert);
            EXPECT_EQ(dialogo.Q_Curral->recordCount(), 1);
            msg().answers = {Messages::Answer::No};
            dialogo.B_Sair->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    // The pen holds 25 heads against 20 received. Were the check still applied here, the clerk
    // could neither correct the pen nor leave the dialog.
    EXPECT_FALSE(
        textos().contains(u8("A quantidade de cabeças distribuídas nos currais não pode ultrapassar a "
                             "quantidade recebida!")));

    // Open again: everything is editable again.
    dataFechamento = QVariant();
    // The same dialog object is reopened, so every lock set for the closed receiving must be taken
    // off again. The pen is still over-allocated and can be corrected now; closing is therefore
    // refused, and abrir hides the dialog in the end.
    abrir(
        dialogo,
        [&] {
            EXPECT_FALSE(dialogo.DBEdit1->isReadOnly());
            // Stays read-only in either case, because the species name follows from the code and
            // is never typed.
            EXPECT_TRUE(dialogo.DBEditEspecie->isReadOnly());
            EXPECT_TRUE(dialogo.SpeedButton4->isEnabled());
            EXPECT_TRUE(dialogo.SpeedButton7->isEnabled());
            EXPECT_FALSE(dialogo.DS_Curral->readOnly());
        },
        kItem);
}

TEST_P(CurralLoteTest, AClosedSlaughterLotFreezesTheItemTheLotNumberAndNewPens) {
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10);
    curral(1000100, kItem, 5, {10, 0, 0, 0}, 1000300);
    // Set before the first opening and cleared before the second. The receiving itself stays open
    // throughout, so the locks seen here come from this answer alone.
    escalaAbate = true;
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            // The list type is written out because the elements have different widget classes and
            // could not be deduced. Unlike a closed receiving, the fields are disabled here and
            // not just read-only, and B_Novo is included.
            for (QWidget* w : std::initializer_list<QWidget*>{
                     dialogo.DBEdit1, dialogo.SpeedButton12, dialogo.DBEdit5, dialogo.b_raca, dialogo.DBEdit2,
                     dialogo.edtNumeroLote, dialogo.B_Novo, dialogo.SpeedButton4, dialogo.SpeedButton7})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_TRUE(dialogo.DS_Curral->readOnly());
        },
        kItem);
    escalaAbate = false;
    // Opening the same dialog again has to enable the widgets again; a lock left over from the
    // first opening would fail here.
    abrir(
        dialogo,
        [&] {
            for (QWidget* w :
                 std::initializer_list<QWidget*>{dialogo.DBEdit1, dialogo.DBEdit5, dialogo.DBEdit2,
                                                 dialogo.edtNumeroLote, dialogo.B_Novo, dialogo.SpeedButton4})
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        },
        kItem);
}

// While the dialog is open the order's lots are renumbered to 77 behind its back. If 77 is still
// there after closing, the dialog wrote nothing; if the typed number is there, it wrote to both
// lots. That makes an unwanted write visible even when the dialog's number never changed.
TEST_P(CurralLoteTest, TheLotNumberGoesToEveryLotOfTheOrderOnlyWhenTheClerkChangedIt) {
    struct Caso {
        const char* nome;
        const char* tipo;
        bool carcaca;
        const char* digitado; // nullptr: untouched
        bool habilitado;
        int esperado; // the order's lots afterwards
    };
    // "1.234" is read with the thousands separator and must give 1234. Typing 10 over 10 counts as
    // no change, so 77 survives. A weighing on just one of the two lots is enough to disable the
    // number.
    const Caso casos[] = {
        {"manual, changed", "M", false, "1.234", true, 1234},
        {"manual, untouched", "M", false, nullptr, true, 77},
        {"manual, typed back to the same number", "M", false, "10", true, 77},
        {"automatic numbering", "A", false, nullptr, false, 77},
        {"a carcass weighing", "M", true, nullptr, false, 77},
    };
    item(kItem, 1, 20);
    ordem(kOutraOrdem, QVariant());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Weighings refer to lots and so have to go before them. Deleting both lets each case
        // reuse the same ids.
        exec(QStringLiteral("DELETE FROM zelta_pec.carcaca_pesagem"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate"));
        lote(1000300, kOrdem, 10);
        lote(1000301, kOrdem, 10);
        lote(1000302, kOutraOrdem, 10);
        if (c.carcaca)
            carcaca(1000400, 1000301);
        // Must be set before the dialog opens, because whether the number can be edited is checked
        // as soon as it is shown.
        tipoLoteAbate = QString::fromLatin1(c.tipo);
        TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
        abrir(
            dialogo,
            [&] {
                EXPECT_EQ(dialogo.edtNumeroLote->text(), QStringLiteral("10"));
                EXPECT_EQ(dialogo.edtNumeroLote->isEnabled(), c.habilitado);
                // Meanwhile another workstation numbers the order's lots 77.
                exec(QStringLiteral(
                         "UPDATE zelta_pec.lote_abate SET numero_lote = 77 WHERE id_ordem_compra_gado = %1")
                         .arg(kOrdem));
                if (c.digitado) {
                    digitar(dialogo.edtNumeroLote, QString::fromLatin1(c.digitado));
                    tecla(&dialogo, Qt::Key_Tab);
                }
                msg().answers = {Messages::Answer::No};
                dialogo.B_Sair->click();
                EXPECT_FALSE(dialogo.isVisible());
            },
            kItem);
        EXPECT_EQ(
            contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate WHERE id_ordem_compra_gado = %1 "
                                  "AND numero_lote = %2")
                       .arg(kOrdem)
                       .arg(c.esperado)),
            2);
        // The lot of the other order starts with the same number 10. It would change if the update
        // went by lot number or lacked the order condition.
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT numero_lote FROM zelta_pec.lote_abate WHERE id_lote_abate = 1000302")),
                  10);
    }
}

// Moving on to the next item must not lose a changed lot number, and must not leave it marked as
// changed, or closing would write it a second time.
TEST_P(CurralLoteTest, NextItemWritesTheChangedLotNumberFirstAndShowsTheStoredOne) {
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10);
    lote(1000301, kOrdem, 10);
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            // No Tab follows. A click triggered from code does not move the focus by itself, so
            // the dialog has to pick up a number whose field the clerk has not left yet.
            digitar(dialogo.edtNumeroLote, QStringLiteral("600"));
            dialogo.B_Novo->click();
            EXPECT_EQ(
                contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate WHERE numero_lote = 600")),
                2);
            // The next item starts, with the number the database holds.
            EXPECT_EQ(itens->q.state(), Dataset::State::Insert);
            EXPECT_EQ(dialogo.edtNumeroLote->text(), QStringLiteral("600"));
            EXPECT_FALSE(dialogo.numeroLoteAlterado());
            // The pens of the previous item must not be carried over; the new item starts with
            // none.
            EXPECT_EQ(dialogo.Q_Curral->recordCount(), 0);
        },
        kItem);
    EXPECT_TRUE(msg().shown.size() <= 1); // at most the save question of the empty next item
}

// The same comparison as on closing, here 21 heads against 20. The refusal has to come before
// anything moves: the dataset is still in edit on the same item, and a single message was shown.
TEST_P(CurralLoteTest, NextItemIsRefusedWhileThePensHoldMoreHeadsThanReceived) {
    item(kItem, 1, 20);
    curral(1000100, kItem, 5, {21, 0, 0, 0});
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            dialogo.B_Novo->click();
            EXPECT_EQ(itens->q.state(), Dataset::State::Edit);
            EXPECT_EQ(itens->q.fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).asInteger(), kItem);
            EXPECT_EQ(textos(), QStringList{u8("A quantidade de cabeças distribuídas nos currais não pode "
                                               "ultrapassar a quantidade recebida!")});
        },
        kItem);
}

TEST_P(CurralLoteTest, TwoWorkstationsChangingTheLotNumberOfOneOrder) {
    // Runs only on the PostgreSQL server, because it needs two sessions that both write to the
    // same lots.
    if (!postgres())
        GTEST_SKIP() << "two server sessions";
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10);
    lote(1000301, kOrdem, 10);
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            // The other workstation opened its dialog on the order too and writes 20 while
            // this one is open; this one then writes 30: the last writer's number holds,
            // on every lot of the order.
            QSqlDatabase outra = outraEstacao();
            // Written while this dialog has the number 10 loaded. Nothing tells the dialog about
            // it, which is why the field is expected to show 10 on the next line.
            Query(outra)
                .sql(QStringLiteral(
                    "update /*PRG# 3413*/ zelta_pec.lote_abate set numero_lote = :numero_lote where "
                    "id_ordem_compra_gado = :id_ordem_compra_gado"))
                .bind(QStringLiteral("numero_lote"), 20)
                .bind(QStringLiteral("id_ordem_compra_gado"), kOrdem)
                .exec();
            EXPECT_EQ(dialogo.edtNumeroLote->text(), QStringLiteral("10"));
            digitar(dialogo.edtNumeroLote, QStringLiteral("30"));
            msg().answers = {Messages::Answer::No};
            dialogo.B_Sair->click();
            EXPECT_FALSE(dialogo.isVisible());
            // Read through the other session, so the count of 2 also proves that this dialog's
            // change was committed when it closed.
            Query q(outra);
            q.sql(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate WHERE numero_lote = 30")).exec();
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 2);
            outra.close();
        },
        kItem);
    // Reopened untouched, this workstation writes nothing over the other's next change.
    abrir(
        dialogo,
        [&] {
            EXPECT_EQ(dialogo.edtNumeroLote->text(), QStringLiteral("30"));
            QSqlDatabase outra = outraEstacao();
            // Made while this dialog is open and showing 30. abrir then closes it without anything
            // typed, and 40 must survive on both lots.
            Query(outra).sql(QStringLiteral("UPDATE zelta_pec.lote_abate SET numero_lote = 40")).exec();
            outra.close();
        },
        kItem);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate WHERE numero_lote = 40")), 2);
}

// All cases reuse one pending row. Each spoils a single field and then asks for another pen; the
// refusal must keep the row in insert, add no second one and write nothing.
TEST_P(CurralLoteTest, NegativeCountsAndNumbersBeyondTheirColumnsAreRefusedBeforeAnythingIsWritten) {
    item(kItem, 1, 20);
    struct Caso {
        const char* campo;
        const char* digitado;
        const char* mensagem;
    };
    // Both long numbers have 11 digits, one over the limit of 10. The messages name a column by
    // its caption in the grid and not by its field, hence "Local" for the pen number.
    const Caso casos[] = {
        {"QUANTIDADE_MORTO", "-1", "O valor de \"Mortos\" não pode ser negativo!"},
        {"Quantidade", "12345678901", "O valor de \"Vivos\" ultrapassa o limite de 10 dígitos!"},
        {"Número Curral", "99999999999", "O valor de \"Local\" ultrapassa o limite de 10 dígitos!"},
        {"Número Curral", "", "Informe o campo \"Local\"!"},
    };
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            dialogo.SpeedButton4->click();
            Dataset& pens = *dialogo.Q_Curral;
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.digitado);
                msg().shown.clear();
                // Puts valid values back first, so that only the field under test is wrong and
                // exactly one message can result.
                pens.fieldByName(u8("Número Curral")).setValue(3);
                pens.fieldByName(QStringLiteral("Quantidade")).setValue(5);
                pens.fieldByName(QStringLiteral("QUANTIDADE_MORTO")).setValue(0);
                const QModelIndex celula =
                    dialogo.DS_Curral->index(pens.recNo(), dialogo.DS_Curral->columnOf(u8(c.campo)));
                dialogo.cxGrid1->setFocus(Qt::TabFocusReason);
                dialogo.cxGrid1->setCurrentIndex(celula);
                // Opens the cell editor explicitly. The keys below then go to that editor, and
                // Backspace empties it, which is all the last case needs.
                dialogo.cxGrid1->edit(celula);
                QWidget* editor = foco(&dialogo);
                if (auto* e = qobject_cast<QLineEdit*>(editor))
                    e->selectAll();
                QTest::keyClick(editor, Qt::Key_Backspace);
                QTest::keyClicks(editor, QString::fromLatin1(c.digitado));
                // Return takes the typed text from the editor into the row. Without it the check
                // would still see the valid value set above.
                tecla(&dialogo, Qt::Key_Return);
                // The clerk adds the next pen: this one is refused and stays being inserted.
                dialogo.SpeedButton4->click();
                EXPECT_EQ(textos(), QStringList{u8(c.mensagem)});
                EXPECT_EQ(pens.state(), Dataset::State::Insert);
                EXPECT_EQ(pens.recordCount(), 1);
                EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 0);
            }
        },
        kItem);
}

// The insert is made to fail on a key that is already taken. The dialog must then stay open with
// the typed row, so that the clerk can try again or give it up, and giving it up must leave no
// trace.
TEST_P(CurralLoteTest, APenRowWhoseWriteFailsStaysInEditWithWhatWasTyped) {
    item(kItem, 1, 20);
    // The next pen number of the sequence is taken already: the insert fails.
    const int proximo =
        int(qRound64(ProximoSequencial(QStringLiteral("zelta_pec.sq_lote_abate_curral")))) + 1;
    // Reading the sequence uses up a number, so the next one drawn is one higher. If the call
    // returned 41, this pen takes id 42, and the dialog's new pen draws 42 as well and collides.
    curral(proximo, kItem, 1, {1, 0, 0, 0});
    // Both handlers below add to the same list, since the error may surface through either. A size
    // of 1 later proves that it was reported, and not twice.
    QStringList erros;
    const auto anterior = setUnhandledErrorHandler([&](const std::exception& e) { erros << messageOf(e); });
    // Abort is ignored because it stops an operation without being an error to show; counting it
    // would spoil the expected number of errors.
    FieldBinding::setErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Abort&) {
        } catch (const std::exception& x) {
            erros << messageOf(x);
        }
    });
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            dialogo.SpeedButton4->click();
            QTest::keyClicks(foco(&dialogo), QStringLiteral("8"));
            tecla(&dialogo, Qt::Key_Return);
            tecla(&dialogo, Qt::Key_4);
            tecla(&dialogo, Qt::Key_Return);
            msg().answers = {Messages::Answer::Yes};
            dialogo.B_Sair->click();
            // The error was shown; the dialog stays, the row in insert with what was typed.
            EXPECT_EQ(erros.size(), 1);
            // Yes was answered, but the write failed. Closing now would lose what the clerk typed.
            EXPECT_TRUE(dialogo.isVisible());
            Dataset& pens = *dialogo.Q_Curral;
            // The typed row is still pending and is in state Edit at this point, with pen 8 and 4
            // heads unchanged.
            EXPECT_EQ(pens.state(), Dataset::State::Edit);
            EXPECT_EQ(pens.fieldByName(u8("Número Curral")).asInteger(), 8);
            EXPECT_EQ(pens.fieldByName(QStringLiteral("Quantidade")).asInteger(), 4);
            // The one row counted is the pen stored in advance to cause the collision.
            EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 1);
            // The clerk gives up the row: it goes, nothing looks written.
            msg().answers = {Messages::Answer::No, Messages::Answer::No};
            dialogo.B_Sair->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    // The handlers outlive the test and refer to its local list, so they have to be removed before
    // the function returns.
    setUnhandledErrorHandler(anterior);
    FieldBinding::setErrorHandler({});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 1);
}

TEST_P(CurralLoteTest, DeletingAnItemWithPensIsRefusedByTheDatabaseAndNothingGoes) {
    item(kItem, 1, 20);
    curral(1000100, kItem, 5, {10, 0, 0, 0});
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    itens->abrir();
    // No dialog is shown in this test. ExcluiRegistro works on the current record, so the item has
    // to be located first.
    ASSERT_TRUE(itens->q.locate(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), double(kItem)));
    QStringList erros;
    const auto anterior = setUnhandledErrorHandler([&](const std::exception& e) { erros << messageOf(e); });
    msg().answers = {Messages::Answer::Yes};
    // The database refuses the deletion with an exception; guard hands it to the handler installed
    // above, which collects its text instead of ending the test.
    guard([&] { dialogo.ExcluiRegistro(itens->q, true); });
    setUnhandledErrorHandler(anterior);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.at(0).contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive) ||
                erros.at(0).contains(QStringLiteral("foreign key"), Qt::CaseInsensitive))
        << erros.at(0).toStdString();
    // The item must still be in the dataset too. A row that vanished from the list while remaining
    // in the table would mislead the clerk until the next reload.
    EXPECT_EQ(itens->q.recordCount(), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_curral")), 1);
}

// The missing right must have the same effect as a closed receiving: nothing can be changed, so
// the excess of 25 heads over 20 must not keep the user from leaving.
TEST_P(CurralLoteTest, AUserWithoutTheUpdateRightSeesTheItemAndAlwaysCloses) {
    item(kItem, 1, 20);
    lote(1000300, kOrdem, 10);
    curral(1000100, kItem, 5, {25, 0, 0, 0}, 1000300); // over-allocated, but this user cannot correct it
    // Only the update right is taken away; inserting and deleting remain allowed. The pen buttons
    // are expected to be disabled all the same, so adding or removing a pen counts as changing the
    // item.
    exec(QStringLiteral("INSERT INTO zelta.usuario_direito (usuario, no_insert, no_update, no_delete) SELECT "
                        "zelta_usuario(), 0, 1, 0 FROM dual"));
    TF_RecebimentoGadoDetalheRecebimentoDetalhe dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            EXPECT_FALSE(dialogo.SpeedButton4->isEnabled());
            EXPECT_FALSE(dialogo.SpeedButton7->isEnabled());
            EXPECT_FALSE(dialogo.B_Grava->isEnabled());
            EXPECT_FALSE(dialogo.edtNumeroLote->isEnabled());
            EXPECT_TRUE(dialogo.DS_Curral->readOnly());
            // No answer is queued, because with nothing changeable there must be no save question
            // either. The empty message list below confirms it.
            dialogo.B_Sair->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    EXPECT_TRUE(msg().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("SELECT numero_lote FROM zelta_pec.lote_abate")), 10);
}

TEST_P(CurralLoteTest, TheEntrysFactoryMakesThePensDialog) {
    // The table of dialog factories is shared by the process and may have been altered elsewhere,
    // so the regular entries are put back before one is tested.
    restaurarDialogosItem();
    ASSERT_TRUE(static_cast<bool>(dialogosItem().curral));
    auto dialogo = dialogosItem().curral(contexto, nullptr);
    EXPECT_NE(dynamic_cast<TF_RecebimentoGadoDetalheRecebimentoDetalhe*>(dialogo.get()), nullptr);
    // The global pointer has to follow the dialog most recently made by the factory; code that
    // goes through it would otherwise reach a different dialog or none.
    EXPECT_EQ(F_RecebimentoGadoDetalheRecebimentoDetalhe, dialogo.get());
}

// --- through the receiving entry ---------------------------------------------------------------

namespace {

/// The whole chain as the clerk opens it: list, order detail, receiving entry, its item.
class CurralEntradaTest : public DbTest {
protected:
    // Tomorrow, relative to the day of the run, unlike the fixed dates of the fixture above. The
    // order, its lot, the receiving and the list's filter all use this one value, so the list
    // finds the order on any day.
    QDate abate = QDate::currentDate().addDays(1);
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    // Held by the fixture and not by item(), so the list and the order detail it provides stay
    // alive until TearDown.
    std::unique_ptr<TF_RecebimentoGado> lista;
    static constexpr int kFarmer = 1000100;
    static constexpr int kFazenda = 1000500;
    static constexpr int kRecebimentoEntrada = 1000060;
    static constexpr int kItemEntrada = 1000070;

    // Beyond what the dialog alone needs, the list, the order detail and the entry read the
    // producer, the farm, the order's own item and further company settings. Orders for 30 heads
    // and receipts of 20 are both normal here; only the receipt limits the pens.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        // Done before anything is opened, so that the chain uses the regular dialogs even if an
        // earlier test replaced a factory.
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        // Differs from the other fixture in naming the pen column "Curral". Together with "M" for
        // hand-numbered lots, it lets the test tell whether the entry passes on the company's
        // settings.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, "
            "pesagem_recebimento, tipo_lote_abate, local_recebimento_animais) VALUES (1, 0, 1, 'M', "
            "'Curral')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                            "exibicao_assessor_recebimento) VALUES (1, 'R')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
        exec(QStringLiteral("INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, "
                            "descricao) VALUES (1, 5, 'Pecuarista')"));
        exec(QStringLiteral(
                 "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                 "(%1, %1, 'José da Silva', 1)")
                 .arg(kFarmer));
        exec(QStringLiteral("INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) "
                            "VALUES (%1, 1)")
                 .arg(kFarmer));
        exec(QStringLiteral("INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, "
                            "descricao) VALUES (%1, %2, 'Fazenda Boa Vista')")
                 .arg(kFazenda)
                 .arg(kFarmer));
        exec(QStringLiteral(
            "INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, "
            "utiliza_ordem_recebimento, codigo_pais_empresa, permite_pecuarista_nulo_oc) VALUES "
            "(0, 0, 55, 0)"));
        // Traceability is 1 here, so a new pen in the test must start with 1, taken from the
        // order.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                "id_propriedade_rural, pesar_balanca, peso_morto, rastreado) VALUES (:i, 1, 10, "
                ":dc, :da, 'FE', :f, :p, 1, 0, 1)"))
            .bind(QStringLiteral("i"), kOrdem)
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), abate)
            .bind(QStringLiteral("f"), kFarmer)
            .bind(QStringLiteral("p"), kFazenda)
            .exec();
        exec(QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                            "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (1000040, %1, 1, 30)")
                 .arg(kOrdem));
        exec(QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                            "numero_lote) VALUES (1000080, %1, '%2', 10)")
                 .arg(kOrdem)
                 .arg(abate.toString(Qt::ISODate)));
    }

    // The list is destroyed while messages are still captured and the database still exists, since
    // closing its windows may touch both.
    void TearDown() override {
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        lista.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    ScriptedMessages& msg() { return **mensagens; }

    // Stores the receiving with one item of 20 heads. A null fechamento leaves it open; a date
    // closes it. It has to be called before item(), which looks for this row.
    void recebimento(const QVariant& fechamento) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao, id_entidade_proprietario, id_propriedade_rural, data_fechamento, "
                "pecuarista_principal, km_recebimento, meio_transporte) VALUES (:r, :o, :d, :f, :p, "
                ":fe, 0, 120, 'CA')"))
            .bind(QStringLiteral("r"), kRecebimentoEntrada)
            .bind(QStringLiteral("o"), kOrdem)
            .bind(QStringLiteral("d"), abate)
            .bind(QStringLiteral("f"), kFarmer)
            .bind(QStringLiteral("p"), kFazenda)
            .bind(QStringLiteral("fe"),
                  fechamento.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : fechamento)
            .exec();
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, 20)")
                 .arg(kItemEntrada)
                 .arg(kRecebimentoEntrada));
    }

    /// Opens the stored receiving in the entry and, from it, its item in the pens dialog; the
    /// action runs while the pens dialog is the modal window.
    void item(const std::function<void(TF_RecebimentoGadoDetalheRecebimentoDetalhe&)>& acao) {
        // Walks the same path as the clerk, and each step depends on the one before: the list must
        // hold the order, the detail needs the list's current record, and the entry needs the
        // receiving located in the detail.
        lista = std::make_unique<TF_RecebimentoGado>();
        lista->setDataAbate(abate);
        lista->show();
        QCoreApplication::processEvents();
        lista->B_LocalizaClick();
        ASSERT_TRUE(lista->MainTable->locate(u8("Número Ordem Compra"), double(kOrdem)));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        // The detail is hidden while it gets the list's dataset and then shown, so that showing it
        // works with the order just located.
        d.hide();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        auto form = dialogosDetalhe().recebimento(d);
        auto* e = dynamic_cast<TF_RecebimentoGadoDetalheRecebimento*>(form.get());
        ASSERT_NE(e, nullptr);
        bool viu = false;
        // Two hooks, one inside the other. The outer runs when the entry becomes modal and arms
        // the inner before clicking the button that opens the pens dialog. The inner one skips the
        // entry, which is still modal underneath.
        zelta::test::whenModal([&](QWidget*) {
            zelta::test::whenModalOtherThan(e, [&](QWidget* modal) {
                auto* pens = qobject_cast<TF_RecebimentoGadoDetalheRecebimentoDetalhe*>(modal);
                EXPECT_NE(pens, nullptr);
                if (pens) {
                    viu = true;
                    // The entry must open the instance it exposes itself, not a second dialog of
                    // the same class.
                    EXPECT_EQ(pens, e->F_RecebimentoGadoDetalheRecebimentoDetalhe());
                    acao(*pens);
                    if (pens->isVisible()) {
                        msg().answers = {Messages::Answer::No, Messages::Answer::No};
                        pens->B_Sair->click();
                    }
                }
                // Closes the entry as well. Without it AlteraRegistro below would never return and
                // the test would hang.
                msg().answers = {Messages::Answer::No};
                e->B_Sair->click();
            });
            e->SpeedButton17->click();
        });
        ASSERT_TRUE(d.Q_Recebimento->locate(u8("Número Recebimento"), double(kRecebimentoEntrada)));
        e->AlteraRegistro(*d.Q_Recebimento);
        // The expectations sit in nested callbacks. If the pens dialog never opened they would not
        // run, and only this flag would tell.
        EXPECT_TRUE(viu);
    }
};

} // namespace

TEST_P(CurralEntradaTest, TheEntryOpensTheItemInThePensDialogWithTheOrdersContext) {
    recebimento(QVariant());
    item([&](TF_RecebimentoGadoDetalheRecebimentoDetalhe& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // A stricter variant of the fixture helper of the same name: it has no fallback, so the
        // window must already be active, as the line before ensures.
        const auto foco = [] {
            QCoreApplication::processEvents();
            return QApplication::focusWidget();
        };
        EXPECT_EQ(d.DBEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(d.DBEditEspecie->text(), QStringLiteral("Boi"));
        EXPECT_EQ(d.DS_Curral->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Curral"));
        EXPECT_EQ(d.edtNumeroLote->text(), QStringLiteral("10"));
        EXPECT_TRUE(d.edtNumeroLote->isEnabled()); // the company numbers its lots by hand
        EXPECT_TRUE(d.SpeedButton4->isEnabled());
        // A pen of the order's traceable cattle, written at once.
        d.SpeedButton4->click();
        EXPECT_EQ(d.Q_Curral->fieldByName(QStringLiteral("RASTREADO")).asInteger(), 1);
        ASSERT_TRUE(d.cxGrid1->isAncestorOf(foco()));
        QTest::keyClicks(foco(), QStringLiteral("4"));
        QTest::keyClick(foco(), Qt::Key_Return);
        // 2 and 0 make 20, exactly the quantity received, so the check on closing lets it through.
        // The focus is looked up for each key because the first may open an editor.
        QTest::keyClick(foco(), Qt::Key_2);
        QTest::keyClick(foco(), Qt::Key_0);
        QTest::keyClick(foco(), Qt::Key_Return);
        msg().answers = {Messages::Answer::Yes};
        d.B_Sair->click();
        EXPECT_FALSE(d.isVisible());
    });
    // Searches by item and by pen number, so it also shows that the new pen was attached to the
    // item opened through the entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.lote_abate_curral WHERE "
                                    "id_item_recebimento_gado = %1 AND numero_curral = 4")
                         .arg(kItemEntrada))
                  .toInt(),
              20);
}

// The closing date reaches the dialog only through the context that the entry builds, which is the
// part the direct tests replace with their own callbacks.
TEST_P(CurralEntradaTest, AClosedReceivingOpensItsItemReadOnly) {
    recebimento(QDateTime(abate, QTime(18, 0)));
    item([&](TF_RecebimentoGadoDetalheRecebimentoDetalhe& d) {
        EXPECT_TRUE(d.DBEdit1->isReadOnly());
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        EXPECT_FALSE(d.SpeedButton4->isEnabled());
        EXPECT_TRUE(d.DS_Curral->readOnly());
    });
}

// Tests written with TEST_P run only when their suite is instantiated with parameters. A new
// fixture in this style needs a line of its own here.
ZELTA_DB_TEST_SUITE(CurralLoteTest);
ZELTA_DB_TEST_SUITE(CurralEntradaTest);
