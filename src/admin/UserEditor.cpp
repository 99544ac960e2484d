/*
 * Saves and deletes users in two stages. Value checks that need no database run first. Then one
 * transaction locks the rows concerned, repeats the checks that read the database, and writes.
 * Every early return inside the transaction leaves it uncommitted, and any DbError is turned into
 * a failed AdminOutcome rather than passed on. A save writes the STUDENTLIST row, replaces all
 * TKUSERRIGHT rows of the user, and replaces the folder rights edited in the dialog. Deleting and
 * moving users out of the root department are both guarded by a locked count of active super
 * users.
 */
#include "admin/UserEditor.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "admin/Departments.h"
#include "admin/UserDirectory.h"
#include "app/PasswordHasher.h"
#include "db/CatalogueKind.h"
#include "db/CatalogueRows.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/UserStore.h"

#include <QSet>

namespace korvo::admin {
namespace {

// Ids of 0 or below become a null int, so DepManageID is stored as NULL rather than 0.
QVariant nullableDepartment(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType::fromType<int>());
}

// Whitespace-only text counts as empty. For example, "  " falls back, while " A " is returned
// untrimmed.
QString orDefault(const QString& value, const QString& fallback)
{
    return value.trimmed().isEmpty() ? fallback : value;
}

// The checks that need no database, in the order the dialog's messages come.
std::optional<AdminOutcome> checkValues(const UserEdit& e, int* number)
{
    // Only a new user's typed number is parsed. An existing user keeps originalAccount whatever
    // the field shows.
    bool ok = false;
    *number = e.isNew ? e.number.trimmed().toInt(&ok) : e.originalAccount;
    if (!e.isNew)
        ok = true;
    // Negative numbers are refused. The account name is measured in UCS-4 code points, so a
    // character outside the BMP counts as one, not two.
    if (!ok || *number < 0 || e.accountName.toUcs4().size() > db::Schema::LoginNameMaxLength)
        return AdminOutcome::refused(Texts::CheckUserFailed);
    // Only a new user must give both passwords. For an existing user both may be empty, but they
    // must still be equal.
    const bool passwordsMissing = e.isNew && (e.password.isEmpty() || e.repeatedPassword.isEmpty());
    if (e.number.trimmed().isEmpty() || e.name.trimmed().isEmpty() || passwordsMissing ||
        (e.isNew && e.accountName.trimmed().isEmpty()))
        return AdminOutcome::refused(Texts::UserIncomplete);
    if (e.password != e.repeatedPassword)
        return AdminOutcome::refused(Texts::PasswordsDiffer);
    return std::nullopt;
}

} // namespace

int UserEditor::lockSuperUsers()
{
    // Each active user of the root department is selected with the dialect's row-lock clause, and
    // the rows are counted. A result of 1 means the account involved is the only super user left.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SAccount FROM STUDENTLIST WHERE SDep = ? AND REMARK = 0") +
                                m_db.dialect().lockRows(),
                            {db::RootDepartmentId});
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

bool UserEditor::isLastSuperUser(int account)
{
    const auto user = UserDirectory(m_db).user(account);
    // A user outside the root department is never "last". The count only runs for root members.
    return user && user->department == db::RootDepartmentId && lockSuperUsers() == 1;
}

AdminOutcome UserEditor::save(const UserEdit& e)
{
    Departments departments(m_db, m_actorAccount);
    try {
        // The check runs once before the transaction, so the dialog can refuse early. It runs
        // again after the department row is locked, which is the result that counts.
        if (departments.hasSubDepartments(e.department))
            return AdminOutcome::refused(Texts::DepartmentHasSubDepartments);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::SaveUserFailed);
    }
    int number = 0;
    // Fills `number` as well. Later code relies on it being the account to write.
    if (auto refusal = checkValues(e, &number))
        return *refusal;
    // Hashed before the transaction: it takes a moment that no other client should wait for.
    const QString passwordHash = e.password.isEmpty() ? QString() : app::PasswordHasher::hash(e.password);

    try {
        db::Transaction tx(m_db);
        // The department row is held until commit, so that no sub-department appears under it meanwhile.
        if (!db::CatalogueRows(m_db, db::CatalogueKind::Department).lockRow(e.department))
            return AdminOutcome::failed(Texts::SaveUserFailed);
        if (departments.hasSubDepartments(e.department))
            return AdminOutcome::refused(Texts::DepartmentHasSubDepartments);

        const auto actor = AdminActor::load(m_db, m_actorAccount);
        if (!actor || !actor->administers() || !actor->covers(m_db, e.department))
            return AdminOutcome::refused(Texts::NoDepartmentRight);

        std::optional<UserRecord> stored;
        if (!e.isNew) {
            // Locks the edited user's row before it is read, so its stored department and flags
            // cannot change before the UPDATE.
            m_db.exec(QStringLiteral("SELECT SAccount FROM STUDENTLIST WHERE SAccount = ?") +
                          m_db.dialect().lockRows(),
                      {number});
            stored = UserDirectory(m_db).user(number);
            if (!stored)
                return AdminOutcome::failed(Texts::SaveUserFailed);
            // Moving a user needs coverage of both his old and his new department.
            if (!actor->covers(m_db, stored->department))
                return AdminOutcome::refused(Texts::NoDepartmentRight);
        }

        db::UserStore users(m_db);
        db::UserRow row;
        row.account = number;
        // For an existing user the account name always comes from the database. The dialog's field
        // is ignored.
        row.accountName = e.isNew ? e.accountName.trimmed() : stored->accountName;
        if (e.isNew) {
            db::UserProblem clash = db::UserProblem::None;
            try {
                // Only a new user is checked for a taken number or account name. A lookup error
                // gets its own message, not the general save failure.
                clash = users.clash(row);
            } catch (const db::DbError&) {
                return AdminOutcome::failed(Texts::CheckNumberFailed);
            }
            if (clash != db::UserProblem::None)
                return AdminOutcome::refused(Texts::NumberOrAccountTaken);
        }

        const bool toSuperUsers = e.department == db::RootDepartmentId;
        // Moving the last root member into another department is refused. For example, with a
        // single super user moving himself to department 5, the locked count is 1 and the save
        // stops.
        if (!e.isNew && actor->superUser && stored->department == db::RootDepartmentId && !toSuperUsers &&
            lockSuperUsers() == 1)
            return AdminOutcome::refused(Texts::LastSuperUser);
        // Account 0 may be edited, but it may never leave the root department.
        if (!e.isNew && number == 0 && !toSuperUsers)
            return AdminOutcome::refused(Texts::BuiltInSuperUserStays);

        // Only a super user grants or withdraws the management of a branch; a manager leaves it as stored.
        bool manage = e.isNew ? false : stored->manageDepartment;
        int managed = e.isNew ? 0 : stored->managedDepartment;
        if (actor->superUser) {
            manage = e.manageDepartment;
            // Unticking keeps the old managed id. For example, stored 5 with the tick removed
            // writes manage=false and DepManageID 5.
            managed = e.manageDepartment ? e.managedDepartment : managed;
            if (manage && managed == db::RootDepartmentId)
                return AdminOutcome::refused(Texts::CannotManageSuperUsers);
            // The managed department must still exist inside this transaction. Otherwise the save
            // fails.
            if (manage && !users.departmentExists(managed))
                return AdminOutcome::failed(Texts::SaveUserFailed);
        }
        // The director and specialist flags are never taken from the dialog. A new user starts
        // without them, and an existing one keeps them.
        bool director = e.isNew ? false : stored->director;
        bool specialist = e.isNew ? false : stored->specialist;
        // A member of the root department holds none of the three titles, whatever was stored or
        // chosen.
        if (toSuperUsers)
            director = specialist = manage = false;

        row.name = e.name.trimmed();
        row.department = e.department;
        row.invigilate = e.invigilate;
        row.grade = e.grade;
        row.queryScores = e.queryScores;
        row.director = director;
        row.specialist = specialist;
        row.manageDepartment = manage;
        row.managedDepartment = nullableDepartment(managed);
        // A new user gets the default position and level. A stored blank one is replaced by the
        // default on save.
        row.position = e.isNew ? Texts::DefaultPosition : orDefault(stored->position, Texts::DefaultPosition);
        row.level = e.isNew ? Texts::DefaultLevel : orDefault(stored->level, Texts::DefaultLevel);
        if (e.isNew) {
            row.passwordHash = passwordHash;
            users.addUser(row);
        } else {
            QString sql = QStringLiteral(
                "UPDATE STUDENTLIST SET SDep = ?, SName = ?, CurPosition = ?, DianyaDengji = ?, JiaoKao = ?, "
                "Yuejuan = ?, ChengjiCaxun = ?, Zhurengong = ?, Zhuangong = ?, Zonggong = ?, DepManageID = "
                "?");
            QVariantList values{row.department,       row.name,
                                row.position,         row.level,
                                row.invigilate,       row.grade,
                                row.queryScores,      row.director,
                                row.specialist,       row.manageDepartment,
                                row.managedDepartment};
            // The password column is only written when a new password was typed, so an empty field
            // leaves SPws unchanged.
            if (!passwordHash.isEmpty()) {
                sql += QStringLiteral(", SPws = ?");
                values << passwordHash;
            }
            sql += QStringLiteral(" WHERE SAccount = ? AND REMARK = 0");
            values << number;
            // The update must hit exactly one active row. If the row no longer has REMARK 0,
            // nothing is updated and the save fails.
            if (m_db.exec(sql, values).numRowsAffected() != 1)
                return AdminOutcome::failed(Texts::SaveUserFailed);
        }

        // His course rows: exactly the granted courses that still exist.
        QSet<int> courses;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT COURSE_ID FROM COURSE"));
        while (q.next())
            courses.insert(q.value(0).toInt());
        // Ends the course query's result set before the next statements run on the same
        // connection.
        q.finish();
        // All of his course rows are dropped and the granted ones written back. Courses deleted
        // meanwhile are skipped, so they leave no orphan rows.
        m_db.exec(QStringLiteral("DELETE FROM TKUSERRIGHT WHERE UserID = ?"), {number});
        for (const UserCourse& c : e.courses)
            if (c.granted && courses.contains(c.courseId))
                users.setCourseRights(number, c.courseId, c.rights);
        // Folder rights are replaced only for courses that still exist. m_actorAccount is passed
        // along as the one making the change.
        for (auto it = e.folderRights.cbegin(); it != e.folderRights.cend(); ++it)
            if (courses.contains(it.key()))
                FolderRights(m_db, it.key()).replace(m_actorAccount, number, it.value());
        // The user row, the course rows and the folder rights become visible together here, or not
        // at all.
        tx.commit();
        return AdminOutcome::done(number);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::SaveUserFailed);
    }
}

// The checks run in this order: the user exists, the actor covers his department, account 0 is
// kept, and the last super user is kept. Only then is the row deleted, in the same transaction.
AdminOutcome UserEditor::remove(int account)
{
    try {
        db::Transaction tx(m_db);
        const auto actor = AdminActor::load(m_db, m_actorAccount);
        const auto user = UserDirectory(m_db).user(account);
        if (!user)
            return AdminOutcome::failed(Texts::DeleteUserFailed);
        if (!actor || !actor->administers() || !actor->covers(m_db, user->department))
            return AdminOutcome::refused(Texts::NoDepartmentRight);
        if (account == 0)
            return AdminOutcome::refused(Texts::BuiltInSuperUserUndeletable);
        // lockSuperUsers runs inside this transaction, so two administrators cannot each delete
        // one of the last two super users.
        if (user->department == db::RootDepartmentId && lockSuperUsers() == 1)
            return AdminOutcome::refused(Texts::LastSuperUser);
        if (!db::UserStore(m_db).deleteUser(account))
            return AdminOutcome::failed(Texts::DeleteUserFailed);
        tx.commit();
        return AdminOutcome::done();
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::DeleteUserFailed);
    }
}

} // namespace korvo::admin
