#pragma once
// The integration connection and its log.
//
// TConexao sends one JSON message to a resource of a configured outside API (tables
// zelta_mat.integracao_api / integracao_recurso) and writes the outcome into
// zelta_mat.integracao_log.  It has a database connection of its own, opened from the
// session parameters, so that the log rows are committed whatever the screen does with
// its transaction afterwards.
//
// A log write can find what it needs locked by the screen's open transaction (on the
// embedded database any file the screen's transaction read or wrote, for instance when the
// outside ERP's procedure queued a row or a sequence value was taken).  Waiting there would
// never end, because the screen waits for us, so a log write never waits: such an entry
// goes to a spool file beside the database and is written on an independent connection as
// soon as the lock is gone (from a timer while the event loop runs, before the next log
// write, when the screen ends its transaction and when the library ends).  It is never
// written inside the screen's transaction, so a rollback cannot lose it, and a crash
// cannot either.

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
    // An exchange of the maker's API client, written through the ERP's log procedure
    // (zelta_mat.pkg_integracao_log.inserir_log): prefixo is its identifier, mensagem its
    // message; servico, tipo, nomeApi and status are not used.
    bool procedimento = false;
    qlonglong idRecurso = 0;
    QString situacao;
    qlonglong idContingencia = 0;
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

    /// Writes an exchange of the maker's API client through the ERP's log procedure on a
    /// connection of its own, so the row stays whatever the screen's transaction does
    /// (spooled when a lock is in the way; `fallback` names the database when no
    /// connection of our own can be opened).
    static void GravaLogProcedimento(const QSqlDatabase& fallback, const LogEntry& entry);

    /// The spool file of a database's log writes that wait for a lock.
    static QString arquivoSpool(const QSqlDatabase& db);
    /// Log writes waiting in the spool for a lock of the main connection to go.
    static int pendingLogWrites();
    /// Tries the waiting log writes now, without waiting for any lock; true when none is left.
    static bool flushPendingLogWrites();

private:
    void gravar(const LogEntry& entry);

    QString connectionName_;
    QSqlDatabase conexao_;
};

} // namespace zelta::integration
