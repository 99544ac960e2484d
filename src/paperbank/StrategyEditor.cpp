/*
 * Holds the state of one strategy edit or creation and checks each step before the strategy is
 * stored. startNew() or startEdit() resets the session, and chooseRange() and
 * confirmKnowledgePoints() put knowledge points into the shared workspace. confirmChapters() and
 * confirmShares() accept weights and percentages, with confirmChapters() and sharesRefusal()
 * requiring sums of 100; save() hands the result to StrategyStore. The flags m_rangeChosen,
 * m_knowledgeSet, m_weightsSet and m_attributesSet record which parts were redone in this session.
 * confirmationRefusal() checks them in a fixed order, and save() writes only those parts when
 * editing.
 */
#include "paperbank/StrategyEditor.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "questionbank/CourseParameterNames.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace korvo::paperbank {

namespace {

using Kind = questionbank::CourseParameterNames::Kind;
// Indexed by kindIndex() in shares() and statistics() and by position in the category counts, so
// its order must follow that index.
constexpr Kind NameKinds[] = {Kind::QuestionType, Kind::Difficulty, Kind::KnowledgeType, Kind::Level};
// Range folders may reach at most three levels below the chosen folder.
constexpr int MaxRangeDepth = 3;

// A folder without children has depth 0. Range → chapter → section → point gives 3, which
// rangeRefusal() accepts; one level more gives 4 and TooDeepText.
int depthBelow(const db::CatalogueNode& node)
{
    int deepest = 0;
    for (const db::CatalogueNode& c : node.children)
        deepest = std::max(deepest, 1 + depthBelow(c));
    return deepest;
}

// Pre-order: each node before its children. The starting node gets parent 0, so it becomes a
// top-level knowledge point whatever its parent in the bank.
void collect(const db::CatalogueNode& node, bool root, QVector<KnowledgePoint>& out)
{
    out << KnowledgePoint{node.rec.MuluId, node.rec.Name, node.rec.HasChild, root ? 0 : node.rec.ParentId};
    for (const db::CatalogueNode& c : node.children)
        collect(c, false, out);
}

// Depth-first search; the pointer stays valid only while nodes is not changed.
const db::CatalogueNode* find(const db::CatalogueNodes& nodes, int id)
{
    for (const db::CatalogueNode& n : nodes) {
        if (n.rec.MuluId == id)
            return &n;
        if (const db::CatalogueNode* below = find(n.children, id))
            return below;
    }
    return nullptr;
}

// Only nodes without children are collected, in tree order.
void leaves(const db::CatalogueNode& node, QList<int>& out)
{
    if (node.children.empty())
        out << node.rec.MuluId;
    for (const db::CatalogueNode& c : node.children)
        leaves(c, out);
}

} // namespace

StrategyEditor::StrategyEditor(db::Database& db, int courseId, StrategyWorkspace& workspace,
                               const questionbank::CourseParameterNames& names)
    : m_db(db), m_courseId(courseId), m_workspace(workspace), m_names(names)
{
}

void StrategyEditor::startNew(int paperFolderId, const QString& name)
{
    m_new = true;
    m_record = StrategyRecord{};
    m_record.courseId = m_courseId;
    m_record.paperFolderId = paperFolderId;
    m_record.name = name;
    // Category counts come from the course's current names, not from any earlier strategy.
    for (int k = 0; k < 4; ++k)
        m_record.categoryCounts[k] = m_names.rowCount(NameKinds[k]);
    m_rangeChosen = m_knowledgeSet = m_weightsSet = m_attributesSet = false;
    m_chapters.clear();
    m_shares.reset();
    m_workspace.setKnowledgePoints({});
}

bool StrategyEditor::startEdit(int strategyId, const QString& name)
{
    StrategyStore store(m_db, m_courseId);
    const std::optional<StrategyRecord> record = store.read(strategyId);
    // A missing strategy or a stored name that differs from name refuses the edit and leaves the
    // session as it was.
    if (!record || record->name != name)
        return false;
    m_new = false;
    m_record = *record;
    // The course may have gained or lost categories since the strategy was stored.
    for (int k = 0; k < 4; ++k)
        m_record.categoryCounts[k] = m_names.rowCount(NameKinds[k]);
    m_rangeChosen = m_knowledgeSet = m_weightsSet = m_attributesSet = false;
    m_chapters = store.chapters(strategyId);
    m_shares.reset();
    m_workspace.setKnowledgePoints(store.knowledgePoints(strategyId));
    return true;
}

QString StrategyEditor::rangeRefusal(const db::CatalogueNode& folder)
{
    return depthBelow(folder) > MaxRangeDepth ? TooDeepText : QString();
}

void StrategyEditor::chooseRange(const db::CatalogueNode& folder)
{
    m_record.rangeFolderId = folder.rec.MuluId;
    m_record.rangeName = folder.rec.Name;
    QVector<KnowledgePoint> rows;
    collect(folder, true, rows);
    m_workspace.setKnowledgePoints(rows);
    m_rangeChosen = true;
    // A new range invalidates the chosen knowledge points and chapter weights; the confirmed
    // shares stay.
    m_knowledgeSet = false;
    m_weightsSet = false;
    m_chapters.clear();
}

db::CatalogueNodes StrategyEditor::knowledgeTree()
{
    return m_workspace.knowledgeTree();
}

QString StrategyEditor::removalRefusal(const db::CatalogueNodes& tree, const QList<int>& selected)
{
    for (int id : selected) {
        const db::CatalogueNode* node = find(tree, id);
        if (!node)
            continue;
        // A selection that holds both a node and one of its descendants is refused; selected ids
        // not in the tree are skipped.
        for (int other : selected)
            if (other != id && find(node->children, other))
                return ParentAndChildText;
    }
    return {};
}

void StrategyEditor::remove(db::CatalogueNodes& tree, const QList<int>& selected)
{
    const QSet<int> gone(selected.begin(), selected.end());
    for (auto it = tree.begin(); it != tree.end();) {
        // Erasing a node drops its whole subtree; kept nodes are searched recursively.
        if (gone.contains(it->rec.MuluId)) {
            it = tree.erase(it);
            continue;
        }
        remove(it->children, selected);
        ++it;
    }
}

void StrategyEditor::confirmKnowledgePoints(const db::CatalogueNodes& tree)
{
    QVector<KnowledgePoint> rows;
    // Each remaining top-level node is collected as a root, so its parent is stored as 0.
    for (const db::CatalogueNode& root : tree)
        collect(root, true, rows);
    m_workspace.setKnowledgePoints(rows);
    m_knowledgeSet = true;
    // The chapters were the range's sub-folders before: they are weighted again when wanted.
    m_record.useChapterWeights = false;
    m_weightsSet = false;
}

void StrategyEditor::setWeightsInUse(bool inUse)
{
    m_record.useChapterWeights = inUse;
    // Switching weights off clears the confirmation, so switching them on again needs
    // confirmChapters().
    if (!inUse)
        m_weightsSet = false;
}

int StrategyEditor::fillChapters()
{
    return m_workspace.fillChapters(m_record.rangeFolderId, m_chapters);
}

QString StrategyEditor::confirmChapters()
{
    const QVector<ChapterRow> rows = m_workspace.chapters();
    int sum = 0;
    for (const ChapterRow& r : rows)
        sum += r.weight;
    // The weights must sum to exactly 100: 40, 35 and 25 are accepted, while 40, 35 and 20 are
    // refused and the earlier chapters stay.
    if (sum != 100)
        return WeightsSumText;
    m_chapters.clear();
    for (const ChapterRow& r : rows)
        m_chapters << ChapterWeight{r.folderId, r.weight};
    m_record.chapterCount = int(m_chapters.size());
    m_weightsSet = true;
    return {};
}

std::array<QVector<ShareRow>, 4> StrategyEditor::shares()
{
    // Once confirmShares() has run, the confirmed lists are returned instead of reading the store
    // again.
    if (m_shares)
        return *m_shares;
    std::array<QVector<ShareRow>, 4> lists;
    StrategyStore store(m_db, m_courseId);
    for (ShareKind k : AllShareKinds) {
        const int i = kindIndex(k);
        if (!m_new) {
            lists[i] = store.shares(m_record.id, k);
            continue;
        }
        // For a new strategy, category id n takes the stored default at position n-1, or 0. With
        // five difficulty names and defaults 20, 50, 30, the fourth and fifth get 0.
        const QVector<int> defaults = store.defaults(k);
        for (int id = 1; id <= m_names.rowCount(NameKinds[i]); ++id)
            lists[i] << ShareRow{id, m_names.name(NameKinds[i], id),
                                 id <= defaults.size() ? defaults[id - 1] : 0};
    }
    return lists;
}

QString StrategyEditor::sharesRefusal(const std::array<QVector<ShareRow>, 4>& lists)
{
    static const char* const texts[] = {"题型比例之和必须为100！", "难度比例之和必须为100！",
                                        "知识比例之和必须为100！", "重要程度比例之和必须为100！"};
    // The first kind whose percentages do not sum to 100 decides the message, in the order type,
    // difficulty, knowledge, importance.
    for (int k = 0; k < 4; ++k) {
        int sum = 0;
        for (const ShareRow& r : lists[k])
            sum += r.percent;
        if (sum != 100)
            return QString::fromUtf8(texts[k]);
    }
    return {};
}

void StrategyEditor::confirmShares(const std::array<QVector<ShareRow>, 4>& lists)
{
    m_shares = lists;
    m_attributesSet = true;
}

void StrategyEditor::storeDefaults(const std::array<QVector<ShareRow>, 4>& lists)
{
    StrategyStore(m_db, m_courseId).storeDefaults(lists);
}

QVector<StrategyEditor::CategoryStatistics> StrategyEditor::statistics(ShareKind kind)
{
    const int k = kindIndex(kind);
    QVector<CategoryStatistics> rows;
    for (int id = 1; id <= m_names.rowCount(NameKinds[k]); ++id)
        rows << CategoryStatistics{id, m_names.name(NameKinds[k], id), 0, 0};
    const db::CatalogueNodes tree = m_workspace.knowledgeTree();
    // Only questions in leaf folders below the range folder are counted; if the range is not in
    // the workspace tree, nothing is counted.
    const db::CatalogueNode* range = find(tree, m_record.rangeFolderId);
    QList<int> folders;
    if (range)
        leaves(*range, folders);
    const QSet<int> leafSet(folders.begin(), folders.end());
    static const char* const columns[] = {"TX", "NANDU", "ZHISHI", "ZHONGYAO"};
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT MULU_ID, %1, FENZHI FROM ").arg(QLatin1String(columns[k])) +
                  db::courseTable(db::CourseTable::Stid, m_courseId) +
                  QStringLiteral(" WHERE MULU_ID IN (SELECT MULU_ID FROM ") + StrategyWorkspace::FolderTable +
                  QLatin1Char(')'));
    while (q.next()) {
        if (!leafSet.contains(q.value(0).toInt()))
            continue;
        const int id = q.value(1).toInt();
        // Category ids outside 1 to the number of names are skipped; each row counts its questions
        // and adds up their scores.
        if (id < 1 || id > rows.size())
            continue;
        ++rows[id - 1].count;
        rows[id - 1].score += q.value(2).toDouble();
    }
    return rows;
}

QString StrategyEditor::confirmationRefusal() const
{
    // The checks run in this order and the first that fails gives the message; an empty string
    // means the strategy can be saved.
    if (m_record.defaultPaperName.isEmpty())
        return QStringLiteral("请输入考试对象");
    if (m_rangeChosen && !m_knowledgeSet && weightsInUse())
        return QStringLiteral("改变考试范围后必须重设知识点！");
    if (m_new && !hasRange())
        return QStringLiteral("请输入试卷范围！");
    if (m_knowledgeSet && weightsInUse() && !m_weightsSet)
        return QStringLiteral("改变知识点后必须重设章权重！");
    if (m_new && !m_attributesSet)
        return QStringLiteral("请输入试卷属性！");
    return {};
}

int StrategyEditor::save()
{
    StrategySettings s;
    s.record = m_record;
    // When editing, knowledge points, chapters and shares go into s only if they were redone in
    // this session.
    if (m_new || m_rangeChosen || m_knowledgeSet)
        s.knowledgePoints = m_workspace.knowledgePoints();
    if (weightsInUse() && m_weightsSet)
        s.chapters = m_chapters;
    if (m_attributesSet)
        s.shares = *m_shares;
    StrategyStore store(m_db, m_courseId);
    if (m_new) {
        // After creation the session counts as editing, so a second save updates the new strategy.
        m_record.id = store.create(s);
        m_new = false;
        return m_record.id;
    }
    // A failed update returns 0 instead of an id.
    return store.update(s) ? m_record.id : 0;
}

} // namespace korvo::paperbank
