#pragma once

#include "db/DbError.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// A move or copy refused once the target catalogue's row was locked: another user deleted the
// catalogue, or gave it sub-catalogues, since the window looked. It is a DbError, so a caller that
// reports failed statements reports this too, and the question stays where it was.
class TransferRefused : public db::DbError
{
public:
    enum class Reason
    {
        TargetMissing,
        TargetHasSubCatalogues,
    };
    TransferRefused(Reason reason, int muluId);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Moving and copying questions between catalogues of one course. Each question goes in its own
// transaction, so a failure leaves the questions before it done and the failing one untouched; a whole
// catalogue is copied in one. Each locks the target catalogue's row before it checks it (see
// db::CatalogueRows). Database failures are thrown as DbError after the rollback.
class QuestionTransfer
{
public:
    QuestionTransfer(db::Database& db, int courseId);

    enum class Outcome
    {
        Done,
        NotFound, // no such question in the source catalogue (deleted or moved by another user)
    };

    // Moves the question from its catalogue fromMulu to toMulu and carries its exercise-set entries
    // along: out of every set of the source, into every set of the target.
    Outcome move(int stId, int fromMulu, int toMulu);

    // Moves a question found by the search, wherever it is now; its exercise-set entries stay as
    // they are.
    Outcome moveKeepingSets(int stId, int toMulu);

    // Copies the question into toMulu and adds the copy to the target's exercise sets. The copy keeps
    // parameters, answer key, documents, media and MODIFYTIME; USED starts at 0 and the answer
    // statistics (CORRECTTIMES, FINISHTIMES) at their defaults. Returns the new id, nothing when the
    // question is gone.
    std::optional<int> copy(int stId, int toMulu);

    // Copies every question of fromMulu into toMulu (a catalogue copy), in id order, in one transaction:
    // a failure copies nothing. progress is called after each batch with the number copied so far and
    // the total. Returns the number copied.
    using Progress = std::function<void(int done, int total)>;
    int copyCatalogue(int fromMulu, int toMulu, const Progress& progress = {});
    // The same in the caller's transaction, into a catalogue whose row the caller has locked.
    int copyQuestionsInto(int fromMulu, int toMulu, const Progress& progress = {});

    // The catalogue a question is in now; nothing when the question is gone.
    std::optional<int> catalogueOf(int stId);

    // Questions of a catalogue copy that go in one statement.
    static constexpr int CopyBatch = 100;

private:
    QString stidTable() const;
    QString copyStatement(const QString& where) const;
    void lockTarget(int toMulu);

    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::questionbank
