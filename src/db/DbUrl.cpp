#include "db/DbUrl.h"

#include <QUrl>

namespace korvo::db {

std::optional<DbUrl> DbUrl::parse(const QString& text)
{
    DbUrl url;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        url.engine = Engine::SQLite;
        url.path = text.mid(7);
        if (url.path.isEmpty())
            return std::nullopt;
        return url;
    }
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl u(text, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty())
            return std::nullopt;
        url.engine = Engine::PostgreSQL;
        url.host = u.host();
        url.port = u.port(5432);
        url.user = u.userName(QUrl::FullyDecoded);
        url.password = u.password(QUrl::FullyDecoded);
        url.database = u.path().mid(1);
        if (url.database.isEmpty())
            return std::nullopt;
        return url;
    }
    if (text.contains(QLatin1Char('/')) && !text.contains(QLatin1String("://"))) {
        url.engine = Engine::SQLite;
        url.path = text;
        return url;
    }
    return std::nullopt;
}

QString DbUrl::displayText() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

} // namespace korvo::db
