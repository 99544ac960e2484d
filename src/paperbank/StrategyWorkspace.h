#pragma once

#include "db/CatalogueNode.h"
#include "paperbank/StrategyStore.h"

#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// A chapter being weighted (a row of the connection's ZNAME table).
struct ChapterRow
{
    int id = 0;       // running number 1, 2, ...
    QString name;     // MC
    int weight = 0;   // QZ
    int folderId = 0; // DB_ID
    bool operator==(const ChapterRow&) const = default;
};

// The working tables of the strategy window, private to its connection: ZJFAMULU, the folders of the
// strategy being edited or used, and ZNAME, the chapters being weighted. Created empty on construction,
// dropped on destruction; one workspace at a time per connection.
class StrategyWorkspace
{
public:
    explicit StrategyWorkspace(db::Database& db);
    ~StrategyWorkspace();
    StrategyWorkspace(const StrategyWorkspace&) = delete;
    StrategyWorkspace& operator=(const StrategyWorkspace&) = delete;

    static inline const QString FolderTable = QStringLiteral("ZJFAMULU");
    static inline const QString ChapterTable = QStringLiteral("ZNAME");

    // Replaces the folder rows.
    void setKnowledgePoints(const QVector<KnowledgePoint>& rows);
    QVector<KnowledgePoint> knowledgePoints();
    // The folders as a tree: roots are the rows with parent 0, children by parent, by folder number.
    db::CatalogueNodes knowledgeTree();

    // Fills the chapter rows from the direct sub-folders of the range (by folder number), each with the
    // weight known for its folder or 0. Returns the number of chapters.
    int fillChapters(int rangeFolderId, const QVector<ChapterWeight>& known);
    QVector<ChapterRow> chapters();
    void setChapterWeight(int id, int weight);

    db::Database& database() { return m_db; }

private:
    db::Database& m_db;
};

} // namespace korvo::paperbank
