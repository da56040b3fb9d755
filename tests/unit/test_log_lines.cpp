// The log lines that name functions of an earlier version of the program, byte for byte: they are
// kept as they are whatever the code around them is called now. Written as bytes here, so that no
// editor, encoding or renaming can change both sides at once.

#include "app_log_lines.h"
#include "devices_log_lines.h"
#include "diagnosis.h"
#include "layout_log_lines.h"
#include "login_log_lines.h"
#include "service_log_lines.h"
#include "settings_log_lines.h"
#include "start_failure_text.h"
#include "tunnel_log_lines.h"

#include <QtTest>

// Checks log texts held as constants in several namespaces against expected bytes spelled out by
// hand. A data slot fills a two-column table, one row per constant, and the Qt Test runner calls
// the check once for each row with that row's pair. Each row is tagged with the qualified name of
// its constant, so a failure names the constant that changed. The rows share no state, and a
// failing row does not stop the ones after it.
class TestLogLines : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: the slot with the suffix _data runs first and
    // is not a test itself. Renaming one of the two without the other would leave the check with
    // no rows to fetch.
    void bytes_data();
    void bytes();
};

void TestLogLines::bytes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    // What several parts write: a diagnosis, a program start the system refused.
    QTest::newRow("kDiagnosisLogLine") << QByteArray(kDiagnosisLogLine) << QByteArray("Diagnosis: %1");
    QTest::newRow("kDiagnosisEvidence") << QByteArray(kDiagnosisEvidence) << QByteArray(" | %1");
    QTest::newRow("kDiagnosisEvidenceSeparator")
        << QByteArray(kDiagnosisEvidenceSeparator) << QByteArray("; ");
    QTest::newRow("kStartFailedLogLine")
        << QByteArray(kStartFailedLogLine) << QByteArray("Cannot start %1: %2");
    QTest::newRow("app::log_lines::kRetranslateChineseFailed")
        << QByteArray(app::log_lines::kRetranslateChineseFailed) << QByteArray("retranslateUi error");
    QTest::newRow("app::log_lines::kRetranslateEnglishFailed")
        << QByteArray(app::log_lines::kRetranslateEnglishFailed) << QByteArray("retranslateUi_english error");
    QTest::newRow("app::log_lines::kCloseFailed")
        << QByteArray(app::log_lines::kCloseFailed) << QByteArray("Main quit --closeEvent(): %1");
    QTest::newRow("app::log_lines::kStartFailed")
        << QByteArray(app::log_lines::kStartFailed) << QByteArray("main out : %1");
    QTest::newRow("app::log_lines::kElevationRefused")
        << QByteArray(app::log_lines::kElevationRefused) << QByteArray("is_admin elevation refused : %1");
    QTest::newRow("app::log_lines::kStillNotElevated")
        << QByteArray(app::log_lines::kStillNotElevated)
        << QByteArray("is_admin relaunched without administrator rights");
    QTest::newRow("layout::log_lines::kDecorationFailed")
        << QByteArray(layout::log_lines::kDecorationFailed) << QByteArray("InitUI %1");
    QTest::newRow("layout::log_lines::kPasswordVisibilityFailed")
        << QByteArray(layout::log_lines::kPasswordVisibilityFailed) << QByteArray("ShowHidePW:%1");
    QTest::newRow("devices::log_lines::kStatusReplyUnreadable")
        << QByteArray(devices::log_lines::kStatusReplyUnreadable)
        << QByteArray("update_data--get_message Error");
    QTest::newRow("devices::log_lines::kListViewFailed")
        << QByteArray(devices::log_lines::kListViewFailed) << QByteArray("openlist %1 ");
    QTest::newRow("devices::log_lines::kSortFailed")
        << QByteArray(devices::log_lines::kSortFailed) << QByteArray("sort_item except");
    QTest::newRow("devices::log_lines::kCardViewFailed")
        << QByteArray(devices::log_lines::kCardViewFailed) << QByteArray("openviewer ");
    QTest::newRow("devices::log_lines::kListLaunchFailed")
        << QByteArray(devices::log_lines::kListLaunchFailed) << QByteArray("list_load error");
    QTest::newRow("devices::log_lines::kCardLaunchFailed")
        << QByteArray(devices::log_lines::kCardLaunchFailed) << QByteArray("view_load error");
    QTest::newRow("service::log_lines::kDeploymentUnreadable")
        << QByteArray(service::log_lines::kDeploymentUnreadable) << QByteArray("load_deployment ");
    QTest::newRow("service::log_lines::kCertificateNameFailed")
        << QByteArray(service::log_lines::kCertificateNameFailed)
        << QByteArray("getcert\xE2\x80\x94\xE2\x80\x94getname\xE2\x80\x94\xE2\x80\x94"
                      "error:");
    QTest::newRow("service::log_lines::kCertificateNameWithoutHeaderEnd")
        << QByteArray(service::log_lines::kCertificateNameWithoutHeaderEnd)
        << QByteArray("getname no header end in a reply of %1 bytes");
    QTest::newRow("service::log_lines::kClientConfigRefused")
        << QByteArray(service::log_lines::kClientConfigRefused)
        << QByteArray("getfile refused the client configuration: %1");
    QTest::newRow("service::log_lines::kCredentialFileRefused")
        << QByteArray(service::log_lines::kCredentialFileRefused)
        << QByteArray("getfile refused %1: not the credential file it must be");
    QTest::newRow("service::log_lines::kProvisioningConnectFailed")
        << QByteArray(service::log_lines::kProvisioningConnectFailed)
        << QByteArray("getcert\xE2\x80\x94sock.connect: ");
    QTest::newRow("service::log_lines::kCredentialFolderNotCreated")
        << QByteArray(service::log_lines::kCredentialFolderNotCreated)
        << QByteArray("getcert - get cert key :cannot create the folder ");
    QTest::newRow("service::log_lines::kFailedProvisioningFilesKept")
        << QByteArray(service::log_lines::kFailedProvisioningFilesKept)
        << QByteArray("getcert could not remove the files of a failed provisioning");
    QTest::newRow("service::log_lines::kReplyEmpty")
        << QByteArray(service::log_lines::kReplyEmpty) << QByteArray("recvall(): No recv date");
    QTest::newRow("service::log_lines::kReplyReadFailed")
        << QByteArray(service::log_lines::kReplyReadFailed) << QByteArray("recvall() :");
    QTest::newRow("service::log_lines::kStatusSendFailed")
        << QByteArray(service::log_lines::kStatusSendFailed) << QByteArray("send_request error");
    QTest::newRow("service::log_lines::kStatusTimeUnreadable")
        << QByteArray(service::log_lines::kStatusTimeUnreadable) << QByteArray("current_time error");
    QTest::newRow("service::log_lines::kStatusRequestFailed")
        << QByteArray(service::log_lines::kStatusRequestFailed) << QByteArray("send_request ");
    QTest::newRow("service::log_lines::kStatusReplyFailed")
        << QByteArray(service::log_lines::kStatusReplyFailed) << QByteArray("get_message:");
    QTest::newRow("settings::log_lines::kFormFillFailed")
        << QByteArray(settings::log_lines::kFormFillFailed) << QByteArray("UpdateUserInfoToUI error :%1");
    QTest::newRow("settings::log_lines::kRegionChangeFailed")
        << QByteArray(settings::log_lines::kRegionChangeFailed) << QByteArray("SeverComboxItemChanged  :%1");
    QTest::newRow("settings::log_lines::kGroupChangeFailed")
        << QByteArray(settings::log_lines::kGroupChangeFailed) << QByteArray("DomainComboxItemChanged :%1");
    QTest::newRow("settings::log_lines::kUserChangeFailed")
        << QByteArray(settings::log_lines::kUserChangeFailed) << QByteArray("NameComboxItemChannged :%1");
    QTest::newRow("settings::log_lines::kAccountsNotSaved")
        << QByteArray(settings::log_lines::kAccountsNotSaved) << QByteArray("write_log error");
    QTest::newRow("settings::log_lines::kFormReadFailed")
        << QByteArray(settings::log_lines::kFormReadFailed) << QByteArray("GetUserInfoFromUI error:%1");
    QTest::newRow("settings::log_lines::kManagerToolRegistryFailed")
        << QByteArray(settings::log_lines::kManagerToolRegistryFailed)
        << QByteArray("GetManagerPathFormWinReg: %1 ");
    QTest::newRow("service::log_lines::kStatusReplyUnreadable")
        << QByteArray(service::log_lines::kStatusReplyUnreadable) << QByteArray("Receive Data Error!");
    QTest::newRow("service::log_lines::kDeviceStateFailed")
        << QByteArray(service::log_lines::kDeviceStateFailed) << QByteArray("Get Device State Error!");
    QTest::newRow("settings::log_lines::kFoldersNotSaved")
        << QByteArray(settings::log_lines::kFoldersNotSaved) << QByteArray("write_path error");
    QTest::newRow("tunnel::log_lines::kTunnelStartFailed")
        << QByteArray(tunnel::log_lines::kTunnelStartFailed) << QByteArray("OpenVPN.DoConnect -- %1");
    QTest::newRow("tunnel::log_lines::kConnectTimedOut")
        << QByteArray(tunnel::log_lines::kConnectTimedOut) << QByteArray("checkvpnlog_isconnect timeout");
    QTest::newRow("tunnel::log_lines::kProcessQueryFailed")
        << QByteArray(tunnel::log_lines::kProcessQueryFailed) << QByteArray("inquire_process error ");
    QTest::newRow("tunnel::log_lines::kDisconnectFailed")
        << QByteArray(tunnel::log_lines::kDisconnectFailed) << QByteArray("disconnect_vpn error");
    QTest::newRow("tunnel::log_lines::kOpenVpnLogUtf8Unreadable")
        << QByteArray(tunnel::log_lines::kOpenVpnLogUtf8Unreadable)
        << QByteArray("checkvpnlog_isconnect open openvpn.log utf-8 %1");
    QTest::newRow("tunnel::log_lines::kOpenVpnLogAnsiUnreadable")
        << QByteArray(tunnel::log_lines::kOpenVpnLogAnsiUnreadable)
        << QByteArray("checkvpnlog_isconnect open openvpn.log ANSI %1");
    QTest::newRow("tunnel::log_lines::kPingFailed")
        << QByteArray(tunnel::log_lines::kPingFailed) << QByteArray("ping_Isconnect ");
    QTest::newRow("tunnel::log_lines::kIndicatorFailed")
        << QByteArray(tunnel::log_lines::kIndicatorFailed) << QByteArray("set_vpnconnect_ui %1");
    QTest::newRow("tunnel::log_lines::kLogPanelFailed")
        << QByteArray(tunnel::log_lines::kLogPanelFailed) << QByteArray("open_logframe %1");
    QTest::newRow("tunnel::log_lines::kWatchStartFailed")
        << QByteArray(tunnel::log_lines::kWatchStartFailed) << QByteArray("heart beat thread set error : %1");
    QTest::newRow("tunnel::log_lines::kPathTestFailed")
        << QByteArray(tunnel::log_lines::kPathTestFailed) << QByteArray("VPN path is error");
    QTest::newRow("tunnel::log_lines::kLogViewUtf8Unreadable")
        << QByteArray(tunnel::log_lines::kLogViewUtf8Unreadable)
        << QByteArray("open openvpn.log utf-8--  %1");
    QTest::newRow("tunnel::log_lines::kLogViewAnsiUnreadable")
        << QByteArray(tunnel::log_lines::kLogViewAnsiUnreadable) << QByteArray("open openvpn.log ANSI--  %1");
    QTest::newRow("tunnel::log_lines::kLogViewRotateFailed")
        << QByteArray(tunnel::log_lines::kLogViewRotateFailed) << QByteArray("Delete openvpn.log  %1");
    QTest::newRow("tunnel::log_lines::kTunnelThroughProxy")
        << QByteArray(tunnel::log_lines::kTunnelThroughProxy)
        << QByteArray("connect_vpn through the proxy %1");
    QTest::newRow("tunnel::log_lines::kTunnelUdpBesideProxy")
        << QByteArray(tunnel::log_lines::kTunnelUdpBesideProxy)
        << QByteArray(
               "connect_vpn the profile uses UDP, which cannot pass the proxy %1: starting without it");
    QTest::newRow("tunnel::log_lines::kOpenVpnUntrusted")
        << QByteArray(tunnel::log_lines::kOpenVpnUntrusted) << QByteArray("OpenVPN refused : %1");
    QTest::newRow("tunnel::log_lines::kOpenVpnEndedByItself")
        << QByteArray(tunnel::log_lines::kOpenVpnEndedByItself) << QByteArray("OpenVPN ended by itself");
    QTest::newRow("tunnel::log_lines::kDiagnosticsNotSaved")
        << QByteArray(tunnel::log_lines::kDiagnosticsNotSaved)
        << QByteArray("Cannot save the diagnostics file %1: %2");
    QTest::newRow("login::log_lines::kConfirmSignoutError")
        << QByteArray(login::log_lines::kConfirmSignoutError) << QByteArray("confirm_signout error");
    QTest::newRow("login::log_lines::kDisconnectError")
        << QByteArray(login::log_lines::kDisconnectError) << QByteArray("dis_connect_vpn error");
    QTest::newRow("login::log_lines::kLoginError")
        << QByteArray(login::log_lines::kLoginError) << QByteArray("login ");
    QTest::newRow("login::log_lines::kOpenParameterFileFailed")
        << QByteArray(login::log_lines::kOpenParameterFileFailed)
        << QByteArray("\xE6\x89\x93\xE5\xBC\x80 Parameter \xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB1\xE8\xB4\xA5!");
    QTest::newRow("app::log_lines::kInstallRootUntrusted")
        << QByteArray(app::log_lines::kInstallRootUntrusted) << QByteArray("install folder refused : %1");
    QTest::newRow("app::log_lines::kStartupLanguageFailed")
        << QByteArray(app::log_lines::kStartupLanguageFailed) << QByteArray("set UI language : %1");
    QTest::newRow("app::log_lines::kAlreadyRunning")
        << QByteArray(app::log_lines::kAlreadyRunning) << QByteArray(" has exist");
    QTest::newRow("devices::log_lines::kToolUntrusted")
        << QByteArray(devices::log_lines::kToolUntrusted) << QByteArray("tool refused : %1");
    QTest::newRow("devices::log_lines::kParaFileNotWritten")
        << QByteArray(devices::log_lines::kParaFileNotWritten) << QByteArray("Open Para.dat error");
    QTest::newRow("settings::log_lines::kPathFileUnreadable")
        << QByteArray(settings::log_lines::kPathFileUnreadable) << QByteArray("get path.json error");
    QTest::newRow("settings::log_lines::kAccountsUnreadable")
        << QByteArray(settings::log_lines::kAccountsUnreadable)
        << QByteArray("open userinfo.json error\xEF\xBC\x9A %1");
    QTest::newRow("settings::log_lines::kNoSavedAccountInFile")
        << QByteArray(settings::log_lines::kNoSavedAccountInFile)
        << QByteArray("no saved account in the file");
    QTest::newRow("settings::log_lines::kNoSavedAccountRead")
        << QByteArray(settings::log_lines::kNoSavedAccountRead) << QByteArray("no saved account was read");
    QTest::newRow("settings::log_lines::kNoSuchRegion")
        << QByteArray(settings::log_lines::kNoSuchRegion) << QByteArray("no region %1");
    QTest::newRow("settings::log_lines::kFormWidgetMissing")
        << QByteArray(settings::log_lines::kFormWidgetMissing)
        << QByteArray("a widget of the login form is missing");
    QTest::newRow("settings::log_lines::kPolicyUnreadable")
        << QByteArray(settings::log_lines::kPolicyUnreadable) << QByteArray("machine policy: %1");
    QTest::newRow("settings::log_lines::kPolicyValueIgnored")
        << QByteArray(settings::log_lines::kPolicyValueIgnored)
        << QByteArray("machine policy: %1 ignored: %2");
    QTest::newRow("settings::log_lines::kPolicyFolderWithoutTool")
        << QByteArray(settings::log_lines::kPolicyFolderWithoutTool)
        << QByteArray("machine policy: %1 %2 does not hold its tool");
    QTest::newRow("settings::log_lines::kSavedPasswordNotText")
        << QByteArray(settings::log_lines::kSavedPasswordNotText)
        << QByteArray("UseInfo.json: the password of saved account %1 is not a text");
    QTest::newRow("settings::log_lines::kSavedPasswordNotUnprotected")
        << QByteArray(settings::log_lines::kSavedPasswordNotUnprotected)
        << QByteArray("UseInfo.json: the password of saved account %1 cannot be unprotected: %2");
    QTest::newRow("settings::log_lines::kProxyLoginUnreadable")
        << QByteArray(settings::log_lines::kProxyLoginUnreadable)
        << QByteArray("proxy.json cannot be read: %1");
    QTest::newRow("settings::log_lines::kProxyLoginNotALogin")
        << QByteArray(settings::log_lines::kProxyLoginNotALogin) << QByteArray("not a proxy login");
    QTest::newRow("settings::log_lines::kProxyLoginInClear")
        << QByteArray(settings::log_lines::kProxyLoginInClear)
        << QByteArray("proxy.json holds a password that is not protected; it is not used");
    QTest::newRow("settings::log_lines::kProxyLoginNotUnprotected")
        << QByteArray(settings::log_lines::kProxyLoginNotUnprotected)
        << QByteArray("proxy.json: the password cannot be unprotected: %1");
    QTest::newRow("login::log_lines::kLoginThroughProxy")
        << QByteArray(login::log_lines::kLoginThroughProxy) << QByteArray("login through the proxy %1 (%2)");
    QTest::newRow("login::log_lines::kProxySettingUnusable")
        << QByteArray(login::log_lines::kProxySettingUnusable)
        << QByteArray("login cannot use the system's proxy setting: %1");
    QTest::newRow("login::log_lines::kProxyLoginNotSaved")
        << QByteArray(login::log_lines::kProxyLoginNotSaved)
        << QByteArray("login cannot remember the proxy login: %1");
    QTest::newRow("login::log_lines::kProxyLoginNotWritten")
        << QByteArray(login::log_lines::kProxyLoginNotWritten)
        << QByteArray("login cannot write the proxy login for the tunnel: %1");
    QTest::newRow("layout::log_lines::kWindowNotBuilt")
        << QByteArray(layout::log_lines::kWindowNotBuilt) << QByteArray("the window is not built");
    QTest::newRow("layout::log_lines::kDeviceTableMissing")
        << QByteArray(layout::log_lines::kDeviceTableMissing) << QByteArray("the device table is missing");
    QTest::newRow("layout::log_lines::kPasswordFieldMissing")
        << QByteArray(layout::log_lines::kPasswordFieldMissing)
        << QByteArray("the password field is missing");
    QTest::newRow("settings::log_lines::kPolicyNotWholeNumber")
        << QByteArray(settings::log_lines::kPolicyNotWholeNumber) << QByteArray("not a whole number");
    QTest::newRow("settings::log_lines::kPolicyNotText")
        << QByteArray(settings::log_lines::kPolicyNotText) << QByteArray("not a text");
    QTest::newRow("settings::log_lines::kPolicyNotFullFolderPath")
        << QByteArray(settings::log_lines::kPolicyNotFullFolderPath) << QByteArray("not a full folder path");
    QTest::newRow("settings::log_lines::kPolicyNotOfThisProgram")
        << QByteArray(settings::log_lines::kPolicyNotOfThisProgram)
        << QByteArray("not a policy of this program");
}

void TestLogLines::bytes() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    // Length and bytes must both match, so letter case, inner blanks and a blank at the end count.
    // The first argument is reported as the actual value and the second as the expected one.
    QCOMPARE(line, expected);
}

// Comparing bytes needs no event loop, so this main function creates no application object.
QTEST_APPLESS_MAIN(TestLogLines)
#include "test_log_lines.moc"
