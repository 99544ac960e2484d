#pragma once

#include "app/SessionState.h"

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::app {

// The login check against the user table and the user's own password change.
class LoginService
{
public:
    enum class Outcome
    {
        LoggedIn,
        NotConnected,
        QueryFailed,
        UserNotFound,
        WrongPassword,
    };

    // db may be null when the program is not connected.
    explicit LoginService(db::Database* db) : m_db(db) {}

    // Checks the typed name (account number or login name) and password; on success fills the user
    // fields of the session. A legacy clear-text password is rewritten as a hash on the way. An empty
    // name finds nobody and an empty password is always wrong.
    Outcome login(const QString& typedName, const QString& typedPassword, SessionState& session);
    static QString message(Outcome outcome);

    // Sets the password of the session's own account. False on a database error and for an empty
    // password.
    bool changePassword(const SessionState& session, const QString& newPassword);

private:
    void upgradeStoredPassword(int account, const QString& stored, const QString& password);

    db::Database* m_db;
};

} // namespace korvo::app
