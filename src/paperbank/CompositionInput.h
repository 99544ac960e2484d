#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cmath>

namespace korvo::paperbank {

// The four kinds of category a strategy gives score shares for, in the order of its percentage tables
// (zjsx_tx, zjsx_nd, zjsx_nlcc, zjsx_yqd) and of the course's parameter tables.
enum class ShareKind
{
    Type,       // question type (TX)
    Difficulty, // NANDU
    Ability,    // ability level, "知识类型" (ZHISHI)
    Degree,     // teaching-requirement degree, "级别" (ZHONGYAO)
};
inline constexpr std::array<ShareKind, 4> AllShareKinds = {ShareKind::Type, ShareKind::Difficulty,
                                                           ShareKind::Ability, ShareKind::Degree};
inline constexpr int kindIndex(ShareKind k)
{
    return static_cast<int>(k);
}

// The whole number nearest to x, halves to the even neighbour.
inline int nearest(double x)
{
    const double r = std::round(x);
    if (std::abs(x - std::trunc(x)) == 0.5)
        return static_cast<int>(2.0 * std::round(x / 2.0));
    return static_cast<int>(r);
}

// One question of the strategy's range as intelligent composition sees it. A question whose folder
// belongs to two chapters gives two entries.
struct PoolEntry
{
    int chapter = 0; // 0-based
    int folderId = 0;
    int stId = 0;
    int score = 0;                 // FENZHI, nearest whole number
    std::array<int, 4> category{}; // type, difficulty, ability level, degree (by ShareKind)
    int used = 0;                  // reuse mark: 2 after an intelligent composition, lowered by the next two
    int timeover = 0;
    int zjtimes = 0;
    bool haveMedia = false;
    QDateTime modifyTime;

    int type() const { return category[0]; }
    int categoryOf(ShareKind k) const { return category[kindIndex(k)]; }
};

// Everything a composition needs besides the random source: the paper total, the strategy's shares
// and chapter weights, and the pool in its order (chapters in order, each chapter's leaf folders in tree
// order, each folder's questions by number).
struct CompositionInput
{
    static constexpr int MaxQuestions = 100;

    int total = 100; // T
    // Percentages by kind; element j is category id j + 1.
    std::array<QVector<int>, 4> percentages;
    // The course's numbers of types, difficulties, ability levels and degrees.
    std::array<int, 4> categoryCounts{};
    // Names of the categories for messages (element j is id j + 1); may be empty.
    std::array<QStringList, 4> categoryNames;

    bool useChapterWeights = false;
    // Weight of each chapter in percent; without chapter weights one chapter of 100.
    QVector<int> chapterWeights{100};
    // Names of the chapters for messages; may be empty.
    QStringList chapterNames;

    QVector<PoolEntry> pool;

    int percentage(ShareKind k, int id) const
    {
        const QVector<int>& p = percentages[kindIndex(k)];
        return id >= 1 && id <= p.size() ? p[id - 1] : 0;
    }
    // Whether a question of these categories may enter the pool: every one of its four shares is set.
    bool admits(const std::array<int, 4>& category) const
    {
        for (ShareKind k : AllShareKinds)
            if (percentage(k, category[kindIndex(k)]) == 0)
                return false;
        return true;
    }
    int chapterCount() const { return int(chapterWeights.size()); }
    // The largest category id any share, count or pool entry of the kind uses (at least 4).
    int categoryLimit(ShareKind k) const
    {
        int limit = std::max({4, int(percentages[kindIndex(k)].size()), categoryCounts[kindIndex(k)]});
        for (const PoolEntry& e : pool)
            limit = std::max(limit, e.categoryOf(k));
        return limit;
    }
    QString categoryName(ShareKind k, int id) const;
    QString chapterName(int chapter) const;
};

} // namespace korvo::paperbank
