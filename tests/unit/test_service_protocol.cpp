// The wire format on its own: request framing, reply parsing, the counted read's bookkeeping and
// the certificate-name check, with byte arrays only.

#include "provisioning.h"
#include "service_protocol.h"

#include <QtTest>

using namespace service::protocol;

// Checks, on byte arrays alone, how the client builds its requests and configuration lines and how
// it judges what a service sends back. A table slot lists inputs with the exact bytes or verdict
// expected, and the slot it belongs to replays one row at a time. The counted reply is the one
// stateful piece: chunks are fed to it in order and its state is read afterwards, so the place of
// the cut between chunks is part of the input. The slots share no data and do not depend on their
// order.
class TestServiceProtocol : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: it runs the one ending in _data first, then the
    // plain one once per row. Renaming only one of the two breaks the pair.
    void credentialBody_data();
    void credentialBody();
    void requestFraming_data();
    void requestFraming();
    void contentLength_data();
    void contentLength();
    void activationReply_data();
    void activationReply();
    void plainCertName_data();
    void plainCertName();
    void utf8_data();
    void utf8();
    void countedReply_data();
    void countedReply();
    void countedReplyBounds();
    void clientConfigAdditions_data();
    void clientConfigAdditions();
};

// The lengths count UTF-8 bytes, not characters or QString units, and all three stand before the
// texts. As the texts follow one another with no separator, a wrong length would move the border
// between group, user and password.
void TestServiceProtocol::credentialBody_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii 2/1/5") << "pcuserrequest"
                                 << "ab"
                                 << "c"
                                 << "defgh" << QByteArray("pcuserrequest+2+1+5+abcdefgh\n");
    QTest::newRow("two Chinese characters count 6")
        << "requestactivate" << QString::fromUtf8("中国") << "u"
        << "pw" << QByteArray("requestactivate+6+1+2+") + QString::fromUtf8("中国").toUtf8() + "upw\n";
    QTest::newRow("empty texts") << "pcuserrequest"
                                 << ""
                                 << ""
                                 << "" << QByteArray("pcuserrequest+0+0+0+\n");
    QTest::newRow("lengths of ten and more")
        << "pcuserrequest"
        << "g"
        << "someone@example.com"
        << "0123456789" << QByteArray("pcuserrequest+1+19+10+gsomeone@example.com0123456789\n");
    // The emoji is two QString units but four bytes in UTF-8, so a length taken from
    // QString::size() would give 2 here.
    QTest::newRow("emoji is four bytes") << "pcuserrequest"
                                         << "g"
                                         << "u" << QString::fromUtf8("\xF0\x9F\x94\x91")
                                         << QByteArray("pcuserrequest+1+1+4+gu\xF0\x9F\x94\x91\n");
}

void TestServiceProtocol::credentialBody() {
    QFETCH(QString, verb);
    QFETCH(QString, group);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    // The qualified name is needed: inside this slot a plain credentialBody finds the slot itself,
    // which takes no arguments.
    QCOMPARE(service::protocol::credentialBody(verb, group, user, password), expected);
}

void TestServiceProtocol::requestFraming_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    // The path goes out as raw UTF-8, with no percent-encoding, and an empty body adds nothing
    // after the empty line.
    QTest::newRow("file request ends with the empty line")
        << "/demo画ca.crt" << QByteArray()
        << QByteArray("GET https://203.0.113.7:8092/demo") + QString::fromUtf8("画").toUtf8() +
               "ca.crt HTTP/1.1\r\nHost:203.0.113.7\r\nConnection: close \r\n\r\n";
    QTest::newRow("command carries its body after the empty line")
        << "/isuserquitcommand" << QByteArray("pcuserrequest+1+1+1+abc\n")
        << QByteArray("GET https://203.0.113.7:8092/isuserquitcommand HTTP/1.1\r\nHost:203.0.113.7\r\n"
                      "Connection: close \r\n\r\npcuserrequest+1+1+1+abc\n");
}

void TestServiceProtocol::requestFraming() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(serviceRequest(QStringLiteral("203.0.113.7"), 8092, path, body), expected);
}

void TestServiceProtocol::contentLength_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("expected"); // -1: no usable value

    QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 42") << qint64(42);
    QTest::newRow("blanks around") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:  \t7 \r\nX: y")
                                   << qint64(7);
    QTest::newRow("no blank") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:0") << qint64(0);
    QTest::newRow("other case") << QByteArray("HTTP/1.1 200 OK\r\ncontent-length: 3") << qint64(3);
    QTest::newRow("first line wins") << QByteArray("A\r\nContent-Length: 5\r\nContent-Length: 9")
                                     << qint64(5);
    QTest::newRow("not a number") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 12abc") << qint64(-1);
    QTest::newRow("negative") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1") << qint64(-1);
    QTest::newRow("empty value") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:   ") << qint64(-1);
    QTest::newRow("missing") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain") << qint64(-1);
    // The field name has to start its line; a plain substring search would find Content-Length
    // inside X-Content-Length and return 4.
    QTest::newRow("inside another header")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Content-Length: 4") << qint64(-1);
    QTest::newRow("overflow") << QByteArray("X\r\nContent-Length: 99999999999999999999999") << qint64(-1);
}

void TestServiceProtocol::contentLength() {
    QFETCH(QByteArray, header);
    QFETCH(qint64, expected);
    const std::optional<qint64> value = service::protocol::contentLength(header);
    QCOMPARE(value.value_or(-1), expected);
}

void TestServiceProtocol::activationReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("name");

    const int noEnd = int(ActivationReply::Kind::NoHeaderEnd);
    const int refused = int(ActivationReply::Kind::Refused);
    const int name = int(ActivationReply::Kind::Name);
    QTest::newRow("name and LF") << QByteArray("HTTP/1.1 200 OK\r\n\r\ndemo-client\n") << name
                                 << QByteArray("demo-client");
    QTest::newRow("up to the last LF") << QByteArray("H\r\n\r\nab\ncd\n") << name << QByteArray("ab\ncd");
    // Only the LF is removed. The CR left at the end of the name makes isPlainCertName turn it
    // down, as its CR row shows.
    QTest::newRow("CR kept before the LF") << QByteArray("H\r\n\r\nab\r\n") << name << QByteArray("ab\r");
    QTest::newRow("no LF: the whole body") << QByteArray("H\r\n\r\nabc") << name << QByteArray("abc");
    QTest::newRow("only the first header end counts")
        << QByteArray("H\r\n\r\nx\r\n\r\ny\n") << name << QByteArray("x\r\n\r\ny");
    // An empty body is reported as a name, not as an error; isPlainCertName is what turns the
    // empty name down.
    QTest::newRow("empty body") << QByteArray("H\r\n\r\n") << name << QByteArray();
    QTest::newRow("refusal") << QByteArray("H\r\n\r\nyour permission is not allowed\n") << refused
                             << QByteArray();
    QTest::newRow("refusal without LF")
        << QByteArray("H\r\n\r\nyour permission is not allowed") << refused << QByteArray();
    QTest::newRow("no header end") << QByteArray("demo-client\n") << noEnd << QByteArray();
    QTest::newRow("LF LF is no header end") << QByteArray("H\n\ndemo\n") << noEnd << QByteArray();
}

void TestServiceProtocol::activationReply() {
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QByteArray, name);
    const ActivationReply parsed = parseActivationReply(reply);
    QCOMPARE(int(parsed.kind), kind);
    if (parsed.kind == ActivationReply::Kind::Name)
        QCOMPARE(parsed.name, name);
}

void TestServiceProtocol::plainCertName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("ordinary") << QByteArray("demo-client_01") << true;
    QTest::newRow("dots") << QByteArray("a.b.c") << true;
    QTest::newRow("Chinese") << QString::fromUtf8("客户端").toUtf8() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("dot dot") << QByteArray("..") << false;
    QTest::newRow("parent path") << QByteArray("../evil") << false;
    // Two dots in a row are refused inside a name too, not only as a path part of their own, while
    // the single dots of a.b.c pass.
    QTest::newRow("dot dot inside") << QByteArray("a..b") << false;
    QTest::newRow("slash") << QByteArray("a/b") << false;
    QTest::newRow("backslash") << QByteArray("a\\b") << false;
    QTest::newRow("drive colon") << QByteArray("C:x") << false;
    QTest::newRow("blank breaks the request line") << QByteArray("a b") << false;
    QTest::newRow("quote breaks the config line") << QByteArray("a\"b") << false;
    QTest::newRow("CR") << QByteArray("abc\r") << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    // The explicit size 3 keeps the NUL and the b; without it QByteArray would stop at the NUL and
    // hold just a, a plain name.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("DEL") << QByteArray("a\x7f") << false;
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff") << false;
}

void TestServiceProtocol::plainCertName() {
    QFETCH(QByteArray, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainCertName(name), plain);
}

void TestServiceProtocol::utf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ascii") << QByteArray("abc-1\n") << true;
    QTest::newRow("Chinese") << QString::fromUtf8("设备-在线").toUtf8() << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // C0 AF decodes to 0x2F, a slash, in two bytes instead of one. Accepting it would let a slash
    // past a check that looks for the byte 0x2F.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // F4 90 80 80 would decode to U+110000, one past the highest code point. F4 also starts the
    // valid row for U+10FFFF, so the second byte has to be checked too.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("truncated at the end") << QByteArray("ab\xE4\xB8") << false;
    QTest::newRow("0xFF") << QByteArray("\xFF") << false;
}

void TestServiceProtocol::utf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

// Completion comes when the body holds exactly one byte more than Content-Length, and it is judged
// after a whole chunk, not after each byte. The chunk borders therefore decide some rows.
void TestServiceProtocol::countedReply_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");

    const int more = int(CountedReply::State::NeedMore);
    const int done = int(CountedReply::State::Complete);
    const int failed = int(CountedReply::State::Failed);
    QTest::newRow("one byte more than announced, one chunk")
        << QList<QByteArray>{"H\r\nContent-Length: 3\r\n\r\nab-c"} << done << "ab-c";
    QTest::newRow("exactly as announced never completes")
        << QList<QByteArray>{"H\r\nContent-Length: 4\r\n\r\nab-c"} << more << "";
    QTest::newRow("over several chunks")
        << QList<QByteArray>{"H\r\nContent-Length: 9\r\n\r\nab", "cd-ef", "gh", "i"} << done << "abcd-efghi";
    // Two announced means three needed, but the body goes from 2 to 4 bytes in one chunk and steps
    // over that count. This is not a failure yet; the flood case in countedReplyBounds shows what
    // ends such a reply.
    QTest::newRow("overshoot keeps waiting")
        << QList<QByteArray>{"H\r\nContent-Length: 2\r\n\r\nab", "cd"} << more << "";
    QTest::newRow("header over two chunks")
        << QList<QByteArray>{"H\r\nContent-Len", "gth: 1\r\n\r\nxy"} << done << "xy";
    QTest::newRow("header end split across chunks")
        << QList<QByteArray>{"H\r\nContent-Length: 1\r\n\r", "\nxy"} << done << "xy";
    // The first chunk stops two bytes into a three-byte character. The UTF-8 check must not fail
    // on that; all 6 bytes, 5 plus 1, are there after the second chunk.
    QTest::newRow("UTF-8 character split across chunks")
        << QList<QByteArray>{"H\r\nContent-Length: 5\r\n\r\n\xE8\xAE", "\xBE\xE5\xA4\x87"} << done
        << QString::fromUtf8("设备");
    // 27 is 24 bytes of header with its empty line plus the three body bytes a, NUL and b. Without
    // the size the array would end at the NUL and leave a body of one byte.
    QTest::newRow("NUL inside the body is kept")
        << QList<QByteArray>{QByteArray("H\r\nContent-Length: 2\r\n\r\na\0b", 27)} << done
        << QString::fromUtf8("a\0b", 3);
    QTest::newRow("zero announced, one byte")
        << QList<QByteArray>{"H\r\nContent-Length: 0\r\n\r\n\n"} << done << "\n";
    QTest::newRow("not a number") << QList<QByteArray>{"H\r\nContent-Length: x\r\n\r\nab"} << failed << "";
    QTest::newRow("no Content-Length") << QList<QByteArray>{"H\r\nX: 1\r\n\r\nab"} << failed << "";
    QTest::newRow("not UTF-8") << QList<QByteArray>{"H\r\nContent-Length: 1\r\n\r\n\xFF\xFE"} << failed << "";
}

void TestServiceProtocol::countedReply() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, state);
    QFETCH(QString, text);
    CountedReply reply;
    for (const QByteArray& chunk : chunks)
        reply.feed(chunk);
    QCOMPARE(int(reply.state()), state);
    if (reply.state() == CountedReply::State::Complete)
        QCOMPARE(reply.text(), text);
    if (reply.state() == CountedReply::State::Failed)
        QVERIFY(!reply.error().isEmpty());
}

void TestServiceProtocol::countedReplyBounds() {
    // An announcement beyond the limit fails at once, before any body arrives.
    CountedReply announced;
    // A reply announcing kMaxCountedBody would need one byte more to complete, which is past the
    // limit.
    QCOMPARE(announced.feed("H\r\nContent-Length: " + QByteArray::number(kMaxCountedBody) + "\r\n\r\n"),
             CountedReply::State::Failed);

    // The largest acceptable reply still completes.
    CountedReply largest;
    largest.feed("H\r\nContent-Length: " + QByteArray::number(kMaxCountedBody - 1) + "\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'a');
    // Chunks of 65536 bytes land exactly on kMaxCountedBody only if it is a multiple of that size;
    // otherwise the last one would step over the completing count and the state would not become
    // Complete.
    for (qint64 sent = 0; sent < kMaxCountedBody; sent += chunk.size())
        largest.feed(chunk);
    QCOMPARE(largest.state(), CountedReply::State::Complete);
    QCOMPARE(largest.text().size(), int(kMaxCountedBody));

    // A reply that keeps sending past its announcement fails once it passes the limit.
    CountedReply flood;
    // Eleven bytes would complete this reply, but the first 65536-byte chunk steps over that, so
    // only the limit can end it.
    flood.feed("H\r\nContent-Length: 10\r\n\r\n");
    qint64 sent = 0;
    // The bound of twice the limit ends the loop, and makes the checks after it fail, should the
    // reply never leave NeedMore.
    while (flood.state() == CountedReply::State::NeedMore && sent <= 2 * kMaxCountedBody) {
        flood.feed(chunk);
        sent += chunk.size();
    }
    QCOMPARE(flood.state(), CountedReply::State::Failed);
    QVERIFY(sent > kMaxCountedBody && sent <= kMaxCountedBody + chunk.size());

    // A header that never ends fails instead of growing without bound.
    CountedReply endless;
    // At most 80 KiB of header without an end is sent, so the header limit has to be reached
    // within that.
    for (int i = 0; i < 80 && endless.state() == CountedReply::State::NeedMore; ++i)
        endless.feed(QByteArray(1024, 'h'));
    QCOMPARE(endless.state(), CountedReply::State::Failed);
}

// The folder must come out with forward slashes, because OpenVPN reads a backslash inside a quoted
// config value as an escape.
void TestServiceProtocol::clientConfigAdditions_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("folder");

    QTest::newRow("Windows root") << "C:\\Program Files\\OpenVPN"
                                  << "C:/Program Files/OpenVPN/config";
    QTest::newRow("forward slashes") << "/opt/openvpn"
                                     << "/opt/openvpn/config";
    QTest::newRow("trailing separator") << "D:\\vpn\\"
                                        << "D:/vpn/config";
}

void TestServiceProtocol::clientConfigAdditions() {
    QFETCH(QString, root);
    QFETCH(QString, folder);
    QCOMPARE(service::configFolderFor(root), folder);
    // The one arg call replaces all four %1. The lines end in CR LF, and the quotes let a folder
    // with a blank, such as Program Files, stay one value.
    const QByteArray expected = QStringLiteral("ca \"%1/ca.crt\"\r\n"
                                               "cert \"%1/u-7.crt\"\r\n"
                                               "key \"%1/u-7.key\"\r\n"
                                               "tls-auth \"%1/ta.key\"   1\r\n")
                                    .arg(folder)
                                    .toUtf8();
    QCOMPARE(service::clientConfigAdditions(root, QStringLiteral("u-7")), expected);
}

// No application object is created; the functions under test need neither an event loop nor a
// window.
QTEST_APPLESS_MAIN(TestServiceProtocol)
#include "test_service_protocol.moc"
