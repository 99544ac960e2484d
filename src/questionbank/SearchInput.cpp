/*
 * Turns the ticked search fields into SearchConditions, or into a Refusal with a title and
 * message. The checks run in order: nothing ticked, a ticked text without words, a ticked list
 * without a chosen row, then the score and time numbers. Only ticked fields become conditions.
 */
#include "questionbank/SearchInput.h"

#include <QLocale>
#include <cmath>

namespace korvo::questionbank {
namespace {

const QString RemindTitle = QStringLiteral("提醒！");
const QString InfoTitle = QStringLiteral("信息提示");

} // namespace

std::variant<SearchConditions, SearchInput::Refusal> SearchInput::conditions() const
{
    const bool anyTicked = questionTicked || answerTicked || typeTicked || difficultyTicked ||
                           knowledgeTicked || levelTicked || scoreTicked || timeTicked;
    if (!anyTicked)
        return Refusal{RemindTitle, NoConditionText};
    // A text of blanks only holds no word to look for.
    if ((questionTicked && SearchConditions::words(questionText).isEmpty()) ||
        (answerTicked && SearchConditions::words(answerText).isEmpty()))
        return Refusal{RemindTitle, NoTextText};
    // A ticked list without a chosen row (the course has no such parameters) gives no condition.
    if ((typeTicked && typeId < 0) || (difficultyTicked && difficultyId < 0) ||
        (knowledgeTicked && knowledgeId < 0) || (levelTicked && levelId < 0))
        return Refusal{RemindTitle, NoConditionText};

    SearchConditions c;
    // C locale with group separators rejected: "2.5" parses, while "1,000" and "2,5" are refused.
    QLocale number = QLocale::c();
    number.setNumberOptions(QLocale::RejectGroupSeparator);
    if (scoreTicked) {
        bool ok = false;
        const double score = number.toDouble(scoreText.trimmed(), &ok);
        // Also refuses a score that parses but is not finite, such as infinity.
        if (!ok || !std::isfinite(score))
            return Refusal{InfoTitle, BadScoreText};
        c.score = score;
    }
    if (timeTicked) {
        bool ok = false;
        // Accepts whole numbers only; e.g. "1.5" is refused with BadTimeText.
        const int time = number.toInt(timeText.trimmed(), &ok);
        if (!ok)
            return Refusal{InfoTitle, BadTimeText};
        c.answerTime = time;
    }
    if (questionTicked)
        c.questionText = questionText;
    if (answerTicked)
        c.answerText = answerText;
    if (typeTicked)
        c.type = typeId;
    if (difficultyTicked)
        c.difficulty = difficultyId;
    if (knowledgeTicked)
        c.knowledge = knowledgeId;
    if (levelTicked)
        c.level = levelId;
    return c;
}

} // namespace korvo::questionbank
