// Table files: every type round trip (NULLs, empty and large values, through a sequential device too),
// and files from outside that are cut short, damaged or lie about their lengths.
#include "RandomBytes.h"
#include "exchange/TableFile.h"
#include "exchange/TableFileError.h"
#include "exchange/TableFileReader.h"
#include "exchange/TableFileWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace korvo::exchange;
using TableFile::Type;

namespace {

// One column of each type. The order matters: expectSameRows converts the expected value in column
// c with AllTypes[c].type, so every sample row follows this order.
const QList<TableFile::Column> AllTypes = {
    {QStringLiteral("ST_ID"), Type::Int},  {QStringLiteral("FENZHI"), Type::Double},
    {QStringLiteral("A"), Type::Bool},     {QStringLiteral("NrText"), Type::Text},
    {QStringLiteral("ST_NR"), Type::Blob}, {QStringLiteral("MODIFYTIME"), Type::DateTime}};

// Row 0 is ordinary with a 300 KiB blob. Row 1 is all NULL. Row 2 holds extremes:
// -9223372036854775807, an empty string and an empty blob rather than NULL, and a date 60 years
// earlier. Row 3 holds 1e300, text with an embedded NUL and a 1500 KiB blob. Cases call this more
// than once and compare the blobs byte for byte, so each call must give the same bytes.
QList<QVariantList> sampleRows()
{
    const QDateTime t(QDate(2024, 5, 21), QTime(9, 30, 15, 123));
    return {
        {qlonglong(1), 2.5, true, QStringLiteral("电工基础 ✓"), korvo::test::randomBytes(300 * 1024, 1), t},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {qlonglong(-9223372036854775807LL), -0.125, false, QString(""), QByteArray(), t.addYears(-60)},
        {qlonglong(3), 1e300, true, QString::fromUtf8("a\0b", 3), korvo::test::randomBytes(1500 * 1024, 2),
         t.addDays(1)},
    };
}

QByteArray writeTable(const QList<TableFile::Column>& columns, const QList<QVariantList>& rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFileWriter writer(buffer, columns);
    for (const QVariantList& row : rows)
        writer.writeRow(row);
    // The buffer's bytes are taken only after finish, which closes the file. A file without it is
    // refused, as the shortened-file case shows.
    writer.finish();
    return buffer.data();
}

QList<QVariantList> readTable(QIODevice& device, const TableFileReader::Limits& limits = {})
{
    TableFileReader reader(device, limits);
    QList<QVariantList> rows;
    QVariantList values;
    // Rows are pulled until next returns false. A TableFileError thrown partway through reaches
    // the caller's EXPECT_THROW.
    while (reader.next(values))
        rows << values;
    return rows;
}

QList<QVariantList> readTable(const QByteArray& bytes, const TableFileReader::Limits& limits = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTable(buffer, limits);
}

// A device that can only be read front to back and does not know its size, like a pipe.
class SequentialDevice : public QIODevice
{
public:
    explicit SequentialDevice(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // Never more than 7001 bytes per call, so a 300 KiB value comes in many pieces and the reader
    // must keep reading. At the end m_pos equals the size and 0 is returned.
    qint64 readData(char* out, qint64 max) override
    {
        // Short reads, as pipes give them.
        const qint64 n = std::min<qint64>({max, m_data.size() - m_pos, 7001});
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// First the row count must match, then each cell's nullness. A non-null cell is compared with the
// wanted value converted to its column's type, because the reader hands values back in the stored
// type, such as qlonglong for Int.
void expectSameRows(const QList<QVariantList>& got, const QList<QVariantList>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int r = 0; r < want.size(); ++r) {
        for (int c = 0; c < want[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(got[r][c].isNull(), want[r][c].isNull());
            if (!want[r][c].isNull()) {
                EXPECT_EQ(got[r][c], TableFile::convert(want[r][c], AllTypes[c].type).value());
            }
        }
    }
}

TEST(TableFile, EveryTypeComesBackAsItWasWritten)
{
    const QByteArray bytes = writeTable(AllTypes, sampleRows());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TableFileReader reader(buffer);
    EXPECT_EQ(reader.columns(), AllTypes);
    // Column names are looked up without regard to case: "nrtext" finds "NrText" at 3.
    EXPECT_EQ(reader.columnIndex(QStringLiteral("nrtext")), 3);
    QList<QVariantList> rows;
    QVariantList values;
    while (reader.next(values))
        rows << values;
    expectSameRows(rows, sampleRows());
    EXPECT_EQ(reader.rowsRead(), 4);
    // The reader stops exactly at the end of the bytes, with nothing left over and nothing read
    // past it.
    EXPECT_EQ(reader.position(), bytes.size());
    // Byte for byte, and the time of day as the database's wall clock had it.
    EXPECT_EQ(rows[0][4].toByteArray(), sampleRows()[0][4].toByteArray());
    EXPECT_EQ(rows[0][5].toDateTime().time(), QTime(9, 30, 15, 123));
    // Three characters, so the embedded NUL survived and did not cut "a\0b" short.
    EXPECT_EQ(rows[3][3].toString().size(), 3);

    SequentialDevice pipe(bytes);
    expectSameRows(readTable(pipe), sampleRows());
}

TEST(TableFile, ColumnsNotKeptAreReadPastButStillChecked)
{
    const QByteArray bytes = writeTable(AllTypes, sampleRows());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TableFileReader reader(buffer);
    // Only ST_ID is kept. The columns that are not kept come back as invalid QVariants, as
    // values[4] shows.
    const QList<bool> keep = {true, false, false, false, false, false};
    QVariantList values;
    ASSERT_TRUE(reader.next(values, keep));
    EXPECT_EQ(values[0].toLongLong(), 1);
    EXPECT_FALSE(values[4].isValid());
    while (reader.next(values, keep)) {
    }
    EXPECT_EQ(reader.rowsRead(), 4);

    QByteArray damaged = bytes;
    // A bit flipped in the blob column, which is not kept, still makes the reader throw: skipped
    // values are checked as well.
    damaged[1000] = char(damaged[1000] ^ 0x10); // inside the first blob
    buffer.close();
    buffer.setData(damaged);
    buffer.open(QIODevice::ReadOnly);
    TableFileReader again(buffer);
    EXPECT_THROW(
        {
            while (again.next(values, keep)) {
            }
        },
        TableFileError);
}

// What is kept of a row is bounded; a column that is not kept may be larger than that bound, since it is
// streamed past without being held. No value may pass its own bound, kept or not.
TEST(TableFile, RowBoundCountsOnlyTheColumnsKept)
{
    const QList<TableFile::Column> columns = {{QStringLiteral("MULU_ID"), Type::Int},
                                              {QStringLiteral("UNKNOWN"), Type::Blob},
                                              {QStringLiteral("ST_NR"), Type::Blob}};
    const QByteArray bytes =
        writeTable(columns, {{qlonglong(1), QByteArray(3 << 20, 'z'), QByteArray(100, 'd')}});
    TableFileReader::Limits limits;
    limits.maxValueSize = 4 << 20;
    // The 3 MiB unkept blob is under the 4 MiB value bound and above the 1 MiB row bound. Only the
    // kept 100 bytes plus the integer count against the row bound.
    limits.maxRowSize = 1 << 20;

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TableFileReader reader(buffer, limits);
    const QList<bool> keep =
        reader.keeping({QStringLiteral("mulu_id"), QStringLiteral("ST_NR"), QStringLiteral("NOT_THERE")});
    EXPECT_EQ(keep, (QList<bool>{true, false, true}));
    QVariantList values;
    ASSERT_TRUE(reader.next(values, keep));
    EXPECT_FALSE(values[1].isValid());
    EXPECT_EQ(values[2].toByteArray().size(), 100);
    EXPECT_FALSE(reader.next(values, keep));

    // Closing and reopening the buffer starts again at byte 0. At 4 MiB every column is kept, so
    // the 3 MiB blob breaks the 1 MiB row bound. At 2 MiB the unkept 3 MiB blob breaks its own
    // value bound.
    for (const qint64 valueBound : {qint64(4) << 20, qint64(2) << 20}) {
        limits.maxValueSize = valueBound;
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        TableFileReader all(buffer, limits);
        EXPECT_THROW(all.next(values, valueBound > (3 << 20) ? QList<bool>(3, true) : keep), TableFileError);
    }
}

TEST(TableFile, ValuesAreStoredAsTheirColumnsType)
{
    const QList<TableFile::Column> columns = {{QStringLiteral("CHILD"), Type::Bool},
                                              {QStringLiteral("ANSWERCOUNT"), Type::Int},
                                              {QStringLiteral("PWS"), Type::Text}};
    // What SQLite hands out for a flag, a number kept as text, a number in a text column.
    const QList<QVariantList> rows =
        readTable(writeTable(columns, {{qlonglong(1), QStringLiteral(" 4 "), 17}}));
    // The writer converts to the column type: 1 becomes true, " 4 " becomes 4 with its spaces
    // dropped, and 17 becomes the text "17".
    EXPECT_EQ(rows[0][0], QVariant(true));
    EXPECT_EQ(rows[0][1], QVariant(qlonglong(4)));
    EXPECT_EQ(rows[0][2], QVariant(QStringLiteral("17")));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFileWriter writer(buffer, columns);
    // Text that is not a number, a row shorter than the columns, and a writer with no columns are
    // all refused with TableFileError.
    EXPECT_THROW(writer.writeRow({true, QStringLiteral("four"), QString()}), TableFileError);
    EXPECT_THROW(writer.writeRow({true}), TableFileError);
    EXPECT_THROW(TableFileWriter(buffer, {}), TableFileError);
}

TEST(TableFile, ValuesMadeToFitTheTargetColumn)
{
    using TableFile::convertForField;
    // The result is optional: an empty optional means the value cannot fit. Results for Int come
    // back as qlonglong.
    EXPECT_EQ(convertForField(qlonglong(1), QMetaType(QMetaType::Bool)), QVariant(true));
    EXPECT_EQ(convertForField(true, QMetaType(QMetaType::Int)), QVariant(qlonglong(1)));
    EXPECT_EQ(convertForField(QStringLiteral("4"), QMetaType(QMetaType::Int)), QVariant(qlonglong(4)));
    EXPECT_EQ(convertForField(qlonglong(4), QMetaType(QMetaType::QString)), QVariant(QStringLiteral("4")));
    EXPECT_EQ(convertForField(QStringLiteral("2024-05-21 09:30:15.123"), QMetaType(QMetaType::QDateTime)),
              QVariant(QDateTime(QDate(2024, 5, 21), QTime(9, 30, 15, 123))));
    // An empty string for an Int, and a NULL of any kind, give a present but null value, not a
    // failure.
    EXPECT_TRUE(convertForField(QStringLiteral(""), QMetaType(QMetaType::Int))->isNull());
    EXPECT_TRUE(convertForField(QVariant(), QMetaType(QMetaType::QByteArray))->isNull());
    // 1 << 40 is too large for a 32-bit Int, and 2.5 would lose its fraction, so both fail rather
    // than being cut down.
    EXPECT_FALSE(convertForField(qlonglong(1) << 40, QMetaType(QMetaType::Int)));
    EXPECT_FALSE(convertForField(2.5, QMetaType(QMetaType::Int)));
    EXPECT_FALSE(convertForField(QStringLiteral("x"), QMetaType(QMetaType::Bool)));
    EXPECT_FALSE(convertForField(QByteArray("x"), QMetaType(QMetaType::QDateTime)));
}

TEST(TableFile, EveryShortenedFileIsRefused)
{
    const QList<TableFile::Column> columns = {{QStringLiteral("ST_ID"), Type::Int},
                                              {QStringLiteral("ST_NR"), Type::Blob}};
    const QByteArray bytes = writeTable(columns, {{1, QByteArray("docx")}, {2, QVariant()}});
    // Every prefix from 0 bytes up to one byte short is refused, including cuts that fall exactly
    // between rows, on both a seekable buffer and a pipe.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(readTable(bytes.left(n)), TableFileError);
        SequentialDevice pipe(bytes.left(n));
        EXPECT_THROW(readTable(pipe), TableFileError);
    }
    EXPECT_EQ(readTable(bytes).size(), 2);
}

TEST(TableFile, EveryChangedByteIsNoticed)
{
    const QList<TableFile::Column> columns = {{QStringLiteral("ST_ID"), Type::Int},
                                              {QStringLiteral("NrText"), Type::Text}};
    const QByteArray bytes = writeTable(columns, {{1, QStringLiteral("题目")}, {2, QVariant()}});
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Both the lowest and the highest bit of every byte are tried.
        for (const char mask : {char(0x01), char(0x80)}) {
            QByteArray damaged = bytes;
            damaged[i] = char(damaged[i] ^ mask);
            SCOPED_TRACE(testing::Message() << "byte " << i << " mask " << int(quint8(mask)));
            EXPECT_THROW(readTable(damaged), TableFileError);
        }
    }
    // One extra byte after a complete file is refused too, so nothing may follow the end.
    EXPECT_THROW(readTable(bytes + QByteArray(1, '\0')), TableFileError);
}

TEST(TableFile, HostileHeadersAndLengthsAreRefusedBeforeMemoryIsTaken)
{
    const QList<TableFile::Column> columns = {{QStringLiteral("ST_NR"), Type::Blob}};
    const QByteArray good = writeTable(columns, {{QByteArray(100, 'x')}});
    // Magic, version, one column "ST_NR" of type Blob: the first value's length follows the two marks.
    const qsizetype header = 4 + 2 + 2 + 1 + 5 + 1;
    const qsizetype lengthAt = header + 2;

    // Each case overwrites bytes of a copy of the good file in place and keeps its length.
    auto patched = [&](qsizetype at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };

    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"other magic", patched(0, "PK\x03\x04")},
        {"newer version", patched(4, le16(2))},
        {"no columns", patched(6, le16(0))},
        {"too many columns", patched(6, le16(5000))},
        {"unknown type", patched(header - 1, QByteArray(1, '\x09'))},
        {"length beyond the file", patched(lengthAt, le32(0x7FFFFFF0))},
        {"length beyond 4 GB of rows", patched(lengthAt, le32(0xFFFFFFFF))},
        {"bad value mark", patched(header + 1, QByteArray(1, '\x07'))},
        {"bad row mark", patched(header, QByteArray(1, '\x05'))},
    };
    // Each case is tried on a seekable buffer and on a pipe, whose size the reader cannot learn
    // beforehand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(readTable(c.bytes), TableFileError);
        SequentialDevice pipe(c.bytes);
        EXPECT_THROW(readTable(pipe), TableFileError);
    }

    TableFileReader::Limits small;
    small.maxValueSize = 99;
    // A bound of 99 refuses the 100-byte value. The case after it raises the value bound to 100
    // and sets maxRows to 0, and then the single row is refused. With default limits the same
    // bytes read as one row.
    EXPECT_THROW(readTable(good, small), TableFileError);
    small.maxValueSize = 100;
    small.maxRows = 0;
    EXPECT_THROW(readTable(good, small), TableFileError);
    EXPECT_EQ(readTable(good).size(), 1);
}

} // namespace
