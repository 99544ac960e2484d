/*
 * Supplies this platform's dialer, which is always the NoDialer that never connects, and a wait
 * that keeps handling events until a dialer reports a final state or the time runs out.
 */
#include "app/Dialer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace korvo::app {

std::shared_ptr<Dialer> Dialer::createDefault()
{
    return std::make_shared<NoDialer>();
}

bool waitForFinalState(Dialer& dialer, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (dialer.connectionState() < Dialer::FinalState) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

} // namespace korvo::app
