#pragma once

#include "exchange/AnswerKey.h"
#include "exchange/ImportMessage.h"
#include "exchange/QuestionParameters.h"

#include <QList>

namespace korvo::exchange {

// One question found in an import document: its parameters, where its question and answer contents
// lie (unit indexes, first and count) and the answer key read from the answer.
struct PlannedQuestion
{
    QuestionParameters parameters;
    int questionFirst = 0;
    int questionCount = 0;
    int answerFirst = 0;
    int answerCount = 0;
    AnswerKey key;
    // Said before the question is stored (an unusual answer count).
    QList<ImportMessage> warnings;
};

// The whole reading of a document: the questions in order and, when the reading stopped before the
// end marker, what is said after them: the warnings of the question left unfinished and last the
// message that stopped it.
struct ImportPlan
{
    QList<PlannedQuestion> questions;
    QList<ImportMessage> closing;

    bool complete() const { return closing.isEmpty(); }
};

} // namespace korvo::exchange
