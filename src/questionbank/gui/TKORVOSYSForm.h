#pragma once

#include <optional>

#include "db/TMyRec.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "questionbank/gui/QuestionDragData.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;

namespace korvo::app {
struct SessionState;
}

namespace korvo::questionbank {

class QuestionCatalogueTree;
class QuestionListWidget;

// "题库管理": the working window of one course's question bank. The catalogue tree ("StTreeView") on
// the left, the selected catalogue's questions ("ListView1") on the right above the selected
// question's document, a tool bar and a status bar. Catalogue operations, listing, showing documents
// and media, and moving and copying questions and catalogues are done here; the other functions of
// the window's menus are plugged in through QuestionBankActions.
//
// Leaving through the menu sets the session's ExitMode (0 leave the program, 1 choose another course,
// 2 log in as another user) and closes the window. Nothing the window does when it closes touches the
// database.
class TKORVOSYSForm : public QDialog, public QuestionBankHost
{
    Q_OBJECT
public:
    // Uses the program's installed functions (QuestionBankActions::installed()).
    explicit TKORVOSYSForm(app::SessionState& session, QWidget* parent = nullptr);
    TKORVOSYSForm(app::SessionState& session, const QuestionBankActions& actions, QWidget* parent = nullptr);
    ~TKORVOSYSForm() override;

    // QuestionBankHost
    app::SessionState& session() override { return m_session; }
    db::Database& database() override;
    QWidget* window() override { return this; }
    db::TMyRec* selectedCatalogue() override;
    bool unlockSelectedCatalogue() override;
    QList<int> selectedQuestionIds() const override;
    QTreeWidget* questionList() override;
    QTreeWidget* catalogueTree() override;
    word::DocumentView* documentView() override { return m_view; }
    QProgressBar* progressBar() override { return m_progress; }
    const CourseParameterNames& parameterNames() const override { return m_names; }
    bool reloadParameterNames() override;
    void showSelectedCatalogue() override;
    void refreshQuestionRow(int stId) override;
    void clearDocumentView() override;
    SubtreeStatistics selectedSubtreeStatistics() override;
    int editMode() const override { return m_editMode; }
    void setEditMode(int mode) override { m_editMode = mode; }
    bool batchChange() const override { return m_batchChange; }
    void setBatchChange(bool on) override { m_batchChange = on; }
    bool isEntryEnabled(const QString& objectName) const override;

    // Window state.
    enum DocumentShown
    {
        NothingShown = 0,
        QuestionShown = 1,
        AnswerShown = 2,
    };
    int documentShown() const { return m_shown; }
    bool copyMode() const { return m_copyMode; }
    // The catalogue marked by "复制目录"; MuluId -1 when none.
    const db::TMyRec& copiedCatalogue() const { return m_copied; }
    QAction* entry(const QString& objectName) const;
    QLabel* statusPanel(int index) const { return m_panels[size_t(index)]; }

    // Handlers of the window's commands (tool buttons, menus and pop-ups).
    void RootButtonClick();      // "根目录"
    void SubButtonClick();       // "子目录", "增加子目录...", "新建子目录"
    void DeleteCatalogueClick(); // "删除目录"
    void RenameCatalogueClick(); // "重命名目录"
    void PasswordClick();        // "访问口令..."
    void CopyCatalogueClick();   // "复制目录"
    void PasteCatalogueClick();  // "粘贴目录"
    void SearchButtonClick();    // "试题搜索"
    void SelectAllClick();       // "全选试题"
    void MediaButtonClick();     // "多媒体"
    void ShowQuestionClick();    // "显示题目内容"
    void ShowAnswerClick();      // "显示答案内容"
    void HelpClick();            // "系统帮助": the user's manual
    void setDragMode(bool copy); // "移动"/"复制", "移动状态"/"复制状态"
    void leave(int exitMode);    // "完全退出" 0, "退出更换课程" 1, "退出更换用户" 2

    // Lists the catalogue of item (the tree's selection change).
    void StTreeViewChange(QTreeWidgetItem* item);
    // A drop on the catalogue targetId (0: beside every item).
    void StTreeViewDragDrop(int targetId, const QuestionDragData& data);
    // A left click on a catalogue: a locked root asks for its password and is then listed.
    void StTreeViewClick(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls (TKORVOSYSForm.cpp).
    void buildLayout();
    QTreeWidgetItem* currentCatalogueItem() const;
    db::TMyRec* record(QTreeWidgetItem* item) const;
    QuestionCatalogueStore store();
    void setEntriesEnabled(const QStringList& names, bool enabled);
    void startProgress(int maximum);
    void stepProgress();
    void endProgress();

    // Menus, tool bar and pop-ups (TKORVOSYSFormMenus.cpp).
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    QAction* makeAction(const QString& name, const QString& text, const QString& hint = {});
    void plug(QAction* action, const QuestionBankActions::Action QuestionBankActions::*member);
    void catalogueContextMenu(const QPoint& pos);
    void listContextMenu(const QPoint& pos);
    void documentContextMenu(const QPoint& globalPos);

    // The catalogue tree (TKORVOSYSFormCatalogue.cpp).
    void loadCatalogues();
    // The selected catalogue when a sub-catalogue may go below it; otherwise says why not and gives nullptr.
    QTreeWidgetItem* catalogueForNewChild();
    // Creates a sub-catalogue below item and shows it; on failure says why and gives nothing.
    std::optional<db::TMyRec> addSubCatalogue(QTreeWidgetItem* item, const QString& name);
    // Shows a sub-catalogue the store created below item, or says why it did not.
    std::optional<db::TMyRec> showCreated(QTreeWidgetItem* item,
                                          const QuestionCatalogueStore::Created& created);
    QTreeWidgetItem* addCatalogueItem(QTreeWidgetItem* parent, const db::TMyRec& rec);
    void updateImage(QTreeWidgetItem* item);
    // Asks for the password of a locked root; true when item may be worked on.
    bool unlock(QTreeWidgetItem* item);
    bool storeName(QTreeWidgetItem* item, const QString& name);
    void rememberRights(const db::TMyRec& rec);
    db::TMyRec rightsOf(int muluId) const;
    void StTreeViewExpanded(QTreeWidgetItem* item);
    bool StTreeViewEditing(QTreeWidgetItem* item);
    void StTreeViewEdited(QTreeWidgetItem* item, const QString& oldText);

    // The question list and the document view (TKORVOSYSFormQuestions.cpp).
    QVector<int> leavesOf(QTreeWidgetItem* item) const;
    void showQuestionItem();
    void showDocument(int which);

    // Drops on the tree (TKORVOSYSFormMoving.cpp).
    void dropQuestionsFromList(QTreeWidgetItem* target, const QuestionDragData& data);
    void dropQuestionsFromSearch(QTreeWidgetItem* target, const QuestionDragData& data);
    void dropCatalogue(QTreeWidgetItem* target, const QuestionDragData& data);

    app::SessionState& m_session;
    QuestionBankActions m_actions;
    CourseParameterNames m_names;
    std::array<QIcon, 5> m_images;

    QuestionCatalogueTree* m_tree = nullptr;
    QuestionListWidget* m_list = nullptr;
    word::DocumentView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QWidget* m_cataloguePanel = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progress = nullptr;
    QMenu* m_cataloguePopup = nullptr;
    QMenu* m_listPopup = nullptr;
    QMenu* m_documentPopup = nullptr;
    QHash<QString, QAction*> m_entries;

    db::TMyRec m_copied;
    int m_shown = NothingShown;
    int m_editMode = 0;
    bool m_batchChange = false;
    bool m_copyMode = false;
    bool m_listing = false;
    bool m_mayCreateRoots = false;
};

} // namespace korvo::questionbank
