#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QtTest/QTest>

// The records a stand-in tool appends to its ".calls" file, one line per start; waits up to ten
// seconds until `count` are there, since the tools are started and not waited for.
inline QStringList waitForCalls(const QString& callsFile, int count = 1) {
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    while (clock.elapsed() < 10000) {
        QFile file(callsFile);
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count)
                return lines;
        }
        QTest::qWait(20);
    }
    return lines;
}
