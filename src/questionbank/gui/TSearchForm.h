#pragma once

#include "questionbank/QuestionEditorRecord.h"
#include "questionbank/SearchEngine.h"
#include "questionbank/SearchInput.h"
#include "questionbank/SearchResult.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace korvo::app {
struct SessionState;
}
namespace korvo::db {
class Database;
struct TMyRec;
} // namespace korvo::db
namespace korvo::word {
class DocumentView;
}

namespace korvo::questionbank {

struct QuestionEditorContext;
class TSearchFormResults;
class TSearchThread;

// "搜索": finds the questions of a catalogue subtree by words of their question and answer texts and by
// their parameters. The search runs on a worker (TSearchThread) and the list fills while it runs; the
// window stays usable and "停止搜索" keeps what was found. Results can be shown, edited, deleted and
// dragged onto the question-bank tree, which moves them (QuestionDragData, origin Search).
//
// A window of its own that belongs to the question-bank window: it is shown, not modally, over the
// modal bank window, hides when another window is activated or when it is closed, and keeps its results
// until it is activated for a catalogue again.
class TSearchForm : public QWidget
{
    Q_OBJECT
public:
    // What the window needs from the question-bank window that shows it.
    struct Links
    {
        app::SessionState* session = nullptr;
        // The shared connection (documents, edits, deletion). The search opens its own from its address.
        db::Database* database = nullptr;
        // Whether an entry of the bank window ("ModifyQuestionItem", "DeleteQuestionItem") is enabled.
        std::function<bool(const QString& objectName)> bankEntryEnabled;
        // The bank window's EditMode while an edit started here runs (2, then 0).
        std::function<void(int mode)> setBankEditMode;
        // Runs the question editor modally; true when the question was saved.
        std::function<bool(QuestionEditorContext& context, QWidget* parent)> runEditor;
        // Told after a question was saved here, and after questions were deleted here.
        std::function<void(int stId)> questionEdited;
        std::function<void()> questionsDeleted;
    };

    explicit TSearchForm(Links links, QWidget* parent = nullptr);
    ~TSearchForm() override;

    // What "试题搜索" does: the catalogue becomes the start of the search, the parameter lists are read
    // again (first row chosen), results and document view are emptied, and the window is shown. A search
    // still running for an earlier start is stopped and its results are dropped.
    void activateFor(int startId, const QString& startName);

    bool isSearching() const { return m_thread != nullptr; }
    int startId() const { return m_startId; }
    // The question ids of the selected results, top to bottom (what a drag carries).
    QList<int> selectedQuestionIds() const;
    // Takes a result out of the list (a drop on the bank tree moved it).
    void removeResult(int stId);
    TSearchFormResults* results() const { return m_results; }

    // Document shown: 0 none, 1 the question, 2 the answer.
    int shownDocument() const { return m_shown; }
    // The record edits started here use (CurQuestion).
    const QuestionEditorRecord& currentQuestion() const { return m_current; }

    // How the worker paces its statements (tests use short runs).
    void setPace(const SearchEngine::Pace& pace) { m_pace = pace; }

    // The pop-up menus' enabling rules (run when they open).
    void updateDocumentMenu();
    void updateResultMenu();

public Q_SLOTS:
    void StartButtonClick();        // "开始搜索"
    void StopButtonClick();         // "停止搜索"
    void ShowQuestionItemClick();   // "显示题目内容"
    void ShowAnswerItemClick();     // "显示答案内容"
    void ModifyQuestionItemClick(); // "修改试题"
    void DeleteResultItemClick();   // "删除试题"

Q_SIGNALS:
    // The worker has finished; found is the number of results listed.
    void searchFinished(int found);

protected:
    // While the window is shown, the activation of any window that is not its own (or a dialog it
    // opened) hides it.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchInput input() const;
    void setSearching(bool searching);
    void retireThread();
    void resultSelectionChanged();
    void showQuestion(int stId);
    void showAnswer(int stId);
    void clearDocument();
    bool isOwnWindow(const QWidget* window) const;
    void loadParameterLists();
    // The user's rights on a catalogue (account 0 has them all).
    db::TMyRec rightsOf(int muluId) const;
    int courseId() const;

    Links m_links;
    SearchEngine::Pace m_pace;
    int m_startId = 0;
    int m_shown = 0;
    QuestionEditorRecord m_current;
    TSearchThread* m_thread = nullptr;
    QList<QPointer<TSearchThread>> m_retired;

    QCheckBox* m_questionCheck;
    QLineEdit* m_questionEdit;
    QCheckBox* m_answerCheck;
    QLineEdit* m_answerEdit;
    QCheckBox* m_typeCheck;
    QComboBox* m_typeList;
    QCheckBox* m_difficultyCheck;
    QComboBox* m_difficultyList;
    QCheckBox* m_knowledgeCheck;
    QComboBox* m_knowledgeList;
    QCheckBox* m_levelCheck;
    QComboBox* m_levelList;
    QCheckBox* m_scoreCheck;
    QLineEdit* m_scoreEdit;
    QCheckBox* m_timeCheck;
    QLineEdit* m_timeEdit;
    QList<QWidget*> m_conditionControls;

    QPushButton* m_startButton;
    QPushButton* m_stopButton;
    QProgressBar* m_animation;
    QLabel* m_catalogueLabel;
    QLabel* m_startIdLabel;
    QLabel* m_searchingLabel;
    QLabel* m_countLabel;

    QTreeView* m_list;
    TSearchFormResults* m_results;
    word::DocumentView* m_view;
    QMenu* m_resultPopup;
    QAction* m_deleteItem;
    QMenu* m_documentPopup;
    QAction* m_showQuestionItem;
    QAction* m_showAnswerItem;
    QAction* m_modifyItem;
};

} // namespace korvo::questionbank
