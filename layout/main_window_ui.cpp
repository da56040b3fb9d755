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

using namespace window_style;

// Every widget is created in its final place, each page inside the tab widget from the start, so
// that the window's and the tab widget's style sheets reach each widget once, when it is first
// polished. A page built apart and added at its end has both sheets propagated over its whole
// subtree, and every widget with a sheet of its own polished again: a seventh of all the work
// of starting up.
void MainWindowUi::setupUi(QMainWindow* mainWindow) {
    setupWindow(mainWindow);
    setupLoginTab();
    setupUserTab();

    mainWindow->setCentralWidget(centralwidget);

    raiseInStackingOrder();

    applyChineseTexts(mainWindow);

    tabWidget->setCurrentIndex(0);

    setupFocusChain();
}

void MainWindowUi::setupWindow(QMainWindow* mainWindow) {
    if (mainWindow->objectName().isEmpty())
        mainWindow->setObjectName(QStringLiteral("MainWindow"));
    mainWindow->resize(1178, 800);
    QSizePolicy fixedPolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixedPolicy.setHorizontalStretch(0);
    fixedPolicy.setVerticalStretch(0);
    mainWindow->setSizePolicy(fixedPolicy);
    mainWindow->setMinimumSize(QSize(1000, 620));
    mainWindow->setMaximumSize(QSize(1200, 810));
    mainWindow->setStyleSheet(QStringLiteral("border-color: rgb(0, 170, 255);"));

    centralwidget = new QWidget(mainWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));

    tabWidget = new QTabWidget(centralwidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setGeometry(QRect(0, 0, 1180, 800));
    tabWidget->setFont(timesFont());
    tabWidget->setStyleSheet(QString::fromLatin1(kTabGradient));
    tabWidget->setTabPosition(QTabWidget::South);
}

void MainWindowUi::setupLoginTab() {
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    tabWidget->addTab(tab, QString());

    groupBox = new QGroupBox(tab);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(QRect(390, 120, 401, 491));
    groupBox->setPalette(loginGroupPalette());
    groupBox->setFont(timesFont(10));
    groupBox->setStyleSheet(QStringLiteral("background-color: rgb(227, 227, 227);"));

    setupLoginButtons();
    setupLoginForm();
    setupFolderFrame();
    setupLanguageButtons();
}

void MainWindowUi::setupLoginButtons() {
    errorlabel = new QLabel(groupBox);
    errorlabel->setObjectName(QStringLiteral("errorlabel"));
    errorlabel->setGeometry(QRect(50, 380, 281, 31));
    errorlabel->setFont(timesFont(9, QFont::Bold));
    errorlabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    loginprogressBar = new QProgressBar(groupBox);
    loginprogressBar->setObjectName(QStringLiteral("loginprogressBar"));
    loginprogressBar->setGeometry(QRect(50, 310, 291, 21));
    loginprogressBar->setStyleSheet(QStringLiteral("background-color: rgb(228, 228, 228);"));
    loginprogressBar->setMaximum(0);
    loginprogressBar->setValue(0);
    loginprogressBar->setTextVisible(false);

    splitter_2 = horizontalSplitter(groupBox, "splitter_2");
    splitter_2->setGeometry(QRect(0, 410, 391, 40));
    // A widget created inside a splitter joins it, in order of creation; adding it again would only
    // have the splitter measure all its children once more.

    othersetpushButton = new QPushButton(splitter_2);
    othersetpushButton->setObjectName(QStringLiteral("othersetpushButton"));
    QFont othersFont = timesFont(10, QFont::Normal);
    othersFont.setUnderline(true);
    othersFont.setKerning(true);
    othersetpushButton->setFont(othersFont);
    othersetpushButton->setAutoDefault(false);
    othersetpushButton->setDefault(false);
    othersetpushButton->setFlat(true);

    urlpushButton = new QPushButton(splitter_2);
    urlpushButton->setObjectName(QStringLiteral("urlpushButton"));
    QFont urlFont = timesFont(10);
    urlFont.setUnderline(true);
    urlpushButton->setFont(urlFont);
    urlpushButton->setCursor(QCursor(Qt::PointingHandCursor));
    urlpushButton->setFlat(true);

    loginButton = new QPushButton(groupBox);
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setGeometry(QRect(50, 330, 291, 41));
    QFont loginFont = timesFont(11, QFont::Bold);
    loginFont.setUnderline(false);
    loginButton->setFont(loginFont);
    loginButton->setStyleSheet(
        QStringLiteral("background-color: rgb(5, 126, 255);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupLoginForm() {
    layoutWidget = new QWidget(groupBox);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(QRect(50, 40, 291, 271));
    verticalLayout = new QVBoxLayout(layoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(18);
    label_5 = new QLabel(layoutWidget);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setStyleSheet(
        QStringLiteral("color: rgb(0, 0, 127);\nfont: 75 italic 16pt \"Times New Roman\";"));
    verticalLayout_2->addWidget(label_5);
    verticalLayout->addLayout(verticalLayout_2);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    serverLocationComb = formCombo(layoutWidget, "serverLocationComb", false, QSize(16, 16), kComboSheet21);
    // Three regions by index; their texts come from the text tables.
    serverLocationComb->addItem(QString());
    serverLocationComb->addItem(QString());
    serverLocationComb->addItem(QString());
    gridLayout->addWidget(serverLocationComb, 0, 0, 1, 1);
    DomainCombox = formCombo(layoutWidget, "DomainCombox", true, QSize(16, 20), kComboSheet21);
    gridLayout->addWidget(DomainCombox, 1, 0, 1, 1);
    NameCombox = formCombo(layoutWidget, "NameCombox", true, QSize(16, 20), kComboSheet22);
    gridLayout->addWidget(NameCombox, 2, 0, 1, 1);
    passwordEdit = new QLineEdit(layoutWidget);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setMinimumSize(QSize(0, 21));
    passwordEdit->setFont(timesFont(9));
    passwordEdit->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    passwordEdit->setMaxLength(36);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setClearButtonEnabled(true);
    gridLayout->addWidget(passwordEdit, 4, 0, 1, 1);
    verticalLayout->addLayout(gridLayout);

    RememberPassW_CheckBox = new QCheckBox(layoutWidget);
    RememberPassW_CheckBox->setObjectName(QStringLiteral("RememberPassW_CheckBox"));
    verticalLayout->addWidget(RememberPassW_CheckBox);
}

void MainWindowUi::setupFolderFrame() {
    select_dir_frame = new QFrame(groupBox);
    select_dir_frame->setObjectName(QStringLiteral("select_dir_frame"));
    select_dir_frame->setGeometry(QRect(10, 10, 381, 401));
    select_dir_frame->setStyleSheet(QStringLiteral("background-color: rgb(204, 204, 204);"));
    select_dir_frame->setFrameShape(QFrame::Box);
    select_dir_frame->setFrameShadow(QFrame::Sunken);

    layoutWidget_2 = new QWidget(select_dir_frame);
    layoutWidget_2->setObjectName(QStringLiteral("layoutWidget_2"));
    layoutWidget_2->setGeometry(QRect(10, 40, 361, 141));
    gridLayout_2 = new QGridLayout(layoutWidget_2);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    ornith_lineEdit_2 = pathEdit(layoutWidget_2, "ornith_lineEdit_2", 10);
    gridLayout_2->addWidget(ornith_lineEdit_2, 0, 0, 1, 1);
    selectdirpushButton_2 = iconButton(layoutWidget_2, "selectdirpushButton_2");
    gridLayout_2->addWidget(selectdirpushButton_2, 0, 1, 1, 1);
    openvpn_lineEdit_2 = pathEdit(layoutWidget_2, "openvpn_lineEdit_2", 10);
    gridLayout_2->addWidget(openvpn_lineEdit_2, 1, 0, 1, 1);
    select_vpn_pushButton_2 = iconButton(layoutWidget_2, "select_vpn_pushButton_2");
    gridLayout_2->addWidget(select_vpn_pushButton_2, 1, 1, 1, 1);

    select_dir_pushButton = new QPushButton(select_dir_frame);
    select_dir_pushButton->setObjectName(QStringLiteral("select_dir_pushButton"));
    select_dir_pushButton->setGeometry(QRect(245, 340, 121, 41));
    select_dir_pushButton->setFont(timesFont(11, QFont::Bold));
    select_dir_pushButton->setStyleSheet(
        QStringLiteral("background-color: rgb(5, 126, 255);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupLanguageButtons() {
    layoutWidget1 = new QWidget(groupBox);
    layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
    layoutWidget1->setGeometry(QRect(50, 450, 281, 31));
    horizontalLayout = new QHBoxLayout(layoutWidget1);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    china_radioButton = new QRadioButton(layoutWidget1);
    china_radioButton->setObjectName(QStringLiteral("china_radioButton"));
    QFont size10;
    size10.setPointSize(10);
    china_radioButton->setFont(size10);
    horizontalLayout->addWidget(china_radioButton);
    english_radioButton = new QRadioButton(layoutWidget1);
    english_radioButton->setObjectName(QStringLiteral("english_radioButton"));
    QFont size10Normal = size10;
    size10Normal.setBold(false);
    size10Normal.setWeight(QFont::Normal);
    english_radioButton->setFont(size10Normal);
    horizontalLayout->addWidget(english_radioButton);
}

void MainWindowUi::setupUserTab() {
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tabWidget->addTab(tab_2, QString());

    setupDeviceList();
    setupSearchBar();
    setupDeviceCards();
    setupUserInfoLabel();
    setupSignoutConfirmFrame();
    setupConnectionFrame();
    setupToolbar();
}

void MainWindowUi::setupDeviceList() {
    tableWidget = new QTableView(tab_2);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Before the columns exist: the header sizes itself by the sheet in force when it is filled.
    setViewStyleSheet(tableWidget, QStringLiteral("background-color: rgb(221, 221, 221);\n"
                                                  "selection-background-color: rgb(85, 170, 255);"));
    // The default width before the columns exist, so that no column is resized (and no deferred
    // re-layout of the hidden table is queued) to get it.
    tableWidget->horizontalHeader()->setDefaultSectionSize(155);
    auto* deviceList = new devices::DeviceListModel(tableWidget);
    tableWidget->setModel(deviceList);
    const QFont headerFont = timesFont(-1, QFont::Bold);
    for (int column = 0; column < devices::DeviceListModel::kColumnCount; ++column)
        deviceList->setHeaderData(column, Qt::Horizontal, headerFont, Qt::FontRole);
    deviceList->setHeaderData(0, Qt::Horizontal, QBrush(QColor(0, 0, 0)), Qt::BackgroundRole);
    // Where the style paints that black, the title is written in white to stay readable; the native
    // Windows style keeps its own light section and the usual dark text.
    if (headerShowsSectionBrushes(tableWidget->horizontalHeader()))
        deviceList->setHeaderData(0, Qt::Horizontal, QBrush(QColor(255, 255, 255)), Qt::ForegroundRole);
    tableWidget->setGeometry(QRect(10, 89, 1156, 671));
    tableWidget->setFont(timesFont(10));
    tableWidget->setFrameShape(QFrame::NoFrame);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setIconSize(QSize(30, 30));
    tableWidget->setTextElideMode(Qt::ElideRight);
    tableWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableWidget->setShowGrid(false);
    tableWidget->setWordWrap(true);
    // Tab goes on to the next control and the arrows move between the cells: stepping through the
    // cells, Tab would leave a list of a thousand devices only after eight thousand presses.
    tableWidget->setTabKeyNavigation(false);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->setVisible(false);
}

void MainWindowUi::setupSearchBar() {
    groupBox_2 = new QGroupBox(tab_2);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setGeometry(QRect(0, 50, 1178, 740));
    groupBox_2->setStyleSheet(QStringLiteral("background-color: rgb(239, 239, 239);"));

    errorlabel_2 = new QLabel(groupBox_2);
    errorlabel_2->setObjectName(QStringLiteral("errorlabel_2"));
    errorlabel_2->setGeometry(QRect(570, 0, 421, 21));
    errorlabel_2->setFont(timesFont(8));
    errorlabel_2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    SearchlineEdit = new QLineEdit(groupBox_2);
    SearchlineEdit->setObjectName(QStringLiteral("SearchlineEdit"));
    SearchlineEdit->setGeometry(QRect(20, 10, 461, 21));
    SearchlineEdit->setClearButtonEnabled(true);

    SearchButton = new QPushButton(groupBox_2);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->setGeometry(QRect(500, 10, 75, 23));
}

void MainWindowUi::setupDeviceCards() {
    view_tableWidget = new QTableView(tab_2);
    view_tableWidget->setObjectName(QStringLiteral("view_tableWidget"));
    view_tableWidget->setGeometry(QRect(10, 70, 1156, 690));
    setViewStyleSheet(
        view_tableWidget,
        QStringLiteral("background-color: rgb(221, 221, 221);\nselection-color: rgb(0, 85, 255);\n"
                       "selection-background-color: rgb(0, 85, 255);"));
    view_tableWidget->setFrameShape(QFrame::NoFrame);
    view_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_tableWidget->setAlternatingRowColors(true);
    view_tableWidget->setIconSize(QSize(30, 30));
    view_tableWidget->setShowGrid(false);
    view_tableWidget->setTabKeyNavigation(false); // as the list's
    view_tableWidget->setModel(new devices::DeviceCardModel(view_tableWidget));
    view_tableWidget->horizontalHeader()->setVisible(false);
    view_tableWidget->horizontalHeader()->setHighlightSections(false);
    view_tableWidget->verticalHeader()->setVisible(false);
    view_tableWidget->verticalHeader()->setHighlightSections(false);
}

void MainWindowUi::setupUserInfoLabel() {
    userinfolabel = new QLabel(tab_2);
    userinfolabel->setObjectName(QStringLiteral("userinfolabel"));
    userinfolabel->setGeometry(QRect(10, 10, 831, 31));
    userinfolabel->setFont(timesFont(10, QFont::Normal));
    userinfolabel->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(0, 170, 255);"));
    userinfolabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindowUi::setupSignoutConfirmFrame() {
    confirmframe = new QFrame(tab_2);
    confirmframe->setObjectName(QStringLiteral("confirmframe"));
    confirmframe->setGeometry(QRect(830, 50, 341, 161));
    confirmframe->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    confirmframe->setFrameShape(QFrame::StyledPanel);
    confirmframe->setFrameShadow(QFrame::Raised);

    confirmlabel = new QLabel(confirmframe);
    confirmlabel->setObjectName(QStringLiteral("confirmlabel"));
    confirmlabel->setGeometry(QRect(21, 16, 301, 61));
    confirmlabel->setFont(timesFont(12, QFont::Bold));
    confirmlabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    splitter_3 = horizontalSplitter(confirmframe, "splitter_3");
    splitter_3->setGeometry(QRect(70, 100, 231, 41));
    // The splitter measures its first button as the second one arrives: both get their bold font
    // after that, so that it is loaded only when the hidden panel is first shown.
    confirmpushButton = new QPushButton(splitter_3);
    confirmpushButton->setObjectName(QStringLiteral("confirmpushButton"));
    cancelpushButton = new QPushButton(splitter_3);
    cancelpushButton->setObjectName(QStringLiteral("cancelpushButton"));
    confirmpushButton->setFont(timesFont(12, QFont::Bold));
    confirmpushButton->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(255, 0, 0);"));
    cancelpushButton->setFont(timesFont(12, QFont::Bold));
    cancelpushButton->setStyleSheet(
        QStringLiteral("background-color: rgb(255, 0, 0);\ncolor: rgb(255, 255, 255);"));
}

void MainWindowUi::setupConnectionFrame() {
    connect_frame = new QFrame(tab_2);
    connect_frame->setObjectName(QStringLiteral("connect_frame"));
    connect_frame->setGeometry(QRect(10, 70, 1158, 700));
    connect_frame->setFrameShape(QFrame::StyledPanel);
    connect_frame->setFrameShadow(QFrame::Raised);

    connect_listWidget = new QListWidget(connect_frame);
    connect_listWidget->setObjectName(QStringLiteral("connect_listWidget"));
    connect_listWidget->setGeometry(QRect(10, 109, 1141, 580));
    connect_listWidget->setFont(timesFont());
    setViewStyleSheet(
        connect_listWidget,
        QStringLiteral(
            "background-color: rgb(217, 217, 217);\nalternate-background-color: rgb(187, 187, 187);\n"
            "selection-background-color: rgb(85, 170, 255);"));
    connect_listWidget->setFrameShape(QFrame::NoFrame);
    connect_listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect_listWidget->setDragEnabled(false);
    connect_listWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    connect_listWidget->setDropIndicatorShown(false);
    connect_listWidget->setAlternatingRowColors(true);
    connect_listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    connect_listWidget->setTextElideMode(Qt::ElideNone);
    connect_listWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect_listWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect_listWidget->setMovement(QListView::Static);
    connect_listWidget->setViewMode(QListView::ListMode);
    connect_listWidget->setUniformItemSizes(false);

    connect_progressBar = new QProgressBar(connect_frame);
    connect_progressBar->setObjectName(QStringLiteral("connect_progressBar"));
    connect_progressBar->setGeometry(QRect(300, 10, 841, 25));
    connect_progressBar->setValue(0);

    splitter = horizontalSplitter(connect_frame, "splitter");
    splitter->setGeometry(QRect(10, 6, 271, 30));
    QFont kaiFont;
    kaiFont.setFamily(QStringLiteral("楷体"));
    kaiFont.setPointSize(12);
    kaiFont.setBold(true);
    kaiFont.setWeight(QFont::Bold);
    // As for the confirmation buttons: "楷体" is looked up only when the panel is first shown.
    connect_pushButton = new QPushButton(splitter);
    connect_pushButton->setObjectName(QStringLiteral("connect_pushButton"));
    disconnect_pushButton = new QPushButton(splitter);
    disconnect_pushButton->setObjectName(QStringLiteral("disconnect_pushButton"));
    connect_pushButton->setFont(kaiFont);
    connect_pushButton->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    disconnect_pushButton->setFont(kaiFont);
    disconnect_pushButton->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    layoutWidget2 = new QWidget(connect_frame);
    layoutWidget2->setObjectName(QStringLiteral("layoutWidget2"));
    layoutWidget2->setGeometry(QRect(11, 43, 1131, 61));
    gridLayout_3 = new QGridLayout(layoutWidget2);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    // The three folder rows are put together off the window and laid into the grid when complete:
    // a splitter that style sheets already reach passes its font on to no child created after, and
    // the folder buttons take theirs from the splitter.
    QWidget offWindow;
    splitter_5 = horizontalSplitter(&offWindow, "splitter_5");
    splitter_5->setFont(timesFont());
    openvpn_lineEdit = pathEdit(splitter_5, "openvpn_lineEdit", 9);
    select_vpn_pushButton = iconButton(splitter_5, "select_vpn_pushButton");
    gridLayout_3->addWidget(splitter_5, 0, 0, 1, 1);

    splitter_6 = horizontalSplitter(&offWindow, "splitter_6");
    splitter_6->setFont(timesFont());
    vnc_lineEdit = pathEdit(splitter_6, "vnc_lineEdit", 9);
    select_vnc_pushButton = iconButton(splitter_6, "select_vnc_pushButton");
    gridLayout_3->addWidget(splitter_6, 0, 1, 1, 1);

    splitter_4 = horizontalSplitter(&offWindow, "splitter_4");
    splitter_4->setFont(timesFont());
    ornith_lineEdit = pathEdit(splitter_4, "ornith_lineEdit", 9);
    selectdirpushButton = iconButton(splitter_4, "selectdirpushButton");
    gridLayout_3->addWidget(splitter_4, 1, 0, 1, 1);
}

void MainWindowUi::setupToolbar() {
    splitter_7 = horizontalSplitter(tab_2, "splitter_7");
    splitter_7->setGeometry(QRect(867, 10, 301, 36));
    splitter_7->setFrameShape(QFrame::NoFrame);
    set_pushButton = iconButton(splitter_7, "set_pushButton", false);
    refresh_pushButton = iconButton(splitter_7, "refresh_pushButton");
    picturepushButton = iconButton(splitter_7, "picturepushButton");
    listpushButton = iconButton(splitter_7, "listpushButton");
    vnc_pushButton = iconButton(splitter_7, "vnc_pushButton", false);
    signoutButton = iconButton(splitter_7, "signoutButton");
    signoutButton->setFont(timesFont(10, QFont::Bold));
    signoutButton->setStyleSheet(QStringLiteral("background-color: rgb(239, 239, 239);"));
}

void MainWindowUi::raiseInStackingOrder() {
    // Stacking, bottom to top: the path panel covers the form but leaves the language buttons
    // reachable; the connection panel lies above everything else on the user tab.
    layoutWidget1->raise();
    errorlabel->raise();
    loginprogressBar->raise();
    splitter_2->raise();
    loginButton->raise();
    layoutWidget->raise();
    select_dir_frame->raise();

    splitter_7->raise();
    groupBox_2->raise();
    tableWidget->raise();
    view_tableWidget->raise();
    userinfolabel->raise();
    confirmframe->raise();
    connect_frame->raise();
}

void MainWindowUi::setupFocusChain() {
    QWidget* const chain[] = {serverLocationComb,
                              DomainCombox,
                              NameCombox,
                              passwordEdit,
                              RememberPassW_CheckBox,
                              loginButton,
                              select_dir_pushButton,
                              tabWidget,
                              tableWidget,
                              view_tableWidget,
                              picturepushButton,
                              urlpushButton,
                              othersetpushButton,
                              signoutButton,
                              ornith_lineEdit_2,
                              selectdirpushButton_2,
                              openvpn_lineEdit_2,
                              select_vpn_pushButton_2,
                              listpushButton,
                              china_radioButton,
                              english_radioButton,
                              confirmpushButton,
                              cancelpushButton,
                              connect_listWidget,
                              connect_pushButton,
                              disconnect_pushButton,
                              openvpn_lineEdit,
                              select_vpn_pushButton,
                              vnc_lineEdit,
                              select_vnc_pushButton,
                              ornith_lineEdit,
                              selectdirpushButton,
                              set_pushButton,
                              refresh_pushButton,
                              vnc_pushButton};
    // The tab widget passes its focus to its tab bar. While it has that proxy, Qt treats it as a
    // compound of everything on its pages and puts the bar at the end of the chain, so that Tab
    // from the bar would skip the rest of the login tab. Chained without the proxy, with the bar
    // right behind it, Tab goes from the bar to the next widget of the chain.
    QWidget* const bar = tabWidget->focusProxy();
    tabWidget->setFocusProxy(nullptr);
    for (size_t i = 1; i < sizeof(chain) / sizeof(chain[0]); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    if (bar != nullptr) {
        QWidget::setTabOrder(tabWidget, bar);
        tabWidget->setFocusProxy(bar);
    }
}
