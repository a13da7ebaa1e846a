#pragma once
// Drives a modal window from a test: the action runs once the window is the active modal
// widget (exec() has started its loop).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zelta::test {

inline void whenModal(std::function<void(QWidget*)> action, int tries = 300) {
    QTimer::singleShot(5, qApp, [action = std::move(action), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && tries > 0) {
            whenModal(std::move(action), tries - 1);
            return;
        }
        action(modal);
    });
}

/// Waits for the next modal window that is not `current`.
inline void whenModalOtherThan(QWidget* current, std::function<void(QWidget*)> action, int tries = 300) {
    QTimer::singleShot(5, qApp, [current, action = std::move(action), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if ((!modal || modal == current) && tries > 0) {
            whenModalOtherThan(current, std::move(action), tries - 1);
            return;
        }
        action(modal);
    });
}

} // namespace zelta::test
