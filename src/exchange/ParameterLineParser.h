#pragma once

#include "exchange/CourseParameterIds.h"
#include "exchange/ImportMessage.h"
#include "exchange/QuestionParameters.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvo::exchange {

// Reads the parameter line in front of a question. Positions count GBK bytes from 1:
//
//   one-digit type:  1 any single-byte character, 2 "[", 3 type, 4 difficulty, 5 ability level,
//                    6 teaching-requirement degree, 7 answer count, 8 "]"
//   two-digit type:  1 any, 2 "[", 3-4 type, 5 difficulty, 6 ability level, 7 degree, 8 count, 9 "]"
//
// Checks run in that order and the first failure stops the import. For single and multiple choice an
// answer count outside the usual range (2 to 6, with two-digit types 3 to 6) is only a warning.
class ParameterLineParser
{
public:
    enum class Layout
    {
        OneDigitType,
        TwoDigitType,
    };

    struct Result
    {
        // Set when the line is accepted; AnswerCount is already 0 for types other than 2 and 3.
        std::optional<QuestionParameters> parameters;
        // Said to the user in this order; when parameters is empty the last one stopped the import.
        QList<ImportMessage> messages;
    };

    static Result parse(const QString& lineText, Layout layout, const CourseParameterIds& ids);
};

} // namespace korvo::exchange
