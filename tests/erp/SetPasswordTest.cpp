// zelta_host --set-password: an ERP login created or changed from the command line, the
// password read from standard input, on either engine.
#include "DbTest.h"

#include "receiving/U_LoginOrdemCompra.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>

namespace {

using zelta::test::DbTest;

// What one finished run of the host left behind. The exit code starts at -1 so that an unfilled
// value cannot pass for success.
struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class SetPasswordTest : public DbTest {
protected:
    // The process id keeps test runs on one server apart, since PostgreSQL roles are shared by all
    // its databases. Lower-case letters and digits let the name stand unquoted in DROP ROLE.
    QString login = QStringLiteral("senha_%1").arg(QCoreApplication::applicationPid());

    // The role would outlive the test's database, so it is dropped here, before the base class
    // tears down. IF EXISTS covers a test that stopped before creating it.
    void TearDown() override {
        if (postgres())
            QSqlQuery(db()).exec(QStringLiteral("DROP ROLE IF EXISTS ") + login);
        DbTest::TearDown();
    }

    // The value for --database: a folder for SQLite, a connection string for PostgreSQL.
    QString where() {
        const erp::Location& l = database().location();
        if (!postgres())
            return l.sqliteFolder;
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(l.pgHost)
            .arg(l.pgPort)
            .arg(l.pgDatabase, l.pgUser);
    }

    // Runs the real program with the password on its standard input, never among the arguments.
    HostRun setPassword(const QByteArray& input) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets Qt start on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZELTA_HOST_PATH),
                      {QStringLiteral("--database"), where(), QStringLiteral("--set-password"), login});
        process.write(input);
        // Gives the program an end of input, so it cannot wait for more.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(180000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // True when the server lets the login in without its password (a trusting pg_hba).
    bool servidorConfia() {
        const erp::Location& l = database().location();
        bool opened = false;
        {
            // The inner block ends the life of this handle before removeDatabase(), which requires
            // that no copy of the connection is still in use.
            QSqlDatabase probe =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("trust_probe"));
            probe.setHostName(l.pgHost);
            probe.setPort(l.pgPort);
            probe.setDatabaseName(l.pgDatabase);
            probe.setUserName(login);
            probe.setPassword(QStringLiteral("not-the-password"));
            opened = probe.open();
            probe.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trust_probe"));
        return opened;
    }
};

TEST_P(SetPasswordTest, CreatesThenChangesTheLoginAndRefusesAnEmptyPassword) {
    const QString primeira = QStringLiteral("Primeira Senha-1");
    const QString segunda = QStringLiteral("Segunda Senha-2");
    HostRun run = setPassword(primeira.toUtf8() + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(login.toUpper())) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(primeira) || run.err.contains(primeira));
    // A Windows line ending this time; the check with the bare password below fails if the
    // carriage return is stored with it.
    run = setPassword(segunda.toUtf8() + "\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(segunda) || run.err.contains(segunda));
    // Nothing is changed by an empty line.
    run = setPassword("\n");
    EXPECT_NE(run.exitCode, 0);

    if (postgres()) {
        // Reading pg_authid takes a superuser. The prefix shows that a SCRAM verifier is stored
        // and not the plain password.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM pg_authid WHERE rolname = '%1' AND rolcanlogin AND "
                                  "rolpassword LIKE 'SCRAM-SHA-256$%'")
                       .arg(login))
                .toInt(),
            1);
        // Where any password opens a session, the two refusals below could not hold.
        if (servidorConfia())
            GTEST_SKIP() << "this PostgreSQL server trusts every login: the password cannot be tried";
    }
    // Also shows that the empty line left the second password in force.
    EXPECT_TRUE(zelta::VerificarLogin(db(), login, segunda));
    EXPECT_FALSE(zelta::VerificarLogin(db(), login, primeira));
    EXPECT_FALSE(zelta::VerificarLogin(db(), login, segunda.toLower()));
}

ZELTA_DB_TEST_SUITE(SetPasswordTest);

} // namespace
