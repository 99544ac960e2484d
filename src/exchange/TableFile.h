#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlRecord;

// A table file: the rows of one database table or query, self-describing, written and read as a
// stream so that a table of any size passes with bounded memory. The question-bank archive carries
// its questions and catalogues in two such files.
//
// Layout (all integers little-endian):
//
//   file    := header row* trailer
//   header  := magic "KTBL" | version u16 (1) | column count u16 (1..MaxColumns) | column*
//   column  := name length u8 (1..255) | name (UTF-8) | type u8 (Type below)
//   row     := 0x01 | value (one per column, in column order)
//   value   := 0x00                               NULL
//            | 0x01 payload                       a value of the column's type:
//                Int       i64
//                Double    u64, the IEEE 754 bits
//                Bool      u8, 0 or 1
//                Text      u32 length | UTF-8 bytes
//                Blob      u32 length | bytes
//                DateTime  i64, milliseconds since 1970-01-01 00:00 of the wall-clock time (no zone:
//                          the database's local time is kept as it reads)
//   trailer := 0x00 | row count u64 | CRC-32 (zlib) u32 of every byte before it
//
// Nothing may follow the trailer. A reader takes no length on trust: each is checked against the
// reader's limits and against the bytes the file still holds before anything is allocated, and the
// row count and checksum in the trailer show a truncated or damaged file.
namespace korvo::exchange::TableFile {

inline constexpr char Magic[4] = {'K', 'T', 'B', 'L'};
inline constexpr quint16 Version = 1;
inline constexpr int MaxColumns = 1024;
inline constexpr int MaxNameLength = 255;
inline constexpr quint8 RowMark = 0x01;
inline constexpr quint8 EndMark = 0x00;
inline constexpr quint8 NullMark = 0x00;
inline constexpr quint8 ValueMark = 0x01;

enum class Type : quint8
{
    Int = 1,
    Double = 2,
    Bool = 3,
    Text = 4,
    Blob = 5,
    DateTime = 6,
};

struct Column
{
    QString name;
    Type type = Type::Text;

    friend bool operator==(const Column&, const Column&) = default;
};

bool isValidType(quint8 code);
QString typeName(Type type);

// The column type that holds values of a database field's type (integers of any width are Int,
// strings and unknown types Text).
Type typeOf(QMetaType fieldType);
// The columns of a query's record, with the names the driver reports.
QList<Column> columnsOf(const QSqlRecord& record);

// value as a value of type: NULL stays NULL (an invalid QVariant); nothing when it cannot be
// represented (a text that is no number for Int, a fraction for Int, an invalid date). Used on both
// ends: the writer stores what the database gave as the column's type, the importer turns what the
// file holds into the target column's type (a flag is Bool on one engine and Int on the other).
std::optional<QVariant> convert(const QVariant& value, Type type);
// The same for a database field's type, for binding.
std::optional<QVariant> convertForField(const QVariant& value, QMetaType fieldType);

} // namespace korvo::exchange::TableFile
