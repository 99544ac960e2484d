#pragma once

#include "grading/ExamRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvo::grading {

// The spreadsheet exports of the exam statistics window, each a new .xlsx workbook written to the file the
// user named. Each title is in cell C1, the column headings in row 2 and the rows from row 3.
namespace ScoreWorkbooks {

struct Written
{
    std::optional<QString> error; // set when the file could not be written
    int departmentsLeftOut = 0;   // departments beyond the band sheet's limit
};

using Progress = std::function<void(int done, int total)>;

// The score list of an exam: sheet 1 "分数段统计" titled with the paper's name, one row per department
// with its label and the five band counts; sheet 2 "成绩列表" titled with scoreListTitle(), one row per
// candidate in the list's order: department, account, name, total.
Written scoreList(const QString& path, const QString& paperName, const QString& passMark,
                  const QList<ScoreListRow>& rows, const Progress& progress = {});
// paperName + "(" + passMark + "分合格)"
QString scoreListTitle(const QString& paperName, const QString& passMark);
inline const QString BandSheetName = QStringLiteral("分数段统计");
inline const QString ScoreSheetName = QStringLiteral("成绩列表");

// A candidate's history: sheet "考试列表" titled "员工" + name + "（" + account + "）考试列表", the columns
// "考试号", "试卷名称", "开始时间", "试卷总分", "状态", "得分".
std::optional<QString> history(const QString& path, const QString& name, int account,
                               const QList<ExamRecord>& exams, const QDateTime& now);
// The exam list ("打印"): sheet "考试列表" titled "考试列表", the columns "考试号", "试卷名称", "开始时间",
// "试卷总分".
std::optional<QString> examList(const QString& path, const QList<ExamRecord>& exams);
inline const QString ExamSheetName = QStringLiteral("考试列表");

} // namespace ScoreWorkbooks

} // namespace korvo::grading
