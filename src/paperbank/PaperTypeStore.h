#pragma once

#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// A paper type ("试卷类型") of LXSJShortCut_Lei; every paper carries one.
struct PaperType
{
    int id = 0; // SJSHORTCUTLEI_ID, given by the database
    QString name;
};

// The paper types, shared by all courses. Types are added and renamed, never deleted: papers and
// practice-list rows refer to them.
class PaperTypeStore
{
public:
    explicit PaperTypeStore(db::Database& db) : m_db(db) {}

    // By number; the first is what new papers get unless the user chooses another.
    QVector<PaperType> types();
    // Returns the new type's number.
    int add(const QString& name);
    // False when the type is gone.
    bool rename(int id, const QString& name);

private:
    db::Database& m_db;
};

} // namespace korvo::paperbank
