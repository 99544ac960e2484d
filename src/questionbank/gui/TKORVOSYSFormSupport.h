#pragma once

// What the files of the question-bank window (TKORVOSYSForm*.cpp) share; not for other windows.

#include <QApplication>
#include <QEventLoop>
#include <QString>

namespace korvo::questionbank::bankwindow {

// Keeps the window painted during long work without letting the user start anything else.
inline void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An hourglass for the duration of a scope.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

inline const QString NoModifyRight = QStringLiteral("没有权限修改该目录！");
inline const QString HoldsQuestionsText = QStringLiteral("当前目录有题，不能增加子目录！");

} // namespace korvo::questionbank::bankwindow
