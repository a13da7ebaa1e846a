// The ERP's routines answer the same on SQLite and PostgreSQL: every case of the tables
// below runs on both engines against the same small fixture.
#include "DbTest.h"

#include "core/Errors.h"
#include "core/Query.h"

#include <QSqlError>
#include <QSqlQuery>

using zelta::Query;
using zelta::test::DbTest;

namespace {

// A company with its parameters, two species, a farmer with a property and its
// distances, an order for 20 oxen and 10 cows with one receiving of 5 oxen and two
// slaughter lots.
const char* const kFixture[] = {
    "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, uf) VALUES (1, 'Frigorífico Um', 'MS')",
    "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra) VALUES (1, 0)",
    "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')",
    "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (2, 'Vaca', 'F')",
    "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (10, 10, 'José da Silva')",
    "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao) "
    "VALUES (100, 10, 'Fazenda Boa Vista')",
    "INSERT INTO zelta_pec.propriedade_rural_distancia VALUES (100, 1, 'T', 35)",
    "INSERT INTO zelta_pec.propriedade_rural_distancia VALUES (100, 1, 'A', 120.5)",
    "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "data_compra, "
    "data_abate, situacao, id_entidade_proprietario, id_propriedade_rural) "
    "VALUES (1000, 1, 1, '2026-03-01', '2026-03-10', 'FE', 10, 100)",
    "INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, "
    "id_especie_gado, quantidade) VALUES (1, 1000, 1, 20)",
    "INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, "
    "id_especie_gado, quantidade) VALUES (2, 1000, 2, 10)",
    "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, data_emissao) "
    "VALUES (500, 1000, '2026-03-10')",
    "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
    "id_especie_gado, "
    "quantidade) VALUES (900, 500, 1, 5)",
    "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia) "
    "VALUES (1, 1000, '2026-03-10', 4)",
    "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia) "
    "VALUES (2, 1000, '2026-03-10', 3)",
};

} // namespace

// Fixture of the routine tests: SetUp loads the rows of kFixture through the connection from
// DbTest, and the tests then call SQL functions by SELECT. call() and scalar() read results, while
// failureOf() and worded() chain together to turn an engine's refusal into the sentence a user
// would read.
class RoutinesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised inside DbTest::SetUp only returns from that function, so without this
        // check the code below would go on and use a connection the test was not meant to have.
        if (IsSkipped())
            return;
        // PostgreSQL knows its session user from the login; SQLite has none, so the test names
        // one. It must happen before zelta_usuario() is asked below.
        if (!postgres())
            erp::setSessionUser(db(), QStringLiteral("clerk"));
        // Kept as the database reports it, so that rows inserted for the current user carry
        // exactly the spelling that the routines compare with.
        user = scalar(QStringLiteral("SELECT zelta_usuario() FROM dual")).toString();
        // The order of the array matters: companies, species and people come before the orders,
        // receivings and items that refer to them by id.
        for (const char* statement : kFixture)
            exec(QString::fromUtf8(statement));
    }

    // Runs one SELECT with named values and gives the first column of the first row. A query
    // without rows also gives a null QVariant, so the caller cannot tell it from an SQL null.
    QVariant call(const QString& sql, const QVariantMap& values = {}) {
        Query query(db());
        query.sql(sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            query.bind(it.key(), it.value());
        query.exec();
        return query.next() ? query.value(0) : QVariant();
    }

    // The engine's own text of a refused statement.
    QString failureOf(const QString& sql) {
        QSqlQuery query(db());
        // An accepted statement gives an empty text, which is how callers notice that the expected
        // refusal did not happen.
        if (query.exec(sql))
            return QString();
        // QSqlError::text() joins the database's message and the driver's own, so a driver phrase
        // may follow the routine's sentence. The wording routine has to cut it off.
        return query.lastError().text();
    }

    // Passes the text as a bound value, because engine messages contain quotes that would break a
    // statement built by joining strings.
    QString worded(const QString& text) {
        return call(QStringLiteral("SELECT zelta_pkg_erro_mensagem_erro(:t) FROM dual"),
                    {{QStringLiteral("t"), text}})
            .toString();
    }

    // Session user as zelta_usuario() gave it during SetUp. It is not refreshed if a test changes
    // the session user afterwards.
    QString user;
};

// Table of single-value calls that need nothing beyond the fixture. The type of the expected value
// picks the comparison: null, number within a tolerance, or text.
TEST_P(RoutinesTest, ScalarRoutinesGiveTheSameResults) {
    struct Case {
        const char* sql;
        QVariant expected; // null QVariant: SQL null
    };
    // zelta_horas turns days into hours with the minutes as two decimals: 0.1 day is 2.4 hours, or
    // 2 h 24 min, hence 2.24. From 08:00 back to 10:45 is minus 2 h 45 min, hence -2.45. Lots are
    // listed by sequencia and not by id, so lot 2 (sequencia 3) comes before lot 1 (sequencia 4).
    // An unknown situation code comes back unchanged, and a distance that is not registered counts
    // as 0.
    const Case cases[] = {
        {"SELECT zelta_so_numero('123.456.789-09') FROM dual", QStringLiteral("12345678909")},
        {"SELECT zelta_so_numero('sem dígitos') FROM dual", QVariant()},
        {"SELECT zelta_horas(1.5) FROM dual", 36.0},
        {"SELECT zelta_horas(0.1) FROM dual", 2.24},
        {"SELECT zelta_horas(zelta_diferenca_data_hora('2026-01-02 10:30:00', '2026-01-01 08:00:00')) FROM "
         "dual",
         26.30},
        {"SELECT zelta_horas(zelta_diferenca_data_hora('2026-01-01 08:00:00', '2026-01-01 10:45:00')) FROM "
         "dual",
         -2.45},
        {"SELECT zelta_pec_pkg_ordem_compra_gado_descricao_situacao('RE') FROM dual",
         QStringLiteral("Recebida")},
        {"SELECT zelta_pec_pkg_ordem_compra_gado_descricao_situacao('AP') FROM dual",
         QStringLiteral("Aprovada")},
        {"SELECT zelta_pec_pkg_ordem_compra_gado_descricao_situacao('XY') FROM dual", QStringLiteral("XY")},
        {"SELECT zelta_pec_distancia_propriedade_rural(100, 1, 'T') FROM dual", 35.0},
        {"SELECT zelta_pec_distancia_propriedade_rural(100, 1, 'a') FROM dual", 120.5},
        {"SELECT zelta_pec_distancia_propriedade_rural(100, 2, 'T') FROM dual", 0.0},
        {"SELECT zelta_pec_pkg_ordem_compra_gado_lotes(1000) FROM dual", QStringLiteral("3, 4")},
        {"SELECT zelta_pec_pkg_ordem_compra_gado_lotes(999) FROM dual", QVariant()},
        {"SELECT zelta_permissao_empresa(1) FROM dual", 1.0},
        {"SELECT zelta_pkg_zelta_get_no_insert() FROM dual", 0.0},
        {"SELECT zelta_pkg_erro_mensagem_erro('Texto já pronto para o usuário.') FROM dual",
         QStringLiteral("Texto já pronto para o usuário.")},
        {"SELECT zelta_pkg_erro_mensagem_erro('Ordem de compra 7 não encontrada! Unable to fetch row') FROM "
         "dual",
         QStringLiteral("Ordem de compra 7 não encontrada!")},
        {"SELECT zelta_pkg_erro_mensagem_erro(NULL) FROM dual", QVariant()},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QVariant value = call(sql);
        if (c.expected.isNull()) {
            EXPECT_TRUE(value.isNull()) << sql.toStdString() << " gave " << value.toString().toStdString();
        } else if (c.expected.metaType().id() == QMetaType::Double) {
            // Numbers are compared as doubles because the engines may hand them over in different
            // types, and values such as 26.30 have no exact binary form. Only expected values
            // written as double literals get here; a plain 36 would be compared as text.
            EXPECT_NEAR(value.toDouble(), c.expected.toDouble(), 1e-9) << sql.toStdString();
        } else {
            EXPECT_EQ(value.toString(), c.expected.toString()) << sql.toStdString();
        }
    }
}

// Takes real refusals from the running engine and checks that the wording routine makes the same
// sentence from either engine's message: duplicate key, missing value, check, length and both
// directions of a foreign key.
TEST_P(RoutinesTest, ErrorWordingNamesTableAndColumnOfEachEnginesRefusals) {
    struct Case {
        const char* statement;
        const char* sentence;
    };
    // Each statement breaks one rule. New species use id 9, which is free, so the key is not what
    // gets refused; the long description has 61 characters against a limit of 60; receiving 500 is
    // still used by item 900, so its deletion must fail.
    const Case cases[] = {
        {"INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Novilho', 'M')",
         "Já existe um registro na tabela especie_gado com o mesmo valor em id_especie_gado."},
        {"INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (9, NULL, 'M')",
         "O campo descricao da tabela especie_gado deve ser informado."},
        {"INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (9, 'Novilho', 'X')",
         "O valor informado no campo sexo da tabela especie_gado não é permitido."},
        {"INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (9, "
         "'1234567890123456789012345678901234567890123456789012345678901', 'M')",
         "O texto informado no campo descricao da tabela especie_gado ultrapassa o tamanho máximo de 60 "
         "caracteres."},
        {"INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
         "id_especie_gado, quantidade) VALUES (901, 9999, 1, 3)",
         "O valor informado no campo id_recebimento_gado da tabela item_recebimento_gado não existe na "
         "tabela "
         "recebimento_gado."},
        {"DELETE FROM zelta_pec.recebimento_gado WHERE id_recebimento_gado = 500",
         "O registro da tabela recebimento_gado não pode ser excluído ou alterado porque está sendo usado na "
         "tabela "
         "item_recebimento_gado."},
        {"UPDATE zelta_pec.item_recebimento_gado SET id_especie_gado = 77 WHERE id_item_recebimento_gado = "
         "900",
         "O valor informado no campo id_especie_gado da tabela item_recebimento_gado não existe na tabela "
         "especie_gado."},
    };
    for (const Case& c : cases) {
        const QString failure = failureOf(QString::fromUtf8(c.statement));
        // Stops the whole test, because an accepted statement would have changed the fixture: a
        // stored species 9, for example, would make the next insert of id 9 fail as a duplicate.
        ASSERT_FALSE(failure.isEmpty()) << "accepted: " << c.statement;
        EXPECT_EQ(worded(failure).toStdString(), c.sentence) << failure.toStdString();
    }
}

// Checks that rights and company limits are looked up by the session user. The fixture has no rows
// for the user in either table, so the scalar cases see the defaults: nothing forbidden and
// company 1 allowed.
TEST_P(RoutinesTest, RightsAndCompaniesFollowTheSessionUser) {
    exec(QStringLiteral("INSERT INTO zelta.usuario_direito (usuario, no_insert, no_update, no_delete) "
                        "VALUES ('%1', 1, 0, 1)")
             .arg(user));
    // The three flags are 1, 0, 1, so a routine that reads the neighbouring column would show up
    // at no_update.
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_pkg_zelta_get_no_insert() FROM dual")).toDouble(), 1.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_pkg_zelta_get_no_update() FROM dual")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_pkg_zelta_get_no_delete() FROM dual")).toDouble(), 1.0);

    // Once limited to company 2, the user may no longer work for company 1.
    exec(QStringLiteral("INSERT INTO zelta.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 2)")
             .arg(user));
    // The row for company 2 turns the open default into a list: a company that is not on it is now
    // refused.
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_permissao_empresa(1) FROM dual")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_permissao_empresa(2) FROM dual")).toDouble(), 1.0);
    // Another user's limits do not count.
    exec(QStringLiteral("INSERT INTO zelta.usuario_direito (usuario, no_insert, no_update, no_delete) "
                        "VALUES ('OUTRO', 0, 1, 0)"));
    // The row of OUTRO has no_update 1 while the user's own has 0, so a lookup that ignored the
    // user could return 1 here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_pkg_zelta_get_no_update() FROM dual")).toDouble(), 0.0);
}

TEST_P(RoutinesTest, SessionUserIsTheLoginInUpperCase) {
    if (postgres()) {
        // On PostgreSQL the login depends on the server the test runs against, so the expected
        // name is asked from the engine and not written out.
        EXPECT_EQ(user, scalar(QStringLiteral("SELECT upper(session_user) FROM dual")).toString());
    } else {
        EXPECT_EQ(user, QStringLiteral("CLERK"));
        // Surrounding blanks are dropped as well as the case raised. The new name must also show
        // in the next query on the same connection, so the earlier CLERK may not be kept.
        erp::setSessionUser(db(), QStringLiteral(" maria "));
        EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_usuario() FROM dual")).toString(),
                  QStringLiteral("MARIA"));
    }
    scalar(QStringLiteral("SELECT zelta_set_nls_parameters() FROM dual")); // accepted on both
}

// Walks one order through closing, a refused second closing, reopening, a refused second
// reopening, and a reopening blocked by its settlement. The steps build on each other's state and
// cannot be reordered.
TEST_P(RoutinesTest, ClosingAndReopeningAnOrdersReceiving) {
    const QString close = QStringLiteral(
        "SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(1000, 'F') FROM dual");
    // The lower-case letter is deliberate: the operation code must be accepted in either case.
    const QString reopen = QStringLiteral(
        "SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(1000, 'r') FROM dual");
    // A second receiving of the same order, without items. Closing works on the order, so both 500
    // and 501 must be stamped, which is the 2 expected below.
    exec(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                        "data_emissao) VALUES (501, 1000, '2026-03-10')"));
    scalar(close);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado WHERE id_ordem_compra_gado = "
                              "1000 AND data_fechamento IS NOT NULL AND usuario_fechamento = '%1'")
                   .arg(user))
            .toInt(),
        2);
    // Closing also moves the order itself from 'FE' to 'RE'.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = "
                              "1000"))
            .toString(),
        QStringLiteral("RE"));
    EXPECT_EQ(worded(failureOf(close)),
              QStringLiteral("O recebimento da ordem de compra 1000 já está fechado!"));

    scalar(reopen);
    // The OR finds a receiving that was only half reopened, with the date cleared but the user
    // left, or the reverse.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado WHERE data_fechamento IS NOT "
                              "NULL OR usuario_fechamento IS NOT NULL"))
            .toInt(),
        0);
    // The company closes orders without approval, so the order is back to 'FE'.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT situacao FROM zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = "
                              "1000"))
            .toString(),
        QStringLiteral("FE"));
    EXPECT_EQ(worded(failureOf(reopen)),
              QStringLiteral("O recebimento da ordem de compra 1000 não está fechado!"));

    // A closed settlement keeps the receiving closed.
    scalar(close);
    // The settlement is closed and not cancelled.
    exec(
        QStringLiteral("INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
                       "VALUES (1, 1000, 1, 0)"));
    EXPECT_EQ(worded(failureOf(reopen)),
              QStringLiteral(
                  "O acerto da ordem de compra 1000 está encerrado; o recebimento não pode ser reaberto!"));
    // The refused reopening must leave no trace: neither receiving has lost its closing date.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.recebimento_gado WHERE data_fechamento IS "
                              "NULL"))
            .toInt(),
        0);
}

// Each request is wrong in one way only, so the message shows which check refused it.
TEST_P(RoutinesTest, ClosingRefusesWrongRequests) {
    // An order without any receiving; the fixture's order 1000 has one and could not reach this
    // refusal.
    exec(QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                        "id_linha_producao, data_compra, data_abate, situacao) "
                        "VALUES (1001, 1, 1, '2026-03-01', '2026-03-10', 'FE')"));
    // Order 4242 does not exist. The letter X is tried on order 1000, which could be closed, so
    // nothing but the letter is at fault.
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(1001, 'F') FROM dual",
         "A ordem de compra 1001 não possui recebimentos para fechar!"},
        {"SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(4242, 'F') FROM dual",
         "Ordem de compra 4242 não encontrada!"},
        {"SELECT zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(1000, 'X') FROM dual",
         "Operação inválida para o recebimento da ordem de compra: X. Use F (fechar) ou R (reabrir)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(worded(failureOf(QString::fromUtf8(c.sql))), QString::fromUtf8(c.message)) << c.sql;
}

// The automatic fill takes the ordered quantities, subtracts what other receivings of the order
// already brought, and writes the rest as items of the given receiving.
TEST_P(RoutinesTest, AutomaticItemsBringWhatIsStillToArrive) {
    exec(QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                        "data_emissao) VALUES (501, 1000, '2026-03-10')"));
    const QString fill = QStringLiteral(
        "SELECT zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico(1000, 501) FROM dual");
    scalar(fill);
    // Weighting each quantity by the square of its species id puts both species into one number.
    // Forgetting the 5 oxen already received would give 20 + 40 = 60.
    const QString items =
        QStringLiteral("SELECT sum(quantidade * id_especie_gado * id_especie_gado), count(*) FROM "
                       "zelta_pec.item_recebimento_gado WHERE id_recebimento_gado = 501");
    // 15 oxen (species 1) still to arrive and 10 cows (species 2): 15 + 40.
    EXPECT_EQ(scalar(items).toInt(), 55);
    scalar(fill); // a receiving with items is left alone
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.item_recebimento_gado WHERE "
                                    "id_recebimento_gado = 501"))
                  .toInt(),
              2);
    // No receiving 777 exists, and the routine reports it with the same sentence as a receiving
    // that is not the order's.
    EXPECT_EQ(
        worded(failureOf(QStringLiteral(
            "SELECT zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico(1000, 777) FROM dual"))),
        QStringLiteral("O recebimento 777 não pertence à ordem de compra 1000!"));
}

// The invoice items come from the receiving's animals, priced with the unit value of the matching
// species in the order.
TEST_P(RoutinesTest, AutomaticInvoiceItemsValueTheReceivedAnimalsAtTheOrdersPrice) {
    // Only the oxen get a price; the cows have not been received and must not reach the invoice.
    exec(QStringLiteral(
        "UPDATE zelta_pec.item_ordem_compra_gado SET valor_unitario = 3000.5 WHERE id_especie_gado = 1"));
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado, "
        "id_entidade) VALUES (70, 1000, 10)"));
    const QString fill = QStringLiteral("SELECT zelta_pec_inserir_itens_nota_automatico(500, 70) FROM dual");
    scalar(fill);
    Query items(db());
    items
        .sql(QStringLiteral(
            "SELECT id_especie_gado, quantidade, valor FROM zelta_pec.item_nota_fiscal_produtor "
            "WHERE id_nota_fiscal_produtor = 70"))
        .exec();
    // Must hold before the values are read, as there would be no current row otherwise.
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.value(0).toInt(), 1);
    EXPECT_EQ(items.value(1).toInt(), 5);
    // 5 oxen received at 3000.5 each make 15002.5; the 20 ordered would have given 60010.
    EXPECT_NEAR(items.value(2).toDouble(), 15002.5, 1e-9);
    EXPECT_FALSE(items.next());
    scalar(fill); // an invoice with items is left alone
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(), 1);
    // Neither receiving 0 nor invoice 71 exists, and the refusal names the invoice.
    EXPECT_EQ(
        worded(failureOf(QStringLiteral("SELECT zelta_pec_inserir_itens_nota_automatico(0, 71) FROM dual"))),
        QStringLiteral("Nota fiscal de produtor 71 não encontrada!"));
}

// Rows wait in a temporary table per user; one routine moves the current user's rows to the kept
// table and the other clears that table.
TEST_P(RoutinesTest, AccountingInconsistenciesAreKeptAndCleared) {
    exec(QStringLiteral(
             "INSERT INTO zelta_fis.inconsistencia_contabil_temp (usuario, codigo_empresa, data, chave, "
             "especie, documento, descricao_erro) VALUES ('%1', 1, '2026-03-10', 'K1', 'NFP', '123', "
             "'Conta contábil não informada')")
             .arg(user));
    exec(QStringLiteral(
        "INSERT INTO zelta_fis.inconsistencia_contabil_temp (usuario, codigo_empresa, data, chave, "
        "especie, documento, descricao_erro) VALUES ('OUTRO', 1, '2026-03-10', 'K2', 'NFP', '124', "
        "'Outro usuário')"));
    scalar(QStringLiteral("SELECT zelta_fis_pkg_inconsistencia_contabil_grava_inconsistencia() FROM dual"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT chave FROM zelta_fis.inconsistencia_contabilizacao")).toString(),
              QStringLiteral("K1"));
    // One row left of two shows a move limited to the user: a plain copy would leave 2, and moving
    // everybody's rows would leave 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_fis.inconsistencia_contabil_temp")).toInt(),
              1);
    scalar(QStringLiteral("SELECT zelta_fis_pkg_inconsistencia_contabil_zera_inconsistencia() FROM dual"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_fis.inconsistencia_contabilizacao")).toInt(),
              0);
}

// TEST_P only defines the tests; the suite has to be instantiated with its parameters for them to
// run.
ZELTA_DB_TEST_SUITE(RoutinesTest);
