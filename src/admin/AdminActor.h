#pragma once

#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// The user who administers, as the user table has him at this moment. Every change reads him again,
// so that a right taken away or a branch changed meanwhile counts at once, whatever the window showed.
struct AdminActor
{
    int account = 0;
    int department = 0;
    bool superUser = false;    // a member of the super users' department 1
    bool manager = false;      // manages the users of one branch (Zonggong) and is not a super user
    int managedDepartment = 0; // the top of his branch (DepManageID); 0 when none

    // Nothing when the account has no active row.
    static std::optional<AdminActor> load(db::Database& db, int account);

    bool administers() const { return superUser || (manager && managedDepartment > 0); }
    // Whether the user may change the department and its users: a super user every department, a
    // manager his managed department and every department below it, never the super users'.
    bool covers(db::Database& db, int department) const;
};

} // namespace korvo::admin
