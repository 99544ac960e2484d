/*
 * Builds the window's menu bar, tool bar and three pop-up menus out of QActions, each registered
 * under its object name in m_entries so the rest of the form can reach it by that name. An entry
 * either calls a handler of the form directly or, through plug, runs a member of the m_actions
 * table. The three context-menu handlers read the shared m_entries state. Just before a pop-up
 * opens, they set each pop-up entry's enabled state from the current selection and from the
 * matching menu or tool bar entry, so buildMenus, buildToolBar and buildPopups must all have run
 * first. reloadParameterNames loads the course's parameter names and enables the
 * parameter-dependent entries only when no parameter table is empty.
 */
#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/SessionState.h"
#include "app/gui/ManualWindow.h"
#include "db/DbError.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The menus, the tool bar and the pop-ups of the question-bank window, and the handlers that belong to
// no catalogue or question.

namespace korvo::questionbank {

using namespace bankwindow;

namespace {

// Entries that need the course's parameters; disabled while a parameter table is empty.
const QStringList ParameterDependent = {
    QStringLiteral("PartialImportItem"),
    QStringLiteral("WORD2"),
    QStringLiteral("AddQuestionItem"),
    QStringLiteral("ModifyQuestionItem"),
    QStringLiteral("BatchParamItem"),
    QStringLiteral("DeleteQuestionItem"),
    QStringLiteral("DragModeItem"),
    QStringLiteral("N31"),
    QStringLiteral("Word1"),
    QStringLiteral("NewRootItem"),
    QStringLiteral("NewSubItem"),
    QStringLiteral("DeleteCatalogueItem"),
    QStringLiteral("RenameCatalogueItem"),
    QStringLiteral("NewQuestionButton"),
    QStringLiteral("BatchParamButton"),
    QStringLiteral("DeleteQuestionButton"),
    QStringLiteral("MoveButton"),
    QStringLiteral("CopyButton"),
    QStringLiteral("RootButton"),
    QStringLiteral("SubButton"),
    QStringLiteral("DeleteCatalogueButton"),
    QStringLiteral("SearchButton"),
};
// The four settings entries. reloadParameterNames enables these whatever tables are missing,
// unlike the ParameterDependent entries above.
const QStringList ParameterSettings = {QStringLiteral("TxSetItem"), QStringLiteral("NanduSetItem"),
                                       QStringLiteral("ZhishiSetItem"), QStringLiteral("ZhongyaoSetItem")};

} // namespace

// The name serves both as the Qt object name and as the key in m_entries that entry and
// setEntriesEnabled look up. The action is parented to the form, which therefore owns it. An empty
// hint leaves both the tool tip and the status tip unset.
QAction* TKORVOSYSForm::makeAction(const QString& name, const QString& text, const QString& hint)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    m_entries.insert(name, action);
    return action;
}

// member points at a data member of QuestionBankActions. The lambda reads m_actions.*member when
// the action fires, not when it is plugged, so a callback stored in m_actions after the menus are
// built is still the one that runs.
void TKORVOSYSForm::plug(QAction* action, const QuestionBankActions::Action QuestionBankActions::*member)
{
    connect(action, &QAction::triggered, this,
            [this, member] { QuestionBankActions::run(m_actions.*member, *this); });
}

// Fills the menu bar with four menus in this order: catalogue, question, settings, help. Hidden
// entries are still created and registered, so lookups and enable/disable calls by name reach them
// like any other entry.
void TKORVOSYSForm::buildMenus()
{
    QMenu* catalogue = m_menuBar->addMenu(QStringLiteral("题库管理"));
    catalogue->setObjectName(QStringLiteral("CatalogueMenu"));
    QAction* a = makeAction(QStringLiteral("NewRootItem"), QStringLiteral("新建根目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::RootButtonClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("NewSubItem"), QStringLiteral("新建子目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SubButtonClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("DeleteCatalogueItem"), QStringLiteral("删除目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::DeleteCatalogueClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("RenameCatalogueItem"), QStringLiteral("重命名目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::RenameCatalogueClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("N35"), QStringLiteral("输出目录"));
    plug(a, &QuestionBankActions::outputCatalogue);
    catalogue->addAction(a);
    catalogue->addSeparator();
    // Paired by index with exitTexts below; the loop bound of 3 has to match both arrays.
    const std::pair<const char*, int> exits[] = {{"ExitChangeUserItem", app::ExitChangeUser},
                                                 {"ExitChangeCourseItem", app::ExitChangeCourse},
                                                 {"ExitProgramItem", app::ExitProgram}};
    const QString exitTexts[] = {QStringLiteral("退出更换用户"), QStringLiteral("退出更换课程"),
                                 QStringLiteral("完全退出")};
    for (int i = 0; i < 3; ++i) {
        a = makeAction(QLatin1String(exits[i].first), exitTexts[i]);
        // Copied into a local so that each lambda captures its own exit mode by value.
        const int mode = exits[i].second;
        connect(a, &QAction::triggered, this, [this, mode] { leave(mode); });
        catalogue->addAction(a);
    }

    QMenu* question = m_menuBar->addMenu(QStringLiteral("试题管理"));
    question->setObjectName(QStringLiteral("QuestionMenu"));
    a = makeAction(QStringLiteral("AddQuestionItem"), QStringLiteral("增加试题"));
    plug(a, &QuestionBankActions::newQuestion);
    question->addAction(a);
    a = makeAction(QStringLiteral("ModifyQuestionItem"), QStringLiteral("修改试题及参数"));
    plug(a, &QuestionBankActions::modifyQuestion);
    question->addAction(a);
    a = makeAction(QStringLiteral("BatchParamItem"), QStringLiteral("批量修改试题参数"));
    plug(a, &QuestionBankActions::batchChange);
    // Hidden from the menu but kept in m_entries and connected, so its enabled state can still be
    // set by name.
    a->setVisible(false);
    question->addAction(a);
    a = makeAction(QStringLiteral("DeleteQuestionItem"), QStringLiteral("删除试题"));
    plug(a, &QuestionBankActions::deleteQuestions);
    question->addAction(a);
    a = makeAction(QStringLiteral("SelectAllItem"), QStringLiteral("全选试题"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SelectAllClick);
    question->addAction(a);
    // The submenu's own action is not made by makeAction, so it is named and inserted into
    // m_entries by hand. Disabling DragModeItem through ParameterDependent then disables the whole
    // submenu.
    QMenu* mode = question->addMenu(QStringLiteral("复制或移动状态切换"));
    mode->setObjectName(QStringLiteral("DragModeMenu"));
    mode->menuAction()->setObjectName(QStringLiteral("DragModeItem"));
    m_entries.insert(QStringLiteral("DragModeItem"), mode->menuAction());
    a = makeAction(QStringLiteral("MoveModeItem"), QStringLiteral("移动状态"));
    // false selects move mode. setDragMode also updates the two tool bar buttons, so the menu and
    // the tool bar stay in step.
    connect(a, &QAction::triggered, this, [this] { setDragMode(false); });
    mode->addAction(a);
    a = makeAction(QStringLiteral("CopyModeItem"), QStringLiteral("复制状态"));
    connect(a, &QAction::triggered, this, [this] { setDragMode(true); });
    mode->addAction(a);
    question->addSeparator();
    a = makeAction(QStringLiteral("N31"), QStringLiteral("带参数从Word文档读入试题到当前目录"));
    plug(a, &QuestionBankActions::wordImport);
    question->addAction(a);
    a = makeAction(QStringLiteral("Word1"), QStringLiteral("带参数读入试题修正"));
    plug(a, &QuestionBankActions::wordImportCorrected);
    question->addAction(a);
    // Import variants that are never offered.
    for (const auto& [name, text] :
         {std::pair{"TorFImportItem", "判断题"}, std::pair{"SingleImportItem", "单选题"},
          std::pair{"MultiImportItem", "多选题"}}) {
        a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        a->setVisible(false);
        question->addAction(a);
    }
    a = makeAction(QStringLiteral("N46"), QStringLiteral("不带参数导入"));
    plug(a, &QuestionBankActions::wordImportPlain);
    question->addAction(a);
    question->addSeparator();
    a = makeAction(QStringLiteral("WORD2"), QStringLiteral("当前目录试题输出"));
    plug(a, &QuestionBankActions::outputQuestions);
    question->addAction(a);
    a = makeAction(QStringLiteral("WORD3"), QStringLiteral("试题带参数输出"));
    plug(a, &QuestionBankActions::outputWithParameters);
    question->addAction(a);
    a = makeAction(QStringLiteral("N37"), QStringLiteral("试题带参数输出修正"));
    plug(a, &QuestionBankActions::outputCorrected);
    question->addAction(a);
    a = makeAction(QStringLiteral("N41"), QStringLiteral("试题带参数输出修正2"));
    plug(a, &QuestionBankActions::outputCorrected2);
    a->setVisible(false);
    question->addAction(a);

    QMenu* settings = m_menuBar->addMenu(QStringLiteral("系统设置"));
    settings->setObjectName(QStringLiteral("SettingsMenu"));
    const std::pair<const char*, const char*> tabs[] = {{"TxSetItem", "题型设置"},
                                                        {"NanduSetItem", "难度设置"},
                                                        {"ZhishiSetItem", "知识类型设置"},
                                                        {"ZhongyaoSetItem", "级别设置"}};
    // The tab passed on is ParameterTab(i), so the row order of tabs decides which tab each entry
    // opens.
    for (int i = 0; i < 4; ++i) {
        a = makeAction(QLatin1String(tabs[i].first), QString::fromUtf8(tabs[i].second));
        const auto tab = QuestionBankActions::ParameterTab(i);
        connect(a, &QAction::triggered, this, [this, tab] {
            // Checked each time the entry fires; when no callback is set, the user only sees the
            // not-available message.
            if (m_actions.parameterSettings)
                m_actions.parameterSettings(*this, tab);
            else
                ui::inform(QuestionBankActions::notAvailableText());
        });
        settings->addAction(a);
    }
    // Hidden and connected to nothing, yet it is listed in ParameterDependent, so its enabled
    // state still follows the parameter tables.
    a = makeAction(QStringLiteral("PartialImportItem"), QStringLiteral("部分试题导入"));
    a->setVisible(false);
    settings->addAction(a);
    settings->addSeparator();
    a = makeAction(QStringLiteral("N_dc"), QStringLiteral("试题导出"));
    plug(a, &QuestionBankActions::exportBank);
    settings->addAction(a);
    a = makeAction(QStringLiteral("N_dr"), QStringLiteral("试题导入"));
    plug(a, &QuestionBankActions::importBank);
    settings->addAction(a);

    QMenu* help = m_menuBar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    a = makeAction(QStringLiteral("HelpItem"), QStringLiteral("系统帮助"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::HelpClick);
    help->addAction(a);
}

// Every button goes through the add lambda, which registers the action and appends it to
// m_toolBar. When the tool bar has made a widget for the action, the lambda names that widget
// after the action plus "Widget". It returns the action so the caller can connect it or plug it.
void TKORVOSYSForm::buildToolBar()
{
    auto add = [this](const char* name, const char* text, const char* hint) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text), QString::fromUtf8(hint));
        m_toolBar->addAction(a);
        if (QWidget* w = m_toolBar->widgetForAction(a))
            w->setObjectName(QLatin1String(name) + QStringLiteral("Widget"));
        return a;
    };
    connect(add("RootButton", "根目录", "新建题库根目录"), &QAction::triggered, this,
            &TKORVOSYSForm::RootButtonClick);
    connect(add("SubButton", "子目录", "新建题库子目录"), &QAction::triggered, this,
            &TKORVOSYSForm::SubButtonClick);
    connect(add("DeleteCatalogueButton", "删除目录", "删除题库目录及所含试题"), &QAction::triggered, this,
            &TKORVOSYSForm::DeleteCatalogueClick);
    connect(add("SearchButton", "试题搜索", "检索当前目录试题"), &QAction::triggered, this,
            &TKORVOSYSForm::SearchButtonClick);
    m_toolBar->addSeparator();
    plug(add("NewQuestionButton", "新试题", "新建试题"), &QuestionBankActions::newQuestion);
    plug(add("BatchParamButton", "修改参数", "成批修改试题参数"), &QuestionBankActions::batchChange);
    plug(add("DeleteQuestionButton", "删除试题", "删除选中试题"), &QuestionBankActions::deleteQuestions);
    m_toolBar->addSeparator();
    QAction* move = add("MoveButton", "移动", "移动试题状态");
    QAction* copy = add("CopyButton", "复制", "复制试题状态");
    // Move and copy are checkable and share an exclusive group, so clicking one unchecks the
    // other. setDragMode sets both check states explicitly as well, so a mode chosen from the menu
    // also shows on the tool bar.
    move->setCheckable(true);
    copy->setCheckable(true);
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    group->addAction(move);
    group->addAction(copy);
    connect(move, &QAction::triggered, this, [this] { setDragMode(false); });
    connect(copy, &QAction::triggered, this, [this] { setDragMode(true); });
    m_toolBar->addSeparator();
    connect(add("SelectAllButton", "全选试题", "全选试题"), &QAction::triggered, this,
            &TKORVOSYSForm::SelectAllClick);
    // Starts disabled. StTreeViewChange and showQuestionItem switch it off, and showQuestionItem
    // switches it on again only when the shown question has media.
    QAction* media = add("MediaButton", "多媒体", "");
    media->setEnabled(false);
    connect(media, &QAction::triggered, this, &TKORVOSYSForm::MediaButtonClick);
}

// Creates the pop-ups for the catalogue tree, the question list and the document view. Their
// entries are enabled or disabled by the matching context-menu handler each time a pop-up opens,
// not here.
void TKORVOSYSForm::buildPopups()
{
    m_cataloguePopup = new QMenu(this);
    m_cataloguePopup->setObjectName(QStringLiteral("CataloguePopup"));
    QAction* a = makeAction(QStringLiteral("AddSubPopupItem"), QStringLiteral("增加子目录..."));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SubButtonClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("DeletePopupItem"), QStringLiteral("删除目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::DeleteCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("CopyCatalogueItem"), QStringLiteral("复制目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::CopyCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("PasteCatalogueItem"), QStringLiteral("粘贴目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::PasteCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("PasswordItem"), QStringLiteral("访问口令..."));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::PasswordClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("StatisticsItem"), QStringLiteral("试题统计..."));
    plug(a, &QuestionBankActions::statistics);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("DifficultyFeedbackItem"), QStringLiteral("难度修正..."));
    plug(a, &QuestionBankActions::difficultyCorrection);
    // Visibility is decided once, from whether the callback is set when the pop-up is built.
    // Triggering it still goes through plug, which reads the callback when it fires.
    a->setVisible(bool(m_actions.difficultyCorrection));
    m_cataloguePopup->addAction(a);

    m_listPopup = new QMenu(this);
    m_listPopup->setObjectName(QStringLiteral("ListPopup"));
    a = makeAction(QStringLiteral("ListBatchItem"), QStringLiteral("批量修改属性"));
    plug(a, &QuestionBankActions::batchChange);
    m_listPopup->addAction(a);
    a = makeAction(QStringLiteral("ListDeleteItem"), QStringLiteral("删除试题"));
    plug(a, &QuestionBankActions::deleteQuestions);
    m_listPopup->addAction(a);

    m_documentPopup = new QMenu(this);
    m_documentPopup->setObjectName(QStringLiteral("DocumentPopup"));
    a = makeAction(QStringLiteral("ShowQuestionItem"), QStringLiteral("显示题目内容"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::ShowQuestionClick);
    m_documentPopup->addAction(a);
    a = makeAction(QStringLiteral("ShowAnswerItem"), QStringLiteral("显示答案内容"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::ShowAnswerClick);
    m_documentPopup->addAction(a);
    m_documentPopup->addSeparator();
    a = makeAction(QStringLiteral("ModifyDocItem"), QStringLiteral("修改试题"));
    plug(a, &QuestionBankActions::modifyQuestion);
    m_documentPopup->addAction(a);
}

// pos is in the list viewport's coordinates. Each entry needs at least one selected row and also
// an enabled main entry: DeleteQuestionItem for delete, and the tool bar's BatchParamButton for
// batch change. Whatever reloadParameterNames has disabled therefore stays disabled here too.
void TKORVOSYSForm::listContextMenu(const QPoint& pos)
{
    const bool selected = !m_list->selectedItems().isEmpty();
    entry(QStringLiteral("ListDeleteItem"))
        ->setEnabled(selected && isEntryEnabled(QStringLiteral("DeleteQuestionItem")));
    entry(QStringLiteral("ListBatchItem"))
        ->setEnabled(selected && isEntryEnabled(QStringLiteral("BatchParamButton")));
    m_listPopup->popup(m_list->viewport()->mapToGlobal(pos));
}

// globalPos is already in screen coordinates. With the question shown only "show answer" is
// offered, and with the answer shown only "show question" is offered, so the two entries toggle.
// With nothing shown, neither is offered and modifying is off.
void TKORVOSYSForm::documentContextMenu(const QPoint& globalPos)
{
    entry(QStringLiteral("ShowQuestionItem"))->setEnabled(m_shown == AnswerShown);
    entry(QStringLiteral("ShowAnswerItem"))->setEnabled(m_shown == QuestionShown);
    entry(QStringLiteral("ModifyDocItem"))
        ->setEnabled(m_shown != NothingShown && isEntryEnabled(QStringLiteral("ModifyQuestionItem")));
    m_documentPopup->popup(globalPos);
}

// A click on empty space, or on a row without a record, opens nothing. Otherwise the clicked row
// becomes current first, and the entries are judged for that catalogue.
void TKORVOSYSForm::catalogueContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    m_tree->setCurrentItem(item);
    entry(QStringLiteral("AddSubPopupItem"))->setEnabled(isEntryEnabled(QStringLiteral("SubButton")));
    entry(QStringLiteral("DeletePopupItem"))
        ->setEnabled(isEntryEnabled(QStringLiteral("DeleteCatalogueButton")));
    // A password can be set only on a root catalogue that is not locked, and only by a session
    // with QuestionAddRight.
    entry(QStringLiteral("PasswordItem"))
        ->setEnabled(CatalogueLock::isRoot(*rec) && !CatalogueLock::isLocked(*rec) &&
                     m_session.QuestionAddRight);
    // Only a leaf can be copied: it must have no loaded child rows, and its record must also say
    // it has no children.
    entry(QStringLiteral("CopyCatalogueItem"))->setEnabled(item->childCount() == 0 && !rec->HasChild);
    // m_copied.MuluId of -1 is the value this check treats as nothing copied.
    entry(QStringLiteral("PasteCatalogueItem"))->setEnabled(m_copied.MuluId != -1);
    // The pop-up opens 10 pixels right of and below the click point.
    m_cataloguePopup->popup(m_tree->viewport()->mapToGlobal(pos) + QPoint(10, 10));
}

void TKORVOSYSForm::SelectAllClick()
{
    m_list->selectAll();
}

// m_copyMode is what dropQuestionsFromList reads when a drop arrives. The chosen mode's menu entry
// gets the Active image and the other gets an empty icon, so the menu marks the current mode.
void TKORVOSYSForm::setDragMode(bool copy)
{
    m_copyMode = copy;
    entry(QStringLiteral("MoveButton"))->setChecked(!copy);
    entry(QStringLiteral("CopyButton"))->setChecked(copy);
    entry(QStringLiteral("MoveModeItem"))->setIcon(copy ? QIcon() : m_images[CatalogueImages::Active]);
    entry(QStringLiteral("CopyModeItem"))->setIcon(copy ? m_images[CatalogueImages::Active] : QIcon());
}

void TKORVOSYSForm::HelpClick()
{
    app::ManualWindow::open(this);
}

// ExitMode is stored in the session before accept closes the dialog, so it is already set when the
// dialog returns.
void TKORVOSYSForm::leave(int exitMode)
{
    m_session.ExitMode = exitMode;
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Parameter names

bool TKORVOSYSForm::reloadParameterNames()
{
    // A database error does not propagate: it leaves a default-constructed set of names, and
    // whatever that set reports as missing is handled below like any empty table.
    try {
        m_names = CourseParameterNames::load(database(), m_session.CurCourseID);
    } catch (const db::DbError&) {
        m_names = CourseParameterNames();
    }
    const QList<CourseParameterNames::Kind> missing = m_names.missing();
    // One reminder is shown for each missing kind.
    for (CourseParameterNames::Kind kind : missing)
        ui::remind(CourseParameterNames::emptyMessage(kind));
    setEntriesEnabled(ParameterSettings, true);
    // Returns true only when no kind is missing, which is also the only case in which the
    // parameter-dependent entries are enabled.
    setEntriesEnabled(ParameterDependent, missing.isEmpty());
    return missing.isEmpty();
}

} // namespace korvo::questionbank
