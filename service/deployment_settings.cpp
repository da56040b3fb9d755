/*
 * Builds the deployment's values in two layers: built-in ones, then whatever a JSON file under the
 * install root overrides. loadDeployment() runs both steps, and readDeploymentFile() edits a copy
 * of the caller's settings that replaces them only after the last check has passed. The helpers
 * return false with a bare reason, to which their callers add the place, such as the region index
 * or the file path.
 */
#include "deployment_settings.h"

#include "app_log.h"
#include "proxy_choice.h"
#include "service_log_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace service {

namespace {

using json = nlohmann::ordered_json;

// Reads an optional string member; false with `error` set when it is there but not a string.
bool readString(const json& object, const char* key, QString& target, QString* error) {
    // A missing or null member counts as success and leaves the target alone, which is how an
    // earlier value survives.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        *error = QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key));
        return false;
    }
    // get() throws on a wrong type, so the type test has to come first.
    target = QString::fromStdString(it->get<std::string>());
    return true;
}

// Keys must match exactly, case included, so a misspelt key is reported instead of silently having
// no effect. The argument must already be known to be a JSON object, because key() throws for
// other types.
bool checkKeys(const json& object, const QStringList& allowed, const QString& where, QString* error) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!allowed.contains(key)) {
            *error = QStringLiteral("unknown key \"%1\" in %2").arg(key, where);
            return false;
        }
    }
    return true;
}

// Lays one entry over the values the region already holds. A failure can leave the region half
// changed, so the caller must pass one it can throw away.
bool readRegion(const json& object, int index, RegionEndpoint& region, QString* error) {
    const QString where = QStringLiteral("region %1").arg(index);
    if (!object.is_object()) {
        *error = where + QStringLiteral(" must be an object or null");
        return false;
    }
    if (!checkKeys(object,
                   {QStringLiteral("serviceAddress"), QStringLiteral("portalHost"),
                    QStringLiteral("trustAnchor"), QStringLiteral("serverName")},
                   where, error))
        return false;
    QString why;
    if (!readString(object, "serviceAddress", region.serviceAddress, &why) ||
        !readString(object, "portalHost", region.portalHost, &why) ||
        !readString(object, "trustAnchor", region.trustAnchorFile, &why) ||
        !readString(object, "serverName", region.serverName, &why)) {
        *error = where + QStringLiteral(": ") + why;
        return false;
    }
    // Tests the merged value, so an entry that omits the address is judged by the one the region
    // had before.
    if (!isDottedIpv4(region.serviceAddress)) {
        *error =
            where + QStringLiteral(": service address \"%1\" is not dotted IPv4").arg(region.serviceAddress);
        return false;
    }
    return true;
}

} // namespace

bool isDottedIpv4(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

// Members not assigned here keep the defaults DeploymentSettings gives them.
DeploymentSettings builtInDeploymentSettings() {
    DeploymentSettings settings;
    // The position is the region index. If kRegionCount grows, add a name here too, since entries
    // without an initializer are null pointers.
    const char* portals[DeploymentSettings::kRegionCount] = {
        "cn.portal.pellucor.test", "eu.portal.pellucor.test", "sea.portal.pellucor.test"};
    for (int i = 0; i < DeploymentSettings::kRegionCount; ++i) {
        RegionEndpoint& region = settings.regions[static_cast<size_t>(i)];
        region.serviceAddress = QStringLiteral("127.0.0.1");
        region.portalHost = QString::fromLatin1(portals[i]);
        region.trustAnchorFile = QStringLiteral("Parameter/region-ca.pem");
        region.serverName = QStringLiteral("region.pellucor.test");
    }
    settings.tunnelServerAddress = QStringLiteral("10.8.0.1");
    return settings;
}

bool readDeploymentFile(const QString& filePath, DeploymentSettings& settings, QString* error) {
    // The helpers always need a string to write to, while the caller may pass a null error
    // pointer.
    QString why;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot open %1: %2").arg(filePath, file.errorString());
        if (error)
            *error = why;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Starting from the caller's values lets every key the file leaves out keep its current value.
    DeploymentSettings result = settings;
    json root;
    std::optional<std::size_t> parseErrorAt;
    try {
        // Throws on malformed text, an empty file included; the position is kept and reported
        // below.
        root = json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const json::parse_error& e) {
        // Only the place: the parser's text would quote the file.
        parseErrorAt = e.byte;
    }
    // Returns false so that each failing check can report and leave in one statement.
    auto failed = [&](const QString& reason) {
        if (error)
            *error = filePath + QStringLiteral(": ") + reason;
        return false;
    };
    if (parseErrorAt)
        return failed(
            QStringLiteral("not valid JSON at byte %1").arg(static_cast<qulonglong>(*parseErrorAt)));
    if (!root.is_object())
        return failed(QStringLiteral("the top level must be an object"));
    if (!checkKeys(root,
                   {QStringLiteral("regions"), QStringLiteral("tunnelServerAddress"),
                    QStringLiteral("fullTunnel"), QStringLiteral("proxy")},
                   QStringLiteral("the top level"), &why))
        return failed(why);

    const auto regions = root.find("regions");
    if (regions != root.end() && !regions->is_null()) {
        // The size limit keeps the index into result.regions in range. A shorter array is fine:
        // [null, {...}] changes region 1 and leaves the others as they were.
        if (!regions->is_array() || regions->size() > DeploymentSettings::kRegionCount)
            return failed(QStringLiteral("\"regions\" must be an array of at most %1 entries")
                              .arg(DeploymentSettings::kRegionCount));
        for (size_t i = 0; i < regions->size(); ++i) {
            const json& entry = (*regions)[i];
            if (entry.is_null())
                continue;
            if (!readRegion(entry, static_cast<int>(i), result.regions[i], &why))
                return failed(why);
        }
    }
    if (!readString(root, "tunnelServerAddress", result.tunnelServerAddress, &why))
        return failed(why);
    // Runs even when the key is absent, so the address passed in by the caller must be valid too.
    if (!isDottedIpv4(result.tunnelServerAddress))
        return failed(QStringLiteral("tunnel server address \"%1\" is not dotted IPv4")
                          .arg(result.tunnelServerAddress));
    const auto fullTunnel = root.find("fullTunnel");
    if (fullTunnel != root.end() && !fullTunnel->is_null()) {
        if (!fullTunnel->is_boolean())
            return failed(QStringLiteral("\"fullTunnel\" must be true or false"));
        result.fullTunnel = fullTunnel->get<bool>();
    }

    // Stays null when the key is missing or null; the parser is then skipped and the proxy setting
    // is kept.
    QString proxy;
    if (!readString(root, "proxy", proxy, &why))
        return failed(why);
    if (!proxy.isNull() && !proxy_choice::parseProxySetting(proxy, result.proxy, &why))
        return failed(why);

    // The one place where the caller's settings change; keep any new check above it.
    settings = result;
    return true;
}

QString deploymentFilePath(const QString& installRoot) {
    const QString root = installRoot.isEmpty() ? QDir::currentPath() : installRoot;
    return QDir(root).filePath(QStringLiteral("Parameter/deployment.json"));
}

DeploymentSettings loadDeployment(const QString& installRoot, AppLog& log) {
    DeploymentSettings deployment = builtInDeploymentSettings();
    const QString path = deploymentFilePath(installRoot);
    // Having no deployment file is a normal case, so nothing is logged.
    if (!QFileInfo::exists(path))
        return deployment;
    QString error;
    // After a failure the deployment still holds the built-in values, because the reader left it
    // untouched; the caller gets usable settings and learns of the problem only from the log.
    if (!readDeploymentFile(path, deployment, &error))
        log.error(QString::fromUtf8(log_lines::kDeploymentUnreadable) + error);
    return deployment;
}

} // namespace service
