/*
 * Parses the stored server text into a db::DbUrl. Text starting with sqlite: or containing a slash
 * names an SQLite file; anything else must parse as a host with an optional port for PostgreSQL.
 * splitHost is the shared host parser: url uses it to build the PostgreSQL address, and hostOf
 * uses it to show the host alone.
 */
#include "app/ConnectionTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace korvo::app {
namespace {

struct HostPort
{
    QString host;
    // Used whenever the text gives no port; 5432 is PostgreSQL's standard port.
    int port = 5432;
};

// "host", "host:port", "[v6]", "[v6]:port", or a bare IPv6 address (more than one ':').
std::optional<HostPort> splitHost(const QString& text)
{
    // Host names must start and end with a letter, digit or underscore, with dots and hyphens only
    // inside.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
    static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    HostPort hp;
    QString portText;
    // Examples: "[::1]:6000" gives host ::1 and port 6000; "dbhost:6000" gives dbhost and 6000;
    // "fe80::1", with several colons, is taken whole as an IPv6 host on port 5432.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        hp.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = rest.mid(1);
        }
        if (!v6.match(hp.host).hasMatch())
            return std::nullopt;
    } else if (text.count(QLatin1Char(':')) > 1) {
        hp.host = text;
        if (!v6.match(hp.host).hasMatch())
            return std::nullopt;
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        hp.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0)
            portText = text.mid(colon + 1);
        if (!hostName.match(hp.host).hasMatch())
            return std::nullopt;
    }
    if (hp.host.isEmpty())
        return std::nullopt;
    if (!portText.isNull()) {
        bool ok = false;
        hp.port = portText.toInt(&ok);
        // toInt accepts a leading plus sign, so that is refused separately; 0 and values above
        // 65535 are out of range.
        if (!ok || hp.port < 1 || hp.port > 65535 || portText.startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    return hp;
}

} // namespace

bool ConnectionTarget::isSqlite(const QString& server)
{
    const QString s = server.trimmed();
    return s.startsWith(QLatin1String("sqlite:")) || s.contains(QLatin1Char('/'));
}

QString ConnectionTarget::defaultServer(const QString& dataDir)
{
    QString dir = dataDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return QStringLiteral("sqlite:") + dir + SqliteFileName;
}

QString ConnectionTarget::hostOf(const QString& server)
{
    const QString s = server.trimmed();
    if (s.isEmpty() || isSqlite(s))
        return {};
    const auto hp = splitHost(s);
    // Text that splitHost cannot parse is returned trimmed but otherwise unchanged.
    return hp ? hp->host : s;
}

QString ConnectionTarget::osUserName()
{
    // The effective user's entry in the password database is preferred; USER is only a fallback.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

std::optional<db::DbUrl> ConnectionTarget::url(const QString& server, const QString& login,
                                               const QString& password, bool ntLogin, bool requireTls) const
{
    const QString s = server.trimmed();
    // A URL is neither a file path nor a host name.
    if (s.isEmpty() || s.contains(QLatin1String("://")))
        return std::nullopt;
    db::DbUrl url;
    if (isSqlite(s)) {
        url.engine = db::Engine::SQLite;
        // 7 is the length of the "sqlite:" prefix.
        url.path = s.startsWith(QLatin1String("sqlite:")) ? s.mid(7) : s;
        if (url.path.isEmpty())
            return std::nullopt;
        // An existing folder is completed with SqliteFileName, so "sqlite:/srv/data" opens
        // KORVODB_TRAIN_WEB.sqlite inside /srv/data.
        if (QFileInfo(url.path).isDir())
            url.path = QDir(url.path).filePath(SqliteFileName);
        return url;
    }
    const auto hp = splitHost(s);
    if (!hp)
        return std::nullopt;
    url.engine = db::Engine::PostgreSQL;
    url.host = hp->host;
    url.port = hp->port;
    url.database = m_database;
    if (requireTls)
        url.sslMode = db::DbUrl::RequireTls;
    // With ntLogin, the given login and password are dropped and the OS user name is sent instead.
    if (ntLogin) {
        url.osLogin = true;
        url.user = osUserName();
    } else {
        url.user = login;
        url.password = password;
    }
    return url;
}

} // namespace korvo::app
