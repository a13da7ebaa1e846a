#pragma once
// Blocking HTTP exchanges for the integration code.
//
// The screens call the integration synchronously: a request blocks the caller until the
// answer or the read time-out, while a local event loop keeps the windows painting (user
// input is held back until the exchange ends).  Certificates of HTTPS hosts are verified
// against the trusted authorities of the default SSL configuration.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace zelta::integration {

struct HttpRequest {
    QByteArray method = "GET"; // GET, POST, PUT, DELETE (DELETE may carry a body)
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Basic authentication sent with the first request (never shown in any text).
    QString user;
    QString password;
};

struct HttpAnswer {
    enum class Failure {
        None,       // a 2xx answer
        HttpStatus, // the server answered with a status outside 200..299
        Refused,    // nobody listens at the address
        TimedOut,   // no data within the read time-out
        Other,      // name resolution, TLS, reset...
    };
    Failure failure = Failure::None;
    int status = 0;    // HTTP status when the server answered
    QByteArray body;   // the answer's body (also for HTTP error statuses)
    QString errorText; // the client's error text for Refused, TimedOut and Other
};

/// The read time-out: the longest wait for data from the server (default 120 s).
int readTimeoutMs();
/// Changes the read time-out (tests); a value <= 0 restores the default.
void setReadTimeoutMs(int milliseconds);

/// The error text of a refused connection; its characters 16 to 20 read "10061",
/// the socket error number the log keeps for a refused connection.
QString refusedConnectionText();

/// Sends one request and waits for the answer.  Never throws for network failures:
/// they come back in HttpAnswer::failure.  Redirects are not followed.
HttpAnswer httpSend(const HttpRequest& request, QNetworkAccessManager* manager = nullptr);

} // namespace zelta::integration
