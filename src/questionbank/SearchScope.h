#pragma once

#include "db/TMyRec.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// The catalogues a search goes through, in the order their results are listed: below every catalogue
// first its sub-catalogues (by id, each with its own subtree), then the catalogue itself, so results of
// sub-catalogues come before those of their parent. The start catalogue comes last.
class SearchScope
{
public:
    struct Catalogue
    {
        int muluId = 0;
        QString path; // "A:B:"
    };

    // From the rows of the course's question catalogue (any order) and the user's rights on them.
    // Sub-catalogues the user may not view are left out with everything below them, as the catalogue
    // tree does not show them; the start itself is searched when it exists. Damaged parent ids that
    // form a loop end the walk instead of running forever.
    static SearchScope build(const db::CatalogueRights& rows, int startId);

    // Reads the catalogue and the user's rights (two statements) and builds the scope. Throws DbError.
    static SearchScope load(db::Database& db, int courseId, int startId, int userAccount);

    const QVector<Catalogue>& catalogues() const { return m_catalogues; }
    bool isEmpty() const { return m_catalogues.isEmpty(); }
    // The path of a catalogue of the scope; empty for others.
    QString pathOf(int muluId) const { return m_paths.value(muluId); }

private:
    QVector<Catalogue> m_catalogues;
    QHash<int, QString> m_paths;
};

} // namespace korvo::questionbank
