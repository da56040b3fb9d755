// Differential run of the configuration reader against the installed OpenVPN: configuration lines,
// the seeds given and mutations of them, are read by the reader and by OpenVPN itself, and every line
// the reader accepts must read the same to both. OpenVPN's reading is taken from its settings dump
// (--verb 4): a `remote` line becomes a connection profile that shows its host, port and transport,
// so `remote` carries the words of a line out of OpenVPN. A line that is no remote line is compared
// as the parameters of one ("remote " and the line): OpenVPN splits every word with the same rules,
// and OpenVPN itself never acts on an option of the line. Each line of a batch stands between two
// sentinel remotes, so the profiles between them belong to it; a batch that OpenVPN refuses is run
// again line by line.
//
// Usage: config_differential SECONDS SEED_FILE...   (configuration files: each line a seed)
// Run it only inside a private network namespace: OpenVPN starts on each batch and is ended as soon as
// its dump is complete, and resolves nothing before it.

#include "openvpn_config_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <random>

namespace {

constexpr int kBatchLines = 64;
constexpr int kOpenVpnWaitMs = 5000;

// What the reader made of one line.
struct Reading {
    enum class Kind { Refused, Nothing, Remote, Other };
    Kind kind = Kind::Refused;
    int params = 0;          // Remote: how many
    QList<QByteArray> words; // Remote: host, port, transport as OpenVPN's dump shows them
};

QByteArray escaped(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte >= 0x7F)
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// The reader's view, in the terms the dump can show: a remote's host, its port (1194 when none is
// given) and its transport (udp when none is given). The line is read where it stands in the
// profiles OpenVPN reads here, after their first line ("dev null"): a byte-order mark at its start
// is part of it there, not skipped as on a file's first line.
Reading readerReading(const QByteArray& line) {
    const service::openvpn_config::ReadResult read = service::openvpn_config::read('\n' + line + '\n');
    Reading reading;
    if (!read.ok || !read.blocks.isEmpty())
        return reading;
    if (read.directives.isEmpty()) {
        reading.kind = Reading::Kind::Nothing;
        return reading;
    }
    const service::openvpn_config::Directive& directive = read.directives.first();
    if (directive.name != "remote" || directive.params.isEmpty()) {
        reading.kind = Reading::Kind::Other;
        return reading;
    }
    reading.kind = Reading::Kind::Remote;
    reading.params = directive.params.size();
    reading.words = {directive.params[0], directive.params.value(1, "1194"),
                     directive.params.value(2, "udp")};
    return reading;
}

// Whether OpenVPN takes the remote the reader saw in the settings used here: no TLS, so "tcp" alone
// is ambiguous, and a server transport beside a remote is refused.
bool openVpnTakes(const Reading& reading) {
    static const QList<QByteArray> kTaken{"udp", "udp4", "udp6", "tcp-client", "tcp4-client", "tcp6-client"};
    return reading.kind == Reading::Kind::Nothing ||
           (reading.kind == Reading::Kind::Remote && reading.params <= 3 &&
            kTaken.contains(reading.words[2]));
}

QByteArray sentinel(int index) {
    return "remote sentinel-" + QByteArray::number(index) + " 1";
}

// The profiles OpenVPN's dump shows, in order, as host, port and transport; nothing when OpenVPN
// refused the configuration or gave no dump.
std::optional<QList<QList<QByteArray>>> openVpnProfiles(const QTemporaryDir& folder,
                                                        const QList<QByteArray>& lines) {
    QByteArray config = "dev null\n";
    for (int i = 0; i < lines.size(); ++i)
        config += sentinel(i) + '\n' + lines[i] + '\n';
    config += sentinel(lines.size()) + '\n';
    QFile file(folder.filePath(QStringLiteral("differential.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return std::nullopt;
    file.close();

    QProcess openvpn;
    openvpn.setWorkingDirectory(folder.path());
    openvpn.setProcessChannelMode(QProcess::MergedChannels);
    openvpn.start(QStringLiteral("openvpn"),
                  {QStringLiteral("--config"), file.fileName(), QStringLiteral("--verb"), QStringLiteral("4"),
                   QStringLiteral("--mute"), QStringLiteral("0")});
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("Connection profiles END") && waited.elapsed() < kOpenVpnWaitMs) {
        if (!openvpn.waitForReadyRead(100) && openvpn.state() == QProcess::NotRunning)
            break;
        output += openvpn.readAll();
    }
    openvpn.kill();
    openvpn.waitForFinished();
    output += openvpn.readAll();
    if (!output.contains("Connection profiles END"))
        return std::nullopt;

    QList<QList<QByteArray>> profiles;
    QList<QByteArray> current;
    auto value = [](const QByteArray& line, const QByteArray& key) {
        const int at = line.indexOf(key);
        return line.mid(at + key.size(), line.lastIndexOf('\'') - at - key.size());
    };
    for (const QByteArray& line : output.split('\n')) {
        if (line.contains("Connection profiles [") && !current.isEmpty()) {
            profiles.append(current);
            current.clear();
        } else if (line.contains("  proto = ")) {
            current.append(line.mid(line.indexOf("  proto = ") + 10).trimmed());
        } else if (line.contains("  remote = '")) {
            current.prepend(value(line, "  remote = '"));
        } else if (line.contains("  remote_port = '")) {
            current.insert(1, value(line, "  remote_port = '"));
        } else if (line.contains("Connection profiles END")) {
            break;
        }
    }
    if (!current.isEmpty())
        profiles.append(current);
    return profiles;
}

class Differential {
public:
    explicit Differential(const QTemporaryDir& folder) : m_folder(folder) {}

    // Compares every line the reader accepts (the others are safe refusals). Lines OpenVPN is
    // expected to refuse run alone, one in eight of them, since each costs a start of OpenVPN.
    void compare(const QList<QByteArray>& lines) {
        QList<QByteArray> batch, alone;
        QList<Reading> batchReadings, aloneReadings;
        for (const QByteArray& line : lines) {
            ++m_lines;
            QByteArray compared = line;
            Reading reading = readerReading(line);
            if (reading.kind == Reading::Kind::Other &&
                line.size() + 7 <= service::openvpn_config::kMaxLineBytes) {
                compared = "remote " + line;
                reading = readerReading(compared);
            }
            if (reading.kind == Reading::Kind::Refused || reading.kind == Reading::Kind::Other) {
                ++m_refused;
                continue;
            }
            if (openVpnTakes(reading)) {
                batch.append(compared);
                batchReadings.append(reading);
            } else if (m_expectedRefusals++ % 8 == 0) {
                alone.append(compared);
                aloneReadings.append(reading);
            }
        }
        runBatch(batch, batchReadings);
        for (int i = 0; i < alone.size(); ++i)
            runBatch({alone[i]}, {aloneReadings[i]});
    }

    int mismatches() const { return m_mismatches.size(); }

    void report(int seconds) const {
        std::printf(
            "config differential: %d lines in %d s, %d refused by the reader, %d compared with OpenVPN "
            "(%d read alike as remote parameters, %d as no option, %d refused by both), %d OpenVPN runs, "
            "%d mismatches\n",
            m_lines, seconds, m_refused, m_remotes + m_nothing + m_bothRefused, m_remotes, m_nothing,
            m_bothRefused, m_runs, mismatches());
        for (const QByteArray& mismatch : m_mismatches)
            std::printf("MISMATCH %s\n", mismatch.constData());
    }

private:
    void runBatch(const QList<QByteArray>& lines, const QList<Reading>& readings) {
        if (lines.isEmpty())
            return;
        ++m_runs;
        const auto profiles = openVpnProfiles(m_folder, lines);
        if (!profiles && lines.size() > 1) {
            for (int i = 0; i < lines.size(); ++i)
                runBatch({lines[i]}, {readings[i]});
            return;
        }
        if (!profiles) {
            judgeRefusal(lines[0], readings[0]);
            return;
        }
        // Between the sentinels of line i: its own profiles.
        int at = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray mark = "sentinel-" + QByteArray::number(i);
            while (at < profiles->size() && profiles->at(at).value(0) != mark)
                ++at;
            QList<QList<QByteArray>> own;
            for (++at; at < profiles->size() && !profiles->at(at).value(0).startsWith("sentinel-"); ++at)
                own.append(profiles->at(at));
            judge(lines[i], readings[i], own);
        }
    }

    void judge(const QByteArray& line, const Reading& reading, const QList<QList<QByteArray>>& own) {
        if (reading.kind == Reading::Kind::Nothing) {
            if (own.isEmpty())
                ++m_nothing;
            else
                mismatch(line, "the reader reads no option, OpenVPN a remote " + own.first().join(' '));
            return;
        }
        if (own.size() == 1 && reading.params <= 3 && own.first() == reading.words) {
            ++m_remotes;
            return;
        }
        mismatch(line, "the reader reads remote " + reading.words.join(' ') + " (" +
                           QByteArray::number(reading.params) + " parameters), OpenVPN " +
                           (own.isEmpty() ? QByteArray("no remote") : "remote " + own.first().join(' ')));
    }

    void judgeRefusal(const QByteArray& line, const Reading& reading) {
        if (!openVpnTakes(reading))
            ++m_bothRefused;
        else
            mismatch(line,
                     "the reader reads " +
                         (reading.kind == Reading::Kind::Nothing ? QByteArray("no option")
                                                                 : "remote " + reading.words.join(' ')) +
                         ", OpenVPN refuses the line");
    }

    void mismatch(const QByteArray& line, const QByteArray& what) {
        m_mismatches.append("\"" + escaped(line) + "\": " + escaped(what));
    }

    const QTemporaryDir& m_folder;
    int m_lines = 0, m_refused = 0, m_remotes = 0, m_nothing = 0, m_bothRefused = 0, m_runs = 0;
    int m_expectedRefusals = 0;
    QList<QByteArray> m_mismatches;
};

// Mutations that reach the reader's corners: the characters OpenVPN's parser treats specially.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    QByteArray mutate(QByteArray line) {
        const int steps = pick(4) + 1;
        for (int step = 0; step < steps; ++step) {
            const int at = line.isEmpty() ? 0 : pick(line.size() + 1);
            switch (pick(5)) {
            case 0:
                line.insert(at, special());
                break;
            case 1:
                line.insert(at, special()).insert(at, special());
                break;
            case 2:
                if (at < line.size())
                    line[at] = special();
                break;
            case 3:
                if (at < line.size())
                    line.remove(at, pick(3) + 1);
                break;
            default:
                line.insert(at, randomWord());
                break;
            }
        }
        return line.left(service::openvpn_config::kMaxLineBytes);
    }

    // The next line to compare: a seed mutated, or a remote line made up.
    QByteArray next(const QList<QByteArray>& seeds) {
        return pick(3) == 0 ? remoteLine() : mutate(seeds[pick(seeds.size())]);
    }

private:
    // A remote line with words of every kind of quoting.
    QByteArray remoteLine() {
        QByteArray line = pick(4) == 0 ? QByteArray(" --remote") : QByteArray("remote");
        const int words = pick(4) + 1;
        for (int i = 0; i < words; ++i)
            line += QByteArray(pick(3) == 0 ? " \\ " : " ") + quoted(randomWord());
        return line;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    char special() {
        static const char kSpecial[] = " \t\v\f\\\"'#;<>-/:.xX019";
        return kSpecial[pick(sizeof kSpecial - 1)];
    }

    QByteArray randomWord() {
        static const QList<QByteArray> kWords{"127.0.0.1",
                                              "1194",
                                              "udp",
                                              "tcp-server",
                                              "tcp-client",
                                              "h",
                                              "a b",
                                              "\\ ",
                                              "\"",
                                              "'",
                                              "#",
                                              ";",
                                              "\\\\",
                                              "\\\"",
                                              "tcp6-client",
                                              "udp4",
                                              "host.example",
                                              "fd00::1",
                                              "Initialization Sequence Completed"};
        return kWords[pick(kWords.size())];
    }

    QByteArray quoted(const QByteArray& word) {
        switch (pick(4)) {
        case 0:
            return '"' + word + '"';
        case 1:
            return '\'' + word + '\'';
        case 2:
            return QByteArray(word).replace(" ", "\\ ");
        default:
            return word;
        }
    }

    std::mt19937 m_random;
};

QList<QByteArray> seedLines(const QStringList& files) {
    QList<QByteArray> seeds;
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "config differential: cannot read %s\n", qPrintable(name));
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QByteArray& seed = line;
            if (!seed.isEmpty() && !seed.contains('\0'))
                seeds.append(seed);
        }
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: config_differential SECONDS SEED_FILE...\n");
        return 2;
    }
    const int seconds = arguments[1].toInt();
    const QList<QByteArray> seeds = seedLines(arguments.mid(2));
    QTemporaryDir folder;
    if (seeds.isEmpty() || !folder.isValid())
        return 2;

    Differential differential(folder);
    differential.compare(seeds); // every seed as it is first
    Mutator mutator(20261214);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < seconds * 1000LL) {
        QList<QByteArray> batch;
        for (int i = 0; i < kBatchLines; ++i)
            batch.append(mutator.next(seeds));
        differential.compare(batch);
    }
    differential.report(static_cast<int>(elapsed.elapsed() / 1000));
    return differential.mismatches() == 0 ? 0 : 1;
}
