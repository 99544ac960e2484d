#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvo::archive {

// Writes an archive volume by volume with its own buffer. Archive files are written to temporary
// files and put in place only by commit(): a failed or stopped run leaves an older archive of the
// same name untouched and no half-written volumes behind.
class ArchiveOutput
{
public:
    using StreamSource = std::function<QIODevice*()>;
    using DiskRequest = std::function<bool(quint16 disk)>;

    // For the archive name ":STREAM" the volumes go to `stream()`, which is asked again after each
    // volume change so that the handler supplying a volume may replace it.
    ArchiveOutput(const QString& archiveName, StreamSource stream);
    ~ArchiveOutput();
    ArchiveOutput(const ArchiveOutput&) = delete;
    ArchiveOutput& operator=(const ArchiveOutput&) = delete;

    // Starts disk 1. Throws ArchiveFailure (CannotWriteArchive) on failure.
    void open();
    // Closes the current volume and starts volume `disk`, asking `request` (may be empty) for it
    // first. False when the request was declined.
    bool nextVolume(int disk, const DiskRequest& request);

    void writeInt32(qint32 value);
    void write(const char* data, qint64 size);
    // Bytes written to the current volume so far.
    qint64 position() const { return m_position; }
    // Flushes and puts every volume in place.
    void commit();

private:
    void startVolume(const QString& fileName);
    void flush();

    QString m_archiveName;
    StreamSource m_stream;
    std::vector<std::unique_ptr<QSaveFile>> m_volumes;
    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    qint64 m_used = 0;
    qint64 m_position = 0;
};

} // namespace korvo::archive
