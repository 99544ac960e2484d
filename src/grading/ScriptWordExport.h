#pragma once

#include "word/DocxPackage.h"

#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// One candidate's script of an exam as a word-processor document: the paper's name, the candidate's name,
// account and total, the exam's dates, then for each question (by type) its number and points, the
// question, the reference answer, the candidate's answer and the grader's annotation.
class ScriptWordExport
{
public:
    explicit ScriptWordExport(db::Database& db) : m_db(db) {}

    // Nothing when the candidate has no script in the exam. Throws db::DbError, and word::WordError when
    // a stored document cannot be read.
    std::optional<word::DocxPackage> build(int examId, int account);

private:
    db::Database& m_db;
};

} // namespace korvo::grading
