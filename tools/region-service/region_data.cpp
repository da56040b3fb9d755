/*
 * Loads the accounts from accounts.json, reads certificate files on demand, and creates and checks
 * password hashes. load() builds the whole account list first and stores it only when every entry
 * is valid; find() then hands out pointers into that list, so it must not be loaded again while a
 * caller still holds one. Hashing and checking share one PBKDF2 helper, and the stored text
 * carries its own salt and iteration count, so checking needs nothing but that text and the
 * password.
 */
#include "region_data.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace region {

namespace {

constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

// Derives kHashBytes bytes with HMAC-SHA256. OpenSSL reports success as 1; anything else becomes
// nullopt, so callers can't mistake the zero-filled buffer for a hash.
std::optional<QByteArray> pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), out.size(), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return std::nullopt;
    return out;
}

// A certName becomes a folder name below certs/, so separators, drive colons and ".." are refused
// to keep the path inside it. The ".." test looks anywhere in the name: "demo" passes, "a..b" does
// not.
bool isSafeFileStem(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QStringLiteral(".."));
}

// Lets a fault target be written as a single string or as an array: "status" and ["status"] give
// the same list. toArray() is empty for a string, so nothing is added twice, and a missing key
// gives an empty list.
QStringList stringList(const QJsonValue& value) {
    QStringList list;
    if (value.isString())
        list << value.toString();
    const QJsonArray array = value.toArray();
    for (const QJsonValue& v : array)
        list << v.toString();
    return list;
}

// Keeps an absent key apart from an empty string: the first gives nullopt, meaning no override,
// the second an override with no bytes.
std::optional<QByteArray> optionalBytes(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString().toUtf8();
}

// Missing keys fall back to 0, false, an empty list or nullopt, so an account without a "faults"
// object gets normal replies.
Faults readFaults(const QJsonObject& o) {
    Faults f;
    const QJsonObject delay = o.value(QStringLiteral("delay")).toObject();
    f.delayMs = delay.value(QStringLiteral("ms")).toInt();
    f.delayOn = stringList(delay.value(QStringLiteral("on")));
    f.closeBeforeReply = stringList(o.value(QStringLiteral("closeBeforeReply")));
    f.splitReply = stringList(o.value(QStringLiteral("splitReply")));
    f.noHeaderEnd = stringList(o.value(QStringLiteral("noHeaderEnd")));
    f.certName = optionalBytes(o, "certName");
    f.contentLength = optionalBytes(o, "contentLength");
    f.exactContentLength = o.value(QStringLiteral("exactContentLength")).toBool();
    f.keepOpen = o.value(QStringLiteral("keepOpen")).toBool();
    // Read as a double because toInt() gives 0 for numbers beyond the int range, such as
    // 3000000000.
    f.statusPadding = static_cast<qint64>(o.value(QStringLiteral("statusPadding")).toDouble());
    f.statusBody = optionalBytes(o, "statusBody");
    return f;
}

} // namespace

bool RegionData::load(const QString& folder, QString* error) {
    // Returns false so that each error path is a single return; `error` may be null.
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(QDir(folder).filePath(QStringLiteral("accounts.json")));
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.fileName() + QStringLiteral(": ") + file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull())
        return failed(file.fileName() + QStringLiteral(": ") + parseError.errorString());
    QList<Account> accounts;
    // toObject-style access never fails: a file without an "accounts" array loads successfully
    // with no accounts.
    const QJsonArray list = document.object().value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject o = value.toObject();
        Account a;
        a.group = o.value(QStringLiteral("group")).toString();
        a.user = o.value(QStringLiteral("user")).toString();
        a.passwordHash = o.value(QStringLiteral("password")).toString();
        a.certName = o.value(QStringLiteral("certName")).toString();
        // Only an explicit false blocks an account; leaving the key out allows it.
        a.allowed = o.value(QStringLiteral("allowed")).toBool(true);
        if (a.group.isEmpty() || a.user.isEmpty())
            return failed(QStringLiteral("an account without group or user"));
        if (!isSafeFileStem(a.certName))
            return failed(QStringLiteral("account %1\\%2: unusable certName").arg(a.group, a.user));
        const QJsonArray devices = o.value(QStringLiteral("devices")).toArray();
        for (const QJsonValue& d : devices) {
            const QJsonObject dev = d.toObject();
            a.devices.append(Device{dev.value(QStringLiteral("name")).toString(),
                                    dev.value(QStringLiteral("ip")).toString(),
                                    dev.value(QStringLiteral("status")).toString(),
                                    dev.value(QStringLiteral("remark")).toString(),
                                    dev.value(QStringLiteral("model")).toString()});
        }
        a.faults = readFaults(o.value(QStringLiteral("faults")).toObject());
        accounts.append(a);
    }
    // Assigned only after every entry has passed, so a failed load leaves the previous folder and
    // accounts untouched.
    m_folder = folder;
    m_accounts = accounts;
    return true;
}

// Compares exactly, including case. If two entries share group and user, the first in the file
// wins. The pointer refers into m_accounts and is valid until the next load().
const Account* RegionData::find(const QString& group, const QString& user) const {
    for (const Account& a : m_accounts) {
        if (a.group == group && a.user == user)
            return &a;
    }
    return nullptr;
}

std::optional<QByteArray> RegionData::certificateFile(const QString& certName, const QString& file) const {
    if (!isSafeFileStem(certName))
        return std::nullopt;
    // The two-argument arg() fills both places in one pass, so a "%2" inside certName is not taken
    // for a placeholder. `file` is used as given; callers pass names from a fixed table.
    QFile f(QDir(m_folder).filePath(QStringLiteral("certs/%1/%2").arg(certName, file)));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Each call draws a new salt, so hashing one password twice gives two different strings. An empty
// result means that the random generator or the derivation failed.
QString hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        return QString();
    const std::optional<QByteArray> hash = pbkdf2(password.toUtf8(), salt, iterations);
    if (!hash)
        return QString();
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash->toBase64()));
}

// Splits the stored text at "$", which base64 never contains, so a well-formed hash gives exactly
// four parts: scheme, iterations, salt, hash. The iteration count comes from the text, so hashes
// made with different counts work side by side.
bool verifyPassword(const QString& stored, const QString& password) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QStringLiteral("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const std::optional<QByteArray> actual = pbkdf2(password.toUtf8(), salt, iterations);
    // The sizes must match first, because CRYPTO_memcmp reads expected.size() bytes from both
    // buffers.
    return actual && expected.size() == actual->size() &&
           CRYPTO_memcmp(expected.constData(), actual->constData(), static_cast<size_t>(expected.size())) ==
               0;
}

} // namespace region
