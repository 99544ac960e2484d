#pragma once

#include "layout/LayoutSettings.h"
#include "paperbank/LayoutSettingsFile.h"

#include <QString>

namespace korvo::layout {

// The layout settings file "Tkpb.ini" (INI sections and keys as below). Reading never fails: a missing,
// unreadable or damaged file, or a value that is not one of its key's values, gives that key's default.
// Writing keeps the keys it does not own; the file is created on the first save.
//
//   [PageSetup]  Page=8开|A3|16开|A4          [FZSetup] Selected=true|false, Location=Left|Top, Content=…
//   [LanSetup]   SingleLan=true|false         [KuangSetup] Checked=true|false
//   [Zhengfan]   OnlyZheng=true|false          [Title] Organization=…
class LayoutSettingsStore
{
public:
    LayoutSettingsStore() : LayoutSettingsStore(defaultFilePath()) {}
    explicit LayoutSettingsStore(const QString& filePath) : m_path(filePath) {}

    QString filePath() const { return m_path; }
    // The paper bank's file in the user's config folder (its seal-line content dialog writes the same).
    static QString defaultFilePath();

    LayoutSettings read() const;
    // Writes the page layout of the settings window: Page, Selected, Location, SingleLan, Checked,
    // OnlyZheng and the organisation name. False when the file could not be written.
    bool writeLayout(const LayoutSettings& settings);
    // [FZSetup] Content. False when the file could not be written.
    bool writeSealContent(const QString& text);

    static inline const QString FileName = paperbank::LayoutSettingsFile::FileName;
    static inline const QString PageKey = QStringLiteral("PageSetup/Page");
    static inline const QString SelectedKey = QStringLiteral("FZSetup/Selected");
    static inline const QString LocationKey = QStringLiteral("FZSetup/Location");
    static inline const QString ContentKey = paperbank::LayoutSettingsFile::BindingLineKey;
    static inline const QString SingleLanKey = QStringLiteral("LanSetup/SingleLan");
    static inline const QString CheckedKey = QStringLiteral("KuangSetup/Checked");
    static inline const QString OnlyZhengKey = QStringLiteral("Zhengfan/OnlyZheng");
    static inline const QString OrganizationKey = QStringLiteral("Title/Organization");

private:
    QString m_path;
};

} // namespace korvo::layout
