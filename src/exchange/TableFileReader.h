#pragma once

#include "exchange/TableFile.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

class QIODevice;

namespace korvo::exchange {

// Reads a table file (layout in TableFile.h) from a device, row by row. The file comes from outside:
// every length is checked against the limits and against the bytes left before anything is allocated,
// and the last row is followed by a check of the row count, the checksum and the end of the file.
// Anything wrong throws TableFileError; rows read before it must then be thrown away by the caller.
class TableFileReader
{
public:
    struct Limits
    {
        // The largest text or blob value, kept or read past.
        qint64 maxValueSize = qint64(256) << 20;
        // The text and blob bytes kept of one row (values read past do not count).
        qint64 maxRowSize = qint64(512) << 20;
        qint64 maxRows = qint64(10) << 20;
    };

    // Reads the header at once. The device must be open for reading.
    explicit TableFileReader(QIODevice& device);
    TableFileReader(QIODevice& device, const Limits& limits);
    TableFileReader(const TableFileReader&) = delete;
    TableFileReader& operator=(const TableFileReader&) = delete;

    const QList<TableFile::Column>& columns() const { return m_columns; }
    // The position of the column named name (ASCII letters in either case), or -1.
    int columnIndex(const QString& name) const;
    // A keep list for next() holding the columns named (any case); names the file lacks are ignored.
    QList<bool> keeping(const QStringList& names) const;

    // The next row into values (one per column: NULL as an invalid QVariant). False after the last row,
    // once the trailer has been checked.
    bool next(QVariantList& values);
    // The next row, keeping only the columns listed in keep (others are streamed past without being
    // held, so a pass over a table of documents needs no memory for them). Values not kept stay invalid.
    bool next(QVariantList& values, const QList<bool>& keep);

    qint64 rowsRead() const { return m_rows; }
    // Bytes consumed so far; with the device's size this gives the progress of a pass.
    qint64 position() const { return m_consumed; }

private:
    void readHeader();
    bool readRow(QVariantList& values, const QList<bool>* keep);
    void checkTrailer();

    void fill(qsizetype wanted);
    void take(char* out, qsizetype size);
    void skip(qint64 size);
    QByteArray takeBytes(qint64 size, const QString& what);
    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();
    qint64 bytesLeft() const;
    [[noreturn]] void damaged(const QString& what) const;

    QIODevice& m_device;
    Limits m_limits;
    QList<TableFile::Column> m_columns;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_crc;
    qint64 m_consumed = 0;
    qint64 m_rows = 0;
    bool m_ended = false;
};

} // namespace korvo::exchange
