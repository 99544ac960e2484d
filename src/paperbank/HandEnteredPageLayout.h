#pragma once

#include "word/PageSetup.h"

#include <QByteArray>
#include <QString>

namespace korvo::paperbank {

class LayoutSettingsFile;

// The page a new hand-entered paper starts on: the sheet ([PageSetup] Page: "8开", "A3", "16开",
// "A4"), one or two text columns ([LanSetup] SingleLan) and the seal line ([FZSetup] Selected and
// Location) of the layout settings file. The sizes and margins are those of the typeset papers, so
// that a paper typed in by hand prints like a composed one; the large sheets with two columns lie
// landscape. A missing file, or a value it does not know, gives the defaults: "8开", two columns, a
// seal line on the left.
struct HandEnteredPageLayout
{
    QString sheet = DefaultSheet;
    bool singleColumn = false;
    bool sealLine = true;
    bool sealLineOnTop = false;

    static HandEnteredPageLayout read(const LayoutSettingsFile& file);

    word::PageSetup pageSetup() const;
    // An empty document with this page setup (DOCX).
    QByteArray blankDocument() const;

    static inline const QString DefaultSheet = QStringLiteral("8开");
    static inline const QString SheetKey = QStringLiteral("PageSetup/Page");
    static inline const QString SingleColumnKey = QStringLiteral("LanSetup/SingleLan");
    static inline const QString SealLineKey = QStringLiteral("FZSetup/Selected");
    static inline const QString SealLineLocationKey = QStringLiteral("FZSetup/Location");
};

} // namespace korvo::paperbank
