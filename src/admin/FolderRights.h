#pragma once

#include "admin/AdminOutcome.h"
#include "db/CatalogueNode.h"

#include <QSet>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// A ticked folder of the folder-rights dialog: the view right always, and the others it holds.
struct FolderGrant
{
    int muluId = 0;
    bool add = false;
    bool remove = false;
    bool modify = false;
    bool fullControl = false;
};
using FolderGrants = QVector<FolderGrant>;

// The per-folder rights (TkRight) of one user on one course's question bank, which the question-bank
// window reads. The administrator sees, grants and withdraws rights only on the folders he may view
// himself (account 0 views every folder): rights of the user on the other folders stay as they are.
class FolderRights
{
public:
    FolderRights(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    // Account 0 holds every right on every folder; nothing is written for it.
    static bool isEditable(int editedAccount) { return editedAccount != 0; }

    // The folders actorAccount may view, as a tree (a folder he may not view is left out with everything
    // below it), each record holding editedAccount's five rights.
    db::CatalogueNodes load(int actorAccount, int editedAccount);

    // Replaces the edited user's rights on the folders the actor may view with the grants, in the caller's
    // transaction. Grants on other folders, and on folders deleted meanwhile, are left out.
    void replace(int actorAccount, int editedAccount, const FolderGrants& grants);

    // The same in a transaction of its own, after checking that the actor may change the user: a super
    // user, or a department manager whose branch holds the user.
    AdminOutcome save(int actorAccount, int editedAccount, const FolderGrants& grants);

    // The folder ids actorAccount may view.
    QSet<int> viewable(int actorAccount);

private:
    db::Database& m_db;
    int m_courseId;
};

// The rules of the dialog's five rights boxes, applied to their states after a click on one of them.
namespace FolderRightRules {

enum class Box
{
    View,        // "查看"
    Add,         // "增加"
    Delete,      // "删除"
    Modify,      // "修改"
    FullControl, // "完全控制"
};

struct Boxes
{
    bool view = false;
    bool add = false;
    bool remove = false;
    bool modify = false;
    bool fullControl = false;
    bool any() const { return view || add || remove || modify || fullControl; }
    bool operator==(const Boxes&) const = default;
};

Boxes afterClick(Boxes boxes, Box clicked);

} // namespace FolderRightRules

} // namespace korvo::admin
