#pragma once

#include "grading/ScriptRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// One finished script of a person, as the score window lists it.
struct ScoreRow
{
    int examId = 0;
    QString paperName;
    int state = 0;
    QDateTime beginTime;
    QDateTime endTime;
    QDateTime gradingDeadline;
    qint64 grader = 0;
    QString graderName;
    double paperTotal = 0; // SJ_FENZHI
    double total = 0;      // SJ_DEFEN
    int courseId = 0;
};

// A question of a script as the score window shows it.
struct ScriptQuestion
{
    qint64 copyId = 0; // KaoshiSTList_ID
    int tx = 0;
    double scoreValue = 0;
    double score = 0; // DEFEN
    bool correct = false;
    ScriptRules::ObjectiveChoice choice;

    // The points shown: the score value of a correct objective answer, 0 of a wrong one, the grader's
    // score of a written one.
    double points() const { return ScriptRules::points(tx, scoreValue, correct, score); }
};

// The statements of the score window for one person's account. A script is shown once its exam has
// ended: closed (state 3), or awaiting grading after the exam's end (state 2). Nothing of a running
// exam is read, not even its questions or reference answers. Database errors throw db::DbError.
class ScoreViewStore
{
public:
    ScoreViewStore(db::Database& db, int account) : m_db(db), m_account(account) {}

    int account() const { return m_account; }

    // The person's finished scripts by start time.
    QList<ScoreRow> scores();
    // "待阅中" for a script awaiting grading before its grading deadline, else "已阅毕".
    static QString stateText(const ScoreRow& row, const QDateTime& now);
    static inline const QString AwaitingText = QStringLiteral("待阅中");
    static inline const QString FinishedText = QStringLiteral("已阅毕");

    // The questions of the person's script of an exam, by type.
    QList<ScriptQuestion> questions(int examId);

    struct Documents
    {
        QByteArray question;
        QByteArray reference;
        QByteArray answer;
        QByteArray annotation;
    };
    // The documents of one question of the person's script; nothing when the script is not shown.
    std::optional<Documents> documents(int examId, qint64 copyId);

private:
    QString visibleScript(const QString& examColumn) const;

    db::Database& m_db;
    int m_account;
};

} // namespace korvo::grading
