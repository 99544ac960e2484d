/*
 * Parses a table file from a QIODevice in one forward pass. The constructor reads and checks the
 * header. Each next() call reads one row; the end mark runs checkTrailer and sets m_ended. Every
 * byte passes through take(), which serves it from m_buffer or straight from the device and folds
 * it into the running CRC and the consumed count, so the checksum covers exactly what was read,
 * skipped values included.
 */
#include "exchange/TableFileReader.h"

#include "exchange/TableFileError.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace korvo::exchange {

namespace {

// The chunk fill() asks the device for, the size above which take() bypasses the buffer, and the
// step skip() moves in.
constexpr qsizetype ReadBufferSize = 256 * 1024;
// A value is read in pieces of at most this size when the bytes left cannot be known (a sequential
// device): a length that lies costs no more memory than the bytes that are really there.
constexpr qint64 PieceSize = qint64(1) << 20;

} // namespace

// Delegates with the default Limits.
TableFileReader::TableFileReader(QIODevice& device) : TableFileReader(device, Limits{}) {}

TableFileReader::TableFileReader(QIODevice& device, const Limits& limits)
    : m_device(device), m_limits(limits), m_crc(crc32(0L, Z_NULL, 0))
{
    // A bad header throws out of the constructor, so any reader that exists has a checked column
    // list.
    readHeader();
}

int TableFileReader::columnIndex(const QString& name) const
{
    // Case-insensitive linear search. readHeader refuses names that match under this same
    // comparison, so at most one column can match.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<bool> TableFileReader::keeping(const QStringList& names) const
{
    // Sized to the column count, so it lines up index for index with what readRow reads; names not
    // found leave every entry false.
    QList<bool> keep(m_columns.size(), false);
    for (const QString& name : names)
        if (const int at = columnIndex(name); at >= 0)
            keep[at] = true;
    return keep;
}

bool TableFileReader::next(QVariantList& values)
{
    return readRow(values, nullptr);
}

bool TableFileReader::next(QVariantList& values, const QList<bool>& keep)
{
    return readRow(values, &keep);
}

void TableFileReader::readHeader()
{
    char magic[sizeof TableFile::Magic];
    take(magic, sizeof magic);
    if (std::memcmp(magic, TableFile::Magic, sizeof magic) != 0)
        throw TableFileError(QStringLiteral("not a table file"));
    // A wrong magic or a version outside 1..Version throws without the "damaged" prefix that
    // damaged() adds.
    const quint16 version = u16();
    if (version == 0 || version > TableFile::Version)
        throw TableFileError(QStringLiteral("table file version %1 is not known here").arg(version));
    const quint16 count = u16();
    if (count == 0 || count > TableFile::MaxColumns)
        damaged(QStringLiteral("%1 columns").arg(count));
    for (int i = 0; i < count; ++i) {
        const quint8 length = u8();
        if (length == 0)
            damaged(QStringLiteral("column %1 has no name").arg(i + 1));
        // The length is a single byte, so no more than 255 bytes are allocated for a name whatever
        // the file says.
        QByteArray raw(length, Qt::Uninitialized);
        take(raw.data(), length);
        // A fresh decoder for each name; invalid UTF-8 sets hasError, and the name is refused.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString name = decoder.decode(raw);
        if (decoder.hasError())
            damaged(QStringLiteral("column %1 has no valid name").arg(i + 1));
        // Duplicates are found through the case-insensitive columnIndex, so names that differ only
        // in case are refused too.
        if (columnIndex(name) >= 0)
            damaged(QStringLiteral("column %1 appears twice").arg(name));
        const quint8 type = u8();
        if (!TableFile::isValidType(type))
            damaged(QStringLiteral("column %1 has the unknown type %2").arg(name).arg(type));
        m_columns.append({name, TableFile::Type(type)});
    }
}

bool TableFileReader::readRow(QVariantList& values, const QList<bool>* keep)
{
    // Once the trailer has been checked, further calls read nothing and keep returning false.
    if (m_ended)
        return false;
    const quint8 mark = u8();
    if (mark == TableFile::EndMark) {
        checkTrailer();
        m_ended = true;
        return false;
    }
    if (mark != TableFile::RowMark)
        damaged(QStringLiteral("row %1 has no row mark").arg(m_rows + 1));
    // m_rows counts finished rows, so exactly maxRows rows are accepted and the next one throws
    // before any of its values is read.
    if (m_rows >= m_limits.maxRows)
        throw TableFileError(QStringLiteral("the table has more than %1 rows").arg(m_limits.maxRows));

    // Sizing the list and clearing each slot lets a caller reuse one list across calls without
    // stale values from the previous row.
    values.resize(m_columns.size());
    qint64 keptBytes = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const TableFile::Column& column = m_columns[i];
        // A keep list shorter than the column count drops every column past its end.
        const bool kept = !keep || (i < keep->size() && keep->at(i));
        QVariant& out = values[i];
        out = QVariant();
        const quint8 valueMark = u8();
        if (valueMark == TableFile::NullMark)
            continue;
        if (valueMark != TableFile::ValueMark)
            damaged(QStringLiteral("row %1, column %2: no value mark").arg(m_rows + 1).arg(column.name));
        // Every value is read in full and checked, flags and times included, whether it is kept or
        // not, so the position and the checksum advance the same way; only storing into out
        // depends on kept.
        switch (column.type) {
        case TableFile::Type::Int: {
            const qlonglong v = qlonglong(u64());
            if (kept)
                out = QVariant(v);
            break;
        }
        case TableFile::Type::Double: {
            const quint64 bits = u64();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            if (kept)
                out = QVariant(d);
            break;
        }
        case TableFile::Type::Bool: {
            const quint8 v = u8();
            if (v > 1)
                damaged(QStringLiteral("row %1, column %2: flag %3").arg(m_rows + 1).arg(column.name).arg(v));
            if (kept)
                out = QVariant(v == 1);
            break;
        }
        case TableFile::Type::Text:
        case TableFile::Type::Blob: {
            const qint64 length = u32();
            const QString what = QStringLiteral("row %1, column %2").arg(m_rows + 1).arg(column.name);
            // The value limit also applies to skipped columns, while the row total below counts
            // kept bytes only.
            if (length > m_limits.maxValueSize)
                throw TableFileError(QStringLiteral("%1: a value of %2 bytes is beyond the limit of %3")
                                         .arg(what)
                                         .arg(length)
                                         .arg(m_limits.maxValueSize));
            keptBytes += kept ? length : 0;
            if (keptBytes > m_limits.maxRowSize)
                throw TableFileError(QStringLiteral("row %1 holds more than %2 bytes")
                                         .arg(m_rows + 1)
                                         .arg(m_limits.maxRowSize));
            // On a device of known size, a skipped value's length is compared with the bytes left
            // first, so a false length is reported with its numbers rather than as an early end.
            if (!kept) {
                const qint64 left = bytesLeft();
                if (left >= 0 && length > left)
                    damaged(
                        QStringLiteral("%1: %2 bytes announced, %3 left").arg(what).arg(length).arg(left));
                skip(length);
                break;
            }
            // An empty value is kept apart from NULL (the database drivers bind a null text or byte
            // array as NULL).
            QByteArray bytes = length == 0 ? QByteArray("") : takeBytes(length, what);
            if (column.type == TableFile::Type::Blob) {
                out = QVariant(std::move(bytes));
            } else {
                QStringDecoder decoder(QStringDecoder::Utf8);
                QString text = length == 0 ? QStringLiteral("") : QString(decoder.decode(bytes));
                if (decoder.hasError())
                    damaged(QStringLiteral("%1: the text is no UTF-8").arg(what));
                out = QVariant(std::move(text));
            }
            break;
        }
        case TableFile::Type::DateTime: {
            const qint64 ms = qint64(u64());
            // The milliseconds are read as UTC only to split them into a date and a time. Those
            // are then rebuilt as a local-time value with no zone shift, which keeps the
            // wall-clock reading the layout describes.
            const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            if (!utc.isValid())
                damaged(QStringLiteral("row %1, column %2: no valid time").arg(m_rows + 1).arg(column.name));
            if (kept)
                out = QVariant(QDateTime(utc.date(), utc.time()));
            break;
        }
        }
    }
    ++m_rows;
    return true;
}

void TableFileReader::checkTrailer()
{
    // m_rows counts every row readRow returned, so the trailer must match it exactly.
    const quint64 count = u64();
    if (count != quint64(m_rows))
        damaged(QStringLiteral("the trailer counts %1 rows, the file holds %2").arg(count).arg(m_rows));
    // The stored CRC is taken straight from the buffer rather than through take(), so its own four
    // bytes never enter m_crc; m_consumed is therefore advanced by hand.
    const quint32 expected = m_crc;
    fill(4);
    const quint32 stored = qFromLittleEndian<quint32>(m_buffer.constData() + m_pos);
    m_pos += 4;
    m_consumed += 4;
    if (stored != expected)
        damaged(QStringLiteral("the checksum does not match"));
    // A byte still buffered, or one more byte from the device, means data goes on past the
    // trailer.
    if (m_pos < m_buffer.size() || !m_device.read(1).isEmpty())
        damaged(QStringLiteral("bytes follow the end of the table"));
}

// Makes sure at least wanted unread bytes sit in m_buffer from m_pos on. Unread bytes move to the
// front, then the device is asked to fill up to max(wanted, ReadBufferSize). Example: with 3 left
// and 8 wanted, it asks for up to 256 KiB minus 3 more, and a short read loops until 8 are there.
void TableFileReader::fill(qsizetype wanted)
{
    qsizetype available = m_buffer.size() - m_pos;
    if (available >= wanted)
        return;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype target = qMax(wanted, ReadBufferSize);
    while (m_buffer.size() < wanted) {
        const qsizetype old = m_buffer.size();
        m_buffer.resize(target);
        const qint64 got = m_device.read(m_buffer.data() + old, target - old);
        // Shrinks back to what the device delivered, so unfilled bytes are never counted as data.
        m_buffer.resize(old + qMax<qint64>(got, 0));
        // Zero or a negative result means end of data or an error, and both count as an early end.
        if (got <= 0)
            damaged(QStringLiteral("the file ends early"));
    }
}

void TableFileReader::take(char* out, qsizetype size)
{
    char* const start = out;
    qsizetype need = size;
    // Buffered bytes are used first, so when the remainder is large the buffer is already empty
    // and reading straight from the device keeps the byte order.
    const qsizetype buffered = qMin(need, m_buffer.size() - m_pos);
    if (buffered > 0) {
        std::memcpy(out, m_buffer.constData() + m_pos, size_t(buffered));
        m_pos += buffered;
        out += buffered;
        need -= buffered;
    }
    if (need >= ReadBufferSize) {
        // A large value is read straight from the device.
        while (need > 0) {
            const qint64 got = m_device.read(out, need);
            if (got <= 0)
                damaged(QStringLiteral("the file ends early"));
            out += got;
            need -= got;
        }
    } else if (need > 0) {
        fill(need);
        std::memcpy(out, m_buffer.constData() + m_pos, size_t(need));
        m_pos += need;
    }
    // Checksums the bytes just delivered, in pieces of at most 2^30, because zlib's crc32 takes a
    // uInt length.
    qsizetype done = 0;
    while (done < size) {
        const uInt piece = uInt(qMin<qsizetype>(size - done, 1 << 30));
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(start + done), piece);
        done += piece;
    }
    m_consumed += size;
}

// Skipped bytes still go through take(), by way of a scratch buffer of at most ReadBufferSize, so
// they are checksummed and counted while memory stays bounded.
void TableFileReader::skip(qint64 size)
{
    QByteArray scratch;
    while (size > 0) {
        const qsizetype piece = qsizetype(qMin<qint64>(size, ReadBufferSize));
        scratch.resize(piece);
        take(scratch.data(), piece);
        size -= piece;
    }
}

QByteArray TableFileReader::takeBytes(qint64 size, const QString& what)
{
    const qint64 left = bytesLeft();
    if (left >= 0 && size > left)
        damaged(QStringLiteral("%1: %2 bytes announced, %3 left").arg(what).arg(size).arg(left));
    QByteArray bytes;
    // On a device of known size, the length has just been checked against what is left, so the
    // whole value is allocated at once.
    if (left >= 0) {
        bytes.resize(qsizetype(size));
        take(bytes.data(), qsizetype(size));
        return bytes;
    }
    // On a sequential device the bytes left are unknown, so the array grows by one PieceSize at a
    // time. A length that lies fails at the early end, having held at most one piece more than the
    // file really had.
    while (bytes.size() < size) {
        const qsizetype piece = qsizetype(qMin<qint64>(size - bytes.size(), PieceSize));
        const qsizetype old = bytes.size();
        bytes.resize(old + piece);
        take(bytes.data() + old, piece);
    }
    return bytes;
}

quint8 TableFileReader::u8()
{
    char b;
    take(&b, 1);
    return quint8(b);
}

quint16 TableFileReader::u16()
{
    char b[2];
    take(b, 2);
    return qFromLittleEndian<quint16>(b);
}

quint32 TableFileReader::u32()
{
    char b[4];
    take(b, 4);
    return qFromLittleEndian<quint32>(b);
}

quint64 TableFileReader::u64()
{
    char b[8];
    take(b, 8);
    return qFromLittleEndian<quint64>(b);
}

qint64 TableFileReader::bytesLeft() const
{
    // Returns -1 for a sequential device, which callers read as unknown; otherwise the unread
    // buffered bytes plus what the device holds past its position.
    if (m_device.isSequential())
        return -1;
    return (m_buffer.size() - m_pos) + (m_device.size() - m_device.pos());
}

void TableFileReader::damaged(const QString& what) const
{
    // Every damage report carries this prefix; version and limit errors are thrown directly
    // without it.
    throw TableFileError(QStringLiteral("damaged table file: %1").arg(what));
}

} // namespace korvo::exchange
