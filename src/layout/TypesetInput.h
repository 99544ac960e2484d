#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace korvo::layout {

// One question of a paper as typesetting prints it.
struct TypesetQuestion
{
    int questionId = 0; // st_id
    double score = 0;   // the score it carries in this paper
    // The question and answer documents (DOCX); nothing when the question record is gone.
    std::optional<QByteArray> question;
    std::optional<QByteArray> answer;
};

// A run of questions of one type, in the paper's order; numbered "一", "二", … in the paper.
struct TypesetSection
{
    int typeId = 0;
    QString typeName;
    QString script; // the type's instruction (TX_SCRIPT)
    QList<TypesetQuestion> questions;

    double total() const;
    // The score every question carries, or nothing when they differ.
    std::optional<double> commonScore() const;
    // "填空题": fill in the blanks, printed with one and a half lines of spacing.
    bool isFillInTheBlanks() const { return typeName.trimmed() == FillInTheBlanks; }
    static inline const QString FillInTheBlanks = QStringLiteral("填空题");
};

// What typesetting needs of a paper: its name and its questions by section.
struct TypesetInput
{
    int paperId = 0;
    QString paperName;
    QList<TypesetSection> sections;

    int questionCount() const;
};

} // namespace korvo::layout
