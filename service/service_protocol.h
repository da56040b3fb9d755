#pragma once

// The wire format of the regional service, as pure functions: request framing and the parsing of
// replies. Nothing here touches a socket, a file or the program state, so that every function can
// be tested with plain byte arrays and fed arbitrary input by the fuzzer.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace service::protocol {

// Request paths and verbs.
inline constexpr const char* kActivationPath = "/isusercommand";
inline constexpr const char* kStatusPath = "/isuserstatuscommand";
inline constexpr const char* kQuitPath = "/isuserquitcommand";
inline constexpr const char* kActivateVerb = "requestactivate";
inline constexpr const char* kUserRequestVerb = "pcuserrequest";

// Texts the client looks for in replies.
inline constexpr const char* kRefusalText = "your permission is not allowed";
inline constexpr const char* kUnknownUserText = "user does not exist";
inline constexpr const char* kQuitSuccessText = "server has removed corresponding pf file!";

// Read sizes: one receive each for activation and quit replies and for a file, header included;
// the counted read receives in chunks of this size too.
inline constexpr qint64 kActivationReadLimit = 1024;
inline constexpr qint64 kQuitReadLimit = 1024;
inline constexpr qint64 kFileReadLimit = 10240;
inline constexpr qint64 kCountedReadChunk = 1024;

// What the counted read is willing to hold. A real status reply is a few kilobytes; a reply that
// announces or delivers more than this is treated as broken instead of being buffered.
inline constexpr qint64 kMaxCountedBody = 4 * 1024 * 1024;
inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// "verb+<g>+<u>+<p>+" followed by group, user and password run together and one LF; the lengths
// are UTF-8 byte counts.
QByteArray credentialBody(const QString& verb, const QString& group, const QString& user,
                          const QString& password);

// A service request: absolute request target, Host without port, "Connection: close " with its
// trailing blank, CR LF lines, an empty line, then the body (commands only) as given.
QByteArray serviceRequest(const QString& address, quint16 port, const QString& path,
                          const QByteArray& body = QByteArray());

// Index of the first CR LF CR LF in a reply, or -1.
int headerEnd(const QByteArray& reply);

// The bytes after the first CR LF CR LF; nullopt when the reply has no header end.
std::optional<QByteArray> replyBody(const QByteArray& reply);

// The value of the header's "Content-Length:" line (name matched without regard to case, blanks
// around the value ignored). nullopt when there is no such line or its value is not a plain
// non-negative decimal number that fits in 62 bits.
std::optional<qint64> contentLength(const QByteArray& header);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(const QByteArray& bytes);

// The reply to the activation command.
struct ActivationReply {
    enum class Kind {
        NoHeaderEnd, // no CR LF CR LF: not a reply of this protocol
        Refused,     // the name holds the refusal text
        Name,        // `name` holds what the service sent, not yet checked
    };
    Kind kind = Kind::NoHeaderEnd;
    QByteArray name; // the body up to, not including, its last LF (the whole body without any LF)
};
ActivationReply parseActivationReply(const QByteArray& reply);

// Whether a certificate name from the service may become a file name in the config folder, a
// request path and a quoted path in the client configuration: valid UTF-8, not empty, and free of
// "/", "\", ":", "..", double quotes, blanks and control characters.
bool isPlainCertName(const QByteArray& name);

// The counted read's bookkeeping, fed with each chunk as it arrives. The body is complete when the
// bytes after the header reach the Content-Length value plus one; a reply that overshoots can never
// complete, and the caller keeps reading until the peer closes or a read times out. When the first
// chunk holds no header end, later chunks extend the header until it does.
class CountedReply final {
public:
    enum class State { NeedMore, Complete, Failed };

    State feed(const QByteArray& chunk);
    State state() const { return m_state; }
    QString text() const { return m_text; }   // the decoded body once Complete
    QString error() const { return m_error; } // why, once Failed

private:
    State fail(const QString& why);

    State m_state = State::NeedMore;
    bool m_headerDone = false;
    QByteArray m_buffer;    // the header so far, then the body
    qint64 m_expected = 0;  // body bytes that complete the reply
    qint64 m_remaining = 0; // below 0 once the reply overshoots
    QString m_text;
    QString m_error;
};

} // namespace service::protocol
