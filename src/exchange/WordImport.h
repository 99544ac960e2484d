#pragma once

#include "exchange/ImportVariant.h"

#include <QList>
#include <QString>
#include <functional>

namespace korvo::db {
class Database;
}
namespace korvo::word {
class DocxPackage;
}

namespace korvo::exchange {

struct ImportedQuestion;

// Reads the questions of a prepared document into a leaf catalogue of the question bank.
//
// The document is read and checked as a whole first. The documents of its questions are then made on a
// thread of their own and their sizes added up, while the questions made so far are written in one
// transaction that is kept only when the whole import stays within the stored-size limit (an import
// beyond it is refused with nothing written). From the first question with warnings on, the questions
// wait until then and are written in batches of one transaction each. The questions before a faulty
// one stay in the bank and a question whose answer is wrong is never written. Every message goes to the
// dialog service, in the order a reader of the document meets the causes: a question's warnings just
// before it is written, the message that stopped the reading after the questions before it.
//
// The import document's file is never changed.
class WordImport
{
public:
    // Called with the questions written so far and the questions to write; total 0 while the
    // document is being read.
    using Progress = std::function<void(int done, int total)>;

    struct Outcome
    {
        // The whole document up to its end marker was read and written.
        bool completed = false;
        QList<int> questionIds;
    };

    WordImport(db::Database& db, int courseId, ImportVariant variant);

    // Questions are only imported into catalogues without sub-catalogues; false after saying so.
    bool checkLeafCatalogue(int muluId);
    // The course's four parameter tables must have rows; false after saying which is empty.
    bool checkParameterTables();

    Outcome importFile(int muluId, const QString& path, const Progress& progress = {});
    // The same on a document already in memory (read only).
    Outcome importDocument(int muluId, word::DocxPackage& document, const Progress& progress = {});

    // The most the import may store: documents, web copies and texts of all its questions. An import
    // beyond it is refused with nothing stored.
    void setStoredSizeLimit(qint64 bytes) { m_storedSizeLimit = qMax<qint64>(1, bytes); }
    qint64 storedSizeLimit() const { return m_storedSizeLimit; }

    // Questions per batch of statements (and per transaction from the first question with warnings
    // on); a batch also ends when its documents pass MaxBatchBytes.
    void setBatchSize(int questions) { m_batchSize = qMax(1, questions); }
    static constexpr int DefaultBatchSize = 50;
    static constexpr qint64 MaxBatchBytes = 16 * 1024 * 1024;

    // Score and answer time of the imported questions.
    double score() const { return m_variant == ImportVariant::Plain ? 1.0 : 5.0; }
    static constexpr int TimeLimit = 5;

    // How often the progress is told while the next question is being made.
    static constexpr int ProgressIntervalMs = 100;

private:
    bool writeBatch(int muluId, const QList<ImportedQuestion>& batch, Outcome& outcome);

    db::Database& m_db;
    int m_courseId;
    ImportVariant m_variant;
    int m_batchSize = DefaultBatchSize;
    qint64 m_storedSizeLimit;
};

} // namespace korvo::exchange
