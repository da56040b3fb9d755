#pragma once

#include "account_store.h"
#include "machine_policy.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

class AppLog;
class QCheckBox;
class QComboBox;
class QLineEdit;
namespace platform {
class Platform;
}

namespace settings {

// The remembered accounts and the login form fed from them: region -> group -> user -> password.
// The entry point owns one (AppContext::window.savedAccounts points to it). Every operation runs on the GUI
// thread and catches its own failures.
class SavedAccountsForm final {
public:
    SavedAccountsForm(platform::Platform& platform, AppLog& log);

    // The accounts as last read from "UseInfo.json" and adjusted by the saves since, newest first,
    // with plain passwords.
    std::vector<AccountRecord> savedRecords;
    // The first account of the last successful read, or the account built by the last save.
    std::optional<AccountRecord> lastAccount;
    // The time a save stamps on its record.
    std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };

    // Takes what the machine policy narrows: whether passwords are kept, and a fixed region.
    void followPolicy(const MachinePolicy& policy);
    // Shows the policy in the form: the remember box unchecked and disabled when passwords are
    // forbidden, the region combo on the fixed region and disabled. Without policy, changes nothing.
    void applyPolicyToForm(QComboBox* regionCombo, QCheckBox* rememberCheck) const;
    // The password this run's last save was made with, when it was for this account: the file does
    // not hold it when passwords are forbidden, and the sign-out still needs it.
    std::optional<QString> passwordSavedThisRun(int region, const QString& group,
                                                const QString& userName) const;

    // Reads the file and fills the form; false (form untouched) when there is no account to show.
    bool loadIntoForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                      QLineEdit* passwordEdit, QCheckBox* rememberCheck);
    // Puts lastAccount into the form and runs the cascade from the region.
    void showLastAccount(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                         QLineEdit* passwordEdit, QCheckBox* rememberCheck);

    // The cascade. Each step empties what lies below it, lists what the saved accounts hold for the
    // choice above, selects the first entry and runs the next step.
    void onRegionChosen(int region, QComboBox* groupCombo, QComboBox* userCombo, QLineEdit* passwordEdit,
                        QCheckBox* rememberCheck);
    void onGroupChosen(int region, const QString& group, QComboBox* userCombo, QLineEdit* passwordEdit,
                       QCheckBox* rememberCheck);
    void onUserChosen(int region, const QString& group, const QString& userName, QLineEdit* passwordEdit,
                      QCheckBox* rememberCheck);

    // Saves the form as the newest account (after a login obtained its credentials).
    bool saveFromForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                      QLineEdit* passwordEdit, QCheckBox* rememberCheck);
    // Builds lastAccount from the form, texts untrimmed.
    bool readForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                  QLineEdit* passwordEdit, QCheckBox* rememberCheck);
    // Puts lastAccount at the head of savedRecords (at most seven accounts, no two alike).
    bool putLastAccountFirst();

private:
    platform::Platform& m_platform;
    AppLog& m_log;
    PasswordKeeping m_passwordKeeping = PasswordKeeping::Kept;
    std::optional<int> m_fixedRegion;
    std::optional<AccountRecord> m_savedThisRun;
};

} // namespace settings
