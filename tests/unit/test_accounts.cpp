// Saved accounts: the file "UseInfo.json", its protected passwords and the login form's cascade.

#include "app_context.h"
#include "fake_platform.h"
#include "linux_platform.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "saved_accounts_form.h"
#include "settings_test_root.h"
#include "settings_wiring.h"
#include "window_assembly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace settings;

namespace {

using Json = settings::json_file::Json;

// What the fake platform stores for a protected password.
QByteArray fakeProtected(const QByteArray& plain) {
    // Uses the fake's default account, the one a Program runs under unless the test changes it.
    // "ab" becomes "dpapi:fake-protected:S-1-5-21-7-7-7-1001:ba".
    return QByteArray::fromStdString(FakePlatform::protectedFor(plain.toStdString()));
}

// Builds one account in the exact bytes a save writes, so tests can compare whole files. Key
// spelling, key order and the blanks after colons and commas are part of that form and must follow
// the writer. Values are pasted in without JSON escaping, so a quote or backslash in one would
// break the text. `storedPassword` goes in as it stands: the caller decides between a protected
// value and an old plain one.
QByteArray record(const char* time, int region, const QByteArray& group, const QByteArray& user,
                  const QByteArray& storedPassword, bool remember) {
    return QByteArray("{\"Login Time\": \"") + time +
           "\", \"Sever Location\": " + QByteArray::number(region) + ", \"Domain\": \"" + group +
           "\", \"User Name\": \"" + user + "\", \"Password\": \"" + storedPassword +
           "\", \"Remember PassWord\": " + (remember ? "true" : "false") + "}";
}

// Joins with a comma and one blank, as a save does between records, since the result is also used
// as the expected file.
QByteArray array(const QList<QByteArray>& records) {
    return "[" + records.join(", ") + "]";
}

// Every password the tests use; none of them may ever reach the log.
const QList<QByteArray> kPasswords{"eu-pw",  "eu2-pw", "a1-pw", "a2-pw",  "a3-pw",     "a1b-pw", "old-plain",
                                   "new-pw", "pw-0",   "pw-7",  "s3cret", "tamper-me", "cut-pw", "ctl-pw"};

// The cascade fixture. Region 1 comes first although region 0 records follow it; "Alpha" and
// "alpha" differ in case only; "Alpha" holds three users, one of them with a trailing blank;
// "Beta" was written before passwords were protected; region 2 has no account.
QByteArray cascadeFixture() {
    // The records run from newest to oldest, and the row tables rely on their positions. Region 0
    // shows its groups by first appearance: "Alpha", "alpha", "Beta". The three "Alpha" records
    // are not neighbours, so listing its users means searching the whole file. Seven records are
    // also as many as a save keeps, which the test of the interrupted write uses.
    return array({
        record("2026-01-08 10:00:00", 1, "Plant", "eu@x.com", fakeProtected("eu-pw"), true),
        record("2026-01-07 10:00:00", 0, "Alpha", "a1@x.com", fakeProtected("a1-pw"), true),
        record("2026-01-06 10:00:00", 0, "alpha", "a2@x.com", fakeProtected("a2-pw"), true),
        record("2026-01-05 10:00:00", 0, "Alpha", "a3@x.com", fakeProtected("a3-pw"), false),
        record("2026-01-04 10:00:00", 0, "Alpha", "a1@x.com ", fakeProtected("a1b-pw"), true),
        record("2026-01-03 10:00:00", 1, "Plant", "eu2@x.com", fakeProtected("eu2-pw"), false),
        record("2026-01-02 10:00:00", 0, "Beta", "b@x.com", "old-plain", true),
    });
}

// Keeps order and duplicates, both of which the cascade rows check.
QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A window as start-up leaves it: the form's handlers connected, the completers removed.
struct Program {
    // Declaration order matters here: `ctx` is built from `fake` and `log`, and `accounts` from
    // `ctx.platform` and `log`, so those have to exist first and be destroyed last.
    FakePlatform fake;
    AppLog log;
    AppContext ctx;
    layout::MainWindow window;
    layout::MainWindowUi ui;
    SavedAccountsForm accounts;

    // Without an argument the program runs on its own `fake`; with one, settings made on `fake`
    // have no effect on it. The log opens in the current folder, so a TestRoot has to be in place
    // before a Program is made.
    explicit Program(platform::Platform* platform = nullptr)
        : log(QDir::current().filePath(QStringLiteral("PLR.log"))), ctx(platform ? *platform : fake, log),
          accounts(ctx.platform, log) {
        assembleMainWindow(ctx, ui, window);
        ctx.window.savedAccounts = &accounts;
        // A fixed time, so that a saved record carries "2026-03-04 05:06:07" and files can be
        // compared byte for byte.
        accounts.clock = [] {
            return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        };
        connectSettingsHandlers(ctx, [](QWidget*, const QString&, const QString&) { return QString(); });
        ui.groupCombo->setCompleter(nullptr);
        ui.userCombo->setCompleter(nullptr);
    }

    // Reads the accounts file into the five widgets. False means that the file gave no account to
    // show.
    bool load() {
        return accounts.loadIntoForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                     ui.rememberPasswordCheck);
    }
    // Writes the form's account to the front of the file; false means that the file was not
    // replaced.
    bool save() {
        return accounts.saveFromForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                     ui.rememberPasswordCheck);
    }
    // Fills the form as a user would before logging in.
    void fill(int region, const QString& group, const QString& user, const QString& password, bool remember) {
        // The region goes first because changing it runs the cascade, which refills group, user,
        // password and the check box. The later lines then overwrite what it put there. Setting
        // the password before the region would lose it.
        ui.regionCombo->setCurrentIndex(region);
        ui.groupCombo->setEditText(group);
        ui.userCombo->setEditText(user);
        ui.passwordEdit->setText(password);
        ui.rememberPasswordCheck->setChecked(remember);
    }
    // Types into an editable combo's field and presses Enter. The keys go to the combo, which has
    // the focus and hands them to its field, as they do when a person types.
    static void typeAndEnter(QComboBox* combo, const QString& text) {
        // Selecting first makes the typed text replace the old one; otherwise "Gamma" would be
        // added to the group already in the field.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, text);
        QTest::keyClick(combo, Qt::Key_Return);
    }
};

// A log that was never created reads as empty too, so an empty result means that nothing was
// logged, not that the file exists.
QByteArray logText() {
    return TestRoot::read(QStringLiteral("PLR.log"));
}

// One line of the log holds all the fragments.
bool logHas(const char* fragment, const char* other = "") {
    for (const QByteArray& line : logText().split('\n')) {
        if (line.contains(fragment) && line.contains(other))
            return true;
    }
    return false;
}

// Reads the file from disk rather than the records in memory, so it shows what a save really left
// behind. The path is relative and needs the case's install root as the working directory.
Json savedFile() {
    return Json::parse(TestRoot::read(QStringLiteral("Parameter/UseInfo.json")).toStdString());
}

// User names in file order, which is newest login first. It expects a "User Name" text in each
// record, so it suits files written by a save, not the damaged ones.
QStringList savedUsers() {
    QStringList users;
    for (const auto& r : savedFile())
        users << QString::fromStdString(r.at("User Name").get<std::string>());
    return users;
}

} // namespace

// Each case, and each row of a table, runs between init() and cleanup() in an install root of its
// own, so no file or log line carries over. A slot ending in _data supplies the rows for the case
// of the same name. Most cases write an accounts file, load it into a Program, act on the form and
// then check widgets, file bytes and log.
class TestAccounts : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that a case can end its root explicitly: destroying it restores the
    // working directory and removes the folder.
    std::unique_ptr<TestRoot> m_root;
    QString m_accountsFile;

    // A failed check in a helper marks the case as failed but returns only from the helper, so the
    // case itself runs on.
    void writeAccountsFile(const QByteArray& bytes) { QVERIFY(TestRoot::write(m_accountsFile, bytes)); }

private slots:
    void init() {
        m_root = std::make_unique<TestRoot>();
        QVERIFY(m_root->valid());
        // An absolute path to the same file that savedFile() and the program reach through the
        // working directory.
        m_accountsFile = m_root->path(QStringLiteral("Parameter/UseInfo.json"));
    }

    void cleanup() {
        // Whatever a case did, no password reached the log, neither plain nor protected.
        const QByteArray log = logText();
        // The protected form is looked for as well, since the fake's protection is reversible and
        // a logged value would give the password back. A password used by a new test has to be
        // added to kPasswords to be covered.
        for (const QByteArray& password : kPasswords) {
            QVERIFY2(!log.contains(password), password.constData());
            QVERIFY2(!log.contains(fakeProtected(password)), password.constData());
        }
        // Looks for the marker alone, so it finds a value whatever text follows the marker.
        QVERIFY(!log.contains("enc:v1:"));
        // Comes last because the log read above lies in this folder. Programs local to the case
        // are already gone by now, so none still uses it.
        m_root.reset();
    }

    // ---- the cascade -------------------------------------------------------------------------

    void cascade_data() {
        // Actions have the form "kind:value" and run in order after loading. For "region", "group"
        // and "user" the value is an index in the combo; for "typeGroup" and "typeUser" it is text
        // to type, followed by Enter. The other columns give the form expected after the last
        // action.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("region");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remember");

        // The second, fourth and fifth records of the fixture, in file order. The "alpha" user is
        // missing because group names are compared with case.
        const QStringList alphaUsers{QStringLiteral("a1@x.com"), QStringLiteral("a3@x.com"),
                                     QStringLiteral("a1@x.com ")};
        const QStringList region0{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("Beta")};
        const QStringList plant{QStringLiteral("eu@x.com"), QStringLiteral("eu2@x.com")};

        // The first record in the file decides the start, not the lowest region number: it belongs
        // to region 1, so the form opens there.
        QTest::newRow("start on the last login, in Europe")
            << QStringList{} << 1 << QStringList{QStringLiteral("Plant")} << "Plant" << plant << "eu@x.com"
            << "eu-pw" << true;
        QTest::newRow("region change lists its groups, first group's users, first user's password")
            << QStringList{QStringLiteral("region:0")} << 0 << region0 << "Alpha" << alphaUsers << "a1@x.com"
            << "a1-pw" << true;
        QTest::newRow("group differing only in case is its own group")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("group:1")} << 0 << region0 << "alpha"
            << QStringList{QStringLiteral("a2@x.com")} << "a2@x.com"
            << "a2-pw" << true;
        QTest::newRow("user without remembered password")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("user:1")} << 0 << region0 << "Alpha"
            << alphaUsers << "a3@x.com"
            << "" << false;
        // Index 2 is the name with the blank at its end. Trimming names anywhere on the way would
        // give the password of index 0 instead.
        QTest::newRow("trailing blank makes another user")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("user:2")} << 0 << region0 << "Alpha"
            << alphaUsers << "a1@x.com "
            << "a1b-pw" << true;
        QTest::newRow("old plain password fills the form")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("group:2")} << 0 << region0 << "Beta"
            << QStringList{QStringLiteral("b@x.com")} << "b@x.com"
            << "old-plain" << true;
        // Nothing of region 1, which the form showed before, may remain in the lists or fields.
        QTest::newRow("region without accounts empties the form")
            << QStringList{QStringLiteral("region:2")} << 2 << QStringList{} << "" << QStringList{} << ""
            << "" << false;
        QTest::newRow("back to a region from an empty one")
            << QStringList{QStringLiteral("region:2"), QStringLiteral("region:1"), QStringLiteral("user:1")}
            << 1 << QStringList{QStringLiteral("Plant")} << "Plant" << plant << "eu2@x.com"
            << "" << false;
        // The new item goes behind the three known groups. No record has that group, so the user
        // list, the password and the check box are cleared.
        QTest::newRow("Enter in the group combo adds the group and starts from there")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("typeGroup:Gamma")} << 0
            << (region0 + QStringList{QStringLiteral("Gamma")}) << "Gamma" << QStringList{} << ""
            << "" << false;
        QTest::newRow("Enter in the user combo with a known user, duplicates allowed")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("user:1"),
                           QStringLiteral("typeUser:a1@x.com")}
            << 0 << region0 << "Alpha" << (alphaUsers + QStringList{QStringLiteral("a1@x.com")}) << "a1@x.com"
            << "a1-pw" << true;
        QTest::newRow("Enter in the user combo compares case-sensitively")
            << QStringList{QStringLiteral("region:0"), QStringLiteral("typeUser:A1@x.com")} << 0 << region0
            << "Alpha" << (alphaUsers + QStringList{QStringLiteral("A1@x.com")}) << "A1@x.com"
            << "" << false;
    }

    void cascade() {
        QFETCH(QStringList, actions);
        writeAccountsFile(cascadeFixture());
        Program p;
        p.window.show();
        QVERIFY(p.load());
        for (const QString& action : actions) {
            // Splits at the first colon only: "region:0" gives "region" and "0", and later colons
            // would stay in the value. An unknown kind fails the case, so a mistyped row cannot
            // pass by doing nothing.
            const QString kind = action.section(QLatin1Char(':'), 0, 0);
            const QString value = action.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("region"))
                p.ui.regionCombo->setCurrentIndex(value.toInt());
            else if (kind == QLatin1String("group"))
                p.ui.groupCombo->setCurrentIndex(value.toInt());
            else if (kind == QLatin1String("user"))
                p.ui.userCombo->setCurrentIndex(value.toInt());
            else if (kind == QLatin1String("typeGroup"))
                Program::typeAndEnter(p.ui.groupCombo, value);
            else if (kind == QLatin1String("typeUser"))
                Program::typeAndEnter(p.ui.userCombo, value);
            else
                QFAIL(qPrintable(action));
        }
        QTEST(p.ui.regionCombo->currentIndex(), "region");
        QTEST(items(p.ui.groupCombo), "groups");
        QTEST(p.ui.groupCombo->currentText(), "group");
        QTEST(items(p.ui.userCombo), "users");
        QTEST(p.ui.userCombo->currentText(), "user");
        QTEST(p.ui.passwordEdit->text(), "password");
        QTEST(p.ui.rememberPasswordCheck->isChecked(), "remember");
        // The fixture is valid throughout, so moving through it must log neither warnings nor
        // errors, not even for the old plain password or the empty region.
        QVERIFY(logText().isEmpty());
    }

    // Typing alone changes nothing below the combo.
    void typingWithoutEnterStartsNothing() {
        writeAccountsFile(cascadeFixture());
        Program p;
        QVERIFY(p.load());
        QTest::keyClicks(p.ui.groupCombo, QStringLiteral("X"));
        // The key went in after the loaded "Plant". "PlantX" is no known group, so had the cascade
        // run, the user and password checked next would be empty.
        QCOMPARE(p.ui.groupCombo->currentText(), QStringLiteral("PlantX"));
        QCOMPARE(p.ui.userCombo->currentText(), QStringLiteral("eu@x.com"));
        QCOMPARE(p.ui.passwordEdit->text(), QStringLiteral("eu-pw"));
    }

    // ---- reading bad files -------------------------------------------------------------------

    void unusableFile_data() {
        // `present` tells a missing file from an empty one, which have the same content column.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        QTest::newRow("not JSON") << true << QByteArray("[{\"Login Time\": ");
        // The parser's error text quotes what it was reading: cleanup() greps the log for both.
        QTest::newRow("a plain password cut short")
            << true << QByteArray("[{\"Domain\": \"G\", \"Password\": \"cut-pw");
        // JSON does not allow a raw control character inside a string, so parsing stops in the
        // middle of the password.
        QTest::newRow("a control character in a plain password")
            << true << QByteArray("[{\"Domain\": \"G\", \"Password\": \"ctl-pw\x01\"}]");
        QTest::newRow("not UTF-8") << true << QByteArray("[\"\xff\xfe\"]");
        // This row and the next are valid JSON, so the parser accepts them; they are unusable
        // because they hold no list of accounts or an empty one.
        QTest::newRow("not an array") << true << QByteArray("{\"Domain\": \"x\"}");
        QTest::newRow("empty array") << true << QByteArray("[]");
    }

    // The form stays as the layout made it, a warning is logged, and the next save makes a valid file.
    void unusableFile() {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        if (present)
            writeAccountsFile(content);
        Program p;
        QVERIFY(!p.load());
        QCOMPARE(p.ui.regionCombo->currentIndex(), 0);
        QCOMPARE(p.ui.groupCombo->count(), 0);
        QCOMPARE(p.ui.groupCombo->currentText(), QString());
        QCOMPARE(p.ui.passwordEdit->text(), QString());
        QVERIFY(!p.ui.rememberPasswordCheck->isChecked());
        const QByteArray log = logText();
        // Exactly one line, whatever the reason, so a bad file is reported once and not again by
        // each widget's handler.
        QCOMPARE(log.count("\r\n"), 1);
        QVERIFY(log.contains(" - WARNING - open userinfo.json error\xef\xbc\x9a "));

        // A failed load must not block saving. The file checked afterwards holds the new record
        // alone, with nothing left of the unusable content.
        p.fill(2, QStringLiteral("G"), QStringLiteral("u"), QStringLiteral("new-pw"), true);
        QVERIFY(p.save());
        QCOMPARE(TestRoot::read(m_accountsFile),
                 array({record("2026-03-04 05:06:07", 2, "G", "u", fakeProtected("new-pw"), true)}));
    }

    // Records with missing members, wrong types or of another kind do not stop the others from
    // showing, and a save keeps them.
    void damagedRecords() {
        const QByteArray good =
            record("2026-01-01 00:00:00", 0, "Good", "g@x.com", fakeProtected("a1-pw"), true);
        // The region is the text "0" instead of a number. It still counts as region 0, so this
        // group is expected in the list.
        const QByteArray stringRegion = "{\"Sever Location\": \"0\", \"Domain\": \"Text region\", "
                                        "\"User Name\": \"t@x.com\", \"Password\": \"" +
                                        fakeProtected("a2-pw") + "\", \"Remember PassWord\": false}";
        const QByteArray numberGroup = "{\"Sever Location\": 0, \"Domain\": 5, \"User Name\": \"n@x.com\"}";
        const QByteArray noRegion = "{\"Domain\": \"Good\", \"User Name\": \"g@x.com\"}";
        // Region, group and user are sound, so this user is listed; only the password and the
        // remember flag have the wrong type, which shows once the user is selected.
        const QByteArray badRemember =
            "{\"Sever Location\": 0, \"Domain\": \"Good\", \"User Name\": \"r@x.com\", \"Password\": 7, "
            "\"Remember PassWord\": \"yes\"}";
        // The first record, where loading starts, is itself damaged, so the form has to come up on
        // the good one behind it. The order also fixes the numbers in the log, which count from 1:
        // numberGroup is record 1, the bare 42 is record 3 and badRemember is account 6.
        writeAccountsFile(array({numberGroup, good, "42", stringRegion, noRegion, badRemember}));
        Program p;
        QVERIFY(p.load());
        QCOMPARE(items(p.ui.groupCombo),
                 (QStringList{QStringLiteral("Good"), QStringLiteral("Text region")}));
        QCOMPARE(items(p.ui.userCombo), (QStringList{QStringLiteral("g@x.com"), QStringLiteral("r@x.com")}));
        QCOMPARE(p.ui.passwordEdit->text(), QStringLiteral("a1-pw"));
        p.ui.userCombo->setCurrentIndex(1);
        QCOMPARE(p.ui.passwordEdit->text(), QString());
        QVERIFY(!p.ui.rememberPasswordCheck->isChecked());
        QVERIFY(logHas(" - ERROR - UpdateUserInfoToUI error :\"Remember PassWord\" is missing"));
        // Both faults are reported on one line, so the handler gathers them over the whole list
        // instead of stopping at the first.
        QVERIFY(
            logHas(" - ERROR - SeverComboxItemChanged  :record 1: \"Domain\" is not a text", "record 3: "));
        QVERIFY(logHas(" - ERROR - NameComboxItemChannged :", "\"Remember PassWord\" is not true or false"));
        QVERIFY(logHas(" - WARNING - UseInfo.json: the password of saved account 6 is not a text"));

        // Six records were read, counting the bare 42, and one is added. That makes seven, the
        // most a save keeps, so none may drop out.
        p.fill(1, QStringLiteral("New"), QStringLiteral("new@x.com"), QStringLiteral("new-pw"), false);
        QVERIFY(p.save());
        // Every record comes back unchanged behind the new one; only the seventh-and-later would go.
        const QByteArray written = TestRoot::read(m_accountsFile);
        QCOMPARE(written,
                 array({record("2026-03-04 05:06:07", 1, "New", "new@x.com", fakeProtected("new-pw"), false),
                        numberGroup, good, "42", stringRegion, noRegion, badRemember}));
    }

    // ---- saving ------------------------------------------------------------------------------

    // The exact bytes, the untrimmed names, and a password stored (protected) although not remembered.
    void saveWritesExactForm() {
        Program p;
        // No file exists yet, so loading fails; the save below has to create it.
        QVERIFY(!p.load());
        // The blanks around the group and the letters outside ASCII have to reach the file as
        // plain UTF-8, neither trimmed nor turned into escapes.
        p.fill(1, QStringLiteral(" Grüne Gruppe "), QStringLiteral("用户@x.com"), QStringLiteral("new-pw"),
               false);
        QVERIFY(p.save());
        QCOMPARE(TestRoot::read(m_accountsFile),
                 array({record("2026-03-04 05:06:07", 1, " Grüne Gruppe ", "用户@x.com",
                               fakeProtected("new-pw"), false)}));

        // A second program reads the file afresh, so these checks do not rest on what the first
        // one holds in memory.
        Program next;
        QVERIFY(next.load());
        QCOMPARE(next.ui.regionCombo->currentIndex(), 1);
        QCOMPARE(next.ui.groupCombo->currentText(), QStringLiteral(" Grüne Gruppe "));
        QCOMPARE(next.ui.userCombo->currentText(), QStringLiteral("用户@x.com"));
        QCOMPARE(next.ui.passwordEdit->text(), QString());
        QVERIFY(!next.ui.rememberPasswordCheck->isChecked());
        // Sign-out reads the stored password all the same.
        QCOMPARE(next.accounts.savedRecords.front().password(),
                 std::optional<QString>(QStringLiteral("new-pw")));
    }

    void sevenRecordRule() {
        Program p;
        // The eighth save, with i = 7, finds seven records and has to drop the oldest, user0. The
        // fixed clock gives all eight the same login time, so the order comes from the saves alone
        // and not from sorting by time.
        for (int i = 0; i < 8; ++i) {
            p.fill(0, QStringLiteral("G"), QStringLiteral("user%1").arg(i), QStringLiteral("pw-%1").arg(i),
                   true);
            QVERIFY(p.save());
        }
        QCOMPARE(savedUsers(),
                 (QStringList{QStringLiteral("user7"), QStringLiteral("user6"), QStringLiteral("user5"),
                              QStringLiteral("user4"), QStringLiteral("user3"), QStringLiteral("user2"),
                              QStringLiteral("user1")}));
        QVERIFY(!TestRoot::read(m_accountsFile).contains("user0"));
    }

    void sameAccountReplacedAndMovedToFront() {
        // Three records that differ in one part at a time: the first two in the user, the last two
        // in the region.
        writeAccountsFile(array({
            record("2026-01-03 10:00:00", 0, "G", "a", fakeProtected("a1-pw"), true),
            record("2026-01-02 10:00:00", 0, "G", "b", fakeProtected("a2-pw"), true),
            record("2026-01-01 10:00:00", 1, "G", "b", fakeProtected("a3-pw"), true),
        }));
        Program p;
        QVERIFY(p.load());
        // Matches the middle record in region, group and user. It moves to the front with the new
        // password, flag and time, and the count stays at three.
        p.fill(0, QStringLiteral("G"), QStringLiteral("b"), QStringLiteral("new-pw"), false);
        QVERIFY(p.save());
        // Same group and user under another region is another account.
        QCOMPARE(TestRoot::read(m_accountsFile),
                 array({
                     record("2026-03-04 05:06:07", 0, "G", "b", fakeProtected("new-pw"), false),
                     record("2026-01-03 10:00:00", 0, "G", "a", fakeProtected("a1-pw"), true),
                     record("2026-01-01 10:00:00", 1, "G", "b", fakeProtected("a3-pw"), true),
                 }));
    }

    // A save writes what the last read gave, adjusted: keys in the order they were read, members it
    // does not know kept.
    void keyOrderAndUnknownMembersKept() {
        // This record puts the password first, has no login time and carries a nested "Note".
        // Saving another account must return it byte for byte, without sorting keys or adding the
        // missing member.
        writeAccountsFile("[{\"Password\": \"" + fakeProtected("a1-pw") +
                          "\", \"Domain\": \"G\", \"Note\": [1, {\"x\": null}], \"User Name\": \"a\", "
                          "\"Sever Location\": 0, \"Remember PassWord\": true}]");
        Program p;
        QVERIFY(p.load());
        p.fill(0, QStringLiteral("G"), QStringLiteral("b"), QStringLiteral("new-pw"), true);
        QVERIFY(p.save());
        QCOMPARE(TestRoot::read(m_accountsFile),
                 array({record("2026-03-04 05:06:07", 0, "G", "b", fakeProtected("new-pw"), true),
                        "{\"Password\": \"" + fakeProtected("a1-pw") +
                            "\", \"Domain\": \"G\", \"Note\": [1, {\"x\": null}], \"User Name\": \"a\", "
                            "\"Sever Location\": 0, \"Remember PassWord\": true}"}));
    }

    void oldPlainPasswordRewrittenProtected() {
        writeAccountsFile(array({record("2026-01-02 10:00:00", 2, "Old", "o@x.com", "old-plain", true)}));
        Program p;
        QVERIFY(p.load());
        QCOMPARE(p.ui.passwordEdit->text(), QStringLiteral("old-plain"));
        // Another account is saved, so the old record is not the one being changed; its plain
        // password has to be protected all the same.
        p.fill(0, QStringLiteral("G"), QStringLiteral("n"), QStringLiteral("new-pw"), true);
        QVERIFY(p.save());
        const QByteArray written = TestRoot::read(m_accountsFile);
        // The quotes make this a search for the password as a complete JSON value.
        QVERIFY(!written.contains("\"old-plain\""));
        QCOMPARE(written, array({record("2026-03-04 05:06:07", 0, "G", "n", fakeProtected("new-pw"), true),
                                 record("2026-01-02 10:00:00", 2, "Old", "o@x.com",
                                        fakeProtected("old-plain"), true)}));
    }

    // Rather no save than a password in the clear.
    void protectionFailureWritesNothing() {
        const QByteArray before =
            array({record("2026-01-02 10:00:00", 2, "Old", "o@x.com", "old-plain", true)});
        writeAccountsFile(before);
        Program p;
        QVERIFY(p.load());
        // Set after loading, so only the save meets the failure.
        p.fake.protectionFails = true;
        p.fill(0, QStringLiteral("G"), QStringLiteral("n"), QStringLiteral("new-pw"), true);
        QVERIFY(!p.save());
        // The file stays as it was, old plain password included: a failed save neither drops a
        // record nor writes a partly converted list.
        QCOMPARE(TestRoot::read(m_accountsFile), before);
        QVERIFY(logText().contains(" - ERROR - write_log error\r\n"));
    }

    // A write that dies part-way leaves the previous file whole; the new order stays in memory.
    void writeKilledHalfwayKeepsPreviousFile() {
        // Seven full records, well over the 256 bytes allowed below, so the new file cannot fit.
        const QByteArray before = cascadeFixture();
        writeAccountsFile(before);
        Program p;
        QVERIFY(p.load());
        p.fill(2, QStringLiteral("A rather long group name, so that the file outgrows the limit"),
               QStringLiteral("someone@example.com"), QStringLiteral("new-pw"), true);
        // Starts as true so that the check below passes only if save() really ran and returned
        // false.
        bool saved = true;
        {
            // The limit covers the whole process, the log file too, so it lasts just for this
            // block and is lifted before the checks.
            FileSizeLimit limit(256);
            QVERIFY(limit.active());
            saved = p.save();
        }
        QVERIFY(!saved);
        QCOMPARE(TestRoot::read(m_accountsFile), before);
        // Hidden files are listed as well, so a half-written temporary file left beside the real
        // one would show up here.
        QCOMPARE(QDir(m_root->path(QStringLiteral("Parameter"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("UseInfo.json")});
        QVERIFY(logText().endsWith(" - ERROR - write_log error\r\n"));
        // Seven read plus one new, cut back to seven. The old file also has seven, so the name
        // checked next is what proves that memory holds the new order.
        QCOMPARE(p.accounts.savedRecords.size(), size_t(7));
        QCOMPARE(p.accounts.savedRecords.front().userName(),
                 std::optional<QString>(QStringLiteral("someone@example.com")));
    }

    // ---- protection with the real backend ----------------------------------------------------

    void protectionRoundTrip() {
        // The key file lies in the temporary root, so the case works with a key of its own and the
        // key goes away with the folder.
        platform::linux_backend::LinuxPlatform backend(
            {m_root->path(QStringLiteral("keys/secret.key")).toStdString(), {}, {}});
        Program p(&backend);
        // The letters outside ASCII check that text survives the conversion to bytes and back, not
        // only the encryption.
        p.fill(0, QStringLiteral("G"), QStringLiteral("u"), QStringLiteral("s3cret ü密码"), true);
        QVERIFY(p.save());
        const Json file = savedFile();
        const std::string stored = file.at(0).at("Password").get<std::string>();
        QVERIFY(QByteArray::fromStdString(stored).startsWith(platform::kLinuxProtectedMarker));
        QVERIFY(!TestRoot::read(m_accountsFile).contains("s3cret"));

        Program next(&backend);
        QVERIFY(next.load());
        QCOMPARE(next.ui.passwordEdit->text(), QStringLiteral("s3cret ü密码"));
        // Every save protects afresh.
        QVERIFY(next.save());
        // The same password under the same key has to give a different stored text, so equal
        // passwords cannot be spotted by comparing values.
        QVERIFY(savedFile().at(0).at("Password").get<std::string>() != stored);
    }

    // Several people elevate with one administrator's credentials and so share the accounts file:
    // each sees the others' group and user names, never their passwords, and a save keeps the
    // others' passwords for them.
    void anotherAccountsPasswordIsNotFilledIn() {
        // The same value as the fake's default account, so the search in cleanup() covers this
        // password in its protected form too.
        const std::string alice = "S-1-5-21-7-7-7-1001";
        const std::string bob = "S-1-5-21-7-7-7-1002";
        {
            Program a;
            a.fake.account = alice;
            a.fill(0, QStringLiteral("G"), QStringLiteral("alice"), QStringLiteral("a1-pw"), true);
            QVERIFY(a.save());
        }
        // Kept for comparison after the other account has saved to the same file.
        const std::string alicesValue = savedFile().at(0).at("Password").get<std::string>();

        Program b;
        b.fake.account = bob;
        QVERIFY(b.load());
        QCOMPARE(b.ui.userCombo->currentText(), QStringLiteral("alice"));
        QCOMPARE(b.ui.passwordEdit->text(), QString());
        b.fill(0, QStringLiteral("G"), QStringLiteral("bob"), QStringLiteral("new-pw"), true);
        QVERIFY(b.save());
        QVERIFY(b.load()); // as the end of a login does
        QCOMPARE(b.ui.passwordEdit->text(), QStringLiteral("new-pw"));
        // Selected by name because the save put bob's record in front of it. Choosing it must not
        // keep showing bob's own password, which the field held a moment before.
        b.ui.userCombo->setCurrentIndex(b.ui.userCombo->findText(QStringLiteral("alice")));
        QCOMPARE(b.ui.passwordEdit->text(), QString());
        // Bob's save could not open this value, so it has to be written back unchanged; protecting
        // an empty password instead would lose it for its owner.
        QCOMPARE(savedFile().at(1).at("Password").get<std::string>(), alicesValue);

        Program a;
        a.fake.account = alice;
        QVERIFY(a.load());
        // Bob saved last, so his record comes first and the form opens on it without a password.
        // Alice's own still opens once she selects it.
        QCOMPARE(a.ui.userCombo->currentText(), QStringLiteral("bob"));
        QCOMPARE(a.ui.passwordEdit->text(), QString());
        a.ui.userCombo->setCurrentIndex(a.ui.userCombo->findText(QStringLiteral("alice")));
        QCOMPARE(a.ui.passwordEdit->text(), QStringLiteral("a1-pw"));
    }

    void unreadableProtectedValue_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tampered") << "tampered";
        QTest::newRow("another user's key") << "foreign";
        QTest::newRow("protected on Windows") << "windows";
    }

    // The record offers an empty password, the others are untouched, a warning says so without the
    // value, and a save writes the stored value back as it was.
    void unreadableProtectedValue() {
        QFETCH(QString, kind);
        // Two backends with separate key files stand for two users; only `mine` is given to the
        // program.
        platform::linux_backend::LinuxPlatform mine(
            {m_root->path(QStringLiteral("keys/mine.key")).toStdString(), {}, {}});
        platform::linux_backend::LinuxPlatform other(
            {m_root->path(QStringLiteral("keys/other.key")).toStdString(), {}, {}});
        std::string bad;
        if (kind == QLatin1String("tampered")) {
            bad = mine.protectSecret("tamper-me").value;
            // Replaces one character in the middle: an 'A' becomes 'B' and anything else becomes
            // 'A', so the text really changes while its length and marker stay the same.
            bad[bad.size() / 2] = bad[bad.size() / 2] == 'A' ? 'B' : 'A';
        } else if (kind == QLatin1String("foreign")) {
            bad = other.protectSecret("tamper-me").value;
        } else {
            // Carries the other system's marker, which the Linux backend in use here cannot turn
            // back whatever follows it.
            bad = std::string(platform::kWindowsProtectedMarker) + "AQAAANCMnd8BFdERjHoAwE/Cl+s=";
        }
        const QByteArray unreadable =
            record("2026-01-02 10:00:00", 0, "G", "bad", QByteArray::fromStdString(bad), true);
        const QByteArray readable =
            record("2026-01-01 10:00:00", 0, "G", "good",
                   QByteArray::fromStdString(mine.protectSecret("a1-pw").value), true);
        // The unreadable record comes first, so loading meets it at once and the second shows that
        // the rest of the list still works.
        writeAccountsFile(array({unreadable, readable}));

        Program p(&mine);
        QVERIFY(p.load());
        QCOMPARE(p.ui.userCombo->currentText(), QStringLiteral("bad"));
        QCOMPARE(p.ui.passwordEdit->text(), QString());
        // The flag comes from the record and stays as saved, although there is no password to
        // show.
        QVERIFY(p.ui.rememberPasswordCheck->isChecked());
        p.ui.userCombo->setCurrentIndex(1);
        QCOMPARE(p.ui.passwordEdit->text(), QStringLiteral("a1-pw"));
        const QByteArray log = logText();
        QVERIFY(log.contains(
            " - WARNING - UseInfo.json: the password of saved account 1 cannot be unprotected: "));
        // Looks for the last 16 characters only, so a log line that quotes just part of the value
        // is caught too.
        QVERIFY(!log.contains(QByteArray::fromStdString(bad.substr(bad.size() - 16))));

        p.fill(1, QStringLiteral("G"), QStringLiteral("new"), QStringLiteral("new-pw"), true);
        QVERIFY(p.save());
        const Json file = savedFile();
        QCOMPARE(file.size(), size_t(3));
        // The new record is at 0, so the unreadable one has moved to 1. Its value has to be the
        // same text, so that a user or system able to open it still can.
        QCOMPARE(file.at(1).at("Password").get<std::string>(), bad);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
