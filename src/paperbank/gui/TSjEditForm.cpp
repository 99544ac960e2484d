/*
 * Edits the three documents of one paper (content, answers, combined) in a single DocumentView,
 * with only one loaded at a time. switchTo first stores the shown document into EditedPaper
 * through takeShownDocument, then loads the next one with loadShown. Hand-entered papers open
 * editable in text view and can change their values through TSjAttrForm; typeset papers open
 * read-only in page view. Every way out ends in done, which asks about saving unless an exit entry
 * has already decided, and the dialog result tells whether saving succeeded.
 */
#include "paperbank/gui/TSjEditForm.h"

#include "db/DbError.h"
#include "paperbank/gui/TSjAttrForm.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

// Construction, switching between the three documents, the paper's values and saving. Printing and
// the Word file commands are in TSjEditFormFiles.cpp.

namespace korvo::paperbank {

namespace {

const QString paperGoneText = QStringLiteral("查找试卷失败！该试卷可能已经不存在。");
const QString newPaperFailedText = QStringLiteral("保存手工录入试卷失败！");
const QString storedPaperGoneText = QStringLiteral("保存新建的手工录入试卷失败！该试卷可能已经不存在。");
const QString storedPaperFailedText = QStringLiteral("保存要修改试卷失败！");

// Menu entry names indexed by document number, so their order follows EditedPaper's Content,
// Answers and Combined. switchTo disables the entry of the shown document.
const char* const documentEntries[EditedPaper::DocumentCount] = {"ShitiEdit", "DaanEdit", "FxEdit"};

} // namespace

TSjEditForm::TSjEditForm(db::Database& db, int courseId, EditedPaper paper, QWidget* parent)
    : QDialog(parent), m_db(db), m_courseId(courseId), m_paper(std::move(paper))
{
    setObjectName(QStringLiteral("TSjEditForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_view = new word::DocumentView(this);
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    buildMenus();

    // Checking PageView emits toggled, which already runs PageViewClick. The two lines below are
    // still needed because unchecking an unchecked action emits nothing, so a hand-entered paper
    // would otherwise not be made editable.
    const bool pages = !m_paper.isHandEntry();
    m_entries.value(QStringLiteral("PageView"))->setChecked(pages);
    m_view->setMode(pages ? word::DocumentView::Mode::Paper : word::DocumentView::Mode::Text);
    m_view->setEditable(!pages);
    // Loads the document m_shown already names. switchTo reloads only when it is given a different
    // one, and then it sets the entries and the caption.
    loadShown();
    switchTo(EditedPaper::Content);
    resize(960, 720);
}

TSjEditForm::~TSjEditForm() = default;

// A database error and a missing paper end the same way: an error message and a null form.
std::unique_ptr<TSjEditForm> TSjEditForm::forStoredPaper(db::Database& db, int courseId, int paperId,
                                                         EditedPaper::Kind kind, QWidget* parent)
{
    std::optional<EditedPaper> paper;
    try {
        PaperStore store(db, courseId);
        paper = EditedPaper::read(store, paperId, kind);
    } catch (const db::DbError&) {
    }
    if (!paper) {
        ui::error(paperGoneText);
        return nullptr;
    }
    return std::make_unique<TSjEditForm>(db, courseId, std::move(*paper), parent);
}

// Returns the dialog result, or Rejected when the paper could not be read.
int TSjEditForm::openResult(db::Database& db, int courseId, int paperId, QWidget* parent)
{
    const std::unique_ptr<TSjEditForm> form =
        forStoredPaper(db, courseId, paperId, EditedPaper::Kind::TypesetResult, parent);
    return form ? form->exec() : QDialog::Rejected;
}

// Entries are kept in m_entries under their object name; every lookup by name elsewhere depends on
// the names used here.
QAction* TSjEditForm::addEntry(QMenuBar* bar, const QString& name, const QString& text)
{
    QAction* action = bar->addAction(text);
    action->setObjectName(name);
    m_entries.insert(name, action);
    return action;
}

void TSjEditForm::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menuEntry = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        m_entries.insert(action->objectName(), action);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    file->setObjectName(QStringLiteral("N2"));
    connect(menuEntry(file, "WORD2", QStringLiteral("读入WORD文档")), &QAction::triggered, this,
            &TSjEditForm::WORD2Click);
    connect(menuEntry(file, "WORD1", QStringLiteral("另存WORD文档")), &QAction::triggered, this,
            &TSjEditForm::WORD1Click);
    file->addSeparator();
    connect(menuEntry(file, "N1", QStringLiteral("打印当前试卷")), &QAction::triggered, this,
            &TSjEditForm::N1Click);
    file->addSeparator();
    connect(menuEntry(file, "CancelExit", QStringLiteral("保存修改退出")), &QAction::triggered, this,
            &TSjEditForm::SaveExitClick);
    connect(menuEntry(file, "SaveExit", QStringLiteral("放弃修改退出")), &QAction::triggered, this,
            &TSjEditForm::CancelExitClick);

    connect(addEntry(bar, QStringLiteral("ShitiEdit"), QStringLiteral("试卷")), &QAction::triggered, this,
            &TSjEditForm::ShitiEditClick);
    connect(addEntry(bar, QStringLiteral("DaanEdit"), QStringLiteral("答案卷")), &QAction::triggered, this,
            &TSjEditForm::DaanEditClick);
    connect(addEntry(bar, QStringLiteral("FxEdit"), QStringLiteral("复习卷")), &QAction::triggered, this,
            &TSjEditForm::FxEditClick);
    QAction* values = addEntry(bar, QStringLiteral("CanshuEdit"), QStringLiteral("试卷参数"));
    connect(values, &QAction::triggered, this, &TSjEditForm::CanshuEditClick);
    values->setVisible(m_paper.isHandEntry());
    values->setEnabled(m_paper.isHandEntry());

    QMenu* show = bar->addMenu(QStringLiteral("显示"));
    show->setObjectName(QStringLiteral("N3"));
    QAction* pages = menuEntry(show, "PageView", QStringLiteral("版面视图"));
    pages->setCheckable(true);
    connect(pages, &QAction::toggled, this, &TSjEditForm::PageViewClick);
    connect(menuEntry(show, "ExternalEdit", QStringLiteral("在字处理软件中编辑")), &QAction::triggered, this,
            &TSjEditForm::ExternalEditClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(m_view, 1);
}

bool TSjEditForm::isPageView() const
{
    return m_entries.value(QStringLiteral("PageView"))->isChecked();
}

void TSjEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The typeset message is shown once per form, and it is deferred to the event loop so it
    // appears after the window.
    if (!m_paper.isHandEntry() && !m_announced) {
        m_announced = true;
        QTimer::singleShot(0, this, [] {
            ui::DialogService::instance().message(QStringLiteral("信息提示"), TypesetDoneText,
                                                  ui::Icon::Information);
        });
    }
}

// Marks the document readable before trying it. An empty stored document shows a blank view,
// editable unless page view is on. A failed load sets m_unreadable, so takeShownDocument keeps the
// stored bytes unless the view is changed.
void TSjEditForm::loadShown()
{
    const QByteArray& bytes = m_paper.document(m_shown);
    m_unreadable[m_shown] = false;
    if (bytes.isEmpty()) {
        // Nothing stored yet: hand entry starts a blank document.
        m_view->clear();
        if (!isPageView())
            m_view->setEditable(true);
        return;
    }
    QString error;
    if (!m_view->loadDocx(bytes, &error)) {
        m_unreadable[m_shown] = true;
        ui::error(error);
    }
}

// Returns false only when the view holds content that cannot be written as docx. An empty view
// leaves the stored document unchanged.
bool TSjEditForm::takeShownDocument()
{
    if (m_view->isEmpty())
        return true;
    // A stored document that could not be shown stays as it is unless something else was put in.
    if (m_unreadable[m_shown] && !m_view->isModified())
        return true;
    const QByteArray bytes = m_view->toDocx();
    if (bytes.isEmpty()) {
        ui::error(QStringLiteral("当前文档无法保存：") + m_view->lastError());
        return false;
    }
    m_paper.setDocument(m_shown, bytes);
    m_unreadable[m_shown] = false;
    return true;
}

void TSjEditForm::switchTo(EditedPaper::Document which)
{
    // If the shown document cannot be taken, the switch stops and the old document stays on screen
    // with the menu unchanged.
    if (which != m_shown) {
        if (!takeShownDocument())
            return;
        m_shown = which;
        loadShown();
    }
    for (int i = 0; i < EditedPaper::DocumentCount; ++i)
        m_entries.value(QLatin1String(documentEntries[i]))->setEnabled(i != m_shown);
    m_entries.value(QStringLiteral("CanshuEdit"))->setEnabled(m_paper.isHandEntry());
    updateCaption();
}

QString TSjEditForm::documentTitle() const
{
    switch (m_shown) {
    case EditedPaper::Content:
        return QStringLiteral("试卷正文");
    case EditedPaper::Answers:
        return QStringLiteral("答案卷正文");
    case EditedPaper::Combined:
        return QStringLiteral("复习卷正文");
    }
    return {};
}

void TSjEditForm::updateCaption()
{
    setWindowTitle(
        (m_paper.isHandEntry() ? QStringLiteral("手工录卷编辑:") : QStringLiteral("试卷排版打印:")) +
        documentTitle());
}

void TSjEditForm::ShitiEditClick()
{
    switchTo(EditedPaper::Content);
}

void TSjEditForm::DaanEditClick()
{
    switchTo(EditedPaper::Answers);
}

void TSjEditForm::FxEditClick()
{
    switchTo(EditedPaper::Combined);
}

void TSjEditForm::CanshuEditClick()
{
    if (!m_paper.isHandEntry())
        return;
    // The dialog works on a copy of the values, which replace the paper's only when it is
    // confirmed.
    TSjAttrForm form(m_db, m_paper.values(), this);
    if (form.exec() == QDialog::Accepted)
        m_paper.setValues(form.values());
}

void TSjEditForm::PageViewClick(bool on)
{
    // Page view is read-only and text view is editable.
    m_view->setEditable(!on);
    m_view->setMode(on ? word::DocumentView::Mode::Paper : word::DocumentView::Mode::Text);
}

void TSjEditForm::ExternalEditClick()
{
    QString error;
    if (!m_view->editInWordProcessor(&error))
        ui::error(error);
}

// Takes the shown document first, so its edits are saved too. For a stored paper, a database error
// and an outcome other than Done show different messages; for a new paper they show the same one.
bool TSjEditForm::save()
{
    if (!takeShownDocument())
        return false;
    const bool isNew = m_paper.kind() == EditedPaper::Kind::NewHandEntered;
    PaperStore::Outcome outcome;
    try {
        PaperStore store(m_db, m_courseId);
        outcome = m_paper.save(store);
    } catch (const db::DbError&) {
        ui::error(isNew ? newPaperFailedText : storedPaperFailedText);
        return false;
    }
    if (outcome != PaperStore::Outcome::Done) {
        ui::error(isNew ? newPaperFailedText : storedPaperGoneText);
        return false;
    }
    m_saved = true;
    return true;
}

void TSjEditForm::SaveExitClick()
{
    if (!save())
        return;
    // Set before done, so done does not ask again.
    m_leaving = Leaving::Save;
    done(QDialog::Accepted);
}

void TSjEditForm::CancelExitClick()
{
    m_leaving = Leaving::Discard;
    done(QDialog::Rejected);
}

// Every close comes through here, including reject from Esc or the window's close button. With no
// exit chosen yet the user is asked. A failed save keeps the dialog open and still undecided, so
// the next close asks again. The word processor is stopped before closing, and the result is
// Accepted only when saving succeeded.
void TSjEditForm::done(int result)
{
    if (m_leaving == Leaving::Undecided) {
        const ui::Answer answer = ui::DialogService::instance().ask(
            QStringLiteral("退出试卷编辑!"), SaveQuestion, ui::Buttons::YesNo, ui::Icon::Question);
        if (answer == ui::Answer::Yes) {
            if (!save())
                return;
            m_leaving = Leaving::Save;
        } else {
            m_leaving = Leaving::Discard;
        }
    }
    m_view->stopWordProcessor();
    QDialog::done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace korvo::paperbank
