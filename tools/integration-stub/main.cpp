// zelta-integration-stub: the outside APIs of the plant on this computer, for the demo
// and for trying the integration by hand.
//
//   zelta-integration-stub [--port N] [--mode ok|error|malformed|http500|http403|slow|silent]
//                          [--cert file.pem --key file.pem]
//
// Every request is printed (method, path, body; never the credentials).  A running stub
// is steered with the /__stub/ paths described in IntegrationStub.h.
#include "IntegrationStub.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>

// Exit code 2 stands for a wrong option or an unreadable certificate or key, 1 for a port that
// cannot be opened; otherwise the event loop's own code is returned.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelta-integration-stub"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for the integration API and the webhook receiver"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 = any)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("How to answer."),
                                        QStringLiteral("mode"), QStringLiteral("ok"));
    const QCommandLineOption certOption(
        QStringLiteral("cert"), QStringLiteral("PEM certificate (serves HTTPS)."), QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("PEM private key."),
                                       QStringLiteral("file"));
    parser.addOptions({portOption, modeOption, certOption, keyOption});
    // Ends the program itself on --help or an option it does not know.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    zelta::stub::IntegrationStub stub;
    bool known = false;
    stub.setDefaultAnswer(zelta::stub::StubAnswer::byName(parser.value(modeOption), &known));
    // byName falls back to the ok answer for an unknown name, so without this check a mistyped
    // mode would go unnoticed.
    if (!known) {
        err << "Unknown mode: " << parser.value(modeOption) << Qt::endl;
        return 2;
    }
    if (parser.isSet(certOption)) {
        QFile certFile(parser.value(certOption));
        QFile keyFile(parser.value(keyOption));
        // With --cert but no --key the key's file name is empty, so its open fails and the program
        // ends here. A --key without --cert is ignored.
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            err << "Cannot read the certificate or the key" << Qt::endl;
            return 2;
        }
        // Has to come before start(), so that the first connection is already encrypted. The key
        // is read as RSA.
        stub.setTls(QSslCertificate(&certFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    }
    if (!stub.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        err << "Cannot listen: " << stub.errorString() << Qt::endl;
        return 1;
    }
    // The stub emits this after control has had its turn, so /__stub/ calls are not printed. The
    // line appears before the answer goes out, even when that is slow or silent.
    QObject::connect(&stub, &zelta::stub::IntegrationStub::requestReceived, &app,
                     [&out](const zelta::stub::StubRequest& r) {
                         out << r.method << ' ' << QString::fromUtf8(r.path) << ' '
                             << QString::fromUtf8(r.body) << Qt::endl;
                     });
    // Asked for after start(), so that with --port 0 the port really chosen is shown.
    out << "Listening at " << stub.baseUrl() << Qt::endl;
    return app.exec();
}
