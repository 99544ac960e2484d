#pragma once

#include <QHash>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// The label a score list shows for a department: the second name on the way from the top of the
// department tree down to the department (the department below the top one it lies in), or the
// department's own name when it is itself at the top. Empty for a department that does not exist.
class DepartmentLabels
{
public:
    // Reads the department tree (one statement). Throws db::DbError.
    static DepartmentLabels load(db::Database& db);

    void addDepartment(int id, int parent, const QString& name);
    QString label(int department) const;

private:
    struct Department
    {
        int parent = 0;
        QString name;
    };
    QHash<int, Department> m_departments;
};

} // namespace korvo::grading
