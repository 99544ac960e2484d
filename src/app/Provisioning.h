#pragma once

#include <QList>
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

// A leaf catalogue of the demo course and the sample import document (a file name) that fills it.
struct DemoCatalogue
{
    int id = 0;
    QString sampleDocument;
};
struct DemoSummary
{
    int courseId = 0;
    QStringList logins;
    QStringList passwords; // of the logins in the same order, to be shown once; only hashes are stored
    QList<DemoCatalogue> samples;
};
// A demo course 电工基础 with a small catalogue tree, a fill-in type (id 9) beside the default types, and a
// few users with rights, each with a password of its own made up here, in one transaction. Throws DbError
// (and writes nothing) when a demo account is taken. The questions come from the sample documents,
// imported afterwards.
DemoSummary demo(db::Database& db);

inline constexpr int DemoPasswordLength = 12;

// Gives every question of the demo course the score and answer time of its type (imports give all the
// same), so that a paper of 100 points can be composed: for example ten true/false and ten single-choice
// questions of 1 point, ten multiple-choice of 2, five fill-in of 2, two short answers of 5, two
// calculations, one drawing and one skill question of 10.
void setDemoScores(db::Database& db, int courseId);

} // namespace Provisioning
} // namespace korvo::app
