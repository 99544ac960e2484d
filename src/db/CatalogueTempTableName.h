#pragma once

#include <QDateTime>
#include <QString>

namespace korvo::db {

// A name for a working table of one connection: "T", the local time as yyyyMMddhhmmss and a six-digit
// random number (100000 to 999998). '#' marks such tables in the name shown to people, but it is not
// an identifier character on our engines, so statements use identifier (a temporary table of the
// connection, made with Database::createTempTable) and displayName is only for messages.
struct CatalogueTempTableName
{
    QString displayName; // "#T20240521093015123456"
    QString identifier;  // "T20240521093015123456"

    static CatalogueTempTableName make(const QDateTime& localTime = QDateTime::currentDateTime());
};

} // namespace korvo::db
