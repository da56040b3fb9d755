// The machine policy: which values the program takes and which it logs and ignores, the folders and
// the language it presets at start-up, and the accounts file when remembering passwords is forbidden.

#include "account_store.h"
#include "app_context.h"
#include "fake_platform.h"
#include "json_file.h"
#include "machine_policy_reader.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "path_settings.h"
#include "saved_accounts_form.h"
#include "settings_test_root.h"
#include "settings_wiring.h"
#include "tool_folders.h"
#include "window_assembly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace settings;

namespace {

using platform::MachinePolicyRead;
using platform::PolicyValue;

PolicyValue text(const char* value) {
    PolicyValue v;
    v.kind = PolicyValue::Kind::Text;
    v.text = value;
    return v;
}

PolicyValue number(std::uint32_t value) {
    PolicyValue v;
    v.kind = PolicyValue::Kind::Number;
    v.number = value;
    return v;
}

// A policy as the platform reads it: value names and values.
using Values = std::map<std::string, PolicyValue>;

QByteArray logText() {
    return TestRoot::read(QStringLiteral("PLR.log"));
}

int logLineCount() {
    return logText().count("\r\n");
}

#ifdef _WIN32
const char* const kAbsoluteFolder = "C:\\Tools\\Suite";
#else
const char* const kAbsoluteFolder = "/opt/tools/suite";
#endif

} // namespace

Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<bool>)

class TestMachinePolicy : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestRoot> m_root;

    // A window as start-up builds it, with the policy the fake platform answers.
    struct Program {
        FakePlatform fake;
        AppLog log;
        AppContext ctx;
        layout::MainWindow window;
        layout::MainWindowUi ui;
        SavedAccountsForm accounts;

        explicit Program(Values values)
            : log(QDir::current().filePath(QStringLiteral("PLR.log"))), ctx(fake, log), accounts(fake, log) {
            fake.machinePolicy.values = std::move(values);
            assembleMainWindow(ctx, ui, window);
            ctx.window.savedAccounts = &accounts;
            connectSettingsHandlers(ctx, [](QWidget*, const QString&, const QString&) { return QString(); });
            ctx.policy = loadMachinePolicy(fake, log);
            accounts.followPolicy(ctx.policy);
        }
        void startForm() {
            accounts.applyPolicyToForm(ui.regionCombo, ui.rememberPasswordCheck);
            accounts.loadIntoForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                  ui.rememberPasswordCheck);
        }
        bool save() {
            return accounts.saveFromForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                         ui.rememberPasswordCheck);
        }
    };

private slots:
    void init() {
        m_root = std::make_unique<TestRoot>();
        QVERIFY(m_root->valid());
    }
    void cleanup() { m_root.reset(); }

    // ---- what is taken and what is ignored ------------------------------------------------------

    void values_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<std::optional<int>>("region");
        QTest::addColumn<QString>("managerFolder"); // empty: none
        QTest::addColumn<std::optional<bool>>("chinese");
        QTest::addColumn<int>("warnings");
        const std::optional<int> noRegion;
        const std::optional<bool> noLanguage;
        QTest::newRow("no policy") << Values{} << false << noRegion << QString() << noLanguage << 0;
        QTest::newRow("all usable") << Values{{"ForbidRememberPassword", number(1)},
                                              {"Region", number(2)},
                                              {"ManagerToolFolder", text(kAbsoluteFolder)},
                                              {"Language", text("en")}}
                                    << true << std::optional<int>(2) << QString::fromUtf8(kAbsoluteFolder)
                                    << std::optional<bool>(false) << 0;
        QTest::newRow("remembering allowed, Chinese in capitals")
            << Values{{"ForbidRememberPassword", number(0)}, {"Language", text("ZH")}} << false << noRegion
            << QString() << std::optional<bool>(true) << 0;
        QTest::newRow("wrong types") << Values{{"ForbidRememberPassword", text("1")},
                                               {"Region", text("1")},
                                               {"ManagerToolFolder", number(3)},
                                               {"Language", number(0)}}
                                     << false << noRegion << QString() << noLanguage << 4;
        QTest::newRow("out of range")
            << Values{{"ForbidRememberPassword", number(2)}, {"Region", number(3)}, {"Language", text("de")}}
            << false << noRegion << QString() << noLanguage << 3;
        QTest::newRow("relative or empty folder")
            << Values{{"ManagerToolFolder", text("suite")}, {"OpenVpnFolder", text("")}} << false << noRegion
            << QString() << noLanguage << 2;
        QTest::newRow("a name the program does not know, beside a usable one")
            << Values{{"RememberPasswords", number(0)}, {"Region", number(1)}} << false
            << std::optional<int>(1) << QString() << noLanguage << 1;
    }

    void values() {
        QFETCH(Values, values);
        FakePlatform fake;
        fake.machinePolicy.values = values;
        AppLog log(QDir::current().filePath(QStringLiteral("PLR.log")));
        const MachinePolicy policy = loadMachinePolicy(fake, log);
        QTEST(policy.rememberingPasswordsForbidden, "forbidden");
        QTEST(policy.region, "region");
        QTEST(policy.managerToolFolder.value_or(QString()), "managerFolder");
        QTEST(policy.chinese, "chinese");
        QTEST(logLineCount(), "warnings");
        QVERIFY(!logText().contains("ERROR"));
    }

    void unreadableSourceIsLoggedNotFatal() {
        FakePlatform fake;
        fake.machinePolicy.problems = {"the policy file /etc/x is refused: others than root may write it"};
        fake.machinePolicy.values = {{"Region", number(1)}};
        AppLog log(QDir::current().filePath(QStringLiteral("PLR.log")));
        const MachinePolicy policy = loadMachinePolicy(fake, log);
        QCOMPARE(policy.region, std::optional<int>(1));
        QVERIFY2(logText().contains(" - WARNING - machine policy: the policy file /etc/x is refused"),
                 logText());
    }

    // ---- folders and language at start-up -----------------------------------------------------

    void foldersAndLanguageArePresetOverWhatWasSaved() {
        const QString userSuite = m_root->makeTool(QStringLiteral("user-suite"), ToolFolders::managerName());
        const QString userVpn = m_root->makeTool(QStringLiteral("user-vpn"), ToolFolders::openVpnRelative());
        const QString userVnc = m_root->makeTool(QStringLiteral("user-vnc"), ToolFolders::vncViewerName());
        const QString itSuite = m_root->makeTool(QStringLiteral("it-suite"), ToolFolders::managerName());
        const QString itVpn = m_root->makeTool(QStringLiteral("it-vpn"), ToolFolders::openVpnRelative());
        // The policy's VNC folder holds no viewer: the saved one stays, and the log says why.
        const QString itVnc = m_root->path(QStringLiteral("it-vnc"));
        QVERIFY(QDir().mkpath(itVnc));
        settings::json_file::Json saved = settings::json_file::Json::object();
        saved["Ornith Path"] = userSuite.toStdString();
        saved["VPN Path"] = userVpn.toStdString();
        saved["VNC Path"] = userVnc.toStdString();
        saved["language"] = true;
        QVERIFY(settings::json_file::writeFileAtomically(
            settings::json_file::parameterFilePath(QStringLiteral("path.json")),
            settings::json_file::Json::array({saved})));

        Program p(Values{{"ManagerToolFolder", text(itSuite.toUtf8().constData())},
                         {"OpenVpnFolder", text(itVpn.toUtf8().constData())},
                         {"VncViewerFolder", text(itVnc.toUtf8().constData())},
                         {"Language", text("en")}});
        QCOMPARE(loadPathSettings(p.ctx.paths, p.ctx.policy, p.ctx.platform, p.ctx.log),
                 PathLoadResult::Ready);
        QCOMPARE(p.ctx.paths.managerToolFolder, itSuite);
        QCOMPARE(p.ctx.paths.openVpnFolder, itVpn);
        QCOMPARE(p.ctx.paths.vncViewerFolder, userVnc);
        QVERIFY(!p.ctx.paths.chinese);
        const auto written = settings::json_file::readFile(
            settings::json_file::parameterFilePath(QStringLiteral("path.json")));
        QVERIFY(written.ok);
        const settings::json_file::Json& first = written.document.front();
        QCOMPARE(QString::fromStdString(first["Ornith Path"].get<std::string>()), itSuite);
        QCOMPARE(QString::fromStdString(first["VPN Path"].get<std::string>()), itVpn);
        QCOMPARE(QString::fromStdString(first["VNC Path"].get<std::string>()), userVnc);
        QCOMPARE(first["language"].get<bool>(), false);
        QVERIFY2(logText().contains("machine policy: VncViewerFolder " + itVnc.toUtf8() +
                                    " does not hold its tool"),
                 logText());
    }

    void firstStartTakesThePresetFolder() {
        const QString itVpn = m_root->makeTool(QStringLiteral("it-vpn"), ToolFolders::openVpnRelative());
        Program p(Values{{"OpenVpnFolder", text(itVpn.toUtf8().constData())}});
        // Without the preset no "vpn" folder beside the program would hold the client.
        QCOMPARE(loadPathSettings(p.ctx.paths, p.ctx.policy, p.ctx.platform, p.ctx.log),
                 PathLoadResult::Ready);
        QCOMPARE(p.ctx.paths.openVpnFolder, itVpn);
        QVERIFY(p.ctx.paths.chinese);
    }

    // ---- the login form -------------------------------------------------------------------------

    void formWithoutPolicyIsUnchanged() {
        Program p(Values{});
        p.startForm();
        QVERIFY(p.ui.rememberPasswordCheck->isEnabled());
        QVERIFY(p.ui.regionCombo->isEnabled());
        QCOMPARE(p.ui.regionCombo->currentIndex(), 0);
    }

    void forbiddenPasswordsAreNeitherShownNorStored() {
        // Saved before the policy came: a remembered, protected password.
        const QByteArray before =
            "[{\"Login Time\": \"2026-01-01 10:00:00\", \"Sever Location\": 1, \"Domain\": \"Plant\", "
            "\"User Name\": \"eu@x.com\", \"Password\": \"" +
            QByteArray::fromStdString(FakePlatform::protectedFor("old-pw")) +
            "\", \"Remember PassWord\": true}]";
        QVERIFY(TestRoot::write(accountsFilePath(), before));
        Program p(Values{{"ForbidRememberPassword", number(1)}, {"Region", number(1)}});
        p.startForm();
        QVERIFY(!p.ui.rememberPasswordCheck->isEnabled());
        QVERIFY(!p.ui.rememberPasswordCheck->isChecked());
        QVERIFY(!p.ui.regionCombo->isEnabled());
        QCOMPARE(p.ui.regionCombo->currentIndex(), 1);
        QCOMPARE(p.ui.userCombo->currentText(), QStringLiteral("eu@x.com"));
        QCOMPARE(p.ui.passwordEdit->text(), QString());
        QVERIFY(p.fake.callsOf("unprotectSecret").empty());

        // A login of another user: even a box checked behind the form's back stores nothing.
        p.ui.groupCombo->lineEdit()->setText(QStringLiteral("Plant"));
        p.ui.userCombo->lineEdit()->setText(QStringLiteral("new@x.com"));
        p.ui.passwordEdit->setText(QStringLiteral("new-pw"));
        p.ui.rememberPasswordCheck->setChecked(true);
        p.accounts.clock = [] {
            return QDateTime(QDate(2026, 2, 2), QTime(9, 0, 0));
        };
        QVERIFY(p.save());
        QVERIFY(p.fake.callsOf("protectSecret").empty());
        const QByteArray after = TestRoot::read(accountsFilePath());
        QCOMPARE(
            after,
            QByteArray(
                "[{\"Login Time\": \"2026-02-02 09:00:00\", \"Sever Location\": 1, \"Domain\": \"Plant\", "
                "\"User Name\": \"new@x.com\", \"Password\": \"\", \"Remember PassWord\": false}, "
                "{\"Login Time\": \"2026-01-01 10:00:00\", \"Sever Location\": 1, \"Domain\": \"Plant\", "
                "\"User Name\": \"eu@x.com\", \"Password\": \"\", \"Remember PassWord\": false}]"));
        // The sign-out of this run still has the password the login was made with.
        QCOMPARE(p.accounts.passwordSavedThisRun(1, QStringLiteral("Plant"), QStringLiteral("new@x.com")),
                 std::optional<QString>(QStringLiteral("new-pw")));
        QCOMPARE(p.accounts.passwordSavedThisRun(1, QStringLiteral("Plant"), QStringLiteral("eu@x.com")),
                 std::optional<QString>());
        QVERIFY(!logText().contains("new-pw"));
    }

    void fixedRegionHoldsAgainstTheLastLogin() {
        QVERIFY(TestRoot::write(
            accountsFilePath(),
            "[{\"Login Time\": \"2026-01-01 10:00:00\", \"Sever Location\": 0, \"Domain\": \"Cn\", "
            "\"User Name\": \"cn@x.com\", \"Password\": \"p\", \"Remember PassWord\": true}, "
            "{\"Login Time\": \"2026-01-01 09:00:00\", \"Sever Location\": 2, \"Domain\": \"Sea\", "
            "\"User Name\": \"sea@x.com\", \"Password\": \"q\", \"Remember PassWord\": true}]"));
        Program p(Values{{"Region", number(2)}});
        p.startForm();
        QCOMPARE(p.ui.regionCombo->currentIndex(), 2);
        QVERIFY(!p.ui.regionCombo->isEnabled());
        // The region's own accounts are offered, with their remembered password.
        QCOMPARE(p.ui.groupCombo->currentText(), QStringLiteral("Sea"));
        QCOMPARE(p.ui.userCombo->currentText(), QStringLiteral("sea@x.com"));
        QCOMPARE(p.ui.passwordEdit->text(), QStringLiteral("q"));
        QVERIFY(p.ui.rememberPasswordCheck->isEnabled());
    }
};

QTEST_MAIN(TestMachinePolicy)
#include "test_machine_policy.moc"
