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

namespace layout {

// The main window's widget tree. Every widget (and every layout) is a public member named for what
// it is, so that each handler reaches the controls it needs through `ctx.window.ui`; each keeps the
// object name the window has always given it (tests and style sheets find widgets by it). The object
// owns nothing: the widgets belong to the window they were built into.
class MainWindowUi {
public:
    // --- window and tab widget ---
    QWidget* centralWidget = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* loginTab = nullptr;
    QWidget* userTab = nullptr;

    // --- login tab ---
    QGroupBox* loginGroup = nullptr;
    QLabel* loginMessageLabel = nullptr;
    QProgressBar* loginProgressBar = nullptr;
    QSplitter* loginButtonRow = nullptr;
    QPushButton* othersButton = nullptr;
    QPushButton* portalLinkButton = nullptr;
    QPushButton* loginButton = nullptr;
    QWidget* loginFormWidget = nullptr;
    QVBoxLayout* loginFormLayout = nullptr; // the form, inside loginFormWidget
    QVBoxLayout* titleLayout = nullptr;     // holds the title label
    QLabel* titleLabel = nullptr;
    QGridLayout* loginFieldsGrid = nullptr; // region, group, user, password
    QComboBox* regionCombo = nullptr;
    QComboBox* groupCombo = nullptr;
    QComboBox* userCombo = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* rememberPasswordCheck = nullptr;
    QFrame* folderPanel = nullptr;
    QWidget* folderPanelWidget = nullptr;
    QGridLayout* folderPanelGrid = nullptr; // inside folderPanelWidget
    QLineEdit* folderPanelManagerToolEdit = nullptr;
    QPushButton* folderPanelManagerToolButton = nullptr;
    QLineEdit* folderPanelOpenVpnEdit = nullptr;
    QPushButton* folderPanelOpenVpnButton = nullptr;
    QPushButton* folderPanelConfirmButton = nullptr;
    QWidget* languageWidget = nullptr;
    QHBoxLayout* languageLayout = nullptr; // inside languageWidget
    QRadioButton* chineseRadio = nullptr;
    QRadioButton* englishRadio = nullptr;

    // --- user tab ---
    QTableView* deviceList = nullptr; // over a device_models::DeviceListModel
    QGroupBox* userGroup = nullptr;
    QLabel* userMessageLabel = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QTableView* deviceCards = nullptr; // over a device_models::DeviceCardModel
    QLabel* userInfoLabel = nullptr;
    QFrame* signOutPanel = nullptr;
    QLabel* signOutQuestionLabel = nullptr;
    QSplitter* signOutButtonRow = nullptr;
    QPushButton* signOutConfirmButton = nullptr;
    QPushButton* signOutCancelButton = nullptr;
    QFrame* connectionPanel = nullptr;
    QListWidget* openVpnLogView = nullptr;
    QProgressBar* connectProgressBar = nullptr;
    QSplitter* connectButtonRow = nullptr;
    QPushButton* connectButton = nullptr;
    QPushButton* disconnectButton = nullptr;
    QWidget* folderRowsWidget = nullptr;
    QGridLayout* folderRowsGrid = nullptr; // inside folderRowsWidget
    QSplitter* openVpnFolderRow = nullptr;
    QLineEdit* openVpnFolderEdit = nullptr;
    QPushButton* openVpnFolderButton = nullptr;
    QSplitter* vncFolderRow = nullptr;
    QLineEdit* vncFolderEdit = nullptr;
    QPushButton* vncFolderButton = nullptr;
    QSplitter* managerToolFolderRow = nullptr;
    QLineEdit* managerToolFolderEdit = nullptr;
    QPushButton* managerToolFolderButton = nullptr;
    QSplitter* toolbar = nullptr; // the toolbar
    QPushButton* tunnelButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* cardsViewButton = nullptr;
    QPushButton* listViewButton = nullptr;
    QPushButton* vncButton = nullptr;
    QPushButton* signOutButton = nullptr;

    // The password field's show/hide action; created by the first toggle.
    QAction* passwordVisibilityAction = nullptr;

    // Builds the whole tree into the window, applies the Chinese texts and makes the login tab current.
    void setupUi(QMainWindow* mainWindow);
    // The Chinese text table.
    void applyChineseTexts(QMainWindow* mainWindow);
    // The English text table.
    void applyEnglishTexts(QMainWindow* mainWindow);
    // The names assistive technology reads for the controls without a caption of their own, in one
    // language; part of both text tables. The password's eye is named for what it does next.
    void applyAccessibleNames(bool chinese);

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

} // namespace layout
