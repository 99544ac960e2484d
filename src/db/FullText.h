#pragma once

#include <QString>

namespace korvo::db {

class Database;

// The full-text index of a course's question table: the plain text of every question and answer
// (stid<N>.NrPlain / DaPlain), searchable for any substring, Chinese words of two characters included.
//
// SQLite: a narrow copy of the two text columns (stid<N>_text) kept by triggers on the question table,
// with an FTS5 trigram index over it (stid<N>_fts, external content). Trigrams find substrings of three
// characters or more; shorter words are found by LIKE on the narrow copy, which costs a scan of the text
// alone instead of the wide question rows with their documents.
// PostgreSQL: GIN trigram indexes (pg_trgm) on both columns, searched with LIKE/ILIKE.
namespace FullText {

enum class Column
{
    Question, // NrPlain
    Answer,   // DaPlain
};

QString columnName(Column column);

// SQLite only: the narrow copy of the texts and the FTS5 index over it.
QString textTable(int courseId);
QString indexTable(int courseId);

// The schema that holds pg_trgm, made when missing (PostgreSQL; empty on SQLite). Throws DbError with
// a message for the administrator when the extension cannot be created with the connected login.
QString ensureTrigramExtension(Database& db);

// Creates the course's full-text structures over its (possibly filled) question table and indexes the
// rows already there. Runs inside the caller's transaction.
void create(Database& db, int courseId);
// Drops them (the question table stays). Runs inside the caller's transaction.
void drop(Database& db, int courseId);
// Whether the course has its full-text structures.
bool exists(Database& db, int courseId);

} // namespace FullText
} // namespace korvo::db
