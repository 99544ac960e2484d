#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace korvo::archive {

// File dates as archives keep them: local time packed DOS-style into 32 bits (date in the high word:
// years since 1980, month, day; time in the low word: hours, minutes, seconds / 2).
class DosDateTime
{
public:
    // 0 for times before 1980 or after 2107, which the packed form cannot hold.
    static quint32 pack(const QDateTime& time);
    // An invalid QDateTime when the fields are out of range.
    static QDateTime unpack(quint32 packed);
    // The packed modification time of a file, 0 when it does not exist.
    static quint32 fileAge(const QString& path);
};

} // namespace korvo::archive
