#pragma once

// Synthetic strategy pools for the composition benchmarks: a 100-point paper over five question types
// (scored 1, 2, 3, 5 and 10 points, a fifth of the 5- and 10-point ones a point lower or higher), five
// difficulties, four ability levels, three degrees and five weighted chapters, questions spread evenly.

#include "paperbank/CompositionInput.h"
#include "paperbank/CompositionRandom.h"

#include <algorithm>
#include <tuple>

namespace korvo::bench {

inline paperbank::CompositionInput syntheticPool(int size, std::uint32_t seed = 20240521)
{
    using paperbank::ShareKind;
    paperbank::CompositionInput in;
    in.total = 100;
    in.categoryCounts = {5, 5, 4, 3};
    in.percentages[0] = {20, 20, 20, 20, 20};
    in.percentages[1] = {10, 20, 40, 20, 10};
    in.percentages[2] = {40, 30, 20, 10};
    in.percentages[3] = {50, 30, 20};
    in.useChapterWeights = true;
    in.chapterWeights = {30, 25, 20, 15, 10};
    static const int scores[] = {1, 2, 3, 5, 10};
    paperbank::SeededRandom random(seed);
    in.pool.reserve(size);
    for (int i = 0; i < size; ++i) {
        paperbank::PoolEntry e;
        e.stId = i + 1;
        e.chapter = random.below(5);
        e.folderId = 1000 + e.chapter * 10 + random.below(10);
        const int type = 1 + random.below(5);
        int score = scores[type - 1];
        if (score >= 5 && random.below(5) == 0)
            score += random.below(2) == 0 ? -1 : 1;
        e.score = score;
        e.category = {type, 1 + random.below(5), 1 + random.below(4), 1 + random.below(3)};
        e.timeover = score;
        in.pool << e;
    }
    // The order the pool reader gives: chapter by chapter, folder by folder, questions by number.
    std::stable_sort(in.pool.begin(), in.pool.end(), [](const auto& a, const auto& b) {
        return std::tie(a.chapter, a.folderId, a.stId) < std::tie(b.chapter, b.folderId, b.stId);
    });
    return in;
}

} // namespace korvo::bench
