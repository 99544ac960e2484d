#pragma once

#include "exchange/BankArchiveProgress.h"

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

struct BankArchiveCatalogue;

// Adds the content of a bank archive (BankArchiveExport) to a course's question bank as new top-level
// catalogue subtrees.
//
// The archive comes from outside. It is unpacked into a private temporary folder (never beside the
// program or the archive), its two table files are read and checked in full, and only then is
// anything written: every catalogue, its creator rights and every question in one transaction, so an
// import either arrives whole or leaves the database as it was. Catalogue and question ids are new;
// the old ids are mapped to the new ones in memory, and each question goes to the new id of its own
// catalogue. Every stored document must open, and imported catalogues carry no access password. Nothing is
// staged in a shared table, so imports on several connections at once do not meet. Questions are written in
// batches of rows from the file as it is read: memory stays at a batch, whatever the size of the bank.
class BankArchiveImport
{
public:
    enum class Result
    {
        Done,
        WrongFile,     // not a bank archive ("webpart")
        TypesMismatch, // a question type of the archive is missing in the course
        Failed,        // unreadable or damaged archive, or the database failed: nothing was written
    };
    struct Outcome
    {
        Result result = Result::Failed;
        QString message;         // for the user ("" when the archive's own error says all)
        QString archiveError;    // the archive's own error text ("Invalid archive type"), said first
        QString detail;          // what exactly failed, for logs and the command line
        QList<int> catalogueIds; // the new catalogues, parents first
        int questions = 0;
    };

    // Rights rows for userAccount go with every new catalogue, as for a catalogue he creates.
    BankArchiveImport(db::Database& db, int courseId, int userAccount);

    void setProgress(BankArchiveProgress::Callback progress) { m_progress = std::move(progress); }
    // Questions per INSERT statement; a batch also ends when its values pass MaxBatchBytes.
    void setBatchSize(int questions) { m_batchSize = qMax(1, questions); }
    static constexpr int DefaultBatchSize = 32;
    static constexpr qint64 MaxBatchBytes = 8 * 1024 * 1024;
    // Bounds on what one row of the archive's tables may hold: a value (a document, the largest part
    // a document may carry) and the columns of one question that are kept. Columns the course's
    // table lacks are streamed past unread.
    static constexpr qint64 MaxValueSize = qint64(128) << 20;
    static constexpr qint64 MaxRowSize = qint64(256) << 20;

    Outcome importFile(const QString& archivePath);

private:
    struct Checked;
    struct QuestionColumns;

    bool unpack(const QString& archivePath, const QString& folder, Outcome& out);
    Checked checkQuestions(const QString& path, const QList<BankArchiveCatalogue>& catalogues);
    QList<qint64> missingTypes(const Checked& checked);
    QuestionColumns questionColumns(const QList<QString>& fileColumns);
    void write(const QString& questionsPath, const QList<BankArchiveCatalogue>& catalogues,
               const Checked& checked, Outcome& out);
    void report(BankArchiveProgress::Stage stage, qint64 done, qint64 total);

    db::Database& m_db;
    int m_courseId;
    int m_userAccount;
    int m_batchSize = DefaultBatchSize;
    BankArchiveProgress::Callback m_progress;
    int m_lastPermille = -1;
};

} // namespace korvo::exchange
