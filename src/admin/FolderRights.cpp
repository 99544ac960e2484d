/*
 * Loads and saves one user's question-folder rights within one course. The folders shown, and the
 * only ones a save touches, come from the actor's view right, while the ticks come from the edited
 * user's rights. save checks the actor and the edited user's department inside a transaction, then
 * replace deletes the old TkRight rows in scope and inserts one row per held privilege.
 * FolderRightRules keeps the tick boxes consistent as they are clicked.
 */
#include "admin/FolderRights.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "db/CatalogueBuilder.h"
#include "db/CatalogueKind.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "questionbank/QuestionCatalogueRights.h"

#include <QHash>

namespace korvo::admin {

using questionbank::QuestionCatalogueRights;

namespace {

// Copies the five rights into every node, recursively. A folder missing from rights gets the
// values of a default-constructed record.
void withRightsOf(db::CatalogueNodes& nodes, const QHash<int, db::TMyRec>& rights)
{
    for (db::CatalogueNode& n : nodes) {
        const db::TMyRec r = rights.value(n.rec.MuluId);
        n.rec.CanView = r.CanView;
        n.rec.CanAdd = r.CanAdd;
        n.rec.CanDelete = r.CanDelete;
        n.rec.CanModify = r.CanModify;
        n.rec.FullControl = r.FullControl;
        withRightsOf(n.children, rights);
    }
}

} // namespace

db::CatalogueNodes FolderRights::load(int actorAccount, int editedAccount)
{
    // The actor's own view right decides what is shown; the records then carry the edited user's rights.
    db::CatalogueNodes nodes =
        QuestionCatalogueRights::tree(QuestionCatalogueRights::load(m_db, m_courseId, actorAccount));
    QHash<int, db::TMyRec> edited;
    for (const db::TMyRec& r : QuestionCatalogueRights::load(m_db, m_courseId, editedAccount))
        edited.insert(r.MuluId, r);
    withRightsOf(nodes, edited);
    return nodes;
}

QSet<int> FolderRights::viewable(int actorAccount)
{
    QSet<int> ids;
    for (const db::TMyRec& r : QuestionCatalogueRights::load(m_db, m_courseId, actorAccount))
        if (r.CanView)
            ids.insert(r.MuluId);
    return ids;
}

void FolderRights::replace(int actorAccount, int editedAccount, const FolderGrants& grants)
{
    if (!isEditable(editedAccount))
        return;
    const QSet<int> shown = viewable(actorAccount);
    const int folders = m_db.scalar(QStringLiteral("SELECT count(*) FROM ") +
                                    db::catalogueTable(db::CatalogueKind::Question, m_courseId))
                            .toInt();
    // When the actor sees every folder of the course, for example 12 shown out of 12, all of the
    // edited user's rows for the course go in one statement. Otherwise only the rows of the shown
    // folders are deleted, and rights the actor cannot see stay as they are.
    if (shown.size() == folders) {
        m_db.exec(QStringLiteral("DELETE FROM TkRight WHERE saccount = ? AND course_id = ?"),
                  {editedAccount, m_courseId});
    } else {
        for (int muluId : shown)
            m_db.exec(
                QStringLiteral("DELETE FROM TkRight WHERE saccount = ? AND course_id = ? AND mulu_id = ?"),
                {editedAccount, m_courseId, muluId});
    }
    const QString insert =
        QStringLiteral("INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) VALUES (?, ?, ?, ?)");
    for (const FolderGrant& g : grants) {
        // Grants for folders the actor cannot view are skipped. Each kept grant gets a View row
        // and one more row for each further right it holds.
        if (!shown.contains(g.muluId))
            continue;
        m_db.exec(insert, {editedAccount, m_courseId, g.muluId, int(QuestionCatalogueRights::View)});
        const std::pair<bool, QuestionCatalogueRights::Privilege> others[] = {
            {g.add, QuestionCatalogueRights::Add},
            {g.remove, QuestionCatalogueRights::Delete},
            {g.modify, QuestionCatalogueRights::Modify},
            {g.fullControl, QuestionCatalogueRights::FullControl}};
        for (const auto& [held, right] : others)
            if (held)
                m_db.exec(insert, {editedAccount, m_courseId, g.muluId, int(right)});
    }
}

AdminOutcome FolderRights::save(int actorAccount, int editedAccount, const FolderGrants& grants)
{
    if (!isEditable(editedAccount))
        return AdminOutcome::done();
    try {
        db::Transaction tx(m_db);
        const auto actor = AdminActor::load(m_db, actorAccount);
        if (!actor || !actor->administers())
            return AdminOutcome::refused(Texts::NoDepartmentRight);
        const QVariant department =
            m_db.scalar(QStringLiteral("SELECT SDep FROM STUDENTLIST WHERE SAccount = ? AND REMARK = 0"),
                        {editedAccount});
        // An invalid value means that the edited user has no active row.
        if (!department.isValid())
            return AdminOutcome::failed(Texts::SaveRightsFailed);
        if (!actor->covers(m_db, department.toInt()))
            return AdminOutcome::refused(Texts::NoDepartmentRight);
        replace(actorAccount, editedAccount, grants);
        tx.commit();
        return AdminOutcome::done();
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::SaveRightsFailed);
    }
}

namespace FolderRightRules {

Boxes afterClick(Boxes b, Box clicked)
{
    switch (clicked) {
    // Unticking View clears every box; ticking it changes nothing else.
    case Box::View:
        if (!b.view)
            b = {};
        break;
    case Box::Add:
    case Box::Delete:
    // Ticking one of these three sets View, and once all three are ticked it also sets Full
    // control. Unticking one clears Full control. For example, with add and remove already ticked,
    // ticking modify leaves all five ticked.
    case Box::Modify: {
        const bool ticked = clicked == Box::Add ? b.add : clicked == Box::Delete ? b.remove : b.modify;
        if (ticked) {
            b.view = true;
            if (b.add && b.remove && b.modify)
                b.fullControl = true;
        } else {
            b.fullControl = false;
        }
        break;
    }
    case Box::FullControl:
        // Full control ticks or clears all five boxes together.
        b = b.fullControl ? Boxes{true, true, true, true, true} : Boxes{};
        break;
    }
    return b;
}

} // namespace FolderRightRules

} // namespace korvo::admin
