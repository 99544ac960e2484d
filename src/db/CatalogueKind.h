#pragma once

#include <QString>

namespace korvo::db {

// The catalogue trees of the system. Every one is a table of rows with a parent id (0 for a root).
enum class CatalogueKind
{
    Question,   // the course's question catalogue, mulu<course>
    Paper,      // the course's paper catalogue, SJKmulu<course>
    Strategy,   // a strategy's catalogue tree, the connection's temporary ZJFAMULU (no password column)
    Department, // the department tree STUDENT_DEP; department 1 is the root and is never deleted
};

// The connection-local table that holds the catalogue tree of the strategy being edited.
inline const QString StrategyCatalogueTable = QStringLiteral("ZJFAMULU");
inline const QString DepartmentTable = QStringLiteral("STUDENT_DEP");
inline constexpr int RootDepartmentId = 1;

// The table of a tree; courseId is used by the per-course kinds only.
QString catalogueTable(CatalogueKind kind, int courseId = 0);
// Whether the tree's table has the access password column.
bool catalogueHasPassword(CatalogueKind kind);
// Rows that no helper ever deletes: the root department.
bool isProtectedCatalogue(CatalogueKind kind, int muluId);

} // namespace korvo::db
