/*
 * Reads the administering user's active row and derives his rights from it. covers answers from
 * the flags alone and walks the department catalogue only when the department is neither refused
 * outright nor his managed one.
 */
#include "admin/AdminActor.h"

#include "db/CatalogueKind.h"
#include "db/CatalogueRows.h"
#include "db/Database.h"

namespace korvo::admin {

std::optional<AdminActor> AdminActor::load(db::Database& db, int account)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT SDep, Zonggong, DepManageID FROM STUDENTLIST "
                                         "WHERE SAccount = ? AND REMARK = 0"),
                          {account});
    if (!q.next())
        return std::nullopt;
    AdminActor a;
    a.account = account;
    a.department = q.value(0).toInt();
    a.superUser = a.department == db::RootDepartmentId;
    a.manager = !a.superUser && q.value(1).toBool();
    a.managedDepartment = a.manager ? q.value(2).toInt() : 0;
    return a;
}

bool AdminActor::covers(db::Database& db, int department) const
{
    if (superUser)
        return true;
    // A manager without a managed branch is refused before the catalogue is read, and so is any
    // question that touches the super users' department. For example, managedDepartment 5 and
    // department 1 give false.
    if (!manager || managedDepartment <= 0 || department == db::RootDepartmentId ||
        managedDepartment == db::RootDepartmentId)
        return false;
    if (department == managedDepartment)
        return true;
    return db::CatalogueRows(db, db::CatalogueKind::Department).isAncestor(department, managedDepartment);
}

} // namespace korvo::admin
