// region-service: the regional remote-access service for development, demos and tests. Speaks the
// service side of the protocol over TLS on one IPv4 address (port 8092 unless told otherwise) and
// answers from a data folder (README.md).

#include "region_data.h"
#include "region_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <cstdio>

namespace {

// Gives back the exit code 1, so main can report and stop in a single return statement.
int fail(const QString& message) {
    QTextStream(stderr) << "region-service: " << message << Qt::endl;
    return 1;
}

// QSslKey has to be told the algorithm before it parses, and the PEM text is not inspected here,
// so EC is tried first and then RSA. A key of another kind, or text that is no key, comes back
// null, which main checks for. No passphrase is passed on.
QSslKey readKey(const QByteArray& pem) {
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return QSslKey();
}

} // namespace

// Runs in one of two modes: hash one password and exit, or check every input and then serve until
// the event loop ends. All checks come before listen(), so a bad folder, port or key ends the
// process with code 1 before a client can connect.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("region-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference regional remote-access service"));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("IPv4 address to listen on."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port."), QStringLiteral("port"),
                                  QStringLiteral("8092"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder."),
                                  QStringLiteral("folder"));
    const QCommandLineOption cert(
        QStringLiteral("cert"),
        QStringLiteral("Server certificate chain (PEM); default <data>/tls/server.crt."),
        QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("Server private key (PEM); default <data>/tls/server.key."),
                                 QStringLiteral("file"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Request log (JSON lines); default <data>/requests.log."),
                                 QStringLiteral("file"));
    const QCommandLineOption hash(
        QStringLiteral("hash-password"),
        QStringLiteral("Read a password from standard input, print its stored form."));
    const QCommandLineOption iterations(QStringLiteral("iterations"),
                                        QStringLiteral("PBKDF2 iterations for --hash-password."),
                                        QStringLiteral("count"), QStringLiteral("100000"));
    parser.addOptions({listen, port, data, cert, key, log, hash, iterations});
    // process() deals with --help and unknown options itself and exits the program in those cases,
    // so the code below sees only arguments that parsed.
    parser.process(app);

    // Handled before the --data check, because hashing needs no data folder. The password comes
    // from standard input, which keeps it off the command line, and the printed line is what an
    // account's "password" field in accounts.json holds.
    if (parser.isSet(hash)) {
        QTextStream in(stdin);
        const QString password = in.readLine();
        const QString stored = region::hashPassword(password, parser.value(iterations).toInt());
        if (stored.isEmpty())
            return fail(QStringLiteral("cannot hash"));
        QTextStream(stdout) << stored << Qt::endl;
        return 0;
    }

    if (!parser.isSet(data))
        return fail(QStringLiteral("--data is required"));
    const QDir folder(parser.value(data));
    const QHostAddress address(parser.value(listen));
    // QHostAddress parses literal addresses and looks up no names, so "localhost" is refused here
    // just as "::1" is.
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("--listen needs an IPv4 address"));
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // The range has to be checked before the cast to quint16 below, which would silently turn
    // 70000 into 4464. Port 0 is refused because the system would then pick a port of its own.
    if (!portOk || portNumber == 0 || portNumber > 65535)
        return fail(QStringLiteral("bad --port"));

    region::RegionData regionData;
    QString error;
    if (!regionData.load(folder.path(), &error))
        return fail(error);

    // --cert and --key are independent: either one can be given alone while the other keeps its
    // default below the data folder.
    QFile certFile(parser.isSet(cert) ? parser.value(cert)
                                      : folder.filePath(QStringLiteral("tls/server.crt")));
    QFile keyFile(parser.isSet(key) ? parser.value(key) : folder.filePath(QStringLiteral("tls/server.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the certificate or the key"));
    // The order in the file matters: Qt presents the first certificate as the server's own, so it
    // must be the one that belongs to the private key, with any intermediates after it.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey privateKey = readKey(keyFile.readAll());
    if (chain.isEmpty() || privateKey.isNull())
        return fail(QStringLiteral("unusable certificate or key"));

    // The server takes the log and regionData by reference. Both are declared before it and so are
    // destroyed after it; keep that order.
    region::RequestLog requestLog(parser.isSet(log) ? parser.value(log)
                                                    : folder.filePath(QStringLiteral("requests.log")));
    region::RegionServer server(regionData, chain, privateKey, requestLog);
    if (!server.listen(address, static_cast<quint16>(portNumber)))
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(portNumber)
                        .arg(server.errorString()));
    // Tests wait for this line before they connect.
    std::printf("region-service: listening on %s:%u\n", address.toString().toUtf8().constData(), portNumber);
    // When standard output is a pipe it is block buffered, and the line would sit in the buffer
    // while exec() runs.
    std::fflush(stdout);
    return app.exec();
}
