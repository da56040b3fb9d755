#include "machine_policy_reader.h"

#include "app_log.h"
#include "deployment.h"
#include "platform.h"
#include "settings_log_lines.h"

#include <QDir>
#include <cstdint>

namespace settings {

namespace {

namespace names = machine_policy_names;
using platform::PolicyValue;

void ignore(AppLog& log, const std::string& name, const QString& why) {
    log.warning(
        QString::fromUtf8(settings::log_lines::kPolicyValueIgnored).arg(QString::fromStdString(name), why));
}

std::optional<std::uint32_t> number(AppLog& log, const std::string& name, const PolicyValue& value) {
    if (value.kind == PolicyValue::Kind::Number)
        return value.number;
    ignore(log, name, QString::fromUtf8(settings::log_lines::kPolicyNotWholeNumber));
    return std::nullopt;
}

std::optional<QString> text(AppLog& log, const std::string& name, const PolicyValue& value) {
    if (value.kind == PolicyValue::Kind::Text)
        return QString::fromStdString(value.text);
    ignore(log, name, QString::fromUtf8(settings::log_lines::kPolicyNotText));
    return std::nullopt;
}

// A folder is taken as written, and only as a full path: the working directory is no anchor an
// administrator can rely on.
std::optional<QString> folder(AppLog& log, const std::string& name, const PolicyValue& value) {
    const auto path = text(log, name, value);
    if (!path)
        return std::nullopt;
    if (path->isEmpty() || QDir::isRelativePath(*path)) {
        ignore(log, name, QString::fromUtf8(settings::log_lines::kPolicyNotFullFolderPath));
        return std::nullopt;
    }
    return path;
}

} // namespace

MachinePolicy loadMachinePolicy(platform::Platform& platform, AppLog& log) {
    MachinePolicy policy;
    const platform::MachinePolicyRead read = platform.readMachinePolicy();
    for (const std::string& problem : read.problems)
        log.warning(
            QString::fromUtf8(settings::log_lines::kPolicyUnreadable).arg(QString::fromStdString(problem)));
    for (const auto& [name, value] : read.values) {
        if (name == names::kForbidRememberPassword) {
            const auto n = number(log, name, value);
            if (n && *n <= 1)
                policy.rememberingPasswordsForbidden = *n == 1;
            else if (n)
                ignore(log, name, QStringLiteral("neither 0 nor 1"));
        } else if (name == names::kRegion) {
            const auto n = number(log, name, value);
            if (n && *n < static_cast<std::uint32_t>(DeploymentSettings::kRegionCount))
                policy.region = static_cast<int>(*n);
            else if (n)
                ignore(log, name, QStringLiteral("no region %1").arg(*n));
        } else if (name == names::kManagerToolFolder) {
            policy.managerToolFolder = folder(log, name, value);
        } else if (name == names::kOpenVpnFolder) {
            policy.openVpnFolder = folder(log, name, value);
        } else if (name == names::kVncViewerFolder) {
            policy.vncViewerFolder = folder(log, name, value);
        } else if (name == names::kLanguage) {
            const auto language = text(log, name, value);
            if (language && language->compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0)
                policy.chinese = true;
            else if (language && language->compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
                policy.chinese = false;
            else if (language)
                ignore(log, name, QStringLiteral("neither \"zh\" nor \"en\""));
        } else {
            ignore(log, name, QString::fromUtf8(settings::log_lines::kPolicyNotOfThisProgram));
        }
    }
    return policy;
}

} // namespace settings
