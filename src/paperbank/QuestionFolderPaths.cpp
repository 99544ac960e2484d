/*
 * Builds a folder-id map from one catalogue read and turns a folder id into its chain of names
 * from the top down, each followed by ':'.
 */
#include "paperbank/QuestionFolderPaths.h"

#include "db/CatalogueLoader.h"

#include <QSet>
#include <QStringList>

namespace korvo::paperbank {

QuestionFolderPaths::QuestionFolderPaths(db::Database& db, int courseId)
{
    const QVector<db::TMyRec> rows = db::CatalogueLoader(db).rows(db::CatalogueKind::Question, courseId);
    m_folders.reserve(rows.size());
    for (const db::TMyRec& r : rows)
        m_folders.insert(r.MuluId, {r.ParentId, r.Name});
}

QString QuestionFolderPaths::path(int muluId) const
{
    QStringList names;
    QSet<int> seen; // damaged parent ids may form a loop
    // Walks up through parent ids until 0, an unknown id or a repeated id. With Math (5, parent 0)
    // and Algebra (9, parent 5), path(9) is "Math:Algebra:". An unknown parent ends the chain at
    // the highest known folder.
    for (int id = muluId; id != 0 && !seen.contains(id);) {
        const auto it = m_folders.constFind(id);
        if (it == m_folders.constEnd())
            break;
        seen.insert(id);
        names.prepend(it->name);
        id = it->parent;
    }
    QString path;
    for (const QString& n : names)
        path += n + QLatin1Char(':');
    return path;
}

} // namespace korvo::paperbank
