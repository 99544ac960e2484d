#pragma once

#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// The user's rights on the question catalogues of a course: one record per catalogue row, in id order,
// with the five rights from TkRight. Account 0 holds every right on every catalogue.
class QuestionCatalogueRights
{
public:
    enum Privilege
    {
        Add = 2,
        Delete = 3,
        Modify = 4,
        View = 5,
        FullControl = 6,
    };
    // The rights a user gets on a catalogue he creates, in the order they are written.
    static constexpr int CreatorRights[] = {View, Add, Delete, Modify, FullControl};

    // Two statements: the catalogue table and the user's rights rows. Throws DbError.
    static db::CatalogueRights load(db::Database& db, int courseId, int userAccount);

    // The visible tree: roots the user may view, each with its viewable descendants.
    static db::CatalogueNodes tree(const db::CatalogueRights& rights);

    // Sets the right numbered privilege in rec; other numbers are ignored.
    static void grant(db::TMyRec& rec, int privilege);
    static void grantAll(db::TMyRec& rec);

    // Writes the creator rights of userAccount on a catalogue (five rows), in the caller's transaction.
    static void writeCreatorRights(db::Database& db, int courseId, int userAccount, int muluId);
    // The same on many catalogues, in their order, in as few statements as the engine allows.
    static void writeCreatorRights(db::Database& db, int courseId, int userAccount,
                                   const QList<int>& muluIds);

    // A root catalogue has no catalogue to take rights from: whoever may add questions to the course
    // (the course's modify right or its add-only right) may create one, and account 0 always may.
    static bool mayCreateRoot(int userAccount, bool courseQuestionAddRight)
    {
        return userAccount == 0 || courseQuestionAddRight;
    }
    static inline const QString NoRootRightText = QStringLiteral("没有权限新建题库根目录！");
};

} // namespace korvo::questionbank
