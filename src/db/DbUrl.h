#pragma once

#include <QString>
#include <optional>

namespace korvo::db {

enum class Engine
{
    SQLite,
    PostgreSQL,
};

// Where a database lives: an SQLite file or a PostgreSQL server.
//   sqlite:PATH                                    (also a bare path containing '/')
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME
struct DbUrl
{
    Engine engine = Engine::SQLite;
    QString path; // SQLite file
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    bool osLogin = false; // PostgreSQL peer/GSS authentication: no password is sent

    static std::optional<DbUrl> parse(const QString& text);
    // The text form with the password left out, for messages.
    QString displayText() const;
};

} // namespace korvo::db
