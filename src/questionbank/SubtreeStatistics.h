#pragma once

#include "questionbank/CourseParameterNames.h"

#include <QVector>
#include <array>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Number of questions and sum of their scores.
struct ParameterFigure
{
    int count = 0;
    qint64 scoreSum = 0;
};

// Questions of a catalogue subtree counted per question type, difficulty, knowledge type and level
// (values 1 to 100 each), with the sum of their scores, every score taken as an integer. Computed by
// one grouped statement over all the catalogues instead of a query per catalogue.
class SubtreeStatistics
{
public:
    using Kind = CourseParameterNames::Kind;
    static constexpr int MaxValue = 100;
    // Catalogue ids bound in one statement; more ids take further statements.
    static constexpr int IdsPerStatement = 5000;

    // The questions of the given catalogues (the leaves of a subtree as the tree shows it).
    static SubtreeStatistics forCatalogues(db::Database& db, int courseId, const QVector<int>& muluIds);
    // The questions of the catalogues without sub-catalogues below muluId (or muluId itself when it has
    // none), read from the catalogue table.
    static SubtreeStatistics forSubtree(db::Database& db, int courseId, int muluId);

    // The figure of a value; values outside 1 to 100 read as zero.
    ParameterFigure figure(Kind kind, int value) const;
    // Every question counted.
    int questions() const { return m_questions; }
    qint64 scoreSum() const { return m_scoreSum; }

    // Adds count questions with these parameters and this score each.
    void add(int tx, int nandu, int zhishi, int zhongyao, double score, int count = 1);
    // A score as an integer: rounded to the nearest, halves to the even neighbour.
    static qint64 scoreAsInteger(double score);

    // The third status panel: " " + name + count for every named question type 1 to 50, then " 共"
    // and the number of questions listed (the catalogue's own).
    static QString typeCountsText(const SubtreeStatistics& stats, const CourseParameterNames& names,
                                  int listed);

private:
    void addRows(db::Database& db, const QString& sql, const QVariantList& values);

    std::array<std::array<ParameterFigure, MaxValue + 1>, 4> m_figures{};
    int m_questions = 0;
    qint64 m_scoreSum = 0;
};

} // namespace korvo::questionbank
