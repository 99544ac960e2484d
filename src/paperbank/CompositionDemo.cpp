#include "paperbank/CompositionDemo.h"

#include "db/CatalogueBuilder.h"
#include "db/CatalogueLoader.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "paperbank/PaperCatalogueStore.h"
#include "paperbank/PaperTypeStore.h"
#include "paperbank/StrategyComposer.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/StrategyWorkspace.h"
#include "questionbank/CourseParameterNames.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace korvo::paperbank::CompositionDemo {

namespace {

using Kind = questionbank::CourseParameterNames::Kind;
constexpr Kind NameKinds[] = {Kind::QuestionType, Kind::Difficulty, Kind::KnowledgeType, Kind::Level};

// The folders of a subtree in tree order, each with its parent.
void collect(const db::CatalogueNode& node, QVector<KnowledgePoint>& out, bool root)
{
    out << KnowledgePoint{node.rec.MuluId, node.rec.Name, !node.children.empty(),
                          root ? 0 : node.rec.ParentId};
    for (const db::CatalogueNode& c : node.children)
        collect(c, out, false);
}

// Percentages of the scores, adding up to 100 (largest remainders first, earlier ids on ties).
QVector<int> percentagesOf(const QVector<qint64>& scores)
{
    const qint64 sum = std::accumulate(scores.begin(), scores.end(), qint64(0));
    QVector<int> out(scores.size(), 0);
    if (sum == 0)
        return out;
    QVector<QPair<qint64, int>> remainders;
    int given = 0;
    for (int i = 0; i < scores.size(); ++i) {
        out[i] = int(scores[i] * 100 / sum);
        given += out[i];
        remainders << qMakePair(-(scores[i] * 100 % sum), i);
    }
    std::sort(remainders.begin(), remainders.end());
    for (int n = 0; given < 100 && n < remainders.size(); ++n, ++given)
        ++out[remainders[n].second];
    return out;
}

// Questions per type whose average scores add up to exactly total: first in proportion to the types'
// scores in the range, then the rest made up from the questions left (a bounded subset sum). Empty when
// no such choice exists.
QVector<int> countsReaching(const QVector<int>& average, const QVector<int>& available,
                            const QVector<qint64>& scores, int total)
{
    const qint64 sum = std::accumulate(scores.begin(), scores.end(), qint64(0));
    const int types = int(average.size());
    auto makeUp = [&](QVector<int> counts) -> QVector<int> {
        int rest = total;
        for (int t = 0; t < types; ++t)
            rest -= counts[t] * average[t];
        if (rest < 0)
            return {};
        // from[s]: the type whose question last reached s (-1 unreached), each question used once.
        QVector<int> from(rest + 1, -1), previous(rest + 1, -1);
        QVector<bool> reached(rest + 1, false);
        reached[0] = true;
        for (int t = 0; t < types; ++t) {
            if (average[t] <= 0)
                continue;
            for (int n = counts[t]; n < available[t]; ++n)
                for (int s = rest; s >= average[t]; --s)
                    if (!reached[s] && reached[s - average[t]]) {
                        reached[s] = true;
                        from[s] = t;
                        previous[s] = s - average[t];
                    }
        }
        if (!reached[rest])
            return {};
        for (int s = rest; s > 0; s = previous[s])
            ++counts[from[s]];
        return counts;
    };
    QVector<int> proportional(types, 0);
    for (int t = 0; t < types && sum > 0; ++t)
        if (average[t] > 0)
            proportional[t] = std::min<int>(available[t], int(total * scores[t] / sum / average[t]));
    QVector<int> counts = makeUp(proportional);
    return counts.isEmpty() ? makeUp(QVector<int>(types, 0)) : counts;
}

} // namespace

std::optional<Outcome> add(db::Database& db, int courseId)
{
    const auto names = questionbank::CourseParameterNames::load(db, courseId);
    const db::CatalogueNodes tree = db::CatalogueBuilder::fromRows(
        db::CatalogueLoader(db).rows(db::CatalogueKind::Question, courseId), 0);

    // Scores by folder and category, each rounded as composition rounds them.
    QHash<int, std::array<QHash<int, qint64>, 4>> scoreOf;
    QHash<int, QHash<int, int>> typeCountOf;
    QSqlQuery q = db.exec(QStringLiteral("SELECT MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI FROM ") +
                          db::courseTable(db::CourseTable::Stid, courseId));
    while (q.next()) {
        for (int k = 0; k < 4; ++k)
            scoreOf[q.value(0).toInt()][k][q.value(1 + k).toInt()] += nearest(q.value(5).toDouble());
        ++typeCountOf[q.value(0).toInt()][q.value(1).toInt()];
    }

    // The root catalogue whose questions are worth the most.
    const db::CatalogueNode* best = nullptr;
    std::array<QVector<qint64>, 4> bestScores;
    QVector<int> bestCounts;
    qint64 bestTotal = 0;
    for (const db::CatalogueNode& root : tree) {
        QVector<KnowledgePoint> folders;
        collect(root, folders, true);
        std::array<QVector<qint64>, 4> scores;
        for (int k = 0; k < 4; ++k) {
            scores[k] = QVector<qint64>(names.rowCount(NameKinds[k]), 0);
            for (const KnowledgePoint& f : folders)
                for (auto it = scoreOf[f.muluId][k].cbegin(); it != scoreOf[f.muluId][k].cend(); ++it)
                    if (it.key() >= 1 && it.key() <= scores[k].size())
                        scores[k][it.key() - 1] += it.value();
        }
        QVector<int> counts(scores[0].size(), 0);
        for (const KnowledgePoint& f : folders)
            for (auto it = typeCountOf[f.muluId].cbegin(); it != typeCountOf[f.muluId].cend(); ++it)
                if (it.key() >= 1 && it.key() <= counts.size())
                    counts[it.key() - 1] += it.value();
        const qint64 total = std::accumulate(scores[0].begin(), scores[0].end(), qint64(0));
        if (total > bestTotal) {
            best = &root;
            bestTotal = total;
            bestScores = scores;
            bestCounts = counts;
        }
    }
    if (!best || bestTotal < PaperTotal)
        return std::nullopt;

    // The type shares are whole multiples of the types' average scores, so that the planned counts
    // reach the paper total exactly and the search meets it without relaxing.
    QVector<int> average(bestCounts.size(), 0);
    for (int t = 0; t < average.size(); ++t)
        average[t] = bestCounts[t] == 0 ? 0 : nearest(double(bestScores[0][t]) / bestCounts[t]);
    // At most a third of each type's questions where that suffices, so that the user can compose
    // again at once without running into the reuse rule of the two previous compositions.
    QVector<int> typeCounts;
    for (int part : {3, 2, 1}) {
        QVector<int> share(bestCounts.size());
        for (int t = 0; t < share.size(); ++t)
            share[t] = bestCounts[t] / part;
        typeCounts = countsReaching(average, share, bestScores[0], PaperTotal);
        if (!typeCounts.isEmpty())
            break;
    }
    if (typeCounts.isEmpty())
        return std::nullopt;

    Outcome out;
    PaperCatalogueStore folders(db, courseId);
    out.paperFolderId = folders.newRoot(QStringLiteral("示例试卷")).rec.MuluId;

    StrategySettings s;
    s.record.paperFolderId = out.paperFolderId;
    s.record.name = QStringLiteral("示例组卷方案");
    s.record.defaultPaperName = QStringLiteral("示例试卷（智能组卷）");
    s.record.rangeFolderId = best->rec.MuluId;
    s.record.rangeName = best->rec.Name;
    for (int k = 0; k < 4; ++k)
        s.record.categoryCounts[k] = names.rowCount(NameKinds[k]);
    QVector<KnowledgePoint> range;
    collect(*best, range, true);
    s.knowledgePoints = range;
    std::array<QVector<ShareRow>, 4> lists;
    for (int k = 0; k < 4; ++k) {
        QVector<int> percent = percentagesOf(bestScores[k]);
        if (k == 0)
            for (int t = 0; t < percent.size(); ++t)
                percent[t] = typeCounts[t] * average[t] * 100 / PaperTotal;
        for (int i = 0; i < percent.size(); ++i)
            lists[k] << ShareRow{i + 1, names.name(NameKinds[k], i + 1), percent[i]};
    }
    s.shares = lists;
    StrategyStore store(db, courseId);
    out.strategyId = store.create(s);

    StrategyComposer::Request request;
    request.strategyId = out.strategyId;
    request.paperFolderId = out.paperFolderId;
    request.paperName = s.record.defaultPaperName;
    request.total = PaperTotal;
    request.seed = 1;
    const QVector<PaperType> types = PaperTypeStore(db).types();
    request.paperTypeId = types.isEmpty() ? 0 : types.first().id;
    StrategyWorkspace workspace(db);
    const auto report = StrategyComposer(db, courseId, names).run(request, workspace, [] { return false; });
    if (report.outcome == StrategyComposer::Report::Outcome::Saved) {
        out.paperId = report.paper.id;
        out.total = report.paper.total;
        out.questionCount = report.paper.questionCount;
    } else {
        out.message = report.message;
    }
    return out;
}

} // namespace korvo::paperbank::CompositionDemo
