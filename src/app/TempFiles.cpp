#include "app/TempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace korvo::app {

QString TempFiles::uniqueName(const QString& prefix, const QString& dir)
{
    QTemporaryFile probe(QDir(dir).filePath(prefix + QStringLiteral("XXXXXX")));
    probe.setAutoRemove(false);
    if (!probe.open())
        return {};
    const QString name = probe.fileName();
    probe.close();
    QFile::remove(name);
    return name;
}

QString TempFiles::withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    const QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString dir = path.left(path.size() - base.size());
    return dir + stem + suffix;
}

QString TempFiles::uniqueFile(const QString& prefix, const QString& suffix, const QString& dir)
{
    // The probe only makes the name without suffix unique: a file of the suffixed name may be left
    // over from an earlier run, and would then be overwritten or read by mistake.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = uniqueName(prefix, dir);
        if (name.isEmpty())
            return {};
        const QString file = withSuffix(name, suffix);
        if (!QFileInfo::exists(file))
            return file;
    }
    return {};
}

} // namespace korvo::app
