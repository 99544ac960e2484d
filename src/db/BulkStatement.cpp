#include "db/BulkStatement.h"

#include "db/Database.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace korvo::db {

namespace {

// The type ids of PostgreSQL's built-in types (pg_type.oid), fixed since they were made.
constexpr Oid UnknownOid = 0;
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid OidOid = 26;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid TimestampTzOid = 1184;
constexpr Oid NumericOid = 1700;

// The statement as an error message names it: the start is enough to know which one failed.
QString shortened(const QString& sql)
{
    constexpr int Shown = 200;
    return sql.size() <= Shown ? sql : sql.left(Shown) + QStringLiteral("…");
}

// The '?' marks as $1, $2 … in the order they stand; a '?' inside quotes is text.
QByteArray numberedPlaceholders(const QString& sql, int values)
{
    QString out;
    out.reserve(sql.size() + values * 4);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    if (n != values)
        throw DbError(QStringLiteral("%1 values for %2 marks: %3").arg(values).arg(n).arg(shortened(sql)));
    return out.toUtf8();
}

// What the Qt drivers bind as NULL: besides a null variant, a null text or blob and an invalid date.
bool isNullValue(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

// The statement's values as libpq takes them. A value gets the type the Qt driver's literal for it
// has, so that the server reads it the same way: an integer is int4 or int8 by its size, a decimal
// number numeric, a text of unknown type (the column or cast decides), a date and time the instant in
// UTC as a timestamp with time zone; blobs travel as their bytes.
class Parameters
{
public:
    explicit Parameters(const QVariantList& values)
    {
        const int n = int(values.size());
        m_types.reserve(n);
        m_values.reserve(n);
        m_lengths.reserve(n);
        m_formats.reserve(n);
        m_kept.reserve(n);
        for (const QVariant& v : values)
            add(v);
    }

    int count() const { return int(m_values.size()); }
    const Oid* types() const { return m_types.data(); }
    const char* const* values() const { return m_values.data(); }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_formats.data(); }

private:
    void add(const QVariant& v)
    {
        if (isNullValue(v)) {
            push(UnknownOid, nullptr, 0, 0);
            return;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            push(BoolOid, v.toBool() ? "t" : "f", 1, 0);
            return;
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            integer(v.toLongLong());
            return;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u <= qulonglong(std::numeric_limits<qint64>::max()))
                integer(qint64(u));
            else
                text(NumericOid, QByteArray::number(u));
            return;
        }
        case QMetaType::Float:
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (std::isnan(d))
                text(Float8Oid, "NaN");
            else if (std::isinf(d))
                text(Float8Oid, d < 0 ? "-Infinity" : "Infinity");
            else
                text(NumericOid, QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            m_kept.append(bytes);
            push(ByteaOid, bytes.constData(), int(bytes.size()), 1);
            return;
        }
        case QMetaType::QDateTime:
            text(TimestampTzOid,
                 v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toLatin1() + 'Z');
            return;
        case QMetaType::QDate:
            text(UnknownOid, v.toDate().toString(Qt::ISODate).toLatin1());
            return;
        case QMetaType::QTime:
            text(UnknownOid, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1());
            return;
        default:
            if (!v.canConvert<QString>())
                throw DbError(
                    QStringLiteral("a value of type %1 cannot be bound").arg(QLatin1String(v.typeName())));
            text(UnknownOid, v.toString().toUtf8());
            return;
        }
    }

    void integer(qint64 value)
    {
        const bool small =
            value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
        text(small ? Int4Oid : Int8Oid, QByteArray::number(value));
    }

    void text(Oid type, const QByteArray& bytes)
    {
        m_kept.append(bytes);
        push(type, m_kept.last().constData(), int(bytes.size()), 0);
    }

    void push(Oid type, const char* value, int length, int format)
    {
        m_types.push_back(type);
        m_values.push_back(value);
        m_lengths.push_back(length);
        m_formats.push_back(format);
    }

    std::vector<Oid> m_types;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    // The bytes the pointers above point into (a QByteArray keeps its bytes where they are when the
    // list grows).
    QList<QByteArray> m_kept;
};

QVariant fieldValue(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char* value = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case BoolOid:
        return value[0] == 't';
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QByteArray(value).toLongLong();
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QByteArray(value).toDouble();
    case ByteaOid: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        if (!bytes)
            throw DbError(QStringLiteral("out of memory reading a blob"));
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(value, PQgetlength(result, row, column));
    }
}

PGconn* connectionOf(Database& db)
{
    // The driver declares the handle's type under the name of the struct behind PGconn.
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        throw DbError(QStringLiteral("the connection has no PostgreSQL handle"));
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    if (!connection)
        throw DbError(QStringLiteral("the PostgreSQL connection is closed"));
    return connection;
}

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Two settings of the server hold for the statement alone (the caller's transaction gets back the
// values RESET would give). A generic plan leaves the values as parameters where a plan made for them
// would copy every one of them into the plan, blobs and all, more than once; lz4 compresses the large
// values (web copies and documents) several times faster than the default, pglz. What a server offers
// and what RESET gives there are read from pg_settings once per connection (reading the view costs the
// server more than a small statement), then set and given back by name.
struct BulkSettings
{
    QByteArray apply;   // SELECT set_config(…) of the statement's values
    QByteArray restore; // SELECT set_config(…) of the RESET values, which are its parameters
    std::vector<QByteArray> resetValues;
};

BulkSettings readBulkSettings(PGconn* connection)
{
    const ResultPtr result(
        PQexec(connection, "SELECT name, reset_val, 'lz4' = ANY(enumvals) FROM pg_settings "
                           "WHERE name IN ('plan_cache_mode', 'default_toast_compression') ORDER BY name"),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw DbError(QStringLiteral("cannot read the server's settings"),
                      QSqlError(QStringLiteral("QPSQL: Unable to run statement"),
                                QString::fromUtf8(PQerrorMessage(connection)).trimmed(),
                                QSqlError::StatementError));
    QList<QByteArray> apply, restore;
    BulkSettings settings;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QByteArray name = PQgetvalue(result.get(), row, 0);
        QByteArray value;
        if (name == "plan_cache_mode")
            value = "force_generic_plan";
        else if (qstrcmp(PQgetvalue(result.get(), row, 2), "t") == 0)
            value = "lz4";
        else
            continue;
        apply << "set_config('" + name + "', '" + value + "', true)";
        settings.resetValues.emplace_back(PQgetvalue(result.get(), row, 1));
        restore << "set_config('" + name + "', $" + QByteArray::number(restore.size() + 1) + ", true)";
    }
    if (apply.isEmpty())
        apply << "1", restore << "1";
    settings.apply = "SELECT " + apply.join(", ");
    settings.restore = "SELECT " + restore.join(", ");
    return settings;
}

BulkSettings bulkSettings(PGconn* connection)
{
    // A connection is known by its address and its server process: a new connection at the address of
    // a closed one has a process of its own.
    static std::mutex mutex;
    static std::map<std::pair<PGconn*, int>, BulkSettings> known;
    const std::pair key(connection, PQbackendPID(connection));
    {
        const std::lock_guard lock(mutex);
        const auto it = known.find(key);
        if (it != known.end())
            return it->second;
    }
    BulkSettings settings = readBulkSettings(connection);
    const std::lock_guard lock(mutex);
    if (known.size() >= 64)
        known.clear();
    known.emplace(key, settings);
    return settings;
}

[[noreturn]] void fail(PGconn* connection, const PGresult* result, const QString& sql)
{
    const QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection));
    const QString state =
        result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    throw DbError(QStringLiteral("statement failed: ") + shortened(sql),
                  QSqlError(QStringLiteral("QPSQL: Unable to run statement"), message.trimmed(),
                            QSqlError::StatementError, state));
}

bool succeeded(const PGresult* result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The statement between the two settings, sent in one pipeline: one round trip for the three. Returns
// the statement's result.
ResultPtr runInPipeline(PGconn* connection, const QByteArray& text, const Parameters& p, const QString& sql)
{
    // What the driver has not read of its last statement goes, as the driver itself does it before its
    // next one; a pipeline starts only on an idle connection.
    while (PGresult* left = PQgetResult(connection))
        PQclear(left);
    const BulkSettings settings = bulkSettings(connection);
    std::vector<const char*> resetValues;
    for (const QByteArray& v : settings.resetValues)
        resetValues.push_back(v.constData());
    if (PQenterPipelineMode(connection) != 1)
        fail(connection, nullptr, sql);

    int queued = 0;
    if (PQsendQueryParams(connection, settings.apply.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) ==
            1 &&
        ++queued &&
        PQsendQueryParams(connection, text.constData(), p.count(), p.types(), p.values(), p.lengths(),
                          p.formats(), 0) == 1 &&
        ++queued &&
        PQsendQueryParams(connection, settings.restore.constData(), int(resetValues.size()), nullptr,
                          resetValues.data(), nullptr, nullptr, 0) == 1)
        ++queued;
    const QString sendError = queued < 3 ? QString::fromUtf8(PQerrorMessage(connection)) : QString();

    // Each statement sent gives one result and a null, the sync a result of its own. After a failure
    // the statements behind it are aborted and say so.
    std::vector<ResultPtr> results;
    bool whole = PQpipelineSync(connection) == 1;
    for (int i = 0; i < queued && whole; ++i) {
        results.emplace_back(PQgetResult(connection), &PQclear);
        whole = results.back() != nullptr;
        while (PGresult* more = PQgetResult(connection))
            PQclear(more);
    }
    if (whole) {
        const ResultPtr sync(PQgetResult(connection), &PQclear);
        whole = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    }
    whole = PQexitPipelineMode(connection) == 1 && whole;
    if (!whole || queued < 3)
        throw DbError(
            QStringLiteral("statement failed: ") + shortened(sql),
            QSqlError(
                QStringLiteral("QPSQL: Unable to run statement"),
                (sendError.isEmpty() ? QString::fromUtf8(PQerrorMessage(connection)) : sendError).trimmed(),
                QSqlError::ConnectionError));
    for (const ResultPtr& r : results)
        if (!succeeded(r.get()) && PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED)
            fail(connection, r.get(), sql);
    if (!succeeded(results[1].get()))
        fail(connection, results[1].get(), sql);
    return std::move(results[1]);
}

BulkStatement::Result runOnPostgreSql(Database& db, const QString& sql, const QVariantList& values)
{
    const QByteArray text = numberedPlaceholders(sql, int(values.size()));
    const Parameters p(values);
    PGconn* connection = connectionOf(db);
    const ResultPtr result = runInPipeline(connection, text, p, sql);

    BulkStatement::Result out;
    out.rowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
    const int rows = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << fieldValue(result.get(), r, c);
        out.rows << row;
    }
    return out;
}

} // namespace

int BulkStatement::maxValues(Engine engine)
{
    // SQLite itself takes 32,766, but the Qt driver gives every '?' a name, which SQLite looks up among
    // the names before it while preparing and again while binding: a statement costs the square of its
    // values (about six seconds for 32,766 of them; at 999, parsing took a tenth of a Word import's
    // writing). A few hundred keep that small beside the rows' own writing; there are no round trips
    // to save.
    return engine == Engine::PostgreSQL ? 65535 : 250;
}

BulkStatement::Result BulkStatement::run(Database& db, const QString& sql, const QVariantList& values)
{
    if (values.size() > maxValues(db.engine()))
        throw DbError(QStringLiteral("%1 values are more than one statement binds: %2")
                          .arg(values.size())
                          .arg(shortened(sql)));
    if (db.engine() == Engine::PostgreSQL)
        return runOnPostgreSql(db, sql, values);

    QSqlQuery q;
    try {
        q = db.exec(sql, values);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("statement failed: ") + shortened(sql), e.sqlError());
    }
    Result out;
    out.rowsAffected = q.numRowsAffected();
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            row << (v.isNull() ? QVariant() : v);
        }
        out.rows << row;
    }
    return out;
}

} // namespace korvo::db
