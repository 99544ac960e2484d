/*
 * Maps each catalogue kind to its table name and gives two per-kind rules: which tables have a
 * password column and which row is protected.
 */
#include "db/CatalogueKind.h"

#include "db/CourseTables.h"

namespace korvo::db {

QString catalogueTable(CatalogueKind kind, int courseId)
{
    switch (kind) {
    case CatalogueKind::Question:
        return courseTable(CourseTable::Mulu, courseId);
    case CatalogueKind::Paper:
        return courseTable(CourseTable::SjkMulu, courseId);
    case CatalogueKind::Strategy:
        return StrategyCatalogueTable;
    case CatalogueKind::Department:
        return DepartmentTable;
    }
    // Reached only for a value outside the four enumerators; it gives an empty table name.
    return {};
}

bool catalogueHasPassword(CatalogueKind kind)
{
    return kind != CatalogueKind::Strategy;
}

bool isProtectedCatalogue(CatalogueKind kind, int muluId)
{
    return kind == CatalogueKind::Department && muluId == RootDepartmentId;
}

} // namespace korvo::db
