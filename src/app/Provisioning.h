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

// Creates the schema, department 1 and account 0 in an empty database, in one transaction.
// Throws DbError; refuses (throws) a database that already has a schema.
void init(db::Database& db, const QString& adminPassword);

struct DemoSummary
{
    int courseId = 0;
    QStringList logins;
};
// A demo course with a small catalogue tree and a few users with rights, all with demoPassword, in one
// transaction. Throws DbError (and writes nothing) when a demo account is taken.
DemoSummary demo(db::Database& db, const QString& demoPassword);

} // namespace Provisioning
} // namespace korvo::app
