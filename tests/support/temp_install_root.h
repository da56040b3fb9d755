#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder as the working directory (the program's install root) for the life of
// this object; the previous working directory comes back when it ends.
class TempInstallRoot final {
public:
    TempInstallRoot() : m_previous(QDir::currentPath()) {
        m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~TempInstallRoot() { QDir::setCurrent(m_previous); }
    TempInstallRoot(const TempInstallRoot&) = delete;
    TempInstallRoot& operator=(const TempInstallRoot&) = delete;

    bool isValid() const { return m_entered; }
    QString path() const { return m_dir.path(); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    bool m_entered = false;
};
