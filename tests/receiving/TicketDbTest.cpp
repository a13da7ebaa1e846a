// The ticket loaders read the right rows, and the entry points print them.
#include "receiving/Ticket.h"

#include "DbTest.h"
#include "framework/Dataset.h"

#include <QDate>
#include <QLocale>

// QString is in the global namespace, so GoogleTest finds this overload by argument-dependent
// lookup and a failed comparison shows the quoted text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zelta;
using namespace zelta::receiving;
using namespace Qt::StringLiterals;

namespace {

// Seeds one weighing shared by two receivings and catches printed pages in memory, so the tests
// can compare both the loaded structs and the printed grid with known rows.
class TicketDbTest : public zelta::test::DbTest {
protected:
    void SetUp() override {
        // The host's locale is its own business: the module formats the Brazilian way anyway.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Installing a handler returns the one it replaces, which TearDown puts back. Returning
        // true accepts the setup, so printing goes ahead without a dialog.
        oldSetup = installTextPrintSetup([](TextPrintSetup& s) {
            s.target = TextPrintTarget(); // keep the output in the test whatever the settings say
            return true;
        });
        // Pages are appended, not replaced: a test that prints three times finds its tickets at
        // indexes 0, 1 and 2.
        oldPreview =
            installTextPrintPreview([this](const QList<TextPage>& p, int, const QString&) { pages += p; });
        // The base set-up comes after the handlers because GoogleTest runs TearDown even when
        // SetUp skips or fails, and TearDown needs oldSetup and oldPreview to hold real values by
        // then.
        DbTest::SetUp();
        // A fatal failure inside the base SetUp ends that function alone, so it has to be checked
        // here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;

        // The purchase and slaughter dates differ from the weighing date of 15 December, so a
        // ticket that took its date from the order would fail the tests.
        exec(u"INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
             u"id_linha_producao, "
             u"data_compra, data_abate) VALUES (1, 1, 1, '2026-12-10', '2026-12-16')"_s);
        exec(
            u"INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'BOI', 'M')"_s);
        // The net weight agrees with the other two: 45678 - 12345.5 = 33332.5. The plate and
        // observation differ from those of both receivings, which shows which table a loaded text
        // came from.
        exec(
            u"INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, data, peso_bruto, "
            u"data_peso_bruto, tara, data_tara, peso_liquido, balanceiro, placa_caminhao, observacao) VALUES "
            u"(50, 1, '2026-12-15', 45678, '2026-12-15 08:30:00', 12345.5, "
            u"'2026-12-15 10:05:00', 33332.5, 'joao', 'PES0A00', 'obs da pesagem')"_s);
        // Two receivings share the weighing: the ticket shows the first one's plate and observation.
        for (const QString& values :
             {u"(11, 50, 'XYZ9K88', 'segundo')"_s, u"(10, 50, 'ABC1D23', 'primeiro')"_s})
            exec(u"INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_pesagem_gado, "
                 u"placa_caminhao, observacao, id_ordem_compra_gado, data_emissao) VALUES "_s +
                 values.chopped(1) + u", 1, '2026-12-15')"_s);
        // Items 100 and 101 belong to receiving 10. Item 102 belongs to receiving 11 and is there
        // to be left out.
        exec(u"INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
             u"id_especie_gado, quantidade) VALUES (100, 10, 1, 35), (101, 10, 1, 5), (102, 11, 1, 9)"_s);
        // The ids are inserted as 1, 3, 2, 4, so insertion order cannot pass for sorted order. For
        // receiving 10, descending ids give pens 3, 7 and 12; pen 99 hangs on the other
        // receiving's item.
        exec(u"INSERT INTO zelta_pec.lote_abate_pesagem (id_lote_abate_pesagem, id_item_recebimento_gado, "
             u"numero_curral, quantidade, peso) VALUES (1, 100, 12, 20, 9000.5), (3, 101, 3, 15, 7000), "
             u"(2, 100, 7, 5, 2000), (4, 102, 99, 9, 4000)"_s);
    }
    // The preview handler captures this fixture, so it must be uninstalled before the fixture is
    // destroyed.
    void TearDown() override {
        installTextPrintSetup(oldSetup);
        installTextPrintPreview(oldPreview);
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    TextPrintSetupHandler oldSetup;
    TextPrintPreviewHandler oldPreview;
    QList<TextPage> pages;
};

} // namespace

TEST_P(TicketDbTest, LoadsTheTicketOfAReceiving) {
    // The last argument asks for the lot weighings. With false, as further down, the list stays
    // empty although the rows exist.
    const TicketRecebimento t = CarregarTicketRecebimento(50.0, 10.0, true);
    EXPECT_EQ(TextoTicket(t.idPesagemGado), u"50"_s);
    EXPECT_EQ(TextoTicket(t.data), u"15/12/2026"_s);
    // The weighing row has the plate PES0A00; the receiving's own plate takes precedence on this
    // ticket.
    EXPECT_EQ(t.placa, u"ABC1D23"_s);
    EXPECT_EQ(t.observacao, u"primeiro"_s);
    EXPECT_DOUBLE_EQ(t.pesoBruto, 45678);
    EXPECT_DOUBLE_EQ(t.tara, 12345.5);
    EXPECT_DOUBLE_EQ(t.pesoLiquido, 33332.5);
    // This ticket holds date and time as separate texts, with the seconds cut: 08:30:00 becomes
    // 08:30.
    EXPECT_EQ(t.dataPesoBruto, u"15/12/2026"_s);
    EXPECT_EQ(t.horarioPesoBruto, u"08:30"_s);
    EXPECT_EQ(t.dataTara, u"15/12/2026"_s);
    EXPECT_EQ(t.horarioTara, u"10:05"_s);
    ASSERT_EQ(t.lotes.size(), 3); // only this receiving's items, newest weighing first
    EXPECT_DOUBLE_EQ(t.lotes[0].numeroCurral, 3);
    EXPECT_DOUBLE_EQ(t.lotes[1].numeroCurral, 7);
    EXPECT_DOUBLE_EQ(t.lotes[2].numeroCurral, 12);
    EXPECT_DOUBLE_EQ(t.lotes[2].peso, 9000.5);

    EXPECT_TRUE(CarregarTicketRecebimento(50.0, 10.0, false).lotes.isEmpty());
    // A null weighing id gives an empty ticket even though receiving 10 exists.
    const TicketRecebimento none = CarregarTicketRecebimento(QVariant(), 10.0, false);
    EXPECT_TRUE(none.placa.isEmpty());
    EXPECT_TRUE(none.idPesagemGado.isNull());
}

// The detail ticket takes plate and observation from the weighing row itself, not from a receiving
// that points to it.
TEST_P(TicketDbTest, LoadsTheWeighingOfTheDetailTicket) {
    const TicketPesagem p = CarregarTicketPesagem(50.0);
    EXPECT_EQ(TextoTicket(p.idPesagemGado), u"50"_s);
    EXPECT_EQ(p.placa, u"PES0A00"_s);
    EXPECT_EQ(TextoTicket(p.dataPesoBruto), u"15/12/2026 08:30:00"_s);
    EXPECT_EQ(TextoTicket(p.dataTara), u"15/12/2026 10:05:00"_s);
    EXPECT_DOUBLE_EQ(p.pesoLiquido, 33332.5);
    EXPECT_EQ(p.observacao, u"obs da pesagem"_s);
    EXPECT_EQ(p.balanceiro, u"joao"_s);
    // An unknown id is reported through a null idPesagemGado, not through an exception.
    EXPECT_TRUE(CarregarTicketPesagem(999.0).idPesagemGado.isNull());
}

// TicketPesagemDoRegistro reads the current record by the column captions of the query, accents
// included, so the aliases here are part of what is tested. Its result must match what
// CarregarTicketPesagem loads for the same weighing.
TEST_P(TicketDbTest, WeighingFromTheOrderDetailsDataset) {
    Dataset q;
    q.sql()
        << u"SELECT P.ID_PESAGEM_GADO, P.DATA \"Data\", P.PLACA_CAMINHAO \"Placa\", "_s
        << u"P.DATA_PESO_BRUTO \"Data Peso Bruto\", P.PESO_BRUTO \"Peso Bruto\", P.DATA_TARA \"Data Tara\", "_s
        << u"P.TARA \"Tara\", P.PESO_LIQUIDO \"Peso Líquido\", P.OBSERVACAO \"Observação\", "_s
        << u"P.BALANCEIRO \"Balanceiro\" FROM ZELTA_PEC.PESAGEM_GADO P WHERE P.ID_PESAGEM_GADO = :ID"_s;
    q.setParam(u"ID"_s, 50.0);
    q.open();
    const TicketPesagem fromDataset = TicketPesagemDoRegistro(q);
    const TicketPesagem loaded = CarregarTicketPesagem(50.0);
    EXPECT_EQ(TextoTicket(fromDataset.idPesagemGado), u"50"_s);
    // Dates are compared as ticket text, so the two paths may hold different variant types as long
    // as they print alike.
    EXPECT_EQ(TextoTicket(fromDataset.data), TextoTicket(loaded.data));
    EXPECT_EQ(TextoTicket(fromDataset.dataPesoBruto), u"15/12/2026 08:30:00"_s);
    EXPECT_EQ(TextoTicket(fromDataset.dataTara), TextoTicket(loaded.dataTara));
    EXPECT_EQ(fromDataset.placa, loaded.placa);
    EXPECT_DOUBLE_EQ(fromDataset.pesoBruto, 45678);
    EXPECT_DOUBLE_EQ(fromDataset.tara, 12345.5);
    EXPECT_DOUBLE_EQ(fromDataset.pesoLiquido, 33332.5);
    EXPECT_EQ(fromDataset.observacao, u"obs da pesagem"_s);
    EXPECT_EQ(fromDataset.balanceiro, u"joao"_s);
}

TEST_P(TicketDbTest, EntryPointsPrintByTheConfiguration) {
    // The first column drives the reprinted detail ticket and the second the entry ticket, so one
    // row configures both entry points.
    exec(u"INSERT INTO zelta.config_zelta (calculo_faturamento, layout_ticket_balancao_receb) "
         u"VALUES ('METODO_C', 'LAYOUT_B')"_s);

    ASSERT_TRUE(ImprimirTicketEntrada(50.0, 10.0));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].columns(), 40);
    EXPECT_EQ(pages[0].lines(), 32);
    EXPECT_EQ(pages[0].lineText(8), u"     Placa: ABC1D23"_s);
    // Lines and columns count from 1, and the arguments are line, first column and length.
    EXPECT_EQ(pages[0].text(19, 7, 2), u" 3"_s); // pen 3, the newest weighing
    // The total of the three lots of receiving 10: 15 + 5 + 20 = 40.
    EXPECT_EQ(pages[0].text(23, 22, 2), u"40"_s);

    ASSERT_TRUE(ReimprimirTicketPesagem(50.0));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].lines(), 36);
    EXPECT_EQ(pages[1].text(22, 34, 10), u" 33.332,50"_s);
    // Bold together with condensed on the net weight is the mark of METODO_C, so this shows that
    // the configured method reached the ticket.
    EXPECT_EQ(pages[1].cell(22, 40).attributes, TextAttribute::Bold | TextAttribute::Condensed);

    exec(u"UPDATE zelta.config_zelta SET layout_ticket_balancao_receb = NULL"_s);
    ASSERT_TRUE(ImprimirTicketEntrada(50.0, 10.0));
    EXPECT_EQ(pages[2].columns(), 80);
    EXPECT_EQ(pages[2].lines(), 25);
    EXPECT_EQ(pages[2].lastLine(), 14);
}

ZELTA_DB_TEST_SUITE(TicketDbTest);
