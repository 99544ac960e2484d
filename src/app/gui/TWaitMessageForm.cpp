#include "app/gui/TWaitMessageForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace korvo::app {

TWaitMessageForm::TWaitMessageForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitMessageForm"));
    setFixedSize(340, 39);
    setCursor(Qt::WaitCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    m_label = new QLabel(QStringLiteral("正在读入当前题库目录，请稍等..."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
}

void TWaitMessageForm::setText(const QString& text)
{
    m_label->setText(text);
}

void TWaitMessageForm::showAndPaint()
{
    show();
    raise();
    // On a window system the panel is exposed a round trip after show(), through the window manager;
    // the caller's work then holds the event loop, so the panel must be painted before returning, or it
    // stays an unpainted black box for the whole wait.
    QTimer wake; // ends each wait below within a moment
    wake.start(10);
    const QDeadlineTimer deadline(ExposeTimeoutMs);
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace korvo::app
