#pragma once

#include "app/Provisioning.h"

#include <QTextStream>

namespace korvo::db {
class Database;
}

namespace korvo::ctl {

// The sample documents of the demo course, built into this program (data/demo).
namespace DemoSamples {

// The sample document of that name, or empty bytes when the program has none.
QByteArray document(const QString& fileName);

struct Outcome
{
    int questions = 0;
    bool complete = true; // every document was read to its end marker
};

// Imports each catalogue's sample document with the question bank's Word import; the import's messages
// are said on out. Throws DbError, and runtime_error when a sample is missing or unreadable.
Outcome import(db::Database& db, const app::Provisioning::DemoSummary& demo, QTextStream& out);

} // namespace DemoSamples
} // namespace korvo::ctl
