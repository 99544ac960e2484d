/*
 * Serializes a table to a device in a binary layout: a header (magic, version, column count, then
 * each column's name length, UTF-8 name and type byte), one record per row (a row mark, then a
 * null mark or a value mark plus the value in little-endian form for each column), and a trailer
 * (end mark, row count, CRC-32). Every byte goes through put, which gathers small writes in a
 * buffer and updates the CRC only as bytes leave for the device, so the checksum follows file
 * order. writeRow may be called any number of times, then finish once; rows after finish throw.
 */
#include "exchange/TableFileWriter.h"

#include "exchange/TableFileError.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace korvo::exchange {

namespace {

// put flushes before the buffer would pass this size, and a single value of at least this size
// skips the buffer entirely.
constexpr qsizetype WriteBufferSize = 256 * 1024;

// Milliseconds of the wall-clock time as if it were UTC: the time reads the same wherever the
// file is opened.
qint64 wallClockMs(const QDateTime& t)
{
    // Rebuilds the same date and clock reading as UTC, so a local 10:00 in UTC+8 is stored as
    // 10:00 UTC, not 02:00 UTC.
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// crc32(0, Z_NULL, 0) yields zlib's starting CRC value, which later crc32 calls extend.
TableFileWriter::TableFileWriter(QIODevice& device, const QList<TableFile::Column>& columns)
    : m_device(device), m_columns(columns), m_crc(crc32(0L, Z_NULL, 0))
{
    // The count is stored as a 16-bit value, and zero columns are refused.
    if (columns.isEmpty() || columns.size() > TableFile::MaxColumns)
        throw TableFileError(QStringLiteral("a table file holds 1 to %1 columns, not %2")
                                 .arg(TableFile::MaxColumns)
                                 .arg(columns.size()));
    m_buffer.reserve(WriteBufferSize);
    put(TableFile::Magic, sizeof TableFile::Magic);
    putU16(TableFile::Version);
    putU16(quint16(columns.size()));
    for (const TableFile::Column& c : columns) {
        const QByteArray name = c.name.toUtf8();
        // The limit applies to UTF-8 bytes, not characters, because the length is stored in one
        // byte.
        if (name.isEmpty() || name.size() > TableFile::MaxNameLength)
            throw TableFileError(QStringLiteral("column name \"%1\" is empty or too long").arg(c.name));
        putU8(quint8(name.size()));
        put(name.constData(), name.size());
        putU8(quint8(c.type));
    }
}

TableFileWriter::~TableFileWriter() = default;

void TableFileWriter::writeRow(const QVariantList& values)
{
    if (m_finished)
        throw TableFileError(QStringLiteral("row written after the end of the table"));
    if (values.size() != m_columns.size())
        throw TableFileError(
            QStringLiteral("row of %1 values for %2 columns").arg(values.size()).arg(m_columns.size()));
    putU8(TableFile::RowMark);
    for (int i = 0; i < values.size(); ++i) {
        const TableFile::Column& column = m_columns[i];
        // convert returns no value when the input cannot become the column's type; a null result
        // is stored as a null mark with no payload. Row numbers in messages are 1-based.
        const std::optional<QVariant> v = TableFile::convert(values[i], column.type);
        if (!v)
            throw TableFileError(QStringLiteral("row %1: the value of %2 is no %3")
                                     .arg(m_rows + 1)
                                     .arg(column.name, TableFile::typeName(column.type)));
        if (v->isNull()) {
            putU8(TableFile::NullMark);
            continue;
        }
        putU8(TableFile::ValueMark);
        switch (column.type) {
        case TableFile::Type::Int:
            // Stored as 64-bit two's complement, so -1 becomes eight 0xFF bytes.
            putU64(quint64(v->toLongLong()));
            break;
        case TableFile::Type::Double: {
            const double d = v->toDouble();
            quint64 bits = 0;
            // memcpy takes the IEEE bit pattern without breaking aliasing rules.
            std::memcpy(&bits, &d, sizeof bits);
            putU64(bits);
            break;
        }
        case TableFile::Type::Bool:
            putU8(v->toBool() ? 1 : 0);
            break;
        case TableFile::Type::Text:
        case TableFile::Type::Blob: {
            const QByteArray bytes =
                column.type == TableFile::Type::Text ? v->toString().toUtf8() : v->toByteArray();
            // The length prefix is 32 bits, so anything above 4294967295 bytes cannot be
            // described.
            if (quint64(bytes.size()) > std::numeric_limits<quint32>::max())
                throw TableFileError(
                    QStringLiteral("row %1: %2 is larger than 4 GB").arg(m_rows + 1).arg(column.name));
            putU32(quint32(bytes.size()));
            put(bytes.constData(), bytes.size());
            break;
        }
        case TableFile::Type::DateTime:
            putU64(quint64(wallClockMs(v->toDateTime())));
            break;
        }
    }
    // Counted only after every value of the row is written.
    ++m_rows;
}

void TableFileWriter::finish()
{
    // A second call does nothing, so the trailer is written once.
    if (m_finished)
        return;
    putU8(TableFile::EndMark);
    putU64(quint64(m_rows));
    // The checksum covers every byte before it, the end mark and row count included.
    flush();
    // Read only after flush, so the buffered bytes, end mark and row count included, are in the
    // checksum; the CRC bytes themselves are written directly and are not.
    const quint32 crc = m_crc;
    char bytes[4];
    qToLittleEndian(crc, bytes);
    if (m_device.write(bytes, 4) != 4)
        throw TableFileError(QStringLiteral("cannot write the table file: %1").arg(m_device.errorString()));
    m_written += 4;
    m_finished = true;
}

void TableFileWriter::put(const char* data, qsizetype size)
{
    // Flushing first keeps buffered bytes ahead of this data on the device.
    if (m_buffer.size() + size > WriteBufferSize)
        flush();
    if (size >= WriteBufferSize) {
        // A large value goes straight to the device.
        qsizetype done = 0;
        while (done < size) {
            // crc32 takes a uInt length, so large data is hashed in pieces of at most 2^30 bytes:
            // 3 GiB is hashed in three pieces.
            const uInt piece = uInt(qMin<qsizetype>(size - done, 1 << 30));
            m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(data + done), piece);
            done += piece;
        }
        if (m_device.write(data, size) != size)
            throw TableFileError(
                QStringLiteral("cannot write the table file: %1").arg(m_device.errorString()));
        m_written += size;
        return;
    }
    m_buffer.append(data, size);
}

void TableFileWriter::putU8(quint8 v)
{
    const char c = char(v);
    put(&c, 1);
}

void TableFileWriter::putU16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    put(b, 2);
}

void TableFileWriter::putU32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    put(b, 4);
}

void TableFileWriter::putU64(quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    put(b, 8);
}

void TableFileWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    // The buffer never grows past WriteBufferSize, so the uInt cast keeps its size.
    m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(m_buffer.constData()), uInt(m_buffer.size()));
    if (m_device.write(m_buffer) != m_buffer.size())
        throw TableFileError(QStringLiteral("cannot write the table file: %1").arg(m_device.errorString()));
    m_written += m_buffer.size();
    m_buffer.clear();
}

} // namespace korvo::exchange
