/*
 * Answers HTTP requests over plain TCP or TLS with prepared replies and keeps what it received.
 * incomingConnection wraps the socket, readFrom collects bytes until a request is whole, and
 * handle first offers it to control, which takes the /__stub/ paths. Other requests are recorded,
 * announced by signal and answered through writeAnswer, which also closes the connection. A queued
 * answer is used once; default_ serves when the queue is empty. Everything runs on the event loop,
 * so the owning thread must keep one running.
 */
#include "IntegrationStub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace zelta::stub {

namespace {

// A status not listed still gets a phrase, so the status line stays well formed: 418 is sent as
// "418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray jsonOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What is buffered per connection until a whole request has arrived.
const char* bufferProperty = "zeltaStubBuffer";

} // namespace

StubAnswer StubAnswer::ok() {
    StubAnswer a;
    a.body = jsonOf({{QStringLiteral("result"), 1},
                     {QStringLiteral("status"), QStringLiteral("OK")},
                     {QStringLiteral("message"), QStringLiteral("Mensagem recebida")}});
    return a;
}

// The HTTP status stays 200; the refusal shows only in the body, as result 0 and the message.
StubAnswer StubAnswer::businessError(const QString& message) {
    StubAnswer a;
    a.body = jsonOf({{QStringLiteral("result"), 0},
                     {QStringLiteral("status"), message},
                     {QStringLiteral("message"), message}});
    return a;
}

StubAnswer StubAnswer::malformed() {
    StubAnswer a;
    // This parses as JSON but lacks the status and message fields that ok() sends.
    a.body = "{\"result\":1}";
    return a;
}

StubAnswer StubAnswer::httpError(int status, const QByteArray& body) {
    StubAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

StubAnswer StubAnswer::slow(int delayMs) {
    StubAnswer a = ok();
    a.delayMs = delayMs;
    return a;
}

StubAnswer StubAnswer::noAnswer() {
    StubAnswer a;
    a.silent = true;
    return a;
}

// An unknown name yields the ok() answer, so a caller that must tell the two apart has to pass
// known and check it. A null known is allowed.
StubAnswer StubAnswer::byName(const QString& mode, bool* known) {
    if (known)
        *known = true;
    if (mode == QLatin1String("ok"))
        return ok();
    if (mode == QLatin1String("error"))
        return businessError(QStringLiteral("Pedido recusado pelo destino"));
    if (mode == QLatin1String("malformed"))
        return malformed();
    if (mode == QLatin1String("http500"))
        return httpError(500, "Falha interna");
    if (mode == QLatin1String("http403"))
        return httpError(403);
    if (mode == QLatin1String("slow"))
        return slow(5000);
    if (mode == QLatin1String("silent"))
        return noAnswer();
    if (known)
        *known = false;
    return ok();
}

IntegrationStub::IntegrationStub(QObject* parent) : QTcpServer(parent) {}

IntegrationStub::~IntegrationStub() = default;

// Read for each connection as it comes in and also by baseUrl(); a call after start() would leave
// earlier connections plain.
void IntegrationStub::setTls(const QSslCertificate& certificate, const QSslKey& key) {
    tls_ = true;
    certificate_ = certificate;
    key_ = key;
}

bool IntegrationStub::start(quint16 port, const QHostAddress& address) {
    return listen(address, port);
}

QString IntegrationStub::baseUrl() const {
    // port() is 0 until start() has succeeded, so the address is of use only after that.
    return tls_ ? QStringLiteral("https://localhost:%1").arg(port())
                : QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Takes over from QTcpServer and does not add the socket to its pending connections, so
// nextPendingConnection() never returns it. The socket is a child of the stub and is deleted with
// it at the latest.
void IntegrationStub::incomingConnection(qintptr socketDescriptor) {
    QTcpSocket* socket = nullptr;
    if (tls_) {
        auto* ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(socketDescriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(certificate_);
        ssl->setPrivateKey(key_);
        // As a server this means the client is not asked for a certificate.
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl](const QList<QSslError>&) { ssl->abort(); });
        // The certificate and key have to be in place before the handshake starts.
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    // QSslSocket signals readyRead for decrypted data, so both kinds of socket share the same
    // reading code.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Deletion is deferred because disconnected can be emitted while the socket's own code, or
    // readFrom, is still on the stack.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// TCP keeps no message borders: a request may come in pieces, or two may come at once. The bytes
// not yet used wait in a property of the socket, so each connection has its own buffer and it goes
// away with the socket.
void IntegrationStub::readFrom(QTcpSocket* socket) {
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        // Splitting at the line feed leaves a carriage return at the end of each line, which
        // trimmed() removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        StubRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Only the first colon separates, so "Host: localhost:8765" is stored as host with the
            // value localhost:8765. Lines without a name before the colon are passed over.
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, and the request then ends with its headers.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line that ends the headers. With headerEnd at 60 and a length of 10,
        // the request is whole at 74 bytes; until then the loop stops and waits for more.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, length);
        request.encrypted = tls_;
        // What remains starts with the next request, which the loop then tries.
        buffer.remove(0, headerEnd + 4 + length);
        handle(socket, request);
    }
    socket->setProperty(bufferProperty, buffer);
}

// Control calls return first, so they are neither recorded nor use up a queued answer.
void IntegrationStub::handle(QTcpSocket* socket, const StubRequest& request) {
    if (control(socket, request))
        return;
    requests_.append(request);
    // Emitted before the answer is chosen, so a directly connected slot can still enqueue the
    // answer for this very request.
    emit requestReceived(request);
    const StubAnswer answer = queue_.isEmpty() ? default_ : queue_.takeFirst();
    if (answer.silent)
        return; // keep the connection open and never answer
    if (answer.delayMs > 0) {
        // The client may hang up during the pause and the socket is then deleted; the guarded
        // pointer turns null and the answer is dropped.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(answer.delayMs, this, [guarded, answer] {
            if (guarded)
                writeAnswer(guarded, answer.status, answer.body);
        });
        return;
    }
    writeAnswer(socket, answer.status, answer.body);
}

// Returns true for everything under the prefix, even an unknown command, which gets a 404 and
// never reaches the recorded requests.
bool IntegrationStub::control(QTcpSocket* socket, const StubRequest& request) {
    if (!request.path.startsWith("/__stub/"))
        return false;
    // The prefix is 8 characters long, so "/__stub/mode" leaves "mode".
    const QByteArray what = request.path.mid(8);
    // A body that is not a JSON object gives an empty one, and the defaults below apply: status
    // 200, no text, no delay, not silent.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (what == "answer" && request.method == "POST") {
        StubAnswer answer;
        answer.status = body.value(QStringLiteral("status")).toInt(200);
        answer.body = body.value(QStringLiteral("body")).toString().toUtf8();
        answer.delayMs = body.value(QStringLiteral("delayMs")).toInt();
        answer.silent = body.value(QStringLiteral("silent")).toBool();
        // Answers already queued still go out before this one.
        default_ = answer;
        writeAnswer(socket, 200, "{}");
    } else if (what == "mode" && request.method == "POST") {
        bool known = false;
        const StubAnswer answer = StubAnswer::byName(body.value(QStringLiteral("mode")).toString(), &known);
        // An unknown mode leaves the current default in force and is told to the caller by a 400.
        if (known)
            default_ = answer;
        writeAnswer(socket, known ? 200 : 400, "{}");
    } else if (what == "requests" && request.method == "GET") {
        QJsonArray list;
        for (const StubRequest& r : requests_) {
            QJsonObject headers;
            for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it) {
                if (it.key() != "authorization") // the credentials stay with the stub
                    headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
            }
            list.append(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(r.method)},
                                    {QStringLiteral("path"), QString::fromUtf8(r.path)},
                                    {QStringLiteral("headers"), headers},
                                    {QStringLiteral("body"), QString::fromUtf8(r.body)}});
        }
        writeAnswer(socket, 200, QJsonDocument(list).toJson(QJsonDocument::Indented));
    } else if (what == "requests" && request.method == "DELETE") {
        // Only the record is emptied; the default answer and the queue stay as they are.
        requests_.clear();
        writeAnswer(socket, 200, "{}");
    } else {
        writeAnswer(socket, 404, "{}");
    }
    return true;
}

void writeAnswer(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    // Qt sends what is still waiting to be written before it closes, so the answer is not cut off.
    socket->disconnectFromHost();
}

} // namespace zelta::stub
