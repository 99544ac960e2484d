#pragma once

#include "exchange/ImportedQuestion.h"

#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <stdexcept>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

// Writes imported questions as new rows of the course's question table in one catalogue, each with
// its documents, web copies, first paragraph, plain texts and answer key, and adds them to the
// catalogue's exercise sets. A batch is one transaction (or one savepoint of the caller's), which locks
// the catalogue's row before it writes, and its questions go in a few multi-row statements.
class ImportedQuestionWriter
{
public:
    // The catalogue was deleted, or received sub-catalogues, while the import ran.
    struct CatalogueChanged : std::runtime_error
    {
        CatalogueChanged() : std::runtime_error("catalogue changed") {}
    };

    ImportedQuestionWriter(db::Database& db, int courseId, int muluId);

    // Writes the questions in one transaction and returns their new ids. On any failure nothing of the
    // batch stays and the exception (DbError, CatalogueChanged) is passed on.
    QList<int> write(const QList<ImportedQuestion>& questions);
    // The same inside the caller's open transaction: on a failure only this batch is taken back and
    // the transaction stays usable.
    QList<int> writeWithin(const QList<ImportedQuestion>& questions);

private:
    QList<int> writeRows(const QList<ImportedQuestion>& questions);
    // The row of a question, in the order of the columns written.
    QVariantList values(const ImportedQuestion& q, const QDateTime& now) const;

    db::Database& m_db;
    int m_courseId;
    int m_muluId;
};

} // namespace korvo::exchange
