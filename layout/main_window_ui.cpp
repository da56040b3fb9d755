/*
 * Builds a window of two tabs, a login page and a device page, and keeps pointers to the widgets
 * in public members. setupUi drives it: setupWindow makes the tab widget, the two tab methods fill
 * it, then stacking, texts and focus order work on the finished tree. Panels and tables sit at
 * pixel rectangles relative to their parent; layouts and splitters only arrange the forms and rows
 * inside them. No caption is set while building, as the text tables supply them. Each step uses
 * pointers set by an earlier one, so the order of calls in setupUi matters.
 */
#include "main_window_ui.h"

#include "device_card_model.h"
#include "device_list_model.h"
#include "readable_style.h"
#include "window_style.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace layout {

using namespace window_style;

// Every widget is created in its final place, each page inside the tab widget from the start, so
// that the window's and the tab widget's style sheets reach each widget once, when it is first
// polished. A page built apart and added at its end has both sheets propagated over its whole
// subtree, and every widget with a sheet of its own polished again: a seventh of all the work
// of starting up.
void MainWindowUi::setupUi(QMainWindow* mainWindow) {
    // Comes first because both page methods add their page to the tab widget made here. The login
    // page is added before the user page and so gets index 0, the index selected further down.
    setupWindow(mainWindow);
    setupLoginTab();
    setupUserTab();

    // The central widget is already a child of the window; this call also puts it into the
    // window's own layout, which stretches it over the client area. The tab widget inside it has
    // no such layout and keeps its rectangle.
    mainWindow->setCentralWidget(centralWidget);

    // Needs both pages complete: it calls raise() through pointers from each of them, and one
    // still null would crash.
    raiseInStackingOrder();

    applyChineseTexts(mainWindow);

    tabs->setCurrentIndex(0);

    // Qt links only widgets of the same window into one focus chain. By now the folder rows, which
    // start out under a temporary parent, are in this window too.
    setupFocusChain();
}

void MainWindowUi::setupWindow(QMainWindow* mainWindow) {
    // A name the caller has already given the window is kept.
    if (mainWindow->objectName().isEmpty())
        mainWindow->setObjectName(QStringLiteral("MainWindow"));
    mainWindow->resize(1178, 800);
    QSizePolicy fixedPolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixedPolicy.setHorizontalStretch(0);
    fixedPolicy.setVerticalStretch(0);
    mainWindow->setSizePolicy(fixedPolicy);
    // The opening size of 1178 x 800 lies between these two limits. What is inside is placed by
    // rectangle and does not follow the window, so a resize within the limits only uncovers or
    // cuts off part of the page.
    mainWindow->setMinimumSize(QSize(1000, 620));
    mainWindow->setMaximumSize(QSize(1200, 810));
    // A sheet without a selector applies to the widget and to its descendants, so this border
    // colour reaches the controls of both pages wherever no sheet nearer to them sets another.
    mainWindow->setStyleSheet(QStringLiteral("border-color: rgb(0, 170, 255);"));

    // Given a parent, so the window deletes the whole tree with itself. The members are not
    // cleared then, so they must not be used once the window is gone.
    centralWidget = new QWidget(mainWindow);
    centralWidget->setObjectName(QStringLiteral("centralwidget"));

    tabs = new QTabWidget(centralWidget);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    tabs->setGeometry(QRect(0, 0, 1180, 800));
    tabs->setFont(timesFont());
    tabs->setStyleSheet(QString::fromLatin1(kTabGradient));
    // With the bar at the bottom, a page's y = 0 is at the top of the tab widget, and the bar
    // takes its height from the lower end of the 800 pixels. Keep that in mind when placing
    // something low on a page.
    tabs->setTabPosition(QTabWidget::South);
}

void MainWindowUi::setupLoginTab() {
    loginTab = new QWidget();
    loginTab->setObjectName(QStringLiteral("tab"));
    // The page is created without a parent; addTab makes the tab widget its owner. The same holds
    // for the user page.
    tabs->addTab(loginTab, QString());

    loginGroup = new QGroupBox(loginTab);
    loginGroup->setObjectName(QStringLiteral("groupBox"));
    // Centred across the tab widget: (1180 - 401) / 2 = 389.5, rounded to 390. A change of either
    // width needs a new x.
    loginGroup->setGeometry(QRect(390, 120, 401, 491));
    loginGroup->setPalette(loginGroupPalette());
    loginGroup->setFont(timesFont(10));
    loginGroup->setStyleSheet(QStringLiteral("background-color: rgb(227, 227, 227);"));

    setupLoginButtons();
    setupLoginForm();
    setupFolderFrame();
    setupLanguageButtons();
}

void MainWindowUi::setupLoginButtons() {
    // The group's vertical plan, in its own coordinates: form 40 to 311, progress bar 310 to 331,
    // login button 330 to 371, message 380 to 411, links 410 to 450, language buttons 450 to 481,
    // of 491 in all. Several neighbours share a pixel row, so making one of them taller means
    // moving those under it.
    loginMessageLabel = new QLabel(loginGroup);
    loginMessageLabel->setObjectName(QStringLiteral("errorlabel"));
    loginMessageLabel->setGeometry(QRect(50, 380, 281, 31));
    loginMessageLabel->setFont(timesFont(9, QFont::Bold));
    loginMessageLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    loginProgressBar = new QProgressBar(loginGroup);
    loginProgressBar->setObjectName(QStringLiteral("loginprogressBar"));
    loginProgressBar->setGeometry(QRect(50, 310, 291, 21));
    loginProgressBar->setStyleSheet(QStringLiteral("background-color: rgb(228, 228, 228);"));
    // With minimum and maximum both 0, Qt draws a busy indicator instead of a share done, as a
    // login has no measurable progress. Any other maximum would turn it into an ordinary bar.
    loginProgressBar->setMaximum(0);
    loginProgressBar->setValue(0);
    loginProgressBar->setTextVisible(false);

    loginButtonRow = horizontalSplitter(loginGroup, "splitter_2");
    loginButtonRow->setGeometry(QRect(0, 410, 391, 40));
    // A widget created inside a splitter joins it, in order of creation; adding it again would only
    // have the splitter measure all its children once more.

    othersButton = new QPushButton(loginButtonRow);
    othersButton->setObjectName(QStringLiteral("othersetpushButton"));
    QFont othersFont = timesFont(10, QFont::Normal);
    othersFont.setUnderline(true);
    othersFont.setKerning(true);
    othersButton->setFont(othersFont);
    othersButton->setAutoDefault(false);
    othersButton->setDefault(false);
    othersButton->setFlat(true);

    portalLinkButton = new QPushButton(loginButtonRow);
    portalLinkButton->setObjectName(QStringLiteral("urlpushButton"));
    QFont urlFont = timesFont(10);
    urlFont.setUnderline(true);
    portalLinkButton->setFont(urlFont);
    portalLinkButton->setCursor(QCursor(Qt::PointingHandCursor));
    portalLinkButton->setFlat(true);

    loginButton = new QPushButton(loginGroup);
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setGeometry(QRect(50, 330, 291, 41));
    QFont loginFont = timesFont(11, QFont::Bold);
    loginFont.setUnderline(false);
    loginButton->setFont(loginFont);
    loginButton->setStyleSheet(
        QStringLiteral("background-color: rgb(5, 126, 255);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupLoginForm() {
    loginFormWidget = new QWidget(loginGroup);
    loginFormWidget->setObjectName(QStringLiteral("layoutWidget"));
    loginFormWidget->setGeometry(QRect(50, 40, 291, 271));
    loginFormLayout = new QVBoxLayout(loginFormWidget);
    loginFormLayout->setObjectName(QStringLiteral("verticalLayout"));
    loginFormLayout->setSpacing(6);
    // Without margins the rows use the full 291 pixels of the form, which lines them up with the
    // login button, also 291 wide and also at x = 50.
    loginFormLayout->setContentsMargins(0, 0, 0, 0);
    // A nested layout is created without a parent and belongs to the form's layout once addLayout
    // is called. The controls in it are still created as children of loginFormWidget, since a
    // layout is never a widget's parent.
    titleLayout = new QVBoxLayout();
    titleLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    titleLayout->setSpacing(18);
    titleLabel = new QLabel(loginFormWidget);
    titleLabel->setObjectName(QStringLiteral("label_5"));
    titleLabel->setStyleSheet(
        QStringLiteral("color: rgb(0, 0, 127);\nfont: 75 italic 16pt \"Times New Roman\";"));
    titleLayout->addWidget(titleLabel);
    loginFormLayout->addLayout(titleLayout);

    loginFieldsGrid = new QGridLayout();
    loginFieldsGrid->setObjectName(QStringLiteral("gridLayout"));
    regionCombo =
        formCombo(loginFormWidget, "serverLocationComb", false, QSize(16, 16), kRegionGroupComboSheet);
    // Three regions by index; their texts come from the text tables.
    regionCombo->addItem(QString());
    regionCombo->addItem(QString());
    regionCombo->addItem(QString());
    loginFieldsGrid->addWidget(regionCombo, 0, 0, 1, 1);
    groupCombo = formCombo(loginFormWidget, "DomainCombox", true, QSize(16, 20), kRegionGroupComboSheet);
    loginFieldsGrid->addWidget(groupCombo, 1, 0, 1, 1);
    userCombo = formCombo(loginFormWidget, "NameCombox", true, QSize(16, 20), kUserComboSheet);
    loginFieldsGrid->addWidget(userCombo, 2, 0, 1, 1);
    passwordEdit = new QLineEdit(loginFormWidget);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setMinimumSize(QSize(0, 21));
    passwordEdit->setFont(timesFont(9));
    passwordEdit->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    // The field cuts longer input at 36 characters, whether typed, pasted or set by code, so a
    // longer stored password would not survive being put in here.
    passwordEdit->setMaxLength(36);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setClearButtonEnabled(true);
    // Row 3 holds nothing, so the password in row 4 still comes directly after the user name in
    // row 2.
    loginFieldsGrid->addWidget(passwordEdit, 4, 0, 1, 1);
    loginFormLayout->addLayout(loginFieldsGrid);

    rememberPasswordCheck = new QCheckBox(loginFormWidget);
    rememberPasswordCheck->setObjectName(QStringLiteral("RememberPassW_CheckBox"));
    loginFormLayout->addWidget(rememberPasswordCheck);
}

void MainWindowUi::setupFolderFrame() {
    folderPanel = new QFrame(loginGroup);
    folderPanel->setObjectName(QStringLiteral("select_dir_frame"));
    // Reaches down to 10 + 401 = 411, over the form, the progress bar and the login button, and
    // ends above the language buttons at 450. A taller panel would start to cover those.
    folderPanel->setGeometry(QRect(10, 10, 381, 401));
    folderPanel->setStyleSheet(QStringLiteral("background-color: rgb(204, 204, 204);"));
    folderPanel->setFrameShape(QFrame::Box);
    folderPanel->setFrameShadow(QFrame::Sunken);

    folderPanelWidget = new QWidget(folderPanel);
    folderPanelWidget->setObjectName(QStringLiteral("layoutWidget_2"));
    folderPanelWidget->setGeometry(QRect(10, 40, 361, 141));
    folderPanelGrid = new QGridLayout(folderPanelWidget);
    folderPanelGrid->setObjectName(QStringLiteral("gridLayout_2"));
    folderPanelGrid->setContentsMargins(0, 0, 0, 0);
    // The manager tool's and OpenVPN's folders have a second pair of fields on the connection
    // panel. They are separate widgets, and nothing in this code carries a text from one pair to
    // the other.
    folderPanelManagerToolEdit = pathEdit(folderPanelWidget, "ornith_lineEdit_2", 10);
    folderPanelGrid->addWidget(folderPanelManagerToolEdit, 0, 0, 1, 1);
    folderPanelManagerToolButton = iconButton(folderPanelWidget, "selectdirpushButton_2");
    folderPanelGrid->addWidget(folderPanelManagerToolButton, 0, 1, 1, 1);
    folderPanelOpenVpnEdit = pathEdit(folderPanelWidget, "openvpn_lineEdit_2", 10);
    folderPanelGrid->addWidget(folderPanelOpenVpnEdit, 1, 0, 1, 1);
    folderPanelOpenVpnButton = iconButton(folderPanelWidget, "select_vpn_pushButton_2");
    folderPanelGrid->addWidget(folderPanelOpenVpnButton, 1, 1, 1, 1);

    folderPanelConfirmButton = new QPushButton(folderPanel);
    folderPanelConfirmButton->setObjectName(QStringLiteral("select_dir_pushButton"));
    folderPanelConfirmButton->setGeometry(QRect(245, 340, 121, 41));
    folderPanelConfirmButton->setFont(timesFont(11, QFont::Bold));
    folderPanelConfirmButton->setStyleSheet(
        QStringLiteral("background-color: rgb(5, 126, 255);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupLanguageButtons() {
    languageWidget = new QWidget(loginGroup);
    languageWidget->setObjectName(QStringLiteral("layoutWidget1"));
    languageWidget->setGeometry(QRect(50, 450, 281, 31));
    languageLayout = new QHBoxLayout(languageWidget);
    languageLayout->setObjectName(QStringLiteral("horizontalLayout"));
    languageLayout->setContentsMargins(0, 0, 0, 0);
    // Radio buttons exclude each other among siblings, so it is the shared parent languageWidget
    // that lets only one language be chosen. Moving one button to another parent would allow both
    // at once.
    chineseRadio = new QRadioButton(languageWidget);
    chineseRadio->setObjectName(QStringLiteral("china_radioButton"));
    QFont size10;
    size10.setPointSize(10);
    chineseRadio->setFont(size10);
    languageLayout->addWidget(chineseRadio);
    englishRadio = new QRadioButton(languageWidget);
    englishRadio->setObjectName(QStringLiteral("english_radioButton"));
    QFont size10Normal = size10;
    size10Normal.setBold(false);
    size10Normal.setWeight(QFont::Normal);
    englishRadio->setFont(size10Normal);
    languageLayout->addWidget(englishRadio);
}

void MainWindowUi::setupUserTab() {
    userTab = new QWidget();
    userTab->setObjectName(QStringLiteral("tab_2"));
    tabs->addTab(userTab, QString());

    setupDeviceList();
    setupSearchBar();
    setupDeviceCards();
    setupUserInfoLabel();
    setupSignoutConfirmFrame();
    setupConnectionFrame();
    setupToolbar();
}

void MainWindowUi::setupDeviceList() {
    deviceList = new QTableView(userTab);
    deviceList->setObjectName(QStringLiteral("tableWidget"));
    // Before the columns exist: the header sizes itself by the sheet in force when it is filled.
    setViewStyleSheet(deviceList, QStringLiteral("background-color: rgb(221, 221, 221);\n"
                                                 "selection-background-color: rgb(85, 170, 255);"));
    // The default width before the columns exist, so that no column is resized (and no deferred
    // re-layout of the hidden table is queued) to get it.
    deviceList->horizontalHeader()->setDefaultSectionSize(155);
    // setModel does not take ownership, so the view is made the model's parent and deletes it with
    // itself. The model must be set before the header data below, which is written through it.
    auto* listModel = new device_models::DeviceListModel(deviceList);
    deviceList->setModel(listModel);
    const QFont headerFont = timesFont(-1, QFont::Bold);
    for (int column = 0; column < device_models::DeviceListModel::kColumnCount; ++column)
        listModel->setHeaderData(column, Qt::Horizontal, headerFont, Qt::FontRole);
    listModel->setHeaderData(0, Qt::Horizontal, QBrush(QColor(0, 0, 0)), Qt::BackgroundRole);
    // Where the style paints that black, the title is written in white to stay readable; the native
    // Windows style keeps its own light section and the usual dark text.
    if (headerShowsSectionBrushes(deviceList->horizontalHeader()))
        listModel->setHeaderData(0, Qt::Horizontal, QBrush(QColor(255, 255, 255)), Qt::ForegroundRole);
    // Starts below the search row, which ends on the page at 50 + 10 + 23 = 83: the group's y,
    // then the button's y and height within the group.
    deviceList->setGeometry(QRect(10, 89, 1156, 671));
    deviceList->setFont(timesFont(10));
    deviceList->setFrameShape(QFrame::NoFrame);
    deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    deviceList->setAlternatingRowColors(true);
    deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Together with single selection, a click on any cell selects its whole row and nothing else,
    // so the selection stands for at most one device.
    deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
    deviceList->setIconSize(QSize(30, 30));
    deviceList->setTextElideMode(Qt::ElideRight);
    // Scrolling by whole rows would make the list jump by a full row height at each step.
    deviceList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    deviceList->setShowGrid(false);
    deviceList->setWordWrap(true);
    // Tab goes on to the next control and the arrows move between the cells: stepping through the
    // cells, Tab would leave a list of a thousand devices only after eight thousand presses.
    deviceList->setTabKeyNavigation(false);
    // The last column takes what the others leave of the table's width, so no empty strip remains
    // at the right when they are narrower than the table.
    deviceList->horizontalHeader()->setStretchLastSection(true);
    // Hiding the header only stops it being drawn. It still holds the row heights, so code that
    // changes them goes through it as usual.
    deviceList->verticalHeader()->setVisible(false);
}

void MainWindowUi::setupSearchBar() {
    userGroup = new QGroupBox(userTab);
    userGroup->setObjectName(QStringLiteral("groupBox_2"));
    // The controls below are placed relative to this group, not to the page: the search field's y
    // of 10 is 60 on the page.
    userGroup->setGeometry(QRect(0, 50, 1178, 740));
    userGroup->setStyleSheet(QStringLiteral("background-color: rgb(239, 239, 239);"));

    userMessageLabel = new QLabel(userGroup);
    userMessageLabel->setObjectName(QStringLiteral("errorlabel_2"));
    userMessageLabel->setGeometry(QRect(570, 0, 421, 21));
    userMessageLabel->setFont(timesFont(8));
    userMessageLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    searchEdit = new QLineEdit(userGroup);
    searchEdit->setObjectName(QStringLiteral("SearchlineEdit"));
    searchEdit->setGeometry(QRect(20, 10, 461, 21));
    searchEdit->setClearButtonEnabled(true);

    searchButton = new QPushButton(userGroup);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    searchButton->setGeometry(QRect(500, 10, 75, 23));
}

void MainWindowUi::setupDeviceCards() {
    deviceCards = new QTableView(userTab);
    deviceCards->setObjectName(QStringLiteral("view_tableWidget"));
    // Shares its place with the device list: both span x 10 to 1166 and end at y 760. The one
    // higher in the stacking order covers the other while both are visible, so switching views
    // means showing one and hiding the other.
    deviceCards->setGeometry(QRect(10, 70, 1156, 690));
    setViewStyleSheet(
        deviceCards,
        QStringLiteral("background-color: rgb(221, 221, 221);\nselection-color: rgb(0, 85, 255);\n"
                       "selection-background-color: rgb(0, 85, 255);"));
    deviceCards->setFrameShape(QFrame::NoFrame);
    deviceCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Unlike the list, this table keeps Qt's default selection by cell, so a click picks one card
    // and not all the cards in its row.
    deviceCards->setAlternatingRowColors(true);
    deviceCards->setIconSize(QSize(30, 30));
    deviceCards->setShowGrid(false);
    deviceCards->setTabKeyNavigation(false); // as the list's
    // The sheet is set before the model for the list's reason, and the model belongs to its view
    // in the same way.
    deviceCards->setModel(new device_models::DeviceCardModel(deviceCards));
    deviceCards->horizontalHeader()->setVisible(false);
    deviceCards->horizontalHeader()->setHighlightSections(false);
    deviceCards->verticalHeader()->setVisible(false);
    deviceCards->verticalHeader()->setHighlightSections(false);
}

void MainWindowUi::setupUserInfoLabel() {
    userInfoLabel = new QLabel(userTab);
    userInfoLabel->setObjectName(QStringLiteral("userinfolabel"));
    userInfoLabel->setGeometry(QRect(10, 10, 831, 31));
    userInfoLabel->setFont(timesFont(10, QFont::Normal));
    userInfoLabel->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(0, 170, 255);"));
    userInfoLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindowUi::setupSignoutConfirmFrame() {
    signOutPanel = new QFrame(userTab);
    signOutPanel->setObjectName(QStringLiteral("confirmframe"));
    // Opens just under the toolbar, which ends at y 46, and lies over the upper right corner of
    // the tables, down to 50 + 161 = 211. It depends on being raised above them.
    signOutPanel->setGeometry(QRect(830, 50, 341, 161));
    // The black also reaches the children, having no selector: the question label sets only its
    // white text and takes this background, while the two buttons replace it with their own red.
    signOutPanel->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    signOutPanel->setFrameShape(QFrame::StyledPanel);
    signOutPanel->setFrameShadow(QFrame::Raised);

    signOutQuestionLabel = new QLabel(signOutPanel);
    signOutQuestionLabel->setObjectName(QStringLiteral("confirmlabel"));
    signOutQuestionLabel->setGeometry(QRect(21, 16, 301, 61));
    signOutQuestionLabel->setFont(timesFont(12, QFont::Bold));
    signOutQuestionLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    signOutButtonRow = horizontalSplitter(signOutPanel, "splitter_3");
    signOutButtonRow->setGeometry(QRect(70, 100, 231, 41));
    // The splitter measures its first button as the second one arrives: both get their bold font
    // after that, so that it is loaded only when the hidden panel is first shown.
    signOutConfirmButton = new QPushButton(signOutButtonRow);
    signOutConfirmButton->setObjectName(QStringLiteral("confirmpushButton"));
    signOutCancelButton = new QPushButton(signOutButtonRow);
    signOutCancelButton->setObjectName(QStringLiteral("cancelpushButton"));
    signOutConfirmButton->setFont(timesFont(12, QFont::Bold));
    signOutConfirmButton->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(255, 0, 0);"));
    signOutCancelButton->setFont(timesFont(12, QFont::Bold));
    signOutCancelButton->setStyleSheet(
        QStringLiteral("background-color: rgb(255, 0, 0);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupConnectionFrame() {
    connectionPanel = new QFrame(userTab);
    connectionPanel->setObjectName(QStringLiteral("connect_frame"));
    // Spans x 10 to 1168 and y 70 to 770, enough to cover both tables, which end at 1166 and 760.
    // If a table grows, this panel must grow with it.
    connectionPanel->setGeometry(QRect(10, 70, 1158, 700));
    connectionPanel->setFrameShape(QFrame::StyledPanel);
    connectionPanel->setFrameShadow(QFrame::Raised);

    openVpnLogView = new QListWidget(connectionPanel);
    openVpnLogView->setObjectName(QStringLiteral("connect_listWidget"));
    // The folder rows above end at 43 + 61 = 104, and the log ends at 109 + 580 = 689 within the
    // panel's 700.
    openVpnLogView->setGeometry(QRect(10, 109, 1141, 580));
    openVpnLogView->setFont(timesFont());
    setViewStyleSheet(
        openVpnLogView,
        QStringLiteral(
            "background-color: rgb(217, 217, 217);\nalternate-background-color: rgb(187, 187, 187);\n"
            "selection-background-color: rgb(85, 170, 255);"));
    openVpnLogView->setFrameShape(QFrame::NoFrame);
    openVpnLogView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    openVpnLogView->setDragEnabled(false);
    openVpnLogView->setDragDropMode(QAbstractItemView::NoDragDrop);
    openVpnLogView->setDropIndicatorShown(false);
    openVpnLogView->setAlternatingRowColors(true);
    openVpnLogView->setSelectionMode(QAbstractItemView::NoSelection);
    // Log lines are never shortened with dots: a line wider than the view is reached by scrolling
    // sideways, pixel by pixel.
    openVpnLogView->setTextElideMode(Qt::ElideNone);
    openVpnLogView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    openVpnLogView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    openVpnLogView->setMovement(QListView::Static);
    openVpnLogView->setViewMode(QListView::ListMode);
    // Each entry's height is measured on its own, so entries of different heights are laid out
    // correctly, at the price of measuring more of them.
    openVpnLogView->setUniformItemSizes(false);

    connectProgressBar = new QProgressBar(connectionPanel);
    connectProgressBar->setObjectName(QStringLiteral("connect_progressBar"));
    connectProgressBar->setGeometry(QRect(300, 10, 841, 25));
    // The range is left at Qt's default of 0 to 100, so values set here are percentages, unlike
    // the busy bar of the login page.
    connectProgressBar->setValue(0);

    connectButtonRow = horizontalSplitter(connectionPanel, "splitter");
    connectButtonRow->setGeometry(QRect(10, 6, 271, 30));
    QFont kaiFont;
    kaiFont.setFamily(QStringLiteral("楷体"));
    kaiFont.setPointSize(12);
    kaiFont.setBold(true);
    kaiFont.setWeight(QFont::Bold);
    // As for the confirmation buttons: "楷体" is looked up only when the panel is first shown.
    connectButton = new QPushButton(connectButtonRow);
    connectButton->setObjectName(QStringLiteral("connect_pushButton"));
    disconnectButton = new QPushButton(connectButtonRow);
    disconnectButton->setObjectName(QStringLiteral("disconnect_pushButton"));
    connectButton->setFont(kaiFont);
    connectButton->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    disconnectButton->setFont(kaiFont);
    disconnectButton->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    folderRowsWidget = new QWidget(connectionPanel);
    folderRowsWidget->setObjectName(QStringLiteral("layoutWidget2"));
    folderRowsWidget->setGeometry(QRect(11, 43, 1131, 61));
    folderRowsGrid = new QGridLayout(folderRowsWidget);
    folderRowsGrid->setObjectName(QStringLiteral("gridLayout_3"));
    folderRowsGrid->setContentsMargins(0, 0, 0, 0);

    // The three folder rows are put together off the window and laid into the grid when complete:
    // a splitter that style sheets already reach passes its font on to no child created after, and
    // the folder buttons take theirs from the splitter.
    QWidget offWindow;
    // offWindow is destroyed when this method returns and deletes whatever children it still has.
    // Adding a row to folderRowsGrid moves it to folderRowsWidget, so each row must be added
    // before the end, or its member pointers would be left dangling.
    openVpnFolderRow = horizontalSplitter(&offWindow, "splitter_5");
    openVpnFolderRow->setFont(timesFont());
    openVpnFolderEdit = pathEdit(openVpnFolderRow, "openvpn_lineEdit", 9);
    openVpnFolderButton = iconButton(openVpnFolderRow, "select_vpn_pushButton");
    folderRowsGrid->addWidget(openVpnFolderRow, 0, 0, 1, 1);

    vncFolderRow = horizontalSplitter(&offWindow, "splitter_6");
    vncFolderRow->setFont(timesFont());
    vncFolderEdit = pathEdit(vncFolderRow, "vnc_lineEdit", 9);
    vncFolderButton = iconButton(vncFolderRow, "select_vnc_pushButton");
    folderRowsGrid->addWidget(vncFolderRow, 0, 1, 1, 1);

    managerToolFolderRow = horizontalSplitter(&offWindow, "splitter_4");
    managerToolFolderRow->setFont(timesFont());
    managerToolFolderEdit = pathEdit(managerToolFolderRow, "ornith_lineEdit", 9);
    managerToolFolderButton = iconButton(managerToolFolderRow, "selectdirpushButton");
    // The grid is two by two: OpenVPN and VNC share the first row, the manager tool stands below
    // OpenVPN, and the cell at row 1, column 1 stays free.
    folderRowsGrid->addWidget(managerToolFolderRow, 1, 0, 1, 1);
}

void MainWindowUi::setupToolbar() {
    toolbar = horizontalSplitter(userTab, "splitter_7");
    // Fits between its neighbours: the user line ends at x 841, and the group below starts at y
    // 50, while the toolbar ends at 10 + 36 = 46.
    toolbar->setGeometry(QRect(867, 10, 301, 36));
    toolbar->setFrameShape(QFrame::NoFrame);
    // The splitter places the buttons in the order they are created, so these calls fix their
    // order on the toolbar; a new button goes where its call stands.
    tunnelButton = iconButton(toolbar, "set_pushButton", false);
    refreshButton = iconButton(toolbar, "refresh_pushButton");
    cardsViewButton = iconButton(toolbar, "picturepushButton");
    listViewButton = iconButton(toolbar, "listpushButton");
    vncButton = iconButton(toolbar, "vnc_pushButton", false);
    signOutButton = iconButton(toolbar, "signoutButton");
    signOutButton->setFont(timesFont(10, QFont::Bold));
    signOutButton->setStyleSheet(QStringLiteral("background-color: rgb(239, 239, 239);"));
}

// raise() puts a widget above all its siblings, so among the children of one parent the last call
// ends on top. The first group of calls orders the children of loginGroup, the second those of
// userTab; the two do not affect each other.
void MainWindowUi::raiseInStackingOrder() {
    // Stacking, bottom to top: the path panel covers the form but leaves the language buttons
    // reachable; the connection panel lies above everything else on the user tab.
    languageWidget->raise();
    loginMessageLabel->raise();
    loginProgressBar->raise();
    loginButtonRow->raise();
    loginButton->raise();
    loginFormWidget->raise();
    folderPanel->raise();

    // Creation order alone would not do here: userGroup is made after deviceList and fills the
    // page from y 50 to 790 with its own background, so the list would be hidden behind it. Both
    // tables must be raised after the group.
    toolbar->raise();
    userGroup->raise();
    deviceList->raise();
    deviceCards->raise();
    userInfoLabel->raise();
    signOutPanel->raise();
    // While both panels are visible, this one also covers the sign-out question from y 70 down,
    // where they overlap.
    connectionPanel->raise();
}

// One chain serves both pages: Qt passes over widgets that are hidden or disabled when Tab is
// pressed, so the controls of the other page and of closed panels are skipped without being taken
// out. The array copies the member pointers, so the widgets must exist by now.
void MainWindowUi::setupFocusChain() {
    QWidget* const chain[] = {regionCombo,
                              groupCombo,
                              userCombo,
                              passwordEdit,
                              rememberPasswordCheck,
                              loginButton,
                              folderPanelConfirmButton,
                              tabs,
                              deviceList,
                              deviceCards,
                              cardsViewButton,
                              portalLinkButton,
                              othersButton,
                              signOutButton,
                              folderPanelManagerToolEdit,
                              folderPanelManagerToolButton,
                              folderPanelOpenVpnEdit,
                              folderPanelOpenVpnButton,
                              listViewButton,
                              chineseRadio,
                              englishRadio,
                              signOutConfirmButton,
                              signOutCancelButton,
                              openVpnLogView,
                              connectButton,
                              disconnectButton,
                              openVpnFolderEdit,
                              openVpnFolderButton,
                              vncFolderEdit,
                              vncFolderButton,
                              managerToolFolderEdit,
                              managerToolFolderButton,
                              tunnelButton,
                              refreshButton,
                              vncButton};
    // The tab widget passes its focus to its tab bar. While it has that proxy, Qt treats it as a
    // compound of everything on its pages and puts the bar at the end of the chain, so that Tab
    // from the bar would skip the rest of the login tab. Chained without the proxy, with the bar
    // right behind it, Tab goes from the bar to the next widget of the chain.
    QWidget* const bar = tabs->focusProxy();
    tabs->setFocusProxy(nullptr);
    // Each call moves the second widget right behind the first, so the pairs must be linked from
    // front to back. Linking B to C and then A to B would move B away and leave C behind at its
    // old place. The 35 entries give 34 calls.
    for (size_t i = 1; i < sizeof(chain) / sizeof(chain[0]); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    if (bar != nullptr) {
        // Runs after the loop, so the bar slips in between its neighbours: tabs, deviceList
        // becomes tabs, bar, deviceList. The proxy is restored last, because linking with it in
        // place would bring back the compound treatment; without it, focus given to the tab widget
        // would no longer reach the bar.
        QWidget::setTabOrder(tabs, bar);
        tabs->setFocusProxy(bar);
    }
}

} // namespace layout
