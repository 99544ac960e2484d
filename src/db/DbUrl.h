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
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?sslmode=MODE]
// MODE is one of libpq's: disable, allow, prefer, require, verify-ca, verify-full.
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
    QString sslMode;      // empty: libpq's default (prefer, or PGSSLMODE)

    static inline const QString RequireTls = QStringLiteral("require");
    static bool isSslMode(const QString& mode);

    static std::optional<DbUrl> parse(const QString& text);
    // The text form with the password left out, for messages.
    QString displayText() const;
};

} // namespace korvo::db
