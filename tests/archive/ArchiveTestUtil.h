/*
 * Helpers shared by the archive tests. They build hand-made archive pieces (little-endian
 * integers, length-prefixed texts, the segment tag), make reproducible sample content and handle
 * small file-system chores. Two wrappers run a TBackupFile against an in-memory QBuffer under the
 * ":STREAM" name. Each wrapper attaches its buffer with setStream before the call and detaches it
 * afterwards.
 */
#pragma once

#include "RandomBytes.h"
#include "archive/TBackupFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <random>
#include <zlib.h>

namespace korvo::archive::test {

// Archive integers are four bytes, lowest first: le32(3) gives 03 00 00 00.
inline QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A length-prefixed text as archives store names and titles.
inline QByteArray text(const QByteArray& s)
{
    return le32(qint32(s.size())) + s;
}

inline QByteArray segmentMagic()
{
    return QByteArray("EC2", 4); // "EC2" and its zero byte
}

using korvo::test::randomBytes;

// Document-like text that compresses well.
inline QByteArray markupBytes(qsizetype size, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, and the repeated markup lets zlib shrink it;
    // truncate cuts the last line so the size is exact.
    std::mt19937 rng(seed);
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "<w:p><w:r><w:t>question " + QByteArray::number(rng() % 1000) + "</w:t></w:r></w:p>\n";
    bytes.truncate(size);
    return bytes;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    // Parent folders are made first so that a nested path can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

// QFileDevice::setFileTime() needs an open file.
inline void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Files in a folder, recursively, relative to it, sorted.
inline QStringList listFiles(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Subfolders are walked and their files prefixed with the folder name, so the list holds
        // only files, with '/' as separator.
        if (info.isDir()) {
            for (const QString& sub : listFiles(info.absoluteFilePath()))
                files << info.fileName() + "/" + sub;
        } else {
            files << info.fileName();
        }
    }
    files.sort();
    return files;
}

// Writes an archive into memory through the ":STREAM" name.
inline QByteArray packToMemory(TBackupFile& backup, const QList<BackupItem>& items, bool* ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    backup.setStream(&buffer);
    const bool done = backup.backupItems(items, ":STREAM");
    if (ok)
        *ok = done;
    // The buffer is destroyed when the function returns, so the backup is detached from it first.
    backup.setStream(nullptr);
    return buffer.data();
}

inline bool unpackFromMemory(TBackupFile& backup, const QByteArray& archive, QList<ArchiveFile>& files)
{
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    const bool done = backup.restoreToMemory(":STREAM", files);
    backup.setStream(nullptr);
    return done;
}

inline QDateTime fixedTime()
{
    return QDateTime(QDate(2023, 5, 17), QTime(14, 30, 20), Qt::LocalTime);
}

} // namespace korvo::archive::test
