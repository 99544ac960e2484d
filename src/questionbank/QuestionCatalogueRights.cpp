/*
 * Builds a user's rights on a course's question catalogues and writes a creator's rights. load
 * takes the catalogue rows from CatalogueLoader and switches on flags from the user's TkRight
 * rows. tree shapes the result into the visible tree. writeCreatorRights adds the five creator
 * rows per catalogue through BatchInsert.
 */
#include "questionbank/QuestionCatalogueRights.h"

#include "db/BatchInsert.h"
#include "db/CatalogueBuilder.h"
#include "db/CatalogueLoader.h"
#include "db/Database.h"

#include <QHash>

namespace korvo::questionbank {

db::CatalogueRights QuestionCatalogueRights::load(db::Database& db, int courseId, int userAccount)
{
    db::CatalogueRights rights = db::CatalogueLoader(db).rows(db::CatalogueKind::Question, courseId);
    // Account 0 gets every right on every catalogue, and TkRight is not read.
    if (userAccount == 0) {
        for (db::TMyRec& rec : rights)
            grantAll(rec);
        return rights;
    }
    // Maps catalogue id to record position, so each TkRight row is matched in one lookup.
    QHash<int, int> indexById;
    for (int i = 0; i < rights.size(); ++i)
        indexById.insert(rights[i].MuluId, i);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT mulu_id, Privilegeid FROM TkRight WHERE saccount = ? AND course_id = ?"),
        {userAccount, courseId});
    while (q.next()) {
        const auto it = indexById.constFind(q.value(0).toInt());
        // Rights on catalogues not in the loaded list are skipped; a repeated privilege only sets
        // the same flag again.
        if (it != indexById.constEnd())
            grant(rights[*it], q.value(1).toInt());
    }
    return rights;
}

db::CatalogueNodes QuestionCatalogueRights::tree(const db::CatalogueRights& rights)
{
    return db::CatalogueBuilder::fromRights(rights, 0, db::CatalogueKind::Question);
}

void QuestionCatalogueRights::grant(db::TMyRec& rec, int privilege)
{
    // Numbers 2 to 6 map to the five flags; any other number, such as 1 or 7, changes nothing.
    switch (privilege) {
    case Add:
        rec.CanAdd = true;
        break;
    case Delete:
        rec.CanDelete = true;
        break;
    case Modify:
        rec.CanModify = true;
        break;
    case View:
        rec.CanView = true;
        break;
    case FullControl:
        rec.FullControl = true;
        break;
    default:
        break;
    }
}

void QuestionCatalogueRights::grantAll(db::TMyRec& rec)
{
    rec.CanView = rec.CanAdd = rec.CanDelete = rec.CanModify = rec.FullControl = true;
}

void QuestionCatalogueRights::writeCreatorRights(db::Database& db, int courseId, int userAccount, int muluId)
{
    writeCreatorRights(db, courseId, userAccount, QList<int>{muluId});
}

void QuestionCatalogueRights::writeCreatorRights(db::Database& db, int courseId, int userAccount,
                                                 const QList<int>& muluIds)
{
    db::BatchInsert rows(db, QStringLiteral("TkRight"),
                         {QStringLiteral("saccount"), QStringLiteral("course_id"), QStringLiteral("mulu_id"),
                          QStringLiteral("Privilegeid")});
    // Rows go catalogue by catalogue in CreatorRights order, so two catalogues give ten rows.
    for (int muluId : muluIds)
        for (int right : CreatorRights)
            rows.add({userAccount, courseId, muluId, right});
    // Writes whatever rows are still buffered.
    rows.flush();
}

} // namespace korvo::questionbank
