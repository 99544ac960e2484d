/*
 * Reads and writes the binding-line text in an INI file through QSettings. By default the file
 * sits in the application's writable config folder under FileName.
 */
#include "paperbank/LayoutSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace korvo::paperbank {

QString LayoutSettingsFile::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/') + FileName;
}

QString LayoutSettingsFile::bindingLineContent() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(BindingLineKey, DefaultBindingLineContent).toString();
}

bool LayoutSettingsFile::setBindingLineContent(const QString& text)
{
    // Makes sure the folder exists before writing. sync writes at once, so status tells whether
    // the write worked.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(BindingLineKey, text);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace korvo::paperbank
