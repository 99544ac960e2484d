#pragma once

#include <QString>

namespace korvo::ctl {

// An SQLite database file holds every answer key and password hash: it is made readable by its owner
// only before the database first writes to it (SQLite gives its journal files the same mode). Does
// nothing for a server database. False when the file cannot be made private.
bool makePrivateDatabaseFile(const QString& dbText);

} // namespace korvo::ctl
