/*
 * Builds the input of a paper composition from a stored strategy. load reads the strategy and its
 * four percentage lists through StrategyStore, puts the strategy's folders into the workspace and
 * flattens the resulting tree depth first, then maps each chapter to the leaf folders below its
 * folder. One query then fetches the questions of every folder in the workspace's folder table,
 * grouped by folder. Each question of a chapter's leaves either joins the pool tagged with the
 * chapter's index, or goes to the faulty rows when a category or score column is null. The query
 * relies on setKnowledgePoints having filled the folder table first.
 */
#include "paperbank/StrategyPoolReader.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "paperbank/StrategyWorkspace.h"
#include "questionbank/CourseParameterNames.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvo::paperbank {

namespace {

using Kind = questionbank::CourseParameterNames::Kind;

// The tree in tree order (depth first), each node with its depth.
struct FlatNode
{
    const db::CatalogueNode* node;
    int depth;
};

// Pre-order walk: a node is appended before its children, so its descendants are exactly the
// entries that follow it at a greater depth, which leavesFrom relies on. The stored pointers point
// into the tree and are valid only while that tree lives.
void flatten(const db::CatalogueNodes& nodes, int depth, QVector<FlatNode>& out)
{
    for (const db::CatalogueNode& n : nodes) {
        out << FlatNode{&n, depth};
        flatten(n.children, depth + 1, out);
    }
}

// The leaf folders at and below the node at position at: the node itself when it has no children,
// else the childless nodes that follow it at a deeper level.
QVector<int> leavesFrom(const QVector<FlatNode>& flat, int at)
{
    if (flat[at].node->children.empty())
        return {flat[at].node->rec.MuluId};
    QVector<int> leaves;
    // The loop stops at the first entry that is not deeper, i.e. the next sibling or an ancestor's
    // sibling. Example: flat A(0), B(1), C(2), D(1), E(0); from A it yields C and D (B has a
    // child), and it stops at E.
    for (int i = at + 1; i < flat.size() && flat[i].depth > flat[at].depth; ++i)
        if (flat[i].node->children.empty())
            leaves << flat[i].node->rec.MuluId;
    return leaves;
}

// Returns the first match, or -1 when the folder is not among the strategy's folders; callers
// treat -1 as "no folders, no name".
int positionOf(const QVector<FlatNode>& flat, int folderId)
{
    for (int i = 0; i < flat.size(); ++i)
        if (flat[i].node->rec.MuluId == folderId)
            return i;
    return -1;
}

// A null value gives an invalid QDateTime. A value the driver cannot convert is parsed as ISO text
// with milliseconds, and stays invalid if that fails too.
QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDateTime t = v.toDateTime();
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t;
}

// The faulty flag travels with the entry so a faulty question can be reported instead of joining
// the pool.
struct Row
{
    int stId;
    bool faulty;
    PoolEntry entry;
};

} // namespace

StrategyPoolReader::StrategyPoolReader(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

QString StrategyPoolReader::faultyRowText(int folderId, int stId)
{
    return QStringLiteral("%1  %2  试题--有问题").arg(folderId).arg(stId);
}

std::optional<StrategyPoolReader::Loaded>
StrategyPoolReader::load(int strategyId, int total, StrategyWorkspace& workspace,
                         const questionbank::CourseParameterNames& names)
{
    // The read is limited to this course, so a strategy of another course also counts as gone.
    StrategyStore store(m_db, m_courseId);
    const std::optional<StrategyRecord> strategy = store.read(strategyId);
    if (!strategy)
        return std::nullopt;

    Loaded out;
    out.strategy = *strategy;
    CompositionInput& in = out.input;
    in.total = total;
    // Indexed by kindIndex, so its order must follow the ShareKind order that kindIndex gives.
    static constexpr Kind kinds[] = {Kind::QuestionType, Kind::Difficulty, Kind::KnowledgeType, Kind::Level};
    for (ShareKind k : AllShareKinds) {
        const int i = kindIndex(k);
        in.categoryCounts[i] = names.rowCount(kinds[i]);
        // categoryNames[i][j] is the name of category id j + 1, for every id up to IdsPerKind,
        // whatever rowCount says.
        for (int id = 1; id <= questionbank::CourseParameterNames::IdsPerKind; ++id)
            in.categoryNames[i] << names.name(kinds[i], id);
        // Row j of the list is the share of category id j.
        for (const ShareRow& row : store.shares(strategyId, k))
            in.percentages[i] << row.percent;
    }

    workspace.setKnowledgePoints(store.knowledgePoints(strategyId));
    const db::CatalogueNodes tree = workspace.knowledgeTree();
    QVector<FlatNode> flat;
    flatten(tree, 0, flat);

    in.useChapterWeights = strategy->useChapterWeights;
    in.chapterWeights.clear();
    in.chapterNames.clear();
    if (strategy->useChapterWeights) {
        const QVector<ChapterWeight> weights = store.chapters(strategyId);
        int previous = -1;
        // The loop runs chapterCount times, not over the stored rows; a chapter without a row gets
        // a default ChapterWeight. Example: folders 10, 99 (removed), 12 give chapter 1 an empty
        // name and the leaves of 10 again. If the first chapter's folder is missing, previous
        // stays -1 and that chapter gets no folders.
        for (int c = 0; c < strategy->chapterCount; ++c) {
            const ChapterWeight w = c < weights.size() ? weights[c] : ChapterWeight{};
            // A chapter whose folder is no longer among the strategy's folders takes the previous
            // chapter's folders.
            const int at = positionOf(flat, w.folderId);
            if (at >= 0)
                previous = at;
            in.chapterWeights << w.weight;
            in.chapterNames << (at >= 0 ? flat[at].node->rec.Name : QString());
            out.chapterFolders << (previous >= 0 ? leavesFrom(flat, previous) : QVector<int>{});
        }
    } else {
        // Without chapter weights there is one chapter at 100 covering the range's leaves; its
        // name falls back to the stored range name when the range folder is not in the tree.
        const int at = positionOf(flat, strategy->rangeFolderId);
        in.chapterWeights << 100;
        in.chapterNames << (at >= 0 ? flat[at].node->rec.Name : strategy->rangeName);
        out.chapterFolders << (at >= 0 ? leavesFrom(flat, at) : QVector<int>{});
    }

    // The questions of every folder of the strategy, in one statement.
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // Ordered by folder, then question, so each folder's vector in byFolder keeps question-number
    // order.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT ST_ID, MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, USED, ZJTIMES, TIMEOVER, "
                       "MODIFYTIME, HAVEMEDIA FROM ") +
        stid + QStringLiteral(" WHERE MULU_ID IN (SELECT MULU_ID FROM ") + StrategyWorkspace::FolderTable +
        QStringLiteral(") ORDER BY MULU_ID, ST_ID"));
    QHash<int, QVector<Row>> byFolder;
    while (q.next()) {
        Row r;
        r.stId = q.value(0).toInt();
        r.faulty = false;
        // Columns 2 to 6 (TX, NANDU, ZHISHI, ZHONGYAO, FENZHI) must all be present; any null marks
        // the row faulty.
        for (int c = 2; c <= 6; ++c)
            r.faulty = r.faulty || q.value(c).isNull();
        PoolEntry& e = r.entry;
        e.stId = r.stId;
        e.folderId = q.value(1).toInt();
        e.category = {q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt()};
        e.score = nearest(q.value(6).toDouble());
        e.used = q.value(7).toInt();
        e.zjtimes = q.value(8).toInt();
        e.timeover = q.value(9).toInt();
        e.modifyTime = toDateTime(q.value(10));
        e.haveMedia = q.value(11).toBool();
        byFolder[e.folderId] << r;
    }

    // A folder can be a leaf of several chapters through the previous-chapter fallback. The set
    // keeps each faulty question to one line, reported with the folder where it was first met.
    QSet<int> reported;
    for (int c = 0; c < out.chapterFolders.size(); ++c) {
        for (int folder : out.chapterFolders[c]) {
            for (const Row& r : byFolder.value(folder)) {
                if (r.faulty) {
                    if (!reported.contains(r.stId))
                        out.faultyRows << faultyRowText(folder, r.stId);
                    reported.insert(r.stId);
                    continue;
                }
                // Questions rejected by admits are dropped without a report, unlike faulty ones.
                if (!in.admits(r.entry.category))
                    continue;
                // The copy keeps the row in byFolder untouched, so a question reached through two
                // chapters enters the pool once for each, with different chapter numbers.
                PoolEntry e = r.entry;
                e.chapter = c;
                in.pool << e;
            }
        }
    }
    return out;
}

} // namespace korvo::paperbank
