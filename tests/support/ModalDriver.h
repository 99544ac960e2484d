#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvo::test {

// Queues a step for the next modal window that opens: the step runs once that window is the active
// modal widget, inside its event loop. Steps for nested windows are queued from inside a step.
inline void onNextModal(std::function<void(QWidget*)> step, const char* className = nullptr)
{
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(5);
    int* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, before, step, className] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool fresh = modal && modal != before && (!className || modal->inherits(className));
        if (!fresh && ++*tries < 2000)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (fresh)
            step(modal);
    });
    timer->start();
}

} // namespace korvo::test
