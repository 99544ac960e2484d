#pragma once

#include "grading/ExamRecords.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace korvo::app {
struct SessionState;
}

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// "考试信息统计": the manager's view of every exam with its state, the score list of one exam by
// department, a candidate's exam history, the spreadsheet exports of these and the word-processor export
// of one candidate's script. Opening runs the completion pass.
class TKaoshiTongjiForm : public QDialog
{
    Q_OBJECT
public:
    TKaoshiTongjiForm(app::SessionState& session, db::Database& db, QWidget* parent = nullptr);

    static inline const QString BadAccountText = QStringLiteral("请输入正确工号！");
    static inline const QString HistoryFirstText = QStringLiteral("请先按工号查询某员工参加过的考试。");
    static inline const QString DeleteQuestion =
        QStringLiteral("该次考试所有人的成绩和答卷都将被删除，不能恢复。继续吗？");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click(); // "↑删除该次考试所有人成绩"
    bool Button2Click(); // "查询↓"
    void Button3Click(); // "输出>>>"
    void Button4Click(); // "↑查询该次考试结果↓"
    void Button5Click(); // "时间过滤"
    void Button6Click(); // "打印"
    void Button7Click(); // "查询该考生考试明细>>>"
    void Button9Click(); // "输出该考生该次考试明细>>>"
    void BitBtn1Click(); // "输出成绩列表"

    void showExams(QList<ExamRecord> rows);
    void fillExamGrid();
    const ExamRecord* selectedExam() const;
    const ScoreListRow* selectedCandidate() const;
    // Asks for the file to write, with the suggested name; empty when the user cancels.
    QString askFile(const QString& suggested, const QString& filter, const QString& suffix);

    app::SessionState& m_session;
    db::Database& m_db;
    ExamRecords m_records;

    QCheckBox* m_byAccount;
    QLineEdit* m_account;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableWidget* m_examGrid;
    QTableWidget* m_scoreGrid;
    QLineEdit* m_passMark;

    QDateTime m_now;
    QList<ExamRecord> m_exams; // the list the exam grid was filled from
    QList<ExamRecord> m_shown; // the rows the grid shows (after the time filter)
    bool m_filtered = false;
    std::optional<ExamRecord> m_scoreExam; // the exam whose score list is open
    QList<ScoreListRow> m_scores;
    bool m_opened = false;
};

} // namespace korvo::grading
