/*
 * Turns an archived name into a relative path, or into a path under a destination, refusing names
 * that could lead out of it. relative() turns backslashes into slashes, then keeps either the last
 * component or every checked component. target() joins the result onto the cleaned destination and
 * checks it again with isInside(), a string prefix test.
 */
#include "archive/RestorePath.h"

#include <QDir>
#include <QStringList>

namespace korvo::archive {

namespace {

bool isSafeComponent(const QString& part)
{
    // With keepFolders, "." parts are skipped before this check, so only ".." and empty names are
    // refused for the whole name.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    for (const QChar c : part) {
        // A colon would be a drive or an alternate data stream on the file systems archives come from.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

} // namespace

QString RestorePath::relative(const QString& storedName, bool keepFolders)
{
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!keepFolders) {
        // The file name is what follows the last folder or drive separator.
        const qsizetype cut =
            std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char(':')));
        const QString base = name.mid(cut + 1);
        return isSafeComponent(base) ? base : QString();
    }
    // Example: "C:/data/q.bck" loses "C:", and skipping empty parts drops the leading slash,
    // giving "data/q.bck".
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        name.remove(0, 2);
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // A single unsafe part such as ".." makes the whole name empty.
        if (!isSafeComponent(part))
            return {};
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

QString RestorePath::target(const QString& destination, const QString& storedName, bool keepFolders)
{
    const QString rel = relative(storedName, keepFolders);
    if (rel.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(QDir(destination).absolutePath());
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + rel);
    // Checked again after cleanPath(), so the joined path must still lie within the destination.
    return isInside(folder, path) ? path : QString();
}

bool RestorePath::isInside(const QString& folder, const QString& path)
{
    if (path == folder)
        return true;
    // The slash keeps "/dest2/x" from counting as inside "/dest".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace korvo::archive
