#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

// A question as a paper holds it: one link row of SJKST<course>. The values are those of the bank
// question when it was put into the paper, except the score, which the paper may set on its own.
struct PaperQuestion
{
    int stId = 0;     // St_id
    int muluId = 0;   // the question-bank folder the question was taken from
    int tx = 0;       // question type
    int nandu = 0;    // difficulty
    int zhishi = 0;   // ability level
    int zhongyao = 0; // teaching-requirement degree
    bool haveMedia = false;
    double fenzhi = 0;    // the score in this paper
    int overtime = 0;     // answering time, minutes
    QDateTime modifyTime; // the bank question's modification time when it was put into the paper
    int linkZjtimes = 0;  // ZJTIMES of the link: 0, or the question's count for strategy composition

    // Types 1 to 3 (true/false, single and multiple choice) are scored automatically.
    static bool isObjectiveType(int tx) { return tx >= 1 && tx <= 3; }
};

// A row of a paper's question list ("SjStListView"): the question, the path of its bank folder, and
// whether the bank question was changed since it was put into the paper.
struct PaperQuestionRow
{
    PaperQuestion question;
    QString folderPath; // "Root:Child:"
    bool changedInBank = false;

    enum Column
    {
        Path, // "当前试卷试题列表：      所在目录  ", prefixed with "！" when changed in the bank
        Number,     // "题号"
        Type,       // "题型"
        Difficulty, // "难度"
        Score,      // "分值"
        AnswerTime, // "答题时间"
        Media,      // "多媒体"
        Knowledge,  // "知识类型"
        Level,      // "级别"
        ModifyTime, // "组卷时最后修改时间"
        Folder,     // "所在目录号"
        ColumnCount
    };
    static QStringList headers();
    QStringList texts(const questionbank::CourseParameterNames& names) const;

    static inline const QString ChangedMark = QStringLiteral("！");
    static inline const QString MediaMark = QStringLiteral("※");
};

} // namespace korvo::paperbank
