#pragma once

#include "db/DbUrl.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace korvo::db {

class Database;

// Runs one statement that carries many bound values (a multi-row INSERT) and returns the rows it
// returns, in the caller's transaction.
//
// On SQLite this is Database::exec. On PostgreSQL the Qt driver prepares every statement, pastes the
// values as escaped literals into an EXECUTE and deallocates it afterwards: three round trips, and
// every blob goes to the server as hexadecimal text twice its size that the server has to parse.
// Here the statement goes over the driver's own libpq connection as one message with the values as
// parameters of the protocol, blobs as their bytes: one round trip. A value means what
// Database::exec makes of it on both engines: the same NULLs (a null text or blob among them), the
// same types (a QByteArray is a blob), the same instant for a QDateTime.
class BulkStatement
{
public:
    struct Result
    {
        // Integers as qint64, booleans, floating-point and decimal numbers as double, blobs as
        // QByteArray, everything else as text; NULL as an invalid QVariant.
        QList<QVariantList> rows;
        int rowsAffected = 0;
    };

    // The most values one statement binds: PostgreSQL's protocol counts them in 16 bits (65,535); on
    // SQLite 999, well below its limit of 32,766, as the Qt driver makes larger statements slow.
    static int maxValues(Engine engine);

    // Runs sql with positional '?' values; throws DbError.
    static Result run(Database& db, const QString& sql, const QVariantList& values);
};

} // namespace korvo::db
