/*
 * Edits a written answer in a modal dialog, using the file that the exam window passes in. The
 * file is read into the editor on the first show and written back by done, which every way of
 * closing goes through. The caller reads document() afterwards and can check savedToFile().
 */
#include "exams/gui/TAnswerForm.h"

#include "exams/ExamScratchFiles.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QMenuBar>
#include <QVBoxLayout>

namespace korvo::exams {

TAnswerForm::TAnswerForm(const QString& answerFile, QWidget* parent)
    : QDialog(parent), m_answerFile(answerFile)
{
    setObjectName(QStringLiteral("TAnswerForm"));
    setWindowTitle(QStringLiteral("撰写答案"));
    resize(760, 560);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QAction* saveAndExit = menu->addAction(QStringLiteral("保存退出"));
    saveAndExit->setObjectName(QStringLiteral("N1"));
    m_view = new word::DocumentView(this);
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(m_view);
    connect(saveAndExit, &QAction::triggered, this, &QDialog::accept);
}

void TAnswerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again, and without this guard a second show would reload the file over
    // the edits.
    if (m_loaded)
        return;
    m_loaded = true;
    // A file that cannot be loaded leaves an empty editor, and the candidate starts afresh.
    if (!m_view->loadFile(m_answerFile))
        m_view->clear();
    m_view->setEditable(true);
    m_view->editor()->setFocus();
}

QByteArray TAnswerForm::document() const
{
    const QByteArray bytes = m_view->toDocx();
    // The result is never empty: an empty editor yields the empty document that the exam windows
    // also use.
    return bytes.isEmpty() ? ExamScratchFiles::emptyDocument() : bytes;
}

void TAnswerForm::done(int result)
{
    // Runs for "保存退出", Escape and the close button alike, so the file always gets the editor's
    // content. m_saved records whether the write succeeded.
    m_saved = ExamScratchFiles::writePrivate(m_answerFile, document());
    QDialog::done(result);
}

} // namespace korvo::exams
