#pragma once

#include <QString>

namespace korvo::app {

// User passwords are stored as argon2id hashes. Rows written before hashing hold the clear text; they
// are accepted once and then rewritten (see LoginService).
namespace PasswordHasher {

enum class Cost
{
    Interactive, // the production setting
    Minimal,     // for tests and benchmarks that create many users
};
void setCost(Cost cost);

QString hash(const QString& password);
bool isHash(const QString& stored);
// True when password matches stored, be it a hash or a legacy clear text (compared exactly, in
// constant time). A hash whose cost settings exceed those this system hashes with (memory, passes,
// lanes) never matches: it can only have come from elsewhere, and checking it could take any time and
// memory.
bool verify(const QString& stored, const QString& password);
// True when a hash's settings lie within those this system hashes with.
bool withinOwnCost(const QString& stored);

} // namespace PasswordHasher
} // namespace korvo::app
