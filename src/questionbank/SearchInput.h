#pragma once

#include "questionbank/SearchConditions.h"

#include <QString>
#include <variant>

namespace korvo::questionbank {

// What the search window's condition controls hold when "开始搜索" is pressed: each tick box with the
// text typed or the parameter id chosen beside it (-1 when its list has no row chosen).
struct SearchInput
{
    bool questionTicked = false;
    QString questionText;
    bool answerTicked = false;
    QString answerText;
    bool typeTicked = false;
    int typeId = -1;
    bool difficultyTicked = false;
    int difficultyId = -1;
    bool knowledgeTicked = false;
    int knowledgeId = -1;
    bool levelTicked = false;
    int levelId = -1;
    bool scoreTicked = false;
    QString scoreText;
    bool timeTicked = false;
    QString timeText;

    // Why a search cannot start: the message and its title.
    struct Refusal
    {
        QString title;
        QString text;
    };

    // The conditions, or the first refusal in the window's order of checks.
    std::variant<SearchConditions, Refusal> conditions() const;

    static inline const QString NoConditionText = QStringLiteral("请先选择搜索条件！");
    static inline const QString NoTextText = QStringLiteral("请输入文本用于搜索！");
    static inline const QString BadScoreText = QStringLiteral("请输入“正确分值”参数");
    static inline const QString BadTimeText = QStringLiteral("请输入“正确时间”参数");
};

} // namespace korvo::questionbank
