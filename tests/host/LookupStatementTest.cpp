// The shared lookups keep their prepared statement between searches, and drop it when a run
// fails and when DBSync hands the library its connection again (a statement prepared on the
// connection before is never run after it).
#include "DbTest.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "framework/Dataset.h"
#include "framework/PesquisaGlobal5.h"
#include "host/Library.h"

using namespace zelta;
using zelta::test::DbTest;

namespace {

class LookupStatementTest : public DbTest {
protected:
    void sync() {
        QSqlDatabase host = db();
        library::DBSync(nullptr, &host, nullptr);
    }
    void TearDown() override {
        library::LibExit();
        DbTest::TearDown();
    }
    /// Runs a statement in the shared lookup's dataset, as a search does.
    static void search(const QString& sql) {
        Dataset& q = *PesquisaGlobal5().Query;
        q.close();
        q.setSql(sql);
        q.open();
    }
};

TEST_P(LookupStatementTest, DBSyncTwiceDropsTheLookupsPreparedStatement) {
    sync();
    search(QStringLiteral("SELECT dummy FROM dual"));
    Dataset& q = *PesquisaGlobal5().Query;
    EXPECT_TRUE(q.statementPrepared());
    sync();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.statementPrepared());
    // The lookup works on the connection handed over again.
    search(QStringLiteral("SELECT dummy FROM dual"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("dummy")).asString(), QStringLiteral("X"));
    sync();
    EXPECT_FALSE(q.statementPrepared());
}

TEST_P(LookupStatementTest, AFailedRunDropsThePreparedStatement) {
    sync();
    search(QStringLiteral("SELECT dummy FROM dual"));
    Dataset& q = *PesquisaGlobal5().Query;
    ASSERT_TRUE(q.statementPrepared());
    EXPECT_THROW(search(QStringLiteral("SELECT no_such_column FROM dual")), DatabaseError);
    EXPECT_FALSE(q.statementPrepared());
    search(QStringLiteral("SELECT dummy FROM dual"));
    EXPECT_TRUE(q.active());
}

} // namespace

ZELTA_DB_TEST_SUITE(LookupStatementTest);
