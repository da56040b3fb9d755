#pragma once

#include "account_store.h"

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
};
