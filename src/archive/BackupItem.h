#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace korvo::archive {

// One file to archive: a file on disk, or bytes held in memory under a name of the caller's choice.
struct BackupItem
{
    QString storedName;
    QString sourcePath; // empty for bytes in memory
    QByteArray data;
    quint32 dosDate = 0; // for bytes in memory; a file on disk gives its own date

    bool isFile() const { return !sourcePath.isEmpty(); }

    // Stored under its absolute path.
    static BackupItem fromFile(const QString& path);
    static BackupItem fromData(const QString& name, const QByteArray& data,
                               const QDateTime& time = QDateTime::currentDateTime());
};

} // namespace korvo::archive
