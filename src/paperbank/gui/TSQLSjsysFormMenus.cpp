/*
 * Builds the menus, tool bar and pop-ups, and holds the window's commands that do not belong to a
 * folder, a paper or a question. Every action is made by makeAction, which registers it in
 * m_entries by object name; that is how entry and setEntriesEnabled find it later, and how the
 * pop-ups copy the enabled state of the matching menu entries. An action is either connected to a
 * member handler or plugged into a PaperBankActions member that runs with this window as its host.
 * The shortcut-list commands go through three helpers, each taking a flag that selects the formal
 * or the practice list.
 */
#include "paperbank/gui/TSQLSjsysForm.h"

#include "app/SessionState.h"
#include "app/gui/ManualWindow.h"
#include "db/DbError.h"
#include "paperbank/ShortcutLists.h"
#include "paperbank/gui/PaperBankWindowSupport.h"
#include "paperbank/gui/PaperFolderTree.h"
#include "paperbank/gui/PaperListWidget.h"
#include "paperbank/gui/TSetSjLeiForm.h"
#include "paperbank/gui/TSjShortCutForm.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/gui/CatalogueImages.h"
#include "ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolBar>

// The menus, the tool bar and the pop-ups of the paper-bank window, and the handlers that belong to no
// folder, paper or question: moving mode, the shortcut lists, paper types, the binding line, help and
// the ways out.

namespace korvo::paperbank {

using namespace bankwindow;

QAction* TSQLSjsysForm::makeAction(const QString& name, const QString& text, const QString& hint)
{
    // The action is parented to the window, so it lives as long as the window.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // A hint fills both the tool tip and the status tip; with no hint, both stay empty.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // QHash::insert replaces an earlier action of the same name, so each name should be registered
    // once.
    m_entries.insert(name, action);
    return action;
}

void TSQLSjsysForm::plug(QAction* action, const PaperBankActions::Action PaperBankActions::*member)
{
    // The member is resolved from m_actions only when the action is triggered, and the window is
    // passed as the host.
    connect(action, &QAction::triggered, this,
            [this, member] { PaperBankActions::run(m_actions.*member, *this); });
}

void TSQLSjsysForm::buildMenus()
{
    // The handler can be a member-function pointer or a lambda; connect accepts both with this as
    // the context object.
    auto item = [this](QMenu* menu, const char* name, const char* text, auto handler) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, handler);
        menu->addAction(a);
        return a;
    };
    auto plugged = [this](QMenu* menu, const char* name, const char* text,
                          const PaperBankActions::Action PaperBankActions::*member) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        plug(a, member);
        menu->addAction(a);
        return a;
    };

    QMenu* folders = m_menuBar->addMenu(QStringLiteral("卷库管理"));
    folders->setObjectName(QStringLiteral("FolderMenu"));
    item(folders, "N6", "新建根目录", &TSQLSjsysForm::NewRootsNodeClick);
    item(folders, "N7", "新建子目录", &TSQLSjsysForm::NewChildrenNodeClick);
    item(folders, "N30", "重命名目录", &TSQLSjsysForm::N30Click);
    item(folders, "N8", "删除目录及其中试卷", &TSQLSjsysForm::N8Click);
    folders->addSeparator();
    // The array index is the exit mode passed to leave: N12 gives 0, N11 gives 1 and N10 gives 2.
    const std::pair<const char*, const char*> exits[] = {
        {"N12", "完全退出"}, {"N11", "退出更改课程"}, {"N10", "退出更改用户"}};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* a = makeAction(QLatin1String(exits[mode].first), QString::fromUtf8(exits[mode].second));
        // Each exit action captures its own mode by value.
        connect(a, &QAction::triggered, this, [this, mode] { leave(mode); });
        folders->addAction(a);
    }

    QMenu* papers = m_menuBar->addMenu(QStringLiteral("试卷管理"));
    papers->setObjectName(QStringLiteral("PaperMenu"));
    item(papers, "N13", "人工组卷", &TSQLSjsysForm::N13Click);
    plugged(papers, "N14", "智能组卷", &PaperBankActions::strategyComposition);
    plugged(papers, "N20", "手工录卷", &PaperBankActions::handEntry);
    plugged(papers, "N24", "修改手工录入的试卷", &PaperBankActions::editHandEntered);
    papers->addSeparator();
    item(papers, "N21", "增题", &TSQLSjsysForm::N21Click);
    item(papers, "N22", "删题", &TSQLSjsysForm::N22Click);
    papers->addSeparator();
    item(papers, "N16", "保存试卷", &TSQLSjsysForm::N16Click);
    item(papers, "N17", "修改试卷名称", &TSQLSjsysForm::N17Click);
    item(papers, "N18", "试卷换名另存", &TSQLSjsysForm::N18Click);
    item(papers, "N32", "查找试卷", &TSQLSjsysForm::N32Click);
    item(papers, "N15", "删除试卷", &TSQLSjsysForm::N15Click);
    papers->addSeparator();
    item(papers, "N42", "设置试卷类型", &TSQLSjsysForm::N42Click);
    // The two move entries show the Active icon to mark the current mode; setMoving switches the
    // icon between them.
    item(papers, "N_move", "移动状态", [this] { setMoving(true); });
    item(papers, "N_movecancel", "取消移动状态", [this] { setMoving(false); });

    QMenu* print = m_menuBar->addMenu(QStringLiteral("打印试卷"));
    print->setObjectName(QStringLiteral("PrintMenu"));
    plugged(print, "N25", "试卷版面设置", &PaperBankActions::layoutSettings);
    item(print, "N26", "封装线内容设置", &TSQLSjsysForm::N26Click);
    plugged(print, "N27", "题型排版顺序设置", &PaperBankActions::typeOrder);
    print->addSeparator();
    plugged(print, "N29", "排版打印", &PaperBankActions::typeset);

    QMenu* help = m_menuBar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    item(help, "N31", "系统帮助", &TSQLSjsysForm::N31Click);
}

void TSQLSjsysForm::buildToolBar()
{
    // The tool button for an action gets the action's name plus "Widget", for example
    // "ToolButton3Widget".
    auto add = [this](const char* name, const char* text, const char* hint) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text), QString::fromUtf8(hint));
        m_toolBar->addAction(a);
        if (QWidget* w = m_toolBar->widgetForAction(a))
            w->setObjectName(QLatin1String(name) + QStringLiteral("Widget"));
        return a;
    };
    connect(add("NewRootsNode", "根目录", "新建卷库根目录"), &QAction::triggered, this,
            &TSQLSjsysForm::NewRootsNodeClick);
    connect(add("NewChildrenNode", "子目录", "新建卷库子目录"), &QAction::triggered, this,
            &TSQLSjsysForm::NewChildrenNodeClick);
    m_toolBar->addSeparator();
    connect(add("ToolButton3", "人工组卷", "人工组卷"), &QAction::triggered, this, &TSQLSjsysForm::N13Click);
    // Automatic composition appears only on the tool bar; no menu entry offers it.
    plug(add("ToolButton1", "自动组卷", "自动组卷"), &PaperBankActions::automaticComposition);
    plug(add("ToolButton4", "智能组卷", "智能组卷"), &PaperBankActions::strategyComposition);
    plug(add("ToolButton11", "手工录卷", "手工录卷"), &PaperBankActions::handEntry);
    m_toolBar->addSeparator();
    connect(add("ToolButton6", "增题", "向试卷中增加试题"), &QAction::triggered, this,
            &TSQLSjsysForm::N21Click);
    connect(add("ToolButton7", "删题", "从试卷中删除试题"), &QAction::triggered, this,
            &TSQLSjsysForm::N22Click);
    m_toolBar->addSeparator();
    plug(add("ToolButton10", "排版打印", "试卷排版打印"), &PaperBankActions::typeset);
    connect(add("ToolButton12", "试卷统计", "当前试卷试题参数统计"), &QAction::triggered, this,
            &TSQLSjsysForm::ToolButton12Click);
    QAction* media = add("ToolButton2", "多媒体", "多媒体");
    // The multimedia button starts disabled, and nothing in this window enables it.
    media->setEnabled(false);
    connect(media, &QAction::triggered, this, &TSQLSjsysForm::ToolButton2Click);
}

void TSQLSjsysForm::buildPopups()
{
    m_folderPopup = new QMenu(this);
    m_folderPopup->setObjectName(QStringLiteral("PopupMenu1"));
    // The pop-up has its own actions, registered under their own names; folderContextMenu copies
    // their enabled state before showing.
    QAction* a = makeAction(QStringLiteral("MenuItem3"), QStringLiteral("增加子目录..."));
    connect(a, &QAction::triggered, this, &TSQLSjsysForm::NewChildrenNodeClick);
    m_folderPopup->addAction(a);
    a = makeAction(QStringLiteral("MenuItem4"), QStringLiteral("删除目录"));
    connect(a, &QAction::triggered, this, &TSQLSjsysForm::N8Click);
    m_folderPopup->addAction(a);
    a = makeAction(QStringLiteral("MenuItem1"), QStringLiteral("访问口令..."));
    connect(a, &QAction::triggered, this, &TSQLSjsysForm::MenuItem1Click);
    m_folderPopup->addAction(a);
    // Never shown and without a function.
    a = makeAction(QStringLiteral("FolderStatisticsItem"), QStringLiteral("试卷统计..."));
    a->setVisible(false);
    m_folderPopup->addAction(a);

    m_paperPopup = new QMenu(this);
    m_paperPopup->setObjectName(QStringLiteral("PopupMenu2"));
    // The three formal-list commands are built from a table of name, text and handler.
    const std::tuple<const char*, const char*, void (TSQLSjsysForm::*)()> formal[] = {
        {"N33", "加入到快捷试卷列表，用于联机考试", &TSQLSjsysForm::N33Click},
        {"N34", "显示正式试卷快捷列表", &TSQLSjsysForm::N34Click},
        {"N35", "清除正式试卷快捷列表", &TSQLSjsysForm::N35Click}};
    for (const auto& [name, text, handler] : formal) {
        a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, handler);
        m_paperPopup->addAction(a);
    }
    // The practice list's commands work, but their submenu is not offered.
    QMenu* practice = m_paperPopup->addMenu(QStringLiteral("练习试卷快捷列表"));
    practice->setObjectName(QStringLiteral("PracticeMenu"));
    practice->menuAction()->setVisible(false);
    const std::tuple<const char*, const char*, void (TSQLSjsysForm::*)()> practiceItems[] = {
        {"N38", "加入到练习试卷快捷列表，用于联机练习", &TSQLSjsysForm::N38Click},
        {"N39", "显示练习试卷快捷列表", &TSQLSjsysForm::N39Click},
        {"N40", "清除练习试卷快捷列表", &TSQLSjsysForm::N40Click}};
    for (const auto& [name, text, handler] : practiceItems) {
        a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, handler);
        practice->addAction(a);
    }

    m_documentPopup = new QMenu(this);
    m_documentPopup->setObjectName(QStringLiteral("PopupMenu3"));
    a = makeAction(QStringLiteral("MenuItem5"), QStringLiteral("显示题目内容"));
    connect(a, &QAction::triggered, this, &TSQLSjsysForm::MenuItem5Click);
    m_documentPopup->addAction(a);
    a = makeAction(QStringLiteral("MenuItem8"), QStringLiteral("显示答案内容"));
    connect(a, &QAction::triggered, this, &TSQLSjsysForm::MenuItem8Click);
    m_documentPopup->addAction(a);
}

void TSQLSjsysForm::folderContextMenu(const QPoint& pos)
{
    // Right-clicking empty space shows no menu.
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    // The clicked folder becomes current first, which runs the selection handlers before the menu
    // opens.
    m_tree->setCurrentItem(item);
    // Adding a child and deleting follow the enabled state of the tool bar and menu entries, so a
    // command that is disabled there is disabled here too.
    entry(QStringLiteral("MenuItem3"))->setEnabled(entry(QStringLiteral("NewChildrenNode"))->isEnabled());
    entry(QStringLiteral("MenuItem4"))->setEnabled(entry(QStringLiteral("N8"))->isEnabled());
    entry(QStringLiteral("MenuItem1"))
        ->setEnabled(questionbank::CatalogueLock::isRoot(*rec) &&
                     !questionbank::CatalogueLock::isLocked(*rec));
    // The menu opens 10 px right of and below the click.
    m_folderPopup->popup(m_tree->viewport()->mapToGlobal(pos) + QPoint(10, 10));
}

void TSQLSjsysForm::paperContextMenu(const QPoint& pos)
{
    // Only adding needs a selection; showing and clearing the lists are always offered.
    const bool selected = !m_papers->selectedItems().isEmpty();
    entry(QStringLiteral("N33"))->setEnabled(selected);
    entry(QStringLiteral("N38"))->setEnabled(selected);
    m_paperPopup->popup(m_papers->viewport()->mapToGlobal(pos));
}

void TSQLSjsysForm::documentContextMenu(const QPoint& globalPos)
{
    // Each entry switches to the other content: "显示题目内容" is enabled only while the answer is
    // shown, and "显示答案内容" only while the question is shown. With nothing shown, both are disabled.
    entry(QStringLiteral("MenuItem5"))->setEnabled(m_shown == AnswerShown);
    entry(QStringLiteral("MenuItem8"))->setEnabled(m_shown == QuestionShown);
    m_documentPopup->popup(globalPos);
}

void TSQLSjsysForm::setMoving(bool on)
{
    m_moving = on;
    m_tree->setMoving(on);
    m_papers->setMoving(on);
    // Indexing m_images with Active relies on that constant being below the array size of 5.
    const QIcon active = m_images[questionbank::CatalogueImages::Active];
    entry(QStringLiteral("N_move"))->setIcon(on ? active : QIcon());
    entry(QStringLiteral("N_movecancel"))->setIcon(on ? QIcon() : active);
}

void TSQLSjsysForm::loadParameterNames()
{
    try {
        // On a database error the names are left empty, so the check below reports the first kind
        // as missing.
        m_names = questionbank::CourseParameterNames::load(database(), m_session.CurCourseID);
    } catch (const db::DbError&) {
        m_names = questionbank::CourseParameterNames();
    }
    // The first empty table is named; the window opens all the same.
    const QList<questionbank::CourseParameterNames::Kind> missing = m_names.missing();
    if (!missing.isEmpty())
        ui::DialogService::instance().message(
            QStringLiteral("提醒！"), questionbank::CourseParameterNames::emptyMessage(missing.first()),
            ui::Icon::Information);
}

void TSQLSjsysForm::N26Click()
{
    const std::optional<QString> text = ui::inputBox(
        QStringLiteral("输入封装线内容"), QStringLiteral("封装线内容"), m_layout.bindingLineContent());
    // A cancelled prompt leaves the setting unchanged.
    if (!text)
        return;
    // If writing fails, the message ends with the settings file's path.
    if (!m_layout.setBindingLineContent(*text))
        ui::error(QStringLiteral("写入设置文件失败！") + m_layout.filePath());
}

void TSQLSjsysForm::N42Click()
{
    TSetSjLeiForm form(database(), this);
    form.exec();
}

void TSQLSjsysForm::N31Click()
{
    app::ManualWindow::open(this);
}

void TSQLSjsysForm::leave(int exitMode)
{
    // ExitMode is set before accept, so the caller can read it when the dialog returns. accept
    // goes through done, which first offers to save a pending change.
    m_session.ExitMode = exitMode;
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Shortcut lists

void TSQLSjsysForm::addToShortcutList(bool formal)
{
    // The ids are taken before any row is deselected, so the loop covers the selection as it was.
    const QList<int> ids = m_papers->selectedIds();
    ShortcutLists lists(database(), m_session.CurCourseID);
    const ShortcutLists::List list = formal ? ShortcutLists::List::Formal : ShortcutLists::List::Practice;
    {
        // Papers are deselected one by one as they are handled; the lists below react once at the end.
        const QSignalBlocker block(m_papers);
        for (int id : ids) {
            QTreeWidgetItem* item = m_papers->findPaper(id);
            ShortcutLists::Outcome outcome;
            try {
                outcome = lists.add(list, id);
            } catch (const db::DbError&) {
                // A database error counts as AlreadyListed, so the per-paper failure message
                // naming the id is shown.
                outcome = ShortcutLists::Outcome::AlreadyListed;
            }
            // Each handled paper is deselected before its outcome is checked, including the one
            // that stops the loop.
            if (item)
                item->setSelected(false);
            // A missing or hand-entered paper stops the whole run. For example, with three papers
            // of which the second is hand-entered, the user sees "加入成功！", then the hand-entered
            // message, and the third paper is not tried and stays selected.
            if (outcome == ShortcutLists::Outcome::PaperMissing) {
                plainMessage(paperNotFoundText(id));
                break;
            }
            if (outcome == ShortcutLists::Outcome::HandEntered) {
                plainMessage(QStringLiteral("手工录入试卷不能发布！"));
                break;
            }
            // Each paper gets a message of its own, including each success.
            if (outcome == ShortcutLists::Outcome::Done)
                plainMessage(QStringLiteral("加入成功！"));
            else
                plainMessage(QStringLiteral("向快捷试卷列表添加") + QString::number(id) +
                             QStringLiteral("号试卷失败！可能列表中已经有该试卷。"));
        }
    }
    // The blocker is gone by now, so the paper list's selection handler runs once for the final
    // selection.
    SjListViewChange();
}

void TSQLSjsysForm::showShortcutList(bool formal)
{
    // The list dialog is modal and opened for the chosen list of the current course.
    TSjShortCutForm form(database(), m_session.CurCourseID,
                         formal ? ShortcutLists::List::Formal : ShortcutLists::List::Practice, this);
    form.exec();
}

void TSQLSjsysForm::clearShortcutList(bool formal)
{
    // A failed clear is only reported; nothing else changes.
    try {
        ShortcutLists(database(), m_session.CurCourseID)
            .clear(formal ? ShortcutLists::List::Formal : ShortcutLists::List::Practice);
    } catch (const db::DbError&) {
        plainMessage(QStringLiteral("清空快捷试卷列表失败！"));
    }
}

void TSQLSjsysForm::N33Click()
{
    // The N33 to N35 handlers act on the formal list.
    addToShortcutList(true);
}

void TSQLSjsysForm::N34Click()
{
    showShortcutList(true);
}

void TSQLSjsysForm::N35Click()
{
    clearShortcutList(true);
}

void TSQLSjsysForm::N38Click()
{
    // The N38 to N40 handlers act on the practice list.
    addToShortcutList(false);
}

void TSQLSjsysForm::N39Click()
{
    showShortcutList(false);
}

void TSQLSjsysForm::N40Click()
{
    clearShortcutList(false);
}

} // namespace korvo::paperbank
