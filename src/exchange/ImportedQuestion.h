#pragma once

#include "exchange/AnswerKey.h"
#include "exchange/QuestionParameters.h"

#include <QByteArray>
#include <QString>

namespace korvo::exchange {

// A question ready to be written: its parameters and answer key, both documents with their web copies,
// the first paragraph of the question and the plain texts for search.
struct ImportedQuestion
{
    QuestionParameters parameters;
    AnswerKey key;
    double score = 5.0;
    int timeLimit = 5;

    QByteArray questionDocx, answerDocx;
    QByteArray questionWeb, answerWeb;
    QString nrText;
    QString questionPlain, answerPlain;
};

} // namespace korvo::exchange
