/*
 * Holds one callback, replaced by each setCloseHandler call and run on every close event; without
 * one, the window just closes.
 */
#include "main_window.h"

#include <QtGui/QCloseEvent>

#include <utility>

namespace layout {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}

void MainWindow::setCloseHandler(std::function<void()> handler) {
    m_closeHandler = std::move(handler);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeHandler)
        m_closeHandler();
    event->accept();
}

} // namespace layout
