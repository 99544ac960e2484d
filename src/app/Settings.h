#pragma once

#include "app/ServerSettings.h"

#include <QSettings>
#include <QString>

namespace korvo::app {

// The computer's connection settings in an INI file in the user's config folder. Each value keeps its
// key path and name (software/KorvoDb/Server, .../WebAppSvrIP/WebAppSvrIP, .../LocalIP/LocalIP, ...); the
// login and password are stored scrambled. The file is readable by its owner only after every write.
class Settings
{
public:
    // The file KorvoDb.ini in the application's config folder.
    Settings();
    explicit Settings(const QString& filePath);

    QString filePath() const { return m_path; }
    static QString defaultFilePath();

    // Whether the settings were written before (the key software/KorvoDb has values).
    bool exists() const;

    // The values written at the first start. dataDir holds the embedded database; localIP is the first
    // detected address or "0.0.0.0".
    static ServerSettings defaults(const QString& dataDir, const QString& localIP);
    static inline const QString DefaultLogin = QStringLiteral("ZELTKUSER");
    static inline const QString DefaultPassword = QStringLiteral("KVORBDQEM");
    static inline const QString DefaultServerAddress = QStringLiteral("127.0.0.1");
    static inline const QString NoAddress = QStringLiteral("0.0.0.0");

    // Every value; a value missing from the file takes its default. A scrambled value that cannot be
    // read gives an empty text.
    ServerSettings read(const ServerSettings& defaults) const;

    // Writers; each returns false when the file could not be written.
    bool writeAll(const ServerSettings& values);
    // ISDialUp, and RASEntryName when dialling is switched on.
    bool writeDialUp(bool on, const QString& entry = {});
    // WebAppSvrIP and AppSvrIP (both web), WatchAppSvrIP.
    bool writeServerAddresses(const QString& web, const QString& watch);
    bool writeAutoCheckIP(bool on);
    bool writeLocalIP(const QString& ip);
    // Server, IsNTLogin, UserID and PassWord (scrambled), RequireTLS.
    bool writeLogin(const QString& server, bool ntLogin, const QString& login, const QString& password,
                    bool requireTls);

    // The most one Word import may store (its documents and their web copies), in bytes. The value is
    // kept in megabytes; missing or not a positive number gives the default.
    qint64 importLimit() const;
    bool writeImportLimitMB(qint64 megabytes);
    static constexpr qint64 DefaultImportLimitMB = 512;

    // Key paths of the values.
    static inline const QString RootKey = QStringLiteral("software/KorvoDb");
    static inline const QString ServerKey = QStringLiteral("software/KorvoDb/Server");
    static inline const QString NtLoginKey = QStringLiteral("software/KorvoDb/IsNTLogin");
    static inline const QString UserIdKey = QStringLiteral("software/KorvoDb/UserID");
    static inline const QString PasswordKey = QStringLiteral("software/KorvoDb/PassWord");
    // Whether the connection to a network server must be encrypted (TLS); false when missing.
    static inline const QString RequireTlsKey = QStringLiteral("software/KorvoDb/RequireTLS");
    static inline const QString WebServerKey = QStringLiteral("software/KorvoDb/WebAppSvrIP/WebAppSvrIP");
    static inline const QString AppServerKey = QStringLiteral("software/KorvoDb/AppSvrIP/AppSvrIP");
    static inline const QString WatchServerKey =
        QStringLiteral("software/KorvoDb/WatchAppSvrIP/WatchAppSvrIP");
    static inline const QString AutoCheckIPKey = QStringLiteral("software/KorvoDb/LocalIP/ISAutoCheckIP");
    static inline const QString LocalIPKey = QStringLiteral("software/KorvoDb/LocalIP/LocalIP");
    static inline const QString DialUpKey = QStringLiteral("software/KorvoDb/DialUp/ISDialUp");
    static inline const QString DialUpEntryKey = QStringLiteral("software/KorvoDb/DialUp/RASEntryName");
    static inline const QString ImportLimitKey = QStringLiteral("software/KorvoDb/Import/MaxStoredMB");

private:
    void prepareFile();
    bool commit();

    QString m_path;
    mutable QSettings m_settings;
};

} // namespace korvo::app
