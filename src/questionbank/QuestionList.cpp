/*
 * Reads a catalogue's question list through one shared column list and turns each row into the
 * texts the list view shows. Parameter ids become names, the correct rate is computed, and media
 * get a mark. headers(), widths() and texts() all follow the order of the Column enum.
 */
#include "questionbank/QuestionList.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "questionbank/CourseParameterNames.h"

namespace korvo::questionbank {
namespace {

// rowFrom reads these columns by position, so read and readOne share this one list, and its order
// must match rowFrom.
const char* const ListColumns =
    "ST_ID, TX, NANDU, FENZHI, TIMEOVER, ZHISHI, ZHONGYAO, ZJTIMES, CORRECTTIMES, "
    "FINISHTIMES, HAVEMEDIA";

QuestionListRow rowFrom(const QSqlQuery& q)
{
    QuestionListRow r;
    r.stId = q.value(0).toInt();
    r.tx = q.value(1).toInt();
    r.nandu = q.value(2).toInt();
    r.fenzhi = q.value(3).toDouble();
    r.timeover = q.value(4).toInt();
    r.zhishi = q.value(5).toInt();
    r.zhongyao = q.value(6).toInt();
    r.zjtimes = q.value(7).toInt();
    r.correctTimes = q.value(8).toInt();
    r.finishTimes = q.value(9).toInt();
    r.haveMedia = q.value(10).toBool();
    return r;
}

} // namespace

QStringList QuestionList::headers()
{
    return {QStringLiteral("编号"), QStringLiteral("题型"),     QStringLiteral("难度"),
            QStringLiteral("分值"), QStringLiteral("答题时间"), QStringLiteral("知识类型"),
            QStringLiteral("级别"), QStringLiteral("正确率"),   QStringLiteral("多媒体")};
}

std::array<int, QuestionList::ColumnCount> QuestionList::widths()
{
    // Width 0 hides the correct-rate column, and -1 leaves the media column at the view's default.
    return {60, 73, 38, 38, 60, 60, 75, 0, -1};
}

QVector<QuestionListRow> QuestionList::read(db::Database& db, int courseId, int muluId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE MULU_ID = ? ORDER BY ST_ID")
                    .arg(QLatin1String(ListColumns), db::courseTable(db::CourseTable::Stid, courseId)),
                {muluId});
    QVector<QuestionListRow> rows;
    while (q.next())
        rows.push_back(rowFrom(q));
    return rows;
}

QuestionListRow QuestionList::readOne(db::Database& db, int courseId, int stId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE ST_ID = ?")
                    .arg(QLatin1String(ListColumns), db::courseTable(db::CourseTable::Stid, courseId)),
                {stId});
    // When no row has the id, a default row with stId 0 is returned.
    return q.next() ? rowFrom(q) : QuestionListRow{};
}

QStringList QuestionList::texts(const QuestionListRow& r, const CourseParameterNames& names)
{
    return {QString::number(r.stId),       names.typeName(r.tx),
            names.difficultyName(r.nandu), QString::number(r.fenzhi, 'f', 1),
            QString::number(r.timeover),   names.knowledgeName(r.zhishi),
            names.levelName(r.zhongyao),   correctRate(r.correctTimes, r.finishTimes),
            mediaMark(r.haveMedia)};
}

QString QuestionList::correctRate(int correctTimes, int finishTimes)
{
    if (correctTimes == 0 || finishTimes == 0)
        return QStringLiteral("－");
    // The product is taken in 64 bits so large counts cannot overflow int before the division.
    // Integer division truncates: 2 correct of 3 finished gives "66".
    return QString::number(qint64(correctTimes) * 100 / finishTimes);
}

QString QuestionList::mediaMark(bool haveMedia)
{
    return haveMedia ? QStringLiteral("※") : QString();
}

bool QuestionList::lessThan(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace korvo::questionbank
