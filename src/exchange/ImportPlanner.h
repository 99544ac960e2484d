#pragma once

#include "exchange/CourseParameterIds.h"
#include "exchange/ImportPlan.h"
#include "exchange/ImportUnit.h"
#include "exchange/ImportVariant.h"

#include <QList>
#include <functional>
#include <optional>

namespace korvo::exchange {

// Reads an import document unit by unit and finds its questions, with every check of the layout:
//
//   "$TEXT$BEGIN$"                     (import without parameters: directly followed by a type name)
//   0 to 10 blank paragraphs
//   per question:  parameter line (not in the import without parameters)
//                  1 to 10 blank paragraphs (a non-blank one is a new parameter line replacing it)
//                  question content: units up to the next blank paragraph
//                  1 to 10 blank paragraphs
//                  answer content: units up to the next blank paragraph, checked per question type
//                  0 to 10 blank paragraphs
//   "$TEXT$END$"                       (recognised after "$TEXT$BEGIN$"'s blanks or an answer's)
//
// The eleventh blank paragraph in a row stops the reading. Past the last unit the document keeps
// yielding a blank paragraph, as an emptied word-processor document does, so a document without its
// end marker ends in a blank-line error. Nothing is stored here: the plan says what to store and the
// message that stopped the reading, so that a question whose answer turns out wrong never reaches the
// database.
class ImportPlanner
{
public:
    struct Settings
    {
        ImportVariant variant = ImportVariant::Parameters;
        CourseParameterIds ids;
        // For the import without parameters: the id of a question type by its name.
        std::function<std::optional<int>(const QString&)> typeByName;
    };

    static constexpr int MaxBlankRun = 10;

    static ImportPlan plan(const QList<ImportUnit>& units, const Settings& settings);
};

} // namespace korvo::exchange
