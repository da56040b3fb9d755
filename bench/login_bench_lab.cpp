#include "login_bench_lab.h"

#include "app_wiring.h"
#include "deployment_settings.h"
#include "openvpn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>
#include <cstdlib>

using namespace app;

namespace {

// False if either the copy or the permission change fails. QFile::copy does not overwrite, so a
// file already at `to` counts as a failure too.
bool copyExecutable(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner |
                                                                  QFile::ExeGroup | QFile::ExeOther);
}

// Rewrites the accounts file in place with the same `faults` object in each account, replacing a
// "faults" value already there.
bool giveEveryAccount(const QString& accountsFile, const QJsonObject& faults) {
    QFile file(accountsFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
    // `entry` is a reference into the array, but toObject() returns a copy, so the changed account
    // has to be assigned back.
    for (auto&& entry : accounts) {
        QJsonObject account = entry.toObject();
        account.insert(QStringLiteral("faults"), faults);
        entry = account;
    }
    // `accounts` is likewise a copy; without this insert the file would be written back unchanged.
    root.insert(QStringLiteral("accounts"), accounts);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(root).toJson()) > 0;
}

} // namespace

LoginBenchLab::LoginBenchLab(const char* benchName, const QString& serviceIp, const QJsonObject& faults)
    : m_benchName(benchName) {
    // The per-user key that protects saved passwords goes into the scratch folder, not the home.
    qputenv("XDG_DATA_HOME", QDir(m_scratch.path()).filePath(QStringLiteral("data-home")).toUtf8());
    const QString data = QDir(m_scratch.path()).filePath(QStringLiteral("service"));
    const QString root = QDir(m_scratch.path()).filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/Parameter"));

    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral(PELLUCOR_SOURCE_DIR "/scripts/make-demo-data"), {data, serviceIp});
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
        fail(QStringLiteral("make-demo-data failed: ") + QString::fromLocal8Bit(make.readAll()));
    const QString made = QString::fromLocal8Bit(make.readAll());
    const QRegularExpressionMatch demo =
        QRegularExpression(QStringLiteral("demo account: group=(\\S+) user=(\\S+) password=(\\S+)"))
            .match(made);
    if (!demo.hasMatch())
        fail(QStringLiteral("no demo account in: ") + made);
    m_group = demo.captured(1);
    m_user = demo.captured(2);
    m_password = demo.captured(3);
    if (!faults.isEmpty() && !giveEveryAccount(QDir(data).filePath(QStringLiteral("accounts.json")), faults))
        fail(QStringLiteral("cannot set the service's faults"));

    m_service.setProcessChannelMode(QProcess::MergedChannels);
    m_service.start(QStringLiteral(PELLUCOR_REGION_SERVICE),
                    {QStringLiteral("--listen"), serviceIp, QStringLiteral("--data"), data,
                     QStringLiteral("--log"), QDir(data).filePath(QStringLiteral("requests.log"))});
    QByteArray serviceOutput;
    while (!serviceOutput.contains("listening on")) {
        if (!m_service.waitForReadyRead(20000))
            fail(QStringLiteral("the region service did not start"));
        serviceOutput += m_service.readAll();
    }

    // An install root as the program finds it, with a stand-in OpenVPN.
    if (!copyExecutable(QStringLiteral(PELLUCOR_SOURCE_DIR "/tests/support/standins/openvpn"),
                        root + QStringLiteral("/vpn/bin/") +
                            QString::fromStdString(platform::imageName("openvpn"))))
        fail(QStringLiteral("cannot install the stand-in OpenVPN"));
    QDir::setCurrent(root);

    m_platform = platform::createSystemPlatform();
    m_log = std::make_unique<AppLog>(QDir(root).filePath(QStringLiteral("PLR.log")));
    m_ctx = std::make_unique<AppContext>(*m_platform, *m_log);
    AppContext& ctx = *m_ctx;
    ctx.installRoot = root;
    ctx.tunnel.logPath = QDir(root).filePath(QStringLiteral("openvpn.log"));
    QString error;
    if (!service::readDeploymentFile(QDir(data).filePath(QStringLiteral("deployment.json")), ctx.deployment,
                                     &error))
        fail(QStringLiteral("deployment file: ") + error);
    ctx.paths.openVpnFolder = root + QStringLiteral("/vpn");

    m_savedAccounts = std::make_unique<settings::SavedAccountsForm>(*m_platform, *m_log);
    m_window = std::make_unique<layout::MainWindow>();
    ctx.window.savedAccounts = m_savedAccounts.get();
    wireMainWindow(ctx, m_ui, *m_window);
    m_window->show();
    QApplication::processEvents();
}

LoginBenchLab::~LoginBenchLab() {
    tunnel::stopTunnel(m_ctx->tunnel, m_ctx->timings);
    m_service.terminate();
    m_service.waitForFinished(5000);
}

// Needs only m_benchName, which is set before the constructor's body runs, so the constructor can
// call it at any stage.
void LoginBenchLab::fail(const QString& why) const {
    std::fprintf(stderr, "%s: %s\n", m_benchName, why.toUtf8().constData());
    std::exit(1);
}

// Both combo boxes must be editable, since lineEdit() is null otherwise. The closing processEvents
// handles what filling the form has queued before the caller starts its clock.
void LoginBenchLab::fillLoginForm() {
    m_ui.tabs->setCurrentWidget(m_ui.loginTab);
    m_ui.regionCombo->setCurrentIndex(0);
    m_ui.groupCombo->lineEdit()->setText(m_group);
    m_ui.userCombo->lineEdit()->setText(m_user);
    m_ui.passwordEdit->setText(m_password);
    m_ui.rememberPasswordCheck->setChecked(true);
    QApplication::processEvents();
}
