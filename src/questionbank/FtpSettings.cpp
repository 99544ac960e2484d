/*
 * Reads and writes the FTP login in an INI settings file, using app::Settings::defaultFilePath()
 * when no file is given. read() falls back to defaults for missing keys and unscrambles the
 * password with app::Scrambler; write() scrambles it back and narrows the file's permissions.
 */
#include "questionbank/FtpSettings.h"

#include "app/Scrambler.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace korvo::questionbank {

namespace {

QString fileOrDefault(const QString& path)
{
    return path.isEmpty() ? app::Settings::defaultFilePath() : path;
}

} // namespace

FtpSettings FtpSettings::read(const QString& host, const QString& settingsFile)
{
    QSettings file(fileOrDefault(settingsFile), QSettings::IniFormat);
    FtpSettings s;
    s.host = host;
    s.user = file.value(UserKey, DefaultUser).toString();
    // Without the key, the password keeps DefaultPassword from the member initializer.
    if (file.contains(PasswordKey))
        s.password = app::Scrambler::unscramble(file.value(PasswordKey).toString());
    bool ok = false;
    const int port = file.value(PortKey, DefaultPort).toInt(&ok);
    // A port that is not a number or lies outside 1..65535 falls back to DefaultPort.
    s.port = ok && port > 0 && port < 65536 ? port : DefaultPort;
    s.folder = file.value(FolderKey, DefaultFolder).toString();
    return s;
}

bool FtpSettings::write(const QString& settingsFile) const
{
    const QString path = fileOrDefault(settingsFile);
    // The folder is created first so QSettings can write a file that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(UserKey, user);
        file.setValue(PasswordKey, app::Scrambler::scramble(password));
        file.setValue(PortKey, port);
        file.setValue(FolderKey, folder);
        file.sync();
        if (file.status() != QSettings::NoError)
            return false;
    }
    // The result is false when the file cannot be restricted to owner read and write.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace korvo::questionbank
