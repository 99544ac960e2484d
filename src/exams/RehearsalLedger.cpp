/*
 * Records the answers rehearsal candidates sent and saw acknowledged, then checks the exam's
 * database rows against that record. AnswerDigest reduces an answer to comparable values and
 * converts it to log columns and a text line. sent() queues answers of unknown outcome per account
 * and question. acknowledged() keeps the newest confirmed answer and drops older queued ones.
 * verify() reads every answer row with its key and counts duplicates, lost answers and IsCorrect
 * values that differ from the key's verdict.
 */
#include "exams/RehearsalLedger.h"

#include "db/Database.h"
#include "exams/ExamRows.h"

#include <QCryptographicHash>

namespace korvo::exams {

namespace {

// Column names of the six choice letters, in letter order, for logColumns().
const char* const Letters[] = {"FINISH_A", "FINISH_B", "FINISH_C", "FINISH_D", "FINISH_E", "FINISH_F"};

// The verdict of the exam's key on a stored answer, by the rule the save statement applies.
bool keyVerdict(int type, const std::optional<bool>& trueFalse, const std::array<bool, 6>& chosen,
                const std::optional<bool>& keyTrueFalse, const std::array<bool, 6>& key)
{
    // A true/false answer is correct when it is set and equals the key, with an unset key counting
    // as false.
    if (type == TrueFalseType)
        return trueFalse.has_value() && *trueFalse == keyTrueFalse.value_or(false);
    if (type != SingleChoiceType && type != MultipleChoiceType)
        return false;
    // Every letter must match the key. A single choice must also tick exactly one letter: with no
    // letter ticked and none in the key, a multiple choice is correct but a single choice is not.
    int count = 0;
    for (int letter = 0; letter < 6; ++letter) {
        if (chosen[letter] != key[letter])
            return false;
        count += chosen[letter] ? 1 : 0;
    }
    return type == MultipleChoiceType || count == 1;
}

} // namespace

AnswerDigest AnswerDigest::of(const CandidateAnswer& answer)
{
    AnswerDigest d;
    d.written = answer.isWritten();
    // Written answers are compared only by the MD5 of their document bytes; their objective fields
    // stay at defaults.
    if (d.written) {
        d.md5 = QCryptographicHash::hash(answer.document, QCryptographicHash::Md5).toHex();
    } else {
        d.trueFalse = answer.trueFalse;
        d.chosen = answer.chosen;
    }
    return d;
}

QStringList AnswerDigest::logColumns() const
{
    if (written)
        return {QStringLiteral("KAOSHEN_DAAN ") + QString::fromLatin1(md5)};
    QStringList columns;
    // A set true/false value gives one column. Otherwise all six letter columns appear if any
    // letter is chosen, and none if no letter is chosen.
    if (trueFalse)
        columns << QStringLiteral("FINISH_TORF %1").arg(*trueFalse ? 1 : 0);
    else if (std::find(chosen.begin(), chosen.end(), true) != chosen.end())
        for (int letter = 0; letter < 6; ++letter)
            columns
                << QStringLiteral("%1 %2").arg(QLatin1String(Letters[letter])).arg(chosen[letter] ? 1 : 0);
    return columns;
}

QString AnswerDigest::toText() const
{
    if (written)
        return QStringLiteral("W:") + QString::fromLatin1(md5);
    // Objective form "O:<tf>:<six digits>", with "-" for no true/false value. A true answer with
    // letter A chosen gives "O:1:100000".
    QString text =
        QStringLiteral("O:") +
        (trueFalse ? (*trueFalse ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("-"));
    text += QLatin1Char(':');
    for (bool c : chosen)
        text += c ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

std::optional<AnswerDigest> AnswerDigest::fromText(const QString& text)
{
    AnswerDigest d;
    if (text.startsWith(QLatin1String("W:"))) {
        d.written = true;
        d.md5 = text.mid(2).toLatin1();
        return d;
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    // Rejects anything not split into exactly three parts with six letter digits. Any digit other
    // than '1' reads as not chosen.
    if (parts.size() != 3 || parts[0] != QLatin1String("O") || parts[2].size() != 6)
        return std::nullopt;
    if (parts[1] != QLatin1String("-"))
        d.trueFalse = parts[1] == QLatin1String("1");
    for (int letter = 0; letter < 6; ++letter)
        d.chosen[letter] = parts[2].at(letter) == QLatin1Char('1');
    return d;
}

void RehearsalLedger::sent(int account, qint64 questionId, qint64 sequence, const AnswerDigest& answer)
{
    // Until acknowledged, a sent answer's outcome is unknown and verify() accepts it in the row.
    Entry& e = m_entries[{account, questionId}];
    e.unknown.append({sequence, answer});
}

void RehearsalLedger::acknowledged(int account, qint64 questionId, qint64 sequence,
                                   const AnswerDigest& answer)
{
    // Counts every acknowledgement, including stale ones ignored below.
    ++m_acknowledged;
    Entry& e = m_entries[{account, questionId}];
    // Sent 5, 6, 7 then acknowledged 6 leaves 7 unknown. A later acknowledgement of 5 changes
    // nothing.
    if (e.lastAcknowledged && e.lastAcknowledged->first > sequence)
        return; // an older answer's late reply: the newer one stands
    e.lastAcknowledged = std::make_pair(sequence, answer);
    // Everything sent before it is overwritten by it.
    e.unknown.removeIf([&](const std::pair<qint64, AnswerDigest>& s) { return s.first <= sequence; });
}

RehearsalLedger::Verdict RehearsalLedger::verify(db::Database& db, int examId) const
{
    Verdict v;
    // Counts (account, answer row) pairs that appear more than once in the exam.
    v.duplicates =
        db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT SACCOUNT, KaoshiSTList_ID FROM STUDENT_SJ_ST "
                                 "WHERE Kaoshi_ID = ? GROUP BY SACCOUNT, KaoshiSTList_ID "
                                 "HAVING count(*) > 1) d"),
                  {examId})
            .toLongLong();
    if (v.duplicates > 0)
        v.problems << QStringLiteral("%1 answer rows exist more than once").arg(v.duplicates);

    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT s.SACCOUNT, s.KaoshiSTList_ID, s.FINISH_TORF, s.FINISH_A, s.FINISH_B, s.FINISH_C, "
            "s.FINISH_D, s.FINISH_E, s.FINISH_F, s.KAOSHEN_DAAN, s.IsCorrect, k.TX, k.TORFANSWER, k.A, "
            "k.B, k.C, k.D, k.E, k.F FROM STUDENT_SJ_ST s JOIN KAOSHISTLIST k "
            "ON k.KaoshiSTList_ID = s.KaoshiSTList_ID WHERE s.Kaoshi_ID = ?"),
        {examId});
    while (q.next()) {
        const int account = q.value(0).toInt();
        const qint64 question = q.value(1).toLongLong();
        const auto it = m_entries.constFind({account, question});
        // Rows with no acknowledged answer in the ledger are not checked.
        if (it == m_entries.constEnd() || !it->lastAcknowledged)
            continue;
        ++v.checked;
        const int type = q.value(11).toInt();
        AnswerDigest stored;
        // Types outside the true/false … multiple-choice range are treated as written.
        stored.written = type < TrueFalseType || type > MultipleChoiceType;
        std::array<bool, 6> key{};
        for (int letter = 0; letter < 6; ++letter) {
            stored.chosen[letter] = q.value(3 + letter).toBool();
            key[letter] = q.value(13 + letter).toBool();
        }
        stored.trueFalse = optionalBool(q.value(2));
        if (stored.written) {
            // Rebuilt with only the MD5 so it compares equal to a digest made by AnswerDigest::of.
            stored = AnswerDigest{};
            stored.written = true;
            stored.md5 = QCryptographicHash::hash(q.value(9).toByteArray(), QCryptographicHash::Md5).toHex();
        }
        bool found = stored == it->lastAcknowledged->second;
        for (const auto& later : it->unknown)
            found = found || stored == later.second;
        const QString where = QStringLiteral("account %1 question %2").arg(account).arg(question);
        if (!found) {
            ++v.lost;
            // The problems list stops growing at 20 entries, the duplicate line included.
            if (v.problems.size() < 20)
                v.problems << where + QStringLiteral(": holds %1, acknowledged %2")
                                          .arg(stored.toText(), it->lastAcknowledged->second.toText());
        }
        // IsCorrect is checked only for objective rows, against keyVerdict applied to the stored
        // values.
        if (!stored.written) {
            const bool expected =
                keyVerdict(type, stored.trueFalse, stored.chosen, optionalBool(q.value(12)), key);
            if (q.value(10).toBool() != expected) {
                ++v.wrongIsCorrect;
                if (v.problems.size() < 20)
                    v.problems << where + QStringLiteral(": IsCorrect is not the key's verdict");
            }
        }
    }
    return v;
}

QList<int> RehearsalLedger::completeScripts(db::Database& db, int examId, const QList<int>& accounts)
{
    QList<int> complete;
    for (int account : accounts) {
        const int rows =
            db.scalar(
                  QStringLiteral("SELECT count(*) FROM STUDENT_SJ_ST WHERE Kaoshi_ID = ? AND SACCOUNT = ?"),
                  {examId, account})
                .toInt();
        const int answered =
            db.scalar(QStringLiteral(
                          "SELECT count(*) FROM STUDENT_SJ_ST WHERE Kaoshi_ID = ? AND SACCOUNT = ? AND "
                          "(FINISH_TORF IS NOT NULL OR FINISH_A IS NOT NULL OR FINISH_B IS NOT NULL OR "
                          "FINISH_C IS NOT NULL OR FINISH_D IS NOT NULL OR FINISH_E IS NOT NULL OR "
                          "FINISH_F IS NOT NULL OR KAOSHEN_DAAN IS NOT NULL)"),
                      {examId, account})
                .toInt();
        // An account with no rows in the exam is never complete.
        if (rows > 0 && rows == answered)
            complete << account;
    }
    return complete;
}

} // namespace korvo::exams
