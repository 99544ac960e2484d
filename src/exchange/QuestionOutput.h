#pragma once

#include "exchange/OutputLayout.h"
#include "exchange/QuestionParameters.h"
#include "word/DocxPackage.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

// Writes the questions of one catalogue into a new document, in the layout the import reads:
//
//   "$TEXT$BEGIN$", a blank paragraph, then per question
//     the parameter line, a blank paragraph, the question document, a blank paragraph,
//     the answer document, a blank paragraph;
//   "$TEXT$END$".
//
// The parameter line is a space, "[", the type, difficulty, ability level, teaching-requirement degree
// and answer count (the stored count for types up to 3, else 0), and "]"; so a document written with
// one-digit values reads back into the same questions with the import with parameters, one with a
// two-digit type with the corrected import. The plain layout writes the question, then a paragraph
// "答案：" continued by the answer, without parameter lines.
class QuestionOutput
{
public:
    QuestionOutput(db::Database& db, int courseId);

    // The message refusing the layout for this course's number of question types, or "".
    QString refusal(OutputLayout layout);

    // The document, or nothing when the catalogue holds no questions. Throws word::WordError when a
    // stored document cannot be read, db::DbError on database failures.
    std::optional<word::DocxPackage> build(int muluId, OutputLayout layout);
    // The same over several catalogues, their questions one after the other in the order given; with
    // numbered, each question starts with its number ("1. ") counted through the whole document.
    std::optional<word::DocxPackage> build(const QList<int>& muluIds, OutputLayout layout, bool numbered);

    static QString parameterLine(OutputLayout layout, const QuestionParameters& parameters);

    static inline const QString TooManyTypesText =
        QStringLiteral("由于题型个数超过9个，建议使用“试题带参数输出修正”功能！");
    static inline const QString TooFewTypesText =
        QStringLiteral("由于题型个数小于9个，建议使用“试题带参数输出”功能！");
    // Said by the command line when the catalogues hold no question (the window says nothing).
    static inline const QString NothingToWriteText = QStringLiteral("所选目录中没有试题，没有输出文档！");

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::exchange
