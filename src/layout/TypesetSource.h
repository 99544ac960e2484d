#pragma once

#include "layout/TypesetInput.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::layout {

// The paper record as the typesetting asks about it.
struct PaperSummary
{
    int id = 0;
    QString name;
    double total = 0;
    int questionCount = 0;
    int totalTime = 0;
    bool changed = false; // composed anew since the last typesetting
    bool composed = true; // AutoOrHand: made of bank questions (false: typed in by hand)
};

// The three documents stored with a paper (empty when not typeset yet).
struct PaperDocuments
{
    QByteArray paper;   // SJ_NR
    QByteArray answers; // SJ_DA
    QByteArray review;  // SJ_NRDA
};

// Reads what typesetting needs from the course's tables: the paper record, its questions in the
// paper's order ("order by Puborder,SJKST_ID") split into sections at each change of type, the
// types' names and instructions, and the questions' documents. Every failure is a DbError.
class TypesetSource
{
public:
    TypesetSource(db::Database& db, int courseId);

    // Nothing when the paper is gone.
    std::optional<PaperSummary> paper(int paperId);
    TypesetInput read(const PaperSummary& paper);
    std::optional<PaperDocuments> storedDocuments(int paperId);

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::layout
