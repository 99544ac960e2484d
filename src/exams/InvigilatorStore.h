#pragma once

#include "exams/ExamRows.h"

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::exams {

// A paper on the formal shortcut list.
struct ShortcutPaper
{
    int courseId = 0;
    int paperId = 0;
    QString name;
    double score = 0;
    int minutes = 0; // SJTIME, the reference answering time
};

struct Grader
{
    qint64 account = 0;
    QString name;
};

// A candidate of the watched exam as the invigilator's list shows him.
struct WatchedCandidate
{
    int account = 0;
    QString name; // the item's caption
    QString ip;   // its first sub-item
    int state = 0;
    bool alive = false; // icon 0; lost: icon 1
};

// The statements of the invigilation window: the shortcut list, graders, running exams, setting up,
// starting and cancelling an exam, and the candidate list with its heartbeat decay. Database errors
// are thrown (DbError); refusals are results.
class InvigilatorStore
{
public:
    explicit InvigilatorStore(db::Database& db) : m_db(db) {}

    QList<ShortcutPaper> shortcutPapers();
    QList<Grader> graders();
    QList<ExamListing> runningExams();

    struct Creation
    {
        enum class Failure
        {
            None,
            ExamRow,   // "设置考试信息时出错!"
            Questions, // "设置考试试题信息时出错!"
        };
        Failure failure = Failure::None;
        int examId = 0;
        int questions = 0;
    };
    // The exam row in state 0 and a copy of every question of the paper, in one transaction: a failure
    // leaves nothing behind. The times are the server's.
    Creation createExam(const ShortcutPaper& paper, int examMinutes, int gradingMinutes, qint64 grader,
                        const QString& teacherIp);
    // Starts an exam in state 0, stamping its times again from now. False when it is not in state 0
    // (started or cancelled by someone else meanwhile): an exam starts only once.
    bool startExam(int examId, int examMinutes, int gradingMinutes);
    // Cancels an exam in state 0; false when it is not in state 0.
    bool cancelExam(int examId);

    // The exam's candidates waiting or taking the exam. Each counter of at least DecayStep is lowered by
    // DecayStep and its candidate shown alive; the others are shown lost. When the decay cannot be written
    // the list is still read.
    QList<WatchedCandidate> refreshCandidates(int examId);

private:
    db::Database& m_db;
};

} // namespace korvo::exams
