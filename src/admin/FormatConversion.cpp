/*
 * Fills in the stored texts of every question, in every course's question table, that still has no
 * NrText. pending() and run() both walk the course ids from the COURSE table and skip courses
 * whose question table does not exist. run() first collects every pending id, then works through
 * them in batches of BatchSize. Each batch is read and converted outside any transaction and
 * written in one. convert() turns the two stored documents into the five texts; a question whose
 * document cannot be read is counted as unreadable, and the run goes on.
 */
#include "admin/FormatConversion.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "questionbank/NrText.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/MhtmlWriter.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace korvo::admin {
namespace {

// Course ids in ascending order, so pending() and run() visit the courses in the same order.
QList<int> courseIds(db::Database& db)
{
    QList<int> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT COURSE_ID FROM COURSE ORDER BY COURSE_ID"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The table name is joined into the SQL text because a table name cannot be bound as a parameter;
// only the ids still lacking NrText are returned, in ascending order.
QList<int> pendingIds(db::Database& db, const QString& stid)
{
    QList<int> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ST_ID FROM ") + stid +
                          QStringLiteral(" WHERE NrText IS NULL ORDER BY ST_ID"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// An empty column is read as an empty document, so a question stored without an answer still gets
// empty plain and web texts instead of a read error.
word::DocxPackage readDocument(const QByteArray& bytes)
{
    return bytes.isEmpty() ? word::DocxPackage::createEmpty() : word::DocxPackage::fromBytes(bytes);
}

} // namespace

// A read error in either document leaves this function by exception, so no partly filled Texts is
// ever returned.
FormatConversion::Texts FormatConversion::convert(const QByteArray& question, const QByteArray& answer)
{
    Texts t;
    word::DocxPackage q = readDocument(question);
    t.nrText = questionbank::NrText::forFormatConversion(word::DocumentText::firstParagraph(q));
    t.nrPlain = word::DocumentText::plainText(q);
    t.nrWeb = word::MhtmlWriter::write(q);
    word::DocxPackage a = readDocument(answer);
    t.daPlain = word::DocumentText::plainText(a);
    t.daWeb = word::MhtmlWriter::write(a);
    return t;
}

int FormatConversion::pending()
{
    int n = 0;
    for (int course : courseIds(m_db)) {
        const QString stid = db::courseTable(db::CourseTable::Stid, course);
        if (m_db.tableExists(stid))
            n += m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + stid +
                             QStringLiteral(" WHERE NrText IS NULL"))
                     .toInt();
    }
    return n;
}

// Collecting every pending id before converting fixes outcome.total first, so the total passed to
// progress stays the same for the whole run.
FormatConversion::Outcome FormatConversion::run(const Progress& progress)
{
    Outcome outcome;
    // Each statement is short, but a large bank on a busy server may need more than the usual time.
    const db::CommandTimeout longer(m_db, db::Database::LongWorkTimeoutSeconds);
    QList<std::pair<QString, QList<int>>> work;
    for (int course : courseIds(m_db)) {
        const QString stid = db::courseTable(db::CourseTable::Stid, course);
        if (!m_db.tableExists(stid))
            continue;
        QList<int> ids = pendingIds(m_db, stid);
        outcome.total += int(ids.size());
        if (!ids.isEmpty())
            work.append({stid, std::move(ids)});
    }

    int done = 0;
    for (const auto& [stid, ids] : work) {
        const QString update =
            QStringLiteral("UPDATE ") + stid +
            QStringLiteral(" SET NrText = ?, NrWeb = ?, DaWeb = ?, NrPlain = ?, DaPlain = ? "
                           "WHERE ST_ID = ? AND NrText IS NULL");
        // Example: 120 pending ids with BatchSize 50 give batches of 50, 50 and 20.
        for (qsizetype first = 0; first < ids.size(); first += BatchSize) {
            const QList<int> batch = ids.mid(first, BatchSize);
            QStringList marks;
            QVariantList values;
            for (int id : batch) {
                marks << QStringLiteral("?");
                values << id;
            }
            // Read outside the transaction, converted before it opens: no lock is held while documents
            // are converted.
            QList<std::pair<int, Texts>> converted;
            // One placeholder per id; NrText IS NULL is checked again, so a question saved since
            // the ids were collected is not read.
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT ST_ID, ST_NR, ST_DA FROM ") + stid +
                                        QStringLiteral(" WHERE ST_ID IN (") + marks.join(QLatin1Char(',')) +
                                        QStringLiteral(") AND NrText IS NULL ORDER BY ST_ID"),
                                    values);
            bool stop = false;
            int read = 0;
            while (!stop && q.next()) {
                ++read;
                try {
                    converted.append(
                        {q.value(0).toInt(), convert(q.value(1).toByteArray(), q.value(2).toByteArray())});
                } catch (const std::exception&) {
                    ++outcome.unreadable;
                }
                // done counts every question read, converted or not; a false from progress ends
                // the reading at once, and the rest of the batch stays pending for a later run.
                stop = progress && !progress(++done, outcome.total);
            }
            q.finish();
            // Questions saved by someone else meanwhile need nothing.
            if (!stop)
                done += int(batch.size()) - read;
            // The questions converted so far are written also when the run stops.
            db::Transaction tx(m_db);
            // The UPDATE repeats the NrText IS NULL condition, so a question saved between the
            // read and the write affects no row and is not counted as converted.
            for (const auto& [id, t] : converted)
                outcome.converted += m_db.exec(update, {t.nrText, t.nrWeb, t.daWeb, t.nrPlain, t.daPlain, id})
                                         .numRowsAffected() > 0;
            tx.commit();
            if (stop) {
                // A stop requested on the very last question leaves done equal to total, so the
                // run is reported as finished, not stopped.
                outcome.stopped = done < outcome.total;
                return outcome;
            }
        }
    }
    return outcome;
}

} // namespace korvo::admin
