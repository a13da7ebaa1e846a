// The order receiving detail as the clerk meets it: opened from the list on an order, its
// states, tabs, grids, totals, buttons and keys, with recording doubles for its dialogs.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/TextPrint.h"
#include "invoices/INotaFiscalProdutor.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

// Sits in the global namespace, where QString lives, so that googletest finds it by
// argument-dependent lookup and prints the text in failure messages. Moved into the unnamed
// namespace below it would no longer be found for QString.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Decodes the literal's bytes as UTF-8, which the accented column names and captions need. It is
// an ordinary function called with parentheses; written without them, u8 would be the language's
// own literal prefix and give no QString.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

/// What the recording doubles saw, in order ("pesagem:NovoRegistro", "nota:SetCodigo_Empresa=1").
struct Registro {
    // The doubles only append, and the tests clear the list between steps, so an exact comparison
    // covers one action and also checks the order of its events.
    QStringList log;
};

/// A detail dialog that records how it was opened instead of showing itself.
class DialogoGravador : public TF_DetailGrid5 {
public:
    // Keeps a reference to the record, not a copy, so the record must outlive the dialog, whose
    // destructor still writes to it.
    DialogoGravador(Registro& registro, QString nome) : registro_(registro), nome_(std::move(nome)) {
        // Deletions do not pass through ShowModal, so they are caught at the commit. A commit with
        // deleting false adds nothing, which is why a saved row leaves no entry of its own in the
        // expected logs.
        OnCommit = [this](bool deleting) {
            if (deleting)
                registro_.log << nome_ + QStringLiteral(":ExcluiRegistro");
        };
    }
    // Makes the release visible in the log: an expected list that ends in "liberado" proves that
    // the form did not outlive the action that opened it.
    ~DialogoGravador() override { registro_.log << nome_ + QStringLiteral(":liberado"); }
    /// Runs while "shown" (e.g. saves the row).
    std::function<void(DialogoGravador&)> aoMostrar;

    // Returns at once instead of running an event loop, so the caller continues as if the clerk
    // had closed the dialog. Adding and modifying are told apart by the state of MainTable, which
    // therefore has to be in Insert before the call; a null table is logged as a modification.
    int ShowModal() override {
        const bool inserindo = MainTable && MainTable->state() == Dataset::State::Insert;
        registro_.log << nome_ + (inserindo ? QStringLiteral(":NovoRegistro")
                                            : QStringLiteral(":AlteraRegistro"));
        // The opening entry is already written here, so whatever the hook causes is logged after
        // it.
        if (aoMostrar)
            aoMostrar(*this);
        return 0;
    }

private:
    Registro& registro_;
    QString nome_;
};

/// The producer-invoice form double: records the setters and runs the operations on a
/// dataset of its own on the invoice table.
class NotaGravadora : public INotaFiscalProdutor {
public:
    // The inner form logs under the name "nota", the same prefix the setters use, so both kinds of
    // entry interleave in one sequence.
    explicit NotaGravadora(Registro& registro)
        : registro_(registro), form_(registro, QStringLiteral("nota")) {
        q_.setName(QStringLiteral("Q_NotaFiscal"));
        q_.setSql(QStringLiteral("SELECT id_nota_fiscal_produtor, id_ordem_compra_gado FROM "
                                 "zelta_pec.nota_fiscal_produtor WHERE id_nota_fiscal_produtor = "
                                 ":ID_NOTA_FISCAL_PRODUTOR"));
        // No invoice inserted by these tests has the id 0, so the dataset selects no row until
        // another id is set through Q_NotaFiscal().
        q_.setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 0.0);
        // Only the delete statement is supplied: a delete on this dataset really reaches the
        // table, which lets the tests count the remaining rows.
        upd_.deleteSql = QStringLiteral("DELETE FROM zelta_pec.nota_fiscal_produtor WHERE "
                                        "id_nota_fiscal_produtor = :OLD_ID_NOTA_FISCAL_PRODUTOR");
        q_.setUpdateObject(&upd_);
    }
    // The form is a member, so the pointer is valid only as long as the double. Its
    // "nota:liberado" entry is written when the double itself is destroyed.
    TF_DetailGrid5* form() override { return &form_; }
    Dataset* Q_NotaFiscal() override { return &q_; }
    // The setters store nothing, they only log. Since the tests compare whole lists, the order in
    // which the detail calls them is part of what is checked.
    void SetCodigo_Empresa(int v) override { log(QStringLiteral("SetCodigo_Empresa"), v); }
    void SetId_Ordem_Compra_Gado(double v) override { log(QStringLiteral("SetId_Ordem_Compra_Gado"), v); }
    void SetCodigo_Pecuarista(const QVariant& v) override { log(QStringLiteral("SetCodigo_Pecuarista"), v); }
    void SetData_Emissao(const QVariant& v) override { log(QStringLiteral("SetData_Emissao"), v); }
    void SetId_Recebimento_Gado(double v) override { log(QStringLiteral("SetId_Recebimento_Gado"), v); }
    void SetUf_Propriedade(const QString& v) override { log(QStringLiteral("SetUf_Propriedade"), v); }
    void SetId_Propriedade_Rural(double v) override { log(QStringLiteral("SetId_Propriedade_Rural"), v); }
    // Leaves the parameter of q_ alone: the dataset reads this invoice only if the parameter is
    // set separately through Q_NotaFiscal().
    void SetId_Nota_Fiscal_Produtor(double v) override {
        log(QStringLiteral("SetId_Nota_Fiscal_Produtor"), v);
    }

private:
    // Gives one text per value whatever the default locale: dates in ISO form, doubles through
    // QString::number, so 41.0 becomes "41". That conversion keeps six significant digits, so an
    // id such as 1000000 would be logged as "1e+06"; the ids used here are small.
    void log(const QString& setter, const QVariant& v) {
        QString text = v.typeId() == QMetaType::QDate    ? v.toDate().toString(Qt::ISODate)
                       : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                         : v.toString();
        registro_.log << QStringLiteral("nota:%1=%2").arg(setter, text);
    }
    Registro& registro_;
    DialogoGravador form_;
    Dataset q_;
    UpdateSql upd_;
};

// A plant with two companies: company 1 weighs trucks as records of their own (line 10),
// company 2 weighs inside the receiving (line 20).  Farmer 100 with property 300 in
// Campo Grande - MS.
class RecebimentoGadoDetalheTest : public DbTest {
protected:
    // Tomorrow, computed once per test object, so rows and expected texts agree even when a run
    // crosses midnight. Being relative to today, it must not be compared with a fixed date.
    QDate abate = QDate::currentDate().addDays(1);
    Registro registro;
    // Created in SetUp and released in TearDown. Its "shown" list holds the messages raised so
    // far, and tests clear it before a step whose messages they count.
    std::unique_ptr<ScriptedMessages::Guard> mensagens;

    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function. Without this return
        // the inserts below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The expected texts are Brazilian: 1234.56 is shown as "1.234,56". TearDown puts the C
        // locale back so that other tests are not affected.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        // Starts from the default dialogs; a test that wants the recording ones calls
        // gravarDialogos itself.
        restaurarDialogosDetalhe();
        for (int company : {1, 2}) {
            exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (%1, "
                                "'Frigorífico %1')")
                     .arg(company));
            // The last value is pesagem_recebimento: 1 for company 1 and 0 for company 2. It is
            // the difference between the companies that TabFollowsTheCompanyOfTheLine relies on.
            exec(QStringLiteral("INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, "
                                "pesagem_recebimento) VALUES (%1, 0, %2)")
                     .arg(company)
                     .arg(company == 1 ? 1 : 0));
            exec(QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                                "exibicao_assessor_recebimento) VALUES (%1, 'R')")
                     .arg(company));
        }
        // Line ids are ten times the company's code. order() derives the company from the line by
        // that rule, so a new line must keep to it.
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo) VALUES (10, 1, 'Bovinos', 1, 'M')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo) VALUES (20, 2, 'Alfa', 1, 'M')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES "
                            "(1, 'Boi', 'M')"));
        exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES "
                            "(2, 'Vaca', 'F')"));
        // The id (100) and the code (1100) differ on purpose for the checks: an invoice form
        // handed 1100 received the code, not the id.
        exec(u8("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES "
                "(100, 1100, 'José da Silva')"));
        // The property has no city of its own: its postal code leads to the cep row, and that
        // row's codigo_cidade to this city. The "Campo Grande" and "MS" expected by the tests
        // depend on all three rows.
        exec(u8(
            "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
            "'MS')"));
        exec(u8("INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)"));
        exec(u8("INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES (300, 100, 'Fazenda Boa Vista', '79000000')"));
        // The one configuration row. MasksAndFormatsOfTheGrids updates the table without a WHERE
        // clause and depends on this row being there.
        exec(QStringLiteral("INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, "
                            "utiliza_ordem_recebimento) VALUES (0, 0)"));
    }

    // The order matters. The dialog factories capture this fixture, so they are dropped first; the
    // list goes while the message guard and the database still exist, since its forms work with
    // both; the base class comes last.
    void TearDown() override {
        restaurarDialogosDetalhe();
        detalheAberto = nullptr;
        lista.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    void order(int id, int lineId) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                "id_propriedade_rural) VALUES (:i, :c, :l, :dc, :da, 'FE', 100, 300)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("c"), lineId / 10)
            .bind(QStringLiteral("l"), lineId)
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), abate)
            .exec();
    }

    // Items are pairs of species and heads, and a species may be repeated to get two rows of it.
    // An empty fechamento leaves the receiving open; otherwise it is an ISO date and time. A null
    // pesagem means that no weighing is linked.
    void receiving(int orderId, int id, QList<std::pair<int, int>> items = {}, const QString& fechamento = {},
                   const QVariant& pesagem = {}) {
        // Absent values are bound as nulls that still carry their type, date-time or double,
        // rather than as untyped variants.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao, id_entidade_proprietario, id_propriedade_rural, data_fechamento, "
                "id_pesagem_gado, placa_caminhao) VALUES (:r, :o, :d, 100, 300, :f, :p, 'ABC1D23')"))
            .bind(QStringLiteral("r"), id)
            .bind(QStringLiteral("o"), orderId)
            .bind(QStringLiteral("d"), abate)
            .bind(QStringLiteral("f"), fechamento.isEmpty()
                                           ? QVariant(QMetaType::fromType<QDateTime>())
                                           : QVariant(QDateTime::fromString(fechamento, Qt::ISODate)))
            .bind(QStringLiteral("p"), pesagem.isNull() ? QVariant(QMetaType::fromType<double>()) : pesagem)
            .exec();
        // Item ids are the receiving's id times ten plus a running number: receiving 11 gets 111
        // and 112, receiving 12 starts at 121. More than ten items would run into the ids of the
        // next receiving.
        int item = id * 10;
        for (const auto& [species, heads] : items)
            exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                                "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                     .arg(++item)
                     .arg(id)
                     .arg(species)
                     .arg(heads));
    }

    // The net weight is computed here from the other two, 20000 - 5000 = 15000 for instance, so a
    // test cannot insert inconsistent weights. The gross weight is stamped 08:30 on the slaughter
    // day, a time the totals test reads back.
    void weighing(int orderId, int id, double bruto, double tara) {
        Query(db())
            .sql(
                QStringLiteral("INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, "
                               "peso_bruto, tara, peso_liquido, placa_caminhao, balanceiro, data_peso_bruto) "
                               "VALUES (:i, :o, :b, :t, :l, 'ABC1D23', 'joao', :d)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("o"), orderId)
            .bind(QStringLiteral("b"), bruto)
            .bind(QStringLiteral("t"), tara)
            .bind(QStringLiteral("l"), bruto - tara)
            .bind(QStringLiteral("d"), QDateTime(abate, QTime(8, 30)))
            .exec();
    }

    // valor is pasted into the SQL as text, so it takes a decimal point ("1234.56") even though
    // the screen shows a comma. Without items the invoice still exists, but the totals treat it
    // differently.
    void invoice(int orderId, int id, int numero, const QString& valor,
                 QList<std::pair<int, int>> items = {}) {
        exec(QStringLiteral("INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, "
                            "id_ordem_compra_gado, id_entidade, numero_nota_fiscal_produtor, data_emissao, "
                            "valor_total, valor_icms) VALUES (%1, %2, 100, %3, '%4', %5, 0)")
                 .arg(id)
                 .arg(orderId)
                 .arg(numero)
                 .arg(abate.toString(Qt::ISODate), valor));
        // Same numbering as for receivings: invoice 41 gets items 411 and 412, which stay unique
        // for up to ten items per invoice.
        int item = id * 10;
        for (const auto& [species, heads] : items)
            exec(QStringLiteral(
                     "INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, "
                     "id_nota_fiscal_produtor, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                     .arg(++item)
                     .arg(id)
                     .arg(species)
                     .arg(heads));
    }

    // Created by the first abrir of a test and kept for the later ones, so several orders pass
    // through the same list and the same detail.
    std::unique_ptr<TF_RecebimentoGado> lista;
    TF_RecebimentoGadoDetalhe* detalheAberto = nullptr;

    /// The list on the order's line, then the detail shown on the order (as "&Detalhe"
    /// does, but not modally, so the test can act on it).
    TF_RecebimentoGadoDetalhe& abrir(int orderId, int lineId = 10) {
        // Built on first use, after the test has inserted its rows. Pending events are processed
        // so that work queued by showing the window is done before the line is chosen.
        if (!lista) {
            lista = std::make_unique<TF_RecebimentoGado>();
            lista->show();
            QCoreApplication::processEvents();
        }
        const int index = lista->DBLookupComboBox1->findText(lineId == 10 ? QStringLiteral("Bovinos")
                                                                          : QStringLiteral("Alfa"));
        // A change of line, or a list not yet read, goes through the line combo. When the line is
        // already selected, the search button re-reads the list instead, which brings in orders
        // and settings changed since the last call.
        if (lista->DBLookupComboBox1->currentIndex() != index || !lista->MainTable->active()) {
            // Setting the index from code does not emit the combo's activated signal, as a user's
            // choice would, so the click handler is called by hand.
            lista->DBLookupComboBox1->setCurrentIndex(index);
            lista->DBLookupComboBox1Click();
        } else {
            lista->B_LocalizaClick();
        }
        // Has to be an EXPECT: the ASSERT macros return without a value, which a function
        // returning a reference cannot do. The row found here is the order that the detail will
        // show.
        EXPECT_TRUE(lista->MainTable->locate(u8("Número Ordem Compra"), double(orderId)));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        // The detail may still be visible from an earlier call, and showing a visible widget
        // raises no new show event. Hiding it first makes each call a real opening.
        d.hide();
        // The detail shares the list's dataset instead of getting one of its own, so its order is
        // the list's current row.
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        detalheAberto = &d;
        return d;
    }

    /// The clerk's way in: the order chosen on the list and "&Detalhe" clicked; the action
    /// runs while the detail is the modal window, then "&Sair" closes it.
    void comDetalhe(int orderId, const std::function<void(TF_RecebimentoGadoDetalhe&)>& acao) {
        TF_RecebimentoGadoDetalhe& d = abrir(orderId);
        d.hide();
        bool ran = false;
        // Must be armed before the click on B_Altera, because that click does not return until the
        // detail closes. The callback runs inside the modal loop, and its click on B_Sair is what
        // lets the loop end.
        zelta::test::whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, &d);
            ran = true;
            acao(d);
            d.B_Sair->click();
        });
        EXPECT_EQ(lista->B_Altera->text(), QStringLiteral("&Detalhe"));
        lista->B_Altera->click();
        // Without this check, a click that opened no window would skip the action and its
        // expectations, and the test would pass unnoticed.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(d.isVisible());
    }

    /// The states of the buttons that the states switch, as a string ("SpeedButton5=1 ...").
    static QString estados(TF_RecebimentoGadoDetalhe& d) {
        QStringList out;
        for (QToolButton* b : {d.b_IncluiPesagem, d.b_AlteraPesagem, d.b_ExcluiPesagem, d.SpeedButton5,
                               d.SpeedButton6, d.SpeedButton7, d.SpeedButton11, d.SpeedButton1,
                               d.SpeedButton13, d.B_FecharRecebimento, d.B_Sair})
            out << QStringLiteral("%1=%2").arg(b->objectName()).arg(b->isEnabled() ? 1 : 0);
        return out.join(QLatin1Char(' '));
    }

    // Each %1 is replaced by the same v in a single arg call. B_Sair is fixed at 1 because the
    // clerk can leave the detail in each state tested.
    static QString todos(int v) {
        return QStringLiteral("b_IncluiPesagem=%1 b_AlteraPesagem=%1 b_ExcluiPesagem=%1 SpeedButton5=%1 "
                              "SpeedButton6=%1 SpeedButton7=%1 SpeedButton11=%1 SpeedButton1=%1 "
                              "SpeedButton13=%1 B_FecharRecebimento=%1 B_Sair=1")
            .arg(v);
    }

    /// Sends a key to whatever has the focus after focusing the widget by a click.
    static void tecla(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The offscreen platform does not activate windows by itself; the clerk's window is
        // the active one.
        if (QApplication::activeWindow() != widget->window())
            QApplication::setActiveWindow(widget->window());
        // Gives the reason of a mouse click, so focus handling that depends on the reason acts as
        // it would for the clerk.
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        // Makes sure that the key reaches the intended grid. As an ASSERT in a helper it ends only
        // this function: the key is not sent, and the calling test goes on with a recorded
        // failure.
        ASSERT_EQ(focused, widget);
        QTest::keyClick(focused, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }

    // Installs factories, not dialogs: each opening builds a new double and so logs its own
    // "liberado". A test may replace single factories afterwards, but calling this again
    // overwrites them.
    void gravarDialogos() {
        dialogosDetalhe().pesagem = [this](TF_RecebimentoGadoDetalhe&) {
            return std::make_unique<DialogoGravador>(registro, QStringLiteral("pesagem"));
        };
        dialogosDetalhe().recebimento = [this](TF_RecebimentoGadoDetalhe&) {
            return std::make_unique<DialogoGravador>(registro, QStringLiteral("recebimento"));
        };
        // Answers that the documents are in order, so adding a receiving goes on to its dialog.
        // The log entry shows that the question was asked, and for which order.
        dialogosDetalhe().conferenciaDocumentacao = [this](TF_RecebimentoGadoDetalhe&, double ordem) {
            registro.log << QStringLiteral("conferencia:%1").arg(ordem);
            return true;
        };
        dialogosDetalhe().notaFiscalProdutor = [this](TF_RecebimentoGadoDetalhe&) {
            return std::make_unique<NotaGravadora>(registro);
        };
    }
};

TEST_P(RecebimentoGadoDetalheTest, AnOrderWithoutReceivingsIsOpenWithItsHeaderTabsAndGrids) {
    order(1, 10);
    TF_RecebimentoGadoDetalhe& d = abrir(1);
    EXPECT_EQ(d.windowTitle(), u8("Detalhes do Recebimento de Gado"));
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(d.B_FecharRecebimento->toolTip(), u8("Fechar Recebimento Gado"));
    // There is no weighing yet, hence no net weight to print; the ticket button depends on the
    // current weighing and not on the order's state, so estados leaves it out.
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());
    EXPECT_EQ(estados(d), todos(1));
    EXPECT_FALSE(TF_Form5::speedButtonVisible(d.B_Novo));
    EXPECT_FALSE(TF_Form5::speedButtonVisible(d.B_Grava));
    EXPECT_FALSE(d.Novo1->isVisible());
    EXPECT_FALSE(d.Grava1->isVisible());
    EXPECT_TRUE((*mensagens)->shown.isEmpty());

    // Header: the list's row.
    EXPECT_EQ(d.rotuloCabecalho(u8("Número Ordem Compra"))->text(), QStringLiteral("1"));
    EXPECT_EQ(d.rotuloCabecalho(QStringLiteral("Pecuarista"))->text(), u8("José da Silva"));
    EXPECT_EQ(d.rotuloCabecalho(QStringLiteral("Cidade"))->text(), u8("Campo Grande"));

    // Tabs in index order; company 1 weighs trucks as records: the weighings tab is active.
    ASSERT_EQ(d.PageControl1->count(), 3);
    EXPECT_EQ(d.PageControl1->tabText(0), QStringLiteral("Pesagem"));
    EXPECT_EQ(d.PageControl1->tabText(1), QStringLiteral("Recebimento"));
    EXPECT_EQ(d.PageControl1->tabText(2), QStringLiteral("Notas Fiscais"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);

    // Grid titles.
    const std::pair<QTableView*, QStringList> grids[] = {
        {d.DBGrid1,
         {u8("Placa"), u8("Km Rodado"), u8("Data Embarque"), u8("Data Chegada"), u8("Motorista"),
          u8("Quantidade Bovino"), u8("Observação")}},
        {d.DBGrid3,
         {u8("Número"), u8("Pecuarista"), u8("Propriedade Rural"), u8("Cidade"), u8("UF"), u8("Conferente"),
          u8("Transportadora"), u8("Razão Social"), u8("Placa"), u8("Cabeças"), u8("Observação")}},
        {d.DBGrid2,
         {u8("Número"), u8("Data Emissão"), u8("Pecuarista"), u8("Propriedade Rural"), u8("Valor Total"),
          u8("Valor ICMS")}},
    };
    for (const auto& [view, titles] : grids) {
        QStringList shown;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            shown << view->model()->headerData(c, Qt::Horizontal).toString();
        // Compares the columns of the model, not only those in view, so an extra column fails here
        // even if the grid hides it.
        EXPECT_EQ(shown, titles) << view->objectName().toStdString();
        // The grids take no typing: rows are changed through the dialogs only.
        EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
}

// Each row opens an order on the same instance, as the list does: what one order disables
// must come back for the next.
TEST_P(RecebimentoGadoDetalheTest, StatesOfTheOrderFollowReceivingLotAndSettlement) {
    order(1, 10); // open, nothing received
    order(2, 10); // first receiving closed
    // Only 21 is closed while 22 stays open. The closed first receiving is enough to turn the
    // caption into "&Reabrir" and to block the weighings, the invoices and new receivings.
    receiving(2, 21, {{1, 3}}, QStringLiteral("2026-01-02T10:00:00"));
    receiving(2, 22, {{1, 2}});
    order(3, 10); // a closed slaughter lot
    receiving(3, 31, {{1, 3}});
    // A closed lot blocks only adding and deleting receivings (SpeedButton5 and SpeedButton7).
    // Weighings and invoices stay available and the caption stays "&Fechar".
    exec(QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                        "data_fechamento) VALUES (1, 3, '2026-01-02', '2026-01-02 11:00:00')"));
    order(4, 10); // closed settlement
    receiving(4, 41, {{1, 3}});
    exec(
        QStringLiteral("INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
                       "VALUES (1, 4, 1, 0)"));
    order(5, 10); // cancelled settlement
    // Closed and cancelled at once: the cancellation wins, and order 5 is expected to be as free
    // as order 1, which has no settlement at all.
    exec(
        QStringLiteral("INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
                       "VALUES (2, 5, 1, 1)"));
    // The sequence is part of the test. Order 4, the most restricted, comes first and again near
    // the end, each time followed by the free order 1, so a button left disabled by the previous
    // order would show up.
    const struct {
        int order;
        const char* caption;
        QString states;
        bool menus;
    } cases[] = {
        {4, "&Fechar",
         QStringLiteral("b_IncluiPesagem=0 b_AlteraPesagem=0 b_ExcluiPesagem=0 SpeedButton5=0 SpeedButton6=0 "
                        "SpeedButton7=0 SpeedButton11=0 SpeedButton1=1 SpeedButton13=0 B_FecharRecebimento=0 "
                        "B_Sair=1"),
         false},
        {1, "&Fechar", todos(1), true},
        {2, "&Reabrir",
         QStringLiteral("b_IncluiPesagem=0 b_AlteraPesagem=0 b_ExcluiPesagem=0 SpeedButton5=0 SpeedButton6=1 "
                        "SpeedButton7=0 SpeedButton11=0 SpeedButton1=0 SpeedButton13=0 B_FecharRecebimento=1 "
                        "B_Sair=1"),
         true},
        {3, "&Fechar",
         QStringLiteral("b_IncluiPesagem=1 b_AlteraPesagem=1 b_ExcluiPesagem=1 SpeedButton5=0 SpeedButton6=1 "
                        "SpeedButton7=0 SpeedButton11=1 SpeedButton1=1 SpeedButton13=1 B_FecharRecebimento=1 "
                        "B_Sair=1"),
         true},
        {5, "&Fechar", todos(1), true},
        {4, "&Fechar",
         QStringLiteral("b_IncluiPesagem=0 b_AlteraPesagem=0 b_ExcluiPesagem=0 SpeedButton5=0 SpeedButton6=0 "
                        "SpeedButton7=0 SpeedButton11=0 SpeedButton1=1 SpeedButton13=0 B_FecharRecebimento=0 "
                        "B_Sair=1"),
         false},
        {1, "&Fechar", todos(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        TF_RecebimentoGadoDetalhe& d = abrir(c.order);
        EXPECT_EQ(d.B_FecharRecebimento->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(estados(d), c.states);
        // Both popup menus follow the settlement alone: their items are off for order 4, but stay
        // on for the closed receiving of order 2 and the closed lot of order 3.
        for (QAction* item : d.PopupMenu3->actions() + d.PopupMenu5->actions())
            EXPECT_EQ(item->isEnabled(), c.menus) << item->objectName().toStdString();
        // The grids stay browsable in every state.
        EXPECT_TRUE(d.DBGrid2->isEnabled());
        // A title click re-reads the receivings but keeps the state.
        emit d.DS_Recebimento->titleClicked(0, u8("Número Recebimento"));
        // Same string as before the title click: re-reading the receivings must neither enable nor
        // disable a button.
        EXPECT_EQ(estados(d), c.states);
    }
    EXPECT_TRUE((*mensagens)->shown.isEmpty());
}

// The delete key and button do nothing while the button is disabled (closed lot) or the
// grid is empty; Ins and Enter on the focused grid add and modify.
TEST_P(RecebimentoGadoDetalheTest, ReceivingKeysOnTheFocusedGrid) {
    gravarDialogos();
    order(1, 10);
    order(3, 10);
    receiving(3, 31, {{1, 3}});
    exec(QStringLiteral("INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, "
                        "data_fechamento) VALUES (1, 3, '2026-01-02', '2026-01-02 11:00:00')"));

    // Order 1 has no receivings, so deleting by key or button and modifying by Enter must leave
    // the log empty.
    comDetalhe(1, [&](TF_RecebimentoGadoDetalhe& vazio) {
        vazio.PageControl1->setCurrentIndex(1);
        tecla(vazio.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
        vazio.SpeedButton7->click();
        tecla(vazio.DBGrid3, Qt::Key_Return);
        EXPECT_TRUE(registro.log.isEmpty()) << registro.log.join(QLatin1Char(' ')).toStdString();
        // Adding needs no row. The documentation check comes first and the dialog opens only after
        // it, as the order of the three entries shows.
        tecla(vazio.DBGrid3, Qt::Key_Insert);
        EXPECT_EQ(registro.log,
                  QStringList({QStringLiteral("conferencia:1"), QStringLiteral("recebimento:NovoRegistro"),
                               QStringLiteral("recebimento:liberado")}));
    });
    registro.log.clear();

    // The closed lot disables adding and deleting, and the keys obey the buttons: Insert does not
    // even get as far as the documentation check. Enter still opens the receiving for
    // modification.
    comDetalhe(3, [&](TF_RecebimentoGadoDetalhe& lote) {
        lote.PageControl1->setCurrentIndex(1);
        tecla(lote.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
        tecla(lote.DBGrid3, Qt::Key_Insert);
        EXPECT_TRUE(registro.log.isEmpty()) << registro.log.join(QLatin1Char(' ')).toStdString();
        tecla(lote.DBGrid3, Qt::Key_Return);
        EXPECT_EQ(registro.log, QStringList({QStringLiteral("recebimento:AlteraRegistro"),
                                             QStringLiteral("recebimento:liberado")}));
    });
    EXPECT_TRUE((*mensagens)->shown.isEmpty());
    // Receiving 31 is still there: Ctrl+Delete on the closed lot had no effect on the table
    // either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado")).toInt(), 1);
}

// Without a documentation check plugged in, a receiving is added only when the order's
// destination does not demand the check.
TEST_P(RecebimentoGadoDetalheTest, DefaultDocumentationCheckFollowsTheDestination) {
    gravarDialogos();
    // Replaces the recorder installed by gravarDialogos, which answers true for each order, so it
    // has to come after that call.
    dialogosDetalhe().conferenciaDocumentacao = conferenciaDocumentacaoPadrao;
    dialogosDetalhe().recebimento = [this](TF_RecebimentoGadoDetalhe&) {
        return std::make_unique<DialogoGravador>(registro, QStringLiteral("recebimento"));
    };
    exec(QStringLiteral("INSERT INTO zelta_pec.destino_abate (id_destino_abate, descricao, "
                        "exige_conferencia_assinatura) VALUES (1, 'Europa', 1), (2, 'Mercado interno', 0)"));
    // Destination 1 demands the check and the dialog stays closed; destination 2 does not; an
    // order without a destination counts as not demanding it.
    const struct {
        QVariant destino;
        bool abre;
    } cases[] = {{1, false}, {2, true}, {QVariant(), true}};
    int id = 0;
    for (const auto& c : cases) {
        order(++id, 10);
        Query(db())
            .sql(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_destino_abate = :d WHERE "
                                "id_ordem_compra_gado = :o"))
            .bind(QStringLiteral("d"),
                  c.destino.isNull() ? QVariant(QMetaType::fromType<double>()) : c.destino)
            .bind(QStringLiteral("o"), id)
            .exec();
        // Entries of the previous case would otherwise satisfy the contains check below.
        registro.log.clear();
        TF_RecebimentoGadoDetalhe& d = abrir(id);
        d.PageControl1->setCurrentIndex(1);
        d.SpeedButton5->click();
        EXPECT_EQ(registro.log.contains(QStringLiteral("recebimento:NovoRegistro")), c.abre) << id;
    }
}

TEST_P(RecebimentoGadoDetalheTest, TabFollowsTheCompanyOfTheLine) {
    order(1, 10);
    order(2, 20);
    TF_RecebimentoGadoDetalhe& d = abrir(2, 20);
    // A hidden tab keeps its index, so Recebimento is still tab 1 while tab 0 is out of view.
    // Going back to company 1 on the same detail must show tab 0 again and make it current.
    EXPECT_FALSE(d.PageControl1->isTabVisible(0));
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    abrir(1, 10);
    EXPECT_TRUE(d.PageControl1->isTabVisible(0));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
}

// Several items per receiving, several weighings, an invoice without items: each counted once.
TEST_P(RecebimentoGadoDetalheTest, TotalsCountEachWeighingItemAndInvoiceOnce) {
    order(1, 10);
    weighing(1, 31, 20000, 5000);
    weighing(1, 32, 10000, 4000);
    // Two items on each receiving set the trap: if the weights were summed once per item, the
    // total would be 2 x 15000 + 2 x 6000 = 42000 instead of 21000.
    receiving(1, 11, {{1, 10}, {2, 5}}, {}, 31);
    receiving(1, 12, {{1, 3}, {1, 2}}, {}, 32);
    invoice(1, 41, 501, QStringLiteral("1234.56"), {{1, 10}, {2, 5}});
    invoice(1, 42, 502, QStringLiteral("100.00"), {{1, 5}});
    // Without items this invoice is a row of the grid but not part of the totals: three rows are
    // expected, yet a count of 2 and a value without the 999.99.
    invoice(1, 43, 503, QStringLiteral("999.99"));
    order(2, 10); // weighed, nothing received: the average is 0
    weighing(2, 33, 9000, 1000);

    TF_RecebimentoGadoDetalhe& d = abrir(1);
    const QStringList recebimento{d.LabelTotalBoi->text(), d.LabelTotalVaca->text(),
                                  d.LabelTotalGeral->text(), d.LabelPesoTotal->text(), d.LabelMedia->text()};
    // Species 1 has 10 + 3 + 2 = 15 heads and species 2 has 5, together 20. The net weights are
    // 15000 + 6000 = 21000, and the average is 21000 / 20 = 1050 per head.
    EXPECT_EQ(recebimento, QStringList({u8("15"), u8("5"), u8("20"), u8("21.000"), u8("1.050")}));
    const QStringList notas{d.LabelTotalNota->text(), d.LabelNotaBoi->text(), d.LabelNotaVaca->text(),
                            d.LabelValorTotalNota->text()};
    // Two invoices with items, 10 + 5 = 15 and 5 heads, and 1234.56 + 100.00 = 1334.56.
    EXPECT_EQ(notas, QStringList({u8("2"), u8("15"), u8("5"), u8("1.334,56")}));
    ASSERT_EQ(d.Q_Recebimento->recordCount(), 2);
    // The current row is receiving 11, whose two items add up to 10 + 5 heads.
    EXPECT_EQ(d.Q_Recebimento->fieldByName(u8("Cabeças")).asFloat(), 15);
    EXPECT_EQ(d.Q_Recebimento->fieldByName(u8("Cidade")).asString(), u8("Campo Grande"));
    EXPECT_EQ(d.Q_Recebimento->fieldByName(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL")).asFloat(), 11);
    EXPECT_EQ(d.Q_Pesagem->recordCount(), 2);
    EXPECT_EQ(d.Q_Pesagem->fieldByName(u8("Peso Líquido")).displayText(), u8("15.000"));
    EXPECT_EQ(d.Q_Pesagem->fieldByName(u8("Horário Peso Bruto")).displayText(), u8("08:30"));
    EXPECT_EQ(d.Q_NotaFiscal->recordCount(), 3);
    EXPECT_EQ(d.Q_NotaFiscal->fieldByName(u8("Valor Total")).displayText(), u8("1.234,56"));

    // The net weight is 9000 - 1000 = 8000 with no heads to divide by, and the average is shown as
    // 0. The invoice count also returns to 0, so nothing of order 1 is left on the labels.
    abrir(2);
    EXPECT_EQ(d.LabelPesoTotal->text(), u8("8.000"));
    EXPECT_EQ(d.LabelMedia->text(), u8("0"));
    EXPECT_EQ(d.LabelTotalNota->text(), u8("0"));
}

TEST_P(RecebimentoGadoDetalheTest, InvoicePathsPassTheOrdersValuesAndTheirOwnSetter) {
    gravarDialogos();
    order(1, 10);
    receiving(1, 11, {{1, 3}});
    invoice(1, 41, 501, QStringLiteral("10.00"));
    order(2, 10);
    receiving(2, 21, {{1, 3}});
    invoice(2, 42, 502, QStringLiteral("10.00"));
    exec(
        QStringLiteral("INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
                       "VALUES (1, 2, 1, 0)"));
    // The six values that each way into the invoice form passes first, in this order. They come
    // from the order, its farmer and its property; 1100 is the farmer's code, while 300 is the
    // property's id.
    const auto comuns = [&](int ordem) {
        return QStringList{QStringLiteral("nota:SetCodigo_Empresa=1"),
                           QStringLiteral("nota:SetId_Ordem_Compra_Gado=%1").arg(ordem),
                           QStringLiteral("nota:SetCodigo_Pecuarista=1100"),
                           QStringLiteral("nota:SetId_Propriedade_Rural=300"),
                           QStringLiteral("nota:SetUf_Propriedade=MS"),
                           QStringLiteral("nota:SetData_Emissao=") + abate.toString(Qt::ISODate)};
    };
    const struct {
        int ordem;
        std::function<void(TF_RecebimentoGadoDetalhe&)> act;
        QStringList proprios;
    } cases[] = {
        {1,
         [](TF_RecebimentoGadoDetalhe& d) { d.SpeedButton11->click(); },
         {QStringLiteral("nota:SetId_Recebimento_Gado=0"), QStringLiteral("nota:NovoRegistro")}},
        {1,
         [](TF_RecebimentoGadoDetalhe& d) { d.SpeedButton1->click(); },
         {QStringLiteral("nota:SetId_Nota_Fiscal_Produtor=41"), QStringLiteral("nota:AlteraRegistro")}},
        {1,
         [](TF_RecebimentoGadoDetalhe& d) { tecla(d.DBGrid2, Qt::Key_Insert); },
         {QStringLiteral("nota:SetId_Recebimento_Gado=0"), QStringLiteral("nota:NovoRegistro")}},
        {1,
         [](TF_RecebimentoGadoDetalhe& d) {
             // The cell's rectangle is in viewport coordinates, so the clicks go to the viewport
             // and not to the view. The single click makes the row current before the double click
             // opens it.
             const QRect cell = d.DBGrid2->visualRect(d.DBGrid2->model()->index(0, 0));
             QTest::mouseClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
         },
         {QStringLiteral("nota:SetId_Nota_Fiscal_Produtor=41"), QStringLiteral("nota:AlteraRegistro")}},
        // A closed settlement: whatever the way in, the invoice is only modified.
        {2,
         [](TF_RecebimentoGadoDetalhe& d) {
             const QRect cell = d.DBGrid2->visualRect(d.DBGrid2->model()->index(0, 0));
             QTest::mouseClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
         },
         {QStringLiteral("nota:SetId_Nota_Fiscal_Produtor=42"), QStringLiteral("nota:AlteraRegistro")}},
    };
    for (const auto& c : cases) {
        comDetalhe(c.ordem, [&](TF_RecebimentoGadoDetalhe& d) {
            d.PageControl1->setCurrentIndex(2);
            QCoreApplication::processEvents();
            // Cleared after the tab change, so that only what the action itself causes is
            // compared.
            registro.log.clear();
            c.act(d);
            // Order 1 has receiving 11, yet adding an invoice passes 0 as the receiving: from this
            // tab the invoice belongs to the order only. Modifying passes the invoice's id
            // instead.
            EXPECT_EQ(registro.log,
                      comuns(c.ordem) + c.proprios + QStringList{QStringLiteral("nota:liberado")});
        });
    }
    EXPECT_TRUE((*mensagens)->shown.isEmpty());
}

TEST_P(RecebimentoGadoDetalheTest, AnInvoiceOfASuppliesNoteIsNotDeleted) {
    gravarDialogos();
    order(1, 10);
    invoice(1, 41, 501, QStringLiteral("10.00"), {{1, 2}});
    invoice(1, 42, 502, QStringLiteral("20.00"));
    exec(QStringLiteral("INSERT INTO zelta_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                        "nota_entrada, serie, data_entrada) VALUES (7, 1, 5501, '1', '2026-03-04')"));
    // This link is what blocks the deletion of invoice 41; invoice 42 has none.
    exec(QStringLiteral("INSERT INTO zelta_mat.nota_entrada_documentos (sequencial_nota_entrada, sequencia, "
                        "id_nota_fiscal_produtor) VALUES (7, 1, 41)"));
    TF_RecebimentoGadoDetalhe& d = abrir(1);
    d.PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 41.0));
    d.SpeedButton13->click();
    // Exactly one message, the error: the refusal comes without a confirmation question before it.
    ASSERT_EQ((*mensagens)->shown.size(), 1);
    EXPECT_EQ((*mensagens)->shown[0].kind, Messages::Kind::Error);
    // The text is built from the linked supplies note, with its date, stored as 2026-03-04,
    // written day first.
    EXPECT_EQ((*mensagens)->shown[0].text,
              u8("Atenção! Operação não Permitida, esta nota de produtor esta referenciada em uma nota de "
                 "suprimentos. Nota Entrada: 5501 | Série: 1 | Empresa: 1 | Data Entrada: 04/03/2026. Para "
                 "continuar com a operação, exclua o vinculo pelo programa de Notas de Entrada. "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.nota_fiscal_produtor")).toInt(), 2);
    // The invoice form had already been created when the deletion was refused, so it is released
    // without having deleted anything.
    EXPECT_FALSE(registro.log.contains(QStringLiteral("nota:ExcluiRegistro")));
    EXPECT_TRUE(registro.log.contains(QStringLiteral("nota:liberado")));

    // Another invoice: asked, then deleted; the list and its totals re-read.
    (*mensagens)->shown.clear();
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 42.0));
    // The scripted answer accepts the question, so the row leaves the table through the double's
    // own dataset and the grid is read again, going from two rows to one.
    d.SpeedButton13->click();
    ASSERT_EQ((*mensagens)->shown.size(), 1);
    EXPECT_EQ((*mensagens)->shown[0].kind, Messages::Kind::Confirmation);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.nota_fiscal_produtor")).toInt(), 1);
    EXPECT_EQ(d.Q_NotaFiscal->recordCount(), 1);
    EXPECT_EQ(d.LabelValorTotalNota->text(), u8("10,00"));
}

TEST_P(RecebimentoGadoDetalheTest, WeighingDialogsAndTheDeleteOfAWeighingInUse) {
    gravarDialogos();
    order(1, 10);
    weighing(1, 31, 20000, 5000);
    weighing(1, 32, 10000, 4000);
    receiving(1, 11, {{1, 10}}, {}, 31);
    TF_RecebimentoGadoDetalhe& d = abrir(1);
    ASSERT_EQ(d.Q_Pesagem->recordCount(), 2);

    // Modify by a double click: the dialog saves, the row is read again and stays current.
    dialogosDetalhe().pesagem = [this](TF_RecebimentoGadoDetalhe&) {
        auto dialogo = std::make_unique<DialogoGravador>(registro, QStringLiteral("pesagem"));
        // Does what the clerk would do in the dialog: changes the driver on the row being edited
        // and saves. It runs inside ShowModal, after the "AlteraRegistro" entry.
        dialogo->aoMostrar = [](DialogoGravador& form) {
            form.MainTable->fieldByName(QStringLiteral("Motorista")).setValue(QStringLiteral("Edson"));
            form.Grava();
        };
        return dialogo;
    };
    const QRect row2 = d.DBGrid1->visualRect(d.DBGrid1->model()->index(1, 0));
    QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, row2.center());
    QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(registro.log,
              QStringList({QStringLiteral("pesagem:AlteraRegistro"), QStringLiteral("pesagem:liberado")}));
    // The second row must still be current after the re-read; a plain re-read that fell back to
    // the first row would give 31.
    EXPECT_EQ(d.Q_Pesagem->fieldByName(QStringLiteral("ID_PESAGEM_GADO")).asFloat(), 32);
    EXPECT_EQ(d.Q_Pesagem->fieldByName(QStringLiteral("Motorista")).asString(), QStringLiteral("Edson"));
    // Puts the plain double back, since the saving one would write the driver on each later
    // opening.
    gravarDialogos();

    // The weighing of receiving 11 is refused with a message; nothing is deleted.
    registro.log.clear();
    ASSERT_TRUE(d.Q_Pesagem->locate(QStringLiteral("ID_PESAGEM_GADO"), 31.0));
    d.b_ExcluiPesagem->click();
    ASSERT_EQ((*mensagens)->shown.size(), 1);
    EXPECT_TRUE((*mensagens)->shown[0].text.contains(QStringLiteral("recebimento 11")));
    // Unlike the refused invoice, a weighing in use is turned down before any dialog is created,
    // so not even a release is logged.
    EXPECT_TRUE(registro.log.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.pesagem_gado")).toInt(), 2);

    // The free one is deleted after the question; the totals lose its weight.
    (*mensagens)->shown.clear();
    ASSERT_TRUE(d.Q_Pesagem->locate(QStringLiteral("ID_PESAGEM_GADO"), 32.0));
    d.b_ExcluiPesagem->click();
    ASSERT_EQ((*mensagens)->shown.size(), 1);
    EXPECT_EQ((*mensagens)->shown[0].kind, Messages::Kind::Confirmation);
    // The first entry comes from the double's OnCommit, so the deletion went through the dialog's
    // table although the dialog was not shown.
    EXPECT_EQ(registro.log,
              QStringList({QStringLiteral("pesagem:ExcluiRegistro"), QStringLiteral("pesagem:liberado")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.pesagem_gado")).toInt(), 1);
    EXPECT_EQ(d.Q_Pesagem->recordCount(), 1);
    // 21000 less the 10000 - 4000 = 6000 of the deleted weighing leaves 15000.
    EXPECT_EQ(d.LabelPesoTotal->text(), u8("15.000"));

    // Add: the dialog is opened on a new row.
    registro.log.clear();
    d.b_IncluiPesagem->click();
    EXPECT_EQ(registro.log,
              QStringList({QStringLiteral("pesagem:NovoRegistro"), QStringLiteral("pesagem:liberado")}));
}

TEST_P(RecebimentoGadoDetalheTest, TicketFollowsTheNetWeightAndPreviews) {
    QList<TextPage> pages;
    // Returning true lets the printing go on without a question to the user. The call hands back
    // the previous hook, which is kept to be installed again at the end.
    const auto oldSetup = installTextPrintSetup([](TextPrintSetup& setup) {
        setup.target = TextPrintTarget(); // the preview, whatever this machine's setting says
        return true;
    });
    // Appends instead of assigning, so the pages of more than one call would be kept.
    const auto oldPreview =
        installTextPrintPreview([&](const QList<TextPage>& p, int, const QString&) { pages += p; });
    order(1, 10);
    weighing(1, 31, 20000, 5000);
    // A net weight of 0: there is nothing to print for this row, and the ticket button must go off
    // when it becomes current.
    weighing(1, 32, 0, 0);
    TF_RecebimentoGadoDetalhe& d = abrir(1);
    EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
    d.b_ImprimeTicket->click();
    ASSERT_FALSE(pages.isEmpty());
    QString text;
    // Lines of a text page are numbered from 1, so the loop includes page.lines() itself.
    for (const TextPage& page : pages)
        for (int line = 1; line <= page.lines(); ++line)
            text += page.lineText(line) + QLatin1Char('\n');
    // The net weight 20000 - 5000, printed with two decimals, while the grid shows the same weight
    // without them.
    EXPECT_TRUE(text.contains(QStringLiteral("15.000,00"))) << text.toStdString();

    const QRect row2 = d.DBGrid1->visualRect(d.DBGrid1->model()->index(1, 0));
    // Moving to another row is enough to re-evaluate the button; the detail is not opened again.
    QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(d.Q_Pesagem->fieldByName(QStringLiteral("ID_PESAGEM_GADO")).asFloat(), 32);
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());
    installTextPrintSetup(oldSetup);
    installTextPrintPreview(oldPreview);
}

// The invoice number takes the company's document mask only in Paraguay (5860); the plate,
// the access key and the amounts have their masks and formats everywhere.
TEST_P(RecebimentoGadoDetalheTest, MasksAndFormatsOfTheGrids) {
    // The mask is stored for both cases, so the empty mask expected for country 55 comes from the
    // country and not from a missing setting.
    exec(QStringLiteral(
        "INSERT INTO zelta_mat.nota_entrada_parametros (codigo_empresa, mascara_numero_documento) "
        "VALUES (1, '000-000-0000000')"));
    order(1, 10);
    weighing(1, 31, 20000, 5000);
    invoice(1, 41, 501, QStringLiteral("1234.5"));
    const struct {
        int pais;
        QString mascara;
    } cases[] = {{55, QString()}, {5860, QStringLiteral("000-000-0000000")}};
    for (const auto& c : cases) {
        // Has to precede abrir, as the masks are checked on the fields of the detail opened
        // afterwards.
        exec(QStringLiteral("UPDATE zelta.config_zelta SET codigo_pais_empresa = %1").arg(c.pais));
        TF_RecebimentoGadoDetalhe& d = abrir(1);
        const Field& numero = d.Q_NotaFiscal->fieldByName(u8("Número Nota Fiscal"));
        EXPECT_EQ(numero.displayFormat(), c.mascara) << c.pais;
        EXPECT_EQ(numero.editMask(), c.mascara) << c.pais;
        EXPECT_EQ(d.Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO")).editMask(),
                  QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
        for (const char* name :
             {"Valor Total", "Valor Icms", "BASE_CALCULO_ICMS", "VALOR_ICMS_FRETE_REC_ORIGEM"})
            EXPECT_EQ(d.Q_NotaFiscal->fieldByName(u8(name)).displayFormat(),
                      QStringLiteral("###,###,##0.00"));
        // 1234.5 shows that the format fills up to two decimals as well as grouping the thousands.
        EXPECT_EQ(d.Q_NotaFiscal->fieldByName(u8("Valor Total")).displayText(), u8("1.234,50"));
        EXPECT_EQ(d.Q_Pesagem->fieldByName(QStringLiteral("Placa")).editMask(), QStringLiteral("LLL 0A00"));
        for (const char* name : {"Peso Bruto", "Peso Líquido", "Tara"})
            EXPECT_EQ(d.Q_Pesagem->fieldByName(u8(name)).displayFormat(), QStringLiteral("#,0"));
        // No receiving was inserted here: the format belongs to the field and is present on an
        // empty result too.
        EXPECT_EQ(d.Q_Recebimento->fieldByName(u8("KM Recebimento")).displayFormat(), QStringLiteral("#,0"));
    }
}

// A bad address of the integration API keeps neither the list nor the detail from opening.
TEST_P(RecebimentoGadoDetalheTest, ABadApiAddressIsShownWhenTheDetailIsShown) {
    // The address has a host but no port, and the detail reports that as an error.
    exec(QStringLiteral("INSERT INTO zelta_mat.integracao_api (id_integracao_api, nome, url) VALUES (1, "
                        "'CORVANTAAPI', 'http://sem-porta')"));
    order(1, 10);
    TF_RecebimentoGadoDetalhe& d = abrir(1);
    // One message in all, although both the list and the detail were opened; its text is the one
    // the detail keeps in corvantaApiError().
    ASSERT_EQ((*mensagens)->shown.size(), 1);
    EXPECT_EQ((*mensagens)->shown[0].kind, Messages::Kind::Error);
    EXPECT_FALSE(d.corvantaApiError().isEmpty());
    EXPECT_EQ((*mensagens)->shown[0].text, d.corvantaApiError());
    // The two accessors differ on failure: CorvantaApi() returns null, so its callers must test
    // it, while ApiCorvanta() throws.
    EXPECT_EQ(d.CorvantaApi(), nullptr);
    EXPECT_THROW(d.ApiCorvanta(), Error);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
}

} // namespace

// TEST_P alone only defines the tests; googletest runs them once the suite is instantiated. A test
// added to the fixture above needs no further registration here.
ZELTA_DB_TEST_SUITE(RecebimentoGadoDetalheTest);
