#pragma once

#include <QtWidgets/QMainWindow>

#include <functional>

class QCloseEvent;

namespace layout {

// The top-level window. Closing it runs the handler the start-up code installed (stopping the
// heartbeat, signing out, ...); the window closes whatever the handler does.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void setCloseHandler(std::function<void()> handler);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_closeHandler;
};

} // namespace layout
