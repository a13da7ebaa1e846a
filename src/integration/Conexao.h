#pragma once
// The integration connection and its log.
//
// TConexao sends one JSON message to a resource of a configured outside API (tables
// zelta_mat.integracao_api / integracao_recurso) and writes the outcome into
// zelta_mat.integracao_log.  It has a database connection of its own, opened from the
// session parameters, so that the log rows are committed whatever the screen does with
// its transaction afterwards.
//
// On the embedded SQLite database a log write can find the files it needs locked by the
// screen's open transaction (for instance when the screen's transaction already wrote
// the log through the ERP's procedure, or took a sequence value).  Waiting there would
// never end, because the screen waits for us.  Such a write is kept in memory and
// retried on the same independent connection as soon as the lock is gone (every few
// hundred milliseconds while the event loop runs, and before the next log write); it is
// never written inside the screen's transaction, so a rollback cannot lose it.

#include "DataSetJson.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace zelta::integration {

/// One exchange to be logged.
struct LogEntry {
    QString servico;
    int tipo = 0; // operation kind 0..4
    QString mensagem;
    QString nomeApi;
    QString prefixo;
    QString jsonRetorno;
    QString jsonEnvio;
    QString chave;
    int status = 0;
    QDateTime when;
};

/// Opens an integration connection from the session parameters of the library's data
/// module ("SERVER NAME", "USER NAME", "PASSWORD") and sets the installation's role.
QSqlDatabase openIntegrationConnection(const QString& connectionName);

class TConexao : public QObject {
    Q_OBJECT
public:
    /// Connects (DataModuleCreate).  Throws DatabaseError when the connection fails; the
    /// error text never carries the password.
    explicit TConexao(QObject* parent = nullptr);
    ~TConexao() override;

    QSqlDatabase Conexao() const { return conexao_; }

    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const OrderedJson& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    static QString RetornaOperacao(const QString& AOperacao);
    static OrderedJson RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                       const QString& Aid_integracao);

    // Helpers of RequestJson, public for the tests.
    static int RetornaTipoOperacao(const QString& AOperacao);
    static QString textoTipoOperacao(int tipo);
    QString RetornaRecursoServico(const QString& nomeApi, const QString& servico);
    static QString RetornaErroJson(const QString& message);
    /// Writes the log (or keeps it for a retry, see above).
    void GravaLogIntegracao(const QString& servico, int tipo, const QString& mensagem, const QString& nomeApi,
                            const QString& prefixo, const QString& jsonRetorno, const QString& jsonEnvio,
                            const QString& chave, int status);

    /// Log writes waiting for a lock of the main connection to go (SQLite).
    static int pendingLogWrites();
    /// Tries the waiting log writes now; true when none is left.
    static bool flushPendingLogWrites();

private:
    QString connectionName_;
    QSqlDatabase conexao_;
};

} // namespace zelta::integration
