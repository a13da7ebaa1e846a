// Two workstations changing one row: the second save is refused instead of overwriting the
// first, on both engines; rows nobody else touched save as before.
#include "DbTest.h"

#include "core/Errors.h"
#include "framework/ConcurrentUpdate.h"
#include "framework/Dataset.h"
#include "framework/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using zelta::Dataset;
using zelta::Error;
using zelta::PlainUpdate;
using zelta::SaveTransaction;
using zelta::UpdateSql;
using zelta::test::DbTest;
using namespace Qt::StringLiterals;

namespace {

// Tests the refusal of a save over a row that changed after it was read, from the single parts up
// to the whole save. Two plain tests try the splitting of an UPDATE and the comparison of values,
// without a database. The fixture's tests then use two connections to one database, the second
// playing the other workstation. The order matters there: the dataset opens first, the other
// connection writes next, and only then does the clerk edit, post and apply inside a transaction.
// The refused save must leave the table, the cached change and the transaction state in order.
TEST(ConcurrentUpdate, ReadsThePartsOfAPlainUpdateOnly) {
    const auto parts = zelta::parsePlainUpdate(
        QStringLiteral("UPDATE zelta_pec.recebimento SET nome = :zp0, peso = :zp1, obs = UPPER(:zp2), "
                       "id_x = (SELECT id FROM y WHERE a = :zp3) WHERE id = :zp4 AND (b = 1)"));
    // The parts are dereferenced from here on, so an empty result has to end the test.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->table, QStringLiteral("zelta_pec.recebimento"));
    // The statement sets four columns, but only nome and peso take a bare placeholder. UPPER(:zp2)
    // and the subquery are expressions, so their columns are not listed.
    ASSERT_EQ(parts->assignments.size(), 2u);
    EXPECT_EQ(parts->assignments[0].column, QStringLiteral("nome"));
    EXPECT_EQ(parts->assignments[1].placeholder, 1);
    // The condition is the text after the outer WHERE. The WHERE inside the subquery must not be
    // taken for it.
    EXPECT_EQ(parts->where, QStringLiteral("id = :zp4 AND (b = 1)"));

    // None of these yields parts: a SELECT, an UPDATE without WHERE, two statements in one text, a
    // RETURNING clause and an INSERT.
    for (const char* other :
         {"SELECT zelta_pkg_grava(:zp0) FROM dual", "UPDATE t SET a = :zp0",
          "UPDATE t SET a = :zp0 WHERE id = :zp1; DELETE FROM t",
          "UPDATE t SET a = :zp0 WHERE id = :zp1 RETURNING a", "INSERT INTO t (a) VALUES (:zp0)"})
        EXPECT_FALSE(zelta::parsePlainUpdate(QString::fromLatin1(other))) << other;
}

TEST(ConcurrentUpdate, ComparesWhatEachEngineStoresWithWhatWasRead) {
    const QDateTime moment(QDate(2026, 12, 15), QTime(10, 30, 5));
    // The same value can arrive in different types, so types alone must not count as a change. The
    // text 0.30 equals the double 0.1 + 0.2, although that sum is not exactly 0.3, while 18500.51
    // and 18500.5 differ by a cent and must not match. Null matches empty text and zero, but no
    // other value.
    const struct {
        const char* name;
        QVariant stored, read;
        bool same;
    } cases[] = {
        {"same text", u"João"_s, u"João"_s, true},
        {"blank-padded text", u"MS  "_s, u"MS"_s, true},
        {"changed text", u"Carga conferida"_s, u"Carga"_s, false},
        {"null and empty text", QVariant(), u""_s, true},
        {"null and a text", QVariant(), u"x"_s, false},
        {"exact decimal text and a double", u"12.50"_s, 12.5, true},
        {"0.30 stored, 0.1 + 0.2 read", u"0.30"_s, 0.1 + 0.2, true},
        {"integer and double", qlonglong(1004), 1004.0, true},
        {"a cent apart", u"18500.51"_s, 18500.5, false},
        {"null and zero", QVariant(), 0, true},
        {"null and a number", QVariant(), 7, false},
        {"SQLite date-time text", u"2026-12-15 10:30:05"_s, moment, true},
        {"a second later", u"2026-12-15 10:30:06"_s, moment, false},
        {"milliseconds ignored", moment.addMSecs(400), moment, true},
        {"a date and its day", u"2026-12-15"_s, QDate(2026, 12, 15), true},
        {"another day", u"2026-12-16 00:00:00"_s, QDate(2026, 12, 15), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelta::mesmoValorGravado(c.stored, c.read), c.same) << c.name;
}

class ConcurrentUpdateTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        exec(QStringLiteral("CREATE TABLE carga (id INTEGER PRIMARY KEY, nome VARCHAR(40), "
                            "peso NUMERIC(12,2), chegada TIMESTAMP, obs VARCHAR(40))"));
        exec(QStringLiteral("INSERT INTO carga (id, nome, peso, chegada, obs) VALUES "
                            "(1, 'Fazenda Boa Vista', 18500.50, '2026-12-15 06:30:00', NULL)"));
        // obs is in the table and in the SELECT but not in this SET list; the second test depends
        // on that.
        upd = UpdateSql(
            QStringLiteral(
                "UPDATE carga SET nome = :NOME, peso = :PESO, chegada = :CHEGADA WHERE id = :OLD_ID"),
            QStringLiteral("INSERT INTO carga (id, nome) VALUES (:ID, :NOME)"),
            QStringLiteral("DELETE FROM carga WHERE id = :OLD_ID"));
        // Qt tells connections apart by name, so a name of its own gives a second session on the
        // same database.
        outra = erp::open(QStringLiteral("outra_estacao"), database().location());
    }
    void TearDown() override {
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is
        // emptied first.
        outra = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
        DbTest::TearDown();
    }
    // What the other workstation writes, committed.
    void outraEstacao(const QString& sql) {
        QSqlQuery q(outra);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    void abre(Dataset& q) {
        q.setName(QStringLiteral("Q_Carga"));
        q.sql() << QStringLiteral("SELECT * FROM carga ORDER BY id");
        // The dataset gets a pointer. upd belongs to the fixture and so outlives the datasets
        // local to the tests.
        q.setUpdateObject(&upd);
        q.open();
    }
    // The clerk changes the name and saves.
    void grava(Dataset& q, const QString& nome) {
        // Up to post() the change stays in the dataset's cache; applyUpdates() is what sends it to
        // the table.
        q.edit();
        q.fieldByName(QStringLiteral("NOME")).setValue(nome);
        q.post();
        SaveTransaction save(db());
        try {
            q.applyUpdates();
            save.commit();
        } catch (...) {
            // The error goes on to the test after the rollback, so a refused save leaves no
            // transaction open.
            save.rollback();
            throw;
        }
    }

    UpdateSql upd;
    QSqlDatabase outra;
};

TEST_P(ConcurrentUpdateTest, ASaveOverAnotherWorkstationsChangeIsRefusedAndKeepsTheTypedValues) {
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        {"the name the clerk also changed", "UPDATE carga SET nome = 'Fazenda Santa Luzia' WHERE id = 1"},
        {"the weight, which the clerk did not touch", "UPDATE carga SET peso = 18600 WHERE id = 1"},
        {"the arrival", "UPDATE carga SET chegada = '2026-12-15 07:00:00' WHERE id = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left the other workstation's value in the row, so each round starts
        // by restoring all three columns.
        exec(QStringLiteral("UPDATE carga SET nome = 'Fazenda Boa Vista', peso = 18500.50, "
                            "chegada = '2026-12-15 06:30:00' WHERE id = 1"));
        Dataset q(db());
        // Must come before outraEstacao(), otherwise the dataset would read the new values and
        // there would be no conflict.
        abre(q);
        outraEstacao(QString::fromLatin1(c.change));
        // Taken after the other workstation's write: this is what the table must still hold once
        // the save is refused.
        const QVariant depois =
            scalar(QStringLiteral("SELECT nome || '/' || CAST(peso AS VARCHAR(20)) FROM carga"));
        // A try block instead of EXPECT_THROW, because the text of the message is checked too.
        try {
            grava(q, QStringLiteral("Fazenda Boa Vista II"));
            ADD_FAILURE() << "saved over the other workstation's change";
        } catch (const Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), zelta::mensagemRegistroAlterado());
        }
        EXPECT_FALSE(zelta::inTransaction(db()));
        // Nothing of the clerk's written; the typed value still there to copy.
        EXPECT_EQ(scalar(QStringLiteral("SELECT nome || '/' || CAST(peso AS VARCHAR(20)) FROM carga")),
                  depois);
        // The change is still pending, so the refusal did not drop the clerk's work from the
        // cache.
        EXPECT_TRUE(q.updatesPending());
        EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fazenda Boa Vista II"));
    }
}

TEST_P(ConcurrentUpdateTest, ChangesTheClerksSaveDoesNotWriteAndRepeatedSavesPass) {
    Dataset q(db());
    abre(q);
    // A column the update does not write.
    outraEstacao(QStringLiteral("UPDATE carga SET obs = 'conferida' WHERE id = 1"));
    // obs differs from what was read, but the UPDATE does not set it, so the save must pass.
    ASSERT_NO_THROW(grava(q, QStringLiteral("Fazenda Boa Vista II")));
    // The row as this workstation wrote it is what it compares with next time.
    ASSERT_NO_THROW(grava(q, QStringLiteral("Fazenda Boa Vista III")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM carga")).toString(),
              QStringLiteral("Fazenda Boa Vista III"));
    // The other workstation's obs survives both saves.
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM carga")).toString(), QStringLiteral("conferida"));
    EXPECT_FALSE(q.updatesPending());
}

ZELTA_DB_TEST_SUITE(ConcurrentUpdateTest);

} // namespace
