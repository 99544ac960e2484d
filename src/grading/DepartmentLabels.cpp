#include "grading/DepartmentLabels.h"

#include "db/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvo::grading {

DepartmentLabels DepartmentLabels::load(db::Database& db)
{
    DepartmentLabels labels;
    QSqlQuery q = db.exec(QStringLiteral("SELECT mulu_id, ID_Parent, mulu_name FROM STUDENT_DEP"));
    while (q.next())
        labels.addDepartment(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString());
    return labels;
}

void DepartmentLabels::addDepartment(int id, int parent, const QString& name)
{
    m_departments.insert(id, {parent, name});
}

QString DepartmentLabels::label(int department) const
{
    // The names from the department up to the top; a damaged tree that runs in a circle ends where a
    // department repeats.
    QStringList upward;
    QList<int> seen;
    for (int id = department; m_departments.contains(id) && !seen.contains(id);
         id = m_departments.value(id).parent) {
        seen.append(id);
        upward.append(m_departments.value(id).name);
    }
    if (upward.isEmpty())
        return {};
    return upward.size() >= 2 ? upward.at(upward.size() - 2) : upward.first();
}

} // namespace korvo::grading
