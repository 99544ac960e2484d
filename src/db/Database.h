#pragma once

#include "db/DbError.h"
#include "db/DbUrl.h"
#include "db/Dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

namespace korvo::db {

// One named Qt SQL connection with the dialect of its engine. Statements take bound values only;
// every failure throws DbError. A Database belongs to the thread that opened it.
class Database
{
public:
    // Opens the connection; throws DbError when the server cannot be reached or the file opened.
    Database(const DbUrl& url, const QString& connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Dialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_dialect->engine(); }
    const DbUrl& url() const { return m_url; }
    QSqlDatabase handle() const;
    bool isOpen() const;
    void close();

    // Runs a statement with positional '?' values.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // Runs a statement without binding (DDL, multi-part server code). Never takes outside values.
    void execDdl(const QString& sql);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Runs an INSERT and returns the new identity value of idColumn.
    qint64 insert(const QString& sql, const QVariantList& values, const QString& idColumn);

    QDateTime serverTime();
    bool tableExists(const QString& name);
    void createTempTable(const QString& name, const QString& columnsDdl);

    // The time-out for connection attempts, in seconds.
    static constexpr int ConnectTimeoutSeconds = 10;

private:
    void applyPragmas();

    DbUrl m_url;
    QString m_connectionName;
    std::unique_ptr<Dialect> m_dialect;
};

} // namespace korvo::db
