/*
 * Exports a catalogue subtree of a course's question bank into a bank archive. subtree lists the
 * catalogue ids depth first. exportCatalogues then works inside one reading transaction: it loads
 * those ids into a temporary id table, reads and filters the catalogue rows, counts the matching
 * questions, and writes the catalogue and question table files into a temporary folder. Both files
 * are then packed into the archive. The question count and the batched question reads filter on
 * the id table, so readCatalogues must run before both. report throttles the progress of every
 * stage.
 */
#include "exchange/BankArchiveExport.h"

#include "db/CatalogueKind.h"
#include "db/CatalogueLoader.h"
#include "db/CatalogueTempTableName.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "exchange/BankArchiveCatalogues.h"
#include "exchange/BankArchiveTexts.h"
#include "exchange/TableFileError.h"
#include "exchange/TableFileWriter.h"
#include "archive/TBackupFile.h"
#include "questionbank/CatalogueLock.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace korvo::exchange {

namespace {

// Ids per statement when filling the id table.
constexpr int IdsPerInsert = 200;

// Builds the VALUES list of an insert with several rows: placeholders(2, 1) is "(?),(?)" and
// placeholders(1, 3) is "(?,?,?)".
QString placeholders(int rows, int columns)
{
    const QString one = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    return QStringList(rows, one).join(QLatin1Char(','));
}

} // namespace

// One row of the course's catalogue table, held as it will be written to the catalogue table file.
struct BankArchiveExport::CatalogueRow
{
    int id = 0;
    QVariant name;
    bool child = false;
    int parent = 0;
    QString pws;
};

BankArchiveExport::BankArchiveExport(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

QList<int> BankArchiveExport::subtree(int muluId)
{
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    // An id that is not a catalogue of the course gives an empty list before any tree is built.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {muluId})
            .toInt() == 0)
        return {};
    // Every row below, whatever its child flag says; sub-catalogues by id.
    QHash<int, QList<int>> children;
    for (const db::TMyRec& rec :
         db::CatalogueLoader(m_db).subtreeRows(db::CatalogueKind::Question, m_courseId, muluId))
        children[rec.ParentId].append(rec.MuluId);
    QList<int> ids;
    QList<int> stack{muluId};
    // seen keeps a row that is reached twice from being listed or walked again.
    QSet<int> seen;
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
        QList<int> below = children.value(id);
        // Children are sorted ascending and pushed in reverse, so the smallest id is popped next.
        // Children 9, 4, 7 are pushed 9, 7, 4 and visited 4, 7, 9, each with its own subtree
        // before the next.
        std::sort(below.begin(), below.end());
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append(*it);
    }
    return ids;
}

BankArchiveExport::Outcome BankArchiveExport::exportCatalogues(const QList<int>& catalogueIds,
                                                               const QString& archivePath)
{
    Outcome out;
    // The outcome starts as a failure; only the end of a complete export switches the result and
    // message to success.
    out.message = BankArchiveTexts::ExportFailed;
    // Reset so the first report of this export is not dropped as a repeat of an earlier export's
    // step.
    m_lastPermille = -1;
    // The folder and both table files in it are removed when work goes out of scope, whether the
    // export succeeds or not.
    QTemporaryDir work;
    if (!work.isValid()) {
        out.detail = QStringLiteral("cannot make a temporary folder: %1").arg(work.errorString());
        return out;
    }
    const QString questionsPath = work.filePath(BankArchiveTexts::QuestionsFile);
    const QString cataloguesPath = work.filePath(BankArchiveTexts::CataloguesFile);
    try {
        // The reads share one transaction. It is never committed: rolling it back also removes the
        // id table, on both engines.
        db::Transaction tx(m_db, db::Transaction::Mode::Reading);
        const QString idTable = db::CatalogueTempTableName::make().identifier;
        m_db.createTempTable(idTable, QStringLiteral("MULU_ID INTEGER"));
        const QList<CatalogueRow> rows = readCatalogues(idTable, catalogueIds);
        // No rows means the first id, the top of the subtree, is missing.
        if (rows.isEmpty()) {
            out.result = Result::CatalogueMissing;
            out.detail = QStringLiteral("catalogue %1 does not exist").arg(catalogueIds.value(0));
            return out;
        }
        const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
        // The count runs after readCatalogues has pruned the id table, so it covers only the
        // catalogues exported; it serves as the progress total.
        const qint64 total = m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + stid +
                                         QStringLiteral(" WHERE MULU_ID IN (SELECT MULU_ID FROM ") + idTable +
                                         QLatin1Char(')'))
                                 .toLongLong();
        writeCatalogues(cataloguesPath, rows);
        out.questions = writeQuestions(questionsPath, idTable, total);
        out.catalogues = int(rows.size());
    } catch (const db::DbError& e) {
        out.detail = QString::fromStdString(e.what());
        return out;
    } catch (const TableFileError& e) {
        out.detail = e.text();
        return out;
    }
    // Packing runs after the transaction has ended and both table files are complete.
    if (!pack(work.path(), archivePath, out))
        return out;
    out.result = Result::Done;
    out.message = BankArchiveTexts::ExportSucceeded;
    return out;
}

QList<BankArchiveExport::CatalogueRow> BankArchiveExport::readCatalogues(const QString& idTable,
                                                                         const QList<int>& catalogueIds)
{
    // Ids are inserted IdsPerInsert at a time: 450 ids take statements of 200, 200 and 50 rows.
    for (qsizetype i = 0; i < catalogueIds.size(); i += IdsPerInsert) {
        const QList<int> part = catalogueIds.mid(i, IdsPerInsert);
        QVariantList values;
        for (int id : part)
            values << id;
        m_db.exec(QStringLiteral("INSERT INTO ") + idTable + QStringLiteral(" (MULU_ID) VALUES ") +
                      placeholders(int(part.size()), 1),
                  values);
    }
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT MULU_ID, MULU_NAME, CHILD, ID_PARENT, PWS FROM ") + mulu +
                  QStringLiteral(" WHERE MULU_ID IN (SELECT MULU_ID FROM ") + idTable + QLatin1Char(')'));
    QHash<int, CatalogueRow> found;
    while (q.next()) {
        CatalogueRow row;
        row.id = q.value(0).toInt();
        row.name = q.value(1);
        row.child = q.value(2).toBool();
        row.parent = q.value(3).toInt();
        row.pws = q.value(4).toString();
        found.insert(row.id, row);
    }

    // The top, then each catalogue whose parent made it in, in the order given.
    QList<CatalogueRow> rows;
    QSet<int> kept;
    // Example: ids 10, 11 and 12, where 11 was deleted meanwhile and 12 lies below it. 10 is kept,
    // 11 is not found, and 12 is skipped because its parent 11 is not in kept.
    for (int i = 0; i < catalogueIds.size(); ++i) {
        const auto it = found.constFind(catalogueIds[i]);
        // A missing top ends the export with no rows; a later id that is missing or repeated is
        // skipped.
        if (it == found.constEnd() || kept.contains(it->id)) {
            if (i == 0)
                return {};
            continue;
        }
        CatalogueRow row = *it;
        // The top's parent becomes 0 so the archive reader takes it as a top.
        if (i == 0)
            row.parent = 0;
        else if (!kept.contains(row.parent))
            continue;
        // A password left in the clear by older rows leaves the database only as a hash.
        if (questionbank::CatalogueLock::needsRehash(row.pws))
            row.pws = questionbank::CatalogueLock::storedForm(row.pws);
        kept.insert(row.id);
        rows.append(row);
    }
    // Questions are taken from the catalogues exported and no others.
    for (int id : catalogueIds)
        if (!kept.contains(id))
            m_db.exec(QStringLiteral("DELETE FROM ") + idTable + QStringLiteral(" WHERE MULU_ID = ?"), {id});
    return rows;
}

void BankArchiveExport::writeCatalogues(const QString& path, const QList<CatalogueRow>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TableFileError(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    using TableFile::Type;
    const QStringList& names = BankArchiveCatalogues::Columns;
    // The column types follow the order of BankArchiveCatalogues::Columns, which the reader looks
    // up by name.
    TableFileWriter writer(file, {{names[0], Type::Int},
                                  {names[1], Type::Text},
                                  {names[2], Type::Bool},
                                  {names[3], Type::Int},
                                  {names[4], Type::Text}});
    for (const CatalogueRow& row : rows)
        writer.writeRow({row.id, row.name, row.child, row.parent, row.pws});
    writer.finish();
    if (!file.flush())
        throw TableFileError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

int BankArchiveExport::writeQuestions(const QString& path, const QString& idTable, qint64 total)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TableFileError(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // WHERE 1=0 returns no rows but still yields the table's columns, so every column is exported.
    const QSqlRecord record =
        m_db.exec(QStringLiteral("SELECT * FROM ") + stid + QStringLiteral(" WHERE 1=0")).record();
    // ST_ID is needed to start each batch after the last id written.
    const int idAt = record.indexOf(QStringLiteral("ST_ID"));
    if (idAt < 0)
        throw TableFileError(QStringLiteral("%1 has no ST_ID column").arg(stid));
    TableFileWriter writer(file, TableFile::columnsOf(record));

    // Batches by id: no engine holds more than one batch of documents at a time.
    const QString select = QStringLiteral("SELECT * FROM ") + stid +
                           QStringLiteral(" WHERE MULU_ID IN (SELECT MULU_ID FROM ") + idTable +
                           QStringLiteral(") AND ST_ID > ? ORDER BY ST_ID LIMIT ?");
    // Each statement takes up to m_batchSize questions with ST_ID above the last one written. With
    // 64 per batch and 130 questions the statements return 64, 64 and 2. With 128 questions a
    // third statement returns 0. Either short batch ends the loop.
    qint64 last = -1;
    int done = 0;
    report(BankArchiveProgress::Stage::ReadingQuestions, 0, total);
    QVariantList values(record.count());
    for (;;) {
        QSqlQuery q = m_db.exec(select, {last, m_batchSize});
        int rows = 0;
        while (q.next()) {
            // values is reused for every row; its size equals the record's column count.
            for (int i = 0; i < values.size(); ++i)
                values[i] = q.value(i);
            writer.writeRow(values);
            last = q.value(idAt).toLongLong();
            ++rows;
            report(BankArchiveProgress::Stage::ReadingQuestions, ++done, total);
        }
        if (rows < m_batchSize)
            break;
    }
    writer.finish();
    if (!file.flush())
        throw TableFileError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return done;
}

bool BankArchiveExport::pack(const QString& folder, const QString& archivePath, Outcome& out)
{
    archive::TBackupFile backup;
    backup.setBackupTitle(BankArchiveTexts::Title);
    backup.setBackupMode(archive::BackupMode::bmAll);
    backup.setCompressionLevel(archive::CompressionLevel::clFastest);
    backup.setMaxSize(0);
    backup.setSaveFileId(false);
    // The archive's percent is reported against a total of 100 for the packing stage.
    backup.setOnProgress([this](const QString&, int percent, bool&) {
        report(BankArchiveProgress::Stage::Packing, percent, 100);
    });
    // Stored under their bare names: the archive tells nothing about this computer's folders.
    QList<archive::BackupItem> items;
    // Both table files are taken from the work folder, and storedName sets the entry name inside
    // the archive.
    for (const QString& name : {BankArchiveTexts::QuestionsFile, BankArchiveTexts::CataloguesFile}) {
        archive::BackupItem item;
        item.storedName = name;
        item.sourcePath = QDir(folder).filePath(name);
        items.append(item);
    }
    if (backup.backupItems(items, archivePath))
        return true;
    // archiveError keeps the archive's own text apart from the combined detail.
    out.archiveError = backup.lastErrorText();
    out.detail = backup.lastErrorText() + QStringLiteral(": ") + backup.errorDetail();
    return false;
}

void BankArchiveExport::report(BankArchiveProgress::Stage stage, qint64 done, qint64 total)
{
    // Without a callback nothing is reported.
    if (!m_progress)
        return;
    const BankArchiveProgress p{stage, done, total};
    const int permille = p.permille();
    // A call per step of the scale, not per row.
    if (permille == m_lastPermille && done != total)
        return;
    m_lastPermille = permille;
    m_progress(p);
}

} // namespace korvo::exchange
