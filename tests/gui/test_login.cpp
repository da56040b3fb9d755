// The login workflow on the real window (offscreen) against the reference region service on
// 127.6.1.1: the form's checks, the path panel, provisioning, the saved account, the device cards,
// the tunnel start, the registration link.

#include "account_store.h"
#include "credentials_record.h"
#include "login.h"
#include "login_core.h"
#include "login_window.h"
#include "provisioning.h"
#include "view_cells.h"

#include <QtTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

using namespace app;
using namespace login;
using namespace settings;

using namespace login_test;

namespace {

const QString kServiceIp = QStringLiteral("127.6.1.1");
// The addresses below pick a behaviour of the service, which initTestCase attaches to the account.
// This one is registered with allowed set to false, so its activation is turned down before any
// file is fetched.
const QString kRefusedUser = QStringLiteral("refused@example.com");
const QString kNoStatusUser = QStringLiteral("nostatus@example.com");
const QString kDroppedUser = QStringLiteral("dropped@failed.test");
const QString kRefusedConfigUser = QStringLiteral("refused-config@failed.test");
// The service closes the connection in place of the fifth reply, so the first four files have
// arrived and client.ovpn has not.
const QString kFifthDroppedUser = QStringLiteral("fifth-dropped@failed.test");
// Its certificate's files are not on the service: what comes in place of the first is no certificate.
const QString kUnservedUser = QStringLiteral("unserved@failed.test");

// Holds for windows that keep their initial OpenVPN root, the vpn folder. pathPanelDone moves the
// root to OpenVPN and therefore builds its path itself.
QString configFile(const LoginWindow& w, const QString& name) {
    return w.path(QStringLiteral("vpn/config/") + name);
}

// The hostile client configurations of tests/data/hostile-configs, one folder each.
QDir hostileCorpus() {
    // Points into the source tree, not into the lab's data. hostileConfigurationRefused copies a
    // case from here into the served certificates before it logs in.
    return QDir(service_test::sourceDir() + QStringLiteral("/tests/data/hostile-configs"));
}

// Folder names are the case names, sorted so that rows keep a stable order. The accounts and the
// test rows both come from this list, so a new folder becomes a new case without a change here.
QStringList hostileCases() {
    return hostileCorpus().entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString hostileUser(const QString& name) {
    return name + QStringLiteral("@hostile.test");
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows of the slot it is named after. The login tests build a fresh window but share one
// service, so checks on the service compare with a count taken before the click or look at the
// last request, while checks on the window can use absolute numbers.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void trimBlanks_data();
    void trimBlanks();
    void emptyField_data();
    void emptyField();
    void missingOpenVpnOpensThePathPanel();
    void successfulLogin_data();
    void successfulLogin();
    void refusedLogin();
    void serviceDiagnosis_data();
    void serviceDiagnosis();
    void statusQueryFailsAccountStillSaved();
    void pathPanelDone_data();
    void pathPanelDone();
    void registrationLink_data();
    void registrationLink();
    void hostileConfigurationRefused_data();
    void hostileConfigurationRefused();
    void allowlistedProfileLogsIn_data();
    void allowlistedProfileLogsIn();
    void fullTunnelProfileNeedsTheDeploymentSetting();
    void failedLoginsLeaveNoFiles();

private:
    // Started once and kept for the whole run. Its request counts and the certificate folders the
    // tests add carry over from one test to the next, which is why each group of accounts has its
    // own folder prefix.
    ServiceLab m_lab;
};

// Runs once, before the first test. The accounts have to be complete before the lab starts because
// they are handed to start(); the certificate files behind them can follow later, as long as they
// are written before the login that fetches them.
void TestLogin::initTestCase() {
    service_test::TestAccount refused = account(kRefusedUser);
    refused.allowed = false;
    // The third account activates normally and loses its connection when it asks for the status,
    // so the login gets past provisioning and fails at the device query.
    QList<service_test::TestAccount> accounts{
        account(kUser), refused,
        account(kNoStatusUser, {{QStringLiteral("closeBeforeReply"), QJsonArray{QStringLiteral("status")}}})};
    // An empty or misplaced corpus would give the hostile test no rows and let it pass unnoticed,
    // so it fails the setup here.
    QVERIFY(!hostileCases().isEmpty());
    // One certificate per hostile case; its files are written when the case runs.
    for (const QString& name : hostileCases()) {
        service_test::TestAccount a = account(hostileUser(name));
        // hostileConfigurationRefused builds the same "hostile-" name to create the folder; change
        // the prefix in both places or the service looks for files in a folder nobody filled.
        a.certName = QStringLiteral("hostile-") + name;
        accounts.append(a);
    }
    // Logins that fail after files were written: the connection dropped before the fourth file, and
    // a refused client configuration after four files.
    service_test::TestAccount dropped =
        account(kDroppedUser, {{QStringLiteral("closeBeforeReply"), QJsonArray{QStringLiteral("file4")}}});
    // The fetch order is ca.crt, ta.key, the certificate, its key, client.ovpn. Dropping "file4"
    // therefore leaves three files already fetched when the key fails to arrive.
    dropped.certName = QStringLiteral("failed-dropped");
    service_test::TestAccount refusedConfig = account(kRefusedConfigUser);
    // failedLoginsLeaveNoFiles fills this folder with the demo files and adds one line to
    // client.ovpn that gets it refused.
    refusedConfig.certName = QStringLiteral("failed-refused-config");
    service_test::TestAccount fifthDropped = account(
        kFifthDroppedUser, {{QStringLiteral("closeBeforeReply"), QJsonArray{QStringLiteral("file5")}}});
    fifthDropped.certName = QStringLiteral("failed-fifth");
    service_test::TestAccount unserved = account(kUnservedUser);
    // No test creates this folder, so the login already fails on ca.crt, the first file of the
    // fetch.
    unserved.certName = QStringLiteral("never-served");
    accounts << dropped << refusedConfig << fifthDropped << unserved;
    for (const QString& profile :
         {QStringLiteral("client"), QStringLiteral("alternatives"), QStringLiteral("full-tunnel")}) {
        service_test::TestAccount a = account(profile + QStringLiteral("@allowlisted.test"));
        a.certName = QStringLiteral("allowlisted-") + profile;
        accounts.append(a);
    }
    QString error;
    // A failure in initTestCase makes Qt Test skip the test functions, so they don't run against a
    // service that never came up. The error text becomes the failure message.
    QVERIFY2(m_lab.start(kServiceIp, accounts, &error), qPrintable(error));
}

// The rule is narrow: plain spaces at the two ends go, and everything else stays.
// QString::trimmed() would fail several rows, since it also strips tabs, line feeds and the
// full-width space.
void TestLogin::trimBlanks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("blanks at both ends") << "  Acme "
                                         << "Acme";
    QTest::newRow("blank inside stays") << " Acme Corp "
                                        << "Acme Corp";
    // The space before the last tab stays too, because it is not at the end of the text: trimming
    // stops at the first character that is not a plain space.
    QTest::newRow("tab at either end stays") << "\tAcme \t"
                                             << "\tAcme \t";
    QTest::newRow("full-width space stays")
        << QString::fromUtf8("\u3000Acme") << QString::fromUtf8("\u3000Acme");
    QTest::newRow("line feed stays") << "Acme\n"
                                     << "Acme\n";
    // Nothing is left of a text made of spaces alone, which is how the form comes to treat a blank
    // group as empty.
    QTest::newRow("only blanks") << "   "
                                 << "";
}

// The qualified name is needed: inside the class, plain trimBlanks means this slot, which takes no
// arguments.
void TestLogin::trimBlanks() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(login::trimBlanks(typed), sent);
}

// The form checks the group, then the user, then the password, and reports the first that is
// empty. Each row leaves the fields before the expected one filled, except the first row, where
// all three are empty and the group's message wins.
void TestLogin::emptyField_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty: only the first") << ""
                                               << ""
                                               << "" << true << "Domain is Empty";
    // Three spaces count as an empty group, so the check looks at the trimmed text and not at what
    // was typed.
    QTest::newRow("group of blanks") << "   " << kUser << kPassword << false << "Domain is Empty";
    QTest::newRow("user empty, password empty") << kGroup << ""
                                                << "" << true << "Use Name is Empty";
    // The two password rows expect the same English text under both languages, so these messages
    // do not follow the language setting.
    QTest::newRow("password of blanks, Chinese UI") << kGroup << kUser << "  " << true << "Password is Empty";
    QTest::newRow("password empty, English UI") << kGroup << kUser << "" << false << "Password is Empty";
}

// A form that fails its check must not reach the service. The test proves this by the connection
// count, and by the absence of a running login and of an accounts file.
void TestLogin::emptyField() {
    QFETCH(QString, group);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = chinese;
    // Earlier tests have already connected to the shared lab, so only the difference across the
    // click says anything about this login.
    const int connectionsBefore = m_lab.connections();
    w.fillForm(0, group, user, password);

    // The checks follow without any wait, here and in the other tests, because the login has run
    // to its end by the time mouseClick returns. A login that finished later would need them to
    // wait for it.
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(w.ui.loginMessageLabel->text(), message);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QVERIFY(w.ui.loginProgressBar->isHidden());
    QVERIFY(!w.ctx.tunnel.shared.loginRunning);
    QCOMPARE(m_lab.connections(), connectionsBefore);
    QVERIFY(!QFile::exists(accountsFilePath()));
}

// Without the program file the root is unusable, and the login stops there: the panel opens,
// nothing is sent, and the user stays on the login tab.
void TestLogin::missingOpenVpnOpensThePathPanel() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    // Checking the result proves the file was there before. Otherwise a changed layout in the test
    // window could open the panel for another reason and the test would still pass.
    QVERIFY(QFile::remove(w.path(QStringLiteral("vpn/bin/openvpn"))));
    const int connectionsBefore = m_lab.connections();
    w.fillForm(0, kGroup, kUser, kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QVERIFY(!w.ui.folderPanel->isHidden());
    // The unusable root is cleared rather than kept, so a confirmation without a new choice has
    // nothing to fall back on; pathPanelDone covers that case.
    QVERIFY(w.ctx.paths.openVpnFolder.isEmpty());
    QVERIFY(w.ui.loginProgressBar->isHidden());
    // The panel itself tells the user what is needed, so the message line stays empty.
    QVERIFY(w.ui.loginMessageLabel->text().isEmpty());
    QCOMPARE(m_lab.connections(), connectionsBefore);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
}

// Two rows cover both values of both flags. The flags are checked by separate assertions, so the
// other two combinations are left out.
void TestLogin::successfulLogin_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("listViewBefore");
    QTest::newRow("remembered, cards before") << true << false;
    QTest::newRow("not remembered, list before") << false << true;
}

void TestLogin::successfulLogin() {
    QFETCH(bool, remember);
    QFETCH(bool, listViewBefore);
    LoginWindow w(kServiceIp, m_lab.caFile());
    // Starts from either view, while the checks below expect cards both times: a login resets the
    // view instead of keeping the earlier one.
    w.ctx.devices.listViewShown = listViewBefore;
    const int activationsBefore = m_lab.requests(QStringLiteral("activation")).size();
    // Blanks around the group are typed by the user: sent without them, saved with them.
    const QString typedGroup = QStringLiteral(" ") + kGroup + QStringLiteral("  ");
    w.fillForm(1, typedGroup, kUser, kPassword, remember);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    // The service saw the trimmed group for the activation and the status command.
    const QList<QJsonObject> activations = m_lab.requests(QStringLiteral("activation"));
    // Exactly one more than before, so one click must not send the activation twice.
    QCOMPARE(activations.size(), activationsBefore + 1);
    // The typed text has one space before the group and two after it; the service must have
    // received neither.
    QCOMPARE(activations.last().value(QStringLiteral("group")).toString(), kGroup);
    QCOMPARE(activations.last().value(QStringLiteral("outcome")).toString(), QStringLiteral("activated"));
    QCOMPARE(m_lab.requests(QStringLiteral("status")).last().value(QStringLiteral("group")).toString(),
             kGroup);

    // The five files in the config folder, and their paths for the sign-out.
    const QStringList names{QStringLiteral("ca.crt"), QStringLiteral("ta.key"),
                            service_test::kDemoCertName + QStringLiteral(".crt"),
                            service_test::kDemoCertName + QStringLiteral(".key"),
                            QStringLiteral("client.ovpn")};
    // The index matters: the names are listed in fetch order, and position i is compared with
    // position i of the recorded paths. Reordering the list breaks the second check even though
    // all the files exist.
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(QFile::exists(configFile(w, names.at(i))), qPrintable(names.at(i)));
        QCOMPARE(w.ctx.session.provisionedFiles.inFetchOrder().at(i),
                 w.ctx.paths.openVpnFolder + QStringLiteral("/config/") + names.at(i));
    }

    // The account is saved first, as typed, with its password protected.
    const AccountsRead saved = readAccounts(w.platform, w.log);
    QVERIFY(saved.ok);
    QCOMPARE(saved.records.size(), size_t(1));
    // The record keeps the spaces around the group; the session's account, checked below, holds
    // the trimmed form.
    QCOMPARE(*saved.records.front().group(), typedGroup);
    QCOMPARE(*saved.records.front().region(), 1);
    // Holds in both rows: the record contains the password whatever the check box says, and the
    // box decides what the form shows afterwards.
    QCOMPARE(*saved.records.front().password(), kPassword);
    // Reads the bytes without the account reader, to see what is really stored: the plain password
    // must be absent and the fake platform's mark present. The mark alone would not rule out a
    // plain copy beside it.
    const QByteArray onDisk = service_test::readFile(accountsFilePath());
    QVERIFY(!onDisk.contains(kPassword.toUtf8()));
    QVERIFY(onDisk.contains(FakePlatform::kProtectedPrefix));

    // The user tab with the cards of the four devices, the status line and the connection panel.
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    QCOMPARE(w.ctx.devices.records.size(), 4);
    QVERIFY(!w.ctx.devices.listViewShown);
    QVERIFY(!w.ui.deviceCards->isHidden());
    QVERIFY(w.ui.deviceList->isHidden());
    QVERIFY(w.ui.searchEdit->isHidden());
    QVERIFY(hasCell(w.ui.deviceCards, 0, 0));
    QVERIFY(w.ui.userInfoLabel->text().startsWith(kGroup + QStringLiteral("\\") + kUser +
                                                  QStringLiteral("  Login Time:")));
    // These are the credentials a later refresh uses, so the group is the trimmed one that the
    // service accepted.
    QVERIFY(w.ctx.session.account == (LoginAccount{kGroup, kUser, kPassword}));
    QVERIFY(!w.ui.connectionPanel->isHidden());
    QVERIFY(w.ui.signOutPanel->isHidden());

    // The tunnel was started, and the login is over.
    QCOMPARE(w.openVpnStarts(), 1);
    QVERIFY(!w.ctx.tunnel.shared.loginRunning);
    QVERIFY(w.ui.loginProgressBar->isHidden());
    QVERIFY(w.ui.loginMessageLabel->text().isEmpty());

    // The form shows the account just used; its password only when it was remembered.
    QCOMPARE(w.ui.regionCombo->currentIndex(), 1);
    QCOMPARE(w.ui.groupCombo->currentText(), typedGroup);
    QCOMPARE(w.ui.userCombo->currentText(), kUser);
    // The fields are filled again after the login, so an empty password field here means it was
    // left out on purpose and not that the form was cleared.
    QCOMPARE(w.ui.passwordEdit->text(), remember ? kPassword : QString());
    QCOMPARE(w.ui.rememberPasswordCheck->isChecked(), remember);
}

// A refusal at the activation ends the login before provisioning, so nothing may be left behind:
// no accounts file, no config folder, no tunnel and no session account.
void TestLogin::refusedLogin() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    w.fillForm(0, kGroup, kRefusedUser, kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(m_lab.requests(QStringLiteral("activation")).last().value(QStringLiteral("outcome")).toString(),
             QStringLiteral("refused"));
    QCOMPARE(w.ui.loginMessageLabel->text(), QStringLiteral("User Information Error!"));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QVERIFY(!QFile::exists(accountsFilePath()));
    // The folder itself must be absent, not just empty: it is not created until the service has
    // accepted the account.
    QVERIFY(!QDir(w.path(QStringLiteral("vpn/config"))).exists());
    QCOMPARE(w.openVpnStarts(), 0);
    QVERIFY(!w.ctx.tunnel.shared.loginRunning);
    QVERIFY(w.ui.loginProgressBar->isHidden());
    QVERIFY(!w.ctx.session.account);
}

void TestLogin::serviceDiagnosis_data() {
    QTest::addColumn<QString>("serviceIp");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");   // the login's own message, as it always was
    QTest::addColumn<QString>("diagnosis"); // a word of the diagnosis shown beside it
    QTest::addColumn<QString>("evidence");  // what its PLR.log line ends with

    // Loopback, but with nothing listening on it, so the connection is refused at once instead of
    // running into a timeout.
    const QString nobody = QStringLiteral("127.6.1.9");
    QTest::newRow("account refused") << kServiceIp << kRefusedUser << false << "User Information Error!"
                                     << "refused this account"
                                     << "| the service answered the activation with a refusal";
    QTest::newRow("account refused, Chinese")
        << kServiceIp << kRefusedUser << true << QString::fromUtf8("用户信息错误!")
        << QString::fromUtf8("拒绝了此账号") << "| the service answered the activation with a refusal";
    // The login's message says just that a file could not be had; the evidence names the file and
    // the check it failed.
    QTest::newRow("served file refused") << kServiceIp << kUnservedUser << false << "Get File Error!"
                                         << "failed its check"
                                         << "| ca.crt: not certificates alone";
    QTest::newRow("service stopped") << nobody << kUser << false << "Socket Connect Error!"
                                     << "refused the connection"
                                     << "refused";
}

// The login's message stays as it is; the diagnosis comes beside it on the login tab and into
// PLR.log, and a later login that gets through takes it away.
void TestLogin::serviceDiagnosis() {
    QFETCH(QString, serviceIp);
    QFETCH(QString, user);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    QFETCH(QString, diagnosis);
    QFETCH(QString, evidence);
    LoginWindow w(serviceIp, m_lab.caFile());
    w.ctx.paths.chinese = chinese;
    w.fillForm(0, kGroup, user, kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(w.ui.loginMessageLabel->text(), message);
    auto* label = w.ui.loginGroup->findChild<QLabel*>(QStringLiteral("loginDiagnosisLabel"));
    QVERIFY(label);
    // isVisibleTo asks whether the label would show if its group did, so the answer does not
    // depend on the window or the current tab. This matters after the second login, when the user
    // tab is in front and isVisible() would be false for a label that was never hidden.
    QVERIFY(label->isVisibleTo(w.ui.loginGroup));
    QVERIFY2(label->text().contains(diagnosis), qPrintable(label->text()));
    const QStringList lines = w.logLines().filter(QStringLiteral("Diagnosis: "));
    // One failed login writes one diagnosis line; a second would mean the same failure was
    // reported twice.
    QCOMPARE(lines.size(), 1);
    // Two openings are allowed because the rows differ in what they blame: the service itself, or
    // a file it served.
    QVERIFY2(lines[0].contains(QStringLiteral("WARNING - Diagnosis: The region service")) ||
                 lines[0].contains(QStringLiteral("WARNING - Diagnosis: A file the region service")),
             qPrintable(lines[0]));
    // Case is ignored because the evidence for a stopped service comes from the connection error,
    // whose capitals are not fixed here.
    QVERIFY2(lines[0].contains(evidence, Qt::CaseInsensitive), qPrintable(lines[0]));
    QVERIFY(!lines[0].contains(kPassword));
    QCOMPARE(w.ctx.tunnel.recentDiagnoses.size(), 1);

    // The window of the "service stopped" row keeps its dead address, so no later login from it
    // could get through. The other rows go on to the second half.
    if (serviceIp != kServiceIp)
        return;
    // The same window logs in again with a good account, since the point is that the earlier
    // diagnosis disappears, both the label and its text.
    w.fillForm(0, kGroup, kUser, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    QVERIFY(!label->isVisibleTo(w.ui.loginGroup));
    QVERIFY(label->text().isEmpty());
}

// The account is saved after provisioning and before the status query, so a failure of the query
// costs the device list but neither the saved account nor the tunnel.
void TestLogin::statusQueryFailsAccountStillSaved() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    // A refresh after this login still uses the credentials of the previous successful one.
    const LoginAccount previous{QStringLiteral("Earlier"), QStringLiteral("earlier@example.com"),
                                QStringLiteral("old-pass")};
    // Set beforehand so that "unchanged" can be told from "never set". A login that stored its
    // account before the query succeeded would overwrite this one.
    w.ctx.session.account = previous;
    w.fillForm(0, kGroup, kNoStatusUser, kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    const AccountsRead saved = readAccounts(w.platform, w.log);
    QVERIFY(saved.ok);
    QCOMPARE(saved.records.size(), size_t(1));
    QCOMPARE(*saved.records.front().userName(), kNoStatusUser);
    QVERIFY(w.ctx.session.account == previous);
    QVERIFY(w.ctx.devices.records.isEmpty());
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    // With no records there is nothing to show in either view, so cards and list are both hidden
    // although the user tab is in front.
    QVERIFY(w.ui.deviceCards->isHidden());
    QVERIFY(w.ui.deviceList->isHidden());
    // The tunnel starts anyway, and its progress text replaced the query's message.
    QCOMPARE(w.openVpnStarts(), 1);
    QCOMPARE(w.ui.userMessageLabel->text(), QString::fromUtf8("连接中......."));
    QVERIFY(!w.ui.connectionPanel->isHidden());
}

void TestLogin::pathPanelDone_data() {
    QTest::addColumn<bool>("rootChosen");
    QTest::newRow("no usable root chosen") << false;
    QTest::newRow("usable root chosen") << true;
}

// Confirming the panel continues the interrupted login with what is still in the form, so the user
// does not press the login button again.
void TestLogin::pathPanelDone() {
    QFETCH(bool, rootChosen);
    LoginWindow w(kServiceIp, m_lab.caFile());
    QVERIFY(QFile::remove(w.path(QStringLiteral("vpn/bin/openvpn"))));
    w.fillForm(0, kGroup, kUser, kPassword);
    // This first click just opens the panel. The activations are counted after it, so the increase
    // checked later belongs to the confirmation.
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QVERIFY(!w.ui.folderPanel->isHidden());
    const int activationsBefore = m_lab.requests(QStringLiteral("activation")).size();
    // Sets the root directly in place of the file chooser. In the other row it stays empty, as the
    // failed first click left it.
    if (rootChosen) // what the panel's OpenVPN chooser leaves behind
        w.ctx.paths.openVpnFolder = w.installOpenVpn(QStringLiteral("OpenVPN"));

    QTest::mouseClick(w.ui.folderPanelConfirmButton, Qt::LeftButton);

    if (!rootChosen) {
        // The error appears in the panel's own field and the panel stays open, so the user can
        // choose again; nothing has been sent.
        QCOMPARE(w.ui.folderPanelOpenVpnEdit->text(), QString::fromUtf8("VPN路径错误"));
        QVERIFY(!w.ui.folderPanel->isHidden());
        QCOMPARE(m_lab.requests(QStringLiteral("activation")).size(), activationsBefore);
        return;
    }
    QVERIFY(w.ui.folderPanel->isHidden());
    QCOMPARE(m_lab.requests(QStringLiteral("activation")).size(), activationsBefore + 1);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    // The files must follow the newly chosen root, OpenVPN, and not the vpn folder that the window
    // started with.
    QVERIFY(QFile::exists(w.path(QStringLiteral("OpenVPN/config/client.ovpn"))));
    QCOMPARE(w.ui.openVpnFolderEdit->text(), w.ctx.paths.openVpnFolder);
}

void TestLogin::registrationLink_data() {
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("url");
    QTest::newRow("China") << 0 << "https://portal-cn.pellucor.test/#/login";
    QTest::newRow("Europe") << 1 << "https://portal-eu.pellucor.test/#/login";
    QTest::newRow("South-East Asia has a portal too") << 2 << "https://portal-sea.pellucor.test/#/login";
}

// The link depends on the region selected at the moment of the click, by index: 0, 1 and 2 each
// have their own portal. No login is needed first.
void TestLogin::registrationLink() {
    QFETCH(int, region);
    QFETCH(QString, url);
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ui.regionCombo->setCurrentIndex(region);

    QTest::mouseClick(w.ui.portalLinkButton, Qt::LeftButton);

    // The fake platform records the call instead of opening a browser, so the test reads the
    // address from the call's first argument.
    const std::vector<FakePlatform::Call> opened = w.platform.callsOf("openUrl");
    QCOMPARE(opened.size(), size_t(1));
    QCOMPARE(QString::fromStdString(opened.front().arguments.at(0)), url);
}

void TestLogin::hostileConfigurationRefused_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : hostileCases())
        QTest::newRow(qPrintable(name)) << name;
}

// Each configuration that makes real OpenVPN run, write, listen or read something of its choosing
// (tests/e2e/test_hostile_client_config.sh) ends the login as a failed fetch: nothing of it on disk,
// no account saved, OpenVPN not started, the marker untouched, and PLR.log says what was refused
// without the configuration's text.
void TestLogin::hostileConfigurationRefused() {
    QFETCH(QString, name);
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    QTemporaryDir mark;
    // If anything runs this script it leaves marker.sh.ran beside it, and the folder listing at
    // the end shows that.
    QVERIFY(service_test::writeFile(mark.filePath(QStringLiteral("marker.sh")),
                                    "#!/bin/sh\necho ran >\"$0.ran\"\n"));
    // Taken before the click because it serves twice: it replaces @CONFIG@ in the served files,
    // and it is the folder that must be empty afterwards.
    const QString config = service::configFolderFor(w.ctx.paths.openVpnFolder);

    // The case's files in its certificate folder, the demo's for the rest, placeholders filled in.
    const QDir data(m_lab.data.path());
    const QString certName = QStringLiteral("hostile-") + name;
    const QByteArray caPem =
        service_test::readFile(data.filePath(QStringLiteral("certs/demo-client/ca.crt")));
    QVERIFY(data.mkpath(QStringLiteral("certs/") + certName));
    QStringList served;
    // These are the service's names. On the client the middle two are stored under the
    // certificate's name, as demo-client.crt is for the demo.
    for (const QString& file :
         {QStringLiteral("ca.crt"), QStringLiteral("ta.key"), QStringLiteral("client.crt"),
          QStringLiteral("client.key"), QStringLiteral("client.ovpn")}) {
        const QString fromCorpus = hostileCorpus().filePath(name + QLatin1Char('/') + file);
        QByteArray bytes;
        // A case holds just the files it changes. The others come from the demo account, which
        // logs in, so a refusal can be put down to the case's own files.
        if (QFile::exists(fromCorpus)) {
            served << file;
            bytes = service_test::readFile(fromCorpus)
                        .replace("@MARK@", mark.path().toUtf8())
                        .replace("@CONFIG@", config.toUtf8())
                        .replace("@CA_PEM@", caPem);
        } else {
            bytes = service_test::readFile(data.filePath(QStringLiteral("certs/demo-client/") + file));
        }
        QVERIFY(
            service_test::writeFile(data.filePath(QStringLiteral("certs/%1/%2").arg(certName, file)), bytes));
    }
    // Without its own client.ovpn a case would be served the demo's, and the test would no longer
    // be about a hostile configuration.
    QVERIFY(served.contains(QStringLiteral("client.ovpn")));
    w.fillForm(0, kGroup, hostileUser(name), kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(w.ui.loginMessageLabel->text(), QStringLiteral("Get File Error!"));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QVERIFY(w.ui.loginProgressBar->isHidden());
    QVERIFY(!w.ctx.tunnel.shared.loginRunning);
    QCOMPARE(w.openVpnStarts(), 0);
    QVERIFY(!QFile::exists(accountsFilePath()));
    // The files fetched before the refusal are gone too.
    QCOMPARE(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The exact list catches both the script's own trace and any other file that a configuration
    // managed to write there.
    QCOMPARE(QDir(mark.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("marker.sh")});
    const QByteArray log = service_test::readFile(w.path(QStringLiteral("PLR.log")));
    QVERIFY2(log.contains(" - ERROR - getfile refused "), log.constData());
    // The marker's path reaches the client through the served files, so finding it in the log
    // would mean their text was copied there.
    QVERIFY2(!log.contains(mark.path().toUtf8()), log.constData());
}

// The third registered profile, full-tunnel, is not a row here because it needs a deployment
// setting; it has its own test.
void TestLogin::allowlistedProfileLogsIn_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("every option that stands together") << "client";
    QTest::newRow("the alternatives") << "alternatives";
}

// The served profiles that hold every accepted option between them (they connect through a real
// tunnel in test_real_tunnel_allowlisted_*) log in: written as served plus the four lines, OpenVPN
// started.
namespace {

// Serves tests/data/allowlisted-profile/<profile>.ovpn with the demo credentials to
// "<profile>@allowlisted.test"; gives the served bytes, or nothing when the files could not be set up.
QByteArray serveAllowlistedProfile(const QDir& data, const QString& profile) {
    const QString certName = QStringLiteral("allowlisted-") + profile;
    const QByteArray served = service_test::readFile(
        service_test::sourceDir() + QStringLiteral("/tests/data/allowlisted-profile/%1.ovpn").arg(profile));
    // An empty result stands for failure, so a profile that is absent or empty is reported the
    // same way as a folder that cannot be made. Callers must check for it before they log in.
    if (served.isEmpty() || !data.mkpath(QStringLiteral("certs/") + certName))
        return {};
    for (const QString& file : {QStringLiteral("ca.crt"), QStringLiteral("ta.key"),
                                QStringLiteral("client.crt"), QStringLiteral("client.key")}) {
        // QFile::copy does not overwrite, so a second call for the same profile in one run would
        // fail here. Each profile is therefore served by one test row.
        if (!QFile::copy(data.filePath(QStringLiteral("certs/demo-client/") + file),
                         data.filePath(QStringLiteral("certs/%1/%2").arg(certName, file))))
            return {};
    }
    if (!service_test::writeFile(data.filePath(QStringLiteral("certs/%1/client.ovpn").arg(certName)), served))
        return {};
    return served;
}

} // namespace

void TestLogin::allowlistedProfileLogsIn() {
    QFETCH(QString, profile);
    LoginWindow w(kServiceIp, m_lab.caFile());
    // Must equal the folder name used when serving, because the lines added on the client are
    // built from it.
    const QString certName = QStringLiteral("allowlisted-") + profile;
    const QByteArray served = serveAllowlistedProfile(QDir(m_lab.data.path()), profile);
    QVERIFY(!served.isEmpty());
    w.fillForm(0, kGroup, profile + QStringLiteral("@allowlisted.test"), kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    QCOMPARE(w.openVpnStarts(), 1);
    // Compared byte for byte: the profile is kept exactly as served and the additions come after
    // it, so a rewritten line or a changed line ending would fail.
    QCOMPARE(service_test::readFile(configFile(w, QStringLiteral("client.ovpn"))),
             served + service::clientConfigAdditions(w.ctx.paths.openVpnFolder, certName));
}

// A profile that takes the default route and the name service is refused unless the deployment
// asks for a full tunnel; with it, it logs in.
void TestLogin::fullTunnelProfileNeedsTheDeploymentSetting() {
    // Two logins in one window with the same served files; the deployment setting is all that
    // changes between them, so it alone explains the different outcome.
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    const QByteArray served = serveAllowlistedProfile(QDir(m_lab.data.path()), QStringLiteral("full-tunnel"));
    QVERIFY(!served.isEmpty());
    w.fillForm(0, kGroup, QStringLiteral("full-tunnel@allowlisted.test"), kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QCOMPARE(w.ui.loginMessageLabel->text(), QStringLiteral("Get File Error!"));
    QCOMPARE(w.openVpnStarts(), 0);
    // The refusal has to name its reason, or a login that failed for something else would pass the
    // checks above.
    QVERIFY(w.logLines().last().contains(QStringLiteral("redirect-gateway without a full tunnel")));

    // Read anew at each login, so it takes effect without building another window. The form still
    // holds the account, so a click is enough.
    w.ctx.deployment.fullTunnel = true;
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    // One start in total: the refused attempt added none.
    QCOMPARE(w.openVpnStarts(), 1);
}

// The config folder is readable by every local user: logins of several accounts that fail, each at
// another point, leave none of their files there; the good login after them leaves exactly its five.
void TestLogin::failedLoginsLeaveNoFiles() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    const QDir data(m_lab.data.path());
    // The three accounts that get as far as fetching need files to fetch. kRefusedUser has no
    // folder here because it is turned down before that.
    for (const QString& certName : {QStringLiteral("failed-dropped"), QStringLiteral("failed-refused-config"),
                                    QStringLiteral("failed-fifth")}) {
        QVERIFY(data.mkpath(QStringLiteral("certs/") + certName));
        for (const QString& file :
             {QStringLiteral("ca.crt"), QStringLiteral("ta.key"), QStringLiteral("client.crt"),
              QStringLiteral("client.key"), QStringLiteral("client.ovpn")}) {
            QByteArray bytes =
                service_test::readFile(data.filePath(QStringLiteral("certs/demo-client/") + file));
            // Of the three names, failed-refused-config alone ends in "config". Its client.ovpn
            // gets one more option, which is refused after the other four files have been fetched.
            if (certName.endsWith(QStringLiteral("config")) && file == QStringLiteral("client.ovpn"))
                bytes += "push-peer-info\n";
            QVERIFY(service_test::writeFile(data.filePath(QStringLiteral("certs/%1/%2").arg(certName, file)),
                                            bytes));
        }
    }
    const QString config = service::configFolderFor(w.ctx.paths.openVpnFolder);
    // All run in one window and one config folder, so a file left by one attempt shows up in its
    // own check. kDroppedUser comes twice, the second time after failures of other kinds.
    const QList<QPair<QString, QString>> failing{{kDroppedUser, QStringLiteral("Get File Error!")},
                                                 {kRefusedConfigUser, QStringLiteral("Get File Error!")},
                                                 {kRefusedUser, QStringLiteral("User Information Error!")},
                                                 {kDroppedUser, QStringLiteral("Get File Error!")},
                                                 // Four files written, the client configuration not:
                                                 // OpenVPN would start on whatever stands there.
                                                 {kFifthDroppedUser, QStringLiteral("Get File Error!")}};
    for (const auto& [user, message] : failing) {
        w.fillForm(0, kGroup, user, kPassword);
        QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
        QCOMPARE(w.ui.loginMessageLabel->text(), message);
        QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
        // Checked after each attempt and not once at the end, so that a later clean-up cannot hide
        // what an earlier failure left.
        QCOMPARE(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    // A folder in the place of the fifth file: it cannot be written, and the login fails the same way.
    QVERIFY(QDir().mkpath(config + QStringLiteral("/client.ovpn/held")));
    w.fillForm(0, kGroup, kUser, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    // A different message from the fetch failures: here the file arrived and the disk was the
    // obstacle.
    QCOMPARE(w.ui.loginMessageLabel->text(), QStringLiteral("Please Modify the Path Permissions"));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    // The filter lists files, so the blocking folder does not count, while the four files written
    // before it must be gone.
    QCOMPARE(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList());
    // This login used a good account and received its files, so it is the one most likely to leave
    // a credentials record; it must not.
    QVERIFY(!QFile::exists(login::credentials_record::recordPath(w.ctx.installRoot)));
    // Takes the obstacle away again, or the good login that follows would fail in the same place.
    QVERIFY(QDir(config + QStringLiteral("/client.ovpn")).removeRecursively());
    // Covers the six failed attempts together: five from the list and the one blocked by the
    // folder.
    QCOMPARE(w.openVpnStarts(), 0);

    w.fillForm(0, kGroup, kUser, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    // Sorted by name, not by fetch order, so client.ovpn comes second here. An exact list also
    // rules out leftovers under the failed accounts' certificate names.
    QCOMPARE(QDir(config).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("ca.crt"), QStringLiteral("client.ovpn"),
                          QStringLiteral("demo-client.crt"), QStringLiteral("demo-client.key"),
                          QStringLiteral("ta.key")}));
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
