#pragma once

// The parts of the login and the sign-out that need no window: reading the form's texts, the
// portal address and the account the sign-out speaks for.

#include "account_store.h"
#include "login_session.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class AppLog;
struct DeploymentSettings;
namespace platform {
class Platform;
}

namespace login {

// Removes blanks (the space character only) at both ends; tabs and other white space stay.
QString trimBlanks(const QString& text);

// The login form's three texts as the login sends them: blanks trimmed.
LoginAccount credentialsFromForm(const QString& group, const QString& user, const QString& password);

// The login time as the user label and the saved account show it: "2026-12-14 05:44:35".
QString loginTimeText(const QDateTime& time);

// "https://<portal host>/#/login" for the region, or an empty text when the region is outside the
// table or the deployment names no portal host for it.
QString portalAddress(const DeploymentSettings& deployment, int region);

// The account the sign-out tells the service about: the first saved account.
struct SignOutAccount {
    int region = -1;
    QString group;
    QString user;
    QString password;
};

struct SignOutAccountRead {
    enum class Outcome {
        Ok,
        FileFailed, // the accounts file is missing, unreadable or not a JSON array
        NoAccount,  // the file holds no record, or its first record lacks a member the quit needs
    };
    Outcome outcome = Outcome::FileFailed;
    SignOutAccount account;
    QString error; // why not, for the developer; never holds a password
};

// Reads the saved accounts file (passwords unprotected) and takes its first record.
// With passwords forbidden no stored password is read: the account comes with an empty one.
SignOutAccountRead readSignOutAccount(platform::Platform& platform, AppLog& log, const QString& accountsFile,
                                      settings::PasswordKeeping keeping = settings::PasswordKeeping::Kept);

} // namespace login
