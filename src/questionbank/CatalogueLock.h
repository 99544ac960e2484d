#pragma once

#include "db/TMyRec.h"

#include <QString>

namespace korvo::questionbank {

// The access password of root catalogues. A root whose password is set (and is not the marker that
// stands for "already given") is locked: every operation on it first asks for the password. Giving
// it unlocks the root for the rest of the window's life by putting the marker into the node record.
// Passwords are stored as hashes; a clear text left by older rows is still accepted.
class CatalogueLock
{
public:
    static bool isRoot(const db::TMyRec& rec) { return rec.ParentId == 0; }
    static bool isLocked(const db::TMyRec& rec);
    // A root with a password, locked or already unlocked (the tree shows it with its own image).
    static bool hasPassword(const db::TMyRec& rec) { return isRoot(rec) && !rec.Pws.isEmpty(); }

    // True when given is the password stored in the record; then the record is unlocked.
    static bool unlock(db::TMyRec& rec, const QString& given);

    // Whether given matches a stored password (a hash or a clear text of older rows).
    static bool matches(const QString& stored, const QString& given);
    // What the pws column holds for a password typed by the user: nothing for an empty text, the marker
    // as it is (it means "never locked"), otherwise a hash.
    static QString storedForm(const QString& typed);
    // True when the stored value should be rewritten as a hash after it was given correctly.
    static bool needsRehash(const QString& stored);
};

} // namespace korvo::questionbank
