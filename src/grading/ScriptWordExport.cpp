/*
 * Builds a word-processor document of one candidate's script. The header query joins the watch row
 * with its exam, and with the candidate when one exists, and gives the paper name, dates, name and
 * stored total. The title is written in one set of formats and the body lines in another. The
 * question query then walks every question of the exam with the candidate's answer row, if any.
 * Each question gets a numbered heading with its points and four labelled parts: stored documents
 * are spliced in, and objective answers are written as text by ScriptRules.
 */
#include "grading/ScriptWordExport.h"

#include "db/Database.h"
#include "grading/ScriptRules.h"
#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"

#include <QSqlQuery>

namespace korvo::grading {

namespace {

// Starts a new paragraph unless the cursor is in an empty one already.
void newParagraph(word::DocumentBuilder& builder)
{
    if (!word::BodyUnits::isBlank(builder.currentParagraph()))
        builder.typeParagraph();
}

void insertStored(word::DocumentBuilder& builder, const QByteArray& bytes)
{
    // A null column gives an empty array (no annotation, or no answer row at all), so the label
    // stays with nothing after it.
    if (bytes.isEmpty())
        return;
    word::DocxPackage doc = word::DocxPackage::fromBytes(bytes);
    builder.insertDocument(doc);
}

QString dateText(const QDateTime& t)
{
    // A null or unreadable time gives an empty date, leaving only the label.
    return t.isValid() ? t.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

std::optional<word::DocxPackage> ScriptWordExport::build(int examId, int account)
{
    QSqlQuery head =
        m_db.exec(QStringLiteral("SELECT k.SJ_Name, k.BeginTime, k.EndTime, u.SName, w.SJ_DEFEN "
                                 "FROM KaoshiStudentSJWatch w JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID "
                                 "LEFT JOIN STUDENTLIST u ON u.SAccount = w.SAccount "
                                 "WHERE w.Kaoshi_ID = ? AND w.SAccount = ?"),
                  {examId, account});
    // No watch row for the pair gives nothing; so does a watch row whose exam row is missing,
    // since that join is an inner one.
    if (!head.next())
        return std::nullopt;
    const QString paperName = head.value(0).toString();
    const QDateTime begin = ScriptRules::toDateTime(head.value(1));
    const QDateTime end = ScriptRules::toDateTime(head.value(2));
    const QString name = head.value(3).toString();
    // The stored total is printed, not summed again; totalText drops a trailing zero, so 85.0
    // prints as "85" and 85.5 as "85.5".
    const double total = head.value(4).toDouble();
    // Ends the header query before the question query runs on the same connection.
    head.finish();

    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);

    word::ParagraphFormat titleFormat;
    titleFormat.alignment = word::Alignment::Center;
    titleFormat.spaceAfter = 12;
    builder.setParagraphFormat(titleFormat);
    word::RunFormat titleRun;
    titleRun.fontName = QStringLiteral("黑体");
    titleRun.pointSize = 17;
    titleRun.bold = true;
    builder.setRunFormat(titleRun);
    builder.typeText(paperName);
    builder.typeParagraph();

    // Set after the title paragraph is ended, so the title keeps its centred bold format.
    word::ParagraphFormat bodyFormat;
    bodyFormat.alignment = word::Alignment::Left;
    bodyFormat.spaceAfter = 0;
    builder.setParagraphFormat(bodyFormat);
    word::RunFormat bodyRun;
    bodyRun.fontName = QStringLiteral("宋体");
    bodyRun.pointSize = 15;
    bodyRun.bold = false;
    builder.setRunFormat(bodyRun);
    builder.typeText(QStringLiteral("姓名:%1   学号:%2   成绩:%3")
                         .arg(name)
                         .arg(account)
                         .arg(ScriptRules::totalText(total)));
    builder.typeParagraph();
    builder.typeText(QStringLiteral("考试开始时间:%1  考试结束时间:%2").arg(dateText(begin), dateText(end)));

    // The account test sits in the ON clause, not WHERE, so a question without an answer row still
    // appears with null answer columns. Ordering by type first groups the questions by type.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT q.TX, q.FENZHI, q.ST_NR, q.ST_DA, a.DEFEN, a.IsCorrect, a.FINISH_TORF, a.FINISH_A, "
            "a.FINISH_B, a.FINISH_C, a.FINISH_D, a.FINISH_E, a.FINISH_F, a.KAOSHEN_DAAN, a.YUEJUAN_PIZHU "
            "FROM KAOSHISTLIST q LEFT JOIN STUDENT_SJ_ST a ON a.KaoshiSTList_ID = q.KaoshiSTList_ID "
            "AND a.SACCOUNT = ? WHERE q.Kaoshi_ID = ? ORDER BY q.TX, q.KaoshiSTList_ID"),
        {account, examId});
    int number = 0;
    while (q.next()) {
        const int tx = q.value(0).toInt();
        const double points = ScriptRules::points(tx, q.value(1).toDouble(), ScriptRules::toBool(q.value(5)),
                                                  q.value(4).toDouble());
        // The previous question's annotation may have left the cursor in a filled paragraph; this
        // keeps each heading on its own line without adding blank ones.
        newParagraph(builder);
        // number runs on across all types: 1, 2, 3 and so on, not restarting for each type.
        builder.typeText(
            QStringLiteral("第%1题   得分:%2").arg(++number).arg(ScriptRules::totalText(points)));
        builder.typeParagraph();
        builder.typeText(QStringLiteral("试题内容："));
        insertStored(builder, q.value(2).toByteArray());
        newParagraph(builder);
        builder.typeText(QStringLiteral("标准答案："));
        insertStored(builder, q.value(3).toByteArray());
        newParagraph(builder);
        builder.typeText(QStringLiteral("考生答案："));
        if (ScriptRules::isObjective(tx)) {
            // Columns 6 to 12 are FINISH_TORF and FINISH_A to FINISH_F; with A and C set this
            // writes "AC".
            ScriptRules::ObjectiveChoice choice;
            choice.trueFalse = q.value(6);
            for (int i = 0; i < 6; ++i)
                choice.letters[i] = q.value(7 + i);
            builder.typeText(ScriptRules::objectiveAnswerText(tx, choice));
        } else {
            insertStored(builder, q.value(13).toByteArray());
        }
        newParagraph(builder);
        builder.typeText(QStringLiteral("批注内容："));
        insertStored(builder, q.value(14).toByteArray());
    }
    return doc;
}

} // namespace korvo::grading
