#pragma once
// Shared set-up of the integration tests: a fresh ERP database (both engines) whose
// location is handed to the library as the session's "SERVER NAME", and the loopback
// stub of the outside APIs.

#include "DbTest.h"
#include "IntegrationStub.h"
#include "ScriptedMessages.h"

#include <QSqlRecord>
#include <QVariantMap>

#include <memory>

namespace zelta::test {

/// A log row, its columns by lower-case name.
struct LogRow : QVariantMap {
    QVariant operator[](const char* column) const { return value(QString::fromLatin1(column)); }
};

class IntegrationTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The session password handed to the library (must never show up anywhere).
    static QString sessionPassword() { return QStringLiteral("S3ss@o-Secreta"); }
    /// The API password of every configured API (must never show up anywhere).
    static QString apiPassword() { return QStringLiteral("Api-Senha-9f3k"); }

    void api(int id, const QString& nome, const QString& url);
    void recurso(int id, int idApi, const QString& nome, const QString& storedProcedure);
    /// The webhook API "CorvantaWebhooks" at the stub with the resource RecebimentoAnimais
    /// at `path` (a trailing "/" on the URL on purpose).
    void webhookConfigurado(const QString& path = QStringLiteral("webhooks/recebimento"));

    /// All log rows, by id.
    QList<LogRow> logRows();
    /// Every text of the log and resource tables, for the secrets check.
    QString allLogText();

    zelta::stub::IntegrationStub stub;
    std::unique_ptr<ScriptedMessages::Guard> messagesGuard;
};

} // namespace zelta::test
