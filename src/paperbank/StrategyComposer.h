#pragma once

#include "paperbank/CompositionInput.h"
#include "paperbank/ExactComposer.h"
#include "paperbank/IntelligentComposer.h"
#include "paperbank/PaperStore.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace korvo::db {
class Database;
}
namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

class StrategyWorkspace;

// "开始组卷" and "精确组卷": loads a strategy, plans the paper, searches (the seeded search or the exact
// composer) and saves the paper with its links and reuse marks in one transaction.
class StrategyComposer
{
public:
    enum class Method
    {
        Search, // the randomised search with relaxing limits
        Exact,  // the integer programme, solved by CBC
    };

    struct Request
    {
        int strategyId = 0;
        int paperFolderId = 0;
        QString paperName;
        int paperTypeId = 0;
        int total = 100;
        Method method = Method::Search;
        std::optional<std::uint32_t> seed; // none: seeded from the clock
        double timeLimitSeconds = ExactComposer::DefaultTimeLimitSeconds;
    };

    struct Report
    {
        enum class Outcome
        {
            Saved,
            StrategyMissing, // the strategy was deleted meanwhile
            Refused,         // the strategy cannot be met; message says why
            ReuseRuleLifted, // the composer lifted the reuse rule; compose again
            SaveFailed,      // the paper could not be written
            Stopped,         // the caller stopped the search
        };
        Outcome outcome = Outcome::Refused;
        QString message; // what the composer is told (title "信息提示", or "错误！" with SaveFailed)
        QStringList details; // reasons, shares not met, questions that could not be read

        PaperRecord paper; // with Saved
        int total = 0;
        int questionCount = 0;
        qint64 deviation = 0; // D0
        std::optional<SearchResult> search;
        std::optional<ExactResult> exact;
    };

    StrategyComposer(db::Database& db, int courseId, const questionbank::CourseParameterNames& names);

    // askLift is asked when the range runs out because of the reuse rule ("是否解除该约束？"); true lifts
    // it in the bank. progress is called before each search attempt; false stops.
    Report run(const Request& request, StrategyWorkspace& workspace, const std::function<bool()>& askLift,
               const std::function<bool(int)>& progress = {});

    // The three steps of run(), for a window that searches on another thread: prepare() and complete()
    // use the connection, solve() works in memory only.
    struct Prepared
    {
        bool ready = false; // false: report says why not
        Report report;
        CompositionInput input;
        CompositionPlan plan;
    };
    struct Solution
    {
        std::optional<SearchResult> search;
        std::optional<ExactResult> exact;
    };
    Prepared prepare(const Request& request, StrategyWorkspace& workspace);
    static Solution solve(const Request& request, const Prepared& prepared,
                          const std::function<bool(int)>& progress = {});
    Report complete(const Request& request, const Prepared& prepared, const Solution& solution,
                    const std::function<bool()>& askLift);

    // Saves a choice as a new paper: the record, its links in the order of chosen and the reuse marks
    // (chosen questions USED 2 and ZJTIMES + 1, the others of the pool whose mark in memory is not 0
    // lowered by one), all in one transaction.
    static PaperStore::Result save(PaperStore& store, const PaperStore::NewPaper& paper,
                                   const CompositionInput& input, const QVector<int>& chosen,
                                   const QVector<int>& usedMarks);

    static inline const QString StrategyMissingText =
        QStringLiteral("找不到此组卷方案，此组卷方案可能已被删除！");
    static inline const QString DoneText = QStringLiteral("试卷组成完毕");
    static inline const QString SaveFailedText = QStringLiteral("写入自动生成的新试卷失败！");
    static inline const QString ExactRefusedText = QStringLiteral("组卷方案无法满足：");
    static inline const QString ExactNoPaperText =
        QStringLiteral("在限定的时间内没有找到符合组卷方案的试卷。");

    // What the exact composer says about its result ("已证明最优", or the best found and its gap).
    static QString exactSummary(const ExactResult& exact);

private:
    Report finish(const Request& request, const CompositionInput& input, const QVector<int>& chosen,
                  const QVector<int>& usedMarks, Report report);
    Report exhausted(const QVector<int>& heldBack, const CompositionInput& input,
                     const std::function<bool()>& askLift, Report report, const QString& withoutLift);

    db::Database& m_db;
    int m_courseId;
    const questionbank::CourseParameterNames& m_names;
};

} // namespace korvo::paperbank
