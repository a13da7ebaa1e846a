// The receiving entry as the clerk uses it: opened on the order detail's receivings for a
// new or a stored receiving, its tabs, supplier flag, exits, lookups, vehicle, travel time,
// items and closing state.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/Guard.h"
#include "framework/PesquisaGlobal5.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/DialogosItem.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimento.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace beside QString and not in the unnamed one below. Without it a failed comparison would
// print the string as a container of characters instead of readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Takes a run-time pointer, so it also serves the const char* members of the case tables, which
// QStringLiteral cannot take because it needs a literal. The bytes are read as UTF-8, so accented
// texts compare equal when the source file is compiled as UTF-8.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Ids of the fixture (all above a million: numbers reach the statements as whole numbers).
constexpr int kOrdem = 1000001;
constexpr int kFarmer = 1000100;       // the order's farmer (entity id = code)
constexpr int kOutroFarmer = 1000200;  // another farmer
constexpr int kInativo = 1000300;      // an inactive farmer
constexpr int kNaoFarmer = 1000400;    // an entity that is no farmer
constexpr int kFazenda = 1000500;      // the order's property (kFarmer's)
constexpr int kOutraFazenda = 1000501; // kOutroFarmer's property

/// An item dialog double: records how it was opened.
class DialogoItemGravador : public TF_DetailGrid5 {
public:
    // The log is held by reference and must outlive the dialog; the tests pass the fixture's own
    // log. The name is the prefix that tells the recorded dialogs apart.
    DialogoItemGravador(QStringList& log, QString nome, QWidget* parent)
        : TF_DetailGrid5(parent), log_(log), nome_(std::move(nome)) {}
    // Returns at once without an event loop, so the click that opened the dialog runs to its end
    // and the test goes on. The mode is read from the table's state: with the name "curral" a
    // table in Insert logs "curral:NovoRegistro"; another state, or no table, logs
    // "curral:AlteraRegistro".
    int ShowModal() override {
        const bool inserindo = MainTable && MainTable->state() == Dataset::State::Insert;
        log_ << nome_ + (inserindo ? QStringLiteral(":NovoRegistro") : QStringLiteral(":AlteraRegistro"));
        return 0;
    }

private:
    QStringList& log_;
    QString nome_;
};

// Fixture for the entry tests. SetUp stores the master data, a test adds an order with ordem() and
// perhaps a receiving with recebimento(), and entrada() opens the window and runs the test's
// action inside it. Parameters and rows have to be stored before entrada(), because the action
// starts with the window already loaded.
class RecebimentoEntradaTest : public DbTest {
protected:
    // The order is stored with this date and the list is set to the same date before it searches,
    // so the two must agree for the order to be found. It is computed once per test, which keeps
    // it the same if midnight passes during the run.
    QDate abate = QDate::currentDate().addDays(1);
    // Held by pointer so that the message script starts after the database setup and can end in
    // TearDown before the database goes away.
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    // Built on the first call of detalhe() and then reused by later calls in the same test;
    // resetting it makes the next call build a new list.
    std::unique_ptr<TF_RecebimentoGado> lista;
    // Filled by the recording item dialogs, which hold a reference to it.
    QStringList log;

    // The rows go in parents first: company, line, species and entity type come before the
    // entities, and the entities before the properties, carriers and employees that name them. The
    // order itself is left to ordem(), because its flags differ from test to test.
    void SetUp() override {
        DbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp leaves that function only, so without
        // this test the inserts below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Numbers formatted through the default locale get a point for thousands and a comma for
        // decimals, the form the ticket test compares with (18.000,00). TearDown sets the C locale
        // again, since the default is shared by the whole process.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        // The dialog factories are shared state that a test may replace, so each test starts by
        // putting them back, here and again in TearDown.
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        // Both flags start at 0. Tests that need the other layout or the automatic items change
        // this row through parametro() before they open the entry.
        exec(u8(
            "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, pesagem_recebimento) "
            "VALUES (1, 0, 0)"));
        exec(u8("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                "exibicao_assessor_recebimento) "
                "VALUES (1, 'R')"));
        // pesagem_item_recebimento starts at 0; the item dialog test switches it between 0 and 1
        // to see which of the two dialogs opens.
        exec(u8("INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                "tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"));
        // Species 1 is the one ordem() puts on the order. Species 2, stored next, is on no order,
        // so receiving it leads to the permission check.
        exec(u8(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
        exec(u8(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (2, 'Vaca', 'F')"));
        // Id 7 and code 77 differ, so the species test can set CODIGO_RACA to 77 and see that
        // ID_RACA becomes 7 and not a copy of the code.
        exec(u8("INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (7, 77, 'Nelore')"));
        // entidade() links farmers to the row with id 1, so this insert has to come before the
        // first farmer.
        exec(u8(
            "INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES "
            "(1, 5, 'Pecuarista')"));
        // Two active farmers, one inactive farmer and one active entity without the farmer link.
        // The last two fail for one reason each, so a refusal in a test points to a single cause.
        entidade(kFarmer, "José da Silva", 1, true);
        entidade(kOutroFarmer, "Maria Souza", 1, true);
        entidade(kInativo, "Antônio Inativo", 0, true);
        entidade(kNaoFarmer, "Comércio Qualquer", 1, false);
        entidade(1000600, "Transportes Rápido", 1, false);
        entidade(1000601, "Transportes Fechado", 0, false);
        entidade(1000700, "Pedro Motorista", 1, false);
        entidade(1000701, "Paulo Demitido", 0, false);
        exec(u8(
            "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
            "'MS')"));
        // Both properties below carry this CEP, which in turn names city 1, so the chain from
        // property to city is complete.
        exec(u8("INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)"));
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                 "cep) VALUES (%1, %2, 'Fazenda Boa Vista', '79000000')")
                 .arg(kFazenda)
                 .arg(kFarmer));
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                 "cep) VALUES (%1, %2, 'Sítio Esperança', '79000000')")
                 .arg(kOutraFazenda)
                 .arg(kOutroFarmer));
        // The three carriers cover three cases: 1000010 has an active entity, 1000011 has none
        // (NULL) and 1000012 has an inactive one. The exit test expects a different outcome for
        // each.
        exec(u8("INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES "
                "(1000010, 1000600, 'Transportes Rápido Ltda')"));
        exec(u8("INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES "
                "(1000011, NULL, 'Frete Avulso')"));
        exec(u8("INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES "
                "(1000012, 1000601, 'Transportes Fechado Ltda')"));
        // Both drivers have situacao 'A'. They differ in the linked entity: 1000700 is active and
        // 1000701 is not, so the refusal of driver 1000021 comes from the entity and not from the
        // employee row.
        exec(u8("INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao) VALUES "
                "(1000020, 1000700, 'Pedro Motorista', 'A')"));
        exec(u8("INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao) VALUES "
                "(1000021, 1000701, 'Paulo Demitido', 'A')"));
        exec(u8("INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao, visibilidade_compras) VALUES "
                "(1, 'Truck', 1)"));
        exec(u8("INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao, visibilidade_compras) VALUES "
                "(2, 'Carreta', 1)"));
        // The first vehicle has a stamp and fleet type 1, the second has no stamp and fleet type
        // 2. The plate test needs both differences, to see the panel change colour and the fleet
        // type stay as it was.
        exec(u8("INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (1000030, 'HQK 4B21', 'MS', 1, 'CR-0012', 'A')"));
        exec(u8("INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (1000031, 'OOB 1D33', 'MT', 2, NULL, 'A')"));
        // Country 55 gives the plate mask LLL 0A00 that the plate test expects; the mask test
        // later changes this value to 595.
        exec(QStringLiteral(
            "INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento, "
            "codigo_pais_empresa, permite_pecuarista_nulo_oc) VALUES (0, 0, 55, 1)"));
    }

    // GoogleTest calls this even after a skipped or failed SetUp, when both pointers are still
    // null and resetting them does nothing. The list goes before the message script, so a box
    // shown while the windows are destroyed still meets the script, and the base class closes the
    // database side last.
    void TearDown() override {
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        lista.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    // Id and code get the same number, because %1 is used for both, so tests can type the id where
    // the window asks for the code. The name goes into the statement as it stands and must not
    // hold an apostrophe.
    void entidade(int id, const char* nome, int ativa, bool pecuarista) {
        exec(QStringLiteral(
                 "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                 "(%1, %1, '%2', %3)")
                 .arg(id)
                 .arg(u8(nome))
                 .arg(ativa));
        // The link to entity type 1 is what makes the entity a farmer; without it the farmer exit
        // refuses the code as not valid.
        if (pecuarista)
            exec(QStringLiteral(
                     "INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) "
                     "VALUES (%1, 1)")
                     .arg(id));
    }

    /// The order (bought live, species 1 negotiated), farmer kFarmer on kFazenda.
    void ordem(int pesarBalanca = 1, const QVariant& propriedadeReceb = {}, int pesoMorto = 0) {
        // Values are bound because two of them may be null. The receiving property and its farmer
        // go in together: with no property both are typed nulls, otherwise the farmer is
        // kOutroFarmer, so a caller has to pass a property of that farmer, such as kOutraFazenda.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                "id_propriedade_rural, pesar_balanca, peso_morto, id_propriedade_rural_receb, "
                "id_entidade_proprietario_receb) VALUES (:i, 1, 10, :dc, :da, 'FE', :f, :p, :pb, :pm, "
                ":pr, :er)"))
            .bind(QStringLiteral("i"), kOrdem)
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), abate)
            .bind(QStringLiteral("f"), kFarmer)
            .bind(QStringLiteral("p"), kFazenda)
            .bind(QStringLiteral("pb"), pesarBalanca)
            .bind(QStringLiteral("pm"), pesoMorto)
            .bind(QStringLiteral("pr"),
                  propriedadeReceb.isNull() ? QVariant(QMetaType::fromType<double>()) : propriedadeReceb)
            .bind(QStringLiteral("er"), propriedadeReceb.isNull() ? QVariant(QMetaType::fromType<double>())
                                                                  : QVariant(kOutroFarmer))
            .exec();
        // The one negotiated item, 30 head of species 1. It names the order and so is stored after
        // it; the automatic fill of the items is checked against this 30.
        exec(QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                            "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (1000040, %1, 1, 30)")
                 .arg(kOrdem));
    }

    /// A stored receiving of the order, with its farmer, property and optional closing.
    void recebimento(int id, int farmer, int fazenda, const QVariant& fechamento = {},
                     int pecuaristaPrincipal = 0) {
        // Stored against kOrdem, so ordem() runs first. With no closing date a typed null is bound
        // and the receiving is open. Plate 'HQK 4B21' and 120 km are starting values that the
        // weighing test sees replaced.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao, id_entidade_proprietario, id_propriedade_rural, data_fechamento, "
                "pecuarista_principal, km_recebimento, placa_caminhao, uf_placa, meio_transporte) "
                "VALUES (:r, :o, :d, :f, :p, :fe, :pp, 120, 'HQK 4B21', 'MS', 'CA')"))
            .bind(QStringLiteral("r"), id)
            .bind(QStringLiteral("o"), kOrdem)
            .bind(QStringLiteral("d"), abate)
            .bind(QStringLiteral("f"), farmer)
            .bind(QStringLiteral("p"), fazenda)
            .bind(QStringLiteral("fe"),
                  fechamento.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : fechamento)
            .bind(QStringLiteral("pp"), pecuaristaPrincipal)
            .exec();
    }

    // The text goes straight into the SET clause, so it may hold several assignments, as in
    // "pesagem_recebimento = 1, itens_compra_automatico = 1".
    void parametro(const QString& assignment) {
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET %1 WHERE codigo_empresa = 1").arg(assignment));
    }

    /// The list on line 10 and the detail on the order, shown as "&Detalhe" shows it (not
    /// modally, so the test can open the entry from it).
    TF_RecebimentoGadoDetalhe& detalhe() {
        // A second call in the same test finds the list built and shown and goes on to the search.
        if (!lista) {
            lista = std::make_unique<TF_RecebimentoGado>();
            lista->setDataAbate(abate);
            lista->show();
            QCoreApplication::processEvents();
        }
        // Searches on each call, because a test with several cases deletes and stores the order
        // again between two calls and the rows read earlier would be stale.
        lista->B_LocalizaClick();
        // If the order is not found this is recorded as a failure and the function still goes on,
        // since it has to return a reference.
        EXPECT_TRUE(lista->MainTable->locate(u8("Número Ordem Compra"), double(kOrdem)));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        // Qt sends a show event only when a hidden widget becomes visible. Hiding first makes the
        // show below take effect on a second call too, and the table is set in between so that it
        // is in place when the show runs.
        d.hide();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        return d;
    }

    /// Opens the entry on a new receiving (or on the stored one when `id` is given) and runs
    /// the action while it is the modal window; the action closes it.
    void entrada(const std::function<void(TF_RecebimentoGadoDetalheRecebimento&)>& acao, int id = 0) {
        // The modal call blocks until the window closes, so the action is registered with
        // whenModal before NovoRegistro or AlteraRegistro is called. The form is owned here and
        // destroyed on return, so an action must not keep references to it.
        TF_RecebimentoGadoDetalhe& d = detalhe();
        auto form = dialogosDetalhe().recebimento(d);
        // The factory returns a base type while the actions need the concrete window. A failed
        // cast ends the helper here, but an ASSERT leaves this function only, so the calling test
        // continues after it.
        auto* e = dynamic_cast<TF_RecebimentoGadoDetalheRecebimento*>(form.get());
        ASSERT_NE(e, nullptr);
        bool ran = false;
        zelta::test::whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, e);
            ran = true;
            ativar(e);
            acao(*e);
            // An action that closed the window itself, as the close question test does, skips this
            // part. For the others the window has to be closed here, otherwise the modal call
            // below would not return and the test would hang.
            if (e->isVisible()) {
                // Leaving runs the focused edit's exit first (it may show its box again):
                // every box up to the save question is answered "No", so nothing is saved.
                msg().answers.assign(4, Messages::Answer::No);
                e->B_Sair->click();
                // Up to four answers were queued and fewer may have been used; a leftover "No"
                // would answer a box of the next case.
                msg().answers.clear();
            }
        });
        // 0 stands for a new receiving. For a stored one the cursor is put on its row first,
        // because AlteraRegistro is handed the dataset and not the id.
        if (id) {
            ASSERT_TRUE(d.Q_Recebimento->locate(u8("Número Recebimento"), double(id)));
            e->AlteraRegistro(*d.Q_Recebimento);
        } else {
            e->NovoRegistro(*d.Q_Recebimento);
        }
        // If the window never became modal the action would not have run and its checks would be
        // skipped in silence; this turns that into a failure.
        EXPECT_TRUE(ran);
    }

    /// The clerk's window is the active one.  The offscreen platform activates no window by
    /// itself, and when a modal window (a lookup, a box) closes it does not give the
    /// activation back: the application's focus widget would stay in the closed window and
    /// keys would go there.
    static void ativar(QWidget* w) {
        // Does nothing when the window is active already, so that repeated calls cause no extra
        // activation and focus events. processEvents lets the activation take effect before the
        // caller looks at the focus.
        QWidget* janela = w->window();
        if (QApplication::activeWindow() != janela) {
            QApplication::setActiveWindow(janela);
            QCoreApplication::processEvents();
        }
    }

    /// Types into a widget as the clerk does: focus it, keys to the focused widget.
    static void digitar(QWidget* w, const QString& text) {
        // Keys are sent, not setText, so that masks and edit handlers work as for a user. The text
        // stays in the edit until the focus leaves it: a test that wants the exit to run follows
        // with tecla(Tab), or with a click elsewhere.
        ativar(w);
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The application's focus widget can be null when no window counts as active; the window's
        // own focus widget is then the one that would get the keys.
        QWidget* focused =
            QApplication::focusWidget() ? QApplication::focusWidget() : w->window()->focusWidget();
        // Stops before typing if the focus went elsewhere, for instance because the edit is
        // disabled or the exit of the previous field took the focus back.
        ASSERT_EQ(focused, w);
        // The old text is selected and removed by the Backspace, so typing an empty string clears
        // the edit, as the driver test does.
        if (auto* e = qobject_cast<QLineEdit*>(focused))
            e->selectAll();
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
    }

    /// A key to whatever has the focus.
    static void tecla(QWidget* window, Qt::Key key) {
        // Unlike digitar() this does not choose the target: a Tab goes to the field that really
        // has the focus and so runs that field's exit. The events are processed at the end so that
        // a focus change queued by the exit is done on return.
        ativar(window);
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QCoreApplication::processEvents();
    }

    // Activates the window before looking, because after a box closes the focus may still be
    // reported in the closed window. Tests call it inside qWaitFor, since an exit may put the
    // focus back a little later.
    static QWidget* foco(QWidget* window) {
        ativar(window);
        QCoreApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
    }

    // The first star opens the unique_ptr, the second the guard, which gives the script. Valid
    // between SetUp and TearDown.
    ScriptedMessages& msg() { return **mensagens; }

    /// Clicks a tab of the entry's page control.
    static void aba(TF_RecebimentoGadoDetalheRecebimento& e, QWidget* pagina) {
        // A real click on the tab bar moves the focus and changes the page as a user would, so the
        // page handlers run. The tab must be visible, because a hidden one has no rectangle to
        // click.
        QTabBar* barra = e.PageControl1->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {},
                          barra->tabRect(e.PageControl1->indexOf(pagina)).center());
        QCoreApplication::processEvents();
    }

    static QString texto(const Dataset& d, const QString& field) { return d.fieldByName(field).asString(); }

    // Gives the box texts in the order shown, without captions. The const_cast is there because
    // msg() is not const; the script is read and not changed. An exact comparison with this list
    // also fails when an extra box appears.
    QStringList textos() const {
        QStringList out;
        for (const auto& m : const_cast<RecebimentoEntradaTest*>(this)->msg().shown)
            out << m.text;
        return out;
    }
};

} // namespace

// Opens a new receiving under the four combinations of the company's pesagem_recebimento and the
// order's pesar_balanca and compares the tabs, panels and weighing row.
TEST_P(RecebimentoEntradaTest, TabsPanelsAndTheWeighingRowFollowTheCompanyAndTheOrder) {
    struct Caso {
        int pesagemRecebimento;
        int pesarBalanca;
        const char* abas; // visible tabs in order
        const char* ativa;
        bool panel2;
        bool panel7;
        bool tempoCabecalho;
        bool pesagemInserida;
    };
    // With pesagem_recebimento 0 the order's flag decides whether "Pesagem" is shown, yet a
    // weighing row is inserted in both cases. With 1 the order's flag changes nothing: both rows
    // expect "Itens" first and active and no inserted weighing row.
    const Caso casos[] = {
        {0, 1, "Pesagem,Transporte,Itens", "Pesagem", false, true, false, true},
        {0, 0, "Transporte,Itens", "Transporte", false, true, false, true},
        {1, 1, "Itens,Transporte", "Itens", true, false, true, false},
        {1, 0, "Itens,Transporte", "Itens", true, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "pesagem_recebimento=" << c.pesagemRecebimento
                                        << " PESAR_BALANCA=" << c.pesarBalanca);
        // ordem() uses the same ids in each pass, so the previous order has to go, and its items
        // before it.
        exec(QStringLiteral("DELETE FROM zelta_pec.item_ordem_compra_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.ordem_compra_gado"));
        parametro(QStringLiteral("pesagem_recebimento = %1").arg(c.pesagemRecebimento));
        ordem(c.pesarBalanca);
        entrada([&](TF_RecebimentoGadoDetalheRecebimento& e) {
            QStringList abas;
            // Hidden tabs keep their index in the tab widget, so they have to be left out here to
            // get the list the clerk sees.
            for (int i = 0; i < e.PageControl1->count(); ++i)
                if (e.PageControl1->isTabVisible(i))
                    abas << e.PageControl1->tabText(i);
            EXPECT_EQ(abas.join(QLatin1Char(',')), u8(c.abas));
            EXPECT_EQ(e.PageControl1->tabText(e.PageControl1->currentIndex()), u8(c.ativa));
            EXPECT_EQ(e.Panel2->isVisible(), c.panel2);
            // Asked relative to the transport page, because a panel on a page that is not current
            // counts as not visible. In the first case "Pesagem" is current, so isVisible() would
            // be false although the panel is switched on.
            EXPECT_EQ(e.Panel7->isVisibleTo(e.tbTransporte), c.panel7);
            EXPECT_EQ(e.cxDBMaskEdit2->isVisible(), c.tempoCabecalho);
            EXPECT_EQ(e.detalhe().Q_Pesagem->state() == Dataset::State::Insert, c.pesagemInserida);
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Controle Recebimento Gado"));
            EXPECT_EQ(e.recebimento().state(), Dataset::State::Insert);
        });
    }
}

// Follows the flag both ways on a stored receiving: checked, the farmer and property can be typed;
// unchecked, the order's own farmer and property come back.
TEST_P(RecebimentoEntradaTest, TheSupplierFlagOpensTheSupplierAndUncheckingPutsTheOrderBack) {
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& rec = e.recebimento();
            EXPECT_TRUE(e.DBCheckBox1->isVisible());
            EXPECT_TRUE(e.DBCheckBox1->isEnabled());
            EXPECT_FALSE(e.DBCheckBox1->isChecked());
            EXPECT_TRUE(e.DBEditPecuarista->isReadOnly());
            EXPECT_FALSE(e.b_Pecuarista->isEnabled());
            EXPECT_EQ(e.DBEditNomePecuarista->text(), u8("José da Silva"));
            EXPECT_EQ(e.DBEditNomePropriedade->text(), u8("Fazenda Boa Vista"));

            // The click goes 5 pixels from the left edge, on the box itself. The centre of a wide
            // check box may lie outside the part that reacts to the mouse.
            QTest::mouseClick(e.DBCheckBox1, Qt::LeftButton, {}, QPoint(5, e.DBCheckBox1->height() / 2));
            EXPECT_TRUE(e.DBCheckBox1->isChecked());
            EXPECT_EQ(rec.fieldByName(QStringLiteral("PECUARISTA_PRINCIPAL")).asInteger(), 1);
            EXPECT_FALSE(e.DBEditPecuarista->isReadOnly());
            EXPECT_TRUE(e.b_Pecuarista->isEnabled());
            EXPECT_TRUE(e.DBEditNomePecuarista->isReadOnly());

            // Another farmer and that farmer's property are entered first, so that the values
            // checked after unchecking are known to have been put back and not just left alone.
            digitar(e.DBEditPecuarista, QString::number(kOutroFarmer));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(texto(rec, QStringLiteral("Pecuarista")), u8("Maria Souza"));
            EXPECT_EQ(rec.fieldByName(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).asInteger(), kOutroFarmer);
            digitar(e.DBEditPropriedade, QString::number(kOutraFazenda));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(texto(rec, u8("Propriedade Rural")), u8("Sítio Esperança"));

            QTest::mouseClick(e.DBCheckBox1, Qt::LeftButton, {}, QPoint(5, e.DBCheckBox1->height() / 2));
            EXPECT_FALSE(e.DBCheckBox1->isChecked());
            EXPECT_EQ(rec.fieldByName(u8("Código Pecuarista")).asInteger(), kFarmer);
            EXPECT_EQ(rec.fieldByName(u8("Código Propriedade Rural")).asInteger(), kFazenda);
            EXPECT_EQ(texto(rec, QStringLiteral("Pecuarista")), u8("José da Silva"));
            EXPECT_EQ(texto(rec, u8("Propriedade Rural")), u8("Fazenda Boa Vista"));
            // The internal farmer id has to go back with the visible code; a mismatch would leave
            // the receiving on another farmer than the one shown.
            EXPECT_EQ(rec.fieldByName(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).asInteger(), kFarmer);
            EXPECT_TRUE(e.DBEditPecuarista->isReadOnly());
        },
        1000060);
}

TEST_P(RecebimentoEntradaTest, ABlockedPropertyOfADifferentSupplierIsRefusedAtItsExit) {
    ordem();
    // The last argument sets pecuarista_principal to 1, so the window opens with the flag checked
    // and the property edit open for typing.
    recebimento(1000060, kOutroFarmer, kOutraFazenda, {}, 1);
    // The block is dated in the past and its reason "Embargo" has to appear in the box, which
    // shows that the text is taken from this row.
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.historico_bloqueio_propriedade (id_historico_bloqueio, "
             "id_propriedade_rural, data, tipo, motivo) VALUES (1000090, %1, '2020-01-01 00:00:00', 'B', "
             "'Embargo')")
             .arg(kOutraFazenda));
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            EXPECT_TRUE(e.DBCheckBox1->isChecked());
            // Drops what was shown while the window opened, so that the list compared below holds
            // the exit's box and nothing else.
            msg().shown.clear();
            digitar(e.DBEditPropriedade, QString::number(kOutraFazenda));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(textos(), QStringList{u8("Atenção! Propriedade Rural Bloqueada!\rMotivo: Embargo")});
            EXPECT_EQ(msg().shown.at(0).caption, u8("Atenção"));
            EXPECT_TRUE(e.recebimento().fieldByName(u8("Propriedade Rural")).isNull());
            // The focus is awaited and not tested once, because it may return to the edit after
            // the box has closed and further events have run.
            EXPECT_TRUE(QTest::qWaitFor([&] { return foco(&e) == e.DBEditPropriedade; }));
        },
        1000060);
}

TEST_P(RecebimentoEntradaTest, AnOrderWithARecordedSupplierLocksTheFlagAndNeverRewritesAStoredFarmer) {
    // The second argument records kOutraFazenda and, with it, kOutroFarmer as the order's
    // receiving supplier, while the stored receiving below has kFarmer. The two differ, so a
    // rewrite at opening would show.
    ordem(1, kOutraFazenda);
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& rec = e.recebimento();
            // The box is locked here and a click would have no effect, which is why the unchecking
            // further down is done by calling the method directly.
            EXPECT_FALSE(e.DBCheckBox1->isEnabled());
            // Opening the stored receiving kept its farmer and property.
            EXPECT_EQ(rec.fieldByName(u8("Código Pecuarista")).asInteger(), kFarmer);
            EXPECT_EQ(rec.fieldByName(u8("Código Propriedade Rural")).asInteger(), kFazenda);
            // Unchecking puts back the order's recorded supplier, not the order's farmer.
            e.AjustarFornecedorDiferente(false);
            EXPECT_EQ(rec.fieldByName(u8("Código Pecuarista")).asInteger(), kOutroFarmer);
            EXPECT_EQ(rec.fieldByName(u8("Código Propriedade Rural")).asInteger(), kOutraFazenda);
            EXPECT_EQ(texto(rec, u8("Propriedade Rural")), u8("Sítio Esperança"));
            EXPECT_FALSE(e.DBCheckBox1->isEnabled());
        },
        1000060);
}

// Types codes into the farmer, carrier, driver and fleet type edits one after another in a single
// window, so each case starts from what the previous one left.
TEST_P(RecebimentoEntradaTest, ExitsFillNamesRefuseInactiveEntitiesAndKeepTheCode) {
    ordem();
    struct Caso {
        const char* edit;
        QString codigo;
        QString campoNome;
        QString nome;               // expected name after the exit
        QString mensagem;           // expected box ("" none)
        bool focoFica;              // the focus stays in the edit
        bool nomeSomenteLeitura;    // only for the driver
        const char* corrigido = ""; // a valid code typed afterwards when the focus stays
    };
    // Two kinds of refusal appear. An inactive entity still fills the name but holds the focus; an
    // unknown driver or a non-farmer leaves the name empty. Carrier 1000011, with no entity, shows
    // a message, fills "Frete Avulso" and lets the focus go. Rows that hold the focus need a valid
    // code in the last member, or the next row could not leave the field.
    const Caso casos[] = {
        {"DBEditPecuarista", QString::number(kInativo), QStringLiteral("Pecuarista"), u8("Antônio Inativo"),
         u8("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
         true, false, "1000100"},
        {"DBEditPecuarista", QString::number(kNaoFarmer), QStringLiteral("Pecuarista"), QString(),
         u8("O Código selecionado não é um pecuarista válido! "), true, false, "1000100"},
        {"DBEdit8", QStringLiteral("1000012"), u8("Razão Social"), u8("Transportes Fechado Ltda"),
         u8("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
            "Entidades! "),
         true, false, "1000010"},
        {"DBEdit8", QStringLiteral("1000011"), u8("Razão Social"), u8("Frete Avulso"),
         u8("Atenção! Transportadora não localizada com o código informado!"), false, false},
        {"DBEdit8", QStringLiteral("1000010"), u8("Razão Social"), u8("Transportes Rápido Ltda"), QString(),
         false, false},
        {"edtMotorista", QStringLiteral("1000099"), QStringLiteral("Motorista"), QString(),
         u8("Motorista não cadastrado no Sistema, verifique o cadastro de Funcionário!"), true, false,
         "1000020"},
        {"edtMotorista", QStringLiteral("1000021"), QStringLiteral("Motorista"), u8("Paulo Demitido"),
         u8("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
         true, false, "1000020"},
        {"edtMotorista", QStringLiteral("1000020"), QStringLiteral("Motorista"), u8("Pedro Motorista"),
         QString(), false, true},
        {"DBNumEdit4", QStringLiteral("2"), u8("Descrição Frota"), QStringLiteral("Carreta"), QString(),
         false, false},
    };
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            Dataset& rec = e.recebimento();
            // The farmer edit is open only with the flag.
            QTest::mouseClick(e.DBCheckBox1, Qt::LeftButton, {}, QPoint(5, e.DBCheckBox1->height() / 2));
            for (const Caso& c : casos) {
                SCOPED_TRACE(testing::Message() << c.edit << " " << c.codigo.toStdString());
                msg().shown.clear();
                // The table holds object names and not pointers, because the window does not exist
                // yet when the table is built.
                auto* edit = e.findChild<QLineEdit*>(QString::fromUtf8(c.edit));
                ASSERT_NE(edit, nullptr);
                digitar(edit, c.codigo);
                tecla(&e, Qt::Key_Tab);
                EXPECT_EQ(edit->text(), c.codigo); // the typed code is kept
                EXPECT_EQ(texto(rec, c.campoNome), c.nome);
                EXPECT_EQ(textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
                if (c.focoFica) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return foco(&e) == edit; }));
                }
                // The inactive driver's row is left out of this check, so the table's value for it
                // is not compared with the window.
                if (QString::fromUtf8(c.edit) == QLatin1String("edtMotorista") &&
                    c.nome != u8("Paulo Demitido")) {
                    EXPECT_EQ(e.edtNomeMotorista->isReadOnly(), c.nomeSomenteLeitura);
                }
                if (c.focoFica) {
                    // The clerk corrects the code before going on.
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(edit, Qt::Key_Backspace);
                    QTest::keyClicks(edit, QString::fromUtf8(c.corrigido));
                    tecla(&e, Qt::Key_Tab);
                    // Proves that the valid code releases the edit, and makes sure that the next
                    // case does not start with the focus still held.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return foco(&e) != edit; }));
                }
            }
            // Clearing the driver code unlocks the name.
            digitar(e.edtMotorista, QString());
            tecla(&e, Qt::Key_Tab);
            EXPECT_FALSE(e.edtNomeMotorista->isReadOnly());
        },
        1000060);
}

// Sets the arrival, changes the loading time in its edit and leaves that edit, then reads
// TEMPO_VIAGEM and the boxes shown.
TEST_P(RecebimentoEntradaTest, TravelTimeComesFromLoadingAndArrival) {
    ordem();
    struct Caso {
        QDateTime embarque;
        QDateTime chegada;
        QString tempo;    // TEMPO_VIAGEM afterwards
        QString mensagem; // information shown
    };
    const QDate dia = QDate::currentDate();
    // 08:00 to 10:07 gives 02:07 and 22:30 to 01:15 the next day gives 02:45. From 06:00 to 07:59
    // the next day gives 25:59, so hours run past 24 and do not wrap. The last two rows are
    // refused and keep the 25:59 of the third, so the order of the rows matters.
    const Caso casos[] = {
        {QDateTime(dia, QTime(8, 0)), QDateTime(dia, QTime(10, 7)), QStringLiteral("02:07"), QString()},
        {QDateTime(dia, QTime(22, 30)), QDateTime(dia.addDays(1), QTime(1, 15)), QStringLiteral("02:45"),
         QString()},
        {QDateTime(dia, QTime(6, 0)), QDateTime(dia.addDays(1), QTime(7, 59)), QStringLiteral("25:59"),
         QString()},
        {QDateTime(dia, QTime(10, 0)), QDateTime(dia, QTime(9, 0)), QStringLiteral("25:59"),
         u8("A Chegada não pode ser anterior ao Embarque! ")},
        {QDateTime(dia, QTime(10, 0)), QDateTime(), QStringLiteral("25:59"),
         u8("O Campo Chegada deve ser preenchido! ")},
    };
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            Dataset& rec = e.recebimento();
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.tempo.toStdString());
                msg().shown.clear();
                // The arrival goes in first, because the calculation runs when the loading edit is
                // left and needs both values. An invalid date is stored as a null field, which is
                // the "not filled" case.
                rec.fieldByName(QStringLiteral("Chegada"))
                    .setValue(c.chegada.isValid() ? QVariant(c.chegada) : QVariant());
                e.AdrockDBDateTimeEdit5->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                e.AdrockDBDateTimeEdit5->setDateTime(c.embarque);
                // Tab walks the date's sections: the clerk leaves the field with a click.
                QTest::mouseClick(e.DBEdit7, Qt::LeftButton);
                QCoreApplication::processEvents();
                EXPECT_EQ(texto(rec, QStringLiteral("TEMPO_VIAGEM")), c.tempo);
                EXPECT_EQ(textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
            }
        },
        1000060);
}

// Enters three plates in one window, with a stamp, without a stamp and unknown, and checks what
// each leaves in the receiving and on the panel.
TEST_P(RecebimentoEntradaTest, ThePlateLoadsTheVehicleItsStampAndItsFleetType) {
    parametro(QStringLiteral("informar_veiculo_ponto1 = 1"));
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            Dataset& rec = e.recebimento();
            EXPECT_EQ(rec.fieldByName(QStringLiteral("Placa")).editMask(), QStringLiteral("LLL 0A00"));
            // With a stamp: green, fleet type from the vehicle.
            digitar(e.AdrockDBMaskEdit1, QStringLiteral("hqk4b21"));
            // The plate was typed in lower case and without the space; the mask gives "HQK 4B21".
            // Plate and state are both entered before the Tab that brings the vehicle.
            digitar(e.DBEdit9, QStringLiteral("ms"));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(texto(rec, QStringLiteral("Placa")), QStringLiteral("HQK 4B21"));
            EXPECT_EQ(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).asInteger(), 1000030);
            EXPECT_EQ(texto(rec, QStringLiteral("CARIMBO_RECEPCAO")), QStringLiteral("CR-0012"));
            EXPECT_TRUE(e.pnlCarimbo->isVisible());
            EXPECT_EQ(e.pnlCarimbo->palette().color(QPalette::Window), QColor(0, 185, 0));
            EXPECT_EQ(rec.fieldByName(QStringLiteral("Codigo Frota")).asInteger(), 1);
            // Without a stamp: red; the fleet type already filled stays.
            digitar(e.AdrockDBMaskEdit1, QStringLiteral("OOB1D33"));
            digitar(e.DBEdit9, QStringLiteral("MT"));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).asInteger(), 1000031);
            EXPECT_TRUE(rec.fieldByName(QStringLiteral("CARIMBO_RECEPCAO")).isNull());
            EXPECT_EQ(e.pnlCarimbo->palette().color(QPalette::Window), QColor(Qt::red));
            // Vehicle 1000031 has fleet type 2, but the field was filled with 1 by the first
            // plate, and a filled type is not overwritten.
            EXPECT_EQ(rec.fieldByName(QStringLiteral("Codigo Frota")).asInteger(), 1);
            // Unknown vehicle: no vehicle, red.
            digitar(e.AdrockDBMaskEdit1, QStringLiteral("ZZZ9Z99"));
            // The Tab leaves the plate edit here, with the state still "MT", so the exit of the
            // plate alone is enough to drop the previous vehicle.
            tecla(&e, Qt::Key_Tab);
            EXPECT_TRUE(rec.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).isNull());
            EXPECT_EQ(e.pnlCarimbo->palette().color(QPalette::Window), QColor(Qt::red));
        },
        1000060);
}

TEST_P(RecebimentoEntradaTest, ThePlateMaskFollowsTheCompanysCountry) {
    ordem();
    // Country 55 expects a mask with a letter place among the digits and 595 one with digits
    // alone. The entry is opened anew in each pass, after the update, so that the changed country
    // can take effect; nothing is saved, so the order can stay.
    for (const auto& [pais, mascara] :
         {std::pair{55, QStringLiteral("LLL 0A00")}, std::pair{595, QStringLiteral("LLL 000")}}) {
        exec(QStringLiteral("UPDATE zelta.config_zelta SET codigo_pais_empresa = %1").arg(pais));
        entrada([&](TF_RecebimentoGadoDetalheRecebimento& e) {
            EXPECT_EQ(e.recebimento().fieldByName(QStringLiteral("Placa")).editMask(), mascara);
        });
    }
}

// Opens each lookup twice with F3: first cancelled, when the field has to keep its value, then
// with a row chosen, when the code is written and the name filled.
TEST_P(RecebimentoEntradaTest, LookupsWriteTheChoiceAndRunTheExitAndACancelChangesNothing) {
    ordem();
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, tara, "
             "peso_liquido, placa_caminhao, uf_placa, km_rodado, data_embarque, data_chegada) VALUES "
             "(1000050, %1, 0, 0, 0, 'NRT 7C45', 'MS', 321, '%2 08:00:00', '%2 10:07:00')")
             .arg(kOrdem)
             .arg(QDate::currentDate().toString(Qt::ISODate)));
    struct Caso {
        const char* edit;
        QString palavra; // typed in the lookup (one hit chooses it)
        int coluna;      // preselected column (1-based)
        int operador;    // preselected comparison (1-based)
        QString campo;
        QVariant valor;    // chosen value in the field
        QString campoNome; // filled by the exit
        QString nome;
    };
    // The order of the rows matters: the first chooses kOutroFarmer, and the property in the
    // second belongs to that farmer. Column and comparison are counted from 1 here, so 2 and 3 are
    // compared with combo box indexes 1 and 2.
    const Caso casos[] = {
        {"DBEditPecuarista", QStringLiteral("MARIA"), 2, 3, u8("Código Pecuarista"), kOutroFarmer,
         QStringLiteral("Pecuarista"), u8("Maria Souza")},
        {"DBEditPropriedade", QStringLiteral("ESPERAN"), 2, 3, u8("Código Propriedade Rural"), kOutraFazenda,
         u8("Propriedade Rural"), u8("Sítio Esperança")},
        {"DBEdit8", QStringLiteral("PIDO LTDA"), 2, 3, QStringLiteral("Transportadora"), 1000010,
         u8("Razão Social"), u8("Transportes Rápido Ltda")},
        {"DBNumEdit4", QStringLiteral("CARRETA"), 1, 2, QStringLiteral("Codigo Frota"), 2,
         u8("Descrição Frota"), QStringLiteral("Carreta")},
    };
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            Dataset& rec = e.recebimento();
            // The farmer and property edits are closed until the flag is checked, and the first
            // two cases need them open.
            QTest::mouseClick(e.DBCheckBox1, Qt::LeftButton, {}, QPoint(5, e.DBCheckBox1->height() / 2));
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.edit);
                auto* edit = e.findChild<QLineEdit*>(QString::fromUtf8(c.edit));
                ASSERT_NE(edit, nullptr);
                edit->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                // A cancelled lookup changes nothing.
                const QVariant antes = rec.fieldByName(c.campo).value();
                bool viu = false;
                // The entry is modal itself, so the helper is told to wait for a window other than
                // it. It is set up before F3 because the key press does not return while the
                // lookup is open.
                zelta::test::whenModalOtherThan(&e, [&](QWidget* modal) {
                    auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
                    ASSERT_NE(p, nullptr);
                    // Without this mark a lookup that never opened would pass as a cancelled one,
                    // since the field would be unchanged in both cases.
                    viu = true;
                    EXPECT_EQ(p->ComboBox1->currentIndex(), c.coluna - 1);
                    EXPECT_EQ(p->ComboBox2->currentIndex(), c.operador - 1);
                    p->B_Cancela->click();
                });
                tecla(&e, Qt::Key_F3);
                EXPECT_TRUE(viu);
                EXPECT_EQ(rec.fieldByName(c.campo).value(), antes);
                // A choice is written and its exit fills the name.
                zelta::test::whenModalOtherThan(&e, [&](QWidget* modal) {
                    auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
                    ASSERT_NE(p, nullptr);
                    // The clerk picks the row and presses OK.
                    ASSERT_TRUE(p->Query->locate(p->Query->field(0).name(), c.valor));
                    p->B_OK->click();
                });
                // The cancelled lookup took the focus away; it has to be in the edit again,
                // because F3 goes to the widget that has it.
                edit->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                tecla(&e, Qt::Key_F3);
                EXPECT_EQ(rec.fieldByName(c.campo).asInteger(), c.valor.toLongLong());
                EXPECT_EQ(texto(rec, c.campoNome), c.nome);
            }
        },
        1000060);
}

TEST_P(RecebimentoEntradaTest, ThePropertyLookupWithoutAFarmerShowsAnEmptyList) {
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& rec = e.recebimento();
            QTest::mouseClick(e.DBCheckBox1, Qt::LeftButton, {}, QPoint(5, e.DBCheckBox1->height() / 2));
            // Clears the internal farmer id and leaves the visible code alone, so the empty list
            // below shows that the lookup depends on the id.
            rec.fieldByName(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).clear();
            msg().shown.clear(); // the show's (the station is not set up)
            // Starts at -1, so a lookup that never opened fails the comparison with 0 instead of
            // looking like an empty list.
            int linhas = -1;
            zelta::test::whenModalOtherThan(&e, [&](QWidget* modal) {
                auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
                ASSERT_NE(p, nullptr);
                // Read while the lookup is open, since its query is reached through the window and
                // the window is closed by the next click.
                linhas = p->Query->recordCount();
                p->B_Cancela->click();
            });
            e.b_Propriedade->click();
            EXPECT_EQ(linhas, 0);
            EXPECT_TRUE(msg().shown.isEmpty());
        },
        1000060);
}

TEST_P(RecebimentoEntradaTest, TheWeighingCodeBringsTheTruckDataAndTheTravelTime) {
    parametro(QStringLiteral("pesagem_recebimento = 1"));
    ordem();
    // The values differ from those recebimento() stores (plate 'HQK 4B21', 120 km), so finding
    // 'NRT 7C45' and 321 shows that they were brought from the weighing.
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, tara, "
             "peso_liquido, placa_caminhao, uf_placa, km_rodado, motorista, data_embarque, data_chegada) "
             "VALUES (1000050, %1, 0, 0, 0, 'NRT 7C45', 'MS', 321, 'Zé', '%2 08:00:00', '%2 10:07:00')")
             .arg(kOrdem)
             .arg(QDate::currentDate().toString(Qt::ISODate)));
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& rec = e.recebimento();
            digitar(e.DBEdit3, QStringLiteral("1000050"));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(texto(rec, QStringLiteral("Placa")), QStringLiteral("NRT 7C45"));
            EXPECT_EQ(texto(rec, QStringLiteral("UF Placa")), QStringLiteral("MS"));
            EXPECT_EQ(rec.fieldByName(QStringLiteral("KM Recebimento")).asInteger(), 321);
            EXPECT_EQ(texto(rec, QStringLiteral("Motorista")), u8("Zé"));
            EXPECT_EQ(texto(rec, QStringLiteral("TEMPO_VIAGEM")), QStringLiteral("02:07"));
            // The header's travel time edit shows and writes TEMPO_VIAGEM.
            EXPECT_EQ(e.cxDBMaskEdit2->text(), QStringLiteral("02:07"));
            // Four digits are typed without the colon; the mask supplies it and the field gets
            // "03:30". The calculated 02:07 is replaced, so a typed time wins over it.
            digitar(e.cxDBMaskEdit2, QStringLiteral("0330"));
            tecla(&e, Qt::Key_Tab);
            EXPECT_EQ(texto(rec, QStringLiteral("TEMPO_VIAGEM")), QStringLiteral("03:30"));
        },
        1000060);
}

// Posts an item of species 2 on an order that negotiated species 1, under different permissions
// and answers, and checks the post, the box and the stored rows.
TEST_P(RecebimentoEntradaTest, SpeciesOutsideTheOrderNeedThePermission) {
    struct Caso {
        int pesoMorto;
        QVariant permissao; // Null: no employee row
        Messages::Answer resposta;
        bool gravado;
        QString caixa; // first line of the box shown ("" none)
    };
    const QString recusa = u8("A espécie informada no recebimento não foi negociada na Ordem de Compra.");
    // With no employee row or with permission 0 the item is refused. With permission 1 the answer
    // decides: No refuses and Yes stores the item. On a peso_morto order the same species goes
    // through with no box and no employee row.
    const Caso casos[] = {
        {0, QVariant(), Messages::Answer::Ok, false, recusa},
        {0, 0, Messages::Answer::Ok, false, recusa},
        {0, 1, Messages::Answer::No, false, recusa},
        {0, 1, Messages::Answer::Yes, true, recusa},
        {1, QVariant(), Messages::Answer::Ok, true, QString()},
    };
    // The employee row has to carry the name the database gives for the current user, so the name
    // is asked from the database and not written here.
    const QString usuario = scalar(QStringLiteral("SELECT zelta_usuario() FROM dual")).toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "peso_morto=" << c.pesoMorto
                                        << " permissao=" << c.permissao.toString().toStdString());
        // The same ids are stored again in each pass, so the rows go from child to parent:
        // receiving items, receivings, order items, order. The employee goes too, or a permission
        // from the last case would carry over.
        exec(QStringLiteral("DELETE FROM zelta_pec.item_recebimento_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.item_ordem_compra_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.ordem_compra_gado"));
        exec(QStringLiteral("DELETE FROM zelta_rh.funcionario WHERE codigo_funcionario = 1000090"));
        if (!c.permissao.isNull())
            exec(QStringLiteral("INSERT INTO zelta_rh.funcionario (codigo_funcionario, nome, username, "
                                "permite_recepcionar_especie) VALUES (1000090, 'Clerk', '%1', %2)")
                     .arg(usuario)
                     .arg(c.permissao.toInt()));
        ordem(1, {}, c.pesoMorto);
        recebimento(1000060, kFarmer, kFazenda);
        entrada(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                msg().shown.clear();
                msg().answers = {c.resposta};
                Dataset& item = *e.Q_Item;
                item.insert();
                // Species 2 exists in the table but is not on the order, so the refusal is about
                // the negotiation and not about an unknown code.
                item.fieldByName(u8("Código Espécie")).setValue(2);
                item.fieldByName(QStringLiteral("Quantidade")).setValue(12);
                item.fieldByName(QStringLiteral("CODIGO_RACA")).setValue(77);
                // A refused post ends in an exception; guard catches it and turns the outcome into
                // a bool, so the test can go on to check the box.
                const bool ok = guard([&] { item.post(); });
                EXPECT_EQ(ok, c.gravado);
                if (c.caixa.isEmpty()) {
                    EXPECT_TRUE(msg().shown.isEmpty());
                } else {
                    ASSERT_EQ(msg().shown.size(), 1);
                    EXPECT_TRUE(msg().shown.at(0).text.startsWith(
                        c.caixa + QLatin1Char('\r') + QStringLiteral("Ordem de Compra: 1000001")));
                }
                if (ok) {
                    // The post derives the breed's id 7 from the code 77 and links the item to the
                    // receiving, neither of which the test set itself.
                    EXPECT_EQ(item.fieldByName(QStringLiteral("ID_RACA")).asInteger(), 7);
                    EXPECT_EQ(item.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).asInteger(), 1000060);
                    // The post changes the dataset; applyUpdates is what sends the row to the
                    // database, where the count after the window has closed finds it.
                    item.applyUpdates();
                    item.commitUpdates();
                } else {
                    // Takes the refused row out of insert, so that closing the window does not try
                    // to post it again.
                    item.cancel();
                }
            },
            1000060);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")).toInt(),
                  c.gravado ? 1 : 0);
    }
}

// Enters the items tab twice and expects the order's items to be copied on the first visit and not
// doubled on the second.
TEST_P(RecebimentoEntradaTest, TheItemsTabSavesTheReceivingAndFillsTheItemsOnce) {
    parametro(QStringLiteral("pesagem_recebimento = 1, itens_compra_automatico = 1"));
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            // Opened on "Itens" already: leave it and come back as the clerk does.
            QTabBar* barra = e.PageControl1->tabBar();
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbTransporte)).center());
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbItens)).center());
            // Entering the tab saves the receiving, yet it has to be in Edit afterwards, so that
            // the clerk can go on changing it.
            EXPECT_EQ(e.recebimento().state(), Dataset::State::Edit);
            EXPECT_EQ(e.Q_Item->recordCount(), 1);
            EXPECT_EQ(e.Q_Item->fieldByName(QStringLiteral("Quantidade")).asInteger(), 30);
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbTransporte)).center());
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbItens)).center());
            EXPECT_EQ(e.Q_Item->recordCount(), 1);
        },
        1000060);
    // entrada() leaves the window with "No" to the save question, so the item found here was
    // stored on entering the tab and not on closing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")).toInt(), 1);
}

TEST_P(RecebimentoEntradaTest, ARefusedSaveOnEnteringTheItemsKeepsTheReceivingInEdit) {
    parametro(QStringLiteral("pesagem_recebimento = 1"));
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    QStringList erros;
    // Errors that reach the application's handler are collected in the local list instead of being
    // reported elsewhere. The previous handler is kept, because this one refers to a variable of
    // this test.
    const auto anterior = setUnhandledErrorHandler([&](const std::exception& e) { erros << messageOf(e); });
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            Dataset& rec = e.recebimento();
            QTabBar* barra = e.PageControl1->tabBar();
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbTransporte)).center());
            // A property that does not exist: the database refuses the save.
            rec.fieldByName(u8("Código Propriedade Rural")).setValue(1999999);
            QTest::mouseClick(barra, Qt::LeftButton, {},
                              barra->tabRect(e.PageControl1->indexOf(e.tbItens)).center());
            // The typed value and the Edit state have to survive the refusal, so that the clerk
            // can correct the property and try again.
            EXPECT_EQ(rec.state(), Dataset::State::Edit);
            EXPECT_EQ(rec.fieldByName(u8("Código Propriedade Rural")).asInteger(), 1999999);
            EXPECT_TRUE(e.isVisible());
        },
        1000060);
    // Has to come before the test returns: the handler holds a reference to erros, which ends with
    // the test. A failed ASSERT inside entrada() leaves that helper only, so this line is still
    // reached.
    setUnhandledErrorHandler(anterior);
    // Refused by the receiving's checks or by the database: either way something was shown.
    EXPECT_FALSE(erros.isEmpty() && msg().shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_propriedade_rural FROM zelta_pec.recebimento_gado")).toInt(),
              kFazenda);
}

TEST_P(RecebimentoEntradaTest, AddModifyAndDeleteOfItemsGoThroughTheLinesDialog) {
    parametro(QStringLiteral("pesagem_recebimento = 1"));
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    // One stored item is needed, since modify and delete work on a row of the grid.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
        "id_especie_gado, quantidade) VALUES (1000070, 1000060, 1, 10)"));
    // The factory checks that it is given the item dataset and the right order number, then
    // returns the recording double in place of the real dialog.
    dialogosItem().curral = [this](const ContextoItem& c,
                                   QWidget* parent) -> std::unique_ptr<TF_DetailGrid5> {
        EXPECT_NE(c.Q_Item, nullptr);
        EXPECT_EQ(c.numeroOrdem().toLongLong(), kOrdem);
        return std::make_unique<DialogoItemGravador>(log, QStringLiteral("curral"), parent);
    };
    dialogosItem().pesagemLote = [this](const ContextoItem&,
                                        QWidget* parent) -> std::unique_ptr<TF_DetailGrid5> {
        return std::make_unique<DialogoItemGravador>(log, QStringLiteral("lote"), parent);
    };
    // 0 has to lead to the "curral" dialog and 1 to the "lote" one, for adding and for modifying
    // alike.
    for (int porLote : {0, 1}) {
        SCOPED_TRACE(porLote);
        log.clear();
        exec(
            QStringLiteral("UPDATE zelta_pcp.linha_producao SET pesagem_item_recebimento = %1").arg(porLote));
        lista.reset(); // the list reads the line's flag again
        entrada(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                e.SpeedButton4->click();
                // A double click on the row: Qt's test double click is the second click
                // only, so the first one comes before it.
                const QRect linha = e.DBGrid3->visualRect(e.DS_Item->index(0, 0));
                QTest::mouseClick(e.DBGrid3->viewport(), Qt::LeftButton, {}, linha.center());
                QTest::mouseDClick(e.DBGrid3->viewport(), Qt::LeftButton, {}, linha.center());
                // "No" keeps the item, so the second pass still finds a row to double click.
                msg().answers = {Messages::Answer::No};
                e.SpeedButton21->click();
            },
            1000060);
        const QString nome = porLote ? QStringLiteral("lote") : QStringLiteral("curral");
        // Exactly two entries: the delete asks its question but opens no item dialog.
        EXPECT_EQ(log, (QStringList{nome + QStringLiteral(":NovoRegistro"),
                                    nome + QStringLiteral(":AlteraRegistro")}));
        EXPECT_EQ(msg().shown.last().text, u8("Deseja excluir registro?"));
    }
}

// Covers two ways of being closed: first the receiving itself, then, with the receiving open
// again, a lot of the same order.
TEST_P(RecebimentoEntradaTest, AClosedReceivingOrLotOpensReadOnly) {
    parametro(QStringLiteral("pesagem_recebimento = 1"));
    ordem();
    // An inactive farmer on a closed receiving: the refusal shows and the rest of the show
    // still makes the receiving read-only.
    recebimento(1000060, kInativo, kFazenda, QDateTime(abate, QTime(18, 0)));
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            EXPECT_EQ(textos(),
                      QStringList{u8("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o "
                                     "Cadastro de Entidades! ")});
            for (QLineEdit* w :
                 {e.DBEdit3, e.DBEdit8, e.AdrockDBMaskEdit1, e.DBEdit9, e.edtMotorista, e.DBEdit7})
                EXPECT_TRUE(w->isReadOnly()) << w->objectName().toStdString();
            EXPECT_TRUE(e.AdrockDBDateTimeEdit5->isReadOnly());
            for (QToolButton* b : {e.SpeedButton2, e.b_motorista, e.b_frota, e.SpeedButton4, e.SpeedButton21})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(e.DBCheckBox1->isEnabled());
            // SpeedButton17 stays usable on a closed receiving, so read-only does not mean that
            // the whole window is disabled.
            EXPECT_TRUE(e.SpeedButton17->isEnabled());
            // The stored farmer is not rewritten at show.
            EXPECT_EQ(e.recebimento().fieldByName(u8("Código Pecuarista")).asInteger(), kInativo);
        },
        1000060);

    // Opens the receiving again before the closed lot is added, so that what is locked in the
    // second part comes from the lot alone.
    exec(QStringLiteral("UPDATE zelta_pec.recebimento_gado SET data_fechamento = NULL"));
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, data_fechamento) "
             "VALUES (1000080, %1, '%2', '%2')")
             .arg(kOrdem)
             .arg(abate.toString(Qt::ISODate)));
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            EXPECT_FALSE(e.B_Novo->isEnabled());
            EXPECT_FALSE(e.AdrockDBDateTimeEdit1->isEnabled());
            EXPECT_FALSE(e.SpeedButton4->isEnabled());
            EXPECT_FALSE(e.SpeedButton21->isEnabled());
            EXPECT_FALSE(e.DBCheckBox1->isVisible());
            // The closed lot locks less than the closed receiving: adding and deleting items are
            // off, but the carrier can still be edited, while in the first part it was read-only.
            EXPECT_FALSE(e.DBEdit8->isReadOnly());
        },
        1000060);
}

// Types a value and leaves twice: Cancel has to keep the window, the Edit state and the text, and
// Yes has to save and close.
TEST_P(RecebimentoEntradaTest, CancelOnTheCloseQuestionKeepsTheWindowAndTheTypedData) {
    parametro(QStringLiteral("pesagem_recebimento = 1"));
    ordem();
    recebimento(1000060, kFarmer, kFazenda);
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            digitar(e.DBEdit7, QStringLiteral("MIN-77"));
            msg().answers = {Messages::Answer::Cancel};
            e.B_Sair->click();
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(e.recebimento().state(), Dataset::State::Edit);
            EXPECT_EQ(texto(e.recebimento(), QStringLiteral("Minuta")), QStringLiteral("MIN-77"));
            EXPECT_EQ(e.DBEdit7->text(), QStringLiteral("MIN-77"));
            // Yes saves and closes; the detail's receivings are read again.
            msg().answers = {Messages::Answer::Yes};
            e.B_Sair->click();
            // The action closes the window itself here, so entrada() finds it hidden and does not
            // press the exit button again.
            EXPECT_FALSE(e.isVisible());
            EXPECT_EQ(e.recebimento().state(), Dataset::State::Browse);
        },
        1000060);
    EXPECT_EQ(scalar(QStringLiteral("SELECT minuta FROM zelta_pec.recebimento_gado")).toString(),
              QStringLiteral("MIN-77"));
}

TEST_P(RecebimentoEntradaTest, TheTicketButtonPrintsTheReceivingsWeighing) {
    ordem();
    QTemporaryDir pasta;
    // The ticket is sent to a file in a temporary folder, which is deleted with its contents when
    // pasta goes out of scope at the end of the test.
    const QString arquivo = pasta.filePath(QStringLiteral("ticket.prn"));
    QStandardPaths::setTestModeEnabled(true);
    {
        // The inner block ends the settings object before the entry is opened; its destructor
        // writes the value out, so the window can read it.
        QSettings settings(QStringLiteral("Zelta"), QStringLiteral("recebimento"));
        settings.setValue(QStringLiteral("ticket/target"), QString(QStringLiteral("file:") + arquivo));
    }
    recebimento(1000060, kFarmer, kFazenda);
    exec(QStringLiteral(
             "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, tara, "
             "peso_liquido, placa_caminhao) VALUES (1000050, %1, 18000, 6000, 12000, 'HQK 4B21')")
             .arg(kOrdem));
    // Links the receiving to the weighing, which was stored just before; the ticket has to print
    // the weighing named here.
    exec(QStringLiteral("UPDATE zelta_pec.recebimento_gado SET id_pesagem_gado = 1000050"));
    QString destino;
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            // The print setup shows where the ticket goes; the clerk prints.
            zelta::test::whenModalOtherThan(&e, [&](QWidget* modal) {
                ASSERT_NE(modal, nullptr);
                if (auto* onde = modal->findChild<QLabel*>(QStringLiteral("destino")))
                    destino = onde->text();
                auto* botoes = modal->findChild<QDialogButtonBox*>();
                ASSERT_NE(botoes, nullptr);
                botoes->button(QDialogButtonBox::Ok)->click();
            });
            e.SpeedButton8->click();
        },
        1000060);
    // The print setup has to show the configured target unchanged, prefix "file:" included. An
    // empty string here would mean that the setup window or its label was not found.
    EXPECT_EQ(destino, QString(QStringLiteral("file:") + arquivo));
    {
        // The setting outlives the test, so it is removed; left in place it would send later
        // tickets to a file in a folder that is gone.
        QSettings settings(QStringLiteral("Zelta"), QStringLiteral("recebimento"));
        settings.remove(QStringLiteral("ticket/target"));
    }
    QFile ticket(arquivo);
    ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
    // The content is compared as raw bytes. The texts looked for are plain ASCII, so accents
    // printed elsewhere on the ticket do not affect the match. The weights 18000, 6000 and 12000
    // are expected with Brazilian separators and two decimals.
    const QByteArray impresso = ticket.readAll();
    // The receiving's weighing, its plate and its weights.
    for (const char* texto : {"1000050", "HQK 4B21", "18.000,00", "6.000,00", "12.000,00"})
        EXPECT_TRUE(impresso.contains(texto)) << texto;
}

// GoogleTest runs TEST_P cases only for a suite that has been instantiated with parameters; this
// line does that for the tests above.
ZELTA_DB_TEST_SUITE(RecebimentoEntradaTest);
