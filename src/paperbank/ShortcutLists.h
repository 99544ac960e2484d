#pragma once

#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The two lists through which papers are offered: the formal list Sjshortcut ("正式试卷快捷列表", read
// by the exam arrangement) and the practice list LXSjshortcut ("练习试卷快捷列表", read by the web
// application). Both are global: they hold the papers of every course. A row keeps the name, time and
// total the paper had when it was added. Only composed papers can be listed, each once.
class ShortcutLists
{
public:
    enum class List
    {
        Formal,
        Practice,
    };

    enum class Outcome
    {
        Done,
        PaperMissing,  // "找不到…号试卷！"
        HandEntered,   // "手工录入试卷不能发布！"
        AlreadyListed, // the paper stands in the list already
    };

    struct Entry
    {
        int courseId = 0;
        int paperId = 0;
        QString name;
        int time = 0;
        double total = 0;
        int typeId = 0;   // practice list only (LEIID)
        QString typeName; // practice list only
    };

    ShortcutLists(db::Database& db, int courseId);

    // Adds a paper of the course, in its own transaction. DbError when the database refuses the row.
    Outcome add(List list, int paperId);
    bool contains(List list, int paperId);

    // Every row of every course, by course (and type for the practice list) and paper.
    QVector<Entry> entries(List list);
    // Deletes one row; false when it was gone.
    bool remove(List list, const Entry& entry);
    // Deletes every row of every course.
    void clear(List list);

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
