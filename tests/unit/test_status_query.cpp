// The status query without a window: the reply turned into device records, and the query's
// messages, log lines and results over a scripted connection.

#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "status_query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace service::status_query;

using Records = QList<QStringList>;
// QTest::addColumn and QFETCH handle column values by meta-type, so the type of the expected
// records is declared to that system here.
Q_DECLARE_METATYPE(Records)

namespace {

// Records every call of the query into one trace, so that the order is checked too.
class RecordingView final : public StatusQueryView {
public:
    // The trace is held by reference and shared with the channel and the connector, so one list
    // shows the order across all three. It must outlive them.
    explicit RecordingView(QStringList& trace) : m_trace(trace) {}
    bool redrawFails = false;

    void setUserLabel(const QString& text) override { m_trace << QStringLiteral("label:") + text; }
    // pick() with false reduces the pair to one text, and the expected traces hold its English
    // wording.
    void showMessage(const MessagePair& message) override {
        m_trace << QStringLiteral("message:") + pick(message, false);
    }
    void prepareForReply() override { m_trace << QStringLiteral("prepare"); }
    void redraw() override {
        m_trace << QStringLiteral("redraw");
        // The entry is already in the trace at this point, so a failing redraw still shows as
        // called. The exception's text comes back in the expected log line "WARNING - send_request
        // no view", so the two must change together.
        if (redrawFails)
            throw std::runtime_error("no view");
    }

private:
    QStringList& m_trace;
};

// A connection with its whole reply fixed beforehand. An empty reply stands for a server that
// answered nothing.
class ScriptedChannel final : public StatusChannel {
public:
    explicit ScriptedChannel(QStringList& trace) : m_trace(trace) {}
    bool sendFails = false;
    QString reply;
    // Filled by a successful send alone. It stays empty if sending fails or is never reached, so
    // query() looks at it only in the other rows.
    QByteArray sent;

    // The attempt is traced before the failure check, so a failed send is visible too. Its error
    // text is expected in the log directly after "send_request error", with no blank between them.
    bool send(const QByteArray& request, QString* error) override {
        m_trace << QStringLiteral("send");
        if (sendFails) {
            *error = QStringLiteral("broken pipe");
            return false;
        }
        sent = request;
        return true;
    }
    QString readReply() override {
        m_trace << QStringLiteral("recvall");
        return reply;
    }

private:
    QStringList& m_trace;
};

// Lends out the one channel that the test owns. Nothing is created or deleted here, so the channel
// can still be read after the query has closed it.
class ScriptedConnector final : public StatusConnector {
public:
    ScriptedConnector(QStringList& trace, ScriptedChannel& channel, const ServiceEndpoint& service)
        : m_trace(trace), m_channel(channel), m_service(service) {}
    bool openFails = false;

    // The traced address comes from the endpoint given to the constructor. On failure the caller
    // gets a null pointer and the reason in `error`, and has no channel to close.
    StatusChannel* open(QString* error) override {
        m_trace << QStringLiteral("open:") + m_service.address;
        if (openFails) {
            *error = QStringLiteral("Connection refused");
            return nullptr;
        }
        return &m_channel;
    }
    void close(StatusChannel* channel) override {
        // A failed QCOMPARE returns from this function, so closing a wrong pointer also leaves
        // "close" out of the trace.
        QCOMPARE(channel, &m_channel);
        m_trace << QStringLiteral("close");
    }

private:
    QStringList& m_trace;
    ScriptedChannel& m_channel;
    const ServiceEndpoint& m_service;
};

// Fields are read as UTF-8, which lets the tables use Chinese names. An empty literal becomes an
// empty field and is not skipped.
QStringList rec(std::initializer_list<const char*> fields) {
    QStringList record;
    for (const char* field : fields)
        record << QString::fromUtf8(field);
    return record;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so no row sees the folder, log or device
// records of another.
class TestStatusQuery final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<AppContext> m_ctx;

    // Returns an empty list when the log cannot be opened, the same result as for a log without
    // lines.
    QStringList logLines() const {
        QFile file(m_log->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // The CR LF after the last line yields an empty piece, which is skipped. Cutting at the
        // first " - " turns "time - ERROR - current_time error" into "ERROR - current_time error";
        // later separators belong to the message and stay.
        for (const QString& line : QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"))) {
            if (!line.isEmpty())
                lines << line.section(QStringLiteral(" - "), 1); // without the time
        }
        return lines;
    }

private slots:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        // Relative paths now resolve inside this row's temporary folder. If this fails, the row's
        // test function is not run.
        QVERIFY(QDir::setCurrent(m_root->path()));
        m_platform = std::make_unique<FakePlatform>();
        m_log = std::make_unique<AppLog>(m_root->filePath(QStringLiteral("PLR.log")));
        m_ctx = std::make_unique<AppContext>(*m_platform, *m_log);
        for (int i = 0; i < DeploymentSettings::kRegionCount; ++i)
            m_ctx->deployment.regions[size_t(i)].serviceAddress = QStringLiteral("127.0.0.%1").arg(20 + i);
    }
    void cleanup() {
        // The process leaves the folder first, because Windows does not delete a directory that is
        // some process's current one.
        QDir::setCurrent(QDir::tempPath());
        // The reverse of init(): the context was built on the log and the platform, and the log's
        // file lies in the folder, which is deleted last.
        m_ctx.reset();
        m_log.reset();
        m_platform.reset();
        m_root.reset();
    }

    void parsesReplyLines_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Records>("records");
        // A "-" inside a name splits it as well, so "HMI-A" becomes two fields and the record has
        // six. The final line feed adds no record.
        QTest::newRow("two devices") << QStringLiteral(
                                            "HMI-A-10.8.0.5-1-line 3-XA^100\nHMI-B-10.8.0.6-0-hall-Y20\n")
                                     << Records{rec({"HMI", "A", "10.8.0.5", "1", "line 3", "XA^100"}),
                                                rec({"HMI", "B", "10.8.0.6", "0", "hall", "Y20"})};
        QTest::newRow("five fields, model with ^")
            << QStringLiteral("press 1-10.8.0.5-1-line 3-XA^100")
            << Records{rec({"press 1", "10.8.0.5", "1", "line 3", "XA^100"})};
        QTest::newRow("extra - moves the fields up")
            << QStringLiteral("press-1-10.8.0.5-1-line-XA")
            << Records{rec({"press", "1", "10.8.0.5", "1", "line", "XA"})};
        // Missing fields are not padded: three parts give a list of three, so a reader of the
        // records must check the size before indexing.
        QTest::newRow("fewer fields still a record")
            << QStringLiteral("press 1-10.8.0.5-1") << Records{rec({"press 1", "10.8.0.5", "1"})};
        QTest::newRow("CR LF keeps the CR in the last field")
            << QStringLiteral("a-10.8.0.5-1-r-XB1\r\nb-10.8.0.6-2-s-XC2\r\n")
            << Records{rec({"a", "10.8.0.5", "1", "r", "XB1\r"}), rec({"b", "10.8.0.6", "2", "s", "XC2\r"})};
        // The line holding just a CR is not empty, but it has no "-" and is dropped for that
        // reason.
        QTest::newRow("empty lines and lines without - give nothing")
            << QStringLiteral("\n\nno dash here\n\r\na-10.8.0.5-0-r-X1\n\n")
            << Records{rec({"a", "10.8.0.5", "0", "r", "X1"})};
        // Two dashes in a row give an empty field that keeps its place, so "r" and "X1" stay at
        // indexes 3 and 4.
        QTest::newRow("unknown status code kept as sent")
            << QStringLiteral("a-10.8.0.5-7-r-X1\nb-10.8.0.6--r-X1")
            << Records{rec({"a", "10.8.0.5", "7", "r", "X1"}), rec({"b", "10.8.0.6", "", "r", "X1"})};
        QTest::newRow("blanks not trimmed") << QStringLiteral(" a - 10.8.0.5 -1- r -X1 ")
                                            << Records{rec({" a ", " 10.8.0.5 ", "1", " r ", "X1 "})};
        // The dash alone decides that a line is a record, even when both sides of it are empty.
        QTest::newRow("a lone dash") << QStringLiteral("-") << Records{rec({"", ""})};
        QTest::newRow("non-ASCII names") << QStringLiteral("一号机-10.8.0.5-1-车间-XD^7")
                                         << Records{rec({"一号机", "10.8.0.5", "1", "车间", "XD^7"})};
        // No text gives no records, not one record with an empty field.
        QTest::newRow("empty reply") << QString() << Records{};
    }
    void parsesReplyLines() {
        QFETCH(QString, reply);
        QFETCH(Records, records);
        QCOMPARE(parseStatusReply(reply), records);
    }

    // Pins the exact spacing: one backslash between the first two parts and two blanks before
    // "Login Time:". The label in query_data() follows the same form.
    void userLabel() {
        QCOMPARE(userLabelText(QStringLiteral("plant"), QStringLiteral("ann@example.com"),
                               QStringLiteral("2026-12-14 05:44:35")),
                 QStringLiteral("plant\\ann@example.com  Login Time:2026-12-14 05:44:35"));
    }

    // The whole query over a scripted connection: what is shown, logged and returned, and in
    // which order things happen.
    void query_data() {
        QTest::addColumn<bool>("atLogin");
        QTest::addColumn<bool>("openFails");
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("redrawFails");
        QTest::addColumn<bool>("result");
        // The number of records left afterwards tells how far the query got: 3 means the old ones
        // were untouched, 0 that they were emptied and not replaced, 2 that the reply was stored.
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("trace");
        QTest::addColumn<QStringList>("log");

        const QString reply = QStringLiteral("a-10.8.0.5-1-r-XA1\nb-10.8.0.6-0-s-Y2\n");
        const QString label = QStringLiteral("label:g\\u  Login Time:2026-12-14 05:44:35");
        // The label is set before the connection is opened, and the view is prepared after opening
        // but before the request goes out.
        QTest::newRow("login succeeds") << true << false << false << reply << false << true << 2
                                        << QStringList{label,
                                                       QStringLiteral("open:127.0.0.21"),
                                                       QStringLiteral("prepare"),
                                                       QStringLiteral("send"),
                                                       QStringLiteral("recvall"),
                                                       QStringLiteral("redraw"),
                                                       QStringLiteral("close")}
                                        << QStringList{};
        QTest::newRow("refresh succeeds, no label") << false << false << false << reply << false << true << 2
                                                    << QStringList{QStringLiteral("open:127.0.0.21"),
                                                                   QStringLiteral("prepare"),
                                                                   QStringLiteral("send"),
                                                                   QStringLiteral("recvall"),
                                                                   QStringLiteral("redraw"),
                                                                   QStringLiteral("close")}
                                                    << QStringList{};
        // Without a channel there is nothing to prepare or close, and the three earlier records
        // survive. The label is already set by then.
        QTest::newRow("connection cannot be opened")
            << true << true << false << reply << false << false << 3
            << QStringList{label, QStringLiteral("open:127.0.0.21"),
                           QStringLiteral("message:Socket Connect Error!")}
            << QStringList{QStringLiteral("ERROR - get_message:Connection refused")};
        // An empty reply makes the query fail silently: no message, no log line and no redraw, but
        // the channel is closed and the old records are gone.
        QTest::newRow("no reply") << false << false << false << QString() << false << false << 0
                                  << QStringList{QStringLiteral("open:127.0.0.21"), QStringLiteral("prepare"),
                                                 QStringLiteral("send"), QStringLiteral("recvall"),
                                                 QStringLiteral("close")}
                                  << QStringList{};
        QTest::newRow("user gone at login")
            << true << false << false << QStringLiteral("user does not exist\n") << false << false << 0
            << QStringList{label,
                           QStringLiteral("open:127.0.0.21"),
                           QStringLiteral("prepare"),
                           QStringLiteral("send"),
                           QStringLiteral("recvall"),
                           QStringLiteral("message:User information has been changed, please login again!"),
                           QStringLiteral("close")}
            << QStringList{};
        // The sentence is recognised on a later line too, and "x-y", which would parse as a record
        // by itself, is not kept. The log line is expected here but not in the login row above.
        QTest::newRow("user gone at a refresh")
            << false << false << false << QStringLiteral("x-y\nuser does not exist") << false << false << 0
            << QStringList{QStringLiteral("open:127.0.0.21"),
                           QStringLiteral("prepare"),
                           QStringLiteral("send"),
                           QStringLiteral("recvall"),
                           QStringLiteral("message:User information has been changed, please login again!"),
                           QStringLiteral("close")}
            << QStringList{QStringLiteral("ERROR - current_time error")};
        // A request that never left is a failed query, not an account without devices.
        QTest::newRow("send fails") << false << false << true << reply << false << false << 0
                                    << QStringList{QStringLiteral("open:127.0.0.21"),
                                                   QStringLiteral("prepare"), QStringLiteral("send"),
                                                   QStringLiteral("message:Get Device State Error!"),
                                                   QStringLiteral("close")}
                                    << QStringList{QStringLiteral("ERROR - send_request errorbroken pipe"),
                                                   QStringLiteral("ERROR - Get Device State Error!")};
        // The records are stored before the redraw, so both remain although the query returns
        // false. The channel is closed even after the exception.
        QTest::newRow("redraw fails") << false << false << false << reply << true << false << 2
                                      << QStringList{QStringLiteral("open:127.0.0.21"),
                                                     QStringLiteral("prepare"),
                                                     QStringLiteral("send"),
                                                     QStringLiteral("recvall"),
                                                     QStringLiteral("redraw"),
                                                     QStringLiteral("message:Receive Data Error!"),
                                                     QStringLiteral("close")}
                                      << QStringList{QStringLiteral("ERROR - Receive Data Error!"),
                                                     QStringLiteral("WARNING - send_request no view")};
    }
    void query() {
        QFETCH(bool, atLogin);
        QFETCH(bool, openFails);
        QFETCH(bool, sendFails);
        QFETCH(QString, reply);
        QFETCH(bool, redrawFails);
        QFETCH(bool, result);
        QFETCH(int, records);
        QFETCH(QStringList, trace);
        QFETCH(QStringList, log);

        // Records of an earlier query: emptied as soon as the query runs on an open connection.
        m_ctx->devices.records = {rec({"old", "10.8.0.1", "1", "r", "X"}),
                                  rec({"old", "10.8.0.2", "1", "r", "X"}),
                                  rec({"old", "10.8.0.3", "1", "r", "X"})};
        // Declared before the view, channel and connector, since all three keep a reference to it.
        QStringList actual;
        RecordingView view(actual);
        view.redrawFails = redrawFails;
        ScriptedChannel channel(actual);
        channel.sendFails = sendFails;
        channel.reply = reply;
        // This address must match the "open:" entries of the table and the request line checked
        // below.
        const ServiceEndpoint service{QStringLiteral("127.0.0.21"), m_ctx->deployment, m_root->path(),
                                      std::chrono::milliseconds(5000)};
        ScriptedConnector connector(actual, channel, service);
        connector.openFails = openFails;

        // A login time marks a query at login. Without one the query is a refresh, which sets no
        // label.
        const std::optional<QString> loginTime =
            atLogin ? std::optional<QString>(QStringLiteral("2026-12-14 05:44:35")) : std::nullopt;
        // The query changes the context's own list through the last argument, which is why the
        // count below is read from there.
        QCOMPARE(runStatusQuery(service, *m_log, view, connector,
                                LoginAccount{QStringLiteral("g"), QStringLiteral("u"), QStringLiteral("pw")},
                                loginTime, m_ctx->devices.records),
                 result);
        QCOMPARE(actual, trace);
        QCOMPARE(m_ctx->devices.records.size(), records);
        QCOMPARE(logLines(), log);
        // Where opening or sending fails no request was recorded, so there are no bytes to
        // compare.
        if (!sendFails && !openFails) {
            QVERIFY(channel.sent.startsWith("GET https://127.0.0.21:8092/isuserstatuscommand HTTP/1.1\r\n"));
            // The body follows the blank line that ends the headers. With this account the numbers
            // 1, 1 and 2 equal the lengths of "g", "u" and "pw", which follow joined as "gupw";
            // another account here needs another expected body.
            QVERIFY(channel.sent.endsWith("\r\n\r\npcuserrequest+1+1+2+gupw\n"));
        }
    }
};

// Creates a QCoreApplication without a GUI, so the test needs no display. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStatusQuery)
#include "test_status_query.moc"
