// Saves that span datasets, on both engines: rows applied in a transaction are written at
// its commit and pending after its rollback; nested saves join; savepoints keep the
// transaction usable after a caught error.
#include "DbTest.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Transaction.h"

#include <gtest/gtest.h>

using zelta::Abort;
using zelta::DatabaseError;
using zelta::Dataset;
using zelta::Query;
using zelta::SaveTransaction;
using zelta::UpdateSql;
using zelta::test::DbTest;

class SaveTransactionTest : public DbTest {
protected:
    // Two tables, like a receiving and its truck weighing.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("CREATE TABLE cabeca (id INTEGER PRIMARY KEY, nome VARCHAR(20) NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE pesagem (id INTEGER PRIMARY KEY, peso NUMERIC(12,2))"));
        cabecaUpd = UpdateSql(QStringLiteral("UPDATE cabeca SET nome = :NOME WHERE id = :OLD_ID"),
                              QStringLiteral("INSERT INTO cabeca (id, nome) VALUES (:ID, :NOME)"),
                              QStringLiteral("DELETE FROM cabeca WHERE id = :OLD_ID"));
        pesagemUpd = UpdateSql(QStringLiteral("UPDATE pesagem SET peso = :PESO WHERE id = :OLD_ID"),
                               QStringLiteral("INSERT INTO pesagem (id, peso) VALUES (:ID, :PESO)"),
                               QStringLiteral("DELETE FROM pesagem WHERE id = :OLD_ID"));
    }

    void openOn(Dataset& q, const char* table, UpdateSql& upd) {
        q.setName(QString::fromLatin1(table));
        q.sql() << QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QString::fromLatin1(table));
        q.setUpdateObject(&upd);
        q.open();
    }
    void add(Dataset& q, int id, const QVariant& value) {
        q.append();
        q.fieldByName(QStringLiteral("ID")).setValue(id);
        q.field(1).setValue(value);
        q.post();
    }
    int count(const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
    }

    UpdateSql cabecaUpd;
    UpdateSql pesagemUpd;
};

// The weighing applies, the receiving fails (NOT NULL): rolled back, corrected, saved again --
// one row each, never a key error from the weighing applied twice.
TEST_P(SaveTransactionTest, ASaveRefusedAfterTheFirstDatasetAppliedWritesEachRowOnceWhenCorrected) {
    Dataset cabeca(db());
    Dataset pesagem(db());
    openOn(cabeca, "cabeca", cabecaUpd);
    openOn(pesagem, "pesagem", pesagemUpd);
    add(pesagem, 1, 18500.5);
    add(cabeca, 1, QVariant());
    {
        SaveTransaction save(db());
        pesagem.applyUpdates();
        EXPECT_THROW(cabeca.applyUpdates(), DatabaseError);
        save.rollback();
    }
    EXPECT_FALSE(zelta::inTransaction(db()));
    EXPECT_TRUE(pesagem.updatesPending());
    EXPECT_TRUE(cabeca.updatesPending());
    EXPECT_EQ(count("pesagem"), 0);

    cabeca.edit();
    cabeca.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Recebimento"));
    cabeca.post();
    {
        SaveTransaction save(db());
        pesagem.applyUpdates();
        cabeca.applyUpdates();
        // Applying again in the same transaction writes nothing twice.
        pesagem.applyUpdates();
        EXPECT_TRUE(pesagem.updatesPending()); // written only when the transaction commits
        save.commit();
    }
    EXPECT_FALSE(pesagem.updatesPending());
    EXPECT_FALSE(cabeca.updatesPending());
    EXPECT_EQ(count("pesagem"), 1);
    EXPECT_EQ(count("cabeca"), 1);
    // A later save finds nothing left to write.
    SaveTransaction again(db());
    pesagem.applyUpdates();
    cabeca.applyUpdates();
    again.commit();
    EXPECT_EQ(count("pesagem"), 1);
}

// Applied with no transaction open: written at once, so a save started afterwards does not
// insert the row again.
TEST_P(SaveTransactionTest, UpdatesAppliedOutsideATransactionAreWrittenAtOnce) {
    Dataset pesagem(db());
    openOn(pesagem, "pesagem", pesagemUpd);
    add(pesagem, 1, 100);
    add(pesagem, 2, 200);
    pesagem.applyUpdates();
    EXPECT_FALSE(pesagem.updatesPending());
    EXPECT_EQ(count("pesagem"), 2);

    pesagem.edit();
    pesagem.fieldByName(QStringLiteral("PESO")).setValue(250);
    pesagem.post();
    SaveTransaction save(db());
    pesagem.applyUpdates();
    save.commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(peso) FROM pesagem")).toDouble(), 350.0);
    // The rows read back as written: cancelling now changes nothing.
    pesagem.cancelUpdates();
    EXPECT_EQ(pesagem.recordCount(), 2);
}

// A save inside another joins its transaction: nothing is committed nor marked written until
// the owner commits; when the owner rolls back, both stay pending.
TEST_P(SaveTransactionTest, ANestedSaveLeavesTheCommitToTheOwner) {
    Dataset cabeca(db());
    Dataset pesagem(db());
    openOn(cabeca, "cabeca", cabecaUpd);
    openOn(pesagem, "pesagem", pesagemUpd);
    add(cabeca, 1, QStringLiteral("Nota"));
    add(pesagem, 1, 10);
    {
        SaveTransaction owner(db());
        EXPECT_FALSE(owner.nested());
        pesagem.applyUpdates();
        {
            SaveTransaction inner(db());
            EXPECT_TRUE(inner.nested());
            cabeca.applyUpdates();
            inner.commit();
        }
        EXPECT_TRUE(zelta::inTransaction(db()));
        EXPECT_TRUE(cabeca.updatesPending());
        owner.rollback();
    }
    EXPECT_EQ(count("cabeca"), 0);
    EXPECT_TRUE(cabeca.updatesPending());
    EXPECT_TRUE(pesagem.updatesPending());
    {
        SaveTransaction owner(db());
        pesagem.applyUpdates();
        {
            SaveTransaction inner(db());
            cabeca.applyUpdates();
            inner.commit();
        }
        owner.commit();
    }
    EXPECT_FALSE(cabeca.updatesPending());
    EXPECT_EQ(count("cabeca"), 1);
    EXPECT_EQ(count("pesagem"), 1);
    EXPECT_FALSE(SaveTransaction::running(db()));
}

// A row posted again after the open transaction wrote it, and one deleted after it was
// inserted there: the commit holds the last values, and a rollback puts them back to pending.
TEST_P(SaveTransactionTest, RowsChangedAfterTheyWereAppliedFollowTheTransaction) {
    Dataset pesagem(db());
    openOn(pesagem, "pesagem", pesagemUpd);
    add(pesagem, 1, 10);
    add(pesagem, 2, 20);
    {
        SaveTransaction save(db());
        pesagem.applyUpdates();
        pesagem.first();
        pesagem.edit();
        pesagem.fieldByName(QStringLiteral("PESO")).setValue(11);
        pesagem.post();
        pesagem.last();
        pesagem.deleteRecord();
        pesagem.applyUpdates();
        save.commit();
    }
    EXPECT_FALSE(pesagem.updatesPending());
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(peso) FROM pesagem")).toDouble(), 11.0);
    EXPECT_EQ(count("pesagem"), 1);
}

// Cached updates off: a write the engine refuses leaves the row in insert with what was typed.
TEST_P(SaveTransactionTest, AFailingWriteAtOncePostStaysInInsert) {
    exec(QStringLiteral("INSERT INTO cabeca (id, nome) VALUES (1, 'Existente')"));
    Dataset cabeca(db());
    openOn(cabeca, "cabeca", cabecaUpd);
    cabeca.setCachedUpdates(false);
    cabeca.append();
    cabeca.fieldByName(QStringLiteral("ID")).setValue(1); // key taken
    cabeca.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Novo"));
    EXPECT_THROW(cabeca.post(), DatabaseError);
    EXPECT_EQ(cabeca.state(), Dataset::State::Insert);
    EXPECT_EQ(cabeca.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Novo"));
    cabeca.fieldByName(QStringLiteral("ID")).setValue(2);
    cabeca.post();
    EXPECT_EQ(cabeca.state(), Dataset::State::Browse);
    EXPECT_EQ(count("cabeca"), 2);
}

// Cached updates off inside a save: what was posted, changed twice and deleted is written when
// the save commits, and after a rollback the dataset shows again what the database holds.
TEST_P(SaveTransactionTest, WriteAtOnceRowsFollowTheSaveTheyWerePostedIn) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        exec(QStringLiteral("DELETE FROM cabeca"));
        exec(QStringLiteral("INSERT INTO cabeca (id, nome) VALUES (1, 'A'), (2, 'B'), (3, 'C')"));
        Dataset cabeca(db());
        openOn(cabeca, "cabeca", cabecaUpd);
        cabeca.setCachedUpdates(false);
        {
            SaveTransaction save(db());
            add(cabeca, 4, QStringLiteral("D"));
            cabeca.first();
            for (const char* nome : {"A1", "A2"}) {
                cabeca.edit();
                cabeca.fieldByName(QStringLiteral("NOME")).setValue(QString::fromLatin1(nome));
                cabeca.post();
            }
            cabeca.next();
            cabeca.deleteRecord();
            if (commit)
                save.commit();
            else
                save.rollback();
        }
        QStringList shown;
        for (cabeca.first(); !cabeca.eof(); cabeca.next())
            shown << cabeca.fieldByName(QStringLiteral("ID")).asString() + QLatin1Char(':') +
                         cabeca.fieldByName(QStringLiteral("NOME")).asString();
        QStringList stored;
        Query q(db());
        q.sql(QStringLiteral("SELECT id, nome FROM cabeca ORDER BY id")).exec();
        while (q.next())
            stored << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        EXPECT_EQ(shown, stored);
        EXPECT_EQ(stored, commit ? QStringLiteral("1:A2 3:C 4:D").split(u' ')
                                 : QStringLiteral("1:A 2:B 3:C").split(u' '));
    }
}

// A write-at-once post under a savepoint that fails is undone with it; the save goes on.
TEST_P(SaveTransactionTest, AWriteAtOncePostUnderAFailedSavepointIsUndone) {
    Dataset cabeca(db());
    openOn(cabeca, "cabeca", cabecaUpd);
    cabeca.setCachedUpdates(false);
    SaveTransaction save(db());
    EXPECT_THROW(zelta::underSavepoint(
                     db(),
                     [&] {
                         add(cabeca, 1, QStringLiteral("desfeito"));
                         Query(db()).sql(QStringLiteral("INSERT INTO cabeca (id) VALUES (9)")).exec();
                     }),
                 DatabaseError);
    EXPECT_EQ(cabeca.recordCount(), 0);
    add(cabeca, 2, QStringLiteral("mantido"));
    save.commit();
    EXPECT_EQ(cabeca.recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM cabeca")).toString(), QStringLiteral("mantido"));
}

// Defaults after insert that fail leave no row behind.
TEST_P(SaveTransactionTest, AFailingDefaultAfterInsertCancelsTheNewRow) {
    Dataset cabeca(db());
    openOn(cabeca, "cabeca", cabecaUpd);
    cabeca.afterInsert = [](Dataset& d) {
        d.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("x"));
        throw Abort();
    };
    EXPECT_THROW(cabeca.append(), Abort);
    EXPECT_EQ(cabeca.state(), Dataset::State::Browse);
    EXPECT_EQ(cabeca.recordCount(), 0);
    EXPECT_FALSE(cabeca.updatesPending());
}

// A statement whose error a rule catches runs under a savepoint: the rest of the save still
// works (PostgreSQL otherwise refuses every statement until the rollback).
TEST_P(SaveTransactionTest, ACaughtErrorUnderASavepointLeavesTheTransactionUsable) {
    Dataset pesagem(db());
    openOn(pesagem, "pesagem", pesagemUpd);
    add(pesagem, 1, 10);
    SaveTransaction save(db());
    EXPECT_TRUE(zelta::inTransaction(db()));
    bool caught = false;
    try {
        zelta::underSavepoint(db(), [&] {
            Query(db()).sql(QStringLiteral("INSERT INTO cabeca (id, nome) VALUES (1, NULL)")).exec();
        });
    } catch (const DatabaseError&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_TRUE(zelta::inTransaction(db()));
    pesagem.applyUpdates();
    Query(db()).sql(QStringLiteral("INSERT INTO cabeca (id, nome) VALUES (2, 'depois')")).exec();
    save.commit();
    EXPECT_EQ(count("pesagem"), 1);
    EXPECT_EQ(count("cabeca"), 1);
    EXPECT_FALSE(pesagem.updatesPending());
}

// Rows applied under a savepoint that fails go back to pending.
TEST_P(SaveTransactionTest, RowsAppliedUnderAFailedSavepointArePendingAgain) {
    Dataset pesagem(db());
    Dataset cabeca(db());
    openOn(pesagem, "pesagem", pesagemUpd);
    openOn(cabeca, "cabeca", cabecaUpd);
    add(pesagem, 1, 10);
    add(cabeca, 1, QVariant());
    SaveTransaction save(db());
    EXPECT_THROW(zelta::underSavepoint(db(),
                                       [&] {
                                           pesagem.applyUpdates();
                                           cabeca.applyUpdates();
                                       }),
                 DatabaseError);
    save.commit();
    EXPECT_EQ(count("pesagem"), 0);
    EXPECT_TRUE(pesagem.updatesPending());
    SaveTransaction again(db());
    pesagem.applyUpdates();
    again.commit();
    EXPECT_EQ(count("pesagem"), 1);
}

// The engine is asked: a transaction the host opened itself counts as open.
TEST_P(SaveTransactionTest, ATransactionOpenedOutsideTheModuleIsSeen) {
    EXPECT_FALSE(zelta::inTransaction(db()));
    ASSERT_TRUE(db().transaction());
    EXPECT_TRUE(zelta::inTransaction(db()));
    ASSERT_TRUE(db().rollback());
    EXPECT_FALSE(zelta::inTransaction(db()));
}

ZELTA_DB_TEST_SUITE(SaveTransactionTest);
