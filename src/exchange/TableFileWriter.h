#pragma once

#include "exchange/TableFile.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

class QIODevice;

namespace korvo::exchange {

// Writes a table file (layout in TableFile.h) to a device, row by row: memory stays at one row and
// a small buffer, whatever the size of the table. Failures throw TableFileError.
class TableFileWriter
{
public:
    // Writes the header at once. The device must be open for writing.
    TableFileWriter(QIODevice& device, const QList<TableFile::Column>& columns);
    ~TableFileWriter();
    TableFileWriter(const TableFileWriter&) = delete;
    TableFileWriter& operator=(const TableFileWriter&) = delete;

    const QList<TableFile::Column>& columns() const { return m_columns; }

    // One value per column, in column order; each is stored as its column's type (TableFile::convert).
    void writeRow(const QVariantList& values);
    // Writes the trailer and flushes; nothing may be written afterwards.
    void finish();

    qint64 rowCount() const { return m_rows; }
    // Bytes written so far (the buffer included).
    qint64 size() const { return m_written + m_buffer.size(); }

private:
    void put(const char* data, qsizetype size);
    void putU8(quint8 v);
    void putU16(quint16 v);
    void putU32(quint32 v);
    void putU64(quint64 v);
    void flush();

    QIODevice& m_device;
    QList<TableFile::Column> m_columns;
    QByteArray m_buffer;
    quint32 m_crc;
    qint64 m_written = 0;
    qint64 m_rows = 0;
    bool m_finished = false;
};

} // namespace korvo::exchange
