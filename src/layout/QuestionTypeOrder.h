#pragma once

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::layout {

// The order in which the sections of question types follow each other on a paper: the column
// TX_PUB_ORDER of the course's question-type table. A paper takes its types' order when its questions
// are saved.
class QuestionTypeOrder
{
public:
    struct Type
    {
        int id = 0;
        QString name;
    };

    QuestionTypeOrder(db::Database& db, int courseId);

    // The types in their present order ("order by TX_PUB_ORDER", then by id).
    QList<Type> types();
    // Sets TX_PUB_ORDER of the types to 1, 2, … in the order of ids, all in one transaction. The list
    // must name every type of the table exactly once (else false and nothing changes); a DbError when
    // the database refuses.
    bool save(const QList<int>& orderedIds);

    static inline const QString Incomplete = QStringLiteral("新题型排版顺序列表中题型不全！");
    static inline const QString SaveFailed = QStringLiteral("设置题型排版顺序失败！");

private:
    db::Database& m_db;
    QString m_table;
};

} // namespace korvo::layout
