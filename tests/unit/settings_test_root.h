#pragma once

// What the settings tests share: a fresh install root per test case, and a write that fails halfway.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

// A temporary install root with its "Parameter" folder, made the working directory for one case.
class TestRoot {
public:
    TestRoot() : m_previous(QDir::currentPath()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("Parameter"));
        QDir::setCurrent(m_dir.path());
    }
    ~TestRoot() { QDir::setCurrent(m_previous); }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    bool valid() const { return m_dir.isValid(); }
    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(relative);
    }

    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool write(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Makes a folder that holds an (empty) file at `relativeFile`.
    QString makeTool(const QString& folder, const QString& relativeFile) const {
        const QString root = path(folder);
        write(QDir(root).filePath(relativeFile), QByteArray());
        return root;
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// While it lives, no file of this process can grow past `bytes`: a write crossing the limit fails
// part-way with EFBIG, as on a full or failing device. Root ignores folder permissions, so this is
// what makes a write fail under the test runner.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};
