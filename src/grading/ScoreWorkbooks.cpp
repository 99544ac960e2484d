/*
 * Builds the exam statistics window's .xlsx exports on an XlsxWorkbook: a score list with its band
 * summary, a candidate's exam history, and the exam list. Each writer adds its sheets and puts the
 * title in row 1, column 3. Headings go in row 2 from column 1, with one data row per record from
 * row 3. Each writer then saves and passes back whatever save() returns.
 */
#include "grading/ScoreWorkbooks.h"

#include "grading/ScoreBands.h"
#include "grading/XlsxWorkbook.h"

namespace korvo::grading::ScoreWorkbooks {

namespace {

void headings(XlsxWorkbook& book, int sheet, const QStringList& texts)
{
    // Column numbers start at 1, so the first heading goes in column A.
    for (int c = 0; c < texts.size(); ++c)
        book.heading(sheet, 2, c + 1, texts[c]);
}

} // namespace

QString scoreListTitle(const QString& paperName, const QString& passMark)
{
    return paperName + QStringLiteral("(") + passMark + QStringLiteral("分合格)");
}

Written scoreList(const QString& path, const QString& paperName, const QString& passMark,
                  const QList<ScoreListRow>& rows, const Progress& progress)
{
    Written written;
    XlsxWorkbook book;
    // The band sheet is added first so that it is the workbook's first sheet, although it is
    // filled after the scores.
    const int bands = book.addSheet(BandSheetName);
    const int scores = book.addSheet(ScoreSheetName);

    book.title(scores, 1, 3, scoreListTitle(paperName, passMark));
    headings(
        book, scores,
        {QStringLiteral("部门"), QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("得分")});
    book.columnWidth(scores, 1, 20);
    book.columnWidth(scores, 3, 14);
    // This gives about fifty progress calls per list. For example, 1000 rows give a step of 20 and
    // calls at 20, 40 and so on up to 1000. Under 100 rows the step is 1, so every row reports.
    const int step = qMax(1, int(rows.size() / 50));
    for (int i = 0; i < rows.size(); ++i) {
        const ScoreListRow& r = rows[i];
        const int row = 3 + i;
        book.text(scores, row, 1, r.department);
        book.number(scores, row, 2, r.account);
        book.text(scores, row, 3, r.name);
        book.number(scores, row, 4, r.total);
        if (progress && (i + 1) % step == 0)
            progress(i + 1, int(rows.size()));
    }

    book.title(bands, 1, 3, paperName);
    QStringList bandHeadings{QStringLiteral("部门")};
    for (int b = 0; b < ScoreBands::BandCount; ++b)
        bandHeadings << ScoreBands::bandHeading(b);
    headings(book, bands, bandHeadings);
    book.columnWidth(bands, 1, 20);
    // Band b goes in column 2 + b, after the department in column 1. Departments past the limit
    // are counted into written.departmentsLeftOut.
    const QList<DepartmentBands> entries = ScoreBands::count(rows, &written.departmentsLeftOut);
    for (int i = 0; i < entries.size(); ++i) {
        book.text(bands, 3 + i, 1, entries[i].department);
        for (int b = 0; b < ScoreBands::BandCount; ++b)
            book.number(bands, 3 + i, 2 + b, entries[i].counts[size_t(b)]);
    }
    written.error = book.save(path);
    // A final call reports completion after the save, whether or not the save succeeded.
    if (progress)
        progress(int(rows.size()), int(rows.size()));
    return written;
}

std::optional<QString> history(const QString& path, const QString& name, int account,
                               const QList<ExamRecord>& exams, const QDateTime& now)
{
    XlsxWorkbook book;
    const int sheet = book.addSheet(ExamSheetName);
    book.title(sheet, 1, 3, QStringLiteral("员工%1（%2）考试列表").arg(name).arg(account));
    headings(book, sheet,
             {QStringLiteral("考试号"), QStringLiteral("试卷名称"), QStringLiteral("开始时间"),
              QStringLiteral("试卷总分"), QStringLiteral("状态"), QStringLiteral("得分")});
    book.columnWidth(sheet, 2, 30);
    book.columnWidth(sheet, 3, 20);
    for (int i = 0; i < exams.size(); ++i) {
        const ExamRecord& e = exams[i];
        const int row = 3 + i;
        book.number(sheet, row, 1, e.examId);
        book.text(sheet, row, 2, e.paperName);
        book.dateTime(sheet, row, 3, e.beginTime);
        book.number(sheet, row, 4, e.paperTotal);
        // The state text depends on now, so the same history exported at two different times can
        // differ.
        book.text(sheet, row, 5, ExamRecords::stateText(e, now));
        book.number(sheet, row, 6, e.total);
    }
    return book.save(path);
}

std::optional<QString> examList(const QString& path, const QList<ExamRecord>& exams)
{
    XlsxWorkbook book;
    const int sheet = book.addSheet(ExamSheetName);
    book.title(sheet, 1, 3, QStringLiteral("考试列表"));
    headings(book, sheet,
             {QStringLiteral("考试号"), QStringLiteral("试卷名称"), QStringLiteral("开始时间"),
              QStringLiteral("试卷总分")});
    book.columnWidth(sheet, 2, 30);
    book.columnWidth(sheet, 3, 20);
    // Uses the same layout as history(), without the state and score columns.
    for (int i = 0; i < exams.size(); ++i) {
        const ExamRecord& e = exams[i];
        book.number(sheet, 3 + i, 1, e.examId);
        book.text(sheet, 3 + i, 2, e.paperName);
        book.dateTime(sheet, 3 + i, 3, e.beginTime);
        book.number(sheet, 3 + i, 4, e.paperTotal);
    }
    return book.save(path);
}

} // namespace korvo::grading::ScoreWorkbooks
