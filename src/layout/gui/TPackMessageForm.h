#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace korvo::layout {

// The borderless wait message shown while long work on papers runs, with a progress bar for work
// that reports it.
class TPackMessageForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPackMessageForm(QWidget* parent = nullptr);

    void setText(const QString& text);
    // Shows done of total (the bar appears with the first report).
    void setProgress(int done, int total);
    // Shows the panel and lets it paint before the caller's work starts.
    void showAndPaint();

    static inline const QString PackText =
        QStringLiteral("正在整理当前试卷库，可能需要几分钟时间，请耐性等待...");
    static inline const QString TypesetText = QStringLiteral("正在排版当前试卷，请稍候...");
    static inline const QString LayoutText = QStringLiteral("正在分页排定页码，请稍候...");

private:
    QLabel* m_label;
    QProgressBar* m_progress;
};

} // namespace korvo::layout
