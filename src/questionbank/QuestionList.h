#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

class CourseParameterNames;

// One question of the list: the small columns only, documents are read when a question is shown.
struct QuestionListRow
{
    int stId = 0;
    int tx = 0;
    int nandu = 0;
    double fenzhi = 0;
    int timeover = 0;
    int zhishi = 0;
    int zhongyao = 0;
    int zjtimes = 0;
    int correctTimes = 0;
    int finishTimes = 0;
    bool haveMedia = false;
};

// The question list of a catalogue and how its columns read.
class QuestionList
{
public:
    enum Column
    {
        Number,      // "编号"
        Type,        // "题型"
        Difficulty,  // "难度"
        Score,       // "分值"
        AnswerTime,  // "答题时间"
        Knowledge,   // "知识类型"
        Level,       // "级别"
        CorrectRate, // "正确率" (hidden)
        Media,       // "多媒体"
        ColumnCount
    };
    static QStringList headers();
    // Widths of the columns; the last one keeps the view's default (-1).
    static std::array<int, ColumnCount> widths();

    // The catalogue's own questions in id order (one statement). Throws DbError.
    static QVector<QuestionListRow> read(db::Database& db, int courseId, int muluId);
    // One question, for refreshing its row after an edit; stId 0 when it is gone.
    static QuestionListRow readOne(db::Database& db, int courseId, int stId);

    // The texts of the columns, parameter ids shown by their names.
    static QStringList texts(const QuestionListRow& row, const CourseParameterNames& names);
    // correct * 100 div finish, or "－" when either is 0.
    static QString correctRate(int correctTimes, int finishTimes);
    // "※" for a question with multimedia.
    static QString mediaMark(bool haveMedia);

    // The list sorts every column as text, ignoring case (so "10" comes before "9").
    static bool lessThan(const QString& a, const QString& b);
};

} // namespace korvo::questionbank
