#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvo::questionbank {

// The conditions of a question search; only the ones that are set apply, all of them together.
struct SearchConditions
{
    // Words the question's text, and words the answer's text, must contain (every word of the text, in
    // any order; a word is a run of characters between blanks and is found anywhere, inside longer
    // words too).
    std::optional<QString> questionText;
    std::optional<QString> answerText;
    // Exact parameter values.
    std::optional<int> type;       // TX
    std::optional<int> difficulty; // NANDU
    std::optional<int> knowledge;  // ZHISHI
    std::optional<int> level;      // ZHONGYAO
    std::optional<double> score;   // FENZHI
    std::optional<int> answerTime; // TIMEOVER

    bool isEmpty() const
    {
        return !questionText && !answerText && !type && !difficulty && !knowledge && !level && !score &&
               !answerTime;
    }

    // The words of a search text: split at blanks (full-width ones too), blanks themselves dropped.
    static QStringList words(const QString& text);
};

} // namespace korvo::questionbank
