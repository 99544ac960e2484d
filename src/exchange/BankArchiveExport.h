#pragma once

#include "exchange/BankArchiveProgress.h"

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

// Writes a catalogue subtree of a course's question bank, with every column of its questions
// (documents, statistics, answers), into a bank archive: a .bck archive titled "webpart" holding two
// table files, "zel.bck" (the questions) and "zelmulu.bck" (the catalogues with their access
// passwords). The table files are made in a private temporary folder and removed afterwards; the
// archive appears complete or not at all.
//
// Questions are read in batches by id, so neither engine holds more than one batch in memory. The
// reads share one transaction that is never committed; the connection's id table goes with it.
class BankArchiveExport
{
public:
    enum class Result
    {
        Done,
        CatalogueMissing, // the top catalogue is no longer there
        Failed,           // the database, the table files or the archive failed
    };
    struct Outcome
    {
        Result result = Result::Failed;
        QString message; // for the user: the success or failure text
        QString archiveError; // the archive's own error text ("Cannot write to archive"), said first
        QString detail;  // what exactly failed, for logs and the command line
        int catalogues = 0;
        int questions = 0;
    };

    BankArchiveExport(db::Database& db, int courseId);

    void setProgress(BankArchiveProgress::Callback progress) { m_progress = std::move(progress); }
    // Questions read per statement.
    void setBatchSize(int questions) { m_batchSize = qMax(1, questions); }
    static constexpr int DefaultBatchSize = 64;

    // muluId and every catalogue below it, depth first, sub-catalogues by id; empty when muluId is
    // not a catalogue of the course. Throws DbError.
    QList<int> subtree(int muluId);

    // Exports the catalogues given: the first is the top of the subtree (it gets parent 0), each of
    // the others must come after its parent. A catalogue deleted meanwhile is left out with what lies
    // below it.
    Outcome exportCatalogues(const QList<int>& catalogueIds, const QString& archivePath);

private:
    struct CatalogueRow;
    QList<CatalogueRow> readCatalogues(const QString& idTable, const QList<int>& catalogueIds);
    void writeCatalogues(const QString& path, const QList<CatalogueRow>& rows);
    int writeQuestions(const QString& path, const QString& idTable, qint64 total);
    bool pack(const QString& folder, const QString& archivePath, Outcome& out);
    void report(BankArchiveProgress::Stage stage, qint64 done, qint64 total);

    db::Database& m_db;
    int m_courseId;
    int m_batchSize = DefaultBatchSize;
    BankArchiveProgress::Callback m_progress;
    int m_lastPermille = -1;
};

} // namespace korvo::exchange
