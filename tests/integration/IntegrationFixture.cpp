/*
 * Prepares what an integration test needs around the database of DbTest: the session parameters, a
 * loopback server that plays the remote side, scripted message boxes and a read timeout. SetUp
 * puts these in place on top of the base class and TearDown removes them in reverse order. In
 * between, tests insert APIs and resources whose url points at the stub, run the code under test,
 * and read the log table back to see what was recorded. The stub must be running before its
 * address is stored.
 */
#include "IntegrationFixture.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "integration/HttpClient.h"

#include <QUrl>

namespace zelta::test {

void IntegrationTest::SetUp() {
    DbTest::SetUp();
    // Without a database the location below may not be usable, and a skip in the base does not end
    // this function.
    if (IsSkipped())
        return;
    const erp::Location& location = database().location();
    QString server;
    QString user;
    // With SQLite the folder stands in for the server name, and the user stays empty.
    if (location.engine == erp::Engine::Sqlite) {
        server = location.sqliteFolder;
    } else {
        QUrl url;
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(QStringLiteral("localhost"));
        url.setPort(location.pgPort);
        url.setPath(QLatin1Char('/') + location.pgDatabase);
        if (location.pgHost.startsWith(QLatin1Char('/')))
            url.setQuery(QStringLiteral("host=") + location.pgHost);
        else
            url.setHost(location.pgHost);
        server = url.toString();
        user = location.pgUser;
    }
    // The server ignores the password of a trusted local login; it is here to prove
    // that it never leaks into the log.
    DataModule_Library->Params = QStringList{
        QStringLiteral("SERVER NAME=") + server,
        QStringLiteral("USER NAME=") + user,
        QStringLiteral("PASSWORD=") + sessionPassword(),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    ASSERT_TRUE(stub.start());
    messagesGuard = std::make_unique<ScriptedMessages::Guard>();
    integration::setReadTimeoutMs(5000);
}

void IntegrationTest::TearDown() {
    // The timeout is shared by the whole process, so a value set by one test would otherwise carry
    // over into the next.
    integration::setReadTimeoutMs(0);
    // GoogleTest calls TearDown after a skipped SetUp as well; the guard is then empty and reset()
    // does nothing.
    messagesGuard.reset();
    stub.close();
    DbTest::TearDown();
}

// An empty url is stored as NULL. The user has a space on both sides so that tests can check it is
// sent untrimmed.
void IntegrationTest::api(int id, const QString& nome, const QString& url) {
    Query q(db());
    q.sql(QStringLiteral("INSERT INTO zelta_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                         " VALUES (:id, :nome, :url, :usuario, :senha)"))
        .bind(QStringLiteral("id"), id)
        .bind(QStringLiteral("nome"), nome)
        .bind(QStringLiteral("url"), url.isEmpty() ? QVariant() : QVariant(url))
        .bind(QStringLiteral("usuario"), QStringLiteral(" integrador "))
        .bind(QStringLiteral("senha"), apiPassword())
        .exec();
}

// For these APIs the stored_procedure column holds the path of the resource.
void IntegrationTest::recurso(int id, int idApi, const QString& nome, const QString& storedProcedure) {
    Query q(db());
    q.sql(QStringLiteral("INSERT INTO zelta_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                         " nome_recurso, stored_procedure) VALUES (:id, :api, :nome, :sp)"))
        .bind(QStringLiteral("id"), id)
        .bind(QStringLiteral("api"), idApi)
        .bind(QStringLiteral("nome"), nome)
        .bind(QStringLiteral("sp"), storedProcedure)
        .exec();
}

// Here the stored url ends in a slash, unlike the one CorvantaApiTest uses.
void IntegrationTest::webhookConfigurado(const QString& path) {
    api(1, QStringLiteral("CorvantaWebhooks"), stub.baseUrl() + QLatin1Char('/'));
    recurso(10, 1, QStringLiteral("RecebimentoAnimais"), path);
}

// Sorted by id, so rows[0] is the oldest; the tests index the rows by this order. Column names are
// lower-cased to make the keys the same on both engines.
QList<LogRow> IntegrationTest::logRows() {
    Query q(db());
    q.sql(QStringLiteral("SELECT * FROM zelta_mat.integracao_log ORDER BY id_integracao_log")).exec();
    QList<LogRow> rows;
    while (q.next()) {
        LogRow row;
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i).toLower(), q.value(i));
        rows << row;
    }
    return rows;
}

// Joins every logged value, together with the texts kept on the resources, into one string in
// which a test can search for something that must not appear, such as a password.
QString IntegrationTest::allLogText() {
    QString text;
    for (const LogRow& row : logRows()) {
        for (const QVariant& v : row)
            text += v.toString() + QLatin1Char('\n');
    }
    Query q(db());
    q.sql(QStringLiteral("SELECT ponteiro_integracao, ultima_mensagem FROM zelta_mat.integracao_recurso"))
        .exec();
    while (q.next())
        text += q.value(0).toString() + q.value(1).toString();
    return text;
}

} // namespace zelta::test
