#pragma once

#include <QByteArray>
#include <random>

namespace korvo::test {

// Bytes that do not compress, the same for the same seed.
inline QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(rng() & 0xFF);
    return bytes;
}

} // namespace korvo::test
