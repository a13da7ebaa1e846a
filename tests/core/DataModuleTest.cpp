/*
 * Checks that the data module can open a connection of its own and prepare its session, and that
 * RegistroAlterado detects real changes in a dataset row. The first test builds host-style session
 * parameters from the fixture's database, opens a module for each company value and queries
 * through its connection. The second takes one dataset through closed, browse, edit, insert and
 * empty states in turn, so the order of its steps matters.
 */
#include "DbTest.h"

#include "framework/Dataset.h"
#include "framework/FormRoutines.h"
#include "core/DataModule.h"
#include "core/Query.h"

using namespace zelta;
using zelta::test::DbTest;

namespace {

class DataModuleTest : public DbTest {
protected:
    // The session parameters as the host leaves them for a connection of the module's own.
    QStringList parameters(const QString& company) {
        const erp::Location& where = database().location();
        const QString server = postgres() ? QStringLiteral("postgresql://:%1/%2?host=%3")
                                                .arg(where.pgPort)
                                                .arg(where.pgDatabase, where.pgHost)
                                          : where.sqliteFolder;
        QStringList lines{QStringLiteral("SERVER NAME=") + server,
                          QStringLiteral("USER NAME=") + where.pgUser};
        // A null company leaves the line out altogether, which is how the case without a default
        // company is made.
        if (!company.isNull())
            lines << QStringLiteral("DEFAULT COMPANY=") + company;
        return lines;
    }
};

TEST_P(DataModuleTest, OwnConnectionRunsTheAfterConnectStep) {
    const struct {
        QString company;
        double expected;
    } cases[] = {{QStringLiteral("2"), 2}, {QStringLiteral("x"), 1}, {QString(), 1}};
    // Company "2" must reach the session as 2; a text that is not a number and a missing line must
    // both end up as company 1.
    for (const auto& c : cases) {
        TDataModule_Library module;
        module.Params = parameters(c.company);
        module.open();
        ASSERT_TRUE(module.connected());
        // A different connection name shows that the module did not reuse the fixture's
        // connection.
        EXPECT_NE(module.Database1().connectionName(), db().connectionName());
        Query query(module.Database1());
        query.sql(QStringLiteral("SELECT zelta_pkg_zelta_get_empresa() FROM dual")).exec();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toDouble(), c.expected) << c.company.toStdString();
        // On PostgreSQL the session must also run as zelta_user once the module is open.
        if (postgres()) {
            Query role(module.Database1());
            role.sql(QStringLiteral("SELECT current_user FROM dual")).exec();
            ASSERT_TRUE(role.next());
            EXPECT_EQ(role.value(0).toString(), QStringLiteral("zelta_user"));
        }
        module.close();
        EXPECT_FALSE(module.connected());
    }
    // The adopted connection is untouched by the module's own.
    EXPECT_TRUE(db().isOpen());
}

TEST_P(DataModuleTest, RegistroAlteradoInEditAndInsert) {
    exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, fantasia) "
                        "VALUES (1, 1, 'Ana', NULL)"));
    Dataset entidades;
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&entidades)); // closed
    entidades.setSql(
        QStringLiteral("SELECT id_entidade, codigo_entidade, nome, fantasia FROM zelta_ven.entidade"));
    entidades.open();
    EXPECT_FALSE(RegistroAlterado(&entidades)); // browse
    entidades.edit();
    EXPECT_FALSE(RegistroAlterado(&entidades));
    // Writing the value the field already holds must not count as a change; only the next write,
    // null to "Aninha", does.
    entidades.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Ana"));
    EXPECT_FALSE(RegistroAlterado(&entidades)); // same text
    entidades.fieldByName(QStringLiteral("fantasia")).setValue(QStringLiteral("Aninha"));
    EXPECT_TRUE(RegistroAlterado(&entidades));
    // Dropping the edit first keeps its change from counting in the inserted row.
    entidades.cancel();
    entidades.append();
    EXPECT_FALSE(RegistroAlterado(&entidades)); // every field null
    entidades.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Bia"));
    EXPECT_TRUE(RegistroAlterado(&entidades));
    entidades.cancel();
    // A condition that is never true gives an open dataset without a current row.
    entidades.setSql(QStringLiteral("SELECT id_entidade FROM zelta_ven.entidade WHERE 1 = 0"));
    entidades.open();
    EXPECT_FALSE(RegistroAlterado(&entidades)); // empty
}

ZELTA_DB_TEST_SUITE(DataModuleTest);

} // namespace
