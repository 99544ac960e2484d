#pragma once

#include "db/CatalogueKind.h"
#include "db/TMyRec.h"
#include "questionbank/QuestionTransfer.h"

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// The statements behind the catalogue operations of the question-bank window. Each write runs in its
// own transaction. Refusals that the user is told about come back as an Outcome; database failures
// are thrown as DbError after the transaction was rolled back, and the window reports them with its
// own message.
class QuestionCatalogueStore
{
public:
    QuestionCatalogueStore(db::Database& db, int courseId, int userAccount);

    enum class Outcome
    {
        Done,
        CourseMissing,    // the catalogue table cannot be read: the course was deleted
        CatalogueMissing, // the catalogue (or the target) no longer exists
        HoldsQuestions,   // a catalogue that holds questions gets no sub-catalogue
        Refused,          // a catalogue would become its own descendant
    };

    struct Created
    {
        Outcome outcome = Outcome::Done;
        db::TMyRec rec; // the new catalogue with the creator's rights, when Done
    };

    // A new root catalogue; the creator gets the five rights on it.
    Created newRoot(const QString& name);
    // A new sub-catalogue of parentId; the parent's child flag is set in the same transaction.
    Created newSubCatalogue(int parentId, const QString& name);
    // A new sub-catalogue of parentId named name, holding copies of every question of copiedId, all in
    // one transaction: a failure leaves neither the catalogue nor any copy behind.
    Created pasteCatalogue(int parentId, int copiedId, const QString& name,
                           const QuestionTransfer::Progress& progress = {});

    // True when the catalogue holds questions of its own.
    bool holdsQuestions(int muluId);
    // True when the catalogue has sub-catalogues in the table (visible to the user or not).
    bool hasSubCatalogues(int muluId);

    struct Deleted
    {
        int rows = 0;                  // catalogue rows deleted
        bool parentHasChildren = true; // the parent's child flag afterwards (roots: true)
    };
    // Deletes the catalogue and every catalogue below it, also those the user cannot see; the database
    // removes their questions and exercise sets. The parent's child flag is brought up to date.
    Deleted deleteCatalogue(int muluId, int parentId);

    // False when the catalogue no longer exists.
    bool rename(int muluId, const QString& name);

    // Sets (or with an empty text clears) the access password of a question or paper catalogue.
    // CatalogueMissing when the row is gone.
    Outcome setPassword(db::CatalogueKind kind, int muluId, const QString& typed);
    // Rewrites a password still stored in the clear as a hash, once it was given correctly. Leaves the
    // row alone when its password changed meanwhile.
    void rehashPassword(int muluId, const QString& stored, const QString& given);

    struct Moved
    {
        Outcome outcome = Outcome::Done;
        int oldParentId = 0;
        bool oldParentHasChildren = false;
    };
    // Makes sourceId a sub-catalogue of targetId. HoldsQuestions when the target holds questions,
    // Refused when the target is the source or lies below it, CatalogueMissing when either is gone.
    Moved moveCatalogue(int sourceId, int targetId);

    // The name, parent, password and child flag of a catalogue row (no rights); MuluId 0 when gone.
    db::TMyRec read(int muluId);

private:
    QString muluTable() const;
    QString stidTable() const;
    Outcome probeCatalogue(int muluId);
    db::TMyRec insertCatalogue(const QString& name, int parentId);
    Created addSubCatalogueLocked(int parentId, const QString& name);

    db::Database& m_db;
    int m_courseId;
    int m_userAccount;
};

} // namespace korvo::questionbank
