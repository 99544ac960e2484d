#include "app/PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>

namespace korvo::app::PasswordHasher {
namespace {

Cost currentCost = Cost::Interactive;

void ensureSodium()
{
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

bool verify(const QString& stored, const QString& password)
{
    if (!isHash(stored))
        return sameClearText(stored, password);
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

} // namespace korvo::app::PasswordHasher
