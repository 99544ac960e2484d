/*
 * Expands masks by splitting each into a folder and a wildcard file-name pattern, then walks that
 * folder with one Collector shared by all masks. The pattern is replaced for each mask, while the
 * seen-set persists, so a file matched by two masks appears once, at its first place. Within a
 * folder, files come sorted by name ignoring case before its subfolders are searched depth first.
 */
#include "archive/FileListBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace korvo::archive {

namespace {

class Collector
{
public:
    explicit Collector(const QString& exclude) : m_exclude(exclude) {}

    void search(const QString& folder, bool recursive)
    {
        const QDir dir(folder);
        const auto filters = QDir::Files | QDir::Hidden | QDir::System;
        const auto sort = QDir::Name | QDir::IgnoreCase;
        // Only files are listed here; hidden and system files count, folders are handled below.
        for (const QFileInfo& info : dir.entryInfoList(filters, sort)) {
            if (m_matcher.match(info.fileName()).hasMatch())
                add(info.absoluteFilePath());
        }
        if (!recursive)
            return;
        for (const QFileInfo& sub :
             dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, sort)) {
            // Linked folders are skipped, which also keeps a link back to a parent from looping
            // forever.
            if (!sub.isSymLink())
                search(sub.absoluteFilePath(), true);
        }
    }

    void setPattern(const QString& pattern)
    {
        // The wildcard pattern is matched against the whole file name, not a part of it.
        m_matcher = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    }

    QStringList files() const { return m_files; }

private:
    void add(const QString& path)
    {
        // The exclusion is an exact string match against the absolute path, so the archive name
        // must reach here in that same form.
        if (path == m_exclude || m_seen.contains(path))
            return;
        m_seen.insert(path);
        m_files << path;
    }

    QString m_exclude;
    QRegularExpression m_matcher;
    QSet<QString> m_seen;
    QStringList m_files;
};

} // namespace

QStringList FileListBuilder::expand(const QStringList& masks, const QString& exclude)
{
    static const QRegularExpression recursiveSwitch(QStringLiteral("\\s+/s$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    Collector collector(exclude);
    for (const QString& entry : masks) {
        QString mask = entry.trimmed();
        // Example: "/data/x.bck /s" matches; dropping the last two characters and trimming leaves
        // "/data/x.bck".
        const bool recursive = recursiveSwitch.match(mask).hasMatch();
        if (recursive)
            mask = mask.left(mask.size() - 2).trimmed();
        if (mask.isEmpty())
            continue;
        const QFileInfo info(mask);
        // A relative mask is resolved against the current folder by absolutePath().
        collector.setPattern(info.fileName());
        collector.search(info.absolutePath(), recursive);
    }
    return collector.files();
}

} // namespace korvo::archive
