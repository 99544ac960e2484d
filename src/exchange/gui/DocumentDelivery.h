#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace korvo::exchange {

// Hands a written document to the user: saved as a temporary file and opened with the desktop's
// handler for it (the user's word processor), to read, edit, save or print there. When nothing opens
// it, the user chooses where to save it instead.
class DocumentDelivery
{
public:
    using Opener = std::function<bool(const QUrl&)>;

    // Returns the file the document was written to ("" when it was not written).
    static QString deliver(const QByteArray& docx, const QString& prefix);

    // Replaces the desktop handler (tests); an empty opener restores it.
    static void setOpener(Opener opener);

    static inline const QString SaveTitle = QStringLiteral("保存Word文档");
    static inline const QString SaveFailedText = QStringLiteral("保存文档失败！");
};

} // namespace korvo::exchange
