#pragma once

#include <QList>

namespace korvo::db {

class Database;

// The web application's exercise sets: a Game row binds a set to one question catalogue of a course,
// its questions are GameDetails rows. Questions saved into a catalogue are kept in step with its sets.
// Each call is one statement (addQuestions as few as the engine's limit on bound values allows) and
// runs in the caller's transaction when it has one.
class ExerciseSets
{
public:
    explicit ExerciseSets(Database& db) : m_db(db) {}

    struct Entry
    {
        int questionId = 0;
        int type = 0;      // Tx
        double score = 0;  // FENZHI
        int timeLimit = 0; // Timeover
    };

    // Adds the question to every set of the catalogue; returns the number of rows added.
    int addQuestion(int courseId, int muluId, const Entry& entry);
    // The same for many questions at once, in the order given; returns the number of rows added.
    int addQuestions(int courseId, int muluId, const QList<Entry>& entries);
    // Removes the question from every set of the catalogue; returns the number of rows removed.
    int removeQuestion(int courseId, int muluId, int questionId);
    // Sets type, score and time of the question's entry in the catalogue's first set (lowest Game_id)
    // only. Returns the number of rows changed: 0 when the catalogue has no set or the first set does
    // not hold the question.
    int updateQuestion(int courseId, int muluId, const Entry& entry);

private:
    Database& m_db;
};

} // namespace korvo::db
