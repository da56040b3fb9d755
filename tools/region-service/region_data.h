#pragma once

// The region service's data folder: accounts with their password hashes, devices and fault
// injection, and the five OpenVPN files per certificate name. Format: README.md.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace region {

// What a request is, for fault targeting: "activation", "file1" ... "file5", "status", "quit".
// A fault's target list may also hold "*" for every request.
struct Faults {
    int delayMs = 0;
    QStringList delayOn; // empty: every reply is delayed
    QStringList closeBeforeReply;
    QStringList splitReply;
    QStringList noHeaderEnd;
    std::optional<QByteArray> certName;      // the activation answers this instead of the real name
    std::optional<QByteArray> contentLength; // the status reply's Content-Length value, verbatim
    bool exactContentLength = false;         // status body exactly as long as announced
    bool keepOpen = false;                   // stay connected after a status or quit reply
    qint64 statusPadding = 0;                // filler bytes (lines without "-") after the devices
    std::optional<QByteArray> statusBody;    // the status body, verbatim, instead of device lines

    static bool targets(const QStringList& list, const QString& target) {
        return list.contains(target) || list.contains(QStringLiteral("*"));
    }
};

struct Device {
    QString name, ip, status, remark, model;
};

struct Account {
    QString group;
    QString user;
    QString passwordHash; // pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>
    QString certName;
    bool allowed = true;
    QList<Device> devices;
    Faults faults;
};

class RegionData final {
public:
    // Reads accounts.json in `folder`; the certificate files are read from disk when requested.
    bool load(const QString& folder, QString* error);

    const Account* find(const QString& group, const QString& user) const;
    // The bytes of one of the five files of `certName` ("ca.crt", "ta.key", "client.crt",
    // "client.key", "client.ovpn"); nullopt when it cannot be read.
    std::optional<QByteArray> certificateFile(const QString& certName, const QString& file) const;

    const QList<Account>& accounts() const { return m_accounts; }

private:
    QString m_folder;
    QList<Account> m_accounts;
};

// A new hash of `password` in the stored format, with a random salt.
QString hashPassword(const QString& password, int iterations);
// Whether `password` matches `stored`; false for a malformed hash. Constant-time comparison.
bool verifyPassword(const QString& stored, const QString& password);

} // namespace region
