/*
 * Stores ServerSettings in an INI file through QSettings. Reads sync first, take each key's
 * default when it is absent, and unscramble the login and password. Each writer calls prepareFile
 * so the file exists with owner-only permissions before any value lands in it. It then sets its
 * keys and calls commit. commit syncs, reapplies owner-only permissions, and returns false when
 * either step fails.
 */
#include "app/Settings.h"

#include "app/ConnectionTarget.h"
#include "app/Scrambler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvo::app {
namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

Settings::Settings() : Settings(defaultFilePath()) {}

Settings::Settings(const QString& filePath) : m_path(filePath), m_settings(filePath, QSettings::IniFormat) {}

QString Settings::defaultFilePath()
{
    // AppConfigLocation depends on the application and organization names set on the Qt
    // application.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/KorvoDb.ini");
}

bool Settings::exists() const
{
    m_settings.sync();
    m_settings.beginGroup(RootKey);
    // Any key under RootKey counts, so a file holding only the import limit already reports true.
    const bool any = !m_settings.allKeys().isEmpty();
    m_settings.endGroup();
    return any;
}

ServerSettings Settings::defaults(const QString& dataDir, const QString& localIP)
{
    ServerSettings s;
    s.server = ConnectionTarget::defaultServer(dataDir);
    s.ntLogin = false;
    s.login = DefaultLogin;
    s.password = DefaultPassword;
    s.webServerIP = s.appServerIP = s.watchServerIP = DefaultServerAddress;
    s.autoCheckIP = true;
    s.localIP = localIP.isEmpty() ? NoAddress : localIP;
    s.dialUp = false;
    s.dialUpEntry.clear();
    return s;
}

ServerSettings Settings::read(const ServerSettings& d) const
{
    m_settings.sync();
    // Only presence is checked: a key stored with an empty value gives an empty text, not the
    // fallback.
    auto text = [this](const QString& key, const QString& fallback) {
        return m_settings.contains(key) ? m_settings.value(key).toString() : fallback;
    };
    auto flag = [this](const QString& key, bool fallback) {
        return m_settings.contains(key) ? m_settings.value(key).toBool() : fallback;
    };
    auto scrambled = [this](const QString& key, const QString& fallback) {
        return m_settings.contains(key) ? Scrambler::unscramble(m_settings.value(key).toString()) : fallback;
    };
    ServerSettings s;
    s.server = text(ServerKey, d.server);
    s.ntLogin = flag(NtLoginKey, d.ntLogin);
    s.login = scrambled(UserIdKey, d.login);
    s.password = scrambled(PasswordKey, d.password);
    s.requireTls = flag(RequireTlsKey, d.requireTls);
    s.webServerIP = text(WebServerKey, d.webServerIP);
    // The fallback is the web address just read, not d.appServerIP, keeping the two equal when
    // AppSvrIP is missing.
    s.appServerIP = text(AppServerKey, s.webServerIP);
    s.watchServerIP = text(WatchServerKey, d.watchServerIP);
    s.autoCheckIP = flag(AutoCheckIPKey, d.autoCheckIP);
    s.localIP = text(LocalIPKey, d.localIP);
    s.dialUp = flag(DialUpKey, d.dialUp);
    s.dialUpEntry = text(DialUpEntryKey, d.dialUpEntry);
    return s;
}

bool Settings::writeAll(const ServerSettings& v)
{
    prepareFile();
    m_settings.setValue(ServerKey, v.server);
    m_settings.setValue(NtLoginKey, v.ntLogin);
    m_settings.setValue(UserIdKey, Scrambler::scramble(v.login));
    m_settings.setValue(PasswordKey, Scrambler::scramble(v.password));
    m_settings.setValue(RequireTlsKey, v.requireTls);
    m_settings.setValue(WebServerKey, v.webServerIP);
    // v.appServerIP is ignored and the web address is stored in both keys.
    m_settings.setValue(AppServerKey, v.webServerIP);
    m_settings.setValue(WatchServerKey, v.watchServerIP);
    m_settings.setValue(AutoCheckIPKey, v.autoCheckIP);
    m_settings.setValue(LocalIPKey, v.localIP);
    m_settings.setValue(DialUpKey, v.dialUp);
    m_settings.setValue(DialUpEntryKey, v.dialUpEntry);
    return commit();
}

bool Settings::writeDialUp(bool on, const QString& entry)
{
    prepareFile();
    m_settings.setValue(DialUpKey, on);
    // Switching dialling off leaves RASEntryName as stored, so the entry is still there when
    // dialling is switched on again.
    if (on)
        m_settings.setValue(DialUpEntryKey, entry);
    return commit();
}

bool Settings::writeServerAddresses(const QString& web, const QString& watch)
{
    prepareFile();
    m_settings.setValue(WebServerKey, web);
    m_settings.setValue(AppServerKey, web);
    m_settings.setValue(WatchServerKey, watch);
    return commit();
}

bool Settings::writeAutoCheckIP(bool on)
{
    prepareFile();
    m_settings.setValue(AutoCheckIPKey, on);
    return commit();
}

bool Settings::writeLocalIP(const QString& ip)
{
    prepareFile();
    m_settings.setValue(LocalIPKey, ip);
    return commit();
}

bool Settings::writeLogin(const QString& server, bool ntLogin, const QString& login, const QString& password,
                          bool requireTls)
{
    prepareFile();
    m_settings.setValue(ServerKey, server);
    m_settings.setValue(NtLoginKey, ntLogin);
    // scramble draws a fresh clock key on each call, so saving the same login again stores
    // different digits.
    m_settings.setValue(UserIdKey, Scrambler::scramble(login));
    m_settings.setValue(PasswordKey, Scrambler::scramble(password));
    m_settings.setValue(RequireTlsKey, requireTls);
    return commit();
}

qint64 Settings::importLimit() const
{
    m_settings.sync();
    bool ok = false;
    // A missing or non-numeric value leaves ok false, and the default is used.
    const qint64 megabytes = m_settings.value(ImportLimitKey).toLongLong(&ok);
    // Beyond a terabyte the figure is a typing error, not a limit.
    const bool usable = ok && megabytes > 0 && megabytes <= (qint64(1) << 20);
    // Shifting by 20 turns megabytes into bytes, so the default 512 gives 536870912. The largest
    // accepted value, 2^20 MB, gives 2^40 bytes, well within qint64.
    return (usable ? megabytes : DefaultImportLimitMB) << 20;
}

bool Settings::writeImportLimitMB(qint64 megabytes)
{
    prepareFile();
    // No range check is made here; importLimit ignores an out-of-range value when reading.
    m_settings.setValue(ImportLimitKey, megabytes);
    return commit();
}

// Creates the file empty and private before anything is written to it: the settings are then saved
// through a temporary file that takes over the permissions of the existing one, so the login is never
// readable by others, not even for a moment.
void Settings::prepareFile()
{
    // An existing file is left as it is; commit narrows its permissions after the write.
    if (QFileInfo::exists(m_path))
        return;
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    QFile file(m_path);
    // Opening for writing creates the empty file. If the open fails, nothing is reported here, but
    // commit's sync or permission step then returns false.
    if (file.open(QIODevice::WriteOnly))
        file.setPermissions(OwnerOnly);
}

bool Settings::commit()
{
    m_settings.sync();
    // status after sync is how QSettings reports a file that could not be written.
    const bool written = m_settings.status() == QSettings::NoError;
    // Applied after every write, so a file that already existed with wider permissions becomes
    // owner-only too.
    const bool privateFile = QFile::setPermissions(m_path, OwnerOnly);
    return written && privateFile;
}

} // namespace korvo::app
