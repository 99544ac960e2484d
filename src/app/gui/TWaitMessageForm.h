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
    // Shows the panel and lets it paint before the caller's work starts.
    void showAndPaint();

private:
    QLabel* m_label;
    QProgressBar* m_progress;
};

} // namespace korvo::app
