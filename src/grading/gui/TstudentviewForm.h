#pragma once

#include "grading/ScoreViewStore.h"
#include "grading/ScratchDocuments.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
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

// "查询": one person's finished scripts, each with its state, grader, total and score, and for each
// question the question, the reference answer, the person's answer and the grader's annotation with the
// points earned. Nothing can be typed. Opening runs the completion pass first, so that scripts whose
// grading deadline has passed are totalled and closed.
class TstudentviewForm : public QDialog
{
    Q_OBJECT
public:
    TstudentviewForm(app::SessionState& session, db::Database& db, int account, QWidget* parent = nullptr);
    ~TstudentviewForm() override;

    void done(int result) override;

    static inline const QString NothingGradedText = QStringLiteral("当前没有阅毕试卷！");
    static inline const QString MissingBankText =
        QStringLiteral("试卷列表中的试题所属试题库可能已经不存在，查询出错！请先删除该考试记录");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void enterScript(int row);   // ADOQuery1AfterScroll
    void enterQuestion(int row); // ADOQuery2AfterScroll
    void N1Click();              // "查看批注"
    void N2Click();              // "另开窗口查看"
    void setControlsEnabled(bool enabled);

    app::SessionState& m_session;
    db::Database& m_db;
    ScoreViewStore m_store;
    std::unique_ptr<ScratchDocuments> m_files;

    QTableWidget* m_scriptGrid;
    QTableWidget* m_questionGrid;
    ScriptPanes* m_panes;
    QMenu* m_annotationMenu;
    QMenu* m_answerMenu;
    QAction* m_N1;
    QAction* m_N2;

    QDateTime m_now;
    QList<ScoreRow> m_scripts;
    QList<ScriptQuestion> m_questions;
    QHash<int, QString> m_typeNames;
    int m_script = -1;
    int m_question = -1;
    bool m_shown = false;
    bool m_moving = false;
};

} // namespace korvo::grading
