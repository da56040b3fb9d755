#pragma once

#include "json_file.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class AppLog;
namespace platform {
class Platform;
}

namespace settings {

// The remembered accounts of "UseInfo.json", without widgets: reading with the passwords turned back
// into plain text, the list adjustment of a save, writing with the passwords protected, and the
// look-ups the login form's cascade needs.

// One account as held in memory: the record's members in the order read (or built), with the
// password in plain text.
struct AccountRecord {
    settings::json_file::Json value = settings::json_file::Json::object();
    // The stored password could not be turned back into plain text (protected by another user or
    // computer, tampered with, not a text). The record offers an empty password, and a save writes
    // the stored value back unchanged, so that it is not lost for the account that can read it.
    std::optional<settings::json_file::Json> unreadablePassword;

    // The members, each when present and of a usable type; `problem` tells why not.
    std::optional<int> region(QString* problem = nullptr) const;       // "Sever Location", read as an integer
    std::optional<QString> group(QString* problem = nullptr) const;    // "Domain"
    std::optional<QString> userName(QString* problem = nullptr) const; // "User Name"
    std::optional<QString> password(QString* problem = nullptr) const; // "Password", plain
    std::optional<bool> remember(QString* problem = nullptr) const;    // "Remember PassWord"
};

// A record built from the login form, with the six members in their order.
AccountRecord makeAccountRecord(const QDateTime& loginTime, int region, const QString& group,
                                const QString& userName, const QString& password, bool remember);

// "Parameter/UseInfo.json" in the current working directory.
QString accountsFilePath();

// Whether passwords are kept in the accounts file (the machine policy may forbid it).
enum class PasswordKeeping {
    Kept,      // stored protected, read back
    Forbidden, // none read (each record offers an empty one), none written (stored ones are erased)
};

struct AccountsRead {
    bool ok = false; // the file is a JSON array (possibly empty)
    QString error;   // why not
    std::vector<AccountRecord> records;
};

// Reads the accounts file. Passwords are unprotected; a value stored before protection existed is
// taken as it is; a protected value that cannot be unprotected gives an empty password and a
// warning in the log that never carries the value.
AccountsRead readAccounts(platform::Platform& platform, AppLog& log, const QString& path = accountsFilePath(),
                          PasswordKeeping keeping = PasswordKeeping::Kept);

// Writes the records with every password protected, atomically. Fails without touching the file
// when a password cannot be protected. With passwords forbidden every record is written with an
// empty password and "Remember PassWord" false.
bool writeAccounts(platform::Platform& platform, const std::vector<AccountRecord>& records,
                   const QString& path = accountsFilePath(), QString* error = nullptr,
                   PasswordKeeping keeping = PasswordKeeping::Kept);

// At most this many records remain after a save.
inline constexpr std::size_t kMaxAccounts = 7;

// Puts `newest` at the head of `records`: every record of the same region, group name and user name
// goes, and of the rest only the first six stay. A record that lacks one of those members (or holds
// one of an unusable type) cannot be the same account and is kept; `problems` names it.
void adjustAccounts(std::vector<AccountRecord>& records, const AccountRecord& newest,
                    QStringList* problems = nullptr);

// The cascade's look-ups, in file order with exact, case-sensitive comparisons. Records whose
// compared members are missing or unusable are passed over and described in `problems`.
QStringList groupsOfRegion(const std::vector<AccountRecord>& records, int region, QStringList* problems);
QStringList usersOfGroup(const std::vector<AccountRecord>& records, int region, const QString& group,
                         QStringList* problems);
// The last record in file order with these three members, or null.
const AccountRecord* findAccount(const std::vector<AccountRecord>& records, int region, const QString& group,
                                 const QString& userName, QStringList* problems);

} // namespace settings
