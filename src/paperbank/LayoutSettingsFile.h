#pragma once

#include "paperbank/LayoutSettings.h"

#include <QString>

namespace korvo::paperbank {

// The layout settings file "Tkpb.ini" in the user's config folder (beside KorvoDb.ini), read by the
// paper bank's seal-line content dialog, the layout settings window and the typesetting. Reading never
// fails: a missing, unreadable or damaged file, or a value that is not one of its key's values, gives
// that key's default. Writing keeps the keys it does not own; the file is created on the first save.
//
//   [PageSetup]  Page=8开|A3|16开|A4          [FZSetup] Selected=true|false, Location=Left|Top, Content=…
//   [LanSetup]   SingleLan=true|false         [KuangSetup] Checked=true|false
//   [Zhengfan]   OnlyZheng=true|false          [Title] Organization=…
class LayoutSettingsFile
{
public:
    LayoutSettingsFile() : LayoutSettingsFile(defaultFilePath()) {}
    explicit LayoutSettingsFile(const QString& filePath) : m_path(filePath) {}

    QString filePath() const { return m_path; }
    static QString defaultFilePath();

    LayoutSettings read() const;
    // Writes the page layout of the settings window: Page, Selected, Location, SingleLan, Checked,
    // OnlyZheng and the organisation name. False when the file could not be written.
    bool writeLayout(const LayoutSettings& settings);

    // [FZSetup] Content as the content dialog offers it (its own default when the file has none).
    QString bindingLineContent() const { return read().sealContentForDialog(); }
    // False when the file could not be written.
    bool setBindingLineContent(const QString& text);

    static inline const QString FileName = QStringLiteral("Tkpb.ini");
    static inline const QString PageKey = QStringLiteral("PageSetup/Page");
    static inline const QString SelectedKey = QStringLiteral("FZSetup/Selected");
    static inline const QString LocationKey = QStringLiteral("FZSetup/Location");
    static inline const QString BindingLineKey = QStringLiteral("FZSetup/Content");
    static inline const QString SingleLanKey = QStringLiteral("LanSetup/SingleLan");
    static inline const QString CheckedKey = QStringLiteral("KuangSetup/Checked");
    static inline const QString OnlyZhengKey = QStringLiteral("Zhengfan/OnlyZheng");
    static inline const QString OrganizationKey = QStringLiteral("Title/Organization");

private:
    QString m_path;
};

} // namespace korvo::paperbank
