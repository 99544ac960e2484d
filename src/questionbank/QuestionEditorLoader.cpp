/*
 * Loads one stored question for editing in a single select. It maps the columns by position onto
 * the editor record, the two documents and the id of the catalogue the question belongs to.
 */
#include "questionbank/QuestionEditorLoader.h"

#include "db/CourseTables.h"
#include "db/Database.h"

#include <QSqlQuery>

namespace korvo::questionbank {

std::optional<QuestionEditorLoader::Loaded> QuestionEditorLoader::load(db::Database& db, int courseId,
                                                                       int questionId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT TX, TORFANSWER, A, B, C, D, E, F, ANSWERCOUNT, NANDU, FENZHI, "
                               "TIMEOVER, ZHONGYAO, ZHISHI, ZJTIMES, HAVEMEDIA, MediaFileName, ST_NR, "
                               "ST_DA, MULU_ID FROM ") +
                    db::courseTable(db::CourseTable::Stid, courseId) + QStringLiteral(" WHERE ST_ID = ?"),
                {questionId});
    // No row with this id gives nullopt.
    if (!q.next())
        return std::nullopt;
    Loaded l;
    QuestionEditorRecord& r = l.record;
    r.Tx = q.value(0).toInt();
    if (r.Tx == QuestionEditorRecord::TrueFalse) {
        // A NULL true/false answer loads as true.
        r.TorFAnswer = q.value(1).isNull() || q.value(1).toBool();
    } else if (r.Tx == QuestionEditorRecord::SingleChoice || r.Tx == QuestionEditorRecord::MultipleChoice) {
        for (int i = 0; i < 6; ++i)
            r.setChoice(i, q.value(2 + i).toBool());
        r.AnswerCount = q.value(8).toInt();
    }
    r.Nandu = q.value(9).toInt();
    r.Fenzhi = q.value(10).toDouble();
    r.TimeOver = q.value(11).toInt();
    r.Zhongyao = q.value(12).toInt();
    r.Zhishi = q.value(13).toInt();
    r.ZjTimes = q.value(14).toInt();
    r.HasMedia = q.value(15).toBool();
    r.MediaFileName = q.value(16).toString();
    l.questionDocx = q.value(17).toByteArray();
    l.answerDocx = q.value(18).toByteArray();
    l.muluId = q.value(19).toInt();
    return l;
}

} // namespace korvo::questionbank
