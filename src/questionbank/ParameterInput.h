#pragma once

#include "questionbank/QuestionEditorRecord.h"

#include <QString>
#include <optional>

namespace korvo::questionbank {

// Which parameters a batch change sets (the tick boxes of the parameter dialog). The type is never
// changed in a batch; difficulty, knowledge type and level are ticked at first.
struct ParameterTicks
{
    bool tx = false;
    bool nandu = true;
    bool zhishi = true;
    bool zhongyao = true;
    bool fenzhi = false;
    bool timeOver = false;
    bool zjTimes = false;

    bool any() const { return nandu || zhishi || zhongyao || fenzhi || timeOver || zjTimes; }
    bool operator==(const ParameterTicks&) const = default;
};

// What the parameter dialog holds when "确 定" is pressed, and its checks.
struct ParameterInput
{
    std::optional<int> tx, nandu, zhishi, zhongyao; // the chosen ids; nothing when a list is empty
    QString fenzhi, timeOver, zjTimes;              // the three edits
    ParameterTicks ticks;
    bool batch = false;

    // The first refusal in the dialog's order (each titled "信息提示"), or an empty text.
    QString check() const;
    // Stores the chosen values, the score, the time and the usage count into the record. A list
    // without a choice leaves its value as it was.
    void store(QuestionEditorRecord& record) const;

    // The score as the edit shows it: one decimal.
    static QString scoreText(double score) { return QString::number(score, 'f', 1); }
};

} // namespace korvo::questionbank
