/*
 * Holds the window-free steps of login and sign-out as functions that keep no state between calls.
 * The form's texts are trimmed into an account, a region index becomes a portal address, and the
 * first saved record becomes the account for the sign-out. Failures come back as values: an empty
 * text, or an outcome with its error.
 */
#include "login_core.h"

#include "account_store.h"
#include "deployment.h"
#include "login_messages.h"

namespace login {

using settings::AccountRecord;
using settings::AccountsRead;
using settings::PasswordKeeping;
using settings::readAccounts;

QString trimBlanks(const QString& text) {
    // begin and end enclose the half-open range to keep: "  ab " gives 2 and 4, so two characters
    // from position 2. For a text of blanks alone they meet, and the result is empty.
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

LoginAccount credentialsFromForm(const QString& group, const QString& user, const QString& password) {
    return LoginAccount{trimBlanks(group), trimBlanks(user), trimBlanks(password)};
}

QString loginTimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString portalAddress(const DeploymentSettings& deployment, int region) {
    // Must come before the index below; a combo box without a selection reports -1.
    if (region < 0 || region >= DeploymentSettings::kRegionCount)
        return QString();
    const QString host = deployment.regions[static_cast<std::size_t>(region)].portalHost;
    if (host.isEmpty())
        return QString();
    return QStringLiteral("https://") + host + QStringLiteral("/#/login");
}

SignOutAccountRead readSignOutAccount(platform::Platform& platform, AppLog& log, const QString& accountsFile,
                                      PasswordKeeping keeping) {
    SignOutAccountRead result;
    const AccountsRead read = readAccounts(platform, log, accountsFile, keeping);
    if (!read.ok) {
        result.outcome = SignOutAccountRead::Outcome::FileFailed;
        result.error = read.error;
        return result;
    }
    result.outcome = SignOutAccountRead::Outcome::NoAccount;
    if (read.records.empty()) {
        result.error = QStringLiteral("no saved account");
        return result;
    }
    const AccountRecord& first = read.records.front();
    QString problem;
    // Each member is read only when the one before it was found, so `problem` keeps the reason of
    // the first failure. Without a group, for example, neither user nor password is read. The
    // tests ask whether a value is there, so an empty password still counts as one.
    const std::optional<int> region = first.region(&problem);
    const std::optional<QString> group = region ? first.group(&problem) : std::nullopt;
    const std::optional<QString> user = group ? first.userName(&problem) : std::nullopt;
    const std::optional<QString> password = user ? first.password(&problem) : std::nullopt;
    if (!password) {
        result.error = problem;
        return result;
    }
    result.outcome = SignOutAccountRead::Outcome::Ok;
    result.account = SignOutAccount{*region, *group, *user, *password};
    return result;
}

} // namespace login
