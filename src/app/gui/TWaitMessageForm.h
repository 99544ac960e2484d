#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace korvo::app {

// A borderless "please wait" panel shown while a window loads.
class TWaitMessageForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWaitMessageForm(QWidget* parent = nullptr);
    void setText(const QString& text);
    QProgressBar* progressBar() const { return m_progress; }
    // Shows the panel and returns once it is painted on the screen (or after ExposeTimeoutMs), so that it
    // stays readable while the caller's work holds the event loop.
    void showAndPaint();
    static constexpr int ExposeTimeoutMs = 2000;

private:
    QLabel* m_label;
    QProgressBar* m_progress;
};

} // namespace korvo::app
