/*
 * Builds a connection-local table name from "T", the given local time to the second and a random
 * number, with '#' added for display.
 */
#include "db/CatalogueTempTableName.h"

#include <QRandomGenerator>

namespace korvo::db {

CatalogueTempTableName CatalogueTempTableName::make(const QDateTime& localTime)
{
    const int random = QRandomGenerator::global()->bounded(100000, 999999); // 100000 .. 999998
    const QString id =
        QLatin1Char('T') + localTime.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(random);
    return {QLatin1Char('#') + id, id};
}

} // namespace korvo::db
