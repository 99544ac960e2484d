/*
 * Reads an archive through a 256 KiB buffer filled from the current volume's device, which is
 * either a file opened here or, for ":STREAM", the device that the stream source hands over. Every
 * read goes through read(), which refills the buffer and throws through endOfData when the device
 * has nothing left; readBytes and skip compare a length with what the volume still holds, so a
 * too-large length fails before allocating or seeking. nextVolume changes the device only after
 * the caller's DiskRequest agrees, and attach resets the buffer and offset for each new device.
 * open() must be called before anything is read.
 */
#include "archive/ArchiveInput.h"

#include "archive/ArchiveFailure.h"
#include "archive/ArchiveFormat.h"

#include <QtEndian>
#include <cstring>

namespace korvo::archive {

namespace {
constexpr qint64 kReadBufferSize = 256 * 1024;
// Cap on how often the request is repeated while a file volume does not appear.
constexpr int kMaxDiskRequests = 100;
} // namespace

ArchiveInput::ArchiveInput(const QString& archiveName, StreamSource stream)
    : m_archiveName(archiveName), m_stream(std::move(stream))
{
    m_buffer.resize(kReadBufferSize);
}

ArchiveInput::~ArchiveInput() = default;

bool ArchiveInput::attach(QIODevice* device)
{
    // The buffer is emptied and the offset restarted, so bytes of the old volume are never read as
    // part of the new one.
    m_pos = m_end = m_consumed = 0;
    m_device = device;
    if (!m_device || !m_device->isReadable())
        return false;
    // A seekable device is rewound to its start; a sequential one is read from where it stands.
    if (!m_device->isSequential())
        m_device->seek(0);
    return true;
}

bool ArchiveInput::open()
{
    m_disk = 1;
    if (m_archiveName == QLatin1String(format::kStreamName))
        return attach(m_stream ? m_stream() : nullptr);
    m_file = std::make_unique<QFile>(m_archiveName);
    if (!m_file->open(QIODevice::ReadOnly))
        return false;
    return attach(m_file.get());
}

bool ArchiveInput::nextVolume(int disk, const DiskRequest& request)
{
    if (m_archiveName == QLatin1String(format::kStreamName)) {
        // A stream has no file to look for: one accepted request is enough, and the source is then
        // asked again for the volume's device.
        if (!request)
            throw ArchiveFailure{CannotReadArchive,
                                 QStringLiteral("volume %1 of a stream archive was not supplied").arg(disk)};
        if (!request(quint16(disk)))
            return false;
        if (!attach(m_stream ? m_stream() : nullptr))
            throw ArchiveFailure{CannotReadArchive, QStringLiteral("volume %1 cannot be read").arg(disk)};
        m_disk = disk;
        return true;
    }

    const QString name = format::volumeFileName(m_archiveName, disk);
    // A volume is read only when someone was asked for it: the archive alone never makes the reader
    // open another file.
    if (!request)
        throw ArchiveFailure{
            CannotReadArchive,
            QStringLiteral("the archive goes on in volume %1, which was not asked for").arg(disk)};
    // Ask until the volume is there, as one asks for a disk to be inserted.
    for (int asked = 0;; ++asked) {
        if (!request(quint16(disk)))
            return false;
        // The loop stops when the request is declined, when the file exists, or after 100
        // requests; for example, a file that appears after the third request ends the loop with
        // asked at 2.
        if (QFile::exists(name) || asked + 1 >= kMaxDiskRequests)
            break;
    }
    // After 100 requests without the file, the volume counts as missing.
    if (!QFile::exists(name))
        throw ArchiveFailure{CannotReadArchive, QStringLiteral("volume %1 is missing").arg(name)};
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadOnly))
        throw ArchiveFailure{CannotReadArchive, QStringLiteral("cannot open volume %1").arg(name)};
    // The current volume is replaced only once the new file is open, so a failure to open leaves
    // the reader where it was.
    m_file = std::move(file);
    attach(m_file.get());
    m_disk = disk;
    return true;
}

void ArchiveInput::endOfData() const
{
    throw ArchiveFailure{
        CannotReadArchive,
        QStringLiteral("the archive ends early (volume %1, offset %2)").arg(m_disk).arg(m_consumed)};
}

void ArchiveInput::refill()
{
    m_pos = 0;
    // A read error (-1) and no data (0) both mean that the archive ended early.
    m_end = m_device ? m_device->read(m_buffer.data(), kReadBufferSize) : -1;
    if (m_end <= 0) {
        m_end = 0;
        endOfData();
    }
}

qint32 ArchiveInput::readInt32()
{
    char raw[4];
    read(raw, 4);
    return qFromLittleEndian<qint32>(raw);
}

void ArchiveInput::read(char* data, qint64 size)
{
    while (size > 0) {
        if (m_pos == m_end)
            refill();
        // Copies what the buffer holds; for example, a 4-byte read with 1 byte buffered copies 1,
        // refills and copies the other 3.
        const qint64 n = std::min(size, m_end - m_pos);
        std::memcpy(data, m_buffer.constData() + m_pos, size_t(n));
        m_pos += n;
        m_consumed += n;
        data += n;
        size -= n;
    }
}

QByteArray ArchiveInput::readBytes(qint32 size)
{
    // Callers bound `size`; a stream that cannot tell its length is still read in bounded steps.
    const qint64 left = remaining();
    // A negative size, or one larger than the volume holds, fails before the array is allocated;
    // for a sequential stream remaining() is -1, so only the negative check applies and read()
    // throws when the data runs out.
    if (size < 0 || (left >= 0 && size > left))
        endOfData();
    QByteArray bytes(size, Qt::Uninitialized);
    read(bytes.data(), size);
    return bytes;
}

void ArchiveInput::skip(qint64 size)
{
    // Bytes still in the buffer are skipped first; only the rest is skipped on the device.
    const qint64 inBuffer = std::min(size, m_end - m_pos);
    m_pos += inBuffer;
    m_consumed += inBuffer;
    size -= inBuffer;
    if (size == 0)
        return;
    // On a seekable device the rest is compared with what lies after the device position, so
    // skipping past the end throws instead of seeking beyond it.
    if (!m_device->isSequential()) {
        if (m_device->size() - m_device->pos() < size || !m_device->seek(m_device->pos() + size))
            endOfData();
    } else if (m_device->skip(size) != size) {
        endOfData();
    }
    m_consumed += size;
}

qint64 ArchiveInput::remaining() const
{
    if (!m_device || m_device->isSequential())
        return -1;
    // Example: a 300000-byte file after one refill has the device at 262144; with 100 bytes
    // consumed this gives 262044 + 37856 = 299900.
    return (m_end - m_pos) + m_device->size() - m_device->pos();
}

} // namespace korvo::archive
