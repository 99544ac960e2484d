/*
 * Keeps two connection-local temporary tables for the strategy window: a folder table and a
 * chapter table. The constructor makes sure both exist and are empty, and the destructor drops
 * them. setKnowledgePoints replaces the folder rows as a whole; they are read back as a flat list,
 * or as a tree through CatalogueLoader. fillChapters builds the chapter rows from the folder rows
 * under one parent, numbering them 1, 2, ... and taking each weight from a given list, so folder
 * rows must be set first. chapters and setChapterWeight then read and edit those rows.
 */
#include "paperbank/StrategyWorkspace.h"

#include "db/CatalogueLoader.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QHash>
#include <QSqlQuery>

namespace korvo::paperbank {

StrategyWorkspace::StrategyWorkspace(db::Database& db) : m_db(db)
{
    // Folder numbers and names as the bank stores them (the bank's own numbers go past 32767, and its
    // names past 50 characters). A table left by an earlier window of this connection is emptied.
    auto create = [&](const QString& name, const QString& columns) {
        QString ddl = m_db.dialect().createTempTable(name, columns);
        // Adding IF NOT EXISTS lets a second workspace on the same connection reuse a table still
        // present, and the DELETE that follows then empties it.
        ddl.replace(QStringLiteral("CREATE TEMP TABLE "), QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS "));
        m_db.execDdl(ddl);
        m_db.exec(QStringLiteral("DELETE FROM ") + name);
    };
    create(FolderTable,
           QStringLiteral("MULU_ID INTEGER NOT NULL, MULU_NAME {TEXT} NOT NULL, CHILD {BIT} NOT NULL, "
                          "ID_PARENT INTEGER NOT NULL"));
    create(ChapterTable,
           QStringLiteral(
               "ID INTEGER NOT NULL, MC {TEXT} NOT NULL, QZ INTEGER NOT NULL, DB_ID INTEGER NOT NULL"));
}

StrategyWorkspace::~StrategyWorkspace()
{
    // Unqualified names find the connection's own tables first on both engines.
    try {
        // Any exception from the drops is swallowed below, because an exception must not leave a
        // destructor.
        if (m_db.isOpen()) {
            m_db.execDdl(QStringLiteral("DROP TABLE ") + FolderTable);
            m_db.execDdl(QStringLiteral("DROP TABLE ") + ChapterTable);
        }
    } catch (...) {
        // The tables go with the connection anyway.
    }
}

void StrategyWorkspace::setKnowledgePoints(const QVector<KnowledgePoint>& rows)
{
    // The delete and every insert run in one transaction, committed only after the last row is
    // written.
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM ") + FolderTable);
    for (const KnowledgePoint& k : rows)
        m_db.exec(QStringLiteral("INSERT INTO ") + FolderTable +
                      QStringLiteral(" (MULU_ID, MULU_NAME, CHILD, ID_PARENT) VALUES (?, ?, ?, ?)"),
                  {k.muluId, k.name, k.child, k.parentId});
    tx.commit();
}

QVector<KnowledgePoint> StrategyWorkspace::knowledgePoints()
{
    // The query has no ORDER BY, so the rows come back in whatever order the engine returns them.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT MULU_ID, MULU_NAME, CHILD, ID_PARENT FROM ") + FolderTable);
    QVector<KnowledgePoint> out;
    while (q.next())
        out << KnowledgePoint{q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(),
                              q.value(3).toInt()};
    return out;
}

db::CatalogueNodes StrategyWorkspace::knowledgeTree()
{
    return db::CatalogueLoader(m_db).loadSubtree(db::CatalogueKind::Strategy, 0, 0);
}

int StrategyWorkspace::fillChapters(int rangeFolderId, const QVector<ChapterWeight>& known)
{
    // Maps folder id to weight. With a folder id given twice, insert keeps the later weight;
    // folders that are not listed get 0 through value(folder, 0).
    QHash<int, int> weightOf;
    for (const ChapterWeight& c : known)
        weightOf.insert(c.folderId, c.weight);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MULU_ID, MULU_NAME FROM ") + FolderTable +
                                QStringLiteral(" WHERE ID_PARENT = ? ORDER BY MULU_ID"),
                            {rangeFolderId});
    QVector<ChapterRow> rows;
    while (q.next()) {
        const int folder = q.value(0).toInt();
        // Ids are positions in MULU_ID order: sub-folders 12, 7 and 30 of the range become
        // chapters 2, 1 and 3.
        rows << ChapterRow{int(rows.size()) + 1, q.value(1).toString(), weightOf.value(folder, 0), folder};
    }
    // The folder query is read to the end before the chapter table is rewritten. A range with no
    // sub-folders leaves the table empty and returns 0.
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM ") + ChapterTable);
    for (const ChapterRow& r : rows)
        m_db.exec(QStringLiteral("INSERT INTO ") + ChapterTable +
                      QStringLiteral(" (ID, MC, QZ, DB_ID) VALUES (?, ?, ?, ?)"),
                  {r.id, r.name, r.weight, r.folderId});
    tx.commit();
    return int(rows.size());
}

QVector<ChapterRow> StrategyWorkspace::chapters()
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ID, MC, QZ, DB_ID FROM ") + ChapterTable +
                            QStringLiteral(" ORDER BY ID"));
    QVector<ChapterRow> out;
    while (q.next())
        out << ChapterRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()};
    return out;
}

void StrategyWorkspace::setChapterWeight(int id, int weight)
{
    db::Transaction tx(m_db);
    // Rows are matched by running id; an id with no row changes nothing and reports nothing.
    m_db.exec(QStringLiteral("UPDATE ") + ChapterTable + QStringLiteral(" SET QZ = ? WHERE ID = ?"),
              {weight, id});
    tx.commit();
}

} // namespace korvo::paperbank
