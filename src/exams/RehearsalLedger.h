#pragma once

#include "exams/CandidateAnswer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::exams {

// An answer as the rehearsal checks it: objective values, or the MD5 of a written answer's bytes.
struct AnswerDigest
{
    bool written = false;
    std::optional<bool> trueFalse;
    std::array<bool, 6> chosen{};
    QByteArray md5; // hex, written answers only

    static AnswerDigest of(const CandidateAnswer& answer);
    bool operator==(const AnswerDigest& other) const = default;

    // "COLUMN VALUE" pairs as the rehearsal log writes them: FINISH_TORF, or FINISH_A … FINISH_F with 1/0
    // (0: not chosen, stored as Null), or KAOSHEN_DAAN with the MD5.
    QStringList logColumns() const;
    // One text line and back, for journals kept in files.
    QString toText() const;
    static std::optional<AnswerDigest> fromText(const QString& text);
};

// What the candidates of a rehearsal sent and what they saw acknowledged, and the check of the database
// against it afterwards: each question's last acknowledged answer must be in its row, unless a later
// answer was sent whose outcome is unknown (then that one may be there instead); IsCorrect must be what
// the exam's key makes of the stored answer; no answer row may be there twice.
class RehearsalLedger
{
public:
    // Answers of one candidate to one question carry increasing sequence numbers.
    void sent(int account, qint64 questionId, qint64 sequence, const AnswerDigest& answer);
    void acknowledged(int account, qint64 questionId, qint64 sequence, const AnswerDigest& answer);
    qint64 acknowledgedCount() const { return m_acknowledged; }

    struct Verdict
    {
        qint64 checked = 0;        // rows with an acknowledged answer
        qint64 lost = 0;           // rows that do not hold what was acknowledged
        qint64 wrongIsCorrect = 0; // rows whose IsCorrect is not the key's verdict
        qint64 duplicates = 0;     // answer rows that exist more than once
        QStringList problems;      // the first few, for the log
        bool ok() const { return lost == 0 && wrongIsCorrect == 0 && duplicates == 0; }
    };
    Verdict verify(db::Database& db, int examId) const;

    // The accounts among these whose every answer row of the exam holds an answer.
    static QList<int> completeScripts(db::Database& db, int examId, const QList<int>& accounts);

private:
    struct Entry
    {
        std::optional<std::pair<qint64, AnswerDigest>> lastAcknowledged;
        QList<std::pair<qint64, AnswerDigest>> unknown; // sent after it, outcome not known
    };
    QHash<QPair<int, qint64>, Entry> m_entries;
    qint64 m_acknowledged = 0;
};

} // namespace korvo::exams
