#pragma once

#include <QList>
#include <QString>
#include <array>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// The display names of a course's question parameters, in the bank windows' table of 200 slots:
// difficulties 1-50, question types 51-100, knowledge types (ability levels) 101-150 and levels
// (teaching-requirement degrees) 151-200, each by its id 1 to 50. Ids outside 1 to 50 have no slot and
// are shown without a name.
class CourseParameterNames
{
public:
    enum class Kind
    {
        QuestionType,  // tx<course>
        Difficulty,    // nandu<course>
        KnowledgeType, // Zhishi<course>
        Level,         // zhongyao<course>
    };
    // The order in which the tables are read and their messages shown.
    static constexpr std::array<Kind, 4> LoadOrder = {Kind::QuestionType, Kind::Difficulty,
                                                      Kind::KnowledgeType, Kind::Level};
    static constexpr int SlotCount = 200;
    static constexpr int IdsPerKind = 50;

    // Reads the four tables of the course (one statement each). Throws DbError.
    static CourseParameterNames load(db::Database& db, int courseId);

    // Slot 1 to 200 (empty outside or when no row has the id).
    QString slot(int index) const;
    // The slot of a parameter id, or 0 when the id has none.
    static int slotOf(Kind kind, int id);
    QString name(Kind kind, int id) const { return slot(slotOf(kind, id)); }
    QString typeName(int tx) const { return name(Kind::QuestionType, tx); }
    QString difficultyName(int nandu) const { return name(Kind::Difficulty, nandu); }
    QString knowledgeName(int zhishi) const { return name(Kind::KnowledgeType, zhishi); }
    QString levelName(int zhongyao) const { return name(Kind::Level, zhongyao); }

    // Rows of each table.
    int rowCount(Kind kind) const { return m_counts[int(kind)]; }
    void setRowCount(Kind kind, int count) { m_counts[int(kind)] = count; }
    void setName(Kind kind, int id, const QString& name);

    // The empty tables, in load order; complete() when there is none.
    QList<Kind> missing() const;
    bool complete() const { return missing().isEmpty(); }

    // What the question-bank window says about an empty table.
    static QString emptyMessage(Kind kind);

private:
    std::array<QString, SlotCount + 1> m_slots{};
    std::array<int, 4> m_counts{};
};

} // namespace korvo::questionbank
