#pragma once

// What the files of the paper-bank window (TSQLSjsysForm*.cpp) share; not for other windows.

#include <QApplication>
#include <QEventLoop>
#include <QString>

namespace korvo::paperbank::bankwindow {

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

// A message box without title: the shortcut-list messages and the refusals for published papers.
void plainMessage(const QString& text);

inline const QString PaperChangedQuestion = QStringLiteral("当前试卷已改变，是否保存？");
inline const QString HoldsPapersText = QStringLiteral("当前目录有试卷，不能增加子目录！");
inline const QString HasSubFoldersText = QStringLiteral("当前目录有子目录，不能增加试卷！");
inline const QString TargetHasSubFoldersText =
    QStringLiteral("当前选定试卷库目录有子目录。请选择没有子目录的卷库加入试卷！");
inline const QString QuestionGoneText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");
inline const QString AnswerGoneText = QStringLiteral("读入该试题答案失败！该试题可能已经不存在。");
inline const QString PaperGoneText = QStringLiteral("查找试卷失败！该试卷可能已经不存在。");
inline QString paperNotFoundText(int paperId)
{
    return QStringLiteral("找不到") + QString::number(paperId) + QStringLiteral("号试卷！");
}

} // namespace korvo::paperbank::bankwindow
