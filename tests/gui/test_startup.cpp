// The window as the real start-up leaves it, the language that survives a restart, and the close
// handler, with the fake platform in a fresh install root per case.
#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "pellucor_viewer.h"
#include "saved_accounts_form.h"
#include "temp_install_root.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace app;
using namespace settings;

namespace {

// One start of the program up to the shown window, in the current working directory.
struct StartedWindow {
    // The log path and the install root both come from the current directory, so the temporary
    // root must already be in place when this is constructed.
    explicit StartedWindow(FakePlatform& fake)
        : log(QDir::current().filePath(QStringLiteral("PLR.log"))), ctx(fake, log), savedAccounts(fake, log) {
        // Both waits are set to zero before the start-up so that the cases do not spend real time
        // on them.
        ctx.timings.afterElevatedStart = std::chrono::milliseconds(0);
        ctx.timings.afterOpenVpnEnd = std::chrono::milliseconds(0);
        // The context only points at the window, the widgets and the saved accounts. The three
        // pointers must be set before startUpMainWindow, which is given nothing but the context.
        ctx.window.main = &window;
        ctx.window.ui = &ui;
        ctx.window.savedAccounts = &savedAccounts;
        startUpMainWindow(ctx);
    }

    // Members are built in this order and destroyed in reverse. The log comes first because the
    // context and the saved accounts take it in their constructors, and the window comes last so
    // that it goes before what it uses.
    AppLog log;
    AppContext ctx;
    SavedAccountsForm savedAccounts;
    layout::MainWindowUi ui;
    layout::MainWindow window;
};

// A file that cannot be opened reads as empty, so the endsWith checks on it fail instead of
// passing by accident.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each case gets a new install root in init(), but the fake platform is one member for the whole
// run. Whatever a case sets on it reaches the next case unless init() or the case itself takes it
// back.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartOpensTheLoginTabInChinese();
    void panelsHiddenAndDecoratedAfterStartUp();
    void storedEnglishIsAppliedWithoutRewritingTheChoice();
    void languageChoiceSurvivesARestart();
    void languageButtonsSwitchThroughAssistiveTechnology_data();
    void languageButtonsSwitchThroughAssistiveTechnology();
    void escapeClosesThePanelOnTop();
    void closeWithoutOpenVpnEndsPingAndSendsNothing();
    void closeWithOpenVpnSignsOutFirst();
    void closeLeavesAnotherProgramsOpenVpnAlone();
    void machinePolicyShapesTheStartedWindow();

private:
    std::unique_ptr<TempInstallRoot> m_root;
    FakePlatform m_platform;
};

// QtTest calls this before every case. The relative "Parameter" folder, like the other relative
// paths in the cases, lies in the new root, so settings saved by one case are not found by the
// next.
void TestStartup::init() {
    m_root = std::make_unique<TempInstallRoot>();
    QVERIFY(m_root->isValid());
    QDir().mkpath(QStringLiteral("Parameter"));
    // Forgets the calls and processes of the case before. The machine policy is not reset here;
    // the one case that sets it restores it itself.
    m_platform.clearCalls();
    m_platform.setRunning({});
}

// Also runs when a case has failed. The root has to be dropped here, because the assignment in
// init() would build the next root before destroying the old one.
void TestStartup::cleanup() {
    m_root.reset();
}

void TestStartup::firstStartOpensTheLoginTabInChinese() {
    StartedWindow w(m_platform);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QVERIFY(w.ui.chineseRadio->isChecked());
    QVERIFY(!w.ui.englishRadio->isChecked());
    QCOMPARE(w.ui.loginButton->text(), QString::fromUtf8("登 录"));
    QCOMPARE(w.ui.regionCombo->currentIndex(), 0);
    QCOMPARE(w.ui.regionCombo->currentText(), QString::fromUtf8("中国服务器"));
    QCOMPARE(w.ui.groupCombo->currentText(), QString());
    QCOMPARE(w.ui.userCombo->currentText(), QString());
    QCOMPARE(w.ui.passwordEdit->text(), QString());
    QCOMPARE(w.ctx.installRoot, QDir::currentPath());
    QCOMPARE(w.ctx.tunnel.logPath, QDir::current().filePath(QStringLiteral("openvpn.log")));
    // With no path.json at the start, the default is chosen and written at once. Language is the
    // last key of the single entry and true stands for Chinese, so the end of the file is enough
    // to compare.
    const QByteArray saved = readFile(QStringLiteral("Parameter/path.json"));
    QVERIFY2(saved.endsWith("\"language\": true}]"), saved.constData());
}

void TestStartup::panelsHiddenAndDecoratedAfterStartUp() {
    StartedWindow w(m_platform);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // isHidden() tells whether the widget itself was hidden; isVisible() would also be false for a
    // widget that merely sits on a tab in the background. The casts give the list one element
    // type, without which the loop would not compile.
    for (QWidget* hidden :
         {static_cast<QWidget*>(w.ui.loginProgressBar), static_cast<QWidget*>(w.ui.signOutPanel),
          static_cast<QWidget*>(w.ui.connectionPanel), static_cast<QWidget*>(w.ui.folderPanel),
          static_cast<QWidget*>(w.ui.searchButton), static_cast<QWidget*>(w.ui.searchEdit)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    QVERIFY(w.ui.loginGroup->isVisible());
    // Asks whether the header would show if the list did, so the answer does not depend on which
    // tab is in front.
    QVERIFY(w.ui.deviceList->verticalHeader()->isVisibleTo(w.ui.deviceList));
    // Qt gives an editable combo box a completer of its own, so a null pointer means the start-up
    // took it away.
    QVERIFY(w.ui.groupCombo->completer() == nullptr);
    QVERIFY(w.ui.userCombo->completer() == nullptr);
    QVERIFY(w.ui.passwordVisibilityAction != nullptr);
    QCOMPARE(w.ui.passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(w.ui.deviceList->columnWidth(0), 115);
}

void TestStartup::storedEnglishIsAppliedWithoutRewritingTheChoice() {
    QFile file(QStringLiteral("Parameter/path.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written before the window is built, because the choice is read during start-up. The key
    // order and spacing are those of the program's own writer, so the later endsWith works on
    // either version of the file.
    file.write("[{\"Ornith Path\": \"\", \"VPN Path\": \"\", \"VNC Path\": \"\", \"language\": false}]");
    file.close();
    StartedWindow w(m_platform);
    QVERIFY(w.ui.englishRadio->isChecked());
    QVERIFY(!w.ctx.paths.chinese);
    QCOMPARE(w.ui.loginButton->text(), QStringLiteral("Login"));
    QCOMPARE(w.ui.tabs->tabText(0), QStringLiteral("Login"));
    // The stored false must survive the start; a start-up that saved its default before reading
    // would leave true here.
    QVERIFY(readFile(QStringLiteral("Parameter/path.json")).endsWith("\"language\": false}]"));
}

void TestStartup::languageChoiceSurvivesARestart() {
    {
        // The braces end the first window before the second start. Both use the root of this one
        // case, so path.json is the only thing that carries the choice over.
        StartedWindow w(m_platform);
        QTest::mouseClick(w.ui.englishRadio, Qt::LeftButton);
        QCOMPARE(w.ui.loginButton->text(), QStringLiteral("Login"));
    }
    {
        StartedWindow w(m_platform);
        QVERIFY(w.ui.englishRadio->isChecked());
        QCOMPARE(w.ui.loginButton->text(), QStringLiteral("Login"));
        // The way back is tested too: English is now the stored value, and the third start has to
        // find Chinese in its place.
        QTest::mouseClick(w.ui.chineseRadio, Qt::LeftButton);
    }
    StartedWindow w(m_platform);
    QVERIFY(w.ui.chineseRadio->isChecked());
    QCOMPARE(w.ui.loginButton->text(), QString::fromUtf8("登 录"));
}

// Both actions must lead to the same result. The toggle row is the one that would fail if the
// button kept Qt's plain toggle, which changes the check mark without a click.
void TestStartup::languageButtonsSwitchThroughAssistiveTechnology_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("toggle, a screen reader's default") << QAccessibleActionInterface::toggleAction();
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
}
// A screen reader toggles a radio button; for the language buttons that is their click, which
// switches and saves the language (a toggle alone would change the check mark and nothing else).
void TestStartup::languageButtonsSwitchThroughAssistiveTechnology() {
    QFETCH(QString, action);
    StartedWindow w(m_platform);
    // The interface is asked for once and read again after the action; its name and state are
    // worked out from the button at each call, so they follow the language switch.
    QAccessibleInterface* english = QAccessible::queryAccessibleInterface(w.ui.englishRadio);
    QVERIFY(english && english->actionInterface());
    QCOMPARE(english->role(), QAccessible::RadioButton);
    QCOMPARE(english->text(QAccessible::Name), QString::fromUtf8("选择语种：English"));
    QVERIFY(english->state().checkable && !english->state().checked);
    // Assistive tools take the first name in the list as the default action, so the order matters
    // and not just the presence of toggle.
    QCOMPARE(english->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());

    english->actionInterface()->doAction(action);
    QVERIFY(w.ui.englishRadio->isChecked());
    QVERIFY(english->state().checked);
    QVERIFY(!w.ctx.paths.chinese);
    QCOMPARE(w.ui.loginButton->text(), QStringLiteral("Login"));
    QCOMPARE(english->text(QAccessible::Name), QStringLiteral("Select language: English"));
    QCOMPARE(w.ui.tunnelButton->accessibleName(), QStringLiteral("Connection panel"));
    QVERIFY(readFile(QStringLiteral("Parameter/path.json")).endsWith("\"language\": false}]"));
}

// Escape answers the sign-out question with Cancel, and closes the connection panel as its button
// does; with neither shown it does nothing.
void TestStartup::escapeClosesThePanelOnTop() {
    StartedWindow w(m_platform);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Key shortcuts work only in the active window, so the case waits for activation before it
    // sends Escape.
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // The sign-out button and its panel belong to the user tab; with the login tab in front,
    // isVisible() would be false for the panel even when it is open.
    w.ui.tabs->setCurrentWidget(w.ui.userTab);
    w.ui.signOutButton->click();
    QVERIFY(w.ui.signOutPanel->isVisible());
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QVERIFY(!w.ui.signOutPanel->isVisible());

    w.ui.tunnelButton->click();
    QVERIFY(w.ui.connectionPanel->isVisible());
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QVERIFY(!w.ui.connectionPanel->isVisible());
    // A third Escape with both panels closed must not open either of them again.
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QVERIFY(!w.ui.connectionPanel->isVisible() && !w.ui.signOutPanel->isVisible());
}

void TestStartup::closeWithoutOpenVpnEndsPingAndSendsNothing() {
    StartedWindow w(m_platform);
    const std::string ping = platform::imageName("ping");
    // Two entries of the same name, so that ending pings by name would empty the list, while the
    // check below expects both to remain.
    m_platform.setRunning({ping, ping});
    w.ctx.tunnel.shared.pingAnswered = true;
    w.window.show();
    // close() returns true only when the close handler accepts the event, so the flags checked
    // next are already set when it returns.
    QVERIFY(w.window.close());
    QVERIFY(!w.ctx.tunnel.shared.pingAnswered);
    QVERIFY(w.ctx.tunnel.shared.heartbeatStopRequested);
    QVERIFY(w.ctx.tunnel.shared.closing);
    // The heartbeat's own ping is ended; other programs' pings are not.
    QCOMPARE(m_platform.callsOf("cancelPing").size(), size_t(1));
    QCOMPARE(m_platform.runningProcesses, (std::vector<std::string>{ping, ping}));
    // No sign-out ran: it would have put its first text into the user tab's label.
    QCOMPARE(w.ui.userMessageLabel->text(), QString());
}

void TestStartup::closeWithOpenVpnSignsOutFirst() {
    StartedWindow w(m_platform);
    // The handle stored in the context is what makes this OpenVPN the program's own. The close
    // handler goes by that handle, as the next case shows with a process that has only the name.
    w.ctx.tunnel.openVpn = m_platform.startOwned(
        platform::imageName("openvpn"), "", QDir::currentPath().toStdString(), platform::WindowMode::Hidden);
    w.window.show();
    QVERIFY(w.window.close());
    // With no saved account the sign-out stops at reading the accounts, and says so.
    QCOMPARE(w.ui.userMessageLabel->text(), QString::fromUtf8("打开 Parameter 文件失败!"));
    // The same message goes to the log in the install root, stored as UTF-8, since a label in a
    // closing window would soon be gone.
    QVERIFY(
        readFile(QStringLiteral("PLR.log")).contains(QString::fromUtf8("打开 Parameter 文件失败!").toUtf8()));
}

void TestStartup::closeLeavesAnotherProgramsOpenVpnAlone() {
    StartedWindow w(m_platform);
    const std::string openvpn = platform::imageName("openvpn");
    // Only the name is in the process list and the context holds no handle, so the close must
    // neither sign out nor end it.
    m_platform.setRunning({openvpn});
    w.window.show();
    QVERIFY(w.window.close());
    QCOMPARE(w.ui.userMessageLabel->text(), QString()); // no sign-out
    QVERIFY(m_platform.callsOf("endOwned").empty());
    QCOMPARE(m_platform.runningProcesses, std::vector<std::string>{openvpn});
}

// The start-up reads the machine policy before it loads the settings: the window opens in the
// preset language, with the region fixed and the remember box disabled, and saves the preset.
void TestStartup::machinePolicyShapesTheStartedWindow() {
    platform::PolicyValue english;
    english.text = "en";
    platform::PolicyValue one;
    // The number 1 serves two settings: as the region it is the index of the second entry, and for
    // the password rule it means forbidden.
    one.kind = platform::PolicyValue::Kind::Number;
    one.number = 1;
    m_platform.machinePolicy.values = {
        {"Language", english}, {"Region", one}, {"ForbidRememberPassword", one}};
    // The fake platform is shared and a failed check leaves the function early, so the reset is
    // tied to the scope. Declared before the window, it runs after the window is destroyed.
    const auto restore = qScopeGuard([this] { m_platform.machinePolicy = {}; });
    StartedWindow w(m_platform);
    QVERIFY(w.ui.englishRadio->isChecked());
    QCOMPARE(w.ui.loginButton->text(), QStringLiteral("Login"));
    QCOMPARE(w.ui.regionCombo->currentIndex(), 1);
    // A preset region is fixed, so the box is disabled as well as set. The group box further down
    // stays enabled because the policy holds no value for it.
    QVERIFY(!w.ui.regionCombo->isEnabled());
    QVERIFY(!w.ui.rememberPasswordCheck->isEnabled());
    QVERIFY(!w.ui.rememberPasswordCheck->isChecked());
    QVERIFY(w.ui.groupCombo->isEnabled());
    const QByteArray saved = readFile(QStringLiteral("Parameter/path.json"));
    // The install root has no path.json yet, so the false can only come from the preset; without
    // it a first start saves true.
    QVERIFY2(saved.endsWith("\"language\": false}]"), saved.constData());
}

// Supplies main() with the QApplication that the windows and the accessibility interfaces need.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
