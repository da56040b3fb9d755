#pragma once

#include <QtCore/QObject>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

// The main window's widget tree. Every widget (and every layout) is a public member named by its
// object name, so that each handler reaches the controls it needs through `ctx.window.ui`. The object owns
// nothing: the widgets belong to the window they were built into.
class MainWindowUi {
public:
    // --- window and tab widget ---
    QWidget* centralwidget = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;

    // --- login tab ---
    QGroupBox* groupBox = nullptr;
    QLabel* errorlabel = nullptr;
    QProgressBar* loginprogressBar = nullptr;
    QSplitter* splitter_2 = nullptr;
    QPushButton* othersetpushButton = nullptr;
    QPushButton* urlpushButton = nullptr;
    QPushButton* loginButton = nullptr;
    QWidget* layoutWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;   // the form, inside layoutWidget
    QVBoxLayout* verticalLayout_2 = nullptr; // holds the title label
    QLabel* label_5 = nullptr;
    QGridLayout* gridLayout = nullptr; // region, group, user, password
    QComboBox* serverLocationComb = nullptr;
    QComboBox* DomainCombox = nullptr;
    QComboBox* NameCombox = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* RememberPassW_CheckBox = nullptr;
    QFrame* select_dir_frame = nullptr;
    QWidget* layoutWidget_2 = nullptr;
    QGridLayout* gridLayout_2 = nullptr; // inside layoutWidget_2
    QLineEdit* ornith_lineEdit_2 = nullptr;
    QPushButton* selectdirpushButton_2 = nullptr;
    QLineEdit* openvpn_lineEdit_2 = nullptr;
    QPushButton* select_vpn_pushButton_2 = nullptr;
    QPushButton* select_dir_pushButton = nullptr;
    QWidget* layoutWidget1 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr; // inside layoutWidget1
    QRadioButton* china_radioButton = nullptr;
    QRadioButton* english_radioButton = nullptr;

    // --- user tab ---
    QTableView* tableWidget = nullptr; // over a devices::DeviceListModel
    QGroupBox* groupBox_2 = nullptr;
    QLabel* errorlabel_2 = nullptr;
    QLineEdit* SearchlineEdit = nullptr;
    QPushButton* SearchButton = nullptr;
    QTableView* view_tableWidget = nullptr; // over a devices::DeviceCardModel
    QLabel* userinfolabel = nullptr;
    QFrame* confirmframe = nullptr;
    QLabel* confirmlabel = nullptr;
    QSplitter* splitter_3 = nullptr;
    QPushButton* confirmpushButton = nullptr;
    QPushButton* cancelpushButton = nullptr;
    QFrame* connect_frame = nullptr;
    QListWidget* connect_listWidget = nullptr;
    QProgressBar* connect_progressBar = nullptr;
    QSplitter* splitter = nullptr;
    QPushButton* connect_pushButton = nullptr;
    QPushButton* disconnect_pushButton = nullptr;
    QWidget* layoutWidget2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr; // inside layoutWidget2
    QSplitter* splitter_5 = nullptr;
    QLineEdit* openvpn_lineEdit = nullptr;
    QPushButton* select_vpn_pushButton = nullptr;
    QSplitter* splitter_6 = nullptr;
    QLineEdit* vnc_lineEdit = nullptr;
    QPushButton* select_vnc_pushButton = nullptr;
    QSplitter* splitter_4 = nullptr;
    QLineEdit* ornith_lineEdit = nullptr;
    QPushButton* selectdirpushButton = nullptr;
    QSplitter* splitter_7 = nullptr; // the toolbar
    QPushButton* set_pushButton = nullptr;
    QPushButton* refresh_pushButton = nullptr;
    QPushButton* picturepushButton = nullptr;
    QPushButton* listpushButton = nullptr;
    QPushButton* vnc_pushButton = nullptr;
    QPushButton* signoutButton = nullptr;

    // The password field's show/hide action; created by the first toggle.
    QAction* PassWActionShow = nullptr;

    // Builds the whole tree into the window, applies the Chinese texts and makes the login tab current.
    void setupUi(QMainWindow* mainWindow);
    // The Chinese text table.
    void applyChineseTexts(QMainWindow* mainWindow);
    // The English text table.
    void applyEnglishTexts(QMainWindow* mainWindow);

private:
    // The parts of the window, built by setupUi in this order, each into the widgets made before it.
    // The window's size and sheet, the central widget and the tab widget.
    void setupWindow(QMainWindow* mainWindow);
    // The login page and its group box, then the group's parts.
    void setupLoginTab();
    // The error line, the progress bar, the two links and the login button.
    void setupLoginButtons();
    // The title, region, group, user, password and "remember" rows.
    void setupLoginForm();
    // The panel of the manager tool's and OpenVPN's folders, shown over the form.
    void setupFolderFrame();
    void setupLanguageButtons();
    // The user page, then its parts.
    void setupUserTab();
    void setupDeviceList();
    void setupSearchBar();
    void setupDeviceCards();
    // The line that names the signed-in user.
    void setupUserInfoLabel();
    void setupSignoutConfirmFrame();
    // The connection panel: OpenVPN's log, the progress bar, connect and disconnect, the three folder
    // rows.
    void setupConnectionFrame();
    void setupToolbar();
    void raiseInStackingOrder();
    void setupFocusChain();
};
