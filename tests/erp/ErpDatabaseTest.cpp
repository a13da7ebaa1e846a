/*
 * Checks the ERP schema through live databases and through the script translator's text. The
 * TEST_P cases use the database DbTest hands out and branch on postgres() where SQLite and
 * PostgreSQL differ. The upgrade test needs a schema older than that one, so it makes a second
 * database with EmptyDatabase and migrates it in two steps. The SchemaTranslator tests at the end
 * pass short scripts to translateScript() and compare strings, so they need no database.
 */
#include "DbTest.h"
#include "SchemaTranslator.h"

#include "core/Errors.h"
#include "core/Query.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using zelta::Query;
using zelta::test::DbTest;

// Adds nothing to DbTest, but GoogleTest names and instantiates TEST_P cases by fixture class, so
// this suite needs a type of its own.
class ErpDatabaseTest : public DbTest {};

TEST_P(ErpDatabaseTest, FreshDatabaseHasTheCurrentSchemaVersion) {
    // Holds only if the fixture has already brought its database to the newest version before the
    // test body runs.
    EXPECT_EQ(erp::schemaVersion(db()), erp::currentSchemaVersion());
    // Neither SQLite nor PostgreSQL has a dual table built in. The schema has to supply it,
    // because the one-value queries in these tests select from it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dummy FROM dual")).toString(), QStringLiteral("X"));
}

TEST_P(ErpDatabaseTest, SequencesGiveIncreasingValues) {
    // The sequence is named by a quoted string with its schema, in PostgreSQL's form; SQLite has
    // no nextval of its own, so the same text has to be made to work there.
    const qlonglong first =
        scalar(QStringLiteral("SELECT nextval('zelta_ven.sq_entidade') FROM dual")).toLongLong();
    const qlonglong second =
        scalar(QStringLiteral("SELECT nextval('zelta_ven.sq_entidade') FROM dual")).toLongLong();
    // Exactly one more, not just greater: a step other than 1, or numbers cached and skipped
    // between two calls, would fail here.
    EXPECT_EQ(second, first + 1);
}

TEST_P(ErpDatabaseTest, SessionCompanyFollowsSetEmpresa) {
    // Called for its side effect, so the result is dropped. The next query has to see the 7 it
    // left behind.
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
    // secsTo() is negative when the database's time lies before the test's, hence qAbs. Five
    // seconds cover the time between the two readings, while a UTC value taken for local time
    // would be off by far more, such as 10800 seconds at UTC-3.
    EXPECT_LE(qAbs(value.toDateTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(ErpDatabaseTest, WeighingDateDefaultsToTheServersLocalDay) {
    // The weighing below refers to order 1, so the order goes in first.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
        "id_linha_producao, data_compra, data_abate) VALUES (1, 1, 1, '2026-01-01', '2026-01-02')"));
    // The column data is left out on purpose, so that its default supplies the day.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado) VALUES (1, 1)"));
    // A default taken from UTC would give another day for some hours: at 22:00 in a UTC-3 zone,
    // UTC is already on the next date.
    EXPECT_EQ(scalar(QStringLiteral("SELECT data FROM zelta_pec.pesagem_gado")).toDate(),
              QDate::currentDate());
}

TEST_P(ErpDatabaseTest, TooLongTextIsRefusedOnBothEngines) {
    Query query(db());
    query.sql(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, nome, ativa) VALUES (1, :n, 1)"));
    // SQLite ignores the length in VARCHAR(n), so the refusal there has to come from a check
    // constraint like the ones the translator tests below expect. The value is bound, so its
    // length reaches the engine unchanged.
    query.bind(QStringLiteral("n"), QString(101, QLatin1Char('x')));
    EXPECT_THROW(query.exec(), zelta::DatabaseError);
}

TEST_P(ErpDatabaseTest, NewerDatabaseIsRefused) {
    // Adds a row beside those the migration wrote; 9999 stands for a version far above the one
    // this program knows.
    exec(QStringLiteral("INSERT INTO erp_schema (version, applied) VALUES (9999, '2030-01-01 00:00:00')"));
    try {
        erp::createOrMigrate(db());
        // FAIL() records the failure and returns from the test, so a missing exception is not
        // mistaken for the expected one.
        FAIL() << "a newer database was accepted";
    } catch (const erp::DatabaseError& e) {
        // indexOf() gives -1 when the word is absent. The error has to say why it refused, since
        // another database error would be caught here as well.
        EXPECT_NE(e.text().indexOf(QStringLiteral("newer")), -1) << e.what();
    }
}

namespace {

// An empty database of the test's engine beside the test's own, dropped at the end.
class EmptyDatabase {
public:
    // The location is taken by value, so pointing it at another folder or database leaves the
    // caller's copy alone. The process id in the name keeps test processes that run at the same
    // time apart.
    EmptyDatabase(QSqlDatabase& server, erp::Location location) : server_(server) {
        name_ = QStringLiteral("erp_empty_%1").arg(QCoreApplication::applicationPid());
        if (location.engine == erp::Engine::Sqlite) {
            location.sqliteFolder = folder_.path();
        } else {
            // A run that was killed may have left a database of this name, and CREATE DATABASE
            // would then fail.
            erp::exec(server_, QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
            erp::exec(server_, QStringLiteral("CREATE DATABASE ") + name_);
            location.pgDatabase = name_;
            postgres_ = true;
        }
        // name_ is the connection name on both engines, and on PostgreSQL the database name too.
        db_ = erp::open(name_, location);
    }
    // The order matters. Qt warns when a connection is removed while a QSqlDatabase still refers
    // to it, so db_ is closed and emptied first. PostgreSQL refuses to drop a database that has
    // open sessions, so DROP DATABASE comes last and goes through server_.
    ~EmptyDatabase() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        if (postgres_)
            erp::exec(server_, QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
    }
    QSqlDatabase& db() { return db_; }

private:
    // Held by reference and used again in the destructor, so the server connection must outlive
    // this object.
    QSqlDatabase& server_;
    // Deletes its folder when members are destroyed, which is after the destructor body has closed
    // the SQLite files in it.
    QTemporaryDir folder_;
    QString name_;
    bool postgres_ = false;
    QSqlDatabase db_;
};

// Gives the first column of the first row, or an invalid QVariant when there is no row, which
// toInt() turns into 0. It takes the connection as an argument because the upgrade test reads from
// a database other than the fixture's.
QVariant valueOf(QSqlDatabase& db, const QString& sql) {
    Query query(db);
    query.sql(sql).exec();
    return query.next() ? query.value(0) : QVariant();
}

} // namespace

TEST_P(ErpDatabaseTest, VersionOneDatabaseIsUpgradedKeepingItsRows) {
    EmptyDatabase empty(db(), database().location());
    QSqlDatabase& old = empty.db();
    // The second argument stops the migration at version 1, which gives the old database to
    // upgrade.
    erp::createOrMigrate(old, 1);
    ASSERT_EQ(erp::schemaVersion(old), 1);
    // Species 1 is used by the item inserted below, so the upgrade has a row to keep and the
    // DELETE near the end of the test has a reference that must stop it.
    erp::exec(old, QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) "
                                  "VALUES (1, 'Boi', 'M')"));
    erp::exec(old,
              QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                             "id_linha_producao, data_compra, data_abate) VALUES (7, 1, 1, '2026-01-01', "
                             "'2026-01-02')"));
    erp::exec(old, QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                                  "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (1, 7, 1, 30)"));
    // Takes one number before the upgrade. The next one taken afterwards must follow it directly,
    // which shows that the migration neither resets nor recreates the sequence.
    const qlonglong sequence =
        valueOf(old, QStringLiteral("SELECT nextval('zelta_pec.sq_ordem_compra_gado') FROM "
                                    "dual"))
            .toLongLong();

    erp::createOrMigrate(old);
    EXPECT_EQ(erp::schemaVersion(old), erp::currentSchemaVersion());
    // Without a version above 1 there would be nothing to upgrade, and the checks around this one
    // would prove little.
    EXPECT_GE(erp::currentSchemaVersion(), 2);
    EXPECT_EQ(valueOf(old, QStringLiteral("SELECT quantidade FROM zelta_pec.item_ordem_compra_gado")).toInt(),
              30);
    EXPECT_EQ(valueOf(old, QStringLiteral("SELECT nextval('zelta_pec.sq_ordem_compra_gado') FROM dual"))
                  .toLongLong(),
              sequence + 1);
    // In SQLite each attached database has its own sqlite_master, so the lookup has to name
    // zelta_pec; PostgreSQL lists the indexes of all schemas in pg_indexes.
    const QString index = postgres()
                              ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = "
                                               "'ix_item_ordem_compra_especie'")
                              : QStringLiteral("SELECT count(*) FROM zelta_pec.sqlite_master WHERE name = "
                                               "'ix_item_ordem_compra_especie'");
    EXPECT_EQ(valueOf(old, index).toInt(), 1);
    // The upgraded database still keeps its rules.
    EXPECT_THROW(erp::exec(old, QStringLiteral("DELETE FROM zelta_pec.especie_gado")), erp::DatabaseError);
    // A second run finds nothing to do.
    erp::createOrMigrate(old);
    // erp_schema holds one row per applied version: at version 2 there are two rows, and a
    // repeated migration that recorded itself again would make three.
    EXPECT_EQ(valueOf(old, QStringLiteral("SELECT count(*) FROM erp_schema")).toInt(),
              erp::currentSchemaVersion());
}

TEST_P(ErpDatabaseTest, UsersLogInWithTheirPasswordOnly) {
    // PostgreSQL roles belong to the whole server and not to one database, so the process id keeps
    // this login apart from those of other test processes.
    const QString login = QStringLiteral("erp_user_%1").arg(QCoreApplication::applicationPid());
    erp::createUser(db(), login, QStringLiteral("Boi-Gordo 2026"));
    EXPECT_TRUE(erp::checkPassword(db(), login, QStringLiteral("Boi-Gordo 2026")));
    // A login with a semicolon and blanks in it has to be refused with an exception, not turned
    // into a user.
    EXPECT_THROW(erp::createUser(db(), QStringLiteral("x; DROP TABLE dual"), QStringLiteral("p")),
                 erp::DatabaseError);
    if (postgres()) {
        // The test server trusts every login, so a wrong password cannot be refused here;
        // what the server keeps is checked instead.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1' AND rolcanlogin")
                             .arg(login))
                      .toInt(),
                  1);
        // The stored value must start with the SCRAM marker, so the server holds a hash and not
        // the plain password. PostgreSQL lets only superusers read pg_authid by default.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM pg_authid WHERE rolname = '%1' AND rolpassword LIKE "
                                  "'SCRAM-SHA-256$%'")
                       .arg(login))
                .toInt(),
            1);
        // zelta_user is a group role: it cannot log in itself, and the new login has to be a
        // member of it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = 'zelta_user' AND NOT "
                                        "rolcanlogin AND pg_has_role('%1', oid, 'MEMBER')")
                             .arg(login))
                      .toInt(),
                  1);
        // The role would outlive the test database, so it is dropped by hand. The checks after
        // this block read the table zelta.usuario, which is for SQLite, hence the return.
        exec(QStringLiteral("DROP ROLE %1").arg(login));
        return;
    }
    // Only the case of two letters differs, so the comparison has to be exact.
    EXPECT_FALSE(erp::checkPassword(db(), login, QStringLiteral("boi-gordo 2026")));
    // A correct password under a login that was never created gives false, not an exception.
    EXPECT_FALSE(erp::checkPassword(db(), QStringLiteral("ninguem"), QStringLiteral("Boi-Gordo 2026")));
    // The hash is salted: the same password twice gives two different hashes.
    erp::createUser(db(), QStringLiteral("outro"), QStringLiteral("Boi-Gordo 2026"));
    // Two users share one password, so without a salt the distinct count would be 1. The count
    // also relies on the table holding no other users.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT senha_hash) FROM zelta.usuario")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta.usuario WHERE senha_hash LIKE '%Boi-Gordo%'"))
                  .toInt(),
              0);
    // Changing the password replaces the old one.
    erp::createUser(db(), login, QStringLiteral("nova senha"));
    EXPECT_TRUE(erp::checkPassword(db(), login, QStringLiteral("nova senha")));
    EXPECT_FALSE(erp::checkPassword(db(), login, QStringLiteral("Boi-Gordo 2026")));
}

ZELTA_DB_TEST_SUITE(ErpDatabaseTest);

// The script has one foreign key inside zelta_pec (id_b) and one into zelta_ven (id_c). A SQLite
// trigger cannot reach a table in another attached database, so only id_b gets triggers there and
// the reference of id_c is left out. PostgreSQL keeps both.
TEST(SchemaTranslator, ChecksAreNamedAndForeignKeysBecomeTriggersOnSqlite) {
    const QString script = QStringLiteral("CREATE TABLE zelta_pec.a (\n"
                                          "    id NUMERIC(15) NOT NULL,\n"
                                          "    nome VARCHAR(10),\n"
                                          "    tipo VARCHAR(1) NOT NULL CHECK (tipo IN ('X', 'Y')),\n"
                                          "    id_b NUMERIC(15) REFERENCES zelta_pec.b (id),\n"
                                          "    id_c NUMERIC(15),\n"
                                          "    FOREIGN KEY (id_c) REFERENCES zelta_ven.c (id)\n"
                                          ");\n");
    const QStringList sqlite = erp::translateScript(script, erp::Engine::Sqlite);
    ASSERT_EQ(sqlite.size(), 5); // the table and the four triggers of id_b
    // The constraint name carries table, column and limit, here a.nome:10, so a failed check can
    // be traced to its column from the error text alone.
    EXPECT_TRUE(sqlite[0].contains(
        QStringLiteral("nome VARCHAR(10) CONSTRAINT \"a.nome:10\" CHECK (length(nome) <= 10)")))
        << sqlite[0].toStdString();
    EXPECT_TRUE(sqlite[0].contains(QStringLiteral("CONSTRAINT \"a.tipo\" CHECK (tipo IN ('X', 'Y'))")));
    EXPECT_FALSE(sqlite[0].contains(QStringLiteral("REFERENCES")));
    EXPECT_FALSE(sqlite[0].contains(QStringLiteral("zelta_ven")));
    // When the last clause is dropped, the comma before it has to go too, or the CREATE TABLE
    // would not parse.
    EXPECT_TRUE(sqlite[0].trimmed().endsWith(QStringLiteral("id_c NUMERIC(15)\n)")));
    // SQLite puts the schema on the trigger's name; the table after ON stands without one.
    EXPECT_TRUE(
        sqlite[1].startsWith(QStringLiteral("CREATE TRIGGER zelta_pec.fk_a_id_b_i BEFORE INSERT ON a ")));
    // This trigger sits on the referenced table b: deleting a row there could leave rows of a
    // without their parent.
    EXPECT_TRUE(sqlite[3].contains(QStringLiteral("BEFORE DELETE ON b ")));
    EXPECT_TRUE(
        sqlite[3].contains(QStringLiteral("FOREIGN KEY constraint failed: b is referenced by a.id_b")));

    // PostgreSQL enforces foreign keys itself, so one statement is enough. The length moves from
    // the type into the named check, which gives both engines the same constraint name.
    const QStringList pg = erp::translateScript(script, erp::Engine::Postgres);
    ASSERT_EQ(pg.size(), 1);
    EXPECT_TRUE(
        pg[0].contains(QStringLiteral("nome VARCHAR CONSTRAINT \"a.nome:10\" CHECK (length(nome) <= 10)")));
    EXPECT_TRUE(pg[0].contains(QStringLiteral("REFERENCES zelta_pec.b (id)")));
    EXPECT_TRUE(pg[0].contains(QStringLiteral("REFERENCES zelta_ven.c (id)")));
}

TEST(SchemaTranslator, AddedColumnsGetTheSameNamedLengthCheck) {
    const QString script = QStringLiteral("ALTER TABLE zelta_pcp.p ADD COLUMN porta VARCHAR(20);\n");
    // Comparing the whole list also fixes that there is a single statement and that its closing
    // semicolon and line break are gone.
    EXPECT_EQ(erp::translateScript(script, erp::Engine::Sqlite),
              QStringList{QStringLiteral(
                  "ALTER TABLE zelta_pcp.p ADD COLUMN porta VARCHAR(20) CONSTRAINT \"p.porta:20\" "
                  "CHECK (length(porta) <= 20)")});
    EXPECT_EQ(erp::translateScript(script, erp::Engine::Postgres),
              QStringList{
                  QStringLiteral("ALTER TABLE zelta_pcp.p ADD COLUMN porta VARCHAR CONSTRAINT \"p.porta:20\" "
                                 "CHECK (length(porta) <= 20)")});
}

TEST(SchemaTranslator, IndexesAndSequencesPerEngine) {
    const QString script =
        QStringLiteral("CREATE INDEX ix_a ON zelta_pec.a (id, nome);\nCREATE SEQUENCE zelta_pec.sq_a;\n");
    const QStringList sqlite = erp::translateScript(script, erp::Engine::Sqlite);
    ASSERT_EQ(sqlite.size(), 2);
    // SQLite wants the schema on the index name and does not accept it on the table; PostgreSQL
    // wants the reverse, as the last checks show.
    EXPECT_EQ(sqlite[0], QStringLiteral("CREATE INDEX zelta_pec.ix_a ON a (id, nome)"));
    // SQLite has no sequences, so CREATE SEQUENCE becomes a row in a table of the main database.
    EXPECT_TRUE(sqlite[1].startsWith(QStringLiteral("INSERT INTO main.erp_sequence")));
    const QStringList pg = erp::translateScript(script, erp::Engine::Postgres);
    EXPECT_EQ(pg[0], QStringLiteral("CREATE INDEX ix_a ON zelta_pec.a (id, nome)"));
    EXPECT_EQ(pg[1], QStringLiteral("CREATE SEQUENCE zelta_pec.sq_a START WITH 1"));
}
