#pragma once

#include "paperbank/CompositionInput.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>

class QSqlQuery;

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// A composition strategy (one row of ZJFADB).
struct StrategyRecord
{
    int id = 0;                          // FA_ID, the strategy number
    int courseId = 0;                    // COURSE_ID
    int paperFolderId = 0;               // SJK_ID, the paper folder it belongs to
    QString name;                        // famc
    QString defaultPaperName;            // cjdx
    int paperTypeId = 0;                 // SJSHORTCUTLEI_ID
    int rangeFolderId = 0;               // DBID, the question-bank folder of the exam range
    QString rangeName;                   // sjfwmc
    int chapterCount = 0;                // znumber
    bool useChapterWeights = false;      // usezqz
    std::array<int, 4> categoryCounts{}; // txcount, ndcount, Nlcccount, Yqdcount

    static constexpr int MaxNameLength = 32;
    static constexpr int MaxPaperNameLength = 50;
};

// A question-bank folder of a strategy's range (zjfazsd; the range folder itself has parent 0).
struct KnowledgePoint
{
    int muluId = 0;
    QString name;
    bool child = false;
    int parentId = 0;
    bool operator==(const KnowledgePoint&) const = default;
};

// A chapter weight (zjfazqz): a direct sub-folder of the range and its weight in percent.
struct ChapterWeight
{
    int folderId = 0;
    int weight = 0;
    bool operator==(const ChapterWeight&) const = default;
};

// One row of a percentage list (zjsx_tx, zjsx_nd, zjsx_nlcc, zjsx_yqd).
struct ShareRow
{
    int index = 0; // category id
    QString name;
    int percent = 0;
    bool operator==(const ShareRow&) const = default;
};

// Everything the settings of a strategy edit, written in one transaction when they are confirmed.
struct StrategySettings
{
    StrategyRecord record;
    std::optional<QVector<KnowledgePoint>> knowledgePoints; // set: replace the strategy's rows
    std::optional<QVector<ChapterWeight>> chapters;
    std::optional<std::array<QVector<ShareRow>, 4>> shares;
};

// The composition strategies of a course and their lists, and the course's default percentages
// (DEFAULT<course>). Every write runs in one transaction.
class StrategyStore
{
public:
    StrategyStore(db::Database& db, int courseId);

    // The strategies of a paper folder, by number.
    QVector<StrategyRecord> list(int paperFolderId);
    std::optional<StrategyRecord> read(int strategyId);
    // Whether another strategy of the folder has the name.
    bool nameTaken(int paperFolderId, const QString& name, int exceptId = 0);

    // Stores a new strategy with its lists; returns its number.
    int create(const StrategySettings& settings);
    // Stores the strategy's row and the lists that are set; false when the strategy is gone.
    bool update(const StrategySettings& settings);
    // Deletes the strategy with its folder, chapter and percentage rows; false when it is gone.
    bool remove(int strategyId);

    QVector<KnowledgePoint> knowledgePoints(int strategyId);
    QVector<ChapterWeight> chapters(int strategyId);
    // The percentage list of a kind, in category order.
    QVector<ShareRow> shares(int strategyId, ShareKind kind);

    // The course's default percentages of a kind, by category id (element j is id j + 1).
    QVector<int> defaults(ShareKind kind);
    // Replaces the course's default percentages by the four lists.
    void storeDefaults(const std::array<QVector<ShareRow>, 4>& lists);

    // The table of a kind's percentage list.
    static QString shareTable(ShareKind kind);

private:
    StrategyRecord fromQuery(const QSqlQuery& q) const;
    void writeRow(const StrategyRecord& r);
    void writeLists(const StrategySettings& settings, int strategyId);

    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
