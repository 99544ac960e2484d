#pragma once

#include <QString>

namespace korvo::paperbank {

// The layout settings file "Tkpb.ini" in the user's config folder (beside KorvoDb.ini). The paper bank
// keeps the binding-line text here; the layout settings and the typesetting read the same file.
class LayoutSettingsFile
{
public:
    LayoutSettingsFile() : LayoutSettingsFile(defaultFilePath()) {}
    explicit LayoutSettingsFile(const QString& filePath) : m_path(filePath) {}

    QString filePath() const { return m_path; }
    static QString defaultFilePath();

    // [FZSetup] Content: the text printed along the binding line.
    QString bindingLineContent() const;
    // False when the file could not be written.
    bool setBindingLineContent(const QString& text);

    static inline const QString FileName = QStringLiteral("Tkpb.ini");
    static inline const QString BindingLineKey = QStringLiteral("FZSetup/Content");
    // What the content dialog offers when the file has no text yet.
    static inline const QString DefaultBindingLineContent = QStringLiteral("班级_________  学号__________");

private:
    QString m_path;
};

} // namespace korvo::paperbank
