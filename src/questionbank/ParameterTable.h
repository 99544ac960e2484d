#pragma once

#include "db/CourseTables.h"
#include "questionbank/CourseParameterNames.h"

#include <QList>
#include <QString>

namespace korvo::questionbank {

// One of a course's four parameter tables as the parameter windows show it: its columns in table
// order (the first is the id the server assigns), their titles and grid widths.
struct ParameterTable
{
    using Kind = CourseParameterNames::Kind;

    struct Column
    {
        QString name;  // column name; fixed text, never data
        QString title; // grid title
        int width = 0; // 0: the grid's default
        bool integer = false;
    };

    Kind kind;
    db::CourseTable table;
    QList<Column> columns;

    const Column& idColumn() const { return columns.first(); }
    const Column& nameColumn() const { return columns.at(1); }
    QString tableName(int courseId) const { return db::courseTable(table, courseId); }

    static const ParameterTable& of(Kind kind);
};

} // namespace korvo::questionbank
