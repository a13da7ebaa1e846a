/*
 * Sends an HTTP request and blocks in a local event loop until the reply finishes or the read
 * time-out aborts it. httpSend builds the request, starts it, waits, and then sorts the outcome
 * into one HttpAnswer. The time-out is shared by all calls and read again at each restart of the
 * timer, so a change also reaches a running exchange at its next progress signal.
 */
#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace zelta::integration {

namespace {
constexpr int defaultReadTimeoutMs = 120000;
int currentReadTimeoutMs = defaultReadTimeoutMs;
} // namespace

int readTimeoutMs() {
    return currentReadTimeoutMs;
}

void setReadTimeoutMs(int milliseconds) {
    currentReadTimeoutMs = milliseconds > 0 ? milliseconds : defaultReadTimeoutMs;
}

QString refusedConnectionText() {
    // The text before the number is 15 characters long; another length would move the number away
    // from its documented position.
    return QStringLiteral("Socket Error # 10061\r\nConnection refused.");
}

HttpAnswer httpSend(const HttpRequest& request, QNetworkAccessManager* manager) {
    std::unique_ptr<QNetworkAccessManager> own;
    if (!manager) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }

    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect comes back with its own status, so a 302 ends as Failure::HttpStatus.
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& header : request.headers)
        netRequest.setRawHeader(header.first, header.second);
    // Set after the caller's headers, so these credentials replace an Authorization header given
    // there. Either field alone is enough to send them.
    if (!request.user.isEmpty() || !request.password.isEmpty()) {
        const QByteArray credentials =
            (request.user + QLatin1Char(':') + request.password).toUtf8().toBase64();
        netRequest.setRawHeader("Authorization", "Basic " + credentials);
    }

    QNetworkReply* reply = nullptr;
    if (request.method == "GET")
        reply = manager->get(netRequest);
    else if (request.method == "POST")
        reply = manager->post(netRequest, request.body);
    else if (request.method == "PUT")
        reply = manager->put(netRequest, request.body);
    else
        reply = manager->sendCustomRequest(netRequest, request.method, request.body);

    // Wait for the answer; the read time-out restarts whenever data moves.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort(), which makes the reply finish and ends the loop, so the code below
        // can tell a time-out from other failures.
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, [&] { timer.start(readTimeoutMs()); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [&] { timer.start(readTimeoutMs()); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(readTimeoutMs());
    // A reply that has already finished would not signal again, and the loop would go on waiting.
    // Timers and network events are still handled during the wait, so other slots can run before
    // this call returns.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    HttpAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        answer.body = reply->readAll();
    // The order matters: an aborted reply may already have a status, and Qt also reports 4xx and
    // 5xx through error().
    if (timedOut) {
        answer.failure = HttpAnswer::Failure::TimedOut;
        answer.errorText = QStringLiteral("Read timed out.");
    } else if (answer.status != 0) {
        if (answer.status < 200 || answer.status > 299)
            answer.failure = HttpAnswer::Failure::HttpStatus;
    } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
        answer.failure = HttpAnswer::Failure::Refused;
        answer.errorText = refusedConnectionText();
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.failure = HttpAnswer::Failure::Other;
        answer.errorText = reply->errorString();
    } else {
        // No status and no error still counts as a failure, since no HTTP answer arrived.
        answer.failure = HttpAnswer::Failure::Other;
        answer.errorText = QStringLiteral("Connection closed gracefully.");
    }
    // The reply must go before a local manager does.
    delete reply;
    return answer;
}

} // namespace zelta::integration
