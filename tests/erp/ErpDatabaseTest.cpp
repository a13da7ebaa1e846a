#include "DbTest.h"
#include "SchemaTranslator.h"

#include "host/Errors.h"
#include "host/Query.h"

using zelta::Query;
using zelta::test::DbTest;

class ErpDatabaseTest : public DbTest {};

TEST_P(ErpDatabaseTest, FreshDatabaseHasTheCurrentSchemaVersion) {
    EXPECT_EQ(erp::schemaVersion(db()), erp::currentSchemaVersion());
    EXPECT_EQ(scalar(QStringLiteral("SELECT dummy FROM dual")).toString(), QStringLiteral("X"));
}

TEST_P(ErpDatabaseTest, SequencesGiveIncreasingValues) {
    const qlonglong first =
        scalar(QStringLiteral("SELECT nextval('zelta_ven.sq_entidade') FROM dual")).toLongLong();
    const qlonglong second =
        scalar(QStringLiteral("SELECT nextval('zelta_ven.sq_entidade') FROM dual")).toLongLong();
    EXPECT_EQ(second, first + 1);
}

TEST_P(ErpDatabaseTest, SessionCompanyFollowsSetEmpresa) {
    scalar(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(7) FROM dual"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT zelta_pkg_zelta_get_empresa() FROM dual")).toDouble(), 7.0);
}

TEST_P(ErpDatabaseTest, DatesComeBackAsDatesOnBothEngines) {
    Query query(db());
    query.sql(QStringLiteral("SELECT zelta_sysdate() AS agora FROM dual")).exec();
    ASSERT_TRUE(query.next());
    // An expression has no declared type on SQLite; the kind is given by the reader.
    const QVariant value = zelta::normalizeValue(query.raw().value(0), zelta::FieldKind::DateTime);
    EXPECT_EQ(value.metaType().id(), QMetaType::QDateTime);
    EXPECT_LE(qAbs(value.toDateTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(ErpDatabaseTest, TooLongTextIsRefusedOnBothEngines) {
    Query query(db());
    query.sql(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, nome, ativa) VALUES (1, :n, 1)"));
    query.bind(QStringLiteral("n"), QString(101, QLatin1Char('x')));
    EXPECT_THROW(query.exec(), zelta::DatabaseError);
}

TEST_P(ErpDatabaseTest, NewerDatabaseIsRefused) {
    exec(QStringLiteral("INSERT INTO erp_schema (version, applied) VALUES (9999, '2030-01-01 00:00:00')"));
    try {
        erp::createOrMigrate(db());
        FAIL() << "a newer database was accepted";
    } catch (const erp::DatabaseError& e) {
        EXPECT_NE(e.text().indexOf(QStringLiteral("newer")), -1) << e.what();
    }
}

ZELTA_DB_TEST_SUITE(ErpDatabaseTest);

TEST(SchemaTranslator, SqliteDropsCrossSchemaForeignKeysAndChecksLengths) {
    const QStringList out =
        erp::translateScript(QStringLiteral("CREATE TABLE zelta_pec.a (\n"
                                            "    id NUMERIC(15) NOT NULL,\n"
                                            "    nome VARCHAR(10),\n"
                                            "    id_b NUMERIC(15) REFERENCES zelta_pec.b (id),\n"
                                            "    id_c NUMERIC(15),\n"
                                            "    FOREIGN KEY (id_c) REFERENCES zelta_ven.c (id)\n"
                                            ");\n"),
                             erp::Engine::Sqlite);
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].contains(QStringLiteral("CHECK (length(nome) <= 10)")));
    EXPECT_TRUE(out[0].contains(QStringLiteral("REFERENCES b (id)")));
    EXPECT_FALSE(out[0].contains(QStringLiteral("zelta_ven")));
    EXPECT_TRUE(out[0].trimmed().endsWith(QStringLiteral("id_c NUMERIC(15)\n)")));
}

TEST(SchemaTranslator, IndexesAndSequencesPerEngine) {
    const QString script =
        QStringLiteral("CREATE INDEX ix_a ON zelta_pec.a (id, nome);\nCREATE SEQUENCE zelta_pec.sq_a;\n");
    const QStringList sqlite = erp::translateScript(script, erp::Engine::Sqlite);
    ASSERT_EQ(sqlite.size(), 2);
    EXPECT_EQ(sqlite[0], QStringLiteral("CREATE INDEX zelta_pec.ix_a ON a (id, nome)"));
    EXPECT_TRUE(sqlite[1].startsWith(QStringLiteral("INSERT INTO main.erp_sequence")));
    const QStringList pg = erp::translateScript(script, erp::Engine::Postgres);
    EXPECT_EQ(pg[0], QStringLiteral("CREATE INDEX ix_a ON zelta_pec.a (id, nome)"));
    EXPECT_EQ(pg[1], QStringLiteral("CREATE SEQUENCE zelta_pec.sq_a START WITH 1"));
}
