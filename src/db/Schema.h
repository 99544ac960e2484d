#pragma once

#include <QString>

namespace korvo::db {

class Database;

// The global schema, versioned by numbered migrations kept in schema_version.
namespace Schema {

inline constexpr int CurrentVersion = 6;

// The longest login name (STUDENTLIST.ACCOUNTNAME).
inline constexpr int LoginNameMaxLength = 50;

enum class State
{
    Empty,    // no table of ours: needs init
    Current,  // matches this program
    Outdated, // older version: migrate() brings it up
    Newer,    // written by a newer program: refused
    Foreign,  // tables without a version: not ours
};

State state(Database& db);
int version(Database& db);

// Creates the whole schema in an empty database, in one transaction.
void create(Database& db);
// The same in the caller's transaction, for a caller that writes more that must go with it.
void createInTransaction(Database& db);
// Runs the missing migrations, each in its own transaction. Returns the number of steps run.
int migrate(Database& db);

// The message the client shows when it cannot work on the database; empty when the state is Current.
QString refusalMessage(State state);

} // namespace Schema
} // namespace korvo::db
