// The two text tables: every entry exactly, switching back and forth, and what a switch leaves alone.

#include "layout_window.h"
#include "temp_install_root.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

#include <memory>

using namespace app;

namespace {

// Selects the part of a widget that shown() reads. The numeric value also appears in the row names
// of everyEntry, so reordering the list renames those rows.
enum class Kind { Title, Text, ToolTip, Placeholder, Item, Tab, Header };

struct Entry {
    // The object name set in the window, which findChild looks up; "MainWindow" stands for the
    // window itself.
    const char* widget;
    Kind kind;
    // Stays 0 for kinds that have only one text.
    int index; // item, page or column
    // UTF-8, like the English text. Tool tips are given here without the markup that expected()
    // puts around them.
    const char* chinese;
    const char* english;
};

// Written out independently of the program's own table.
const Entry kEntries[] = {
    {"MainWindow", Kind::Title, 0, "Pellucor Viewer v1.4.0", "Pellucor Viewer v1.4.0"},
    {"othersetpushButton", Kind::Text, 0, "其它设置", "Others"},
    {"urlpushButton", Kind::Text, 0, "没有账号？去注册>>", "Register>>"},
    {"loginButton", Kind::Text, 0, "登 录", "Login"},
    {"label_5", Kind::Text, 0,
     "<html><head/><body><p align=\"center\"><span style=\" "
     "font-size:16pt;\">PellucorViewer</span></p></body></html>",
     "<html><head/><body><p align=\"center\"><span style=\" font-size:16pt;\">Pellucor "
     "Viewer</span></p></body></html>"},
    {"DomainCombox", Kind::ToolTip, 0, "群名", "Group Name"},
    {"DomainCombox", Kind::Placeholder, 0, "群名", "Group Name"},
    {"NameCombox", Kind::ToolTip, 0, "用户名", "Email/Phone Number"},
    {"NameCombox", Kind::Placeholder, 0, "邮箱/手机号", "Email/Phone Number"},
    {"passwordEdit", Kind::ToolTip, 0, "密码", "Password"},
    {"passwordEdit", Kind::Placeholder, 0, "密码", "password"},
    {"serverLocationComb", Kind::Item, 0, "中国服务器", "China Server"},
    {"serverLocationComb", Kind::Item, 1, "欧洲服务器", "Europe Server"},
    {"serverLocationComb", Kind::Item, 2, "东南亚服务器", "SEA Server"},
    {"RememberPassW_CheckBox", Kind::Text, 0, "记住密码", "Remember password"},
    {"ornith_lineEdit_2", Kind::ToolTip, 0, "Ornith根路径", "Ornith Root Path"},
    {"ornith_lineEdit_2", Kind::Placeholder, 0, "Ornith根路径", "Ornith Root Path"},
    {"selectdirpushButton_2", Kind::ToolTip, 0, "选择Ornith路径", "Select Ornith Path"},
    {"openvpn_lineEdit_2", Kind::ToolTip, 0, "OpenVPN根路径", "OpenVPN Root Path"},
    {"openvpn_lineEdit_2", Kind::Placeholder, 0, "OpenVPN根路径", "OpenVPN Root Path"},
    {"select_vpn_pushButton_2", Kind::ToolTip, 0, "选择OpenVPN路径", "Select OpenVPN Path"},
    {"select_dir_pushButton", Kind::Text, 0, "完成", "Done"},
    {"china_radioButton", Kind::ToolTip, 0, "选择语种：中文", "Select language:Chinese"},
    {"china_radioButton", Kind::Text, 0, "中文", "中文"},
    {"english_radioButton", Kind::ToolTip, 0, "Select language:English", "Select language:English"},
    {"english_radioButton", Kind::Text, 0, "English", "English"},
    {"tabWidget", Kind::Tab, 0, "登陆", "Login"},
    {"tableWidget", Kind::Header, 0, "虚拟IP", " Virtual IP"},
    {"tableWidget", Kind::Header, 1, "型号", "Model"},
    {"tableWidget", Kind::Header, 2, "连接状态", "Status"},
    {"tableWidget", Kind::Header, 3, "上传", "Upload"},
    {"tableWidget", Kind::Header, 4, "下载", "Download"},
    {"tableWidget", Kind::Header, 5, "透传", "Pass Through"},
    {"tableWidget", Kind::Header, 6, "设备名", "Device Name"},
    {"tableWidget", Kind::Header, 7, "备注名", "Remark name"},
    {"SearchlineEdit", Kind::Placeholder, 0, "虚拟IP/型号/设备名/备注名",
     "Virtual IP/Model/Device Name/Remark"},
    {"SearchButton", Kind::Text, 0, "搜索", "Search"},
    {"confirmlabel", Kind::Text, 0,
     "<html><head/><body><p align=\"center\">是否确定要注销账号？</p></body></html>",
     "<html><head/><body><p align=\"center\">Please confirm to logout?</p></body></html>"},
    {"confirmpushButton", Kind::Text, 0, "注销", "Logout"},
    {"cancelpushButton", Kind::Text, 0, "取消", "Cancel"},
    {"connect_pushButton", Kind::Text, 0, "连接", "Connect"},
    {"disconnect_pushButton", Kind::Text, 0, "断开", "Disconnect"},
    {"openvpn_lineEdit", Kind::Placeholder, 0, "OpenVPN根路径", "OpenVPN Root Path"},
    {"select_vpn_pushButton", Kind::ToolTip, 0, "选择OpenVPN路径", "Select OpenVPN Path"},
    {"vnc_lineEdit", Kind::Placeholder, 0, "VNC Viewer根路径", "VNC Viewer Root Path"},
    {"select_vnc_pushButton", Kind::ToolTip, 0, "选择VNC Viewer路径", "Select VNC Viewer Path"},
    {"ornith_lineEdit", Kind::Placeholder, 0, "Ornith根路径", "Ornith Root Path"},
    {"selectdirpushButton", Kind::ToolTip, 0, "选择Ornith路径", "Select Ornith Path"},
    {"set_pushButton", Kind::ToolTip, 0, "设置", "Setting"},
    {"refresh_pushButton", Kind::ToolTip, 0, "刷新", "Refresh"},
    {"picturepushButton", Kind::ToolTip, 0, "卡片显示", "Card Display"},
    {"listpushButton", Kind::ToolTip, 0, "列表显示", "List Display"},
    {"vnc_pushButton", Kind::ToolTip, 0, "VNC Viewer", "VNC Viewer"},
    {"signoutButton", Kind::ToolTip, 0, "退出", "Quit"},
    {"tabWidget", Kind::Tab, 1, "用户", "User"},
};

// Only tool tips get the surrounding markup: "Password" becomes
// "<html><head/><body><p>Password</p></body></html>". Labels with rich text, such as confirmlabel,
// carry their own markup in the entry.
QString expected(const Entry& entry, bool chinese) {
    const QString text = QString::fromUtf8(chinese ? entry.chinese : entry.english);
    if (entry.kind == Kind::ToolTip)
        return QStringLiteral("<html><head/><body><p>") + text + QStringLiteral("</p></body></html>");
    return text;
}

// The text an entry currently shows; a null text when the widget or its part is missing.
QString shown(LayoutWindow& w, const Entry& entry) {
    const QString name = QString::fromLatin1(entry.widget);
    // findChild searches below the window and does not return the window itself, so its title
    // needs this separate case.
    QWidget* widget = name == QLatin1String("MainWindow") ? &w.window : w.window.findChild<QWidget*>(name);
    // A null text compares equal to an empty one, but no entry expects an empty text, so a missing
    // widget still fails the comparison.
    if (widget == nullptr)
        return QString();
    switch (entry.kind) {
    case Kind::Title:
        return widget->windowTitle();
    case Kind::Text:
        // Reading the property by name serves labels, buttons and check boxes alike without a cast
        // for each class. A widget that has no such property gives an empty text.
        return widget->property("text").toString();
    case Kind::ToolTip:
        return widget->toolTip();
    case Kind::Placeholder:
        // In a combo box the placeholder read here is that of its line edit, which exists only
        // while the box is editable.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->lineEdit() != nullptr ? combo->lineEdit()->placeholderText() : QString();
        return widget->property("placeholderText").toString();
    case Kind::Item:
        // The cast is not checked, so an entry of this kind must name a combo box. In the same way
        // Tab needs a tab widget and Header a table view.
        return qobject_cast<QComboBox*>(widget)->itemText(entry.index);
    case Kind::Tab:
        return qobject_cast<QTabWidget*>(widget)->tabText(entry.index);
    case Kind::Header:
        // Taken from the model, which holds the column titles; a table widget is covered too, as
        // it is a QTableView.
        return qobject_cast<QTableView*>(widget)->model()->headerData(entry.index, Qt::Horizontal).toString();
    }
    return QString();
}

} // namespace

// Tests that need a window build their own, so none depends on the language or the form left
// behind by another.
class TestLanguageTables : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempInstallRoot> m_root;

private slots:
    // QTest calls this before each test function and before each data row, so each of them starts
    // with a new TempInstallRoot. If the check fails, that test is not run.
    void init() {
        m_root = std::make_unique<TempInstallRoot>();
        QVERIFY(m_root->isValid());
    }

    // Also called after a failed test, so the folder is released before init() creates the next
    // one.
    void cleanup() { m_root.reset(); }

    // everyEntry goes through whatever the array holds and would not notice a lost entry. Adding
    // or removing one means changing this number too.
    void tableHas55Entries() { QCOMPARE(static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])), 55); }

    // Building the window applies the Chinese table; English replaces every entry; Chinese again
    // restores each exactly.
    void everyEntry_data() {
        // The row number is passed instead of the entry, which saves registering Entry as a type
        // QTest can store.
        QTest::addColumn<int>("row");
        for (int i = 0; i < static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])); ++i) {
            const Entry& e = kEntries[i];
            // Kind and index keep the names distinct where a widget has several texts:
            // passwordEdit/2/0 is its tool tip and passwordEdit/3/0 its placeholder.
            QTest::addRow("%s/%d/%d", e.widget, static_cast<int>(e.kind), e.index) << i;
        }
    }

    void everyEntry() {
        QFETCH(int, row);
        const Entry& entry = kEntries[row];
        LayoutWindow w;
        QCOMPARE(shown(w, entry), expected(entry, true));
        w.ui.applyEnglishTexts(&w.window);
        QCOMPARE(shown(w, entry), expected(entry, false));
        // Applying the same table a second time must change nothing; a text that was added to
        // rather than replaced would show up here.
        w.ui.applyEnglishTexts(&w.window);
        QCOMPARE(shown(w, entry), expected(entry, false));
        w.ui.applyChineseTexts(&w.window);
        QCOMPARE(shown(w, entry), expected(entry, true));
    }

    // A switch keeps the region (without signalling a change, so no saved-accounts cascade runs)
    // and everything the user typed.
    void switchKeepsTheForm_data() {
        QTest::addColumn<bool>("toEnglishFirst");
        QTest::newRow("to English") << true;
        QTest::newRow("to Chinese") << false;
    }

    void switchKeepsTheForm() {
        QFETCH(bool, toEnglishFirst);
        LayoutWindow w;
        w.startUp(!toEnglishFirst);
        // An index other than 0, so that a switch which falls back to the first region is noticed.
        w.ui.regionCombo->setCurrentIndex(2);
        w.ui.groupCombo->setEditText(QStringLiteral("plant-7"));
        w.ui.userCombo->setEditText(QStringLiteral("eng@example.com"));
        w.ui.passwordEdit->setText(QStringLiteral("s3cret"));
        w.ui.rememberPasswordCheck->setChecked(true);

        // The spies are created after the form has been filled in. Created earlier, they would
        // count the change of index made above.
        QSignalSpy indexChanged(w.ui.regionCombo, qOverload<int>(&QComboBox::currentIndexChanged));
        // Qt sends this signal when a user picks an item, not when code changes the index, so it
        // is watched separately.
        QSignalSpy activated(w.ui.regionCombo, qOverload<int>(&QComboBox::activated));
        QSignalSpy groupChanged(w.ui.groupCombo, qOverload<int>(&QComboBox::currentIndexChanged));
        if (toEnglishFirst)
            w.ui.applyEnglishTexts(&w.window);
        else
            w.ui.applyChineseTexts(&w.window);

        // Clearing and refilling the box would end at the same region but signal changes on the
        // way, and this count would show them.
        QCOMPARE(indexChanged.count(), 0);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(groupChanged.count(), 0);
        QCOMPARE(w.ui.regionCombo->currentIndex(), 2);
        // The index stays the same while the text behind it follows the language, which shows that
        // the items were translated in place.
        QCOMPARE(w.ui.regionCombo->currentText(),
                 toEnglishFirst ? QStringLiteral("SEA Server") : QStringLiteral("东南亚服务器"));
        // The group and the user were typed in and chosen from no list, so only the line edits
        // hold them.
        QCOMPARE(w.ui.groupCombo->currentText(), QStringLiteral("plant-7"));
        QCOMPARE(w.ui.userCombo->currentText(), QStringLiteral("eng@example.com"));
        QCOMPARE(w.ui.passwordEdit->text(), QStringLiteral("s3cret"));
        QVERIFY(w.ui.rememberPasswordCheck->isChecked());
    }

    // The list sorts only when asked: applying either table switches automatic sorting off.
    void tablesSwitchSortingOff() {
        LayoutWindow w;
        QVERIFY(!w.ui.deviceList->isSortingEnabled());
        // Sorting is switched on by hand before each table. Without that it would already be off,
        // and the check after the switch would prove nothing.
        w.ui.deviceList->setSortingEnabled(true);
        w.ui.applyEnglishTexts(&w.window);
        QVERIFY(!w.ui.deviceList->isSortingEnabled());
        w.ui.deviceList->setSortingEnabled(true);
        w.ui.applyChineseTexts(&w.window);
        QVERIFY(!w.ui.deviceList->isSortingEnabled());
    }

    // Texts that other parts of the program put on screen are not the tables' business.
    void switchLeavesMessagesAlone() {
        LayoutWindow w;
        w.startUp();
        // Set after startUp, so nothing written during start-up can replace them. None of the
        // three texts occurs in kEntries, so a label overwritten by a table would differ.
        w.ui.loginMessageLabel->setText(QStringLiteral("登录失败"));
        w.ui.userMessageLabel->setText(QStringLiteral("在线状态"));
        w.ui.userInfoLabel->setText(QStringLiteral("status line"));
        w.ui.applyEnglishTexts(&w.window);
        QCOMPARE(w.ui.loginMessageLabel->text(), QStringLiteral("登录失败"));
        QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("在线状态"));
        QCOMPARE(w.ui.userInfoLabel->text(), QStringLiteral("status line"));
    }
};

// The standard main is enough here: the tests read texts and settings, not sizes, so no display
// scale has to be prepared before the application is created.
QTEST_MAIN(TestLanguageTables)
#include "test_language_tables.moc"
