#include "grading/ScriptTotal.h"

namespace korvo::grading::ScriptTotal {

QString subquery(const QString& watchAlias)
{
    return QStringLiteral("(SELECT ROUND(COALESCE(SUM(CASE WHEN q.TX <= 3 "
                          "THEN (CASE WHEN a.IsCorrect THEN q.FENZHI ELSE 0 END) "
                          "ELSE COALESCE(a.DEFEN, 0) END), 0), 1) "
                          // A script's questions are those of its own exam: saying so lets the database read
                          // only the exam's question rows instead of every exam's.
                          "FROM STUDENT_SJ_ST a JOIN KAOSHISTLIST q ON q.KaoshiSTList_ID = a.KaoshiSTList_ID "
                          "AND q.Kaoshi_ID = a.Kaoshi_ID "
                          "WHERE a.Kaoshi_ID = %1.Kaoshi_ID AND a.SACCOUNT = %1.SAccount)")
        .arg(watchAlias);
}

} // namespace korvo::grading::ScriptTotal
