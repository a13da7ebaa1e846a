#pragma once
// A small HTTP(S) server on loopback that stands in for the plant's outside APIs: the
// maker's integration API and the webhook receiver.  It records every request it gets
// and answers as it is told: OK, a business error, a malformed body, an HTTP error
// status, slowly, or not at all.  Tests run it in-process; the program
// zelta-integration-stub runs it for the demo (see main.cpp).
//
// Paths under /__stub/ control a running stub instead of being recorded:
//   POST   /__stub/answer    {"status":200,"body":"...","delayMs":0,"silent":false}
//   POST   /__stub/mode      {"mode":"ok|error|malformed|http500|http403|slow|silent"}
//   GET    /__stub/requests  the recorded requests as a JSON array
//   DELETE /__stub/requests  forgets them

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace zelta::stub {

struct StubAnswer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;     // answer after this pause
    bool silent = false; // accept the request and never answer

    static StubAnswer ok(); // {"result":1,"status":"OK","message":"..."}
    static StubAnswer
    businessError(const QString& message); // {"result":0,"status":message,"message":message}
    static StubAnswer malformed();         // {"result":1}
    static StubAnswer httpError(int status, const QByteArray& body = QByteArray());
    static StubAnswer slow(int delayMs);
    static StubAnswer noAnswer();
    /// A preset by name (ok, error, malformed, http500, http403, slow, silent).
    static StubAnswer byName(const QString& mode, bool* known = nullptr);
};

struct StubRequest {
    QByteArray method;
    QByteArray path;                      // with the query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool encrypted = false;
};

class IntegrationStub : public QTcpServer {
    Q_OBJECT
public:
    explicit IntegrationStub(QObject* parent = nullptr);
    ~IntegrationStub() override;

    /// Serves HTTPS with this certificate and key (before start()).
    void setTls(const QSslCertificate& certificate, const QSslKey& key);
    /// Listens on 127.0.0.1; port 0 picks a free one.  Returns false when it cannot.
    bool start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return serverPort(); }
    /// "http://127.0.0.1:<port>" or "https://localhost:<port>".
    QString baseUrl() const;

    /// The answer for requests when no queued answer is left.
    void setDefaultAnswer(const StubAnswer& answer) { default_ = answer; }
    /// Answers the next requests in order, then the default again.
    void enqueue(const StubAnswer& answer) { queue_.append(answer); }

    const QList<StubRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const zelta::stub::StubRequest& request);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const StubRequest& request);
    bool control(QTcpSocket* socket, const StubRequest& request);

    bool tls_ = false;
    QSslCertificate certificate_;
    QSslKey key_;
    StubAnswer default_ = StubAnswer::ok();
    QList<StubAnswer> queue_;
    QList<StubRequest> requests_;
};

/// Writes one HTTP/1.1 answer and closes the connection.
void writeAnswer(QTcpSocket* socket, int status, const QByteArray& body,
                 const QByteArray& contentType = "application/json; charset=utf-8");

} // namespace zelta::stub
