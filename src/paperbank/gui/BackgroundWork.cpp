/*
 * Runs a function on its own QThread while a busy wait panel is shown, and waits in a local event
 * loop that skips user input. When the thread finishes it restores the cursor, hides the panel and
 * rethrows any exception the work raised.
 */
#include "paperbank/gui/BackgroundWork.h"

#include "app/gui/TWaitMessageForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QThread>

#include <exception>
#include <memory>

namespace korvo::paperbank {

void runWithWaitPanel(QWidget* parent, const QString& text, const std::function<void()>& work)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            // An exception cannot cross threads, so it is kept here and rethrown after the thread
            // has ended.
            failure = std::current_exception();
        }
    }));
    app::TWaitMessageForm panel(parent);
    panel.setText(text);
    panel.progressBar()->setRange(0, 0); // busy: the length of the work is not known
    panel.progressBar()->show();
    panel.setFixedSize(340, 60);
    panel.showAndPaint();

    QEventLoop loop;
    // Connected before start(), so the finished signal cannot be missed.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Waiting ensures the thread has fully ended before it is deleted and before failure is read.
    worker->wait();
    QApplication::restoreOverrideCursor();
    panel.hide();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korvo::paperbank
