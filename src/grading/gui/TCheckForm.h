#pragma once

#include "grading/GradingStore.h"
#include "grading/ScratchDocuments.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QTableWidget;

namespace korvo::app {
struct SessionState;
}

namespace korvo::db {
class Database;
}

namespace korvo::grading {

class ScriptPanes;

// "阅卷": the grader's queue of scripts, the written-answer questions of the chosen script, the question,
// reference answer, candidate's answer and annotation of the chosen question, and the score box. The
// score and annotation are saved whenever the grader leaves a question, a script or the window; a wrong
// score or a failed write keeps him where he is. Closing the window runs the completion pass.
//
// The window never learns who wrote a script: its statements (GradingStore) fetch no account or name.
class TCheckForm : public QDialog
{
    Q_OBJECT
public:
    TCheckForm(app::SessionState& session, db::Database& db, QWidget* parent = nullptr);
    ~TCheckForm() override;

    void done(int result) override;

    static inline const QString EmptyQueueText = QStringLiteral("当前没有待阅试卷！");
    static inline const QString NoWrittenText =
        QStringLiteral("该试卷没有除选择题判断题以外的试题！选择题判断题由系统自动判卷。");
    static inline const QString BadScoreText = QStringLiteral("试题得分设置错误！");
    static inline const QString WriteFailedText = QStringLiteral("写入远端答案时出错!");
    static inline const QString ReadingText = QStringLiteral("正读试题,参考答案,考生答案,批注...");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void queueRowChanged(int row);
    void questionRowChanged(int row);
    void enterScript(int row);   // ADOQuery1AfterScroll
    bool leaveScript();          // ADOQuery1BeforeScroll
    void enterQuestion(int row); // ADOQuery2AfterScroll
    bool leaveQuestion();        // ADOQuery2BeforeScroll
    void N1Click();              // "撰写批注"
    void N2Click();              // "另开窗口查看"
    void setControlsEnabled(bool enabled);
    void paneMenu(QMenu* menu, QAction* item, int kind, const QPoint& pos);

    enum class Save
    {
        Saved,
        BadScore,
        Failed,
    };
    // Saves the current question's score and annotation and says what went wrong.
    Save saveQuestion();

    app::SessionState& m_session;
    db::Database& m_db;
    GradingStore m_store;
    std::unique_ptr<ScratchDocuments> m_files;

    QTableWidget* m_queueGrid;
    QTableWidget* m_questionGrid;
    ScriptPanes* m_panes;
    QLineEdit* m_score;
    QMenu* m_annotationMenu;
    QMenu* m_answerMenu;
    QAction* m_N1;
    QAction* m_N2;

    QList<QueuedScript> m_queue;
    QList<GradedQuestion> m_questions;
    QHash<int, QString> m_typeNames;
    int m_script = -1;
    int m_question = -1;
    bool m_noWritten = false;
    bool m_saving = false;
    bool m_shown = false;
    bool m_moving = false; // a grid's row is being set by the window itself
    bool m_closed = false;
};

} // namespace korvo::grading
