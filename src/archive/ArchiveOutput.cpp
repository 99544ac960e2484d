/*
 * Writes archive bytes through one 256 KiB buffer into a device per volume. open() starts the
 * first volume under the archive name. nextVolume() flushes, asks for the next volume and starts
 * it under its volume file name. write() buffers small pieces and sends large ones straight to the
 * device, and commit() flushes and commits every QSaveFile. For the stream name no QSaveFile is
 * made, so commit() only flushes. Every failure throws ArchiveFailure.
 */
#include "archive/ArchiveOutput.h"

#include "archive/ArchiveFailure.h"
#include "archive/ArchiveFormat.h"

#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace korvo::archive {

namespace {
constexpr qint64 kWriteBufferSize = 256 * 1024;

bool isStream(const QString& name)
{
    return name == QLatin1String(format::kStreamName);
}
} // namespace

ArchiveOutput::ArchiveOutput(const QString& archiveName, StreamSource stream)
    : m_archiveName(archiveName), m_stream(std::move(stream))
{
    // Sized once here; write() copies only pieces smaller than kWriteBufferSize into it after
    // flushing, so the memcpy always fits.
    m_buffer.resize(kWriteBufferSize);
}

// Volumes not committed are QSaveFiles that discard their temporary files here.
ArchiveOutput::~ArchiveOutput() = default;

void ArchiveOutput::startVolume(const QString& fileName)
{
    // Buffer fill and position both count per volume, so a new volume starts from zero.
    m_used = 0;
    m_position = 0;
    if (isStream(m_archiveName)) {
        // The source is asked again on every volume, because a disk handler may have replaced the
        // stream in between.
        m_device = m_stream ? m_stream() : nullptr;
        if (!m_device || !m_device->isWritable())
            throw ArchiveFailure{CannotWriteArchive, QStringLiteral("no writable stream")};
        return;
    }
    // An archive replaces only a regular file: a folder, device or pipe of that name is left alone.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw ArchiveFailure{CannotWriteArchive, QStringLiteral("%1 is not a regular file").arg(fileName)};
    auto file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly))
        throw ArchiveFailure{CannotWriteArchive,
                             QStringLiteral("cannot create %1: %2").arg(fileName, file->errorString())};
    // Archives carry whole question banks: readable by their owner only.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_device = file.get();
    // m_volumes owns the file and m_device only points at it, so the device lives until commit()
    // clears the vector.
    m_volumes.push_back(std::move(file));
}

void ArchiveOutput::open()
{
    startVolume(m_archiveName);
}

bool ArchiveOutput::nextVolume(int disk, const DiskRequest& request)
{
    if (disk > format::kMaxVolumes)
        throw ArchiveFailure{CannotWriteArchive,
                             QStringLiteral("more than %1 volumes").arg(format::kMaxVolumes)};
    if (isStream(m_archiveName) && !request)
        throw ArchiveFailure{CannotWriteArchive,
                             QStringLiteral("volume %1 of a stream archive was not supplied").arg(disk)};
    // Flushed before the request, so the previous volume's bytes reach its own device before a
    // handler can swap the stream.
    flush();
    if (request && !request(quint16(disk)))
        return false;
    startVolume(format::volumeFileName(m_archiveName, disk));
    return true;
}

void ArchiveOutput::flush()
{
    if (m_used == 0)
        return;
    if (!m_device || m_device->write(m_buffer.constData(), m_used) != m_used)
        throw ArchiveFailure{CannotWriteArchive, m_device ? m_device->errorString() : QString()};
    m_used = 0;
}

void ArchiveOutput::writeInt32(qint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    write(raw, 4);
}

void ArchiveOutput::write(const char* data, qint64 size)
{
    // Counted before the bytes are written, so position() includes bytes still held in the buffer.
    m_position += size;
    // Example: with 200 KiB buffered, a 100 KiB piece would overflow, so the buffer is flushed and
    // the piece is then copied into it. A 300 KiB piece is flushed past and written directly.
    if (m_used + size > kWriteBufferSize)
        flush();
    if (size >= kWriteBufferSize) {
        if (m_device->write(data, size) != size)
            throw ArchiveFailure{CannotWriteArchive, m_device->errorString()};
        return;
    }
    std::memcpy(m_buffer.data() + m_used, data, size_t(size));
    m_used += size;
}

void ArchiveOutput::commit()
{
    flush();
    for (auto& volume : m_volumes) {
        if (!volume->commit())
            throw ArchiveFailure{
                CannotWriteArchive,
                QStringLiteral("cannot save %1: %2").arg(volume->fileName(), volume->errorString())};
    }
    m_volumes.clear();
}

} // namespace korvo::archive
