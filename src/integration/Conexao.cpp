/*
 * Sends JSON to the configured web services and keeps the integration log, on a database
 * connection apart from the screens' one. RequestJson finds the address, sends the request, judges
 * the answer and logs it through GravaLogIntegracao, which fills a LogEntry for gravar. gravar
 * writes older waiting entries first and then the new one; an entry stopped by a lock or a broken
 * connection goes to PendingLogs. That object is shared by the whole process, mirrors its queue in
 * a spool file and tries again from a timer. LockConflict is the signal between the writing
 * functions and this queue.
 */
#include "Conexao.h"

#include "HttpClient.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <deque>
#include <memory>

namespace zelta::integration {

namespace {

// Numbers the connections, because Qt keeps them in one list for the whole process and a repeated
// name would replace a connection still in use.
std::atomic<int> connectionCounter{0};

// Raised by RequestJson when the answer lacks the word status or the word message.
const QString fora =
    QStringLiteral("Atenção Json fora do padrão esperado pelo Corvanta ERP! Campos esperados: "
                   "status e message, por favor verifique!");

// Tells a lock held by someone else, worth a later try, from a real failure. The codes are
// compared as text; 261 is 256 + 5 and 517 is 512 + 5, both forms of busy, and 262 is 256 + 6, a
// form of locked. The message is examined as well, for errors that carry none of these codes.
bool isLockConflict(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    // SQLite: 5 busy, 6 locked (also extended codes); PostgreSQL: lock_not_available.
    if (code == QLatin1String("55P03") || code == QLatin1String("5") || code == QLatin1String("6") ||
        code == QLatin1String("261") || code == QLatin1String("262") || code == QLatin1String("517"))
        return true;
    return error.text().contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           error.text().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive);
}

// Derives straight from std::exception, so a handler for Error does not take it. Where both are
// handled, it must be caught before std::exception, or the entry would be treated as refused.
class LockConflict : public std::exception {};

// A statement on the integration connection: lock conflicts become LockConflict.
void run(QSqlQuery& query) {
    if (!query.exec()) {
        if (isLockConflict(query.lastError()))
            throw LockConflict();
        throw DatabaseError(query.lastError().text());
    }
}

void applyRole(QSqlDatabase& db) {
    if (!isPostgres(db))
        return; // the embedded database has no roles
    const QString role = TDataModule_Library::roleName().trimmed();
    if (role.isEmpty())
        return;
    // SET ROLE takes no bound value, so the name becomes part of the statement; this pattern keeps
    // out blanks, quotes and punctuation.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(role).hasMatch())
        throw Error(QStringLiteral("Invalid role name in the installation settings: %1").arg(role));
    QSqlQuery exists(db);
    exists.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :role"));
    // PostgreSQL folds unquoted names to lower case, so the lookup and the SET ROLE below both use
    // that form.
    exists.bindValue(QStringLiteral(":role"), role.toLower());
    // A role the server does not know is passed over and the connection keeps its login role; only
    // a SET ROLE that fails throws.
    if (exists.exec() && exists.next()) {
        QSqlQuery set(db);
        if (!set.exec(QStringLiteral("SET ROLE ") + role.toLower()))
            throw DatabaseError(set.lastError().text());
    }
}

void applySessionSettings(QSqlDatabase& db) {
    if (isPostgres(db)) {
        // A row the screen's transaction holds must not stop the log for ever.
        QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = '3s'"));
    }
}

// ---- The log write, shared by the immediate and the deferred path -----------------------

struct SituacaoLog {
    QString situacao;
    QString ultimaMensagem;
    // 1 marks a row still to be resolved; writeLogEntry sets it to 0 when a later exchange with
    // the same key arrives.
    int resolve;
    // True only for the 2xx statuses; it decides whether the resource's pointer moves forward.
    bool limpa;
};

// Examples: 204 is concluded, 404 is pending at the client and 503 pending at the server. A status
// outside the ranges, such as 422 or 0, reaches the last return and stays open like the other
// failures.
SituacaoLog situacaoDoStatus(int status) {
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0, true};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"),
                1, false};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"),
                1, false};
    // Not an HTTP status: RequestJson passes this number when the error text reports a refused
    // connection.
    if (status == 10061)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"),
                QStringLiteral("Não Houve Integração"), 1, false};
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1, false};
}

// Goes from a service (the stored procedure's name) back to its resource, the opposite of
// RetornaNomeServico. The procedure must match whole and the API's name only in part, both without
// regard to case; the lowest id wins. An empty nomeApi matches any API, and without a match the
// service name itself comes back.
QString recursoServico(QSqlDatabase& db, const QString& nomeApi, const QString& servico) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT r.nome_recurso, r.stored_procedure, a.nome"
                             "  FROM zelta_mat.integracao_recurso r"
                             "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
                             " WHERE a.url IS NOT NULL AND a.url <> ''"
                             " ORDER BY r.id_integracao_recurso"));
    run(q);
    while (q.next()) {
        if (q.value(1).toString().toUpper() == servico.toUpper() &&
            q.value(2).toString().toUpper().contains(nomeApi.toUpper()))
            return q.value(0).toString();
    }
    return servico;
}

// The name becomes part of the statement text, so it must be a constant, as in the one call below.
qlonglong proximoSequencial(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT nextval('") + name + QStringLiteral("') AS sequencial FROM dual"));
    if (!q.exec() || !q.next()) {
        if (isLockConflict(q.lastError()))
            throw LockConflict();
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
    return q.value(0).toLongLong();
}

// The embedded database gets the time as text, without milliseconds, in a form that sorts by time;
// PostgreSQL gets a real timestamp.
QVariant engineTime(const QSqlDatabase& db, const QDateTime& when) {
    return isPostgres(db) ? QVariant(when) : QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// While a log entry is written the connection never waits for a lock another connection
// holds (the screen's transaction, on the same thread, could never let it go): a
// conflict is reported at once and the entry goes to the spool.
class NoWait {
public:
    explicit NoWait(QSqlDatabase& db) : db_(db) { set(true); }
    ~NoWait() { set(false); }
    NoWait(const NoWait&) = delete;
    NoWait& operator=(const NoWait&) = delete;

private:
    // The values for off must equal those set when the connection opens, 3s in
    // applySessionSettings and 1000 in openIntegrationConnection; change them together. In
    // PostgreSQL a lock_timeout of 0 means no limit, hence a short 50ms, while a busy_timeout of 0
    // makes SQLite answer at once.
    void set(bool on) {
        QSqlQuery q(db_);
        if (isPostgres(db_))
            q.exec(on ? QStringLiteral("SET lock_timeout = '50ms'")
                      : QStringLiteral("SET lock_timeout = '3s'"));
        else
            q.exec(on ? QStringLiteral("PRAGMA busy_timeout = 0")
                      : QStringLiteral("PRAGMA busy_timeout = 1000"));
    }
    // Held by reference, so the connection must outlive this object.
    QSqlDatabase& db_;
};

void beginLogTransaction(QSqlDatabase& db) {
    if (!db.transaction()) {
        if (isLockConflict(db.lastError()))
            throw LockConflict();
        throw DatabaseError(db.lastError().text());
    }
}

// In SQLite the commit itself can meet a lock, for instance while another connection is still
// reading, so its failure is sorted like that of a statement.
void commitLogTransaction(QSqlDatabase& db) {
    if (!db.commit()) {
        if (isLockConflict(db.lastError()))
            throw LockConflict();
        throw DatabaseError(db.lastError().text());
    }
}

// An exchange of the maker's API client, through the ERP's log procedure.
void writeProcedureEntry(QSqlDatabase& db, const LogEntry& e) {
    // Declared before the transaction begins, so it is destroyed after the commit or rollback.
    // PostgreSQL would undo a SET made inside a transaction that rolls back, and refuses one in a
    // transaction that has failed.
    NoWait noWait(db);
    beginLogTransaction(db);
    try {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT zelta_mat_pkg_integracao_log_inserir_log(:p_id_integracao_recurso, :p_identificador,"
            " :p_chave, :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, :p_resolve_pendencia,"
            " :p_id_corvantaapi_contingencia) FROM dual"));
        q.bindValue(QStringLiteral(":p_id_integracao_recurso"), e.idRecurso);
        q.bindValue(QStringLiteral(":p_identificador"), e.prefixo);
        q.bindValue(QStringLiteral(":p_chave"), e.chave);
        q.bindValue(QStringLiteral(":p_situacao"), e.situacao);
        q.bindValue(QStringLiteral(":p_jsonenvio"), e.jsonEnvio);
        q.bindValue(QStringLiteral(":p_jsonretorno"), e.jsonRetorno);
        q.bindValue(QStringLiteral(":p_mensagemretorno"), e.mensagem);
        q.bindValue(QStringLiteral(":p_resolve_pendencia"), 0);
        q.bindValue(QStringLiteral(":p_id_corvantaapi_contingencia"), e.idContingencia);
        run(q);
        // The returned value is not used; reading to the end and finishing the query leaves no
        // open statement in the way of the commit.
        while (q.next()) {
        }
        q.finish();
        commitLogTransaction(db);
    } catch (...) {
        db.rollback();
        // The same exception goes on after the rollback, so the caller can still tell a
        // LockConflict from a refusal.
        throw;
    }
}

// Writes one log entry in one transaction.  Throws LockConflict when a lock of another
// connection is in the way (nothing written), Error for anything else.
void writeLogEntry(QSqlDatabase& db, const LogEntry& e) {
    // These entries carry their resource id and situation already, so the search and the status
    // mapping below do not apply to them.
    if (e.procedimento)
        return writeProcedureEntry(db, e);
    NoWait noWait(db);
    beginLogTransaction(db);
    try {
        // With prefix "X" and type 0 this gives "X INCLUSÃO", without a prefix just "INCLUSÃO".
        // The search for earlier open rows compares this text, so a change in its form would leave
        // old rows open.
        const QString identificador = (e.prefixo.isEmpty() ? QString() : e.prefixo + QLatin1Char(' ')) +
                                      TConexao::textoTipoOperacao(e.tipo);
        const SituacaoLog s = situacaoDoStatus(e.status);
        // Without a message of its own the row repeats the whole answer.
        const QString mensagem = e.mensagem.isEmpty() ? e.jsonRetorno : e.mensagem;

        // The id is found in two steps: first the resource's name from the service, then, among
        // the resources of that name, the first by id whose procedure contains the service.
        const QString nomeRecurso = recursoServico(db, e.nomeApi, e.servico);
        QSqlQuery recurso(db);
        recurso.prepare(QStringLiteral("SELECT id_integracao_recurso, stored_procedure"
                                       "  FROM zelta_mat.integracao_recurso"
                                       " WHERE upper(nome_recurso) = upper(:nome_recurso)"
                                       " ORDER BY id_integracao_recurso"));
        recurso.bindValue(QStringLiteral(":nome_recurso"), nomeRecurso);
        run(recurso);
        QVariant idRecurso;
        while (recurso.next()) {
            if (recurso.value(1).toString().toUpper().contains(e.servico.toUpper())) {
                idRecurso = recurso.value(0);
                break;
            }
        }
        recurso.finish();
        // A normal return, not an error: the caller regards the entry as handled, and the spool
        // drops it.
        if (!idRecurso.isValid()) {
            db.rollback();
            return; // no such resource: nothing is logged
        }

        // Drawn before the updates, because the older rows are given this id as the one that
        // resolves them.
        const qlonglong id = proximoSequencial(db, QStringLiteral("zelta_mat.sq_integracao_log"));

        QSqlQuery anteriores(db);
        anteriores.prepare(
            QStringLiteral("SELECT id_integracao_log FROM zelta_mat.integracao_log"
                           " WHERE id_integracao_recurso = :recurso AND id_integracao_log < :id"
                           "   AND identificador = :identificador AND chave = :chave"
                           "   AND resolve_integracao = 1"));
        anteriores.bindValue(QStringLiteral(":recurso"), idRecurso);
        anteriores.bindValue(QStringLiteral(":id"), id);
        anteriores.bindValue(QStringLiteral(":identificador"), identificador);
        anteriores.bindValue(QStringLiteral(":chave"), e.chave);
        run(anteriores);
        // The ids are collected and the query finished before the updates touch the same table.
        QList<qlonglong> pendentes;
        while (anteriores.next())
            pendentes << anteriores.value(0).toLongLong();
        anteriores.finish();
        // Closes the older open rows, whatever the new outcome. Say row 7 failed with 503 and is
        // open: when row 9 arrives, row 7 gets id_resolve_integracao 9 and resolve_integracao 0.
        // If row 9 failed too, it alone stays open; if it succeeded, none does.
        for (const qlonglong pendente : pendentes) {
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE zelta_mat.integracao_log SET id_resolve_integracao = :novo,"
                                     " resolve_integracao = 0 WHERE id_integracao_log = :id"));
            u.bindValue(QStringLiteral(":novo"), id);
            u.bindValue(QStringLiteral(":id"), pendente);
            run(u);
        }

        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO zelta_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
            " identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)"
            " VALUES (:id, :recurso, :ts, :identificador, :chave, :situacao, :envio, :retorno, :mensagem, "
            ":resolve)"));
        insert.bindValue(QStringLiteral(":id"), id);
        insert.bindValue(QStringLiteral(":recurso"), idRecurso);
        // The time of the exchange, not of this write, so an entry that waited in the spool keeps
        // its real time.
        insert.bindValue(QStringLiteral(":ts"), engineTime(db, e.when));
        insert.bindValue(QStringLiteral(":identificador"), identificador);
        insert.bindValue(QStringLiteral(":chave"), e.chave);
        insert.bindValue(QStringLiteral(":situacao"), s.situacao);
        insert.bindValue(QStringLiteral(":envio"), e.jsonEnvio);
        insert.bindValue(QStringLiteral(":retorno"), e.jsonRetorno);
        insert.bindValue(QStringLiteral(":mensagem"), mensagem);
        insert.bindValue(QStringLiteral(":resolve"), s.resolve);
        run(insert);

        if (pendentes.isEmpty()) {
            // The pointer marks the last clean exchange; the short status follows the
            // first exchange of a key whatever its outcome.
            QSqlQuery u(db);
            if (s.limpa) {
                u.prepare(
                    QStringLiteral("UPDATE zelta_mat.integracao_recurso SET ponteiro_integracao = :ponteiro,"
                                   " ultima_mensagem = :mensagem WHERE id_integracao_recurso = :id"));
                u.bindValue(QStringLiteral(":ponteiro"),
                            e.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            } else {
                u.prepare(QStringLiteral("UPDATE zelta_mat.integracao_recurso SET ultima_mensagem = :mensagem"
                                         " WHERE id_integracao_recurso = :id"));
            }
            u.bindValue(QStringLiteral(":mensagem"), s.ultimaMensagem);
            u.bindValue(QStringLiteral(":id"), idRecurso);
            run(u);
        }
        commitLogTransaction(db);
    } catch (...) {
        db.rollback();
        // The type must survive: gravar and flush choose between spooling, rejecting and raising
        // by it.
        throw;
    }
}

// ---- Deferred log writes ------------------------------------------------------------------
//
// A log entry that meets a lock goes to a spool: a small file beside the database (the
// data folder of the embedded database; the user's data folder for a server), one JSON
// object per entry, rewritten on every change, so that a crash loses none.  The spool is
// written in order on a connection of its own as soon as the lock is gone: from a timer,
// before the next log write, when the screen ends its transaction and when the library
// ends.  A connection that fails keeps the entries for a later try; an entry the database
// refuses for good is moved to a ".rejeitado" file beside the spool, with a warning.

QString spoolPath(const QSqlDatabase& db) {
    if (!isPostgres(db)) {
        const QFileInfo file(db.databaseName());
        // For "/data/erp.db" the joined path "/data/erp.db/../integracao_log.spool" is cleaned to
        // "/data/integracao_log.spool"; the cleaning works on the text alone.
        return QDir::cleanPath(file.absoluteFilePath() + QStringLiteral("/../integracao_log.spool"));
    }
    // Host, port and database name identify the spool, so each server database gets a file of its
    // own. The hash only turns them into a fixed, valid file name of 16 hex digits.
    const QByteArray identity =
        (db.hostName() + QLatin1Char('|') + QString::number(db.port()) + QLatin1Char('|') + db.databaseName())
            .toUtf8();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/Zelta");
    // Opening a file for writing does not create its folder, so the folder is made here.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/integracao_log-") +
           QString::fromLatin1(
               QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16)) +
           QStringLiteral(".spool");
}

// The keys must stay the same as in fromJson; a field added to only one of the two would be lost
// for entries that pass through the file.
QJsonObject toJson(const LogEntry& e) {
    QJsonObject o;
    o[QStringLiteral("servico")] = e.servico;
    o[QStringLiteral("tipo")] = e.tipo;
    o[QStringLiteral("mensagem")] = e.mensagem;
    o[QStringLiteral("nomeApi")] = e.nomeApi;
    o[QStringLiteral("prefixo")] = e.prefixo;
    o[QStringLiteral("jsonRetorno")] = e.jsonRetorno;
    o[QStringLiteral("jsonEnvio")] = e.jsonEnvio;
    o[QStringLiteral("chave")] = e.chave;
    o[QStringLiteral("status")] = e.status;
    o[QStringLiteral("when")] = e.when.toString(Qt::ISODateWithMs);
    o[QStringLiteral("procedimento")] = e.procedimento;
    // Written as text because JSON numbers are often handled as doubles, exact only up to 2^53:
    // 9007199254740993 could come back as 9007199254740992.
    o[QStringLiteral("idRecurso")] = QString::number(e.idRecurso);
    o[QStringLiteral("situacao")] = e.situacao;
    o[QStringLiteral("idContingencia")] = QString::number(e.idContingencia);
    return o;
}

// A missing key gives an empty text, 0 or false instead of an error, so a line written without
// some field still loads.
LogEntry fromJson(const QJsonObject& o) {
    LogEntry e;
    e.servico = o.value(QStringLiteral("servico")).toString();
    e.tipo = o.value(QStringLiteral("tipo")).toInt();
    e.mensagem = o.value(QStringLiteral("mensagem")).toString();
    e.nomeApi = o.value(QStringLiteral("nomeApi")).toString();
    e.prefixo = o.value(QStringLiteral("prefixo")).toString();
    e.jsonRetorno = o.value(QStringLiteral("jsonRetorno")).toString();
    e.jsonEnvio = o.value(QStringLiteral("jsonEnvio")).toString();
    e.chave = o.value(QStringLiteral("chave")).toString();
    e.status = o.value(QStringLiteral("status")).toInt();
    e.when = QDateTime::fromString(o.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    e.procedimento = o.value(QStringLiteral("procedimento")).toBool();
    e.idRecurso = o.value(QStringLiteral("idRecurso")).toString().toLongLong();
    e.situacao = o.value(QStringLiteral("situacao")).toString();
    e.idContingencia = o.value(QStringLiteral("idContingencia")).toString().toLongLong();
    return e;
}

// The queue of entries waiting for the database, oldest first, and its copy on disk. It serves one
// database at a time; use switches it. Nothing here locks, and the timer and the connection belong
// to the thread that created them, so calls must come from that thread.
class PendingLogs : public QObject {
public:
    static PendingLogs& instance() {
        static PendingLogs* pending = new PendingLogs; // lives until the process ends
        return *pending;
    }

    /// Makes the spool of the source's database the current one (loading what a
    /// previous run left in it).
    void use(const QSqlDatabase& source) {
        const QString path = spoolPath(source);
        if (path == path_)
            return;
        if (connection_.isValid()) {
            // The handle is emptied before removeDatabase, which expects that no copy of the
            // connection is left. The name is then free for the clone below.
            connection_.close();
            connection_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
        }
        path_ = path;
        // The clone takes over the settings but is not open; flush opens it when it first needs
        // it.
        connection_ = QSqlDatabase::cloneDatabase(source, name_);
        // Entries of the previous database are not lost: they remain in its own spool file and
        // load again when that database is used.
        entries_.clear();
        load();
        if (entries_.empty())
            timer_.stop();
        else
            timer_.start();
    }

    void add(const QSqlDatabase& source, const LogEntry& entry) {
        use(source);
        entries_.push_back(entry);
        // On disk before add returns, so the entry no longer depends on this process going on.
        save();
        timer_.start();
    }

    int size() const { return static_cast<int>(entries_.size()); }

    // Writes what it can, in order, on the given connection (or its own).  Never waits
    // for a lock.
    bool flush(QSqlDatabase* on = nullptr) {
        if (entries_.empty())
            return true;
        // A caller may lend its open connection; the timer and the final flush use the spool's
        // own, opened on demand.
        QSqlDatabase db = on ? *on : connection_;
        if (!on && !db.isOpen()) {
            if (!db.open())
                return false;
            try {
                applyRole(db);
                applySessionSettings(db);
            } catch (const std::exception&) {
                // Closed again, so that the next try repeats the role and the settings instead of
                // going on with a half-prepared connection.
                db.close();
                return false;
            }
        }
        const std::size_t before = entries_.size();
        bool done = true;
        // Stops at the first entry that has to wait; going on with those behind it would change
        // the order of the log.
        while (!entries_.empty()) {
            try {
                writeLogEntry(db, entries_.front());
            } catch (const LockConflict&) {
                done = false;
                break;
            } catch (const std::exception& e) {
                // Separates a lost connection from a refused entry: if even a trivial SELECT
                // fails, the entry is not to blame and is kept.
                if (!db.isOpen() || db.lastError().type() == QSqlError::ConnectionError ||
                    !QSqlQuery(db).exec(QStringLiteral("SELECT 1 FROM dual"))) {
                    // The connection is gone: the entries wait for a later try.
                    if (!on)
                        db.close();
                    done = false;
                    break;
                }
                // Set aside and then removed like a written one, as it would otherwise block the
                // entries behind it on every try.
                reject(entries_.front(), messageOf(e));
            }
            entries_.pop_front();
        }
        // The file is rewritten once for the whole run, and only if at least one entry left the
        // queue.
        if (entries_.size() != before)
            save();
        // With entries left, the timer keeps running and tries again at the next tick.
        if (done)
            timer_.stop();
        return done;
    }

private:
    PendingLogs() {
        // A try every 300 milliseconds, as long as the event loop runs.
        timer_.setInterval(300);
        connect(&timer_, &QTimer::timeout, this, [this] { flush(); });
        // Last chance when the application ends (the screen's locks are gone by then).
        qAddPostRoutine([] { instance().flush(); });
    }

    void load() {
        // A file that does not exist just means that nothing is waiting.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // One line is one entry: compact JSON writes a line break inside a text as \n, so
        // splitting cannot cut an entry. Blank lines and lines that are not a JSON object are
        // passed over.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject())
                entries_.push_back(fromJson(document.object()));
        }
    }

    void save() {
        if (path_.isEmpty())
            return;
        // An empty queue is represented by no file at all.
        if (entries_.empty()) {
            QFile::remove(path_);
            return;
        }
        // QSaveFile writes to a temporary file and puts it in place at commit, so an interrupted
        // write leaves the previous spool whole.
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) {
            qWarning("Integration log spool %s cannot be written; %d entries are kept in memory only",
                     qUtf8Printable(path_), size());
            return;
        }
        for (const LogEntry& e : entries_)
            file.write(QJsonDocument(toJson(e)).toJson(QJsonDocument::Compact) + '\n');
        if (!file.commit())
            qWarning("Integration log spool %s cannot be written; %d entries are kept in memory only",
                     qUtf8Printable(path_), size());
    }

    // Appends the entry with the reason under "erro"; load never reads this second file, so the
    // entry is not tried again.
    void reject(const LogEntry& entry, const QString& why) {
        QJsonObject o = toJson(entry);
        o[QStringLiteral("erro")] = why;
        QFile file(path_ + QStringLiteral(".rejeitado"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        qWarning("Integration log entry refused by the database (kept in %s): %s",
                 qUtf8Printable(file.fileName()), qUtf8Printable(why));
    }

    // A fixed name is enough, because use removes the old connection before it makes the next.
    const QString name_ = QStringLiteral("zelta_integracao_pendente");
    QString path_;
    QSqlDatabase connection_;
    std::deque<LogEntry> entries_;
    QTimer timer_;
};

} // namespace

// ---- Connection ---------------------------------------------------------------------------

QSqlDatabase openIntegrationConnection(const QString& connectionName) {
    // The connection's target comes from the session parameters: no server means a clone of the
    // adopted connection, a postgres address a server, and other text a path of the embedded
    // database. The caller owns the result and must close it, empty its handle and remove the
    // name, as ~TConexao does.
    if (!DataModule_Library)
        throw Error(QStringLiteral("Database \"Data_Base\" is not connected"));
    const QString server = DataModule_Library->param(QStringLiteral("SERVER NAME")).trimmed();
    QString user = DataModule_Library->param(QStringLiteral("USER NAME"));
    QString password = DataModule_Library->param(QStringLiteral("PASSWORD"));
    QSqlDatabase db;
    if (server.isEmpty()) {
        // The host left no server in the session: a second connection to the database
        // of the adopted one, with its parameters.
        db = QSqlDatabase::cloneDatabase(Data_Base(), connectionName);
        if (db.driverName() == QLatin1String("QSQLITE"))
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (user.isEmpty())
            user = db.userName();
        if (password.isEmpty())
            password = db.password();
    } else if (server.startsWith(QLatin1String("postgresql://")) ||
               server.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(server);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        QString host = url.host();
        // A "host" item in the query part overrides the host of the address, since a folder path
        // cannot stand in the host position.
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("host"))) // folder of a local socket
            host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        db.setHostName(host);
        db.setPort(url.port(5432));
        // The path starts with a slash: "/erp" gives the database "erp".
        db.setDatabaseName(url.path().mid(1));
        // User and password of the session take precedence; those in the address only fill the
        // gaps.
        if (user.isEmpty())
            user = url.userName();
        if (password.isEmpty())
            password = url.password();
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // A text ending in ".db" is the file itself; otherwise it is a folder, so "/data" becomes
        // "/data/erp.db".
        db.setDatabaseName(server.endsWith(QLatin1String(".db")) ? server
                                                                 : server + QStringLiteral("/erp.db"));
        // In milliseconds; NoWait returns to this same value after a log write.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    }
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) {
        QString reason = db.lastError().text();
        // The driver's text may repeat the password, so it is masked. The test for an empty one
        // matters: replacing an empty text would put "***" between all the characters.
        if (!password.isEmpty())
            reason.replace(password, QStringLiteral("***"));
        // The error text was copied before this point, because the handle is emptied here so that
        // the name can be removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DatabaseError(reason);
    }
    // Failing here must not leave an open connection behind under this name, so it is undone as
    // above before the error goes on.
    try {
        applyRole(db);
        applySessionSettings(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

TConexao::TConexao(QObject* parent) : QObject(parent) {
    // Increments before use, so the first connection is zelta_integracao_1.
    connectionName_ = QStringLiteral("zelta_integracao_%1").arg(++connectionCounter);
    conexao_ = openIntegrationConnection(connectionName_);
    // What an earlier run left in the spool of this database is written from now on.
    PendingLogs::instance().use(conexao_);
}

TConexao::~TConexao() {
    // Close, empty the handle, then remove: Qt warns when a connection is removed while a handle
    // to it still exists.
    conexao_.close();
    conexao_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// ---- Small routines -----------------------------------------------------------------------

int TConexao::RetornaTipoOperacao(const QString& AOperacao) {
    // Only the first letter counts, and only in upper case: "INSERT" gives 0, while "insert" and
    // an empty text give 4. textoTipoOperacao and RequestJson rely on these numbers.
    const QChar c = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
    if (c == QLatin1Char('I'))
        return 0;
    if (c == QLatin1Char('U'))
        return 1;
    if (c == QLatin1Char('G'))
        return 2;
    if (c == QLatin1Char('D'))
        return 3;
    return 4;
}

QString TConexao::textoTipoOperacao(int tipo) {
    switch (tipo) {
    case 0:
        return QStringLiteral("INCLUSÃO");
    case 1:
        return QStringLiteral("ALTERAÇÃO");
    case 2:
        return QStringLiteral("CONSULTA");
    case 3:
        return QStringLiteral("EXCLUSÃO");
    default:
        return QStringLiteral("PATCH");
    }
}

// Everything that starts with neither D nor I, an empty text included, counts as an update.
QString TConexao::RetornaOperacao(const QString& AOperacao) {
    if (AOperacao.startsWith(QLatin1Char('D')))
        return QStringLiteral("delete");
    if (AOperacao.startsWith(QLatin1Char('I')))
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

OrderedJson TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                      const QString& Aid_integracao) {
    OrderedJson head;
    head.add(QStringLiteral("documento"), ADocumento);
    head.add(QStringLiteral("operacao"), AOperacao);
    // Sent as a number; a text that is not numeric becomes 0 without an error.
    head.add(QStringLiteral("id_integracao"), Aid_integracao.trimmed().toDouble());
    return head;
}

// Has the same status and message fields as a service's answer, so a caller can read both alike.
// The errorCode is 404 whatever the cause.
QString TConexao::RetornaErroJson(const QString& message) {
    OrderedJson erro;
    erro.add(QStringLiteral("errorCode"), QStringLiteral("404"));
    erro.add(QStringLiteral("status"), QStringLiteral("Erro"));
    erro.add(QStringLiteral("message"), message);
    return QString::fromUtf8(erro.text());
}

// A resource counts as enabled when an API whose name contains ANomeApi has an address; the
// address itself is not tried.
bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso) {
    Query q(conexao_);
    q.sql(QStringLiteral("SELECT a.nome FROM zelta_mat.integracao_recurso r"
                         "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
                         " WHERE upper(r.nome_recurso) = upper(:recurso)"
                         "   AND a.url IS NOT NULL AND a.url <> ''"))
        .bind(QStringLiteral("recurso"), ANomeRecurso)
        .exec();
    while (q.next()) {
        if (q.value(0).toString().toUpper().contains(ANomeApi.toUpper()))
            return true;
    }
    return false;
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso) {
    Query q(conexao_);
    q.sql(QStringLiteral("SELECT r.stored_procedure, a.nome FROM zelta_mat.integracao_recurso r"
                         "  JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
                         " WHERE upper(r.nome_recurso) = upper(:recurso)"
                         "   AND a.url IS NOT NULL AND a.url <> ''"
                         " ORDER BY r.id_integracao_recurso"))
        .bind(QStringLiteral("recurso"), ANomeRecurso)
        .exec();
    while (q.next()) {
        // A resource without a procedure is passed over and the search goes on; if none fits, the
        // resource's own name is returned.
        if (q.value(1).toString().toUpper().contains(ANomeApi.toUpper()) && !q.value(0).isNull())
            return q.value(0).toString();
    }
    return ANomeRecurso;
}

QString TConexao::RetornaRecursoServico(const QString& nomeApi, const QString& servico) {
    try {
        return recursoServico(conexao_, nomeApi, servico);
    } catch (const LockConflict&) {
        return servico;
    }
}

void TConexao::GravaLogIntegracao(const QString& servico, int tipo, const QString& mensagem,
                                  const QString& nomeApi, const QString& prefixo, const QString& jsonRetorno,
                                  const QString& jsonEnvio, const QString& chave, int status) {
    LogEntry entry;
    entry.servico = servico;
    entry.tipo = tipo;
    entry.mensagem = mensagem;
    entry.nomeApi = nomeApi;
    entry.prefixo = prefixo;
    entry.jsonRetorno = jsonRetorno;
    entry.jsonEnvio = jsonEnvio;
    entry.chave = chave;
    entry.status = status;
    // Stamped now, because the entry may be written much later from the spool.
    entry.when = QDateTime::currentDateTime();
    gravar(entry);
}

void TConexao::gravar(const LogEntry& entry) {
    PendingLogs& pending = PendingLogs::instance();
    // Another TConexao may have switched the queue to a different database since this one was
    // created.
    pending.use(conexao_);
    // Earlier entries first, so the log keeps the order of the exchanges.
    if (pending.size() > 0 && !pending.flush(&conexao_)) {
        // Queued behind the entries still waiting; written directly, it would overtake them.
        pending.add(conexao_, entry);
        return;
    }
    try {
        writeLogEntry(conexao_, entry);
    } catch (const LockConflict&) {
        pending.add(conexao_, entry);
    } catch (const std::exception&) {
        // A connection that broke under the write keeps the entry for a later try; a
        // refusal of the database itself is the caller's error.
        if (conexao_.isOpen() && QSqlQuery(conexao_).exec(QStringLiteral("SELECT 1 FROM dual")))
            throw;
        pending.add(conexao_, entry);
    }
}

// Opens a connection just for this entry and closes it on return. The fallback serves only to find
// the right spool and its connection settings when that opening fails.
void TConexao::GravaLogProcedimento(const QSqlDatabase& fallback, const LogEntry& entry) {
    std::unique_ptr<TConexao> conexao;
    try {
        conexao = std::make_unique<TConexao>();
    } catch (const std::exception& e) {
        // No connection of our own now: the entry waits in the spool of the database.
        qWarning("Integration log connection unavailable, entry spooled: %s", e.what());
        PendingLogs::instance().add(fallback, entry);
        return;
    }
    // A refusal by the database still leaves here as an exception; only locks and lost connections
    // are absorbed by the spool.
    conexao->gravar(entry);
}

QString TConexao::arquivoSpool(const QSqlDatabase& db) {
    return spoolPath(db);
}

int TConexao::pendingLogWrites() {
    return PendingLogs::instance().size();
}

// True means that nothing is left waiting; rejected entries count as dealt with.
bool TConexao::flushPendingLogWrites() {
    return PendingLogs::instance().flush();
}

// ---- The exchange -------------------------------------------------------------------------

QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const OrderedJson& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno) {
    // The text is built once, so the log shows the same body that was sent.
    const QByteArray body = AJson.text();
    const QString enviado = QString::fromUtf8(body);
    const int tipo = RetornaTipoOperacao(AOperacao);
    // Two types on purpose: AOperacao selects the HTTP method, AMetodoLog only the wording in the
    // log.
    const int tipoLog = RetornaTipoOperacao(AMetodoLog);

    Query api(conexao_);
    api.sql(QStringLiteral(
                "SELECT id_integracao_api, nome, url, trim(usuario) AS usuario, trim(senha) AS senha"
                "  FROM zelta_mat.integracao_api WHERE upper(nome) = :nome_api"))
        .bind(QStringLiteral("nome_api"), ANomeApi.toUpper())
        .exec();
    QString url;
    QString usuario;
    QString senha;
    if (api.next()) {
        url = api.value(QStringLiteral("url")).toString();
        // One slash is joined on again below, so an address ending in "/api/" must not produce
        // "/api//".
        if (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        usuario = api.value(QStringLiteral("usuario")).toString();
        senha = api.value(QStringLiteral("senha")).toString();
    }
    if (url.isEmpty())
        return RetornaErroJson(QStringLiteral("URL API não informado."));

    QString answer;
    // Keeps an answer in an unexpected form for the handler below, which logs that text itself
    // instead of an error built here.
    QString heldBack;
    bool held = false;
    try {
        HttpAnswer http;
        if (tipo == 0 || tipo == 1 || tipo == 3) {
            HttpRequest request;
            request.method = tipo == 0 ? "POST" : tipo == 1 ? "PUT" : "DELETE";
            request.url = QUrl(url + QLatin1Char('/') + AServico);
            request.body = body;
            request.headers = {
                {"Content-Type", "application/json; charset=utf-8"},
                {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
            };
            request.user = usuario;
            request.password = senha;
            http = httpSend(request);
            // An error status is not raised: the caller gets the server's text and the code in
            // AStatusCode. Only a 403 without a body gets a text of our own.
            if (http.failure == HttpAnswer::Failure::HttpStatus) {
                AStatusCode = http.status;
                const QString errorText = QString::fromUtf8(http.body);
                const QString result = (http.status == 403 && errorText.trimmed().isEmpty())
                                           ? RetornaErroJson(QStringLiteral("403 : Permissão negada"))
                                           : errorText;
                // The row keeps what the server said, so an operator sees why it is pending.
                GravaLogIntegracao(AServico, tipoLog, result, ANomeApi, QString(), QString(), enviado,
                                   Aid_integracao, AStatusCode);
                return result;
            }
            // No HTTP answer at all, for instance a refused connection; the throw ends in the
            // handler at the end of this method, which logs it.
            if (http.failure != HttpAnswer::Failure::None)
                throw Error(http.errorText);
            AStatusCode = http.status;
            answer = QString::fromUtf8(http.body);
        }

        // Accepts the Portuguese key by renaming its first occurrence; 10 is the length of
        // "mensagem" with both quotes. The log and the caller see the renamed form.
        const qsizetype at = answer.indexOf(QLatin1String("\"mensagem\""));
        if (at >= 0)
            answer.replace(at, 10, QStringLiteral("\"message\""));

        // A search in the text, not in the parsed JSON, so the words may stand at any depth of the
        // answer.
        if (answer.contains(QLatin1String("status")) && answer.contains(QLatin1String("message"))) {
            GravaLogIntegracao(AServico, tipoLog, QString(), ANomeApi, QString(), answer, enviado,
                               Aid_integracao, AStatusCode);
            // Unless the caller passes "N", the answer goes back as it is. With "N" its status is
            // judged here: the result is "OK", or an Error carrying the service's message.
            if (AJsonRetorno != QLatin1String("N"))
                return answer;
            const QJsonObject object = QJsonDocument::fromJson(answer.toUtf8()).object();
            if (!object.contains(QStringLiteral("status")))
                return answer;
            const QJsonValue status = object.value(QStringLiteral("status"));
            // A status that is not a text reads as empty and so counts as a failure. The throw
            // reaches the handler below, which adds a second log row with status 404, an open one.
            if (status.toString() != QLatin1String("OK"))
                throw Error(object.value(QStringLiteral("message")).toVariant().toString());
            return QStringLiteral("OK");
        }
        heldBack = answer;
        // An empty answer is not held back, so the handler then logs the standard error JSON in
        // its place.
        held = !answer.isEmpty();
        throw Error(fora);
    } catch (const Error& e) {
        const QString message = e.message();
        const QString result = held ? heldBack : RetornaErroJson(message);
        const QString trimmed = message.trimmed();
        // In "Socket Error # 10061" the number begins after 15 characters, so mid(15, 5) cuts out
        // "10061". Any other text is logged as 404. AStatusCode is not changed here, so it holds a
        // value only if an HTTP answer came first.
        const int status = trimmed.mid(15, 5) == QLatin1String("10061") ? 10061 : 404;
        GravaLogIntegracao(AServico, tipoLog, held ? message : QString(), ANomeApi, QString(), result,
                           enviado, Aid_integracao, status);
        // Logged first, then raised with the untrimmed message, so the caller still has to handle
        // the failure.
        throw Error(message);
    }
}

} // namespace zelta::integration
