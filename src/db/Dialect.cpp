#include "db/Dialect.h"

#include <QRegularExpression>

namespace korvo::db {
namespace {

class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString nowExpression() const override { return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now','localtime')"); }
    QString randomOrder() const override { return QStringLiteral("random()"); }
    QString tableExistsQuery() const override
    {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)");
    }
    QString likeInsensitive(const QString& column) const override { return column + QStringLiteral(" LIKE ?"); }
    // A deferred transaction that reads first and writes later fails at once ("database is locked")
    // when another connection committed in between; an immediate one waits through the busy time-out.
    QString beginTransaction(bool write) const override
    {
        return write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED");
    }
    QString lockRows() const override { return {}; }
    QString reservePageSpace(const QString&, int) const override { return {}; }

    QList<SqlStatement> timeoutStatements(int, int lockWaitMs) const override
    {
        // A pragma takes no bound values; the number is made here.
        return {{QStringLiteral("PRAGMA busy_timeout = %1").arg(lockWaitMs), {}}};
    }

    SqlCondition containsText(int courseId, const QString& alias, FullText::Column column,
                              const QString& term) const override
    {
        const QString name = FullText::columnName(column);
        // The trigram index finds three characters or more (a quoted FTS5 phrase is a plain substring).
        // It finds nothing for shorter words: those are scanned in the narrow copy of the texts.
        if (term.toUcs4().size() >= 3) {
            QString phrase = term;
            phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return {QStringLiteral("%1.ST_ID IN (SELECT rowid FROM %2 WHERE %3 MATCH ?)")
                        .arg(alias, FullText::indexTable(courseId), name),
                    {QLatin1Char('"') + phrase + QLatin1Char('"')}};
        }
        return {QStringLiteral(
                    "EXISTS (SELECT 1 FROM %1 ft WHERE ft.ST_ID = %2.ST_ID AND ft.%3 LIKE ? ESCAPE '\\')")
                    .arg(FullText::textTable(courseId), alias, name),
                {containsPattern(term)}};
    }

protected:
    QString typeFor(const QString& token) const override
    {
        if (token == QLatin1String("ID") || token == QLatin1String("BIGID"))
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        if (token == QLatin1String("BIT"))
            return QStringLiteral("INTEGER");
        if (token == QLatin1String("FALSE"))
            return QStringLiteral("0");
        if (token == QLatin1String("TRUE"))
            return QStringLiteral("1");
        if (token == QLatin1String("BLOB"))
            return QStringLiteral("BLOB");
        if (token == QLatin1String("DATETIME"))
            return QStringLiteral("TEXT");
        if (token == QLatin1String("FLOAT"))
            return QStringLiteral("REAL");
        return QStringLiteral("TEXT");
    }
};

class PostgresDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString nowExpression() const override { return QStringLiteral("LOCALTIMESTAMP(3)"); }
    QString clockExpression() const override { return QStringLiteral("CAST(clock_timestamp() AS TIMESTAMP(3))"); }
    QString randomOrder() const override { return QStringLiteral("random()"); }
    QString tableExistsQuery() const override
    {
        return QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                              "AND tablename = lower(?)");
    }
    QString likeInsensitive(const QString& column) const override { return column + QStringLiteral(" ILIKE ?"); }
    QString beginTransaction(bool) const override { return QStringLiteral("BEGIN"); }
    QString lockRows() const override { return QStringLiteral(" FOR UPDATE"); }
    QString reservePageSpace(const QString& table, int percent) const override
    {
        return QStringLiteral("ALTER TABLE %1 SET (fillfactor = %2)").arg(table).arg(100 - percent);
    }

    QList<SqlStatement> timeoutStatements(int runMs, int lockWaitMs) const override
    {
        // Like SET, but with bound values; undone with the transaction when one is open and rolls back.
        const QString set = QStringLiteral("SELECT set_config(?, ?, false)");
        return {{set, {QStringLiteral("statement_timeout"), QString::number(runMs)}},
                {set, {QStringLiteral("lock_timeout"), QString::number(lockWaitMs)}}};
    }

    SqlCondition containsText(int, const QString& alias, FullText::Column column,
                              const QString& term) const override
    {
        // The trigram GIN index serves both; LIKE is much cheaper than ILIKE where the index cannot help
        // (words under three characters), and means the same for text without letter case (Chinese).
        const bool cased = term.toLower() != term || term.toUpper() != term;
        return {QStringLiteral("%1.%2 %3 ? ESCAPE '\\'")
                    .arg(alias, FullText::columnName(column),
                         cased ? QStringLiteral("ILIKE") : QStringLiteral("LIKE")),
                {containsPattern(term)}};
    }

protected:
    QString typeFor(const QString& token) const override
    {
        if (token == QLatin1String("ID"))
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        if (token == QLatin1String("BIGID"))
            return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        if (token == QLatin1String("BIT"))
            return QStringLiteral("BOOLEAN");
        if (token == QLatin1String("FALSE"))
            return QStringLiteral("false");
        if (token == QLatin1String("TRUE"))
            return QStringLiteral("true");
        if (token == QLatin1String("BLOB"))
            return QStringLiteral("BYTEA");
        if (token == QLatin1String("DATETIME"))
            return QStringLiteral("TIMESTAMP(3)");
        if (token == QLatin1String("FLOAT"))
            return QStringLiteral("DOUBLE PRECISION");
        return QStringLiteral("TEXT");
    }
};

} // namespace

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

QString Dialect::ddl(QString text) const
{
    static const QRegularExpression token(QStringLiteral("\\{([A-Z]+)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += typeFor(m.captured(1));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString Dialect::containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString Dialect::createTempTable(const QString& name, const QString& columnsDdl) const
{
    return QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (") + ddl(columnsDdl) +
           QStringLiteral(")");
}

} // namespace korvo::db
