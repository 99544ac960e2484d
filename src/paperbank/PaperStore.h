#pragma once

#include "paperbank/PaperQuestion.h"
#include "paperbank/PaperRecord.h"
#include "paperbank/ReuseMarks.h"

#include <QByteArray>
#include <QList>
#include <QVector>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The papers of a course (SJK<course>) and their question links (SJKST<course>). Every write runs in
// its own transaction and first locks the rows it depends on: the paper row for a save, the folder row
// where a paper is put. Refusals come back as an Outcome; database failures are thrown as DbError after
// the transaction was rolled back, so a failed write leaves nothing behind.
class PaperStore
{
public:
    PaperStore(db::Database& db, int courseId);

    enum class Outcome
    {
        Done,
        PaperMissing,      // the paper no longer exists
        FolderMissing,     // the paper folder no longer exists
        HasSubFolders,     // papers go only into folders without sub-folders
        Published,         // the paper stands in the formal shortcut list
        HandEntered,       // a hand-entered paper has no question links
        QuestionMissing,   // a question of the list is no longer in the bank
        DuplicateQuestion, // a question stands twice in the list
    };

    // A new paper record. A composed paper starts empty (its questions are saved afterwards); a
    // hand-entered one carries its documents and its typed-in values.
    struct NewPaper
    {
        int folderId = 0;
        QString name;
        int typeId = 0;
        bool composed = true; // AutoOrHand
        double total = 0;
        int questionCount = 0;
        int totalTime = 0;
        bool changed = true;
        QByteArray content;  // SJ_NR
        QByteArray answers;  // SJ_DA
        QByteArray combined; // SJ_NRDA
    };

    struct Result
    {
        Outcome outcome = Outcome::Done;
        PaperRecord paper;      // the paper as stored, when Done
        int questionId = 0;     // with QuestionMissing or DuplicateQuestion: the question
        int publishedPaper = 0; // with Published: the paper
    };

    // Creates the paper record in folderId (refused when the folder is gone or has sub-folders).
    Result createPaper(const NewPaper& paper);

    // Replaces the paper's question links by questions, in their order, and sets its total score,
    // question count, total time, StandOrNot (every type 1 to 3), Changed and Modifytime, all in one
    // transaction that starts by locking the paper row: two composers saving the same paper one after
    // the other leave the list of the later save, never a mix. Each question must still be in the bank.
    Result saveQuestions(int paperId, const QList<PaperQuestion>& questions, const ReuseMarks& marks);

    // Creates a composed paper and saves its questions in one transaction: a failure leaves no paper.
    Result createComposedPaper(const NewPaper& paper, const QList<PaperQuestion>& questions,
                               const ReuseMarks& marks);

    // The papers of a folder, by number.
    QVector<PaperRecord> listFolder(int folderId);
    std::optional<PaperRecord> read(int paperId);
    // Papers of the whole course whose name contains keyword as typed (no wildcards), by number.
    QVector<PaperRecord> findByName(const QString& keyword);

    // The paper's question links in their order, each with the path of its bank folder and whether the
    // bank question changed since (or is gone).
    QList<PaperQuestionRow> questions(int paperId);
    // A bank question as a paper would take it now (score and time the bank's own); nothing when gone.
    std::optional<PaperQuestionRow> bankQuestion(int stId);

    // False when the paper no longer exists.
    bool rename(int paperId, const QString& name);
    // A copy of the paper under newName in the same folder, documents and links included (the links'
    // ZJTIMES 0), in one transaction.
    Result copy(int paperId, const QString& newName);
    // Deletes the paper and its links; refused while it stands in the formal shortcut list.
    Outcome deletePaper(int paperId);

    struct Moved
    {
        Outcome outcome = Outcome::Done;
        QList<int> moved;     // papers moved, in the order given
        int missingPaper = 0; // with PaperMissing: the first paper not found (the ones before it moved)
    };
    // Moves the papers into targetId, in one transaction; refused when the target has sub-folders or is
    // gone.
    Moved movePapers(const QList<int>& paperIds, int targetId);

    // The paper's three documents: content (SJ_NR), answers (SJ_DA), content with answers (SJ_NRDA).
    struct Documents
    {
        QByteArray content;
        QByteArray answers;
        QByteArray combined;
    };
    // Nothing when the paper is gone.
    std::optional<Documents> documents(int paperId);
    // The values typed in for a hand-entered paper.
    struct HandEnteredValues
    {
        QString name;
        double total = 0;
        int questionCount = 0;
        int totalTime = 0;
        int typeId = 0;
    };
    // Writes the three documents, Changed false (typeset) and Modifytime now, and for a hand-entered
    // paper also its typed-in values, in one transaction. PaperMissing when the paper is gone.
    Outcome writeDocuments(int paperId, const Documents& documents,
                           const std::optional<HandEnteredValues>& values = std::nullopt);

    // Whether the paper stands in the formal shortcut list of the course.
    bool isPublished(int paperId);

    db::Database& database() { return m_db; }
    int courseId() const { return m_courseId; }

private:
    friend class PaperWriter;
    QString table() const;
    QString linkTable() const;
    QString folderTable() const;
    QString selectRecords() const;
    QVector<PaperRecord> readRecords(const QString& where, const QVariantList& values);
    Outcome checkFolderForPapers(int folderId);
    int insertPaper(const NewPaper& paper);
    Result saveInTransaction(int paperId, const QList<PaperQuestion>& questions, const ReuseMarks& marks);

    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
