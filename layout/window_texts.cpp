#include "main_window_ui.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("MainWindow", text);
}

// Tool tips are rich text.
QString tip(const char* text) {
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
    ui.othersetpushButton->setText(text("其它设置", "Others"));
    ui.urlpushButton->setText(text("没有账号？去注册>>", "Register>>"));
    ui.loginButton->setText(text("登 录", "Login"));
    ui.label_5->setText(text("<html><head/><body><p align=\"center\"><span style=\" "
                             "font-size:16pt;\">PellucorViewer</span></p></body></html>",
                             "<html><head/><body><p align=\"center\"><span style=\" "
                             "font-size:16pt;\">Pellucor Viewer</span></p></body></html>"));
    ui.DomainCombox->setToolTip(tooltip("群名", "Group Name"));
    if (QLineEdit* edit = ui.DomainCombox->lineEdit())
        edit->setPlaceholderText(text("群名", "Group Name"));
    ui.NameCombox->setToolTip(tooltip("用户名", "Email/Phone Number"));
    if (QLineEdit* edit = ui.NameCombox->lineEdit())
        edit->setPlaceholderText(text("邮箱/手机号", "Email/Phone Number"));
    ui.passwordEdit->setToolTip(tooltip("密码", "Password"));
    ui.passwordEdit->setPlaceholderText(text("密码", "password"));
    // In place: the current region stays and no index change is signalled.
    ui.serverLocationComb->setItemText(0, text("中国服务器", "China Server"));
    ui.serverLocationComb->setItemText(1, text("欧洲服务器", "Europe Server"));
    ui.serverLocationComb->setItemText(2, text("东南亚服务器", "SEA Server"));
    ui.RememberPassW_CheckBox->setText(text("记住密码", "Remember password"));
    ui.ornith_lineEdit_2->setToolTip(tooltip("Ornith根路径", "Ornith Root Path"));
    ui.ornith_lineEdit_2->setPlaceholderText(text("Ornith根路径", "Ornith Root Path"));
    ui.selectdirpushButton_2->setToolTip(tooltip("选择Ornith路径", "Select Ornith Path"));
    ui.openvpn_lineEdit_2->setToolTip(tooltip("OpenVPN根路径", "OpenVPN Root Path"));
    ui.openvpn_lineEdit_2->setPlaceholderText(text("OpenVPN根路径", "OpenVPN Root Path"));
    ui.select_vpn_pushButton_2->setToolTip(tooltip("选择OpenVPN路径", "Select OpenVPN Path"));
    ui.select_dir_pushButton->setText(text("完成", "Done"));
    ui.china_radioButton->setToolTip(tooltip("选择语种：中文", "Select language:Chinese"));
    ui.china_radioButton->setText(text("中文", "中文"));
    ui.english_radioButton->setToolTip(tooltip("Select language:English", "Select language:English"));
    ui.english_radioButton->setText(text("English", "English"));
    ui.tabWidget->setTabText(ui.tabWidget->indexOf(ui.tab), text("登陆", "Login"));

    // The list sorts only when asked, never on its own.
    ui.tableWidget->setSortingEnabled(false);
    const char* const headers[8][2] = {{"虚拟IP", " Virtual IP"}, {"型号", "Model"},
                                       {"连接状态", "Status"},    {"上传", "Upload"},
                                       {"下载", "Download"},      {"透传", "Pass Through"},
                                       {"设备名", "Device Name"}, {"备注名", "Remark name"}};
    for (int column = 0; column < 8; ++column) {
        ui.tableWidget->model()->setHeaderData(column, Qt::Horizontal,
                                               text(headers[column][0], headers[column][1]));
    }

    ui.SearchlineEdit->setPlaceholderText(
        text("虚拟IP/型号/设备名/备注名", "Virtual IP/Model/Device Name/Remark"));
    ui.SearchButton->setText(text("搜索", "Search"));
    ui.confirmlabel->setText(
        text("<html><head/><body><p align=\"center\">是否确定要注销账号？</p></body></html>",
             "<html><head/><body><p align=\"center\">Please confirm to logout?</p></body></html>"));
    ui.confirmpushButton->setText(text("注销", "Logout"));
    ui.cancelpushButton->setText(text("取消", "Cancel"));
    ui.connect_pushButton->setText(text("连接", "Connect"));
    ui.disconnect_pushButton->setText(text("断开", "Disconnect"));
    ui.openvpn_lineEdit->setPlaceholderText(text("OpenVPN根路径", "OpenVPN Root Path"));
    ui.select_vpn_pushButton->setToolTip(tooltip("选择OpenVPN路径", "Select OpenVPN Path"));
    ui.vnc_lineEdit->setPlaceholderText(text("VNC Viewer根路径", "VNC Viewer Root Path"));
    ui.select_vnc_pushButton->setToolTip(tooltip("选择VNC Viewer路径", "Select VNC Viewer Path"));
    ui.ornith_lineEdit->setPlaceholderText(text("Ornith根路径", "Ornith Root Path"));
    ui.selectdirpushButton->setToolTip(tooltip("选择Ornith路径", "Select Ornith Path"));
    ui.set_pushButton->setToolTip(tooltip("设置", "Setting"));
    ui.refresh_pushButton->setToolTip(tooltip("刷新", "Refresh"));
    ui.picturepushButton->setToolTip(tooltip("卡片显示", "Card Display"));
    ui.listpushButton->setToolTip(tooltip("列表显示", "List Display"));
    ui.vnc_pushButton->setToolTip(tooltip("VNC Viewer", "VNC Viewer"));
    ui.signoutButton->setToolTip(tooltip("退出", "Quit"));
    ui.tabWidget->setTabText(ui.tabWidget->indexOf(ui.tab_2), text("用户", "User"));
}

} // namespace

void MainWindowUi::applyChineseTexts(QMainWindow* mainWindow) {
    applyTextTable(*this, mainWindow, true);
}

void MainWindowUi::applyEnglishTexts(QMainWindow* mainWindow) {
    applyTextTable(*this, mainWindow, false);
}
