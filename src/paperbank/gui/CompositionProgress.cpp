/*
 * Runs work on a std::thread while a modal busy progress dialog can appear. The cancel button sets
 * an atomic flag that the work reads. A local event loop keeps the window painted until the thread
 * asks it to quit.
 */
#include "paperbank/gui/CompositionProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <thread>

namespace korvo::paperbank {

void runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    QEventLoop loop;
    QProgressDialog progress(label, QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("CompositionProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // With range 0 to 0 the bar is a busy indicator, and the dialog appears only if the work lasts
    // past 500 ms.
    progress.setMinimumDuration(500);
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    std::thread worker([&] {
        work(cancel);
        // quit is queued to the loop's thread. If the work ends before loop.exec() starts, the
        // queued call still runs once the loop begins.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining before returning keeps the references the thread captured valid while it runs.
    worker.join();
    progress.reset();
}

} // namespace korvo::paperbank
