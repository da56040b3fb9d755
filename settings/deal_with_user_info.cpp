/*
 * Fills the login form from the remembered accounts, keeps its fields in step as the user chooses,
 * and saves the form's account on request. A choice runs down a cascade: onRegionChosen refills
 * the groups and calls onGroupChosen, which refills the users and calls onUserChosen, which sets
 * the password and the check box. These steps search savedRecords, which loadIntoForm fills and
 * saveFromForm reorders; lastAccount is the front record just loaded or the one just built from
 * the form. Standard exceptions are caught in the methods' own try blocks, because Qt does not
 * support exceptions passing through its signal delivery.
 */
#include "deal_with_user_info.h"

#include "app_log.h"
#include "settings_log_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <exception>

namespace {

const QString kMissingWidget = QStringLiteral("a widget of the login form is missing");

bool holdsItem(const QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text)
            return true;
    }
    return false;
}

// Several accounts can share a group, so each text is offered once, at its first place: A, B, A
// gives the items A, B. The comparison is case-sensitive, as in the record look-ups.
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

// The result tells whether accounts were read, not whether the form was filled: showLastAccount
// logs its own failures and returns nothing. When the file cannot be read, savedRecords keeps what
// it held before.
bool SavedAccountsForm::loadIntoForm(QComboBox* serverLocationComb, QComboBox* DomainCombox,
                                     QComboBox* NameCombox, QLineEdit* passwordEdit,
                                     QCheckBox* RememberPassW_CheckBox) {
    const QString warning = QStringLiteral("open userinfo.json error： %1");
    try {
        AccountsRead read = readAccounts(m_platform, m_log);
        if (!read.ok) {
            m_log.warning(warning.arg(read.error));
            return false;
        }
        savedRecords = std::move(read.records);
        if (savedRecords.empty()) {
            m_log.warning(warning.arg(QStringLiteral("no saved account in the file")));
            return false;
        }
        // A save puts its account at the head of the list, so the front record is the one saved
        // last.
        lastAccount = savedRecords.front();
    } catch (const std::exception& e) {
        m_log.warning(warning.arg(describe(e)));
        return false;
    }
    showLastAccount(serverLocationComb, DomainCombox, NameCombox, passwordEdit, RememberPassW_CheckBox);
    return true;
}

void SavedAccountsForm::showLastAccount(QComboBox* serverLocationComb, QComboBox* DomainCombox,
                                        QComboBox* NameCombox, QLineEdit* passwordEdit,
                                        QCheckBox* RememberPassW_CheckBox) {
    const QString error = QString::fromUtf8(settings_log_lines::kFormFillFailed);
    try {
        if (!serverLocationComb || !DomainCombox || !NameCombox || !passwordEdit || !RememberPassW_CheckBox) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        if (!lastAccount) {
            m_log.error(error.arg(QStringLiteral("no saved account was read")));
            return;
        }
        // A damaged member is reported and the rest of the account still fills the form.
        QString problem;
        const auto remember = lastAccount->remember(&problem);
        if (!remember)
            m_log.error(error.arg(problem));
        // What is set here is provisional: the cascade started below clears the password again and
        // sets both fields from the record it finds.
        if (remember.value_or(false)) {
            RememberPassW_CheckBox->setChecked(true);
            passwordEdit->setText(lastAccount->password().value_or(QString()));
        } else {
            RememberPassW_CheckBox->setChecked(false);
        }
        // The stored region serves as a combo index: with 3 regions, 0 to 2 select one, while -1
        // or 3 is logged and leaves the current selection, for which the cascade then runs.
        const auto region = lastAccount->region(&problem);
        if (!region)
            m_log.error(error.arg(problem));
        else if (*region < 0 || *region >= serverLocationComb->count())
            m_log.error(error.arg(QStringLiteral("no region %1").arg(*region)));
        else
            serverLocationComb->setCurrentIndex(*region);
        // Called directly because setCurrentIndex sends no change signal when the index is already
        // current. The cascade picks the first group and first user in file order, which are those
        // of the front record when its members are usable.
        onRegionChosen(serverLocationComb->currentIndex(), DomainCombox, NameCombox, passwordEdit,
                       RememberPassW_CheckBox);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

void SavedAccountsForm::onRegionChosen(int region, QComboBox* DomainCombox, QComboBox* NameCombox,
                                       QLineEdit* passwordEdit, QCheckBox* RememberPassW_CheckBox) {
    const QString error = QString::fromUtf8(settings_log_lines::kRegionChangeFailed);
    try {
        if (!DomainCombox || !NameCombox || !passwordEdit || !RememberPassW_CheckBox) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        // Each change below re-enters the cascade through the combos' signals; the direct call at the
        // end runs last, so the form ends as one pass from this step would leave it.
        emptyCombo(DomainCombox);
        emptyCombo(NameCombox);
        passwordEdit->clear();
        // Unusable records are collected into one log line, while the groups of the others are
        // still offered.
        QStringList problems;
        addUnlessPresent(DomainCombox, groupsOfRegion(savedRecords, region, &problems));
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        if (DomainCombox->count() > 0)
            DomainCombox->setCurrentIndex(0);
        // Without a group for this region the text is empty; the call is still needed, as it
        // resets the check box.
        onGroupChosen(region, DomainCombox->currentText(), NameCombox, passwordEdit, RememberPassW_CheckBox);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

// Region and group come from the caller, not from the other combos. A typed group that matches no
// record leaves the user list and password empty and the box unticked.
void SavedAccountsForm::onGroupChosen(int region, const QString& group, QComboBox* NameCombox,
                                      QLineEdit* passwordEdit, QCheckBox* RememberPassW_CheckBox) {
    const QString error = QString::fromUtf8(settings_log_lines::kGroupChangeFailed);
    try {
        if (!NameCombox || !passwordEdit || !RememberPassW_CheckBox) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        emptyCombo(NameCombox);
        passwordEdit->clear();
        QStringList problems;
        addUnlessPresent(NameCombox, usersOfGroup(savedRecords, region, group, &problems));
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        if (NameCombox->count() > 0)
            NameCombox->setCurrentIndex(0);
        onUserChosen(region, group, NameCombox->currentText(), passwordEdit, RememberPassW_CheckBox);
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

void SavedAccountsForm::onUserChosen(int region, const QString& group, const QString& userName,
                                     QLineEdit* passwordEdit, QCheckBox* RememberPassW_CheckBox) {
    const QString error = QString::fromUtf8(settings_log_lines::kUserChangeFailed);
    try {
        if (!passwordEdit || !RememberPassW_CheckBox) {
            m_log.error(error.arg(kMissingWidget));
            return;
        }
        // Cleared before the look-up, so that the previous account's password does not stay beside
        // another name.
        passwordEdit->clear();
        QStringList problems;
        // The pointer refers to an element of savedRecords, so that list must not change while it
        // is in use.
        const AccountRecord* account = findAccount(savedRecords, region, group, userName, &problems);
        bool remembered = false;
        if (account) {
            QString problem;
            const auto remember = account->remember(&problem);
            if (!remember)
                problems.append(problem);
            remembered = remember.value_or(false);
        }
        if (!problems.isEmpty())
            m_log.error(error.arg(problems.join(QStringLiteral("; "))));
        // A missing or unusable mark counts as not remembered, and the password then stays hidden.
        if (remembered) {
            RememberPassW_CheckBox->setChecked(true);
            passwordEdit->setText(account->password().value_or(QString()));
        } else {
            RememberPassW_CheckBox->setChecked(false);
        }
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
    }
}

// The order matters: readForm sets lastAccount, putLastAccountFirst places it in savedRecords, and
// writeAccounts stores that list. A failed write does not undo the change in memory, so the
// cascade can still offer the new account.
bool SavedAccountsForm::saveFromForm(QComboBox* serverLocationComb, QComboBox* DomainCombox,
                                     QComboBox* NameCombox, QLineEdit* passwordEdit,
                                     QCheckBox* RememberPassW_CheckBox) {
    // Without a record built from this form there is nothing to save; saving the previous one
    // would put the wrong account first.
    if (!readForm(serverLocationComb, DomainCombox, NameCombox, passwordEdit, RememberPassW_CheckBox))
        return false;
    putLastAccountFirst();
    try {
        if (writeAccounts(m_platform, savedRecords))
            return true;
    } catch (const std::exception&) {
    }
    // The reason may quote the file's content; only the fact is logged.
    m_log.error(QString::fromUtf8(settings_log_lines::kAccountsNotSaved));
    return false;
}

// lastAccount is replaced only once the new record has been built, so a missing widget or a
// failure while building leaves the previous one.
bool SavedAccountsForm::readForm(QComboBox* serverLocationComb, QComboBox* DomainCombox,
                                 QComboBox* NameCombox, QLineEdit* passwordEdit,
                                 QCheckBox* RememberPassW_CheckBox) {
    const QString error = QString::fromUtf8(settings_log_lines::kFormReadFailed);
    try {
        if (!serverLocationComb || !DomainCombox || !NameCombox || !passwordEdit || !RememberPassW_CheckBox) {
            m_log.error(error.arg(kMissingWidget));
            return false;
        }
        // The texts are kept exactly as typed: blanks around a name make it another account.
        lastAccount = makeAccountRecord(clock(), serverLocationComb->currentIndex(),
                                        DomainCombox->currentText(), NameCombox->currentText(),
                                        passwordEdit->text(), RememberPassW_CheckBox->isChecked());
        return true;
    } catch (const std::exception& e) {
        m_log.error(error.arg(describe(e)));
        return false;
    }
}

// With seven records held, a new account goes first, six old ones follow and the seventh drops
// out; an account already in the list replaces its old record at the front and the other six stay.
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
