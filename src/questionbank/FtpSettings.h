#pragma once

#include <QString>

namespace korvo::questionbank {

// The login of the media server's FTP service. It used to be built into the program; it is now a
// setting of the computer (in the connection settings file, the password scrambled like the database
// login) whose defaults are the former built-in values. The host is the web server address.
struct FtpSettings
{
    QString host;
    int port = DefaultPort;
    QString user = DefaultUser;
    QString password = DefaultPassword;
    QString folder = DefaultFolder;

    static constexpr int DefaultPort = 21;
    static inline const QString DefaultUser = QStringLiteral("ZELFTPUSER");
    static inline const QString DefaultPassword = QStringLiteral("HQXWBMRDAL");
    static inline const QString DefaultFolder = QStringLiteral("/ZELFTP");

    static inline const QString UserKey = QStringLiteral("software/KorvoDb/Ftp/User");
    static inline const QString PasswordKey = QStringLiteral("software/KorvoDb/Ftp/PassWord");
    static inline const QString PortKey = QStringLiteral("software/KorvoDb/Ftp/Port");
    static inline const QString FolderKey = QStringLiteral("software/KorvoDb/Ftp/Folder");

    // The values of the settings file (the program's connection settings file when empty), each missing
    // one taking its default; host is the web server address of the session.
    static FtpSettings read(const QString& host, const QString& settingsFile = {});
    // Writes user, password, port and folder; the file stays readable by its owner only.
    bool write(const QString& settingsFile = {}) const;
};

} // namespace korvo::questionbank
