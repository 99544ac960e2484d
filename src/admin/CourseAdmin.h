#pragma once

#include "admin/AdminOutcome.h"
#include "db/CourseStore.h"

#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// The course window's changes, for super users only: a course is added with its table family and
// default parameters, renamed, or deleted with its tables, each in one transaction; and the full-text
// index of a course's question texts is rebuilt on the running engine.
class CourseAdmin
{
public:
    CourseAdmin(db::Database& db, int actorAccount) : m_db(db), m_actorAccount(actorAccount) {}

    QVector<db::CourseRow> courses();

    AdminOutcome add(const QString& name);
    AdminOutcome rename(int courseId, const QString& name);
    AdminOutcome remove(int courseId);
    // "全文填充": SQLite copies the question texts again and rebuilds the FTS5 index over them;
    // PostgreSQL rebuilds the trigram indexes without blocking other clients' writes. A course without
    // its index gets one.
    AdminOutcome rebuildFullText(int courseId);

    static void rebuildFullTextIndex(db::Database& db, int courseId);

private:
    bool actorIsSuperUser();

    db::Database& m_db;
    int m_actorAccount;
};

} // namespace korvo::admin
