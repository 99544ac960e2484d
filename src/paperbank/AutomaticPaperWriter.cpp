/*
 * Turns the question ids that automatic composition drew into paper links and writes them.
 * questionsFor reads the drawn ids from the bank in slices, gives each question the score of its
 * type's row and keeps the drawn order; its result feeds either createPaper or addToPaper.
 * createPaper hands everything to PaperStore. addToPaper works inside one transaction: it locks
 * the paper row, refuses hand-entered, published or duplicate cases, inserts the links, then
 * rewrites the paper's totals from the values it read before inserting.
 */
#include "paperbank/AutomaticPaperWriter.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/PaperRecord.h"
#include "paperbank/SqlLists.h"
#include "paperbank/WriteLock.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace korvo::paperbank {

namespace {

} // namespace

AutomaticPaperWriter::AutomaticPaperWriter(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

QList<PaperQuestion> AutomaticPaperWriter::questionsFor(const QList<int>& drawn,
                                                        const QList<AutomaticTypeRow>& rows)
{
    // A type with no row gets score 0 from QHash::value; if two rows share a type, the later one
    // wins.
    QHash<int, int> scoreOf;
    for (const AutomaticTypeRow& r : rows)
        scoreOf.insert(r.type, r.score);
    QHash<int, PaperQuestion> byId;
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // Each statement binds at most sqllists::IdsPerStatement placeholders, so a long draw is read
    // in consecutive slices, the last one possibly shorter.
    for (qsizetype from = 0; from < drawn.size(); from += sqllists::IdsPerStatement) {
        const QList<int> slice = drawn.mid(from, sqllists::IdsPerStatement);
        QStringList marks;
        for (qsizetype i = 0; i < slice.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT ST_ID, MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, HAVEMEDIA, TIMEOVER, "
                           "MODIFYTIME FROM ") +
                stid + QStringLiteral(" WHERE ST_ID IN (") + marks.join(QStringLiteral(", ")) +
                QLatin1Char(')'),
            QVariantList(slice.begin(), slice.end()));
        while (q.next()) {
            PaperQuestion p;
            p.stId = q.value(0).toInt();
            p.muluId = q.value(1).toInt();
            p.tx = q.value(2).toInt();
            p.nandu = q.value(3).toInt();
            p.zhishi = q.value(4).toInt();
            p.zhongyao = q.value(5).toInt();
            p.haveMedia = q.value(6).toBool();
            p.overtime = q.value(7).toInt();
            p.modifyTime = PaperTexts::toDateTime(q.value(8));
            // The link's score is the one typed for the type, not the bank's FENZHI, which is not
            // read here.
            p.fenzhi = scoreOf.value(p.tx);
            p.linkZjtimes = 0;
            byId.insert(p.stId, p);
        }
    }
    // An IN query returns rows in no fixed order, so the list is rebuilt by walking drawn; ids
    // with no bank row are skipped.
    QList<PaperQuestion> out;
    for (int id : drawn)
        if (byId.contains(id))
            out << byId.value(id);
    return out;
}

PaperStore::Result AutomaticPaperWriter::createPaper(const PaperStore::NewPaper& paper,
                                                     const QList<PaperQuestion>& questions)
{
    PaperStore store(m_db, m_courseId);
    // ReuseMarks::none() leaves the bank's usage counts untouched, matching addToPaper, which
    // never writes them.
    return store.createComposedPaper(paper, questions, ReuseMarks::none());
}

PaperStore::Result AutomaticPaperWriter::addToPaper(int paperId, const QList<PaperQuestion>& questions)
{
    PaperStore store(m_db, m_courseId);
    PaperStore::Result r;
    const QString sjk = db::courseTable(db::CourseTable::Sjk, m_courseId);
    const QString links = db::courseTable(db::CourseTable::SjkSt, m_courseId);
    db::Transaction tx(m_db);
    // The paper row first: a save of the same paper by another composer waits or is waited for.
    if (!WriteLock::row(m_db, sjk, QStringLiteral("SJ_ID"), paperId)) {
        r.outcome = PaperStore::Outcome::PaperMissing;
        return r;
    }
    QSqlQuery paper = m_db.exec(QStringLiteral("SELECT AutoOrHand, FENZHI, Zongtime, StandOrNot FROM ") +
                                    sjk + QStringLiteral(" WHERE SJ_ID = ?"),
                                {paperId});
    // The row exists because the lock above succeeded, so the result of next() is not checked.
    paper.next();
    // AutoOrHand false marks a hand-entered paper, which cannot take composed questions.
    if (!paper.value(0).toBool()) {
        r.outcome = PaperStore::Outcome::HandEntered;
        return r;
    }
    // The old total, time and standard flag are read before any insert, so the update below adds
    // only this call's questions.
    const double oldTotal = paper.value(1).toDouble();
    const int oldTime = paper.value(2).toInt();
    const bool oldStandard = paper.value(3).toBool();
    if (store.isPublished(paperId)) {
        r.outcome = PaperStore::Outcome::Published;
        r.publishedPaper = paperId;
        return r;
    }
    // held starts with the paper's current links and grows with each insert, so a repeat inside
    // questions is refused as well as one already on the paper.
    QSet<int> held;
    {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT St_id FROM ") + links + QStringLiteral(" WHERE Sj_id = ?"), {paperId});
        while (q.next())
            held.insert(q.value(0).toInt());
    }
    // Each link copies its type's publishing order; a type missing from the type table gets 0.
    QHash<int, int> pubOrder;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX_ID, TX_PUB_ORDER FROM ") +
                                db::courseTable(db::CourseTable::Tx, m_courseId));
        while (q.next())
            pubOrder.insert(q.value(0).toInt(), q.value(1).toInt());
    }
    double added = 0;
    int addedTime = 0;
    // With no questions the flag stays true and StandOrNot keeps its old value; one question whose
    // type is not objective makes it false.
    bool standard = true;
    for (const PaperQuestion& q : questions) {
        if (held.contains(q.stId)) {
            r.outcome = PaperStore::Outcome::DuplicateQuestion;
            r.questionId = q.stId;
            return r;
        }
        held.insert(q.stId);
        m_db.exec(
            QStringLiteral("INSERT INTO ") + links +
                QStringLiteral(
                    " (Sj_id, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, HAVEMEDIA, Fenzhi, "
                    "Overtime, MODIFYTIME, ZJTIMES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {paperId, q.stId, q.muluId, q.tx, pubOrder.value(q.tx, 0), q.nandu, q.zhishi, q.zhongyao,
             q.haveMedia, q.fenzhi, q.overtime, sqllists::timeValue(q.modifyTime), q.linkZjtimes});
        added += q.fenzhi;
        addedTime += q.overtime;
        standard = standard && PaperQuestion::isObjectiveType(q.tx);
    }
    // TiCount is recounted from the link table inside the same transaction, so it includes the
    // rows just inserted; for example, 5 old links plus 3 added gives 8.
    m_db.exec(
        QStringLiteral("UPDATE ") + sjk +
            QStringLiteral(" SET FENZHI = ?, TiCount = (SELECT count(*) FROM ") + links +
            QStringLiteral(" WHERE Sj_id = ?), Zongtime = ?, Changed = ?, AutoOrHand = ?, StandOrNot = ?, "
                           "Modifytime = ") +
            m_db.dialect().nowExpression() + QStringLiteral(" WHERE SJ_ID = ?"),
        {oldTotal + added, paperId, oldTime + addedTime, true, true, standard && oldStandard, paperId});
    // The paper is read back before commit, so the result reflects the uncommitted update; value()
    // assumes the read finds the paper.
    r.paper = store.read(paperId).value();
    tx.commit();
    return r;
}

} // namespace korvo::paperbank
