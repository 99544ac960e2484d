#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace korvo::archive {

// Reads an archive volume by volume with its own buffer. Every read is checked against the data
// that is there: running out throws ArchiveFailure (CannotReadArchive), so a truncated or lying
// archive can never make the reader allocate or seek beyond it.
class ArchiveInput
{
public:
    using StreamSource = std::function<QIODevice*()>;
    using DiskRequest = std::function<bool(quint16 disk)>;

    // For the archive name ":STREAM" the volumes are read from `stream()`, which is asked again after
    // each volume change so that the handler supplying a volume may replace it.
    ArchiveInput(const QString& archiveName, StreamSource stream);
    ~ArchiveInput();
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    // Opens disk 1; false when the archive does not exist or cannot be opened.
    bool open();
    // Moves on to volume `disk`, asking `request` for it. False when the request was declined; throws
    // when the volume cannot be had, and when there is no request: a volume is never opened unasked.
    bool nextVolume(int disk, const DiskRequest& request);
    int disk() const { return m_disk; }

    qint32 readInt32();
    void read(char* data, qint64 size);
    QByteArray readBytes(qint32 size);
    void skip(qint64 size);
    // Bytes left in the current volume, or -1 when a sequential stream cannot tell.
    qint64 remaining() const;
    // Offset in the current volume, for messages.
    qint64 offset() const { return m_consumed; }

private:
    bool attach(QIODevice* device);
    void refill();
    [[noreturn]] void endOfData() const;

    QString m_archiveName;
    StreamSource m_stream;
    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    qint64 m_pos = 0;
    qint64 m_end = 0;
    qint64 m_consumed = 0;
    int m_disk = 1;
};

} // namespace korvo::archive
