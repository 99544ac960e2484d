#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;

namespace korvo::exchange {

// Hands a written document to the user: saved as a temporary file and opened with the desktop's
// handler for it (the user's word processor), to read, edit, save or print there. When nothing opens
// it, the user chooses where to save it instead. Files are readable by their owner only; the
// temporary copies go when the window they were made for (or, without one, the program) goes.
class DocumentDelivery
{
public:
    using Opener = std::function<bool(const QUrl&)>;

    // Returns the file the document was written to ("" when it was not written).
    static QString deliver(const QByteArray& docx, const QString& prefix, QObject* window);

    // Replaces the desktop handler (tests); an empty opener restores it.
    static void setOpener(Opener opener);

    static inline const QString SaveTitle = QStringLiteral("保存Word文档");
};

} // namespace korvo::exchange
