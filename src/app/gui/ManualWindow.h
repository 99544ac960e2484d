#pragma once

#include <QWidget>

class QTextBrowser;

namespace korvo::app {

// "使用手册": the user's manual, which is built into the program, in a window of its own. It is not
// modal, so the user can read while he works in the window that opened it.
class ManualWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

    // Shows the manual above owner's window: the manual already open there is raised, otherwise a new
    // one is made (and released when it is closed).
    static ManualWindow* open(QWidget* owner);

    // The manual's Markdown text; empty when the program was built without it.
    static QString text();

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace korvo::app
