#include "main_window_ui.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

namespace layout {

namespace {

// With no matching entry in an installed translator, translate returns the text it was given, so
// the wordings in the table work without translation files. The source is read as UTF-8, which the
// Chinese texts need.
QString tr(const char* text) {
    return QCoreApplication::translate("MainWindow", text);
}

// Tool tips are rich text.
QString tip(const char* text) {
    // The lookup takes the bare text, before the markup is put round it. The text is not escaped,
    // so a "<" or "&" in a tool tip would be read as HTML.
    return QStringLiteral("<html><head/><body><p>") + tr(text) + QStringLiteral("</p></body></html>");
}

// Both text tables side by side, one line per entry, so that they cannot drift apart. Applying a
// table sets all 55 entries and leaves everything the user typed or picked alone.
void applyTextTable(MainWindowUi& ui, QMainWindow* mainWindow, bool chinese) {
    const auto text = [chinese](const char* zh, const char* en) {
        return tr(chinese ? zh : en);
    };
    const auto tooltip = [chinese](const char* zh, const char* en) {
        return tip(chinese ? zh : en);
    };

    mainWindow->setWindowTitle(text("Pellucor Viewer v1.4.0", "Pellucor Viewer v1.4.0"));
    ui.othersButton->setText(text("其它设置", "Others"));
    ui.portalLinkButton->setText(text("没有账号？去注册>>", "Register>>"));
    ui.loginButton->setText(text("登 录", "Login"));
    ui.titleLabel->setText(text("<html><head/><body><p align=\"center\"><span style=\" "
                                "font-size:16pt;\">PellucorViewer</span></p></body></html>",
                                "<html><head/><body><p align=\"center\"><span style=\" "
                                "font-size:16pt;\">Pellucor Viewer</span></p></body></html>"));
    ui.groupCombo->setToolTip(tooltip("群名", "Group Name"));
    if (QLineEdit* edit = ui.groupCombo->lineEdit())
        edit->setPlaceholderText(text("群名", "Group Name"));
    ui.userCombo->setToolTip(tooltip("用户名", "Email/Phone Number"));
    if (QLineEdit* edit = ui.userCombo->lineEdit())
        edit->setPlaceholderText(text("邮箱/手机号", "Email/Phone Number"));
    ui.passwordEdit->setToolTip(tooltip("密码", "Password"));
    ui.passwordEdit->setPlaceholderText(text("密码", "password"));
    // In place: the current region stays and no index change is signalled.
    ui.regionCombo->setItemText(0, text("中国服务器", "China Server"));
    ui.regionCombo->setItemText(1, text("欧洲服务器", "Europe Server"));
    ui.regionCombo->setItemText(2, text("东南亚服务器", "SEA Server"));
    ui.rememberPasswordCheck->setText(text("记住密码", "Remember password"));
    ui.folderPanelManagerToolEdit->setToolTip(tooltip("Ornith根路径", "Ornith Root Path"));
    ui.folderPanelManagerToolEdit->setPlaceholderText(text("Ornith根路径", "Ornith Root Path"));
    ui.folderPanelManagerToolButton->setToolTip(tooltip("选择Ornith路径", "Select Ornith Path"));
    ui.folderPanelOpenVpnEdit->setToolTip(tooltip("OpenVPN根路径", "OpenVPN Root Path"));
    ui.folderPanelOpenVpnEdit->setPlaceholderText(text("OpenVPN根路径", "OpenVPN Root Path"));
    ui.folderPanelOpenVpnButton->setToolTip(tooltip("选择OpenVPN路径", "Select OpenVPN Path"));
    ui.folderPanelConfirmButton->setText(text("完成", "Done"));
    ui.chineseRadio->setToolTip(tooltip("选择语种：中文", "Select language:Chinese"));
    ui.chineseRadio->setText(text("中文", "中文"));
    ui.englishRadio->setToolTip(tooltip("Select language:English", "Select language:English"));
    ui.englishRadio->setText(text("English", "English"));
    ui.tabs->setTabText(ui.tabs->indexOf(ui.loginTab), text("登陆", "Login"));

    // The list sorts only when asked, never on its own.
    ui.deviceList->setSortingEnabled(false);
    const char* const headers[8][2] = {{"虚拟IP", " Virtual IP"}, {"型号", "Model"},
                                       {"连接状态", "Status"},    {"上传", "Upload"},
                                       {"下载", "Download"},      {"透传", "Pass Through"},
                                       {"设备名", "Device Name"}, {"备注名", "Remark name"}};
    for (int column = 0; column < 8; ++column) {
        ui.deviceList->model()->setHeaderData(column, Qt::Horizontal,
                                              text(headers[column][0], headers[column][1]));
    }

    ui.searchEdit->setPlaceholderText(
        text("虚拟IP/型号/设备名/备注名", "Virtual IP/Model/Device Name/Remark"));
    ui.searchButton->setText(text("搜索", "Search"));
    ui.signOutQuestionLabel->setText(
        text("<html><head/><body><p align=\"center\">是否确定要注销账号？</p></body></html>",
             "<html><head/><body><p align=\"center\">Please confirm to logout?</p></body></html>"));
    ui.signOutConfirmButton->setText(text("注销", "Logout"));
    ui.signOutCancelButton->setText(text("取消", "Cancel"));
    ui.connectButton->setText(text("连接", "Connect"));
    ui.disconnectButton->setText(text("断开", "Disconnect"));
    ui.openVpnFolderEdit->setPlaceholderText(text("OpenVPN根路径", "OpenVPN Root Path"));
    ui.openVpnFolderButton->setToolTip(tooltip("选择OpenVPN路径", "Select OpenVPN Path"));
    ui.vncFolderEdit->setPlaceholderText(text("VNC Viewer根路径", "VNC Viewer Root Path"));
    ui.vncFolderButton->setToolTip(tooltip("选择VNC Viewer路径", "Select VNC Viewer Path"));
    ui.managerToolFolderEdit->setPlaceholderText(text("Ornith根路径", "Ornith Root Path"));
    ui.managerToolFolderButton->setToolTip(tooltip("选择Ornith路径", "Select Ornith Path"));
    ui.tunnelButton->setToolTip(tooltip("设置", "Setting"));
    ui.refreshButton->setToolTip(tooltip("刷新", "Refresh"));
    ui.cardsViewButton->setToolTip(tooltip("卡片显示", "Card Display"));
    ui.listViewButton->setToolTip(tooltip("列表显示", "List Display"));
    ui.vncButton->setToolTip(tooltip("VNC Viewer", "VNC Viewer"));
    ui.signOutButton->setToolTip(tooltip("退出", "Quit"));
    ui.tabs->setTabText(ui.tabs->indexOf(ui.userTab), text("用户", "User"));

    // What assistive technology reads for the controls that show a picture, or nothing, in place
    // of a caption; nothing of it is drawn.
    ui.applyAccessibleNames(chinese);
}

// The button a line edit shows for one of its actions (the clear button, the password's eye).
QToolButton* buttonOfAction(QLineEdit* edit, const QAction* action) {
    for (QToolButton* button : edit->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

// Qt's own clear button of a line edit, which comes without a name.
void nameClearButton(QLineEdit* edit, const QString& name) {
    const auto* clear = edit->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    if (QToolButton* button = clear ? buttonOfAction(edit, clear) : nullptr)
        button->setAccessibleName(name);
}

// A combo box, its text field and its drop-down list, under one name.
void nameCombo(QComboBox* combo, const QString& name) {
    combo->setAccessibleName(name);
    if (QLineEdit* edit = combo->lineEdit())
        edit->setAccessibleName(name);
    combo->view()->setAccessibleName(name);
}

} // namespace

void MainWindowUi::applyAccessibleNames(bool chinese) {
    const auto text = [chinese](const char* zh, const char* en) {
        return QString::fromUtf8(chinese ? zh : en);
    };
    tabs->setAccessibleName(text("页面", "Pages"));
    tabs->tabBar()->setAccessibleName(text("页面", "Pages"));

    nameCombo(regionCombo, text("服务器", "Server"));
    nameCombo(groupCombo, text("群名", "Group Name"));
    nameCombo(userCombo, text("邮箱/手机号", "Email/Phone Number"));
    passwordEdit->setAccessibleName(text("密码", "Password"));
    nameClearButton(passwordEdit, text("清除密码", "Clear password"));
    if (QToolButton* eye =
            passwordVisibilityAction ? buttonOfAction(passwordEdit, passwordVisibilityAction) : nullptr) {
        eye->setAccessibleName(passwordEdit->echoMode() == QLineEdit::Normal
                                   ? text("隐藏密码", "Hide password")
                                   : text("显示密码", "Show password"));
        eye->setAccessibleDescription(QStringLiteral("Alt+F8")); // its key, from the field
    }
    loginProgressBar->setAccessibleName(text("登录进度", "Login progress"));
    folderPanelManagerToolEdit->setAccessibleName(text("Ornith根路径", "Ornith Root Path"));
    folderPanelManagerToolButton->setAccessibleName(text("选择Ornith路径", "Select Ornith Path"));
    folderPanelOpenVpnEdit->setAccessibleName(text("OpenVPN根路径", "OpenVPN Root Path"));
    folderPanelOpenVpnButton->setAccessibleName(text("选择OpenVPN路径", "Select OpenVPN Path"));
    chineseRadio->setAccessibleName(text("选择语种：中文", "Select language: Chinese"));
    englishRadio->setAccessibleName(text("选择语种：English", "Select language: English"));

    deviceList->setAccessibleName(text("设备列表", "Device list"));
    deviceCards->setAccessibleName(text("设备卡片", "Device cards"));
    searchEdit->setAccessibleName(
        text("搜索虚拟IP/型号/设备名/备注名", "Search Virtual IP/Model/Device Name/Remark"));
    nameClearButton(searchEdit, text("清除搜索", "Clear search"));
    openVpnLogView->setAccessibleName(text("OpenVPN日志", "OpenVPN log"));
    connectProgressBar->setAccessibleName(text("连接进度", "Connection progress"));
    openVpnFolderEdit->setAccessibleName(text("OpenVPN根路径", "OpenVPN Root Path"));
    openVpnFolderButton->setAccessibleName(text("选择OpenVPN路径", "Select OpenVPN Path"));
    vncFolderEdit->setAccessibleName(text("VNC Viewer根路径", "VNC Viewer Root Path"));
    vncFolderButton->setAccessibleName(text("选择VNC Viewer路径", "Select VNC Viewer Path"));
    managerToolFolderEdit->setAccessibleName(text("Ornith根路径", "Ornith Root Path"));
    managerToolFolderButton->setAccessibleName(text("选择Ornith路径", "Select Ornith Path"));
    tunnelButton->setAccessibleName(text("连接面板", "Connection panel"));
    refreshButton->setAccessibleName(text("刷新", "Refresh"));
    cardsViewButton->setAccessibleName(text("卡片显示", "Card Display"));
    listViewButton->setAccessibleName(text("列表显示", "List Display"));
    vncButton->setAccessibleName(text("VNC Viewer", "VNC Viewer"));
    signOutButton->setAccessibleName(text("退出登录", "Sign out")); // "注销" is the question's Logout
}

// Needs the widgets that setupUi creates; before that, the members it writes through are null.
void MainWindowUi::applyChineseTexts(QMainWindow* mainWindow) {
    applyTextTable(*this, mainWindow, true);
}

// Overwrites the same entries as the Chinese table, so no Chinese text set by that table remains,
// except where both columns hold the same words.
void MainWindowUi::applyEnglishTexts(QMainWindow* mainWindow) {
    applyTextTable(*this, mainWindow, false);
}

} // namespace layout
