/*
 * Creates an SQLite database file when it is missing and narrows its permissions to owner read and
 * write; text that does not parse, or that names another engine, is left alone and reported as
 * success.
 */
#include "korvoctl/DatabaseFile.h"

#include "db/DbUrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvo::ctl {

bool makePrivateDatabaseFile(const QString& dbText)
{
    const auto url = db::DbUrl::parse(dbText);
    if (!url || url->engine != db::Engine::SQLite)
        return true;
    const QFileInfo info(url->path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(url->path);
        // NewOnly makes the open fail if the file appears between the existence check and this
        // call.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
    }
    if (!QFileInfo(url->path).isFile())
        return false;
    return QFile::setPermissions(url->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace korvo::ctl
