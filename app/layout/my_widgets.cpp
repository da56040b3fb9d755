/*
 * Runs a handler the owner supplies when the window closes; it cannot veto, as the event is
 * accepted afterwards.
 */
#include "my_widgets.h"

#include <QtGui/QCloseEvent>

#include <utility>

MyWidgets::MyWidgets(QWidget* parent) : QMainWindow(parent) {}

void MyWidgets::setCloseHandler(std::function<void()> handler) {
    m_closeHandler = std::move(handler);
}

void MyWidgets::closeEvent(QCloseEvent* event) {
    if (m_closeHandler)
        m_closeHandler();
    event->accept();
}
