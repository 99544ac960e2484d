#pragma once

#include "paperbank/CompositionInput.h"
#include "paperbank/StrategyStore.h"

#include <QStringList>
#include <optional>

namespace korvo::db {
class Database;
}
namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

class StrategyWorkspace;

// Reads a strategy and the questions of its range into a CompositionInput: the strategy's folders
// into the workspace's folder table and from there into a tree, the chapters with their leaf folders,
// the four percentage lists, and the pool in one statement.
class StrategyPoolReader
{
public:
    StrategyPoolReader(db::Database& db, int courseId);

    struct Loaded
    {
        StrategyRecord strategy;
        CompositionInput input;
        // Questions that could not be read: folder + "  " + question number + "  试题--有问题".
        QStringList faultyRows;
        // Leaf folders of each chapter, in tree order.
        QVector<QVector<int>> chapterFolders;
    };

    // Nothing when the strategy no longer exists.
    std::optional<Loaded> load(int strategyId, int total, StrategyWorkspace& workspace,
                               const questionbank::CourseParameterNames& names);

    static QString faultyRowText(int folderId, int stId);

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
