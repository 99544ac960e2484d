/*
 * Hashes passwords with libsodium's argon2id at the cost chosen by setCost, and checks a typed
 * password against a stored value. verify sends values without the argon2id prefix to a
 * constant-time clear-text comparison. It rejects hashes whose encoded settings exceed the
 * interactive cost, and only then lets libsodium check the hash. Every path that calls a libsodium
 * function runs ensureSodium first.
 */
#include "app/PasswordHasher.h"

#include <QStringList>
#include <optional>
#include <sodium.h>
#include <stdexcept>

namespace korvo::app::PasswordHasher {
namespace {

// A process-wide setting that hash reads on every call; verify ignores it, because each stored
// hash carries its own cost.
Cost currentCost = Cost::Interactive;

void ensureSodium()
{
    // A function-local static, so sodium_init runs once; a failure is remembered, and every later
    // call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

// Compares a legacy clear text without telling by the time taken how much of it matched or how long
// it is: both sides are digested to the same length and the digests compared in constant time.
bool sameClearText(const QString& stored, const QString& password)
{
    ensureSodium();
    const QByteArray a = stored.toUtf8();
    const QByteArray b = password.toUtf8();
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.constData()),
                       quint64(a.size()), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.constData()),
                       quint64(b.size()), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

} // namespace

void setCost(Cost cost)
{
    currentCost = cost;
}

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Minimal uses libsodium's smallest limits, and anything else uses the interactive limits,
    // which withinOwnCost also takes as its upper bound.
    const bool minimal = currentCost == Cost::Minimal;
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()),
                              minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool withinOwnCost(const QString& stored)
{
    // "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$salt$hash"
    const QStringList fields = stored.split(QLatin1Char('$'));
    // Splitting on '$' gives an empty first field, then argon2id, the version, the settings, the
    // salt and the hash: six fields in all.
    if (fields.size() != 6 || fields[2] != QLatin1String("v=19"))
        return false;
    const QStringList settings = fields[3].split(QLatin1Char(','));
    if (settings.size() != 3)
        return false;
    auto value = [&](int i, const char* key) -> std::optional<quint64> {
        const QString prefix = QLatin1String(key) + QLatin1Char('=');
        if (!settings[i].startsWith(prefix))
            return std::nullopt;
        const QString digits = settings[i].mid(prefix.size());
        bool ok = false;
        const quint64 v = digits.toULongLong(&ok);
        // More than 12 digits is refused, which keeps the memory value times 1024 well below 2^64;
        // even 999999999999 KiB times 1024 is about 1.0e15.
        if (!ok || digits.size() > 12)
            return std::nullopt;
        return v;
    };
    const std::optional<quint64> memoryKiB = value(0, "m");
    const std::optional<quint64> passes = value(1, "t");
    const std::optional<quint64> lanes = value(2, "p");
    // The strongest setting this system hashes with is the largest it verifies.
    return memoryKiB && passes && lanes && *memoryKiB * 1024 <= crypto_pwhash_MEMLIMIT_INTERACTIVE &&
           *passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE && *lanes == 1;
}

bool verify(const QString& stored, const QString& password)
{
    if (!isHash(stored))
        return sameClearText(stored, password);
    if (!withinOwnCost(stored))
        return false;
    ensureSodium();
    // toLatin1 is enough here because the hash text written by hash is ASCII.
    const QByteArray h = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

} // namespace korvo::app::PasswordHasher
