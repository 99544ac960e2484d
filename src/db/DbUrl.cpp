#include "db/DbUrl.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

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
        // Only the TLS mode is understood; anything else (a misspelt sslmode among it) is refused
        // rather than left out unnoticed.
        const auto items = QUrlQuery(u).queryItems(QUrl::FullyDecoded);
        for (const auto& [key, value] : items) {
            if (key != QLatin1String("sslmode") || !isSslMode(value) || !url.sslMode.isEmpty())
                return std::nullopt;
            url.sslMode = value;
        }
        return url;
    }
    if (text.contains(QLatin1Char('/')) && !text.contains(QLatin1String("://"))) {
        url.engine = Engine::SQLite;
        url.path = text;
        return url;
    }
    return std::nullopt;
}

bool DbUrl::isSslMode(const QString& mode)
{
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

QString DbUrl::displayText() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + path;
    QString text = QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    if (!sslMode.isEmpty())
        text += QStringLiteral("?sslmode=") + sslMode;
    return text;
}

} // namespace korvo::db
