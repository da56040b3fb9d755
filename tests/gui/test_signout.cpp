// The sign-out on the real window (offscreen) against the reference region service on 127.6.2.1:
// the confirmation panel, the quit command for the first saved account, the local sign-out whatever
// the service answers, and the cases that stop before any change.

#include "account_store.h"
#include "credentials_record.h"
#include "login.h"
#include "login_window.h"
#include "signout.h"

#include <QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <algorithm>

using namespace app;
using namespace login;
using namespace settings;

using namespace login_test;

namespace {

// The lab listens here and each LoginWindow below is built with the same address, so the form
// logins and the quits reach the one service whose request log the tests count.
const QString kServiceIp = QStringLiteral("127.6.2.1");
const QString kNobody = QStringLiteral("127.6.2.9"); // nothing listens here
const QString kSecondUser = QStringLiteral("second@example.com");
// Registered in initTestCase with closeBeforeReply set for the quit command alone, so the login of
// this user still works while the quit gets no reply.
const QString kClosingUser = QStringLiteral("closing@example.com");

// Looks for the exact name "openvpn" in the fake platform's process list; no real process is
// involved. Since it only asks for at least one entry, a second login that leaves another entry
// would not change the answer.
bool openVpnRuns(const FakePlatform& platform) {
    return std::count(platform.runningProcesses.begin(), platform.runningProcesses.end(), "openvpn") > 0;
}

} // namespace

// QtTest runs all slots on one object, so the lab started in initTestCase serves every case and
// its request log keeps growing. A case therefore takes a count before its sign-out and compares
// against that, never against an absolute number. Each case or data row builds its own LoginWindow
// and logs in through signIn first.
class TestSignout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signoutButtonTogglesThePanel();
    void cancelClosesThePanel();
    void confirmedSignout_data();
    void confirmedSignout();
    void quitCarriesTheLaterLogin();
    void quitCarriesTheLoginsPasswordWhenNoneIsStored();
    void accountsFileGone_data();
    void accountsFileGone();
    void noSavedAccount();
    void foreignFilesSurviveTheSignout();
    void regionOutsideTheTable();

private:
    // Logs `user` in through the form and leaves the tunnel counted as up; the progress tick is
    // stopped so that nothing changes behind the test's back.
    void signIn(LoginWindow& w, const QString& user, int region = 0);
    // Reads the paths from the session at each call, including calls made after the sign-out, so
    // the session must keep the paths even when the files are deleted. The order is fixed by the
    // fetch: the cases address single files by position, with the CA certificate at index 0.
    QStringList provisionedFiles(const LoginWindow& w) const {
        return w.ctx.session.provisionedFiles.inFetchOrder();
    }

    // Must outlive each window of the run, because it answers their requests and supplies the CA
    // file they are constructed with.
    ServiceLab m_lab;
};

// Runs once before the first case. If the lab does not start, QtTest reports the error text and
// runs none of the cases, which could not log in anyway.
void TestSignout::initTestCase() {
    QString error;
    QVERIFY2(m_lab.start(kServiceIp,
                         {account(kUser), account(kSecondUser),
                          account(kClosingUser, {{QStringLiteral("closeBeforeReply"),
                                                  QJsonArray{QStringLiteral("quit")}}})},
                         &error),
             qPrintable(error));
}

// The click must finish the whole login before it returns, as the tab is compared at once without
// waiting. A failed check here is recorded but returns from this helper only, so the calling case
// goes on to its next line.
void TestSignout::signIn(LoginWindow& w, const QString& user, int region) {
    w.fillForm(region, kGroup, user, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    w.ctx.tunnel.connectProgressTimer->stop();
    // Both flags start out true so that a later false, as confirmedSignout expects, can only come
    // from the sign-out.
    w.ctx.tunnel.shared.tunnelUp = true;
    w.ctx.tunnel.shared.pingAnswered = true;
    QVERIFY(openVpnRuns(w.platform));
}

void TestSignout::signoutButtonTogglesThePanel() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    signIn(w, kUser);
    const int quitsBefore = m_lab.requests(QStringLiteral("quit")).size();
    // A text is planted first; otherwise the label could be empty from the start and the check
    // after the click would not show that opening the panel clears it.
    w.ui.userMessageLabel->setText(QStringLiteral("something"));

    QTest::mouseClick(w.ui.signOutButton, Qt::LeftButton);
    QVERIFY(!w.ui.signOutPanel->isHidden());
    QVERIFY(w.ui.connectionPanel->isHidden());
    QVERIFY(w.ui.userMessageLabel->text().isEmpty());

    // The same button closes the panel again, so an even number of clicks leaves it hidden.
    QTest::mouseClick(w.ui.signOutButton, Qt::LeftButton);
    QVERIFY(w.ui.signOutPanel->isHidden());

    // Opening and closing the panel is only a question to the user: no quit was sent, the files
    // exist and the user tab is still in front.
    QCOMPARE(m_lab.requests(QStringLiteral("quit")).size(), quitsBefore);
    for (const QString& file : provisionedFiles(w))
        QVERIFY(QFile::exists(file));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
}

void TestSignout::cancelClosesThePanel() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    signIn(w, kUser);
    QTest::mouseClick(w.ui.signOutButton, Qt::LeftButton);
    QVERIFY(!w.ui.signOutPanel->isHidden());

    QTest::mouseClick(w.ui.signOutCancelButton, Qt::LeftButton);

    QVERIFY(w.ui.signOutPanel->isHidden());
    for (const QString& file : provisionedFiles(w))
        QVERIFY(QFile::exists(file));
    // Cancel leaves the tunnel alone as well: the process is still listed and the flag set by
    // signIn is untouched.
    QVERIFY(openVpnRuns(w.platform));
    QVERIFY(w.ctx.tunnel.shared.tunnelUp);
}

// Each row must end in the same local result; only the service's side differs. The second row
// still expects "removed", because that outcome is logged by the service itself and does not
// depend on the client getting a reply.
void TestSignout::confirmedSignout_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("quitOutcome"); // what the service logged; empty: nothing reached it
    QTest::addColumn<bool>("fileDeletedByHand");
    QTest::newRow("service confirms") << kUser << true << "removed" << false;
    QTest::newRow("service closes without an answer") << kClosingUser << true << "removed" << false;
    QTest::newRow("service unreachable") << kUser << false << "" << false;
    QTest::newRow("a provisioned file already gone") << kUser << true << "removed" << true;
}

void TestSignout::confirmedSignout() {
    QFETCH(QString, user);
    QFETCH(bool, reachable);
    QFETCH(QString, quitOutcome);
    QFETCH(bool, fileDeletedByHand);
    LoginWindow w(kServiceIp, m_lab.caFile());
    // Region 1 instead of the default 0 makes the index matter: the quit has to use the address of
    // regions[1], and the refilled form has to show index 1.
    signIn(w, user, 1);
    // The address is changed only after signIn, since the login itself needs the service. The quit
    // then goes to an address without a listener, and the quit count must stay as it was.
    if (!reachable)
        w.ctx.deployment.regions[1].serviceAddress = kNobody;
    // The sign-out has to accept a file that is already missing and still delete the others; the
    // loop further down treats both alike, as absent.
    if (fileDeletedByHand)
        QVERIFY(QFile::remove(provisionedFiles(w).at(1)));
    const int quitsBefore = m_lab.requests(QStringLiteral("quit")).size();
    // The login listed the files it wrote for the uninstaller.
    const QString record = login::credentials_record::recordPath(w.ctx.installRoot);
    // The record is compared byte for byte with the list built from the session. It must exist
    // here, or its absence after the sign-out would prove nothing.
    QFile listed(record);
    QVERIFY(listed.open(QIODevice::ReadOnly));
    QCOMPARE(listed.readAll(),
             login::credentials_record::listBytes(w.ctx.session.provisionedFiles.writtenInFetchOrder()));
    listed.close();
    // Drops the calls made during the login, so an endOwned found later was made by the sign-out.
    w.platform.clearCalls();
    QTest::mouseClick(w.ui.signOutButton, Qt::LeftButton);

    QTest::mouseClick(w.ui.signOutConfirmButton, Qt::LeftButton);

    const QList<QJsonObject> quits = m_lab.requests(QStringLiteral("quit"));
    if (quitOutcome.isEmpty()) {
        QCOMPARE(quits.size(), quitsBefore);
    } else {
        // Exactly one more quit, so an unanswered one is not sent a second time. The log is in
        // order of arrival, which makes last() the quit of this sign-out.
        QCOMPARE(quits.size(), quitsBefore + 1);
        QCOMPARE(quits.last().value(QStringLiteral("user")).toString(), user);
        QCOMPARE(quits.last().value(QStringLiteral("outcome")).toString(), quitOutcome);
    }
    // The local sign-out ran whatever the service said.
    for (const QString& file : provisionedFiles(w))
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    QVERIFY(!QFile::exists(record));
    QVERIFY(!openVpnRuns(w.platform));
    // The process has to be ended through the platform's endOwned, not merely vanish from the
    // list.
    QVERIFY(!w.platform.callsOf("endOwned").empty());
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QCOMPARE(w.ui.userMessageLabel->text(), QString::fromUtf8("离线状态"));
    QVERIFY(!w.ctx.tunnel.shared.tunnelUp);
    QVERIFY(!w.ctx.tunnel.shared.pingAnswered);
    // The form is refilled from the saved accounts.
    QCOMPARE(w.ui.regionCombo->currentIndex(), 1);
    QCOMPARE(w.ui.userCombo->currentText(), user);
    QCOMPARE(w.ui.passwordEdit->text(), kPassword);
    // The saved accounts and the device records are left as they were.
    QVERIFY(QFile::exists(accountsFilePath()));
    QCOMPARE(w.ctx.devices.records.size(), 4);
    // Holds for all four rows: neither a silent or unreachable service nor a missing file leaves a
    // line in the log.
    QVERIFY(w.logLines().isEmpty());
}

void TestSignout::quitCarriesTheLaterLogin() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    signIn(w, kUser);
    // The second login on the same window puts its account ahead of the first in the saved list,
    // which is what the quit reads.
    signIn(w, kSecondUser);
    // Whatever the form shows, the quit speaks for the first saved account: the later login.
    w.fillForm(0, kGroup, kUser, QStringLiteral("typed-but-wrong"));
    const int quitsBefore = m_lab.requests(QStringLiteral("quit")).size();

    // Called directly, past the panel and its confirm button, because only the content of the quit
    // matters here.
    signOut(w.ctx);

    const QList<QJsonObject> quits = m_lab.requests(QStringLiteral("quit"));
    QCOMPARE(quits.size(), quitsBefore + 1);
    QCOMPARE(quits.last().value(QStringLiteral("user")).toString(), kSecondUser);
    // The service accepted the password, which came from the file, protected there.
    QCOMPARE(quits.last().value(QStringLiteral("outcome")).toString(), QStringLiteral("removed"));
    // The form held kUser just before the sign-out, so this name can only come from the refill out
    // of the saved accounts.
    QCOMPARE(w.ui.userCombo->currentText(), kSecondUser);
}

// The machine policy forbids remembering passwords: the file holds none, and the quit still carries
// the password this run's login was made with (the service accepts only that).
void TestSignout::quitCarriesTheLoginsPasswordWhenNoneIsStored() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.policy.rememberingPasswordsForbidden = true;
    // The saved accounts have to be told about the changed policy separately, and before signIn,
    // because the login is what writes the accounts file.
    w.savedAccounts.followPolicy(w.ctx.policy);
    signIn(w, kUser);
    QFile saved(accountsFilePath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray stored = saved.readAll();
    // The match includes the writer's exact spacing and key order, so a change of the file's
    // layout breaks this check as well.
    QVERIFY2(stored.contains("\"Password\": \"\", \"Remember PassWord\": false"), stored.constData());
    QVERIFY(!stored.contains(kPassword.toUtf8()));
    const int quitsBefore = m_lab.requests(QStringLiteral("quit")).size();
    QTest::mouseClick(w.ui.signOutButton, Qt::LeftButton);
    QTest::mouseClick(w.ui.signOutConfirmButton, Qt::LeftButton);
    const QList<QJsonObject> quits = m_lab.requests(QStringLiteral("quit"));
    QCOMPARE(quits.size(), quitsBefore + 1);
    QCOMPARE(quits.last().value(QStringLiteral("user")).toString(), kUser);
    QCOMPARE(quits.last().value(QStringLiteral("outcome")).toString(), QStringLiteral("removed"));
    // The refill takes the password from the file, which holds none, so the field ends up empty
    // although the quit was sent with the right one.
    QCOMPARE(w.ui.passwordEdit->text(), QString());
    // With an empty stored password there is nothing to decrypt, neither for the quit nor for the
    // refill.
    QVERIFY(w.platform.callsOf("unprotectSecret").empty());
}

// The message in the window follows the chosen language, while the log line checked at the end is
// the Chinese text in both rows.
void TestSignout::accountsFileGone_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    QTest::newRow("Chinese") << true << QString::fromUtf8("打开 Parameter 文件失败!");
    QTest::newRow("English") << false << QStringLiteral("Open Parameter File Failed!");
}

void TestSignout::accountsFileGone() {
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = chinese;
    signIn(w, kUser);
    // Removed only after the login, which wrote it, so the sign-out is the first to miss it.
    QVERIFY(QFile::remove(accountsFilePath()));
    // Connections are counted instead of quits, so even one that was opened and closed without a
    // command would be noticed.
    const int connectionsBefore = m_lab.connections();

    signOut(w.ctx);

    QCOMPARE(w.ui.userMessageLabel->text(), message);
    QCOMPARE(m_lab.connections(), connectionsBefore);
    for (const QString& file : provisionedFiles(w))
        QVERIFY(QFile::exists(file));
    QVERIFY(openVpnRuns(w.platform));
    QVERIFY(w.ctx.tunnel.shared.tunnelUp);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    const QStringList log = w.logLines();
    // One line in total also means that the login before it logged nothing.
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().endsWith(
        QStringLiteral(" - ERROR - ") +
        service_test::ClientFixture::asLogged(QString::fromUtf8("打开 Parameter 文件失败!"))));
}

void TestSignout::noSavedAccount() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    signIn(w, kUser);
    // The file opens and parses, but its list is empty. The sign-out thus gets past the reading
    // and stops for want of a first account, before it deletes a file or opens a connection.
    QVERIFY(service_test::writeFile(accountsFilePath(), "[]"));
    const int connectionsBefore = m_lab.connections();

    signOut(w.ctx);

    // The waiting text is set before the accounts are used and stays, since the sign-out breaks
    // off without replacing it.
    QCOMPARE(w.ui.userMessageLabel->text(), QString::fromUtf8("退出中，请等待..."));
    QCOMPARE(m_lab.connections(), connectionsBefore);
    for (const QString& file : provisionedFiles(w))
        QVERIFY(QFile::exists(file));
    QVERIFY(openVpnRuns(w.platform));
    QVERIFY(w.logLines().last().endsWith(QStringLiteral(" - ERROR - confirm_signout error")));
}

// Another OpenVPN profile may write its own "ca.crt" into the same folder after the login, and
// something may take a file's place: the sign-out deletes only what still is the program's own.
void TestSignout::foreignFilesSurviveTheSignout() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    signIn(w, kUser);
    const QString foreignCa = provisionedFiles(w).at(0);
    // The path is still one the login wrote, but the content is not, so the path alone must not be
    // enough for deletion.
    QVERIFY(service_test::writeFile(foreignCa, "another profile's CA\n"));
    const QString blocked = provisionedFiles(w).at(2);
    QVERIFY(QFile::remove(blocked));
    // Creates a folder under the file's own name with another folder inside it, so the path exists
    // but can no longer be removed as a file.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    const int quitsBefore = m_lab.requests(QStringLiteral("quit")).size();

    signOut(w.ctx);

    QCOMPARE(service_test::readFile(foreignCa), QByteArray("another profile's CA\n"));
    QVERIFY(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    // Slots 0 and 2 were changed above; the other three of the five still hold what the login
    // wrote and must be gone.
    for (const int slot : {1, 3, 4})
        QVERIFY2(!QFile::exists(provisionedFiles(w).at(slot)), qPrintable(provisionedFiles(w).at(slot)));
    // The record goes even though two of the paths it listed still exist, and the quit and the end
    // of OpenVPN are not held up by them.
    QVERIFY(!QFile::exists(login::credentials_record::recordPath(w.ctx.installRoot)));
    QCOMPARE(m_lab.requests(QStringLiteral("quit")).size(), quitsBefore + 1);
    QVERIFY(!openVpnRuns(w.platform));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
}

void TestSignout::regionOutsideTheTable() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    signIn(w, kUser);
    // Replaces the saved list with one account whose region is 7, an index the region table does
    // not have. The sign-out reads the region from this file, not from the form, which signIn
    // filled with 0.
    std::vector<AccountRecord> records{
        makeAccountRecord(QDateTime::currentDateTime(), 7, kGroup, kUser, kPassword, true)};
    QVERIFY(writeAccounts(w.platform, records));
    const int connectionsBefore = m_lab.connections();

    signOut(w.ctx);

    // The files are gone; the quit could not be addressed, and the rest is skipped.
    for (const QString& file : provisionedFiles(w))
        QVERIFY(!QFile::exists(file));
    QCOMPARE(m_lab.connections(), connectionsBefore);
    // Shows the order of the steps: the files are deleted first, then the region lookup fails and
    // is logged, and the return to the login tab is never reached.
    QVERIFY(w.logLines().last().endsWith(QStringLiteral(" - ERROR - dis_connect_vpn error")));
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
}

QTEST_MAIN(TestSignout)
#include "test_signout.moc"
