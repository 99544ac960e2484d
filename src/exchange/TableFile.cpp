/*
 * Converts values between what a Qt SQL driver hands over and the six column types of a table
 * file, in both directions. typeOf and columnsOf map a record's field meta types onto those types.
 * convert sends each value to one helper per target type. Each helper accepts only the source meta
 * types it knows and returns nothing for the rest, so a value that cannot be stored is told apart
 * from a NULL. convertForField runs convert for a database field's own type, then refuses integers
 * too wide for a narrow column, so a row is rejected rather than altered when it is bound.
 */
#include "exchange/TableFile.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>
#include <limits>

namespace korvo::exchange::TableFile {

namespace {

// The meta types treated as integers throughout this file; Bool is not among them, so every caller
// tests it on its own.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Yields a qlonglong. ULongLong is tested apart because a value above the signed maximum has no
// qlonglong form: 2^63 gives nothing rather than a negative number.
std::optional<QVariant> toInt(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    if (id == QMetaType::ULongLong) {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qlonglong>::max()))
            return std::nullopt;
        return QVariant(qlonglong(v));
    }
    if (isIntegerType(id))
        return QVariant(value.toLongLong());
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        // Only whole numbers inside the range of a 64-bit integer.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        // Example: 3.0 becomes 3, while 3.5 fails the trunc test and 1e19 the range test, both
        // giving nothing. The 9.2e18 bound lies below 2^63 (about 9.223e18), so this cast stays
        // within range.
        return QVariant(qlonglong(d));
    }
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        bool ok = false;
        // The text is trimmed first, so " 42 " reads as 42; "4.2" or "abc" fail to parse and give
        // nothing.
        const qlonglong v = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(v);
    }
    return std::nullopt;
}

// Any integer or floating value widens to double, which can round integers beyond 2^53; text must
// parse in full after trimming.
std::optional<QVariant> toDouble(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return QVariant(value.toBool() ? 1.0 : 0.0);
    if (isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float)
        return QVariant(value.toDouble());
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(v);
    }
    return std::nullopt;
}

// Text accepts only 1/0, true/false and t/f, in any case and after trimming; any other text, such
// as "yes", and any other meta type fall through to nothing.
std::optional<QVariant> toBool(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return value;
    if (isIntegerType(id))
        return QVariant(value.toLongLong() != 0);
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QVariant(value.toDouble() != 0.0);
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString s = value.toString().trimmed().toLower();
        if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t"))
            return QVariant(true);
        if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("f"))
            return QVariant(false);
    }
    return std::nullopt;
}

// Bytes are read as UTF-8, and flags become "1"/"0", which toInt and toBool both read back. Times
// are written in the ISO form that toDateTime parses.
std::optional<QVariant> toText(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::QString)
        return value;
    if (id == QMetaType::QByteArray)
        return QVariant(QString::fromUtf8(value.toByteArray()));
    if (id == QMetaType::Bool)
        return QVariant(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    if (isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float)
        return QVariant(value.toString());
    if (id == QMetaType::QDateTime)
        return QVariant(value.toDateTime().toString(Qt::ISODateWithMs));
    if (id == QMetaType::QDate)
        return QVariant(value.toDate().toString(Qt::ISODate));
    if (id == QMetaType::QTime)
        return QVariant(value.toTime().toString(Qt::ISODateWithMs));
    return std::nullopt;
}

// Only bytes and text qualify; text is stored as its UTF-8 bytes, the reverse of the byte case in
// toText.
std::optional<QVariant> toBlob(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::QByteArray)
        return value;
    if (id == QMetaType::QString)
        return QVariant(value.toString().toUtf8());
    return std::nullopt;
}

std::optional<QVariant> toDateTime(const QVariant& value)
{
    const int id = value.metaType().id();
    QDateTime t;
    if (id == QMetaType::QDateTime)
        t = value.toDateTime();
    else if (id == QMetaType::QDate)
        t = value.toDate().startOfDay();
    else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        QString s = value.toString().trimmed();
        // A space at index 10, right after the date part, is turned into the ISO 'T' separator, so
        // both spellings of a timestamp parse.
        if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
            s[10] = QLatin1Char('T');
        t = QDateTime::fromString(s, Qt::ISODateWithMs);
    }
    // Catches both a failed parse and any other meta type, for which t was never set.
    if (!t.isValid())
        return std::nullopt;
    return QVariant(t);
}

} // namespace

bool isValidType(quint8 code)
{
    // Relies on the enum codes running without gaps from Int to DateTime.
    return code >= quint8(Type::Int) && code <= quint8(Type::DateTime);
}

QString typeName(Type type)
{
    switch (type) {
    case Type::Int:
        return QStringLiteral("Int");
    case Type::Double:
        return QStringLiteral("Double");
    case Type::Bool:
        return QStringLiteral("Bool");
    case Type::Text:
        return QStringLiteral("Text");
    case Type::Blob:
        return QStringLiteral("Blob");
    case Type::DateTime:
        return QStringLiteral("DateTime");
    }
    // Reached only for a code outside the enum, such as a Type cast from an unchecked byte.
    return QStringLiteral("?");
}

Type typeOf(QMetaType fieldType)
{
    const int id = fieldType.id();
    if (id == QMetaType::Bool)
        return Type::Bool;
    if (isIntegerType(id))
        return Type::Int;
    if (id == QMetaType::Double || id == QMetaType::Float)
        return Type::Double;
    if (id == QMetaType::QByteArray)
        return Type::Blob;
    // QDate fields count as DateTime as well. Anything unrecognised, QTime included, falls back to
    // Text.
    if (id == QMetaType::QDateTime || id == QMetaType::QDate)
        return Type::DateTime;
    return Type::Text;
}

QList<Column> columnsOf(const QSqlRecord& record)
{
    QList<Column> columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), typeOf(record.field(i).metaType())});
    return columns;
}

std::optional<QVariant> convert(const QVariant& value, Type type)
{
    // NULL comes back as a present but invalid QVariant, never as nothing, so nullopt is kept for
    // values that cannot be represented.
    if (!value.isValid() || value.isNull())
        return QVariant();
    // An empty text is no value for a number, a flag or a time (SQLite keeps whatever a column was given).
    if (type != Type::Text && type != Type::Blob && value.metaType().id() == QMetaType::QString &&
        value.toString().trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case Type::Int:
        return toInt(value);
    case Type::Double:
        return toDouble(value);
    case Type::Bool:
        return toBool(value);
    case Type::Text:
        return toText(value);
    case Type::Blob:
        return toBlob(value);
    case Type::DateTime:
        return toDateTime(value);
    }
    // Reached only for a type code outside the enum.
    return std::nullopt;
}

std::optional<QVariant> convertForField(const QVariant& value, QMetaType fieldType)
{
    // Here a NULL carries the field's meta type, a typed null for binding, unlike the untyped one
    // convert returns.
    if (!value.isValid() || value.isNull())
        return QVariant(fieldType);
    std::optional<QVariant> v = convert(value, typeOf(fieldType));
    if (!v)
        return std::nullopt;
    // Narrow integer columns take only what fits: a value beyond them is a damaged row, not a number
    // to be cut short by the driver.
    const int id = fieldType.id();
    // Example: 70000 for a Short column passes convert as an Int but lies outside -32768..32767,
    // so it gives nothing; -1 for a UShort or UInt column fails the lower bound.
    if (id == QMetaType::Int || id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::UInt) {
        const qlonglong n = v->toLongLong();
        const bool fits = id == QMetaType::Int ? n >= std::numeric_limits<qint32>::min() &&
                                                     n <= std::numeric_limits<qint32>::max()
                          : id == QMetaType::Short ? n >= std::numeric_limits<qint16>::min() &&
                                                         n <= std::numeric_limits<qint16>::max()
                          : id == QMetaType::UShort ? n >= 0 && n <= std::numeric_limits<quint16>::max()
                                                    : n >= 0 && n <= std::numeric_limits<quint32>::max();
        if (!fits)
            return std::nullopt;
    }
    return v;
}

} // namespace korvo::exchange::TableFile
