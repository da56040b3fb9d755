// Tool folders and the language preference: "path.json", its writer, the start-up load, the registry
// discovery and the five folder choosers.

#include "app_context.h"
#include "fake_platform.h"
#include "json_file.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "path_choosers.h"
#include "path_settings.h"
#include "settings_test_root.h"
#include "settings_wiring.h"
#include "tool_folders.h"
#include "window_assembly.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace settings;

namespace {

// Follows the tool folders and the language flag between the context, Parameter/path.json, the
// registry and the line edits of the window. init() gives each test function a new TestRoot, and
// tests that need the application build a Program on top of it, with a fake platform, a log, a
// context, an assembled window and a scripted folder dialog. They then save, load, look up the
// registry or click a button, and compare the bytes on disk, the context, the texts shown and the
// log. The root has to exist before the Program, which takes its log path from the current
// directory when it is constructed.
const QString kManager = ToolFolders::managerName();
const QString kViewer = ToolFolders::vncViewerName();
const QString kOpenVpn = ToolFolders::openVpnRelative();
// Key of the fake registry whose value is a command line; the suite folder is taken from the part
// before the program name.
const std::string kRegistryKey = "Ornith.Document\\shell\\open\\command";

struct DialogCall {
    QWidget* parent = nullptr;
    QString title;
    QString start;
};

struct Program {
    FakePlatform fake;
    AppLog log;
    AppContext ctx;
    layout::MainWindow window;
    layout::MainWindowUi ui;
    // What the next folder dialog answers, and what it was asked.
    QString dialogAnswer;
    // One entry for each dialog opened, so a test can also tell that a click opened exactly one.
    QList<DialogCall> dialogCalls;

    // The window is assembled first, because that step supplies the buttons the settings handlers
    // react to. The lambda stands in for the modal folder dialog and keeps a pointer to this
    // Program, which must therefore outlive the handlers and stay where it was built.
    Program() : log(QDir::current().filePath(QStringLiteral("PLR.log"))), ctx(fake, log) {
        assembleMainWindow(ctx, ui, window);
        connectSettingsHandlers(ctx, [this](QWidget* parent, const QString& title, const QString& start) {
            dialogCalls.append({parent, title, start});
            return dialogAnswer;
        });
    }
};

QByteArray pathFile() {
    return TestRoot::read(QStringLiteral("Parameter/path.json"));
}
QByteArray logText() {
    return TestRoot::read(QStringLiteral("PLR.log"));
}

QByteArray pathJson(const QString& ornith, const QString& vpn, const QString& vnc, bool chinese) {
    settings::json_file::Json settings = settings::json_file::Json::object();
    settings["Ornith Path"] = ornith.toStdString();
    settings["VPN Path"] = vpn.toStdString();
    settings["VNC Path"] = vnc.toStdString();
    settings["language"] = chinese;
    return settings::json_file::toOneLine(settings::json_file::Json::array({settings}));
}

// The default folder for a bundled tool as the loader is expected to store it. With the working
// directory C:/work, "vpn" gives C:\work\vpn on Windows; on Linux the slashes stay as they are.
QString nativeJoin(const QString& folder) {
    return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/') + folder);
}

} // namespace

class TestPathSettings : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestRoot> m_root;

private slots:
    void init() {
        // The old root is already gone at this point thanks to cleanup(). Without that reset, the
        // assignment would construct the new root before destroying the old one.
        m_root = std::make_unique<TestRoot>();
        QVERIFY(m_root->valid());
    }
    void cleanup() { m_root.reset(); }

    // ---- the writer ----------------------------------------------------------------------------

    void writerForm_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // Keys stay in input order, z before a, instead of being sorted. One space follows each
        // colon and comma, and none is put inside the brackets.
        QTest::newRow("separators and key order")
            << QByteArray("[{\"z\":1,\"a\":[true,false,null],\"m\":{}}]")
            << QByteArray("[{\"z\": 1, \"a\": [true, false, null], \"m\": {}}]");
        QTest::newRow("non-ASCII unescaped")
            << QByteArray("{\"\\u00e9\": \"中文 \\u4e2d\"}") << QByteArray("{\"é\": \"中文 中\"}");
        QTest::newRow("escapes") << QByteArray("[\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\\u007f\"]")
                                 << QByteArray("[\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\"]");
        // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. It would lose
        // digits if it passed through a double.
        QTest::newRow("numbers") << QByteArray("[-5, 0, 1.5, 18446744073709551615]")
                                 << QByteArray("[-5, 0, 1.5, 18446744073709551615]");
        QTest::newRow("empty containers") << QByteArray("[[], {}, \"\"]") << QByteArray("[[], {}, \"\"]");
    }

    void writerForm() {
        QFETCH(QByteArray, input);
        const auto document = settings::json_file::Json::parse(input.toStdString());
        QTEST(settings::json_file::toOneLine(document), "written");
        // Written atomically and read back the same.
        const QString file = m_root->path(QStringLiteral("Parameter/x.json"));
        QVERIFY(settings::json_file::writeFileAtomically(file, document));
        QTEST(TestRoot::read(file), "written");
        const auto read = settings::json_file::readFile(file);
        QVERIFY(read.ok);
        QVERIFY(read.document == document);
    }

    void pathJsonIsByteExact() {
        Program p;
        p.ctx.paths.managerToolFolder = QStringLiteral("C:\\Suite\\中文 \"x\"");
        p.ctx.paths.openVpnFolder = QStringLiteral("D:/Program Files/OpenVPN");
        p.ctx.paths.vncViewerFolder = QString();
        p.ctx.paths.chinese = false;
        QVERIFY(savePathSettings(p.ctx.paths, p.ctx.log));
        QCOMPARE(pathFile(), QByteArray("[{\"Ornith Path\": \"C:\\\\Suite\\\\中文 \\\"x\\\"\", "
                                        "\"VPN Path\": \"D:/Program Files/OpenVPN\", \"VNC Path\": \"\", "
                                        "\"language\": false}]"));
    }

    // The start-up saves the paths each time: a file that already holds the same bytes is left alone,
    // any difference replaces it.
    void unchangedFileIsNotRewritten() {
        Program p;
        QVERIFY(savePathSettings(p.ctx.paths, p.ctx.log));
        const QString file = m_root->path(QStringLiteral("Parameter/path.json"));
        const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        {
            QFile stamped(file);
            QVERIFY(stamped.open(QIODevice::ReadWrite));
            QVERIFY(stamped.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        QVERIFY(savePathSettings(p.ctx.paths, p.ctx.log));
        QCOMPARE(QFileInfo(file).lastModified().toUTC(), longAgo);

        p.ctx.paths.vncViewerFolder = QStringLiteral("E:/vnc");
        QVERIFY(savePathSettings(p.ctx.paths, p.ctx.log));
        QVERIFY(QFileInfo(file).lastModified().toUTC() != longAgo);
        QVERIFY(pathFile().contains("\"VNC Path\": \"E:/vnc\""));
    }

    // A write that fails part-way keeps the previous file and leaves the values in force.
    void failedWriteKeepsPreviousFile() {
        Program p;
        QVERIFY(savePathSettings(p.ctx.paths, p.ctx.log));
        const QByteArray before = pathFile();
        p.ctx.paths.managerToolFolder = QString(300, QLatin1Char('o'));
        bool written = true;
        {
            FileSizeLimit limit(200);
            QVERIFY(limit.active());
            written = savePathSettings(p.ctx.paths, p.ctx.log);
        }
        QVERIFY(!written);
        QCOMPARE(pathFile(), before);
        QCOMPARE(p.ctx.paths.managerToolFolder, QString(300, QLatin1Char('o')));
        QVERIFY(logText().endsWith(" - ERROR - write_path error\r\n"));
        QCOMPARE(QDir(m_root->path(QStringLiteral("Parameter"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("path.json")});
    }

    // ---- the start-up load ---------------------------------------------------------------------

    void firstStart_data() {
        QTest::addColumn<bool>("registryFindsSuite");
        QTest::addColumn<bool>("vpnInstalled");
        QTest::newRow("everything found") << true << true;
        QTest::newRow("no suite in the registry") << false << true;
        QTest::newRow("no OpenVPN beside the program") << true << false;
    }

    void firstStart() {
        QFETCH(bool, registryFindsSuite);
        QFETCH(bool, vpnInstalled);
        Program p;
        const QString suite = m_root->makeTool(QStringLiteral("Suite"), kManager);
        if (registryFindsSuite)
            p.fake.registry[kRegistryKey] = "\"" + suite.toStdString() + "/Brastel Ornith.exe\" \"%1\"";
        if (vpnInstalled)
            m_root->makeTool(QStringLiteral("vpn"), kOpenVpn);
        p.ctx.paths.chinese = true;

        QCOMPARE(loadPathSettingsIntoPanel(p.ctx), vpnInstalled);
        const QString ornith = registryFindsSuite ? suite : QString();
        QCOMPARE(pathFile(), pathJson(ornith, nativeJoin(QStringLiteral("vpn")),
                                      nativeJoin(QStringLiteral("vnc")), true));
        QCOMPARE(p.ui.managerToolFolderEdit->text(), vpnInstalled ? ornith : QString());
        QCOMPARE(p.ui.openVpnFolderEdit->text(),
                 vpnInstalled ? nativeJoin(QStringLiteral("vpn")) : QString());
        QCOMPARE(p.ui.vncFolderEdit->text(), vpnInstalled ? nativeJoin(QStringLiteral("vnc")) : QString());
        QCOMPARE(logText().contains("GetManagerPathFormWinReg"), !registryFindsSuite);
    }

    // Stored folders that no longer hold their tool are replaced, each on its own; the others stay.
    void storedFoldersRepaired_data() {
        QTest::addColumn<bool>("suiteValid");
        QTest::addColumn<bool>("viewerValid");
        QTest::addColumn<bool>("vpnValid");
        QTest::newRow("all valid") << true << true << true;
        QTest::newRow("suite gone") << false << true << true;
        QTest::newRow("viewer gone") << true << false << true;
        QTest::newRow("OpenVPN gone, none beside the program") << true << true << false;
    }

    void storedFoldersRepaired() {
        QFETCH(bool, suiteValid);
        QFETCH(bool, viewerValid);
        QFETCH(bool, vpnValid);
        Program p;
        const QString storedSuite = suiteValid ? m_root->makeTool(QStringLiteral("Old Suite"), kManager)
                                               : m_root->path(QStringLiteral("Old Suite"));
        const QString storedViewer = viewerValid ? m_root->makeTool(QStringLiteral("Viewer"), kViewer)
                                                 : m_root->path(QStringLiteral("Viewer"));
        const QString storedVpn = vpnValid ? m_root->makeTool(QStringLiteral("OpenVPN"), kOpenVpn)
                                           : m_root->path(QStringLiteral("OpenVPN"));
        const QString registrySuite = m_root->makeTool(QStringLiteral("New Suite"), kManager);
        p.fake.registry[kRegistryKey] = registrySuite.toStdString() + "/Brastel Ornith.exe %1";
        QVERIFY(TestRoot::write(QStringLiteral("Parameter/path.json"),
                                pathJson(storedSuite, storedVpn, storedViewer, false)));

        QCOMPARE(loadPathSettingsIntoPanel(p.ctx), vpnValid);
        QCOMPARE(p.ctx.paths.chinese, false);
        QCOMPARE(p.ctx.paths.managerToolFolder, suiteValid ? storedSuite : registrySuite);
        QCOMPARE(p.ctx.paths.vncViewerFolder, viewerValid ? storedViewer : nativeJoin(QStringLiteral("vnc")));
        QCOMPARE(p.ctx.paths.openVpnFolder, vpnValid ? storedVpn : nativeJoin(QStringLiteral("vpn")));
        QCOMPARE(pathFile(), pathJson(p.ctx.paths.managerToolFolder, p.ctx.paths.openVpnFolder,
                                      p.ctx.paths.vncViewerFolder, false));
        QCOMPARE(p.ui.openVpnFolderEdit->text(), vpnValid ? storedVpn : QString());
    }

    void missingLanguageMeansChinese() {
        Program p;
        p.ctx.paths.chinese = false;
        QVERIFY(TestRoot::write(QStringLiteral("Parameter/path.json"),
                                "[{\"Ornith Path\": \"\", \"VPN Path\": \"\", \"VNC Path\": \"\"}]"));
        loadPathSettingsIntoPanel(p.ctx);
        QVERIFY(p.ctx.paths.chinese);
        QVERIFY(pathFile().endsWith(", \"language\": true}]"));
    }

    // ornithAfter shows how far the reading got. The values are taken in the order suite, VPN,
    // VNC, language, and each goes into the context at once, so a failure at a later key leaves
    // the earlier ones changed.
    void unusablePathJson_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ornithAfter");
        const QString untouched = QStringLiteral("untouched");
        // An empty file is an error, unlike a missing one, which counts as a first start.
        QTest::newRow("empty") << QByteArray() << untouched;
        QTest::newRow("not JSON") << QByteArray("[{\"Ornith Path\": ") << untouched;
        QTest::newRow("not an array")
            << QByteArray("{\"Ornith Path\": \"a\", \"VPN Path\": \"b\", \"VNC Path\": \"c\"}") << untouched;
        QTest::newRow("empty array") << QByteArray("[]") << untouched;
        QTest::newRow("element not an object") << QByteArray("[\"a\"]") << untouched;
        // The suite is read first and kept; the missing VPN key then ends the load.
        QTest::newRow("path key missing")
            << QByteArray("[{\"Ornith Path\": \"from file\", \"VNC Path\": \"c\"}]")
            << QStringLiteral("from file");
        // The very first value has the wrong type, so nothing is taken over and the old folder
        // stays.
        QTest::newRow("path not a text")
            << QByteArray("[{\"Ornith Path\": 5, \"VPN Path\": \"b\", \"VNC Path\": \"c\"}]") << untouched;
        // A missing language has a default, but one of the wrong type is an error. The three paths
        // have been read by then, hence "a".
        QTest::newRow("language not a boolean")
            << QByteArray("[{\"Ornith Path\": \"a\", \"VPN Path\": \"b\", \"VNC Path\": \"c\", \"language\": "
                          "\"en\"}]")
            << QStringLiteral("a");
    }

    // Logged without the reason, nothing saved, no field filled; values read before the failure stay.
    void unusablePathJson() {
        QFETCH(QByteArray, content);
        Program p;
        m_root->makeTool(QStringLiteral("vpn"), kOpenVpn);
        p.ctx.paths.managerToolFolder = QStringLiteral("untouched");
        p.ctx.paths.chinese = false;
        QVERIFY(TestRoot::write(QStringLiteral("Parameter/path.json"), content));
        QVERIFY(!loadPathSettingsIntoPanel(p.ctx));
        QCOMPARE(pathFile(), content);
        QTEST(p.ctx.paths.managerToolFolder, "ornithAfter");
        QCOMPARE(p.ctx.paths.chinese, false);
        QCOMPARE(p.ui.openVpnFolderEdit->text(), QString());
        const QByteArray log = logText();
        QCOMPARE(log.count("\r\n"), 1);
        QVERIFY(log.endsWith(" - ERROR - get path.json error\r\n"));
    }

    void pathJsonFolderInsteadOfFile() {
        Program p;
        QVERIFY(QDir().mkpath(QStringLiteral("Parameter/path.json")));
        QVERIFY(!loadPathSettingsIntoPanel(p.ctx));
        QVERIFY(logText().endsWith(" - ERROR - get path.json error\r\n"));
    }

    // ---- registry discovery --------------------------------------------------------------------

    void registryDiscovery_data() {
        QTest::addColumn<QString>("value"); // %1 stands for the suite folder
        QTest::addColumn<bool>("suiteHoldsTool");
        QTest::addColumn<bool>("found");
        QTest::newRow("quoted command line") << "\"%1/Brastel Ornith.exe\" \"%2\"" << true << true;
        QTest::newRow("unquoted command line") << "%1/Brastel Ornith.exe %2" << true << true;
        QTest::newRow("no program name: the whole value") << "%1" << true << true;
        // A well-formed value is not enough: the folder it names must hold the manager tool.
        QTest::newRow("folder without the manager tool")
            << "\"%1/Brastel Ornith.exe\" \"%2\"" << false << false;
        // Nothing stands before the program name, so no folder is left, even though a valid suite
        // lies on the disk.
        QTest::newRow("program name first") << "Brastel Ornith.exe" << true << false;
    }

    void registryDiscovery() {
        QFETCH(QString, value);
        QFETCH(bool, suiteHoldsTool);
        QFETCH(bool, found);
        Program p;
        // The folder is itself called Brastel, so a lookup that cut the value at that word alone
        // would lose part of the path.
        const QString suite = suiteHoldsTool ? m_root->makeTool(QStringLiteral("Brastel"), kManager)
                                             : m_root->path(QStringLiteral("Brastel"));
        // This form of arg() replaces both markers in a single pass, so the inserted "%1" stays as
        // text. "%1/Brastel Ornith.exe %2" becomes the suite path, then /Brastel Ornith.exe %1, as
        // a file association would hold it.
        p.fake.registry[kRegistryKey] = value.arg(suite, QStringLiteral("%1")).toStdString();
        QCOMPARE(ToolFolders::managerToolFolderFromRegistry(p.fake, p.log), found ? suite : QString());
        // A value that leads to no suite is not logged; only a failed registry read is, as
        // registryKeyMissing() shows.
        QVERIFY(logText().isEmpty());
    }

    void registryKeyMissing() {
        Program p;
        QCOMPARE(ToolFolders::managerToolFolderFromRegistry(p.fake, p.log), QString());
        QVERIFY(logText().endsWith(
            " - ERROR - GetManagerPathFormWinReg: The system cannot find the file specified. \r\n"));
    }

    void checksNeedAFolder() {
        // An empty folder names no folder, even when the tool lies in the working directory.
        QVERIFY(TestRoot::write(kManager, QByteArray()));
        QVERIFY(!ToolFolders::holdsManagerTool(QString()));
        QVERIFY(ToolFolders::holdsManagerTool(QDir::currentPath()));
        // Each check looks for its own tool, so the manager's file does not make this an OpenVPN
        // folder.
        QVERIFY(!ToolFolders::holdsOpenVpnClient(QDir::currentPath()));
    }

    // ---- the folder choosers -------------------------------------------------------------------

    void choosers_data() {
        // Makes six rows for each of the five buttons: cancelled and tool missing in both
        // languages, a folder that does not exist in English, and a good choice in Chinese.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("answer"); // cancel, nofolder, notool, ok
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown"); // the message, or empty for the chosen folder

        struct Row {
            const char* button;
            const char* titleZh;
            const char* titleEn;
            const char* badZh;
            const char* badEn;
            const char* missingZh;
            const char* missingEn;
        };
        // The texts are compared exactly, so the small differences between buttons are part of the
        // expectation, including the trailing space in one "Choose Folder " and the other verb in
        // the first missing-tool message.
        const Row rows[] = {
            {"selectdirpushButton", "选择文件夹", "Choose Folder", "Ornith 路径错误",
             "Ornith Root Path Error", "请设置 Ornith 路径", "Please Select Ornith Root Path"},
            {"selectdirpushButton_2", "选择文件夹", "Choose Folder", "Ornith 路径错误",
             "Ornith Root Path Error", "请选择 Ornith 路径", "Please Select Ornith Root Path"},
            {"select_vpn_pushButton", "选择文件夹", "Choose Folder ", "VPN 路径错误", "VPN Root Path Error",
             "请选择 VPN 路径", "Please Select VPN Root Path"},
            {"select_vpn_pushButton_2", "选择文件夹", "Choose Folder", "VPN 路径错误", "VPN Root Path Error",
             "请选择 VPN 路径", "Please Select VPN Root Path"},
            {"select_vnc_pushButton", "选择文件夹", "Select path", "VNC 路径错误", "VNC Root Path Error",
             "选择 VNC 路径", "Please Select VNC Root Path"},
        };
        for (const Row& r : rows) {
            const QString button = QString::fromLatin1(r.button);
            for (const bool zh : {true, false}) {
                const QString title = QString::fromUtf8(zh ? r.titleZh : r.titleEn);
                const char* lang = zh ? "zh" : "en";
                // Cancelling shows the same path error as a folder that does not exist.
                QTest::addRow("%s %s cancelled", r.button, lang)
                    << button << zh << "cancel" << title << QString::fromUtf8(zh ? r.badZh : r.badEn);
                QTest::addRow("%s %s tool missing", r.button, lang)
                    << button << zh << "notool" << title << QString::fromUtf8(zh ? r.missingZh : r.missingEn);
            }
            QTest::addRow("%s no such folder", r.button)
                << button << false << "nofolder" << QString::fromUtf8(r.titleEn)
                << QString::fromUtf8(r.badEn);
            QTest::addRow("%s chosen", r.button)
                << button << true << "ok" << QString::fromUtf8(r.titleZh) << QString();
        }
    }

    void choosers() {
        QFETCH(QString, button);
        QFETCH(bool, chinese);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        Program p;
        p.ctx.paths.chinese = chinese;
        p.ctx.paths.managerToolFolder = QStringLiteral("old suite");
        p.ctx.paths.openVpnFolder = QStringLiteral("old vpn");
        p.ctx.paths.vncViewerFolder = QStringLiteral("old vnc");

        const bool ornith = button.startsWith(QLatin1String("selectdir"));
        const bool vpn = button.startsWith(QLatin1String("select_vpn"));
        const QString tool = ornith ? kManager : vpn ? kOpenVpn : kViewer;
        QString* target = ornith ? &p.ctx.paths.managerToolFolder
                          : vpn  ? &p.ctx.paths.openVpnFolder
                                 : &p.ctx.paths.vncViewerFolder;
        const QString before = *target;
        const QString chosenFolder = m_root->path(QStringLiteral("Chosen Tool"));
        if (answer == QLatin1String("ok"))
            m_root->makeTool(QStringLiteral("Chosen Tool"), tool);
        else if (answer == QLatin1String("notool"))
            m_root->makeTool(QStringLiteral("Chosen Tool"), QStringLiteral("other.txt"));
        p.dialogAnswer = answer == QLatin1String("cancel") ? QString() : chosenFolder;

        auto* pushButton = p.window.findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        pushButton->click();

        QCOMPARE(p.dialogCalls.size(), 1);
        QTEST(p.dialogCalls.front().title, "title");
        QCOMPARE(p.dialogCalls.front().start, QStringLiteral("C:/"));
        QCOMPARE(p.dialogCalls.front().parent, p.ui.centralWidget);

        const QString lineEditName = ornith ? QStringLiteral("ornith_lineEdit")
                                     : vpn  ? QStringLiteral("openvpn_lineEdit")
                                            : QStringLiteral("vnc_lineEdit");
        const bool panel2 = button.endsWith(QLatin1String("_2"));
        auto* lineEdit =
            p.window.findChild<QLineEdit*>(panel2 ? lineEditName + QStringLiteral("_2") : lineEditName);
        QVERIFY(lineEdit);
        if (shown.isEmpty()) {
            QCOMPARE(*target, chosenFolder);
            QCOMPARE(lineEdit->text(), chosenFolder);
            QCOMPARE(pathFile(), pathJson(p.ctx.paths.managerToolFolder, p.ctx.paths.openVpnFolder,
                                          p.ctx.paths.vncViewerFolder, true));
        } else {
            QCOMPARE(lineEdit->text(), shown);
            QCOMPARE(*target, before);
            QVERIFY(!QFileInfo::exists(QStringLiteral("Parameter/path.json")));
        }
        QVERIFY(logText().isEmpty());
    }
};

// The tests build real widgets, which need the full application object that this macro creates.
QTEST_MAIN(TestPathSettings)
#include "test_path_settings.moc"
