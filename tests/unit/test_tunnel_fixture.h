#pragma once

// A fresh install root per test case for the tunnel tests: a temporary working directory, a fake
// platform, the application log inside it, and a context with shrunken timings.

#include "app_context.h"
#include "fake_platform.h"
#include "openvpn.h"
#include "ping_output.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TunnelFixture {
public:
    TunnelFixture() : log(dir.filePath(QStringLiteral("PLR.log"))), ctx(platform, log) {
        QDir::setCurrent(dir.path());
        ctx.installRoot = dir.path();
        tunnel::placeOpenVpnLog(ctx.tunnel, ctx.installRoot);
        ctx.timings = shrunkTimings();
    }
    ~TunnelFixture() { QDir::setCurrent(m_previousDir); }
    TunnelFixture(const TunnelFixture&) = delete;
    TunnelFixture& operator=(const TunnelFixture&) = delete;

    static Timings shrunkTimings() {
        using ms = std::chrono::milliseconds;
        Timings t;
        t.afterElevatedStart = ms(0);
        t.afterOpenVpnEnd = ms(0);
        t.beforeOpenVpnStart = ms(0);
        t.progressTick = ms(1);
        t.verificationWait = ms(1);
        t.verificationRetry = ms(1);
        t.disconnectWaitLimit = ms(30);
        t.heartbeatPause = ms(5);
        t.statusPoll = ms(5);
        t.network = ms(2000);
        return t;
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    void write(const QString& relative, const QByteArray& bytes, bool append = false) const {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(full));
        file.write(bytes);
    }

    // An OpenVPN root "vpn" under the install root, with or without its executable and "client.ovpn".
    QString makeOpenVpnRoot(bool withExecutable, bool withConfig,
                            const QByteArray& config = "client\n") const {
        const QString root = path(QStringLiteral("vpn"));
        QDir().mkpath(root + QStringLiteral("/bin"));
        QDir().mkpath(root + QStringLiteral("/config"));
        if (withExecutable)
            write(QStringLiteral("vpn/bin/") + QString::fromStdString(platform::imageName("openvpn")),
                  "#!/bin/sh\n");
        if (withConfig)
            write(QStringLiteral("vpn/config/client.ovpn"), config);
        return root;
    }

    // The records of "PLR.log" as "LEVEL - message", without the time stamp.
    QStringList appLogRecords() const {
        QFile file(log.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList records;
        const QStringList lines =
            QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const int cut = line.indexOf(QStringLiteral(" - "));
            records.append(cut < 0 ? line : line.mid(cut + 3));
        }
        return records;
    }

    QTemporaryDir dir;
    FakePlatform platform;
    AppLog log;
    AppContext ctx;

private:
    QString m_previousDir = QDir::currentPath();
};

// True inside the private namespaces of scripts/netns-run: the marker it sets, and a network with
// loopback alone (so that a real ping or a real tunnel cannot reach past this machine, and ending a
// process by image name reaches only the namespace's own).
inline bool inPrivateNamespace() {
    if (qgetenv("PELLUCOR_IN_PRIVATE_NETNS") != "1")
        return false;
    QFile devices(QStringLiteral("/proc/net/dev"));
    if (!devices.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = devices.readAll().split('\n');
    int interfaces = 0;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        ++interfaces;
        if (line.left(colon).trimmed() != "lo")
            return false;
    }
    return interfaces == 1;
}

// The bytes of a fixture file of the tunnel tests.
inline QByteArray tunnelTestData(const QString& relative) {
    QFile file(QStringLiteral(TUNNEL_TEST_DATA "/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(relative));
    return file.readAll();
}

// The system ping's report of a ping that got answers, as the fake platform hands it back.
inline std::string alivePing() {
    return tunnelTestData(tunnel::kSystemPingFormat == tunnel::PingFormat::Windows
                              ? QStringLiteral("ping/windows-en-cp1252-alive.txt")
                              : QStringLiteral("ping/linux-loopback-alive.txt"))
        .toStdString();
}
