#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvo::exchange {

// Writes a document the user asked for to a file: only to a regular file (a folder, device or pipe of
// the name is refused and left as it is), readable by its owner only, complete or not at all.
class OutputFile
{
public:
    // Nothing when written; otherwise what went wrong.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);

    // The message when a document cannot be saved.
    static inline const QString FailedText = QStringLiteral("保存文档失败！");
};

} // namespace korvo::exchange
