/*
 * Creates, renames, lists and removes courses. Creating one inserts the COURSE row, builds the
 * course's table family through CourseTables and fills its parameter tables with starting rows.
 * addCourse and removeCourse open their own transaction, while createCourse relies on the
 * caller's, so the row and its tables commit or fail together.
 */
#include "db/CourseStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

namespace korvo::db {

int CourseStore::addCourse(const QString& name)
{
    Transaction tx(m_db);
    const int id = createCourse(name);
    tx.commit();
    return id;
}

int CourseStore::createCourse(const QString& name)
{
    // The new course goes after the last one: with orders 1, 2 and 5 it gets 6. The first course
    // gets 1 because coalesce turns the empty max into 0.
    const int id = int(m_db.insert(QStringLiteral("INSERT INTO COURSE (COURSE_NAME, CourseOrder) VALUES (?, "
                                                  "(SELECT coalesce(max(CourseOrder), 0) + 1 FROM COURSE))"),
                                   {name}, QStringLiteral("COURSE_ID")));
    // The id returned by the insert names every table of the family, so the tables can only be
    // created once it is known.
    CourseTables::create(m_db, id);
    insertDefaults(id);
    return id;
}

void CourseStore::insertDefaults(int courseId)
{
    struct Type
    {
        const char* name;
        int pubOrder;
    };
    // Publication orders run 1 to 8, but the entry with 4 is inserted last, so insertion order and
    // TX_PUB_ORDER differ.
    static const Type types[] = {{"判断题", 1}, {"单项选择题", 2}, {"多项选择题", 3}, {"计算题", 5},
                                 {"绘图题", 6}, {"论述题", 7},     {"技能题", 8},     {"简答题", 4}};
    const QString tx = QStringLiteral("INSERT INTO ") + courseTable(CourseTable::Tx, courseId) +
                       QStringLiteral(" (TX_NAME, TX_PUB_ORDER) VALUES (?, ?)");
    for (const Type& t : types)
        m_db.exec(tx, {QString::fromUtf8(t.name), t.pubOrder});

    static const std::pair<const char*, int> difficulties[] = {{"1", 0}, {"2", 30}, {"3", 40}, {"4", 60}, {"5", 80}};
    const QString nandu = QStringLiteral("INSERT INTO ") + courseTable(CourseTable::Nandu, courseId) +
                          QStringLiteral(" (NANDU_NAME, NANDU_percent) VALUES (?, ?)");
    for (const auto& [n, percent] : difficulties)
        m_db.exec(nandu, {QString::fromUtf8(n), percent});

    static const char* const kinds[] = {"La", "Lb", "Lc", "Jd", "Je", "Jf", "C"};
    const QString zhishi = QStringLiteral("INSERT INTO ") + courseTable(CourseTable::Zhishi, courseId) +
                           QStringLiteral(" (Zhishi_NAME) VALUES (?)");
    for (const char* k : kinds)
        m_db.exec(zhishi, {QString::fromUtf8(k)});

    static const char* const levels[] = {"高级技师", "技师", "高级工", "中级工", "初级工",
                                         "初/中", "中/高", "高/技师", "技师/高技"};
    const QString zhongyao = QStringLiteral("INSERT INTO ") + courseTable(CourseTable::Zhongyao, courseId) +
                             QStringLiteral(" (Zhongyao_NAME) VALUES (?)");
    for (const char* l : levels)
        m_db.exec(zhongyao, {QString::fromUtf8(l)});

    // The column name holds '%', so it is quoted. Each of the four SX_INDEX rows starts with
    // ID_INDEX 1 and value 0.
    const QString def = QStringLiteral("INSERT INTO ") + courseTable(CourseTable::Default, courseId) +
                        QStringLiteral(" (SX_INDEX, ID_INDEX, \"VALUE%\") VALUES (?, 1, 0)");
    for (int sx = 1; sx <= 4; ++sx)
        m_db.exec(def, {sx});
}

bool CourseStore::removeCourse(int courseId)
{
    Transaction tx(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM COURSE WHERE COURSE_ID = ?"), {courseId});
    // With no matching row it returns before dropping any table and without committing.
    if (q.numRowsAffected() < 1)
        return false;
    CourseTables::drop(m_db, courseId);
    tx.commit();
    return true;
}

bool CourseStore::rename(int courseId, const QString& name)
{
    Transaction tx(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE COURSE SET COURSE_NAME = ? WHERE COURSE_ID = ?"), {name, courseId});
    // The commit happens whether or not a row matched; found only reports it.
    const bool found = q.numRowsAffected() > 0;
    tx.commit();
    return found;
}

QVector<CourseRow> CourseStore::courses()
{
    QVector<CourseRow> rows;
    // COURSE_ID breaks ties between equal CourseOrder values.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COURSE_ID, COURSE_NAME, CourseOrder FROM COURSE ORDER BY CourseOrder, COURSE_ID"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return rows;
}

} // namespace korvo::db
