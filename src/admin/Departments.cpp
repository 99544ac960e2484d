/*
 * Reads and changes the department tree under AdminActor's rights. Each change reloads the actor
 * inside a transaction, checks him, writes through UserStore and CatalogueRows, and commits last,
 * so that a refusal or DbError returns before the commit. checkAddSub and checkAddUser keep a
 * department to either users or sub-departments.
 */
#include "admin/Departments.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "db/CatalogueBuilder.h"
#include "db/CatalogueKind.h"
#include "db/CatalogueLoader.h"
#include "db/CatalogueRows.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "db/UserStore.h"

#include <QStringList>

namespace korvo::admin {
namespace {

// "?, ?, ?" for the ids and the values to bind.
QString marks(const QList<int>& ids, QVariantList& values)
{
    // Appends one mark per id, and the id to values in the same order. For example, ids {4, 9}
    // give "?, ?" with values 4 and 9.
    QStringList m;
    for (int id : ids) {
        m << QStringLiteral("?");
        values << id;
    }
    return m.join(QStringLiteral(", "));
}

} // namespace

QVector<db::TMyRec> Departments::rows()
{
    return db::CatalogueLoader(m_db).rows(db::CatalogueKind::Department);
}

db::CatalogueNodes Departments::tree(const QVector<db::TMyRec>& rows, bool withSuperUsers)
{
    // Built from parent 0, so the top departments are the roots. Erasing the super users'
    // department removes that top node together with whatever hangs below it.
    db::CatalogueNodes nodes = db::CatalogueBuilder::fromRows(rows, 0);
    if (!withSuperUsers)
        std::erase_if(nodes, [](const db::CatalogueNode& n) { return n.rec.MuluId == db::RootDepartmentId; });
    return nodes;
}

bool Departments::hasSubDepartments(int id)
{
    return db::CatalogueRows(m_db, db::CatalogueKind::Department).hasChildren(id);
}

bool Departments::hasUsers(int id)
{
    return db::UserStore(m_db).departmentHasUsers(id);
}

AdminOutcome Departments::checkChange(int departmentId)
{
    const auto actor = AdminActor::load(m_db, m_actorAccount);
    if (!actor || !actor->administers() || !actor->covers(m_db, departmentId))
        return AdminOutcome::refused(Texts::NoDepartmentRight);
    return AdminOutcome::done();
}

AdminOutcome Departments::checkAddSub(int parentId)
{
    if (AdminOutcome o = checkChange(parentId); !o.isDone())
        return o;
    // The super users' department always holds its users.
    if (parentId == db::RootDepartmentId || hasUsers(parentId))
        return AdminOutcome::refused(Texts::DepartmentHasUsers);
    return AdminOutcome::done();
}

AdminOutcome Departments::checkAddUser(int departmentId)
{
    // The sub-department check comes before the rights check, so a department with children is
    // refused with that reason even when the actor lacks the right.
    if (hasSubDepartments(departmentId))
        return AdminOutcome::refused(Texts::DepartmentHasSubDepartments);
    return checkChange(departmentId);
}

AdminOutcome Departments::addTop(const QString& name)
{
    try {
        db::Transaction tx(m_db);
        // Only a super user adds top departments; a manager is refused here even though he
        // administers.
        const auto actor = AdminActor::load(m_db, m_actorAccount);
        if (!actor || !actor->superUser)
            return AdminOutcome::refused(Texts::NoDepartmentRight);
        const int id = db::UserStore(m_db).addDepartment(name, 0);
        tx.commit();
        return AdminOutcome::done(id);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::AddDepartmentFailed);
    }
}

AdminOutcome Departments::addSub(int parentId, const QString& name)
{
    try {
        db::Transaction tx(m_db);
        // Held until commit: a user added to the parent meanwhile is seen here.
        if (!db::CatalogueRows(m_db, db::CatalogueKind::Department).lockRow(parentId))
            return AdminOutcome::failed(Texts::AddDepartmentFailed);
        if (AdminOutcome o = checkAddSub(parentId); !o.isDone())
            return o;
        const int id = db::UserStore(m_db).addDepartment(name, parentId);
        tx.commit();
        return AdminOutcome::done(id);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::AddDepartmentFailed);
    }
}

AdminOutcome Departments::remove(int id)
{
    if (id == db::RootDepartmentId)
        return AdminOutcome::refused(Texts::SuperUserDepartmentUndeletable);
    try {
        db::Transaction tx(m_db);
        const auto actor = AdminActor::load(m_db, m_actorAccount);
        if (!actor || !actor->administers() || !actor->covers(m_db, id))
            return AdminOutcome::refused(Texts::NoDepartmentRight);
        db::CatalogueRows rows(m_db, db::CatalogueKind::Department);
        const QVector<int> chain = rows.chainToRoot(id);
        // An empty chain means that the department row was not found, which is reported as a
        // failure.
        if (chain.isEmpty())
            return AdminOutcome::failed(Texts::DeleteDepartmentFailed);
        // The second entry of the chain is used as the parent. For example, a chain {7, 3, 1}
        // gives parent 3, while a one-entry chain gives 0 for a top department.
        const int parent = chain.size() > 1 ? chain.at(1) : 0;
        const QList<int> subtree(rows.lockUntilStable([&] { return rows.subtree(id); }).values());
        // The actor may not delete the department he belongs to, nor any department above it,
        // because his own would then be inside the subtree.
        if (subtree.contains(actor->department))
            return AdminOutcome::refused(Texts::OwnDepartmentUndeletable);

        QVariantList values;
        const QString in = marks(subtree, values);
        QList<int> users;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT SAccount FROM STUDENTLIST WHERE SDep IN (") + in +
                                    QStringLiteral(")"),
                                values);
        while (q.next())
            users << q.value(0).toInt();
        // The accounts are all read and the query finished before deleteUser writes to the same
        // table.
        q.finish();
        db::UserStore store(m_db);
        for (int account : users)
            store.deleteUser(account);
        m_db.exec(QStringLiteral("DELETE FROM STUDENT_DEP WHERE mulu_id IN (") + in + QStringLiteral(")"),
                  values);
        // The parent's child flag is refreshed after its children are gone, so that a parent left
        // without sub-departments is marked accordingly.
        if (parent != 0)
            rows.refreshChildFlag(parent);
        tx.commit();
        return AdminOutcome::done();
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::DeleteDepartmentFailed);
    }
}

} // namespace korvo::admin
