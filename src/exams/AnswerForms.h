#pragma once

#include "exams/CandidateAnswer.h"
#include "exams/OptionOrder.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvo::exams {

// What the answer controls of an exam window do for one question: which group answers it, whether the
// option count read allows an answer, what is said when the question is shown.
struct AnswerControls
{
    enum class Group
    {
        TrueFalse,      // "判断题答案"
        SingleChoice,   // "单项选择题答案"
        MultipleChoice, // "多项选择题答案"
        Written,        // "撰写答案"
    };

    Group group = Group::Written;
    // False when the option count read is wrong: every answer group stays disabled, so that nothing is
    // chosen among items that are not this question's.
    bool enabled = true;
    QStringList messages;        // said, in this order, when the question is shown
    QString singleChoiceItems;   // the single-choice group's items (letters in item order)
    int multipleChoiceBoxes = 0; // boxes A … enabled: 3 to 6

    static AnswerControls forQuestion(int type, std::optional<int> answerCount,
                                      OptionOrder::Variant variant = OptionOrder::Variant::Online);

    static inline const QString WrongSingleCountText = QStringLiteral("读入错误答案选项个数参数。");
    static inline const QString SingleCountOutOfRangeText = QStringLiteral("答案选项小于3个或超过6个。");
    static inline const QString WrongMultipleCountText = QStringLiteral("读入错误答案选项数目。");
};

// Turning the controls' state into the answer that is sent, and a stored answer back into the controls.
namespace AnswerForms {

inline const QString TrueItem = QStringLiteral("  对");  // item 0 of the true/false group
inline const QString FalseItem = QStringLiteral("  错"); // item 1

// The row and question an answer is for.
struct Target
{
    qint64 answerRowId = 0;
    qint64 questionId = 0;
    int type = 0;
};

// item: 0 true, 1 false, anything else no choice.
CandidateAnswer trueFalse(const Target& target, int item);
// item of the single-choice group (-1 no choice), turned into its letter through the option order.
CandidateAnswer singleChoice(const Target& target, std::optional<int> answerCount, int item,
                             OptionOrder::Variant variant = OptionOrder::Variant::Online);
CandidateAnswer multipleChoice(const Target& target, const std::array<bool, 6>& ticked);
CandidateAnswer written(const Target& target, const QByteArray& document);
// The answer that leaves the question unanswered ("不答此题空缺答案"); a written one becomes an empty
// document.
CandidateAnswer blank(const Target& target, const QByteArray& emptyDocument = {});

// The true/false item a stored answer selects (-1 none).
int trueFalseItem(const StoredAnswer& answer);
// The single-choice item a stored answer selects (the last true letter wins; -1 none).
int singleChoiceItem(const StoredAnswer& answer, std::optional<int> answerCount,
                     OptionOrder::Variant variant = OptionOrder::Variant::Online);
std::array<bool, 6> ticks(const StoredAnswer& answer);

// The stored form of an answer that was just saved, for the question list.
StoredAnswer stored(const CandidateAnswer& answer);
// Whether the question list draws the question as answered: a true/false question with its answer
// given, a choice question with at least one letter chosen. Written answers are never drawn so.
bool countsAsAnswered(int type, const StoredAnswer& answer);

} // namespace AnswerForms
} // namespace korvo::exams
