#include "paperbank/LayoutSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace korvo::paperbank {

namespace {

// A boolean as the file may hold it ("true"/"false" as this program writes, "1"/"0" as older
// writers do); anything else is no value.
std::optional<bool> boolValue(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

bool prepared(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

QString LayoutSettingsFile::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/') + FileName;
}

LayoutSettings LayoutSettingsFile::read() const
{
    LayoutSettings out;
    if (!QFileInfo(m_path).isFile())
        return out;
    const QSettings s(m_path, QSettings::IniFormat);
    if (const auto sheet = LayoutSettings::sheetFromText(s.value(PageKey).toString()))
        out.sheet = *sheet;
    out.sealLine = boolValue(s, SelectedKey).value_or(out.sealLine);
    const QString location = s.value(LocationKey).toString().trimmed();
    if (location.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
        out.sealLocation = SealLocation::Top;
    out.singleColumn = boolValue(s, SingleLanKey).value_or(out.singleColumn);
    out.scoreBox = boolValue(s, CheckedKey).value_or(out.scoreBox);
    out.frontOnly = boolValue(s, OnlyZhengKey).value_or(out.frontOnly);
    const QVariant content = s.value(BindingLineKey);
    if (content.isValid())
        out.sealContent = content.toString();
    out.organisation = s.value(OrganizationKey).toString();
    return out;
}

bool LayoutSettingsFile::writeLayout(const LayoutSettings& v)
{
    if (!prepared(m_path))
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(PageKey, LayoutSettings::sheetText(v.sheet));
    s.setValue(SelectedKey, boolText(v.sealLine));
    s.setValue(LocationKey,
               v.sealLocation == SealLocation::Top ? QStringLiteral("Top") : QStringLiteral("Left"));
    s.setValue(SingleLanKey, boolText(v.singleColumn));
    s.setValue(CheckedKey, boolText(v.scoreBox));
    s.setValue(OnlyZhengKey, boolText(v.frontOnly));
    s.setValue(OrganizationKey, v.organisation);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool LayoutSettingsFile::setBindingLineContent(const QString& text)
{
    if (!prepared(m_path))
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(BindingLineKey, text);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace korvo::paperbank
