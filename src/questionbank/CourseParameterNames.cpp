/*
 * Loads the names of a course's four parameter tables into one array of slots 1..200, and counts
 * each table's rows. tableOf() maps each Kind to its table, columns and first slot. slotOf() adds
 * the id offset, so writes in load() and reads through slot() use the same mapping.
 */
#include "questionbank/CourseParameterNames.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::questionbank {
namespace {

struct TableOf
{
    db::CourseTable table;
    const char* idColumn;
    const char* nameColumn;
    // Slots for a kind run from firstSlot to firstSlot + 49.
    int firstSlot; // slot of id 1
};

TableOf tableOf(CourseParameterNames::Kind kind)
{
    using K = CourseParameterNames::Kind;
    switch (kind) {
    case K::QuestionType:
        return {db::CourseTable::Tx, "TX_ID", "TX_NAME", 51};
    case K::Difficulty:
        return {db::CourseTable::Nandu, "NANDU_ID", "NANDU_NAME", 1};
    case K::KnowledgeType:
        return {db::CourseTable::Zhishi, "Zhishi_ID", "Zhishi_NAME", 101};
    case K::Level:
        // Level falls through to the return after the switch, which also catches any other value
        // of Kind.
        break;
    }
    return {db::CourseTable::Zhongyao, "Zhongyao_ID", "Zhongyao_NAME", 151};
}

} // namespace

CourseParameterNames CourseParameterNames::load(db::Database& db, int courseId)
{
    CourseParameterNames names;
    for (Kind kind : LoadOrder) {
        const TableOf t = tableOf(kind);
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(QLatin1String(t.idColumn), QLatin1String(t.nameColumn),
                                       db::courseTable(t.table, courseId)));
        // Every row is counted, even one whose id has no slot, so such a table is not reported as
        // missing.
        int rows = 0;
        while (q.next()) {
            ++rows;
            // setName drops ids outside 1..50, and a repeated id overwrites the earlier name.
            names.setName(kind, q.value(0).toInt(), q.value(1).toString());
        }
        names.setRowCount(kind, rows);
    }
    return names;
}

QString CourseParameterNames::slot(int index) const
{
    if (index < 1 || index > SlotCount)
        return {};
    // The array has SlotCount + 1 entries, so index 200 is valid, and index 0 (returned by slotOf
    // for ids without a slot) is refused above.
    return m_slots[size_t(index)];
}

int CourseParameterNames::slotOf(Kind kind, int id)
{
    if (id < 1 || id > IdsPerKind)
        return 0;
    // For example, knowledge type id 3 gives 101 + 3 - 1 = 103, and Level id 50 gives 200.
    return tableOf(kind).firstSlot + id - 1;
}

void CourseParameterNames::setName(Kind kind, int id, const QString& name)
{
    if (const int s = slotOf(kind, id))
        m_slots[size_t(s)] = name;
}

QList<CourseParameterNames::Kind> CourseParameterNames::missing() const
{
    QList<Kind> list;
    for (Kind kind : LoadOrder)
        if (rowCount(kind) == 0)
            list.push_back(kind);
    return list;
}

QString CourseParameterNames::emptyMessage(Kind kind)
{
    switch (kind) {
    case Kind::QuestionType:
        return QStringLiteral("没有设置题型参数，请先设置到‘系统设置’中设置题型参数.");
    case Kind::Difficulty:
        return QStringLiteral("没有设置难度参数，请先设置到‘系统设置’中设置难度参数.");
    case Kind::KnowledgeType:
        return QStringLiteral("没有设置能力层次参数，请先设置到‘系统设置’中设置能力层次参数.");
    case Kind::Level:
        break;
    }
    return QStringLiteral("没有设置教学要求度参数，请先设置到‘系统设置’中设置教学要求度参数.");
}

} // namespace korvo::questionbank
