/*
 * A modal window that shows one document file in one of four modes. The mode sets the caption, the
 * text of the single menu item and the notice shown when the window first appears. The file is
 * loaded once, on first show, and is editable in every mode. Every way of closing goes through
 * done(). In the annotation-writing mode, done() writes the document back to the file and keeps
 * the window open if that fails. In the other modes it only clears the view.
 */
#include "grading/gui/TPizhuForm.h"

#include "grading/ScratchDocuments.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace korvo::grading {

TPizhuForm::TPizhuForm(Mode mode, const QString& file, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_file(file)
{
    setObjectName(QStringLiteral("TPizhuForm"));
    setWindowTitle(captionOf(mode));
    resize(760, 540);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    m_item = menu->addAction(menuTextOf(mode));
    m_item->setObjectName(QStringLiteral("N1"));
    // The item only calls close(). For a visible QDialog that ends in reject() and so in done(),
    // which means the menu item and the window's own close button take the same saving path.
    connect(m_item, &QAction::triggered, this, &TPizhuForm::N1Click);
    m_view = new word::DocumentView(this);
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With the menu bar set on the layout and zero margins, the document view fills the rest of
    // the window.
    layout->setMenuBar(menu);
    layout->addWidget(m_view);
}

QString TPizhuForm::captionOf(Mode mode)
{
    switch (mode) {
    case Mode::GradingAnnotation:
        return QStringLiteral("撰写批注");
    case Mode::ViewAnnotation:
        return QStringLiteral("查看批注");
    // GradingAnswer and ViewAnswer both fall here, so the two answer modes share one caption and
    // one notice.
    default:
        return QStringLiteral("查看考生答案");
    }
}

QString TPizhuForm::menuTextOf(Mode mode)
{
    // Only the annotation-writing mode gets the save-and-exit text, matching savesOnClose().
    return mode == Mode::GradingAnnotation ? QStringLiteral("保存退出") : QStringLiteral("退出");
}

QString TPizhuForm::noticeOf(Mode mode)
{
    switch (mode) {
    case Mode::GradingAnnotation:
        return QStringLiteral("即将打开的窗口仅用于撰写批注！");
    case Mode::ViewAnnotation:
        return QStringLiteral("即将打开的窗口仅用于查看阅卷批注，修改无效！");
    default:
        return QStringLiteral("即将打开的窗口仅用于查看考生答案，修改无效！");
    }
}

void TPizhuForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs again after the window is minimised and restored. The flag stops a second
    // load, which would replace the grader's edits with the file's contents.
    if (m_opened)
        return;
    m_opened = true;
    QString error;
    // A failed load is reported, but the window still opens and the mode notice still follows.
    if (!m_view->loadFile(m_file, &error))
        ui::error(error);
    ui::remind(noticeOf(m_mode));
    m_view->setEditable(true);
}

void TPizhuForm::N1Click()
{
    close();
}

void TPizhuForm::done(int result)
{
    if (savesOnClose() && !m_view->isEmpty()) {
        const QByteArray bytes = m_view->toDocx();
        if (bytes.isEmpty() || !ScratchDocuments::writePrivate(m_file, bytes)) {
            // The grader keeps his annotation on screen and can try again.
            ui::error(m_view->lastError().isEmpty() ? QStringLiteral("保存批注失败！") : m_view->lastError());
            // Returning without QDialog::done leaves the dialog open.
            return;
        }
    }
    m_view->clear();
    QDialog::done(result);
}

} // namespace korvo::grading
