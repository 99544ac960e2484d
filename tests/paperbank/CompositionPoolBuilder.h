/*
 * Builds a CompositionInput in memory, with no database. The constructor fixes the total and the
 * number of categories of each share kind. shares and chapters are chainable setters. add turns a
 * Q into a PoolEntry and appends it only when input.admits accepts its category, so tests can
 * state the shares first and let add drop what they exclude.
 */
#pragma once

// In-memory strategy pools for the composition tests and benchmarks.

#include "paperbank/CompositionInput.h"

#include <QSet>

namespace korvo::test {

class PoolBuilder
{
public:
    // Each kind starts with one zero percentage per category, sized from categoryCounts.
    explicit PoolBuilder(int total, std::array<int, 4> categoryCounts = {4, 4, 4, 4})
    {
        input.total = total;
        input.categoryCounts = categoryCounts;
        for (paperbank::ShareKind k : paperbank::AllShareKinds)
            input.percentages[paperbank::kindIndex(k)] =
                QVector<int>(categoryCounts[paperbank::kindIndex(k)], 0);
    }

    // Replaces a kind's percentages whole; the length is not checked against the category count.
    PoolBuilder& shares(paperbank::ShareKind k, QVector<int> percent)
    {
        input.percentages[paperbank::kindIndex(k)] = std::move(percent);
        return *this;
    }
    // Setting weights also switches chapter weighting on.
    PoolBuilder& chapters(QVector<int> weights)
    {
        input.useChapterWeights = true;
        input.chapterWeights = std::move(weights);
        return *this;
    }

    struct Q
    {
        int type = 1;
        int score = 2;
        int difficulty = 1;
        int ability = 1;
        int degree = 1;
        int chapter = 0;
        int used = 0;
        int stId = 0; // 0: a new number
    };
    // Adds the question when its shares admit it (as the pool reader does); returns its number.
    int add(const Q& q)
    {
        paperbank::PoolEntry e;
        e.chapter = q.chapter;
        e.folderId = 100 + q.chapter;
        // stId 0 takes the next number from a counter that starts at 1. An explicit stId lets one
        // question appear in several chapters. Each chapter gets its own folder id, 100 plus the
        // chapter.
        e.stId = q.stId ? q.stId : ++m_next;
        e.score = q.score;
        e.category = {q.type, q.difficulty, q.ability, q.degree};
        e.used = q.used;
        e.timeover = 3;
        // A rejected question still returns its number but never enters the pool.
        if (input.admits(e.category))
            input.pool << e;
        return e.stId;
    }
    void addMany(int n, Q q)
    {
        for (int i = 0; i < n; ++i)
            add(q);
    }

    paperbank::CompositionInput input;

private:
    int m_next = 0;
};

} // namespace korvo::test
