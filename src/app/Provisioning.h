#pragma once

#include <QString>
#include <QStringList>

namespace korvo::db {
class Database;
}

namespace korvo::app {

// Preparing a database for use: the schema with the super users' department and the built-in
// administrator, and the demo data of a first installation.
namespace Provisioning {

inline const QString AdminLogin = QStringLiteral("admin");

// Creates the schema, department 1 and account 0 in an empty database, all in one transaction: a
// failure leaves the database empty, ready for another try. Throws DbError; refuses (throws) an empty
// password and a database that already has a schema.
void init(db::Database& db, const QString& adminPassword);

struct DemoSummary
{
    int courseId = 0;
    QStringList logins;
    QStringList passwords; // of the logins in the same order, to be shown once; only hashes are stored
};
// A demo course with a small catalogue tree and a few users with rights, each with a password of its
// own made up here, in one transaction. Throws DbError (and writes nothing) when a demo account is
// taken.
DemoSummary demo(db::Database& db);

inline constexpr int DemoPasswordLength = 12;

} // namespace Provisioning
} // namespace korvo::app
