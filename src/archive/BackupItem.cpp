/*
 * Builds BackupItems. A file on disk is kept by its absolute path, which is also its stored name.
 * Bytes in memory take the caller's name and the packed DOS date of the given time, which is 0
 * outside the packable years.
 */
#include "archive/BackupItem.h"

#include "archive/DosDateTime.h"

#include <QFileInfo>

namespace korvo::archive {

BackupItem BackupItem::fromFile(const QString& path)
{
    BackupItem item;
    item.sourcePath = QFileInfo(path).absoluteFilePath();
    item.storedName = item.sourcePath;
    return item;
}

BackupItem BackupItem::fromData(const QString& name, const QByteArray& data, const QDateTime& time)
{
    BackupItem item;
    item.storedName = name;
    item.data = data;
    item.dosDate = DosDateTime::pack(time);
    return item;
}

} // namespace korvo::archive
