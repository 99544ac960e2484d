/*
 * Turns a paper's question rows into the cells of the paper question list. It gives a fixed header
 * row and, for each row, one cell per Column, with the parameter ids named through the course's
 * parameter names.
 */
#include "paperbank/PaperQuestion.h"

#include "paperbank/PaperRecord.h"
#include "questionbank/CourseParameterNames.h"

namespace korvo::paperbank {

QStringList PaperQuestionRow::headers()
{
    // Entries follow the Column enum one for one, and texts() returns its cells in the same order,
    // so a new column means changing the enum and both lists together.
    return {QStringLiteral("当前试卷试题列表：      所在目录  "),
            QStringLiteral("题号"),
            QStringLiteral("题型"),
            QStringLiteral("难度"),
            QStringLiteral("分值"),
            QStringLiteral("答题时间"),
            QStringLiteral("多媒体"),
            QStringLiteral("知识类型"),
            QStringLiteral("级别"),
            QStringLiteral("组卷时最后修改时间"),
            QStringLiteral("所在目录号")};
}

QStringList PaperQuestionRow::texts(const questionbank::CourseParameterNames& names) const
{
    const PaperQuestion& q = question;
    // The changed mark goes in front of the folder path; a question without media gets an empty
    // cell.
    return {(changedInBank ? ChangedMark : QString()) + folderPath,
            QString::number(q.stId),
            names.typeName(q.tx),
            names.difficultyName(q.nandu),
            PaperTexts::number(q.fenzhi),
            QString::number(q.overtime),
            q.haveMedia ? MediaMark : QString(),
            names.knowledgeName(q.zhishi),
            names.levelName(q.zhongyao),
            PaperTexts::dateTime(q.modifyTime),
            QString::number(q.muluId)};
}

} // namespace korvo::paperbank
