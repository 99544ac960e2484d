#pragma once

#include "db/TMyRec.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/PaperRecord.h"
#include "paperbank/WorkingQuestionList.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/PaperBankHost.h"
#include "paperbank/gui/PaperDragData.h"
#include "questionbank/CourseParameterNames.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <array>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::paperbank {

class PaperCatalogueStore;
class PaperFolderTree;
class PaperListWidget;
class PaperStore;
class TSelectStForm;

// "卷库管理": the paper bank of one course. The paper folder tree ("SjkTreeView") on the left; on the
// right the papers of the selected folder ("SjListView"), the questions of the selected paper
// ("SjStListView", the working list that composition changes and "保存试卷" writes back) and the
// document of the selected question. Folder and paper operations, manual composition, statistics and
// the shortcut lists are done here; automatic, strategy and hand-entered composition, layout and
// typesetting are plugged in through PaperBankActions.
//
// Leaving through the menu sets the session's ExitMode (0 leave the program, 1 choose another course,
// 2 log in as another user) and closes the window; a pending change of the paper is offered for
// saving first.
class TSQLSjsysForm : public QDialog, public PaperBankHost
{
    Q_OBJECT
public:
    // Uses the program's installed functions and the user's layout settings file.
    explicit TSQLSjsysForm(app::SessionState& session, QWidget* parent = nullptr);
    TSQLSjsysForm(app::SessionState& session, const PaperBankActions& actions,
                  const LayoutSettingsFile& layout, QWidget* parent = nullptr);
    ~TSQLSjsysForm() override;

    // PaperBankHost
    app::SessionState& session() override { return m_session; }
    db::Database& database() override;
    QWidget* window() override { return this; }
    std::optional<int> targetFolder() override;
    int selectedFolderId() const override;
    QList<int> selectedPaperIds() const override;
    std::optional<PaperRecord> selectedPaper() override;
    WorkingQuestionList& workingList() override { return m_working; }
    void workingListChanged() override;
    bool paperChanged() const override { return m_paperChanged; }
    void setPaperChanged(bool changed) override { m_paperChanged = changed; }
    bool saveSelectedPaper() override;
    void reloadFolder() override;
    bool selectPaper(int paperId) override;
    const questionbank::CourseParameterNames& parameterNames() const override { return m_names; }
    QTreeWidget* questionCatalogueTree() override;
    QProgressBar* progressBar() override { return m_progress; }
    word::DocumentView* documentView() override { return m_view; }
    void clearDocumentView() override;
    LayoutSettingsFile layoutSettings() const override { return m_layout; }

    // What the preview shows.
    enum DocumentShown
    {
        NothingShown = 0,
        QuestionShown = 1,
        AnswerShown = 2,
    };
    int documentShown() const { return m_shown; }
    bool isMoving() const { return m_moving; }
    // The paper whose questions the working list holds (0 when none).
    int workingPaperId() const { return m_workingPaperId; }
    QAction* entry(const QString& objectName) const;
    TSelectStForm* pickingWindow() const { return m_picking; }

    // Handlers of the window's commands.
    void NewRootsNodeClick();    // "根目录", "新建根目录"
    void NewChildrenNodeClick(); // "子目录", "新建子目录", "增加子目录..."
    void N30Click();             // "重命名目录"
    void N8Click();              // "删除目录及其中试卷", "删除目录"
    void MenuItem1Click();       // "访问口令..."
    void N13Click();             // "人工组卷"
    void N21Click();             // "增题"
    void N22Click();             // "删题"
    void N15Click();             // "删除试卷"
    void N32Click();             // "查找试卷"
    void N16Click();             // "保存试卷"
    void N17Click();             // "修改试卷名称"
    void N18Click();             // "试卷换名另存"
    void N42Click();             // "设置试卷类型"
    void N26Click();             // "封装线内容设置"
    void ToolButton12Click();    // "试卷统计"
    void ToolButton2Click();     // "多媒体"
    void MenuItem5Click();       // "显示题目内容"
    void MenuItem8Click();       // "显示答案内容"
    void N33Click();             // "加入到快捷试卷列表，用于联机考试"
    void N34Click();             // "显示正式试卷快捷列表"
    void N35Click();             // "清除正式试卷快捷列表"
    void N38Click();             // "加入到练习试卷快捷列表，用于联机练习"
    void N39Click();             // "显示练习试卷快捷列表"
    void N40Click();             // "清除练习试卷快捷列表"
    void N31Click();             // "系统帮助"
    void setMoving(bool on);     // "移动状态" / "取消移动状态"
    void leave(int exitMode);    // "完全退出" 0, "退出更改课程" 1, "退出更改用户" 2
    void SpeedButton2Click();    // "×": shrinks the folder panel

    // The tree's selection change: lists the folder's papers.
    void SjkTreeViewChange(QTreeWidgetItem* item);
    // A left click on a folder: a locked root asks its password and is then listed.
    void SjkTreeViewClick(QTreeWidgetItem* item);
    // A drop on the folder targetId.
    void SjkTreeViewDragDrop(int targetId, const PaperDragData& data);
    // The paper list's selection change.
    void SjListViewChange();
    // The question list's selection change: shows the question.
    void SjStListViewChange();

    // Called by the picking window when it hides: "增题" and "删题" are offered again.
    void pickingWindowHidden();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls and wiring (TSQLSjsysForm.cpp).
    void buildLayout();
    void setEntriesEnabled(const QStringList& names, bool enabled);
    PaperCatalogueStore folderStore();
    PaperStore paperStore();
    void startProgress(int maximum);
    void stepProgress();
    void endProgress();
    QTreeWidgetItem* currentFolderItem() const;
    db::TMyRec* record(QTreeWidgetItem* item) const;

    // Menus, tool bar and pop-ups (TSQLSjsysFormMenus.cpp).
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    QAction* makeAction(const QString& name, const QString& text, const QString& hint = {});
    void plug(QAction* action, const PaperBankActions::Action PaperBankActions::*member);
    void folderContextMenu(const QPoint& pos);
    void paperContextMenu(const QPoint& pos);
    void documentContextMenu(const QPoint& globalPos);
    void loadParameterNames();
    void showShortcutList(bool formal);
    void clearShortcutList(bool formal);
    void addToShortcutList(bool formal);

    // The folder tree (TSQLSjsysFormFolders.cpp).
    void loadFolders();
    QTreeWidgetItem* addFolderItem(QTreeWidgetItem* parent, const db::TMyRec& rec);
    void updateImage(QTreeWidgetItem* item);
    bool unlock(QTreeWidgetItem* item);
    bool storeName(QTreeWidgetItem* item, const QString& name);
    void SjkTreeViewExpanded(QTreeWidgetItem* item);
    bool SjkTreeViewEditing(QTreeWidgetItem* item);
    void SjkTreeViewEdited(QTreeWidgetItem* item, const QString& oldText);
    void dropFolder(QTreeWidgetItem* target, const PaperDragData& data);

    // The paper list (TSQLSjsysFormPapers.cpp).
    void showPapers(const QVector<PaperRecord>& papers, bool append);
    // Offers to save a pending change of the working paper; the change is dropped on No.
    void offerSave();
    bool savePaper(int paperId);
    void refreshPaperRow();
    void loadWorkingList(int paperId);
    void dropPapers(QTreeWidgetItem* target, const PaperDragData& data);
    // The one selected paper's id after the given check messages; 0 after a refusal.
    int singlePaperNotPublished(const QString& noneText, const QString& publishedText);

    // The question list and the preview (TSQLSjsysFormQuestions.cpp).
    void showWorkingList();
    QList<int> selectedQuestionRows() const;
    void showDocument(int which);
    void sortQuestions(int column);

    app::SessionState& m_session;
    PaperBankActions m_actions;
    LayoutSettingsFile m_layout;
    questionbank::CourseParameterNames m_names;
    std::array<QIcon, 5> m_images;
    WorkingQuestionList m_working;

    PaperFolderTree* m_tree = nullptr;
    PaperListWidget* m_papers = nullptr;
    QTreeWidget* m_questions = nullptr;
    word::DocumentView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QWidget* m_folderPanel = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_folderPopup = nullptr;
    QMenu* m_paperPopup = nullptr;
    QMenu* m_documentPopup = nullptr;
    QHash<QString, QAction*> m_entries;
    TSelectStForm* m_picking = nullptr;

    int m_workingPaperId = 0;
    int m_shown = NothingShown;
    bool m_paperChanged = false;
    bool m_moving = false;
    bool m_closing = false;
    bool m_listing = false;
};

} // namespace korvo::paperbank
