#include "account_store.h"

#include "app_log.h"
#include "platform.h"
#include "settings_log_lines.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace settings {

namespace {

using settings::json_file::Json;

const char* const kLoginTime = "Login Time";
const char* const kRegion = "Sever Location";
const char* const kGroupKey = "Domain";
const char* const kUserName = "User Name";
const char* const kPassword = "Password";
const char* const kRemember = "Remember PassWord";

const Json* member(const Json& record, const char* key, QString* problem) {
    if (!record.is_object()) {
        if (problem)
            *problem = QStringLiteral("the record is not an object");
        return nullptr;
    }
    const auto it = record.find(key);
    if (it == record.end()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is missing").arg(QLatin1String(key));
        return nullptr;
    }
    return &*it;
}

void setProblem(QString* problem, const char* key, const char* expected) {
    if (problem)
        *problem = QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected));
}

std::optional<QString> textMember(const Json& record, const char* key, QString* problem) {
    const Json* value = member(record, key, problem);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        setProblem(problem, key, "a text");
        return std::nullopt;
    }
    return QString::fromStdString(value->get<std::string>());
}

void note(QStringList* problems, std::size_t index, const QString& problem) {
    if (problems)
        problems->append(QStringLiteral("record %1: %2").arg(index + 1).arg(problem));
}

// The record belongs to this region and group; a record whose members cannot be compared is noted.
bool matchesRegion(const AccountRecord& record, std::size_t index, int region, QStringList* problems) {
    QString problem;
    const auto r = record.region(&problem);
    if (!r) {
        note(problems, index, problem);
        return false;
    }
    return *r == region;
}

bool matchesGroup(const AccountRecord& record, std::size_t index, int region, const QString& group,
                  QStringList* problems) {
    if (!matchesRegion(record, index, region, problems))
        return false;
    QString problem;
    const auto d = record.group(&problem);
    if (!d) {
        note(problems, index, problem);
        return false;
    }
    return *d == group;
}

// Each distinct value of `field` among the records `matches` accepts, in file order; a record whose
// field is missing or unusable is noted and passed over.
template <typename Matches>
QStringList distinctValues(const std::vector<AccountRecord>& records, QStringList* problems, Matches matches,
                           std::optional<QString> (AccountRecord::*field)(QString*) const) {
    QStringList values;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!matches(records[i], i))
            continue;
        QString problem;
        const auto value = (records[i].*field)(&problem);
        if (!value) {
            note(problems, i, problem);
            continue;
        }
        if (!values.contains(*value))
            values.append(*value);
    }
    return values;
}

// Turns a stored password back into plain text. Values written before protection existed are plain;
// authenticated protection never accepts a plain text, so trying it first also serves a backend with
// a marker of its own.
void unprotectPassword(platform::Platform& platform, AppLog& log, AccountRecord& record, std::size_t index) {
    if (!record.value.is_object())
        return;
    const auto it = record.value.find(kPassword);
    if (it == record.value.end())
        return;
    if (!it->is_string()) {
        log.warning(QString::fromUtf8(settings::log_lines::kSavedPasswordNotText).arg(index + 1));
        record.unreadablePassword = *it;
        *it = std::string();
        return;
    }
    const std::string stored = it->get<std::string>();
    const auto plain = platform.unprotectSecret(stored);
    if (plain.ok) {
        *it = plain.value;
    } else if (platform::isProtectedText(stored)) {
        log.warning(QString::fromUtf8(settings::log_lines::kSavedPasswordNotUnprotected)
                        .arg(index + 1)
                        .arg(QString::fromStdString(plain.error)));
        record.unreadablePassword = *it;
        *it = std::string();
    }
}

// Passwords are forbidden: the record keeps its members and their order, with no password to offer.
void forgetPassword(AccountRecord& record) {
    record.unreadablePassword.reset();
    if (!record.value.is_object())
        return;
    const auto password = record.value.find(kPassword);
    if (password != record.value.end())
        *password = std::string();
    const auto remember = record.value.find(kRemember);
    if (remember != record.value.end())
        *remember = false;
}

} // namespace

std::optional<int> AccountRecord::region(QString* problem) const {
    const Json* v = member(value, kRegion, problem);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer()) {
        const auto n = v->get<long long>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    } else if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e9)
            return static_cast<int>(d);
    } else if (v->is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(v->get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    setProblem(problem, kRegion, "an integer");
    return std::nullopt;
}

std::optional<QString> AccountRecord::group(QString* problem) const {
    return textMember(value, kGroupKey, problem);
}

std::optional<QString> AccountRecord::userName(QString* problem) const {
    return textMember(value, kUserName, problem);
}

std::optional<QString> AccountRecord::password(QString* problem) const {
    return textMember(value, kPassword, problem);
}

std::optional<bool> AccountRecord::remember(QString* problem) const {
    const Json* v = member(value, kRemember, problem);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean()) {
        setProblem(problem, kRemember, "true or false");
        return std::nullopt;
    }
    return v->get<bool>();
}

AccountRecord makeAccountRecord(const QDateTime& loginTime, int region, const QString& group,
                                const QString& userName, const QString& password, bool remember) {
    AccountRecord record;
    record.value[kLoginTime] = loginTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    record.value[kRegion] = region;
    record.value[kGroupKey] = group.toStdString();
    record.value[kUserName] = userName.toStdString();
    record.value[kPassword] = password.toStdString();
    record.value[kRemember] = remember;
    return record;
}

QString accountsFilePath() {
    return settings::json_file::parameterFilePath(QStringLiteral("UseInfo.json"));
}

AccountsRead readAccounts(platform::Platform& platform, AppLog& log, const QString& path,
                          PasswordKeeping keeping) {
    AccountsRead result;
    auto read = settings::json_file::readFile(path);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    if (!read.document.is_array()) {
        result.error = QStringLiteral("the accounts are not a JSON array");
        return result;
    }
    result.records.reserve(read.document.size());
    for (auto& element : read.document) {
        AccountRecord record;
        record.value = std::move(element);
        if (keeping == PasswordKeeping::Kept)
            unprotectPassword(platform, log, record, result.records.size());
        else
            forgetPassword(record);
        result.records.push_back(std::move(record));
    }
    result.ok = true;
    return result;
}

bool writeAccounts(platform::Platform& platform, const std::vector<AccountRecord>& records,
                   const QString& path, QString* error, PasswordKeeping keeping) {
    Json document = Json::array();
    for (const AccountRecord& record : records) {
        Json stored = record.value;
        if (keeping == PasswordKeeping::Forbidden) {
            AccountRecord forgotten{stored, std::nullopt};
            forgetPassword(forgotten);
            stored = std::move(forgotten.value);
        } else if (stored.is_object()) {
            const auto it = stored.find(kPassword);
            if (it != stored.end()) {
                if (record.unreadablePassword) {
                    *it = *record.unreadablePassword;
                } else if (it->is_string()) {
                    const auto protectedText = platform.protectSecret(it->get<std::string>());
                    if (!protectedText.ok) {
                        // Never fall back to the plain password.
                        if (error)
                            *error = QString::fromStdString(protectedText.error);
                        return false;
                    }
                    *it = protectedText.value;
                }
            }
        }
        document.push_back(std::move(stored));
    }
    return settings::json_file::writeFileAtomically(path, document, error);
}

void adjustAccounts(std::vector<AccountRecord>& records, const AccountRecord& newest, QStringList* problems) {
    const auto region = newest.region();
    const auto group = newest.group();
    const auto userName = newest.userName();
    std::vector<AccountRecord> kept;
    kept.reserve(kMaxAccounts);
    kept.push_back(newest);
    for (std::size_t i = 0; i < records.size(); ++i) {
        QString problem;
        const auto r = records[i].region(&problem);
        const auto d = r ? records[i].group(&problem) : std::nullopt;
        const auto u = d ? records[i].userName(&problem) : std::nullopt;
        if (!u)
            note(problems, i, problem);
        const bool same = u && r == region && d == group && u == userName;
        if (!same && kept.size() < kMaxAccounts)
            kept.push_back(std::move(records[i]));
    }
    records = std::move(kept);
}

QStringList groupsOfRegion(const std::vector<AccountRecord>& records, int region, QStringList* problems) {
    return distinctValues(
        records, problems,
        [&](const AccountRecord& record, std::size_t i) {
            return matchesRegion(record, i, region, problems);
        },
        &AccountRecord::group);
}

QStringList usersOfGroup(const std::vector<AccountRecord>& records, int region, const QString& group,
                         QStringList* problems) {
    return distinctValues(
        records, problems,
        [&](const AccountRecord& record, std::size_t i) {
            return matchesGroup(record, i, region, group, problems);
        },
        &AccountRecord::userName);
}

const AccountRecord* findAccount(const std::vector<AccountRecord>& records, int region, const QString& group,
                                 const QString& userName, QStringList* problems) {
    const AccountRecord* found = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!matchesGroup(records[i], i, region, group, problems))
            continue;
        QString problem;
        const auto u = records[i].userName(&problem);
        if (!u) {
            note(problems, i, problem);
            continue;
        }
        if (*u == userName)
            found = &records[i];
    }
    return found;
}

} // namespace settings
