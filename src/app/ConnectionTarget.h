#pragma once

#include "db/DbUrl.h"

#include <QString>
#include <optional>

namespace korvo::app {

// Turns the stored server setting and login into the database to open:
//   a path (contains '/') or "sqlite:PATH"   the SQLite file (login ignored); a folder means the file
//                                             KORVODB_TRAIN_WEB.sqlite inside it
//   HOST or HOST:PORT or [IPV6]:PORT          the PostgreSQL database korvodb_train_web on that server
// With the operating-system login the server is reached as the logged-in user, without a password.
// With requireTls a PostgreSQL connection is encrypted or not made at all.
class ConnectionTarget
{
public:
    static inline const QString DefaultDatabase = QStringLiteral("korvodb_train_web");
    static inline const QString SqliteFileName = QStringLiteral("KORVODB_TRAIN_WEB.sqlite");

    // The PostgreSQL database to open; tests and tools point it elsewhere.
    explicit ConnectionTarget(QString database = DefaultDatabase) : m_database(std::move(database)) {}
    const QString& database() const { return m_database; }

    // The database named by the settings, or nothing when server is empty or not a usable address.
    std::optional<db::DbUrl> url(const QString& server, const QString& login, const QString& password,
                                 bool ntLogin, bool requireTls = false) const;

    static bool isSqlite(const QString& server);
    // The embedded database in the data folder, as a server setting.
    static QString defaultServer(const QString& dataDir);
    // The host part of a network server setting (no port), or empty for an SQLite file.
    static QString hostOf(const QString& server);
    // The name of the user running the program.
    static QString osUserName();

private:
    QString m_database;
};

} // namespace korvo::app
