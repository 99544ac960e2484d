#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// A difficulty of the course's scale: its id, name and feedback percentage (NANDU_percent), the share of
// points missed from which a question counts as that difficult.
struct DifficultyLevel
{
    int id = 0;
    QString name;
    int percent = 0;
};

// How a bank question fared in the closed scripts of every exam that used it.
struct ItemFigures
{
    int stId = 0;
    int tx = 0;
    int difficulty = 0; // NANDU now
    QString text;       // the plain text of the question's first paragraph
    int answers = 0;    // answer rows in closed scripts
    // Mean points over the score value, 0 to 1.
    std::optional<double> facility;
    // Correlation of the points (over the score value) with the script's total (over the paper's total):
    // the point-biserial correlation for a question scored right or wrong.
    std::optional<double> discrimination;
    // The difficulty the figures point to, when there are enough answers.
    std::optional<int> proposed;
};

// Item statistics of the questions of a catalogue subtree, computed from every closed script (state 3),
// and the difficulties they propose, written back on request.
class ItemStatistics
{
public:
    ItemStatistics(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    static constexpr int DefaultThreshold = 30;
    int courseId() const { return m_courseId; }

    // The course's difficulty scale (ids 1 to 50), by id. Throws db::DbError.
    QList<DifficultyLevel> scale();
    // The figures of every question in muluId's subtree, by question number; a difficulty is proposed
    // for questions with at least threshold answers. Throws db::DbError.
    QList<ItemFigures> compute(int muluId, int threshold);

    // The difficulty whose feedback percentage is the highest one not above the share of points missed
    // (1 - facility, in percent); the lowest one when all are above it. Nothing for an empty scale.
    static std::optional<int> propose(double facility, const QList<DifficultyLevel>& scale);

    // Sets the difficulty of each (question, difficulty) pair, in one transaction; a difficulty that is
    // not on the scale, or a question that is gone, changes nothing. Returns the questions changed.
    // Throws db::DbError (and nothing is written).
    int apply(const QList<std::pair<int, int>>& changes);

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::grading
