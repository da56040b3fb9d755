// Times a change of what a part of the X screen shows, for the end-to-end tests' measurements: a
// screenshot program needs a few hundred milliseconds per picture on a busy machine, this grabs the
// rectangle every few milliseconds.
//
// Usage: screen_watch X Y WIDTH HEIGHT TIMEOUT_MS
//   Grabs the rectangle once, prints "watching <epoch ms>", then grabs it again and again until it
//   differs from that first picture; prints "changed <END> after <START>" (the change happened
//   between the start of the last grab that missed it and the end of the first that saw it, both in
//   epoch ms) and exits 0. Exits 1 with "unchanged" after
//   TIMEOUT_MS, 2 on a usage error or without a screen. Needs QT_QPA_PLATFORM=xcb and DISPLAY.

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

bool parseNumber(const char* text, long* out) {
    char* end = nullptr;
    *out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && *out >= 0;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

int main(int argc, char** argv) {
    long v[5] = {};
    if (argc != 6) {
        std::fprintf(stderr, "usage: screen_watch X Y WIDTH HEIGHT TIMEOUT_MS\n");
        return 2;
    }
    for (int i = 0; i < 5; ++i) {
        if (!parseNumber(argv[i + 1], &v[i])) {
            std::fprintf(stderr, "screen_watch: not a number: %s\n", argv[i + 1]);
            return 2;
        }
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "screen_watch: no screen\n");
        return 2;
    }
    const auto grab = [&] {
        return screen
            ->grabWindow(0, static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3]))
            .toImage();
    };
    const qint64 start = nowMs();
    const QImage first = grab();
    if (first.isNull()) {
        std::fprintf(stderr, "screen_watch: cannot grab the screen\n");
        return 2;
    }
    std::printf("watching %lld\n", static_cast<long long>(start));
    std::fflush(stdout);
    // The change happened after the start of the last grab that did not see it and before the end
    // of the first grab that did.
    qint64 lastUnchanged = start;
    while (true) {
        const qint64 grabStart = nowMs();
        const bool changed = grab() != first;
        const qint64 grabEnd = nowMs();
        if (changed) {
            std::printf("changed %lld after %lld\n", static_cast<long long>(grabEnd),
                        static_cast<long long>(lastUnchanged));
            return 0;
        }
        if (grabEnd - start > v[4]) {
            std::printf("unchanged\n");
            return 1;
        }
        lastUnchanged = grabStart;
        QThread::msleep(5);
    }
}
