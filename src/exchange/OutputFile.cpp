/*
 * Saves bytes through QSaveFile, which replaces the target only on a successful commit, so a
 * failed write leaves any existing file untouched.
 */
#include "exchange/OutputFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace korvo::exchange {

std::optional<QString> OutputFile::write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // A path that does not exist yet passes; one that exists must be a regular file.
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace korvo::exchange
