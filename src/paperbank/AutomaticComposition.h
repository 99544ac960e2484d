#pragma once

#include <QList>
#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

class CompositionRandom;

// One row of zidongzujuan: the number of questions and the score per question asked for a type.
struct AutomaticTypeRow
{
    int type = 0;  // tx
    int count = 0; // ts, "组卷题数"
    int score = 0; // tf, "每题分数"
    bool operator==(const AutomaticTypeRow&) const = default;
};

// Automatic composition: counting the questions of a range of leaf folders by type, the course's
// settings in zidongzujuan, and drawing questions at random by counts per type. Reads the range in
// set-based statements; the drawing works in memory.
class AutomaticComposition
{
public:
    // Only types 1 to 19 take part.
    static constexpr int MaxType = 19;
    static constexpr int MaxLeafFolders = 10000;

    AutomaticComposition(db::Database& db, int courseId);

    // "统计题数": per type id (index 1 .. 100) the number of questions in the folders and the sum of
    // their scores, each rounded to the nearest whole number.
    struct Counts
    {
        QVector<int> count;
        QVector<int> scoreSum;
        int of(int type) const { return type >= 0 && type < count.size() ? count[type] : 0; }
        int scoreOf(int type) const { return type >= 0 && type < scoreSum.size() ? scoreSum[type] : 0; }
    };
    Counts count(const QList<int>& leafFolders);

    // The course's rows, by type.
    QList<AutomaticTypeRow> settings();
    // Replaces the course's rows, in one transaction.
    void storeSettings(const QList<AutomaticTypeRow>& rows);

    struct Draw
    {
        enum class Outcome
        {
            Done,
            NotEnoughNew, // "组题到当前试卷": fewer new questions of a type than asked for
        };
        Outcome outcome = Outcome::Done;
        int type = 0;         // with NotEnoughNew: the type
        QList<int> questions; // the drawn questions, in the order the paper lists them
    };

    // "组新试卷": for every row with a count, that many distinct questions of the type. A leaf folder is
    // drawn with equal chance, then one of its questions of the type; a folder without one, or a
    // question already drawn, is drawn again. The counts must not exceed the range's (checked by the
    // caller with the counts of count()).
    Draw drawNew(const QList<int>& leafFolders, const QList<AutomaticTypeRow>& rows,
                 CompositionRandom& random);

    // "组题到当前试卷": the same from the questions of the range that the paper does not hold yet, each
    // candidate of the type equally likely.
    Draw drawInto(const QList<int>& leafFolders, const QList<AutomaticTypeRow>& rows,
                  const QList<int>& inPaper, CompositionRandom& random);

    static inline const QString CountExceedsBankText = QStringLiteral("设定试题数目超过库中试题数！");
    static inline const QString NotEnoughNewText = QStringLiteral("为避免和已有试题重复，经检查发现题数不够");
    static inline const QString NoCountsChosenText = QStringLiteral("没有选择正确题数。");
    static inline const QString NoPaperText = QStringLiteral("没有选定已经组好的试卷");

private:
    struct Candidate
    {
        int stId;
        int folderId;
        int type;
    };
    QVector<Candidate> candidates(const QList<int>& leafFolders, const QList<AutomaticTypeRow>& rows);

    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
