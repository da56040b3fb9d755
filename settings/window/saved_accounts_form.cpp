/*
 * Keeps the remembered accounts in memory and feeds the login form from them. A load replaces
 * savedRecords, takes its first entry as lastAccount and shows it; from there control runs from
 * region to group to user, each step refilling what lies below and calling the next. A save goes
 * the other way: the form becomes lastAccount, is merged into savedRecords, and the list is
 * written out. The policy has to be taken before the load, because its password rule is passed to
 * the read and its region overrides the stored one.
 */
#include "saved_accounts_form.h"

#include "app_log.h"
#include "settings_log_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <exception>

namespace settings {

namespace {

const QString kMissingWidget = QString::fromUtf8(settings::log_lines::kFormWidgetMissing);

// The comparison is exact, so names that differ in case or in blanks count as different entries.
bool holdsItem(const QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text)
            return true;
    }
    return false;
}

// Each added entry is seen by the next check, so repeats within the list are dropped too and the
// first occurrence sets the order: A, B, A gives A, B.
void addUnlessPresent(QComboBox* combo, const QStringList& texts) {
    for (const QString& text : texts) {
        if (!holdsItem(combo, text))
            combo->addItem(text);
    }
}

// Emptying a combo must also empty its edit field, which removing the items alone may leave as it was.
void emptyCombo(QComboBox* combo) {
    combo->clear();
    if (combo->isEditable())
        combo->clearEditText();
}

QString describe(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

SavedAccountsForm::SavedAccountsForm(platform::Platform& platform, AppLog& log)
    : m_platform(platform), m_log(log) {}

// Only stores the rules. The widgets change in applyPolicyToForm, and later reads, saves and
// cascade steps consult the stored values.
void SavedAccountsForm::followPolicy(const MachinePolicy& policy) {
    m_passwordKeeping =
        policy.rememberingPasswordsForbidden ? PasswordKeeping::Forbidden : PasswordKeeping::Kept;
    m_fixedRegion = policy.region;
}

void SavedAccountsForm::applyPolicyToForm(QComboBox* regionCombo, QCheckBox* rememberCheck) const {
    if (rememberCheck && m_passwordKeeping == PasswordKeeping::Forbidden) {
        rememberCheck->setChecked(false);
        rememberCheck->setEnabled(false);
    }
    // A region at or beyond the number of entries is ignored and the combo stays open to the user:
    // with three entries, 2 is applied and 3 is not.
    if (regionCombo && m_fixedRegion && *m_fixedRegion < regionCombo->count()) {
        regionCombo->setCurrentIndex(*m_fixedRegion);
        regionCombo->setEnabled(false);
    }
}

// All three parts must match, so that the password of one account is not handed out for another.
// Before the first save of the run there is no record, and the answer is empty.
std::optional<QString> SavedAccountsForm::passwordSavedThisRun(int region, const QString& group,
                                                               const QString& userName) const {
    if (!m_savedThisRun || m_savedThisRun->region() != region || m_savedThisRun->group() != group ||
        m_savedThisRun->userName() != userName)
        return std::nullopt;
    return m_savedThisRun->password();
}

bool SavedAccountsForm::loadIntoForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                                     QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString warning = QString::fromUtf8(settings::log_lines::kAccountsUnreadable);
    try {
        AccountsRead read = readAccounts(m_platform, m_log, accountsFilePath(), m_passwordKeeping);
        if (!read.ok) {
            m_log.warning(warning.arg(read.error));
            return false;
        }
        // The list is replaced before the test for emptiness, so a file without accounts clears
        // the earlier list, while a failed read leaves it alone. In both cases lastAccount keeps
        // its value.
        savedRecords = std::move(read.records);
        if (savedRecords.empty()) {
            m_log.warning(warning.arg(QString::fromUtf8(settings::log_lines::kNoSavedAccountInFile)));
            return false;
        }
        lastAccount = savedRecords.front();
    } catch (const std::exception& e) {
        m_log.warning(warning.arg(describe(e)));
        return false;
    }
    // The true below says that an account was read, not that the form took all of it:
    // showLastAccount logs its own failures and returns nothing.
    showLastAccount(regionCombo, groupCombo, userCombo, passwordEdit, rememberCheck);
    return true;
}

void SavedAccountsForm::showLastAccount(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                                        QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString error = QString::fromUtf8(settings::log_lines::kFormFillFailed);
    try {
        if (!regionCombo || !groupCombo || !userCombo || !passwordEdit || !rememberCheck) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        if (!lastAccount) {
            m_log.error(error.arg(QString::fromUtf8(settings::log_lines::kNoSavedAccountRead)));
            return;
        }
        // A damaged member is reported and the rest of the account still fills the form.
        QString problem;
        const auto remember = lastAccount->remember(&problem);
        if (!remember)
            m_log.error(error.arg(problem));
        // The policy outranks the mark stored in the record. The cascade started at the end clears
        // this password again and sets it afresh from the record of the first group and user it
        // lists.
        if (remember.value_or(false) && m_passwordKeeping == PasswordKeeping::Kept) {
            rememberCheck->setChecked(true);
            passwordEdit->setText(lastAccount->password().value_or(QString()));
        } else {
            rememberCheck->setChecked(false);
        }
        // A region fixed by the machine policy stays where the policy put it.
        const auto region = lastAccount->region(&problem);
        // The order of the tests matters: the fixed region wins even when the stored one is
        // unreadable. With three entries a stored 0 to 2 is selected, while 3 is logged and the
        // combo keeps its selection, for which the cascade then runs.
        if (m_fixedRegion && *m_fixedRegion < regionCombo->count())
            regionCombo->setCurrentIndex(*m_fixedRegion);
        else if (!region)
            m_log.error(error.arg(problem));
        else if (*region < 0 || *region >= regionCombo->count())
            m_log.error(error.arg(QString::fromUtf8(settings::log_lines::kNoSuchRegion).arg(*region)));
        else
            regionCombo->setCurrentIndex(*region);
        // Called directly because setCurrentIndex sends no signal when the index is already the
        // current one, and the combos below would then keep their old contents.
        onRegionChosen(regionCombo->currentIndex(), groupCombo, userCombo, passwordEdit, rememberCheck);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

void SavedAccountsForm::onRegionChosen(int region, QComboBox* groupCombo, QComboBox* userCombo,
                                       QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString error = QString::fromUtf8(settings::log_lines::kRegionChangeFailed);
    try {
        if (!groupCombo || !userCombo || !passwordEdit || !rememberCheck) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        // Each change below re-enters the cascade through the combos' signals; the direct call at the
        // end runs last, so the form ends as one pass from this step would leave it.
        emptyCombo(groupCombo);
        emptyCombo(userCombo);
        passwordEdit->clear();
        QStringList problems;
        addUnlessPresent(groupCombo, groupsOfRegion(savedRecords, region, &problems));
        // Problems do not stop the step: they go into one log line, and the groups that were
        // returned are still offered.
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        if (groupCombo->count() > 0)
            groupCombo->setCurrentIndex(0);
        // Runs even when no group was listed, with an empty name, so that the remember box is
        // brought up to date as well.
        onGroupChosen(region, groupCombo->currentText(), userCombo, passwordEdit, rememberCheck);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

void SavedAccountsForm::onGroupChosen(int region, const QString& group, QComboBox* userCombo,
                                      QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString error = QString::fromUtf8(settings::log_lines::kGroupChangeFailed);
    try {
        if (!userCombo || !passwordEdit || !rememberCheck) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        emptyCombo(userCombo);
        passwordEdit->clear();
        QStringList problems;
        addUnlessPresent(userCombo, usersOfGroup(savedRecords, region, group, &problems));
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        if (userCombo->count() > 0)
            userCombo->setCurrentIndex(0);
        // The user is taken from the combo after the selection above, so the password shown
        // belongs to the name the form displays.
        onUserChosen(region, group, userCombo->currentText(), passwordEdit, rememberCheck);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

void SavedAccountsForm::onUserChosen(int region, const QString& group, const QString& userName,
                                     QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString error = QString::fromUtf8(settings::log_lines::kUserChangeFailed);
    try {
        if (!passwordEdit || !rememberCheck) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        // Cleared before the lookup, so that the previous user's password cannot stay beside a
        // name that has no account or no remembered password.
        passwordEdit->clear();
        QStringList problems;
        const AccountRecord* account = findAccount(savedRecords, region, group, userName, &problems);
        bool remembered = false;
        if (account) {
            QString problem;
            const auto remember = account->remember(&problem);
            if (!remember)
                problems.append(problem);
            // A mark that cannot be read counts as not remembered, and a forbidding policy
            // overrides a mark that is set.
            remembered = remember.value_or(false) && m_passwordKeeping == PasswordKeeping::Kept;
        }
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        // This flag can be true only when an account was found, so the pointer needs no second
        // null test here.
        if (remembered) {
            rememberCheck->setChecked(true);
            passwordEdit->setText(account->password().value_or(QString()));
        } else {
            rememberCheck->setChecked(false);
        }
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

bool SavedAccountsForm::saveFromForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                                     QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    // Without a record built from this form there is nothing to save; saving the previous one
    // would put the wrong account first.
    if (!readForm(regionCombo, groupCombo, userCombo, passwordEdit, rememberCheck))
        return false;
    // Copied before the file is written, so passwordSavedThisRun can answer for this account even
    // when the write fails.
    m_savedThisRun = lastAccount;
    // Must come before the write, because writeAccounts receives the list and not lastAccount.
    putLastAccountFirst();
    try {
        if (writeAccounts(m_platform, savedRecords, accountsFilePath(), nullptr, m_passwordKeeping))
            return true;
    } catch (const std::exception&) {
    }
    // The reason may quote the file's content; only the fact is logged.
    m_log.error(QString::fromUtf8(settings::log_lines::kAccountsNotSaved));
    return false;
}

// On a missing widget or an exception lastAccount keeps its earlier value, so a caller has to test
// the result before using it as the form's account.
bool SavedAccountsForm::readForm(QComboBox* regionCombo, QComboBox* groupCombo, QComboBox* userCombo,
                                 QLineEdit* passwordEdit, QCheckBox* rememberCheck) {
    const QString error = QString::fromUtf8(settings::log_lines::kFormReadFailed);
    try {
        if (!regionCombo || !groupCombo || !userCombo || !passwordEdit || !rememberCheck) {
            m_log.error(error.arg(kMissingWidget));
            return false;
        }
        // The texts are kept exactly as typed: blanks around a name make it another account.
        lastAccount = makeAccountRecord(
            clock(), regionCombo->currentIndex(), groupCombo->currentText(), userCombo->currentText(),
            passwordEdit->text(), rememberCheck->isChecked() && m_passwordKeeping == PasswordKeeping::Kept);
        return true;
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
        return false;
    }
}

// False means that there was no account to place or that adjustAccounts threw. The exception ends
// here, so the caller sees only the flag.
bool SavedAccountsForm::putLastAccountFirst() {
    try {
        if (!lastAccount)
            return false;
        adjustAccounts(savedRecords, *lastAccount, nullptr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace settings
