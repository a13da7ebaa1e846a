// The rules of a receiving on the order detail: the defaults of a new receiving and weighing,
// the save-time checks and the vehicle check.  Each test drives the detail's Q_Recebimento and
// Q_Pesagem as the receiving entry does and saves through TF_DetailGrid5::Grava in a real
// transaction; a small stand-in entry window carries the edits the checks move the focus to.
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/DetailGrid5.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/UltimaConferenciaAssinatura.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <functional>
#include <ostream>

// googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt is built inside one. Without it a failed comparison
// would print the text character by character.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

namespace {

// The same day as the data_abate of order 1 in SetUp, and also the default emission date. The
// limits of 30 days are counted from it, so both places must change together.
const QDate abate(2026, 3, 10);

QDateTime at(const QDate& date, int h, int m) {
    return QDateTime(date, QTime(h, m));
}

// The entry window as far as the rules see it: a detail form on Q_Recebimento with the edits
// named like the entry's.
class EntradaSubstituta : public TF_DetailGrid5 {
public:
    // Keeps a pointer to the receiving dataset without owning it. The detail form owns that
    // dataset, so this window has to be destroyed before the detail.
    explicit EntradaSubstituta(Dataset& recebimentos) {
        setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimento"));
        MainTable = &recebimentos;
        // "Outro" is no target of the rules: tests put the focus there first, and finding it there
        // afterwards means that no check moved it. The other names are those of the edits that a
        // refusal may focus.
        for (const char* name : {"Outro", "DBEditPecuarista", "DBEditPropriedade", "AdrockDBDateTimeEdit1",
                                 "AdrockDBDateTimeEdit5", "AdrockDBDateTimeEdit6", "cxDBMaskEdit2"}) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QLatin1String(name));
            clientLayout()->addWidget(edit);
        }
    }
    // QWidget::focusWidget() gives the child that last received the focus within this window, even
    // while the window is not active. An empty text means that no child has had it.
    QString focused() const { return focusWidget() ? focusWidget()->objectName() : QString(); }
};

// A plant with one company and line; the order 1 of farmer 100 from his property 10 (120 km),
// carrier 7, slaughter on `abate`; a second farmer 300 with the properties 30 and 31; the
// driver 55 and the registered truck "HQK 4B21" / MS with its stamp.
class RegrasRecebimentoTest : public DbTest {
protected:
    // Created in SetUp only when the test is not skipped. Being a pointer, it also lets TearDown
    // end the recording of messages after the forms are gone.
    std::unique_ptr<ScriptedMessages::Guard> scripted;
    std::unique_ptr<TF_RecebimentoGadoDetalhe> detalhe;
    std::unique_ptr<Dataset> ordens;
    std::unique_ptr<EntradaSubstituta> entrada;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Rows come before those that refer to them. Property 10 has two stretches of road, 20 and
        // 100.5, which give the 120.5 km expected later. Carrier 7 has an entity and carrier 8 has
        // none, and the two farmers live in different cities through their postal codes.
        for (
            const char* sql : {
                "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')",
                "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra) VALUES (1, 0)",
                "INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                "exibicao_assessor_recebimento) "
                "VALUES (1, 'R')",
                "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                "tipo_processo) VALUES (10, 1, 'Bovinos', 1, 'M')",
                "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo "
                "Grande', 'MS')",
                "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (2, 2, 'Dourados', "
                "'MS')",
                "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)",
                "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79800000', 2)",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 100, 'José "
                "da "
                "Silva')",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (300, 300, "
                "'Maria "
                "Souza')",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (400, 400, "
                "'Transportes "
                "Rápido')",
                "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (500, 500, 'João "
                "Motorista')",
                "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES "
                "(10, 100, 'Fazenda Boa Vista', '79000000')",
                "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES "
                "(30, 300, 'Sítio Esperança', '79800000')",
                "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES "
                "(31, 300, 'Fazenda Recanto', '79800000')",
                "INSERT INTO zelta_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, "
                "tipo_estrada, distancia) VALUES (10, 1, 'T', 20)",
                "INSERT INTO zelta_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, "
                "tipo_estrada, distancia) VALUES (10, 1, 'A', 100.5)",
                "INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES "
                "(7, 400, 'Transportes Rápido')",
                "INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES "
                "(8, NULL, 'Frete Avulso')",
                "INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome) VALUES (55, 500, "
                "'João "
                "Motorista')",
                "INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao) VALUES (1, 'Boiadeiro')",
                "INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (900, 'HQK 4B21', 'MS', 1, 'CR-0042', 'A')",
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, "
                "data_compra, data_abate, situacao, id_entidade_proprietario, id_propriedade_rural, "
                "sequencial_transportadora) VALUES (1, 1, 10, '2026-03-01', '2026-03-10', 'FE', 100, 10, 7)",
            })
            exec(QString::fromUtf8(sql));
        scripted = std::make_unique<ScriptedMessages::Guard>();
    }

    // The entry window points into the detail and the detail points to the list's dataset, so they
    // go in that order, before the database is closed. After a skipped SetUp the pointers are null
    // and the resets do nothing.
    void TearDown() override {
        entrada.reset();
        detalhe.reset();
        ordens.reset();
        scripted.reset();
        DbTest::TearDown();
    }

    // With pesagemRecebimento 0 the weighing is entered inside the receiving, with 1 it is a
    // record of its own. informarVeiculo 1 makes the vehicle check compulsory. Call it before
    // abrirDetalhe(), which reads the parameters once when it opens Q_Parametro.
    void parametros(int pesagemRecebimento, int informarVeiculo) {
        exec(QStringLiteral(
                 "UPDATE zelta_pec.parametros SET pesagem_recebimento = %1, informar_veiculo_ponto1 = %2")
                 .arg(pesagemRecebimento)
                 .arg(informarVeiculo));
    }

    // The detail on order 1 as the list hands it over: MainTable is the list's row.
    void abrirDetalhe() {
        // A new dataset for each opening, so that the row given to the detail shows the order as
        // the database has it now. Changes to the order's supplier or carrier must therefore be
        // made before this call.
        ordens = std::make_unique<Dataset>();
        ordens->setSqlLines(TF_RecebimentoGado::mainTableSql());
        // The three distance fields are added to the columns of the list's query, and this is done
        // before the dataset is opened.
        for (const char* name : {"Distância Terra", "Distância Asfalto", "Distância Total"}) {
            FieldDef def;
            def.name = QString::fromUtf8(name);
            def.kind = FieldKind::Float;
            ordens->defineField(def);
        }
        ordens->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), 10.0);
        ordens->setParam(QStringLiteral("DATA_ABATE"), abate);
        ordens->open();
        ASSERT_TRUE(ordens->locate(QStringLiteral("Número Ordem Compra"), 1.0));
        detalhe = std::make_unique<TF_RecebimentoGadoDetalhe>();
        // The detail works from the current row of this dataset. The fixture keeps ownership of
        // it, which is why it has to outlive the detail.
        detalhe->MainTable = ordens.get();
        // The detail itself is not shown in these tests, so its parameter and receiving queries
        // are given their parameters and opened by hand.
        detalhe->Q_Parametro->setParam(QStringLiteral("codigo_empresa"), 1);
        detalhe->Q_Parametro->open();
        detalhe->Q_Recebimento->setParam(QStringLiteral("ID_ORDEM_COMPRA"), 1.0);
        detalhe->Q_Recebimento->open();
        // The window is shown because the rules move the focus only within a visible entry; a
        // later test hides it to check the opposite.
        entrada = std::make_unique<EntradaSubstituta>(*detalhe->Q_Recebimento);
        entrada->show();
    }

    // The first star reaches the guard held by the pointer, the second the recorded messages
    // behind the guard.
    ScriptedMessages& msgs() { return **scripted; }
    Dataset& r() { return *detalhe->Q_Recebimento; }
    Field& f(const char* name) { return r().fieldByName(QString::fromUtf8(name)); }

    // A new receiving as the entry starts it: the defaults, the weighing row when it is entered
    // inside the receiving, and what the entry's exits fill in.
    void novoRecebimento() {
        // append() fills in the defaults, among them the number of the weighing that the next
        // block needs, so it has to come first.
        r().append();
        if (detalhe->Q_Parametro->fieldByName(QStringLiteral("pesagem_recebimento")).asInteger() == 0) {
            Dataset& p = *detalhe->Q_Pesagem;
            // Parameters take effect only when a dataset is opened, hence close, set and open. The
            // query is given the number that the receiving has just taken, and the row appended to
            // it becomes the weighing of that receiving.
            p.close();
            p.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 1.0);
            p.setParam(QStringLiteral("ID_PESAGEM_GADO"), f("Código Pesagem Gado").asFloat());
            p.open();
            p.append();
        }
        f("ID_ENTIDADE_PROPRIETARIO").setValue(100);
        f("Razão Social").setValue(QStringLiteral("Transportes Rápido"));
    }

    // Everything a receiving of a different supplier needs to pass every check.
    void recebimentoValido() {
        // Builds on the defaults, which name the order's own farmer, and replaces them with farmer
        // 300. Tests spoil one thing after this call, so that a refusal can be traced to that one
        // thing.
        novoRecebimento();
        // 1 declares a supplier other than the order's farmer. The farmer, property and owner
        // below must then all belong to entity 300, or an ownership check would refuse the save
        // first.
        f("PECUARISTA_PRINCIPAL").setValue(1);
        f("Código Pecuarista").setValue(300);
        f("Pecuarista").setValue(QStringLiteral("Maria Souza"));
        f("Código Propriedade Rural").setValue(30);
        f("Propriedade Rural").setValue(QStringLiteral("Sítio Esperança"));
        f("ID_ENTIDADE_PROPRIETARIO").setValue(300);
        // Written exactly as the vehicle has it, space included, because the plate is compared as
        // stored. Together with the state it leads to vehicle 900, which is active and has a
        // stamp.
        f("Placa").setValue(QStringLiteral("HQK 4B21"));
        f("UF Placa").setValue(QStringLiteral("MS"));
        f("CODIGO_MOTORISTA").setValue(55);
        f("Motorista").setValue(QStringLiteral("João Motorista"));
        f("Observação").setValue(QStringLiteral("Carga tranquila"));
        // Both times lie within 30 days of the emission date, and the arrival comes after the
        // loading.
        f("Data Embarque").setValue(at(abate.addDays(-1), 8, 0));
        f("Chegada").setValue(at(abate, 6, 30));
    }

    // Saves through the entry window as a user would, so that the checks and the writing of the
    // receiving, its weighing and the order's supplier all take part.
    void grava() { entrada->Grava(); }

    // The table name is joined into the SQL because a name cannot be bound as a parameter; the
    // callers pass only literals.
    int count(const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

    // The order's recorded supplier, "property/farmer" ("/" when none).
    QString fornecedorDaOrdem() {
        // Asks the database and not the list's dataset, whose row does not change when a save
        // writes the order.
        Query q(db());
        q.sql(QStringLiteral("SELECT id_propriedade_rural_receb, id_entidade_proprietario_receb FROM "
                             "zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = 1"))
            .exec();
        q.next();
        // A null becomes an empty text, so an order without recorded supplier reads "/". A number
        // goes through double and prints without decimals, giving for instance "30/300".
        const auto text = [](const QVariant& v) {
            return v.isNull() ? QString() : QString::number(v.toDouble());
        };
        return text(q.value(0)) + QLatin1Char('/') + text(q.value(1));
    }
};

// --- defaults ----------------------------------------------------------------------------

TEST_P(RegrasRecebimentoTest, DefaultsOfANewReceivingWithAndWithoutTheOrdersRecordedSupplier) {
    // Gives the order a documentation check whose id, 71, each new receiving is expected to carry.
    exec(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado_assinatura (id_recebimento_gado_assinatura, "
                        "id_ordem_compra_gado, data_conferencia) VALUES (71, 1, '2026-03-09 10:00:00')"));
    // The two cases differ in everything at once: the first has the weighing inside, no recorded
    // supplier and carrier 7, the second separate weighings, supplier 30/300 and no carrier. A
    // wrong default then shows in at least one of them.
    const struct {
        const char* name;
        int pesagemRecebimento;
        bool fornecedorGravado;
        QVariant codigoPesagem;
        double propriedade, pecuarista, principal;
        const char* nomePropriedade;
        const char* nomePecuarista;
    } cases[] = {
        {"own supplier, weighing inside", 0, false, 1.0, 10, 100, 0, "Fazenda Boa Vista", "José da Silva"},
        {"recorded supplier, separate weighings", 1, true, QVariant(), 30, 300, 1, "Sítio Esperança",
         "Maria Souza"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parametros(c.pesagemRecebimento, 0);
        // Written for both cases, so that neither depends on what the previous one left in the
        // order.
        exec(c.fornecedorGravado
                 ? QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_propriedade_rural_receb "
                                  "= 30, id_entidade_proprietario_receb = 300")
                 : QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_propriedade_rural_receb "
                                  "= NULL, id_entidade_proprietario_receb = NULL"));
        // Without a carrier in the order, the receiving has to start with neither a carrier code
        // nor a carrier name.
        exec(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET sequencial_transportadora = %1")
                 .arg(c.fornecedorGravado ? QStringLiteral("NULL") : QStringLiteral("7")));
        abrirDetalhe();
        // Asking for the next value uses it up, so the receiving must get the one after: if this
        // returns 1, the new row has number 2.
        const QVariant proximoRecebimento =
            scalar(QStringLiteral("SELECT nextval('zelta_pec.sq_recebimento_gado') "
                                  "FROM dual"));
        // Server time, as the default arrival is. Taken before the append, it is the lower limit
        // of that arrival, and a second reading further down is the upper one.
        const QDateTime antes = DataHoraServidor();
        r().append();
        ASSERT_EQ(r().state(), Dataset::State::Insert);
        // Only a weighing inside the receiving takes a number when the receiving is created. It is
        // the first one drawn from that sequence, hence 1; with separate weighings the field stays
        // empty.
        EXPECT_EQ(f("Código Pesagem Gado").value(), c.codigoPesagem.isNull() ? QVariant() : QVariant(1.0));
        // The weighing's number is taken before the receiving's.
        EXPECT_EQ(f("Número Recebimento").asFloat(), proximoRecebimento.toDouble() + 1);
        EXPECT_EQ(f("Número Ordem").asFloat(), 1);
        EXPECT_EQ(f("Conferente").asString(), UsuarioAtual());
        // The emission date starts as the order's slaughter date and not as today.
        EXPECT_EQ(f("Data Emissão").asDate(), abate);
        // The fields ending in OC keep the order's own farmer and property in both cases, even
        // when the receiving itself starts with the recorded supplier.
        EXPECT_EQ(f("CODIGO_PECUARISTA_OC").asFloat(), 100);
        EXPECT_EQ(f("nome_pecuraista_oc").asString(), QStringLiteral("José da Silva"));
        EXPECT_EQ(f("ID_PROPRIEDADE_RURAL_OC").asFloat(), 10);
        EXPECT_EQ(f("descricao_propriedade_oc").asString(), QStringLiteral("Fazenda Boa Vista"));
        EXPECT_EQ(f("MEIO_TRANSPORTE").asString(), QStringLiteral("CA"));
        EXPECT_EQ(f("Código Propriedade Rural").asFloat(), c.propriedade);
        EXPECT_EQ(f("Propriedade Rural").asString(), QString::fromUtf8(c.nomePropriedade));
        EXPECT_EQ(f("Código Pecuarista").asFloat(), c.pecuarista);
        EXPECT_EQ(f("Pecuarista").asString(), QString::fromUtf8(c.nomePecuarista));
        // The flag for a different supplier follows the order: 1 when it has a recorded supplier,
        // otherwise 0.
        EXPECT_EQ(f("PECUARISTA_PRINCIPAL").asFloat(), c.principal);
        EXPECT_EQ(f("KM Negociado").asFloat(), 0);
        // The default has to be a real 0. The null test tells it apart from a field that was left
        // empty.
        EXPECT_TRUE(f("KM Negociado").value().isValid() && !f("KM Negociado").isNull());
        EXPECT_GE(f("Chegada").asDateTime(), antes);
        EXPECT_LE(f("Chegada").asDateTime(), DataHoraServidor());
        EXPECT_EQ(f("Transportadora").value(), c.fornecedorGravado ? QVariant() : QVariant(7.0));
        // The order's carrier is shown by name, as one typed in the entry is.
        EXPECT_EQ(f("Razão Social").asString(),
                  c.fornecedorGravado ? QString() : QString::fromUtf8("Transportes Rápido"));
        // The two stretches of property 10 together, 20 + 100.5. This also holds in the second
        // case, where the supplier's property is 30.
        EXPECT_EQ(f("KM Recebimento").asFloat(), 120.5);
        EXPECT_EQ(f("ID_RECEBIMENTO_GADO_ASSINATURA").asFloat(), 71);

        // The weighing of the receiving.
        Dataset& p = *detalhe->Q_Pesagem;
        // Reopened with weighing number 0, which matches no row, so the defaults of a weighing can
        // be seen on an empty dataset.
        p.close();
        p.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 1.0);
        p.setParam(QStringLiteral("ID_PESAGEM_GADO"), 0.0);
        p.open();
        // This too uses up a number. With separate weighings the new row takes the following one,
        // while a weighing inside the receiving repeats the number already held there and draws
        // none.
        const QVariant proximaPesagem =
            scalar(QStringLiteral("SELECT nextval('zelta_pec.sq_pesagem_gado') FROM dual"));
        p.append();
        EXPECT_EQ(p.fieldByName(QStringLiteral("ID_PESAGEM_GADO")).value(),
                  c.pesagemRecebimento == 0 ? f("Código Pesagem Gado").value()
                                            : QVariant(proximaPesagem.toDouble() + 1));
        EXPECT_EQ(p.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).asFloat(), 1);
        EXPECT_EQ(p.fieldByName(QStringLiteral("Balanceiro")).asString(), UsuarioAtual());
        // The three weights must be stored as 0 and not left null, so both conditions are tested
        // for each.
        for (const char* peso : {"Peso Líquido", "Peso Bruto", "Tara"}) {
            EXPECT_FALSE(p.fieldByName(QString::fromUtf8(peso)).isNull()) << peso;
            EXPECT_EQ(p.fieldByName(QString::fromUtf8(peso)).asFloat(), 0) << peso;
        }
        EXPECT_GE(p.fieldByName(QStringLiteral("Data Chegada")).asDateTime(), antes);
        EXPECT_EQ(p.fieldByName(QStringLiteral("Km Rodado")).asFloat(), 120.5);
        // Both rows are given up unsaved, and then the windows are destroyed in their order of
        // dependence. The next case opens new ones.
        p.cancel();
        r().cancel();
        entrada.reset();
        detalhe.reset();
    }
}

TEST_P(RegrasRecebimentoTest, TheLatestDocumentationCheckOfTheOrder) {
    // An order without any check gives a null value, not 0.
    EXPECT_TRUE(UltimaConferenciaAssinatura(1).isNull());
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
        "id_linha_producao, data_compra, data_abate) VALUES (2, 1, 10, '2026-03-01', '2026-03-10')"));
    // Check 5 has a higher id than the latest ones but an earlier time, and check 2 is a day
    // older. Checks 3 and 4 share 09:30, so the id decides and 4 wins. Check 9 is later than all
    // of these but belongs to order 2 and must not be returned for order 1.
    const struct {
        int id, ordem;
        const char* data;
    } checks[] = {
        {5, 1, "2026-03-09 08:00:00"}, {3, 1, "2026-03-09 09:30:00"}, {4, 1, "2026-03-09 09:30:00"},
        {2, 1, "2026-03-08 23:59:59"}, {9, 2, "2026-03-09 12:00:00"},
    };
    for (const auto& c : checks)
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.recebimento_gado_assinatura (id_recebimento_gado_assinatura, "
                 "id_ordem_compra_gado, data_conferencia) VALUES (%1, %2, '%3')")
                 .arg(c.id)
                 .arg(c.ordem)
                 .arg(QLatin1String(c.data)));
    // The greatest conference time; of two at the same time, the higher id.
    EXPECT_EQ(UltimaConferenciaAssinatura(1), QVariant(4.0));
    EXPECT_EQ(UltimaConferenciaAssinatura(2), QVariant(9.0));
}

TEST_P(RegrasRecebimentoTest, AMissingSequenceCancelsTheNewRow) {
    // Which sequence is needed depends on the setting. With 0 the weighing's number is drawn
    // first, so its sequence fails; with 1 no weighing number is drawn and the receiving's
    // sequence is the one that fails.
    const struct {
        int pesagemRecebimento;
        const char* sequence;
        const char* message;
    } cases[] = {
        {0, "zelta_pec.sq_pesagem_gado", "Sequence ZELTA_PEC.SQ_PESAGEM_GADO não existe!"},
        {1, "zelta_pec.sq_recebimento_gado", "Sequence zelta_pec.sq_recebimento_gado não existe!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        parametros(c.pesagemRecebimento, 0);
        // On PostgreSQL the sequences are real ones and are dropped. Otherwise a sequence is a row
        // of erp_sequence, and deleting the row has the same effect. A sequence removed in the
        // first case stays away, which the second does not mind because it draws no weighing
        // number.
        exec(postgres() ? QStringLiteral("DROP SEQUENCE ") + QLatin1String(c.sequence)
                        : QStringLiteral("DELETE FROM main.erp_sequence WHERE name = '%1'")
                              .arg(QLatin1String(c.sequence)));
        abrirDetalhe();
        // A try block instead of EXPECT_THROW, since the text of the error has to be compared as
        // well.
        try {
            r().append();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // The failed append must leave nothing behind: no row, no insert state and no pending
        // change that a later save could write.
        EXPECT_EQ(r().state(), Dataset::State::Browse);
        EXPECT_EQ(r().recordCount(), 0);
        EXPECT_FALSE(r().updatesPending());
        if (c.pesagemRecebimento == 0) { // the weighing's number comes first: the receiving's is untouched
            // A first value of 1 shows that no number was drawn before the error. It has to be
            // read in this case, as the next one removes this very sequence.
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT nextval('zelta_pec.sq_recebimento_gado') FROM dual")).toInt(),
                1);
        }
        entrada.reset();
        detalhe.reset();
    }
}

// --- save-time refusals -------------------------------------------------------------------

TEST_P(RegrasRecebimentoTest, RefusalsShowTheirMessageClearTheirFieldsAndWriteNothing) {
    using K = Messages::Kind;
    // Returns the change as a function to be run later, because the table of cases is built before
    // any detail exists. Field and value are captured by copy, since these parameters are gone by
    // the time it runs.
    const auto set = [this](const char* field, const QVariant& value) {
        return [this, field, value] {
            f(field).setValue(value);
        };
    };
    // The same delay for a statement, so that it runs after the valid receiving has been prepared
    // and just before the save.
    const auto sql = [this](const char* statement) {
        return [this, statement] {
            exec(QString::fromUtf8(statement));
        };
    };
    const QString atencao = QStringLiteral("Atenção");
    // A focus of "Outro" means that the refusal leaves it where it was. The date cases lie one
    // minute outside the limits: with emission on 10 March 2026 the range runs from 8 February
    // 00:00 to 9 April 00:00, so 7 February 23:59 and 9 April 00:01 are refused.
    const struct {
        const char* name;
        std::function<void()> setUp;
        K kind;
        QString caption;
        QString text;
        QStringList cleared;
        QString focus;
    } cases[] = {
        {"property of another farmer",
         set("Código Propriedade Rural", 10),
         K::Warning,
         atencao,
         QStringLiteral("A Propriedade Rural não é do Pecuarista Informado!"),
         {},
         QStringLiteral("Outro")},
        {"no farmer",
         set("Código Pecuarista", QVariant()),
         K::Warning,
         atencao,
         QStringLiteral("A Propriedade Rural não é do Pecuarista Informado!"),
         {},
         QStringLiteral("Outro")},
        {"distance zero",
         set("KM Recebimento", 0),
         K::Warning,
         QString(),
         QStringLiteral(
             "Atenção! Distância \"KM\" não informada no Cadastro de Propriedade Rural! Por favor, "
             "verifique."),
         {},
         QStringLiteral("Outro")},
        {"distance empty",
         set("KM Recebimento", QVariant()),
         K::Warning,
         QString(),
         QStringLiteral(
             "Atenção! Distância \"KM\" não informada no Cadastro de Propriedade Rural! Por favor, "
             "verifique."),
         {},
         QStringLiteral("Outro")},
        {"inactive farmer",
         sql("UPDATE zelta_ven.entidade SET ativa = 0 WHERE id_entidade = 300"),
         K::Error,
         QString(),
         QStringLiteral("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                        "Entidades! "),
         {},
         QStringLiteral("Outro")},
        {"inactive carrier",
         sql("UPDATE zelta_ven.entidade SET ativa = 0 WHERE id_entidade = 400"),
         K::Error,
         QString(),
         QStringLiteral(
             "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
             "Entidades! "),
         {},
         QStringLiteral("Outro")},
        {"inactive driver",
         sql("UPDATE zelta_ven.entidade SET ativa = 0 WHERE id_entidade = 500"),
         K::Error,
         QString(),
         QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de "
                        "Entidades! "),
         {},
         QStringLiteral("Outro")},
        {"different supplier is the order's farmer",
         [this] {
             // Farmer, property and owner are all changed back to the order's. They agree with one
             // another and pass the ownership check, which leaves the flag for a different
             // supplier, still 1, as the only contradiction.
             f("Código Pecuarista").setValue(100);
             f("Pecuarista").setValue(QStringLiteral("José da Silva"));
             f("Código Propriedade Rural").setValue(10);
             f("Propriedade Rural").setValue(QStringLiteral("Fazenda Boa Vista"));
             f("ID_ENTIDADE_PROPRIETARIO").setValue(100);
         },
         K::Warning,
         atencao,
         QStringLiteral("Flag de Fornecedor diferente da OC foi marcada! O Pecuarista não pode ser o mesmo "
                        "informado na OC!"),
         {QStringLiteral("Código Pecuarista"), QStringLiteral("Pecuarista"),
          QStringLiteral("Código Propriedade Rural"), QStringLiteral("Propriedade Rural")},
         QStringLiteral("DBEditPecuarista")},
        {"blocked property: the latest row decides",
         [this] {
             // The date decides, not the id. Row 2 of 1 March is the latest and blocks the
             // property, although row 3 has a higher id and would release it.
             exec(QStringLiteral(
                 "INSERT INTO zelta_pec.historico_bloqueio_propriedade (id_historico_bloqueio, "
                 "id_propriedade_rural, data, tipo, motivo) VALUES (1, 30, '2026-02-01 08:00:00', "
                 "'D', 'Liberada'), (2, 30, '2026-03-01 08:00:00', 'B', 'Sem GTA'), (3, 30, "
                 "'2026-01-01 08:00:00', 'D', 'Antiga')"));
         },
         K::Warning,
         atencao,
         QStringLiteral("Atenção! Propriedade Rural Bloqueada!\rMotivo: Sem GTA"),
         {QStringLiteral("Propriedade Rural")},
         QStringLiteral("DBEditPropriedade")},
        {"no emission date",
         set("Data Emissão", QVariant()),
         K::Warning,
         atencao,
         QStringLiteral("Operação não permitida! Data de Emissão Inválida, Verifique!"),
         {},
         QStringLiteral("AdrockDBDateTimeEdit1")},
        {"loading 30 days and a minute before",
         set("Data Embarque", at(abate.addDays(-31), 23, 59)),
         K::Warning,
         atencao,
         QStringLiteral("Operação não permitida! Data de Embarque Inválida, Verifique!"),
         {},
         QStringLiteral("AdrockDBDateTimeEdit5")},
        {"loading 30 days and a minute after",
         set("Data Embarque", at(abate.addDays(30), 0, 1)),
         K::Warning,
         atencao,
         QStringLiteral("Operação não permitida! Data de Embarque Inválida, Verifique!"),
         {},
         QStringLiteral("AdrockDBDateTimeEdit5")},
        {"arrival 30 days and a minute after",
         set("Chegada", at(abate.addDays(30), 0, 1)),
         K::Warning,
         atencao,
         QStringLiteral("Operação não permitida! Data de Chegada Inválida, Verifique!"),
         {},
         QStringLiteral("AdrockDBDateTimeEdit6")},
        {"arrival 30 days and a minute before",
         set("Chegada", at(abate.addDays(-31), 23, 59)),
         K::Warning,
         atencao,
         QStringLiteral("Operação não permitida! Data de Chegada Inválida, Verifique!"),
         {},
         QStringLiteral("AdrockDBDateTimeEdit6")},
    };
    // The vehicle check is on as well. The prepared receiving satisfies it, so a refusal here can
    // only come from the change that the case makes.
    parametros(0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The detail is opened anew for each case, so no field, focus or pending weighing is
        // carried over.
        abrirDetalhe();
        recebimentoValido();
        c.setUp();
        // A known starting point for the focus, without which the expected "Outro" could not show
        // that nothing moved.
        entrada->findChild<QWidget*>(QStringLiteral("Outro"))->setFocus();
        msgs().shown.clear();
        // A refusal shows its message and then stops the save by throwing Abort. Exactly one
        // message is expected, so the checks after the refusing one must not run.
        EXPECT_THROW(grava(), Abort);
        ASSERT_EQ(msgs().shown.size(), 1);
        EXPECT_EQ(msgs().shown.at(0).kind, c.kind);
        EXPECT_EQ(msgs().shown.at(0).caption, c.caption);
        EXPECT_EQ(msgs().shown.at(0).text, c.text);
        // Only the fields that the refusal is meant to empty are looked at. An empty list means
        // that the case makes no statement about clearing.
        for (const QString& name : c.cleared)
            EXPECT_TRUE(r().fieldByName(name).isNull()) << name.toStdString();
        EXPECT_EQ(entrada->focused(), c.focus);
        // The record waits in edit; nothing reached the database.
        EXPECT_EQ(r().state(), Dataset::State::Insert);
        EXPECT_EQ(count("zelta_pec.recebimento_gado"), 0);
        // The weighing row was appended before the save, so this shows that a refused receiving
        // does not leave its weighing in the table.
        EXPECT_EQ(count("zelta_pec.pesagem_gado"), 0);
        EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("/"));
        r().cancel();
        // The weighing is a pending row of a second dataset, which cancelling the receiving does
        // not cover.
        detalhe->Q_Pesagem->cancelUpdates();
        // Undoes what a case may have changed in the tables, because the database is shared by all
        // cases of the test.
        exec(QStringLiteral("UPDATE zelta_ven.entidade SET ativa = 1"));
        exec(QStringLiteral("DELETE FROM zelta_pec.historico_bloqueio_propriedade"));
        entrada.reset();
        detalhe.reset();
    }
}

// --- the vehicle check -------------------------------------------------------------------------

TEST_P(RegrasRecebimentoTest, VehicleFailuresInTheirOrderAndOnlyWhereThePlantAsksForTheVehicle) {
    // Several cases combine failures to fix the order of the checks: plate and state, vehicle
    // found, stamp, driver, active vehicle. The expected text belongs to the earliest failure, so
    // a vehicle with no stamp, no driver and inactive status reports only the stamp.
    const struct {
        const char* name;
        std::function<void()> setUp;
        QString text;
        QVariant equipamento; ///< EQUIPAMENTO_CODIGO after the check
    } cases[] = {
        {"no plate", [this] { f("Placa").clear(); },
         QStringLiteral("Atenção! Placa ou UF Placa do Veículo não informados"), QVariant()},
        {"no state", [this] { f("UF Placa").clear(); },
         QStringLiteral("Atenção! Placa ou UF Placa do Veículo não informados"), QVariant()},
        {"plate of no vehicle, with a stamp left from another truck",
         [this] {
             // Code 900 and its stamp stay from a truck chosen earlier, while the plate now
             // matches none. Both fields must be emptied, or the receiving would be saved with the
             // wrong vehicle. The lack of a driver must not be reported first.
             f("Placa").setValue(QStringLiteral("ABC 1D23"));
             f("EQUIPAMENTO_CODIGO").setValue(900);
             f("CARIMBO_RECEPCAO").setValue(QStringLiteral("CR-0042"));
             f("CODIGO_MOTORISTA").clear();
         },
         QStringLiteral("Atenção! Veículo não Localizado com a Placa Informada: ABC 1D23 - MS"), QVariant()},
        {"plate compared as stored", [this] { f("Placa").setValue(QStringLiteral("HQK4B21")); },
         QStringLiteral("Atenção! Veículo não Localizado com a Placa Informada: HQK4B21 - MS"), QVariant()},
        {"vehicle without stamp, no driver, inactive",
         [this] {
             // Three failures at once, of which the stamp is checked first. The vehicle itself was
             // found, so its code 900 is still put in the receiving.
             exec(QStringLiteral(
                 "UPDATE zelta_fro.equipamento SET carimbo_recepcao = NULL, ativo_inativo = 'I'"));
             f("CODIGO_MOTORISTA").clear();
         },
         QStringLiteral(
             "Atenção! Veículo não Possui Carimbo Recepção Informado! Verifique o Veículo: HQK 4B21 - MS"),
         900.0},
        {"no driver, inactive vehicle",
         [this] {
             // The driver is checked before the vehicle's status, so the message is about the
             // driver.
             exec(QStringLiteral("UPDATE zelta_fro.equipamento SET ativo_inativo = 'I'"));
             f("CODIGO_MOTORISTA").clear();
         },
         QStringLiteral("Atenção! Motorista não Informado!"), 900.0},
        {"unknown driver code", [this] { f("CODIGO_MOTORISTA").setValue(999); },
         QStringLiteral("Atenção! Motorista não Informado!"), 900.0},
        {"inactive vehicle",
         [this] { exec(QStringLiteral("UPDATE zelta_fro.equipamento SET ativo_inativo = 'I'")); },
         QStringLiteral("Atenção! Veículo encontra-se Inativo no sistema. Verifique!"), 900.0},
    };
    // Each case runs twice with the same data. Where the plant asks for the vehicle the save is
    // refused, otherwise it goes through without any message.
    for (int informar : {1, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (informar ? " (vehicle required)" : " (vehicle not required)"));
            parametros(0, informar);
            abrirDetalhe();
            recebimentoValido();
            c.setUp();
            msgs().shown.clear();
            if (informar) {
                EXPECT_THROW(grava(), Abort);
                ASSERT_EQ(msgs().shown.size(), 1);
                EXPECT_EQ(msgs().shown.at(0).kind, Messages::Kind::Warning);
                EXPECT_EQ(msgs().shown.at(0).caption, QStringLiteral("Atenção"));
                EXPECT_EQ(msgs().shown.at(0).text, c.text);
                EXPECT_EQ(count("zelta_pec.recebimento_gado"), 0);
                EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("/"));
            } else {
                EXPECT_NO_THROW(grava());
                EXPECT_TRUE(msgs().shown.isEmpty());
                EXPECT_EQ(count("zelta_pec.recebimento_gado"), 1);
                // A vehicle that was found is recorded even where it is not required. The expected
                // 900 is read from the database too, so that both values have the type which the
                // driver gives to such a number.
                EXPECT_EQ(scalar(QStringLiteral("SELECT equipamento_codigo FROM zelta_pec.recebimento_gado")),
                          c.equipamento.isNull() ? QVariant()
                                                 : scalar(QStringLiteral("SELECT 900.0 FROM dual")));
            }
            // Applies to the cases with plate and state filled in but no matching vehicle: code
            // and stamp must be empty whether the save was refused or not. Cases without plate or
            // state are left out.
            if (c.equipamento.isNull() && !f("Placa").isNull() && !f("UF Placa").isNull()) {
                EXPECT_TRUE(f("EQUIPAMENTO_CODIGO").isNull());
                EXPECT_TRUE(f("CARIMBO_RECEPCAO").isNull());
            }
            // After a refusal the row is still being inserted and has to be given up; after a save
            // there is nothing to cancel.
            if (r().editing())
                r().cancel();
            detalhe->Q_Pesagem->cancelUpdates();
            entrada.reset();
            detalhe.reset();
            // The runs without the vehicle requirement did write rows. They are removed here,
            // because the later cases count from an empty table.
            for (const char* table : {"zelta_pec.recebimento_gado", "zelta_pec.pesagem_gado"})
                exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            // A successful save recorded 30/300 in the order. Left there, it would fail the "/"
            // check of the next refusal and change the defaults of the next receiving.
            exec(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_propriedade_rural_receb = NULL, "
                                "id_entidade_proprietario_receb = NULL"));
            exec(QStringLiteral(
                "UPDATE zelta_fro.equipamento SET carimbo_recepcao = 'CR-0042', ativo_inativo = 'A'"));
        }
    }
}

// --- saves that pass -------------------------------------------------------------------------

TEST_P(RegrasRecebimentoTest, AReceivingThatPassesEveryCheckIsWrittenWithItsWeighingOnce) {
    // Weighing inside the receiving and vehicle required, the combination with the most work in
    // one save.
    parametros(0, 1);
    abrirDetalhe();
    recebimentoValido();
    // Both numbers were drawn when the row was created. They are kept to show that the refused
    // save in between does not lead to new ones.
    const double numero = f("Número Recebimento").asFloat();
    const double pesagem = f("Código Pesagem Gado").asFloat();
    // A refused save first (the arrival too late), then the clerk corrects it.
    f("Chegada").setValue(at(abate.addDays(31), 8, 0));
    EXPECT_THROW(grava(), Abort);
    // The refusal must leave neither a weighing nor a supplier in the order; the single weighing
    // found at the end then comes from the second save.
    EXPECT_EQ(count("zelta_pec.pesagem_gado"), 0);
    EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("/"));
    f("Chegada").setValue(at(abate, 6, 30));
    f("Placa").setValue(QStringLiteral("HQK 4B21"));
    // Changed after the refused save, so that the weighing's note tells which version was copied
    // to it.
    f("Observação").setValue(QStringLiteral("Carga corrigida"));
    msgs().shown.clear();
    ASSERT_NO_THROW(grava());
    EXPECT_TRUE(msgs().shown.isEmpty());
    EXPECT_EQ(r().state(), Dataset::State::Browse);

    EXPECT_EQ(count("zelta_pec.recebimento_gado"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_recebimento_gado FROM zelta_pec.recebimento_gado")).toDouble(),
              numero);
    // The receiving refers to its weighing by the number drawn at the start, the same one that the
    // weighing row is saved under.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_pesagem_gado FROM zelta_pec.recebimento_gado")).toDouble(),
              pesagem);
    // The test sets only plate and state; the code comes from the vehicle check during the save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT equipamento_codigo FROM zelta_pec.recebimento_gado")).toDouble(),
              900);
    // One weighing, with what the receiving says of the truck.
    ASSERT_EQ(count("zelta_pec.pesagem_gado"), 1);
    // The weighing was appended before plate, driver and note were filled in, and the test does
    // not write them to it. Finding them here, with the corrected note, shows that the save copies
    // them from the receiving.
    Query w(db());
    w.sql(QStringLiteral(
              "SELECT id_pesagem_gado, placa_caminhao, uf_placa, km_rodado, motorista, observacao FROM "
              "zelta_pec.pesagem_gado"))
        .exec();
    ASSERT_TRUE(w.next());
    EXPECT_EQ(w.value(0).toDouble(), pesagem);
    EXPECT_EQ(w.value(1).toString(), QStringLiteral("HQK 4B21"));
    EXPECT_EQ(w.value(2).toString(), QStringLiteral("MS"));
    EXPECT_EQ(w.value(3).toDouble(), 120.5);
    EXPECT_EQ(w.value(4).toString(), QStringLiteral("João Motorista"));
    EXPECT_EQ(w.value(5).toString(), QStringLiteral("Carga corrigida"));
    // The city of the property; the order records the actual supplier.
    EXPECT_EQ(f("Cidade").asString(), QStringLiteral("Dourados"));
    // Property 30 and farmer 300, written to the order because the receiving is marked as having a
    // different supplier. The city comes from the postal code of that same property.
    EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("30/300"));

    // Saving the receiving again changes it and writes no second weighing.
    r().edit();
    // This time the row already exists, and the weighing with it. The save has to update the
    // receiving and leave the number of weighings at 1.
    f("Observação").setValue(QStringLiteral("Carga conferida"));
    ASSERT_NO_THROW(grava());
    EXPECT_EQ(r().state(), Dataset::State::Browse);
    EXPECT_EQ(count("zelta_pec.recebimento_gado"), 1);
    EXPECT_EQ(count("zelta_pec.pesagem_gado"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT observacao FROM zelta_pec.recebimento_gado")).toString(),
              QStringLiteral("Carga conferida"));
}

TEST_P(RegrasRecebimentoTest, EdgesThatPass) {
    // Each case has a change made before the save and a check made after it. A case whose check is
    // empty only has to be saved without any message.
    const struct {
        const char* name;
        int pesagemRecebimento, informar;
        std::function<void()> setUp;
        std::function<void()> check;
    } cases[] = {
        {"loading and arrival exactly 30 days from the emission", 0, 1,
         [this] {
             // The limits themselves are allowed: 8 February 00:00 and 9 April 00:00 for an
             // emission on 10 March. One minute further on either side is refused in the test
             // above.
             f("Data Embarque").setValue(at(abate.addDays(-30), 0, 0));
             f("Chegada").setValue(at(abate.addDays(30), 0, 0));
         },
         [] {
         }},
        {"a block lifted later", 0, 1,
         [this] {
             // The block of February is followed by a release in March. Only the latest row
             // counts, so the property is free.
             exec(QStringLiteral(
                 "INSERT INTO zelta_pec.historico_bloqueio_propriedade (id_historico_bloqueio, "
                 "id_propriedade_rural, data, tipo, motivo) VALUES (1, 30, '2026-02-01 08:00:00', "
                 "'B', 'Sem GTA'), (2, 30, '2026-03-01 08:00:00', 'D', 'Regularizada')"));
         },
         [] {
         }},
        {"the order's own supplier without plate when the plant does not ask for the vehicle", 0, 0,
         [this] {
             // With the flag at 0, farmer, property and owner go back to the order's own. Plate
             // and state can be empty because this case does not require the vehicle.
             f("PECUARISTA_PRINCIPAL").setValue(0);
             f("Código Pecuarista").setValue(100);
             f("Código Propriedade Rural").setValue(10);
             f("ID_ENTIDADE_PROPRIETARIO").setValue(100);
             f("Placa").clear();
             f("UF Placa").clear();
         },
         [this] {
             // The order's supplier columns are written only for a different supplier, so they
             // stay empty here. The city is that of property 10.
             EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("/"));
             EXPECT_EQ(f("Cidade").asString(), QStringLiteral("Campo Grande"));
         }},
        {"a carrier without entity is dropped", 0, 1, [this] { f("Transportadora").setValue(8); },
         [this] {
             // Carrier 8 has no entity. The save neither refuses it nor keeps it: the field is
             // emptied and the column is stored as null.
             EXPECT_TRUE(f("Transportadora").isNull());
             EXPECT_TRUE(
                 scalar(QStringLiteral("SELECT sequencial_transportadora FROM zelta_pec.recebimento_gado"))
                     .isNull());
         }},
        {"an unknown driver code is dropped when the vehicle is not required", 0, 0,
         [this] { f("CODIGO_MOTORISTA").setValue(999); },
         [this] {
             // The same code 999 is refused as a missing driver where the vehicle is required.
             // Here it is just removed.
             EXPECT_TRUE(f("CODIGO_MOTORISTA").isNull());
         }},
        {"travel time of a separate weighing", 1, 1,
         [this] {
             // Loading on 8 March at 20:00 and arrival on 10 March at 08:07 are 36 hours and 7
             // minutes apart. The hours run on past 24, giving "36:07".
             exec(QStringLiteral("INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, "
                                 "data_embarque, data_chegada) VALUES (77, 1, '2026-03-08 20:00:00', "
                                 "'2026-03-10 08:07:00')"));
             f("Código Pesagem Gado").setValue(77);
             // A typed value that differs from the calculated one, to show that the times of the
             // weighing replace it.
             f("TEMPO_VIAGEM").setValue(QStringLiteral("05:00"));
         },
         [this] {
             EXPECT_EQ(
                 scalar(QStringLiteral("SELECT tempo_viagem FROM zelta_pec.recebimento_gado")).toString(),
                 QStringLiteral("36:07"));
         }},
        {"a separate weighing without its times keeps the travel time typed", 1, 1,
         [this] {
             // This weighing has a loading time but no arrival, so no duration can be calculated
             // and the "05:00" typed by the user has to remain.
             exec(QStringLiteral("INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, "
                                 "data_embarque) VALUES (78, 1, '2026-03-09 08:00:00')"));
             f("Código Pesagem Gado").setValue(78);
             f("TEMPO_VIAGEM").setValue(QStringLiteral("05:00"));
         },
         [this] {
             EXPECT_EQ(
                 scalar(QStringLiteral("SELECT tempo_viagem FROM zelta_pec.recebimento_gado")).toString(),
                 QStringLiteral("05:00"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameters come first because opening the detail reads them, and the change of the
        // case comes last so that it alters a receiving that is otherwise complete.
        parametros(c.pesagemRecebimento, c.informar);
        abrirDetalhe();
        recebimentoValido();
        c.setUp();
        msgs().shown.clear();
        EXPECT_NO_THROW(grava());
        // Reports each unexpected message with its own text, which says more on a failure than a
        // wrong count would.
        for (const auto& shown : msgs().shown)
            ADD_FAILURE() << shown.text.toStdString();
        EXPECT_EQ(count("zelta_pec.recebimento_gado"), 1);
        // Runs while the detail is still open and the rows are still stored, since the checks read
        // from both.
        c.check();
        entrada.reset();
        detalhe.reset();
        // Unlike the refusals, these cases do write, so the receivings and weighings go along with
        // the history of blocks.
        for (const char* table : {"zelta_pec.recebimento_gado", "zelta_pec.pesagem_gado",
                                  "zelta_pec.historico_bloqueio_propriedade"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Cases with the different supplier leave 30/300 in the order, and the one with the
        // order's own supplier expects to find "/".
        exec(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET id_propriedade_rural_receb = NULL, "
                            "id_entidade_proprietario_receb = NULL"));
    }
}

TEST_P(RegrasRecebimentoTest, TheOrdersSupplierWithinOneShowingAndAfterTheListReadsItAgain) {
    // Separate weighings and no vehicle requirement, so that the saves are concerned with little
    // more than the supplier.
    parametros(1, 0);
    abrirDetalhe();
    recebimentoValido();
    ASSERT_NO_THROW(grava());
    EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("30/300"));
    // Within the same showing the list's row still has no recorded supplier: a second
    // different-supplier receiving writes the order's columns again.
    recebimentoValido();
    // Property 31 belongs to farmer 300 as well, so the receiving stays valid and only the first
    // half of the recorded supplier changes, from "30/300" to "31/300".
    f("Código Propriedade Rural").setValue(31);
    ASSERT_NO_THROW(grava());
    EXPECT_EQ(fornecedorDaOrdem(), QStringLiteral("31/300"));
    // Once the list has read the order again, a new receiving starts with that supplier.
    ordens->refresh();
    // The defaults come from the list's row, which has just been read again. Before that refresh a
    // new receiving would still have started with the order's own farmer.
    r().append();
    EXPECT_EQ(f("Código Propriedade Rural").asFloat(), 31);
    EXPECT_EQ(f("Propriedade Rural").asString(), QStringLiteral("Fazenda Recanto"));
    EXPECT_EQ(f("Código Pecuarista").asFloat(), 300);
    EXPECT_EQ(f("Pecuarista").asString(), QStringLiteral("Maria Souza"));
    // The flag is set by itself once the row carries a recorded supplier.
    EXPECT_EQ(f("PECUARISTA_PRINCIPAL").asFloat(), 1);
    r().cancel();
}

TEST_P(RegrasRecebimentoTest, NothingMovesWithoutAnEntry) {
    parametros(0, 0);
    abrirDetalhe();
    // Hidden before the rules run, which leaves them no visible window whose edits they could
    // focus.
    entrada->hide();
    recebimentoValido();
    // Back to the order's own supplier, so that the cleared emission date is the one thing to be
    // refused.
    f("PECUARISTA_PRINCIPAL").setValue(0);
    f("Código Pecuarista").setValue(100);
    f("Código Propriedade Rural").setValue(10);
    f("ID_ENTIDADE_PROPRIETARIO").setValue(100);
    f("Data Emissão").clear();
    // The rules are called directly and not through the entry's save, as the point is what they do
    // when no entry is on screen. They must still refuse and show their message.
    EXPECT_THROW(detalhe->Q_RecebimentoBeforePost(), Abort);
    ASSERT_EQ(msgs().shown.size(), 1);
    EXPECT_EQ(msgs().shown.at(0).text,
              QStringLiteral("Operação não permitida! Data de Emissão Inválida, Verifique!"));
    // The refusal of an empty emission date normally moves the focus to its edit. Here no edit may
    // have received it.
    EXPECT_EQ(entrada->focused(), QString());
    r().cancel();
}

// The rules' statements stay prepared between saves but are not left mid-result: on SQLite a
// statement left so keeps the connection's transaction open after its next write, and no
// other connection (the integration log's, another program's) could write.
TEST_P(RegrasRecebimentoTest, AfterTheChecksAnotherConnectionCanWrite) {
    // The vehicle is required, so that the statements of the vehicle check run during the saves as
    // well.
    parametros(0, 1);
    abrirDetalhe();
    // The library's connection writes on its own first (as a sequence number does): its
    // transaction ends at once only when none of its statements is left mid-result.
    const auto outraConexaoGrava = [&] {
        // Sets a column to its own value: the data stays the same, but the connection still has to
        // make a real write and end its transaction.
        Query().sql(QStringLiteral("UPDATE zelta_fis.empresa SET razao_social = razao_social")).exec();
        // A second named connection to the same database plays the part of another program.
        QSqlDatabase outra = erp::open(QStringLiteral("outra_estacao"), database().location());
        bool gravou = false;
        {
            // The block ends the query before its connection is closed and removed. Qt expects no
            // query or database object to be using a connection when removeDatabase() is called,
            // which is also why the handle is reset below.
            QSqlQuery q(outra);
            gravou = q.exec(QStringLiteral("UPDATE zelta_fis.empresa SET razao_social = razao_social"));
        }
        outra.close();
        outra = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
        return gravou;
    };
    recebimentoValido();
    // One day beyond the limit, so the save stops halfway through the checks, after some of their
    // statements have already run.
    f("Chegada").setValue(at(abate.addDays(31), 8, 0));
    EXPECT_THROW(grava(), Abort);
    EXPECT_TRUE(outraConexaoGrava()) << "after a refused save";
    f("Chegada").setValue(at(abate, 6, 30));
    ASSERT_NO_THROW(grava());
    EXPECT_TRUE(outraConexaoGrava()) << "after a save";
    // The vehicle check puts its findings in the receiving's fields, so the record has to be in
    // edit when it is called by itself.
    r().edit();
    EXPECT_TRUE(detalhe->ValidarVeiculo(r()));
    EXPECT_TRUE(outraConexaoGrava()) << "after the vehicle check";
    r().cancel();
}

} // namespace

// Supplies the parameters that googletest needs to run the TEST_P bodies of this fixture.
ZELTA_DB_TEST_SUITE(RegrasRecebimentoTest);
