/*
 * Wraps a QProgressDialog that is shown at once and driven by report calls from the working
 * thread's own loop.
 */
#include "admin/gui/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>

namespace korvo::admin {

ProgressWindow::ProgressWindow(const QString& objectName, const QString& title, const QString& label,
                               QWidget* parent)
    : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("停止"), 0, 0, parent))
{
    m_dialog->setObjectName(objectName);
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // Auto reset and auto close are off, so reaching the maximum does not hide the window or clear
    // the cancel state.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->show();
    // The window is painted before the caller's work starts.
    QCoreApplication::processEvents();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::report(qint64 done, qint64 total)
{
    // The bar takes ints: large totals (pages of a big file) are shown in thousandths.
    const int max = total > 0 ? 1000 : 0;
    // For example, 3,500,000 of 7,000,000 gives 500. Values outside 0 to total are clamped into 0
    // to 1000.
    const int value = total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
    if (m_dialog->maximum() != max)
        m_dialog->setMaximum(max);
    m_dialog->setValue(value);
    // Lets pending events run, so the window repaints and a press of "停止" is seen by the following
    // check.
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

bool ProgressWindow::stopRequested() const
{
    return m_dialog->wasCanceled();
}

} // namespace korvo::admin
