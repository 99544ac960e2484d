#pragma once

#include "paperbank/CompositionInput.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>

namespace korvo::paperbank {

// Why a strategy cannot be composed, said before any search.
struct CompositionRefusal
{
    enum class Reason
    {
        TypeShareTooLarge, // a type's share needs more score than the range holds
        ZeroAverage,       // a type's questions average 0 points while its share is not 0
        TooFewQuestions,   // the pool holds fewer entries than the planned number of questions
        TooManyQuestions,  // the plan needs more than 100 questions
    };
    Reason reason = Reason::TypeShareTooLarge;
    QString message;
    int type = 0; // the type concerned, where there is one

    static inline const QString TypeShareTooLargeText =
        QStringLiteral("组卷方案的题型设置有问题，所选试题范围中没有这么多试题!");
    static inline const QString TooFewQuestionsText = QStringLiteral("试题太少，无法组成试卷!");
    static inline const QString TooManyQuestionsText = QStringLiteral("无法组成多于100道试题的试卷!");
    static QString zeroAverageText(const QString& typeName);
};

// The numbers a strategy composition plans before it searches: per type the average score and the
// planned number of questions, per category the target score, per chapter the target score and the
// planned number of questions of each type.
struct CompositionPlan
{
    static constexpr int NoQuestionsAverage = 100000;

    int total = 0;                        // T
    int typeCount = 0;                    // types 1 .. typeCount take part
    QVector<int> average;                 // avg(t), index t (0 unused)
    QVector<int> typeScore;               // score sum of the pool's questions of type t
    std::array<QVector<int>, 4> target;   // target score by kind, index id (0 unused)
    QVector<int> planned;                 // N(t), index t
    int questionCount = 0;                // Q
    QVector<int> chapterTarget;           // W(c), by chapter
    QVector<QVector<int>> perChapterType; // A(c, t), [chapter][t]
    QVector<int> typeOrder;               // the types by decreasing average, as the chapter plan takes them

    int targetOf(ShareKind k, int id) const
    {
        const QVector<int>& t = target[kindIndex(k)];
        return id >= 0 && id < t.size() ? t[id] : 0;
    }
    int plannedFor(int chapter, int type) const
    {
        if (chapter < 0 || chapter >= perChapterType.size())
            return 0;
        const QVector<int>& row = perChapterType[chapter];
        return type >= 0 && type < row.size() ? row[type] : 0;
    }
};

struct PlanOutcome
{
    std::optional<CompositionRefusal> refusal;
    CompositionPlan plan;
    bool ok() const { return !refusal; }
};

// Checks the strategy against its pool and plans the paper. Pure: reads nothing, changes nothing.
PlanOutcome planComposition(const CompositionInput& input);

} // namespace korvo::paperbank
