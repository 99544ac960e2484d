/*
 * Decides whether a root catalogue is locked from its Pws column, and checks, unlocks and converts
 * passwords through app::PasswordHasher. The marker value counts as a password already given, so
 * unlock() swaps a matching password for it.
 */
#include "questionbank/CatalogueLock.h"

#include "app/PasswordHasher.h"

namespace korvo::questionbank {

bool CatalogueLock::isLocked(const db::TMyRec& rec)
{
    return isRoot(rec) && !rec.Pws.isEmpty() && rec.Pws != db::TMyRec::PasswordGivenMarker;
}

bool CatalogueLock::unlock(db::TMyRec& rec, const QString& given)
{
    if (!isLocked(rec))
        return true;
    if (!matches(rec.Pws, given))
        return false;
    rec.Pws = db::TMyRec::PasswordGivenMarker;
    return true;
}

bool CatalogueLock::matches(const QString& stored, const QString& given)
{
    // An empty stored value never matches any given text.
    if (stored.isEmpty())
        return false;
    return app::PasswordHasher::verify(stored, given);
}

QString CatalogueLock::storedForm(const QString& typed)
{
    // Empty text and the marker pass through unchanged, so they keep their meaning instead of
    // becoming hashes.
    if (typed.isEmpty() || typed == db::TMyRec::PasswordGivenMarker)
        return typed;
    return app::PasswordHasher::hash(typed);
}

bool CatalogueLock::needsRehash(const QString& stored)
{
    // Only a value that is non-empty, is not the marker and is not already a hash needs rewriting.
    return !stored.isEmpty() && stored != db::TMyRec::PasswordGivenMarker &&
           !app::PasswordHasher::isHash(stored);
}

} // namespace korvo::questionbank
