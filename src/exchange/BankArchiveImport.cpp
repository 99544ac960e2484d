#include "exchange/BankArchiveImport.h"

#include "archive/TBackupFile.h"
#include "db/BatchInsert.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "exchange/BankArchiveCatalogues.h"
#include "exchange/BankArchiveTexts.h"
#include "exchange/StoredDocumentCheck.h"
#include "exchange/TableFileError.h"
#include "exchange/TableFileReader.h"
#include "questionbank/QuestionCatalogueRights.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace korvo::exchange {

namespace {

// A bank archive holds two files; a few more entries are read past, many are a damaged archive.
constexpr int MaxArchiveEntries = 16;

[[noreturn]] void damagedQuestionTable(const QString& what)
{
    throw TableFileError(QStringLiteral("damaged question table: %1").arg(what));
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw TableFileError(QStringLiteral("cannot open %1: %2").arg(file.fileName(), file.errorString()));
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    const std::optional<QVariant> v = TableFile::convert(value, TableFile::Type::Int);
    if (!v || v->isNull())
        return std::nullopt;
    return v->toLongLong();
}

TableFileReader::Limits readLimits()
{
    TableFileReader::Limits limits;
    limits.maxValueSize = BankArchiveImport::MaxValueSize;
    limits.maxRowSize = BankArchiveImport::MaxRowSize;
    return limits;
}

// A question whose stored document does not open is refused with the import: it would fail every
// later view and output of it.
struct DamagedDocument
{
    QString message;
    QString detail;
};

qint64 valueBytes(const QVariant& v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::QByteArray)
        return v.toByteArray().size();
    if (id == QMetaType::QString)
        return v.toString().size() * 2;
    return 8;
}

} // namespace

// What the check of the question table found.
struct BankArchiveImport::Checked
{
    qint64 rows = 0;
    QSet<qint64> types;
    QStringList columns;
};

// The columns an imported question is written with: MULU_ID and MODIFYTIME first (new values), then
// every column of the course's question table that the file holds, but its id.
struct BankArchiveImport::QuestionColumns
{
    QStringList names;
    QList<int> fileIndex;
    QList<QMetaType> types;
};

BankArchiveImport::BankArchiveImport(db::Database& db, int courseId, int userAccount)
    : m_db(db), m_courseId(courseId), m_userAccount(userAccount)
{
}

BankArchiveImport::Outcome BankArchiveImport::importFile(const QString& archivePath)
{
    Outcome out;
    out.message = BankArchiveTexts::ImportFailed;
    m_lastPermille = -1;

    archive::TBackupFile probe;
    const std::optional<archive::ArchiveInfo> info = probe.readArchiveInfo(archivePath);
    if (!info || info->title != BankArchiveTexts::Title) {
        out.result = Result::WrongFile;
        out.message = BankArchiveTexts::WrongFile;
        out.detail = info ? QStringLiteral("the archive's title is \"%1\"").arg(info->title)
                          : QStringLiteral("%1: %2").arg(probe.lastErrorText(), probe.errorDetail());
        if (!info) {
            out.archiveError = probe.lastErrorText();
            // A file that cannot be opened at all ends the import with the archive's error alone.
            if (probe.lastError() == archive::CannotReadArchive)
                out.message.clear();
        }
        return out;
    }

    // A folder of our own (readable by this user only) that goes with everything in it.
    QTemporaryDir work;
    if (!work.isValid()) {
        out.detail = QStringLiteral("cannot make a temporary folder: %1").arg(work.errorString());
        return out;
    }
    if (!unpack(archivePath, work.path(), out))
        return out;

    try {
        QFile catalogueFile(work.filePath(BankArchiveTexts::CataloguesFile));
        openForReading(catalogueFile);
        TableFileReader catalogueReader(catalogueFile, readLimits());
        QList<BankArchiveCatalogue> catalogues = BankArchiveCatalogues::read(catalogueReader);

        const QString questionsPath = work.filePath(BankArchiveTexts::QuestionsFile);
        const Checked checked = checkQuestions(questionsPath, catalogues);
        const QList<qint64> missing = missingTypes(checked);
        if (!missing.isEmpty()) {
            out.result = Result::TypesMismatch;
            out.message = BankArchiveTexts::TypesMismatch;
            QStringList ids;
            for (qint64 id : missing)
                ids << QString::number(id);
            out.detail = QStringLiteral("question types %1 are not in course %2")
                             .arg(ids.join(QStringLiteral(", ")))
                             .arg(m_courseId);
            return out;
        }
        write(questionsPath, catalogues, checked, out);
    } catch (const DamagedDocument& e) {
        out.message = e.message;
        out.detail = e.detail;
        return out;
    } catch (const TableFileError& e) {
        out.detail = e.text();
        return out;
    } catch (const db::DbError& e) {
        out.detail = QString::fromStdString(e.what());
        return out;
    }
    return out;
}

bool BankArchiveImport::unpack(const QString& archivePath, const QString& folder, Outcome& out)
{
    archive::TBackupFile backup;
    backup.setRestoreMode(archive::RestoreMode::rmAll);
    backup.setRestoreFullPath(false);
    backup.setMaxEntries(MaxArchiveEntries);
    // An archive that unpacks beyond three quarters of the free space is refused before it fills the disk.
    const qint64 room = QStorageInfo(folder).bytesAvailable();
    if (room > 0)
        backup.setMaxRestoredSize(qMin(backup.maxRestoredSize(), room / 4 * 3));

    // Only the two table files are unpacked, each once, under its own name.
    QSet<QString> seen;
    bool twice = false;
    backup.setOnRestoreFile([&](QString& name, quint32, bool& doRestore) {
        const QString bare = QFileInfo(name).fileName().toLower();
        if (bare != BankArchiveTexts::QuestionsFile && bare != BankArchiveTexts::CataloguesFile) {
            doRestore = false;
            return;
        }
        if (seen.contains(bare)) {
            twice = true;
            doRestore = false;
            return;
        }
        seen.insert(bare);
        name = bare;
    });
    backup.setOnProgress([this](const QString&, int percent, bool&) {
        report(BankArchiveProgress::Stage::Unpacking, percent, 100);
    });
    if (!backup.restore(archivePath, folder)) {
        if (backup.lastError() != archive::NoError)
            out.archiveError = backup.lastErrorText();
        out.detail = backup.lastError() != archive::NoError
                         ? QStringLiteral("%1: %2").arg(backup.lastErrorText(), backup.errorDetail())
                         : QStringLiteral("the archive cannot be read");
        return false;
    }
    if (twice || seen.size() != 2) {
        out.detail = twice ? QStringLiteral("the archive holds a table file twice")
                           : QStringLiteral("the archive lacks %1 or %2")
                                 .arg(BankArchiveTexts::QuestionsFile, BankArchiveTexts::CataloguesFile);
        return false;
    }
    return true;
}

BankArchiveImport::Checked BankArchiveImport::checkQuestions(const QString& path,
                                                             const QList<BankArchiveCatalogue>& catalogues)
{
    QSet<qint64> known;
    for (const BankArchiveCatalogue& c : catalogues)
        known.insert(c.oldId);

    QFile file(path);
    openForReading(file);
    const qint64 size = file.size();
    TableFileReader reader(file, readLimits());
    const int muluAt = reader.columnIndex(QStringLiteral("MULU_ID"));
    const int txAt = reader.columnIndex(QStringLiteral("TX"));
    if (muluAt < 0 || txAt < 0)
        damagedQuestionTable(QStringLiteral("no MULU_ID or TX column"));

    // The catalogue, the type and the two documents are held, one row at a time; the rest (the web
    // copies among it) is read past.
    const QList<QPair<QString, QString>> documents = {{QStringLiteral("ST_NR"), QStringLiteral("题目")},
                                                      {QStringLiteral("ST_DA"), QStringLiteral("答案")}};
    QList<bool> keep = reader.keeping(
        {QStringLiteral("MULU_ID"), QStringLiteral("TX"), documents[0].first, documents[1].first});
    Checked checked;
    for (const TableFile::Column& c : reader.columns())
        checked.columns << c.name;
    QVariantList values;
    // A document that does not open is said once the whole table has been read and found intact: a
    // damaged table is a damaged table, whatever it breaks first.
    std::optional<DamagedDocument> damagedDocument;
    report(BankArchiveProgress::Stage::Checking, 0, size);
    while (reader.next(values, keep)) {
        const std::optional<qint64> mulu = wholeNumber(values[muluAt]);
        if (!mulu || !known.contains(*mulu))
            damagedQuestionTable(QStringLiteral("question row %1 belongs to no catalogue of the archive")
                                     .arg(reader.rowsRead()));
        if (!values[txAt].isNull()) {
            const std::optional<qint64> tx = wholeNumber(values[txAt]);
            if (!tx)
                damagedQuestionTable(
                    QStringLiteral("question row %1 has no valid type").arg(reader.rowsRead()));
            checked.types.insert(*tx);
        }
        for (const auto& [column, kind] : documents) {
            const int at = reader.columnIndex(column);
            if (damagedDocument || at < 0 || values[at].isNull())
                continue;
            if (const std::optional<QString> problem = StoredDocumentCheck::problem(values[at].toByteArray()))
                damagedDocument =
                    DamagedDocument{BankArchiveTexts::damagedDocument(reader.rowsRead(), kind, *problem),
                                    QStringLiteral("question row %1: the %2 document does not open: %3")
                                        .arg(reader.rowsRead())
                                        .arg(column, *problem)};
        }
        report(BankArchiveProgress::Stage::Checking, reader.position(), size);
    }
    if (damagedDocument)
        throw *damagedDocument;
    checked.rows = reader.rowsRead();
    report(BankArchiveProgress::Stage::Checking, size, size);
    return checked;
}

QList<qint64> BankArchiveImport::missingTypes(const Checked& checked)
{
    QSet<qint64> course;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT TX_ID FROM ") + db::courseTable(db::CourseTable::Tx, m_courseId));
    while (q.next())
        course.insert(q.value(0).toLongLong());
    QList<qint64> missing;
    for (qint64 tx : checked.types)
        if (!course.contains(tx))
            missing << tx;
    std::sort(missing.begin(), missing.end());
    return missing;
}

BankArchiveImport::QuestionColumns BankArchiveImport::questionColumns(const QList<QString>& fileColumns)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    const QSqlRecord target =
        m_db.exec(QStringLiteral("SELECT * FROM ") + stid + QStringLiteral(" WHERE 1=0")).record();
    QuestionColumns columns;
    for (int i = 0; i < target.count(); ++i) {
        const QString name = target.fieldName(i);
        if (name.compare(QLatin1String("ST_ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("MULU_ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("MODIFYTIME"), Qt::CaseInsensitive) == 0)
            continue;
        const auto at = std::find_if(fileColumns.cbegin(), fileColumns.cend(), [&](const QString& c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A column the file does not have keeps the table's default.
        if (at == fileColumns.cend())
            continue;
        columns.names << name;
        columns.fileIndex << int(at - fileColumns.cbegin());
        columns.types << target.field(i).metaType();
    }
    return columns;
}

void BankArchiveImport::write(const QString& questionsPath, const QList<BankArchiveCatalogue>& catalogues,
                              const Checked& checked, Outcome& out)
{
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    const QuestionColumns columns = questionColumns(checked.columns);
    const QDateTime now = m_db.serverTime();

    QFile file(questionsPath);
    openForReading(file);
    TableFileReader reader(file, readLimits());
    const int muluAt = reader.columnIndex(QStringLiteral("MULU_ID"));
    // Only what is written is held: a column the course's table lacks is streamed past.
    QList<bool> keep(reader.columns().size(), false);
    keep[muluAt] = true;
    for (int at : columns.fileIndex)
        keep[at] = true;

    // One batch of documents may take longer to write than a window's statement may; a lock held by
    // another client still ends the import after the usual wait.
    const db::CommandTimeout longWork(m_db, db::Database::LongWorkTimeoutSeconds);
    // The first statement of the transaction writes: on SQLite it then waits for another writer
    // instead of failing on a snapshot that another import has made old.
    db::Transaction tx(m_db);

    // The catalogues in the archive's order, parents first, as few statements as their parents allow:
    // a catalogue whose parent is still waiting to be written starts the next statement. The new
    // catalogues are nobody else's until the commit, so there is no row to lock.
    QHash<qint64, int> newIds;
    QList<int> created;
    db::BatchInsert catalogueRows(m_db, mulu,
                                  {QStringLiteral("MULU_NAME"), QStringLiteral("ID_PARENT"),
                                   QStringLiteral("CHILD"), QStringLiteral("PWS")},
                                  QStringLiteral("MULU_ID"));
    QSet<qint64> waiting;
    const auto writeCatalogues = [&] {
        catalogueRows.flush();
        for (qsizetype i = created.size(); i < catalogueRows.ids().size(); ++i) {
            created << int(catalogueRows.ids()[i]);
            newIds.insert(catalogues[i].oldId, created.last());
        }
        waiting.clear();
    };
    for (const BankArchiveCatalogue& c : catalogues) {
        if (waiting.contains(c.oldParent))
            writeCatalogues();
        const int parent = c.oldParent == 0 ? 0 : newIds.value(c.oldParent);
        catalogueRows.add({c.name, parent, c.hasChildren, QStringLiteral("")});
        waiting.insert(c.oldId);
    }
    writeCatalogues();
    questionbank::QuestionCatalogueRights::writeCreatorRights(m_db, m_courseId, m_userAccount, created);

    QStringList names = {QStringLiteral("MULU_ID"), QStringLiteral("MODIFYTIME")};
    names << columns.names;
    db::BatchInsert questionRows(m_db, stid, names);
    questionRows.setMaxRowsPerStatement(m_batchSize);
    qint64 batchBytes = 0;

    int done = 0;
    QVariantList values;
    QVariantList row;
    report(BankArchiveProgress::Stage::WritingQuestions, 0, checked.rows);
    while (reader.next(values, keep)) {
        const std::optional<qint64> old = wholeNumber(values[muluAt]);
        const auto target = old ? newIds.constFind(*old) : newIds.constEnd();
        if (target == newIds.constEnd())
            damagedQuestionTable(QStringLiteral("question row %1 belongs to no catalogue of the archive")
                                     .arg(reader.rowsRead()));
        row.clear();
        row << *target << now;
        for (int k = 0; k < columns.names.size(); ++k) {
            const std::optional<QVariant> v =
                TableFile::convertForField(values[columns.fileIndex[k]], columns.types[k]);
            if (!v)
                damagedQuestionTable(QStringLiteral("question row %1: %2 does not fit the column")
                                         .arg(reader.rowsRead())
                                         .arg(columns.names[k]));
            batchBytes += valueBytes(*v);
            row << *v;
        }
        questionRows.add(row);
        if (questionRows.waitingRows() == 0)
            batchBytes = 0; // the batch was full and is written
        else if (batchBytes >= MaxBatchBytes) {
            questionRows.flush();
            batchBytes = 0;
        }
        report(BankArchiveProgress::Stage::WritingQuestions, ++done, checked.rows);
    }
    questionRows.flush();
    if (reader.rowsRead() != checked.rows)
        damagedQuestionTable(QStringLiteral("the table changed while it was read"));
    tx.commit();

    out.result = Result::Done;
    out.message = BankArchiveTexts::ImportSucceeded;
    out.detail.clear();
    out.catalogueIds = created;
    out.questions = done;
}

void BankArchiveImport::report(BankArchiveProgress::Stage stage, qint64 done, qint64 total)
{
    if (!m_progress)
        return;
    const BankArchiveProgress p{stage, done, total};
    const int permille = p.permille();
    if (permille == m_lastPermille && done != total)
        return;
    m_lastPermille = permille;
    m_progress(p);
}

} // namespace korvo::exchange
