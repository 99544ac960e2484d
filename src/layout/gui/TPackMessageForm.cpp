/*
 * Builds the fixed-size borderless wait panel with a centred label and a progress bar that stays
 * hidden until the first report. Every setter repaints at once by running the event loop without
 * user input, because the caller's work blocks the GUI thread.
 */
#include "layout/gui/TPackMessageForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace korvo::layout {

TPackMessageForm::TPackMessageForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("PackMessageForm"));
    setFixedSize(420, 46);
    setCursor(Qt::WaitCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    m_label = new QLabel(PackText, this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
}

void TPackMessageForm::setText(const QString& text)
{
    m_label->setText(text);
    // ExcludeUserInputEvents lets the label repaint while clicks and keys wait, so nothing else in
    // the window can start during the work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPackMessageForm::setProgress(int done, int total)
{
    // With a total of 0, the range would be 0..0, which QProgressBar shows as a busy indicator.
    // The range becomes 0..1 instead. For example, done 3 and total 0 show a full bar, since
    // qBound(0, 3, 1) = 1.
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(qBound(0, done, qMax(total, 1)));
    m_progress->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Raises the panel above its parent so it is seen while the caller's work runs.
void TPackMessageForm::showAndPaint()
{
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace korvo::layout
