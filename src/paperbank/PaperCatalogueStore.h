#pragma once

#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The paper folders of a course (SJKmulu<course>). A folder holds either sub-folders or papers, never
// both. Each write runs in its own transaction and first locks what it depends on, so that two users
// cannot together break that rule or make a folder its own descendant. Refusals come back as an
// Outcome; database failures are thrown as DbError after the transaction was rolled back.
class PaperCatalogueStore
{
public:
    PaperCatalogueStore(db::Database& db, int courseId);

    enum class Outcome
    {
        Done,
        CourseMissing, // the folder table cannot be read: the course was deleted
        FolderMissing, // the folder (or the target) no longer exists
        HoldsPapers,   // a folder with papers gets no sub-folder
        HasSubFolders, // a folder with sub-folders gets no papers
        Refused,       // a folder would become its own descendant
        Published,     // a paper of the subtree stands in the formal shortcut list
    };

    // Every folder of the course, as the tree shows them (one statement).
    db::CatalogueNodes tree();

    struct Created
    {
        Outcome outcome = Outcome::Done;
        db::TMyRec rec;
    };
    Created newRoot(const QString& name);
    // A new sub-folder; the parent's child flag is set in the same transaction.
    Created newSubFolder(int parentId, const QString& name);

    bool holdsPapers(int folderId);
    bool hasSubFolders(int folderId);
    // False when the folder no longer exists.
    bool rename(int folderId, const QString& name);

    struct Deleted
    {
        Outcome outcome = Outcome::Done;
        int folders = 0;               // folder rows deleted
        int papers = 0;                // paper rows deleted
        int publishedPaper = 0;        // with Published: a paper of the subtree in the formal list
        bool parentHasChildren = true; // the parent's child flag afterwards (roots: true)
    };
    // Deletes the folder, every folder below it, their papers and the papers' question links, in one
    // transaction. Refused while one of those papers stands in the formal shortcut list.
    Deleted deleteSubtree(int folderId);

    struct Moved
    {
        Outcome outcome = Outcome::Done;
        int oldParentId = 0;
        bool oldParentHasChildren = false;
    };
    // Makes sourceId a sub-folder of targetId. HoldsPapers when the target holds papers, Refused when
    // the target is the source or lies below it, FolderMissing when either is gone.
    Moved moveFolder(int sourceId, int targetId);

    // Rewrites a password still stored in the clear as a hash once it was given correctly.
    void rehashPassword(int folderId, const QString& stored, const QString& given);

    // The folder row (no rights); MuluId 0 when gone.
    db::TMyRec read(int folderId);

private:
    QString folderTable() const;
    QString paperTable() const;
    QString linkTable() const;
    void lockFolders();
    bool exists(int folderId);

    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
