#pragma once

#include "app/Provisioning.h"

#include <QByteArray>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

// The questions of the demo course: sample documents built into the program (data/demo), imported
// into the demo's catalogues as a new installation gets them.
namespace DemoContent {

// The sample document of that name, or empty bytes when the program has none.
QByteArray document(const QString& fileName);

struct Outcome
{
    int questions = 0;
    bool complete = true; // every document was read to its end marker
};

// Imports each catalogue's sample document with the question bank's Word import and gives the
// questions their type's score and time. The import's messages go to the installed dialog service.
// Throws DbError, and runtime_error when a sample is missing or unreadable.
Outcome fill(db::Database& db, const app::Provisioning::DemoSummary& demo);

} // namespace DemoContent
} // namespace korvo::exchange
