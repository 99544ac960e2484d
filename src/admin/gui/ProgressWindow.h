#pragma once

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace korvo::admin {

// A progress window with a "停止" button for long administrative work run in the window's own thread:
// every report updates the bar and lets pending events run, so the windows stay painted and the button
// answers.
class ProgressWindow
{
public:
    ProgressWindow(const QString& objectName, const QString& title, const QString& label, QWidget* parent);
    ~ProgressWindow();

    // Shows done of total; false once the user pressed "停止".
    bool report(qint64 done, qint64 total);
    bool stopRequested() const;
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace korvo::admin
