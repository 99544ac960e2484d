#pragma once

#include "layout/TypesetSource.h"

namespace korvo::db {
class Database;
}

namespace korvo::layout {

// Stores the three typeset documents in the paper record (SJ_NR, SJ_DA, SJ_NRDA) and clears its
// changed mark, all in one transaction: the stored documents are replaced only all together.
class TypesetStore
{
public:
    TypesetStore(db::Database& db, int courseId);

    // False when the paper is gone; a DbError when the database refuses (nothing is changed then).
    bool store(int paperId, const PaperDocuments& documents);

    static inline const QString StoreFailed = QStringLiteral("保存排版好的试卷失败！该试卷可能已经不存在。");

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::layout
