/*
 * Converts between QDateTime and the packed 32-bit DOS form, always through local time. Dates on
 * disk are packed the same way.
 */
#include "archive/DosDateTime.h"

#include <QFileInfo>

namespace korvo::archive {

quint32 DosDateTime::pack(const QDateTime& time)
{
    if (!time.isValid())
        return 0;
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 1980 || d.year() > 2107)
        return 0;
    // Example: 2024-03-15 packs to (44 << 9) | (3 << 5) | 15 = 22639 in the high word.
    const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
    // Seconds are halved, so an odd second is lost: 10:30:45 keeps 22, which unpacks as 10:30:44.
    const quint32 clock = quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
    return date << 16 | clock;
}

QDateTime DosDateTime::unpack(quint32 packed)
{
    const quint32 date = packed >> 16;
    const quint32 clock = packed & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int(date >> 5 & 0x0F), int(date & 0x1F));
    const int hour = int(clock >> 11);
    const int minute = int(clock >> 5 & 0x3F);
    const int second = int(clock & 0x1F) * 2;
    // A packed 0 has month 0 and day 0, so it unpacks to an invalid QDateTime.
    if (!d.isValid() || !QTime::isValid(hour, minute, second))
        return {};
    return QDateTime(d, QTime(hour, minute, second), Qt::LocalTime);
}

quint32 DosDateTime::fileAge(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? pack(info.lastModified()) : 0;
}

} // namespace korvo::archive
