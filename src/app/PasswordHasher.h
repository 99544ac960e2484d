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
// constant time).
bool verify(const QString& stored, const QString& password);

} // namespace PasswordHasher
} // namespace korvo::app
