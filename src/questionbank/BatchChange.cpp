/*
 * Builds one UPDATE statement for the course's question table from the ticked parameters, then
 * runs it for each question id in turn, each in its own transaction. Every question yields a Step
 * that is returned and passed to the callback. A question whose row does not match gets NotFound
 * and the run goes on, while an exception records Failed and ends the run after that step.
 */
#include "questionbank/BatchChange.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QStringList>

namespace korvo::questionbank {

QList<BatchChange::Step> BatchChange::apply(int muluId, const QList<int>& questionIds,
                                            const QuestionEditorRecord& v, const ParameterTicks& ticks,
                                            const StepCallback& onStep)
{
    QStringList assignments;
    QVariantList values;
    // A column and its value are added only when ticked, which keeps the assignments and the bound
    // values in the same order as the placeholders.
    auto set = [&](bool ticked, const char* column, const QVariant& value) {
        if (ticked) {
            assignments << QLatin1String(column) + QStringLiteral(" = ?");
            values << value;
        }
    };
    set(ticks.nandu, "NANDU", v.Nandu);
    set(ticks.fenzhi, "FENZHI", v.Fenzhi);
    set(ticks.timeOver, "TIMEOVER", v.TimeOver);
    set(ticks.zhongyao, "ZHONGYAO", v.Zhongyao);
    set(ticks.zhishi, "ZHISHI", v.Zhishi);
    set(ticks.zjTimes, "ZJTIMES", v.ZjTimes);
    // MODIFYTIME is always set, so the statement stays valid even when no parameter is ticked.
    assignments << QStringLiteral("MODIFYTIME = ?");
    const QString sql = QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Stid, m_courseId) +
                        QStringLiteral(" SET ") + assignments.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE ST_ID = ? AND MULU_ID = ?");

    QList<Step> steps;
    for (int id : questionIds) {
        Step step{id, Status::Changed};
        try {
            // Each question gets a fresh copy of the values, followed by MODIFYTIME, ST_ID and
            // MULU_ID in placeholder order.
            QVariantList bound = values;
            bound << m_db.serverTime() << id << muluId;
            db::Transaction tx(m_db);
            // The transaction is committed only when exactly one row matched; otherwise tx leaves
            // scope uncommitted.
            if (m_db.exec(sql, bound).numRowsAffected() == 1)
                tx.commit();
            else
                step.status = Status::NotFound;
        } catch (const std::exception&) {
            step.status = Status::Failed;
        }
        steps << step;
        if (onStep)
            onStep(step);
        // The failed step is recorded and reported before the loop stops.
        if (step.status == Status::Failed)
            break;
    }
    return steps;
}

} // namespace korvo::questionbank
