#pragma once

#include <QHash>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The paths of question-bank folders ("Root:Child:"), from one read of the course's folder table.
class QuestionFolderPaths
{
public:
    // Reads the folder table of the course. Throws DbError.
    QuestionFolderPaths(db::Database& db, int courseId);

    // The names from the root down to the folder, each followed by ':'; empty for an unknown folder.
    QString path(int muluId) const;

private:
    struct Folder
    {
        int parent = 0;
        QString name;
    };
    QHash<int, Folder> m_folders;
};

} // namespace korvo::paperbank
