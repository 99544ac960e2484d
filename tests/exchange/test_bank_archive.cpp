// Question-bank archives on both engines: a subtree with passwords, statistics and documents leaves
// and arrives whole under new ids, beside catalogues that were there before; two imports at once keep
// apart; hostile archives write nothing; and korvoctl's export-bank and import-bank.
#include "TestDatabase.h"

#include "RandomBytes.h"
#include "app/PasswordHasher.h"
#include "archive/TBackupFile.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "db/UserStore.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/BankArchiveImport.h"
#include "exchange/BankArchiveTexts.h"
#include "exchange/TableFileWriter.h"
#include "korvoctl/Commands.h"
#include "questionbank/CatalogueLock.h"
#include "word/DocxPackage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtEndian>
#include <random>
#include <thread>
#include <zlib.h>

using namespace korvo;
using namespace korvo::exchange;
namespace Texts = korvo::exchange::BankArchiveTexts;
using TableFile::Type;

namespace {

// A stored document: a DOCX package that carries payload as a picture part.
QByteArray documentWith(const QByteArray& payload)
{
    // Builds a minimal DOCX and stores payload in it as a png picture part. The result is a
    // package the import can open again, which StoredDocumentsThatDoNotOpenAreRefused depends on.
    // Different payloads give documents with different bytes, so canonical() tells questions apart
    // by the hash of the document.
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    doc.addImage(doc.mainPartName(), payload, QStringLiteral("png"));
    return doc.toBytes();
}

// Returns the four little-endian bytes of v. For example, le32(1) gives 01 00 00 00. The hostile
// cases use it to write header fields and chunk lengths into an archive byte by byte.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Returns an empty array when the file cannot be opened, so a caller cannot tell a missing file
// from an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open is recorded as a fatal failure through ASSERT_TRUE, which returns from this
// helper. The file is closed when f goes out of scope, so the bytes are on disk before the caller
// reads the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The columns a question is compared by: all but its id, its catalogue and its time of change.
const QStringList ContentColumns = {"TX",          "NANDU",       "ZHISHI",
                                    "ZHONGYAO",    "FENZHI",      "TIMEOVER",
                                    "ZJTIMES",     "USED",        "CORRECTTIMES",
                                    "FINISHTIMES", "HAVEMEDIA",   "MediaFileName",
                                    "TORFANSWER",  "A",           "B",
                                    "C",           "D",           "E",
                                    "F",           "ANSWERCOUNT", "ST_NR",
                                    "ST_DA",       "NrText",      "NrWeb",
                                    "DaWeb",       "NrPlain",     "DaPlain"};

// A value as text that reads the same on both engines (flags as 0/1, blobs by size and hash).
QString canonical(const QVariant& v)
{
    // Checks for NULL first. Otherwise a null value would print as an empty string and match a
    // real empty text in another row.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Switches on the type the driver returned for the value. For example, a 40000-byte document
    // becomes "blob <size> <64 hex digits of SHA-256>", so mismatches stay short in failure output
    // and rows compare by value.
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        return QStringLiteral("blob %1 %2")
            .arg(v.toByteArray().size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256).toHex()));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // QString::number uses six significant digits by default, so a score of 2.5 reads "2.5"
    // whether the engine returns it as 2.5 or as a longer binary expansion.
    case QMetaType::Double:
        return QString::number(v.toDouble());
    // Integers, texts and times fall back to toString().
    default:
        return v.toString();
    }
}

// One row of a course's catalogue (Mulu) table, as read by catalogues(). An id of 0 is the "not
// found" value that catalogueNamed returns.
struct CatalogueRow
{
    int id = 0;
    QString name;
    int parent = 0;
    bool child = false;
    QString pws;
};

// Fixture for the TEST_P tests in this file, instantiated per engine by KORVO_DB_TEST_SUITE at the
// end. Each test starts with a fresh schema and a source course. The temporary directory holds
// every archive a test writes.
class BankArchiveTest : public test::DbTest
{
protected:
    // The schema must exist before addCourse can create the course's tables. The hasher is set to
    // its minimal cost before buildSubtree stores any catalogue password. An unusable temporary
    // directory stops the test in SetUp, before any archive path is formed.
    void SetUp() override
    {
        DbTest::SetUp();
        initSchema();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        source = db::CourseStore(db()).addCourse(QStringLiteral("电工"));
        ASSERT_TRUE(dir.isValid());
    }

    // Every archive lives in the fixture's temporary directory, so repeated names such as
    // hostile.bck simply overwrite the previous case's file.
    QString archivePath(const QString& name = QStringLiteral("bank.bck")) const { return dir.filePath(name); }

    // Inserts with CHILD false, then sets CHILD on the parent, so the stored flags always match
    // the tree built so far. A default (null) QString would bind as SQL NULL, so the ternary
    // stores an empty text instead. The id comes back from the MULU_ID column.
    int addCatalogue(int course, const QString& name, int parent = 0, const QString& pws = {})
    {
        const QString mulu = db::courseTable(db::CourseTable::Mulu, course);
        const int id = int(db().insert(
            QStringLiteral("INSERT INTO ") + mulu +
                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, ?)"),
            {name, parent, false, pws.isEmpty() ? QStringLiteral("") : pws}, QStringLiteral("MULU_ID")));
        if (parent)
            db().exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    // A question with every kind of value: statistics, an answer key, documents (one larger than the
    // table files' buffer), a NULL document and Chinese texts. text makes it unique.
    int addQuestion(int course, int mulu, const QString& text, int tx = 2, qsizetype documentSize = 40000)
    {
        // The seed comes from the text, so questions with different texts get different random
        // documents and so different content rows.
        const unsigned seed = unsigned(qHash(text));
        // The values are in ContentColumns order, 27 in all. tx goes to TX and 2.5 to FENZHI. The
        // typed null goes to TORFANSWER. ST_NR holds a documentSize-byte document and ST_DA one a
        // third as large. NrWeb is a null blob, and DaWeb holds 5000 raw bytes that are not a
        // package.
        const QVariantList values = {tx,
                                     3,
                                     2,
                                     4,
                                     2.5,
                                     120,
                                     7,
                                     11,
                                     5,
                                     9,
                                     true,
                                     QStringLiteral("media/") + text + ".mp3",
                                     QVariant(QMetaType(QMetaType::Bool)),
                                     true,
                                     false,
                                     true,
                                     false,
                                     false,
                                     false,
                                     4,
                                     documentWith(korvo::test::randomBytes(documentSize, seed)),
                                     documentWith(korvo::test::randomBytes(documentSize / 3, seed + 1)),
                                     QStringLiteral("题目") + text,
                                     QVariant(QMetaType(QMetaType::QByteArray)),
                                     korvo::test::randomBytes(5000, seed + 2),
                                     QStringLiteral("纯文本 ") + text,
                                     QStringLiteral("答案 ") + text};
        // MULU_ID and a fixed MODIFYTIME come first, matching the column list below. The fixed
        // time lets expectSubtreeArrived check that an import sets a time of its own.
        QVariantList all = {mulu, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))};
        all += values;
        // One "?" per bound value, 29 in all (2 + 27), so the placeholder list always matches the
        // column list.
        return int(db().insert(QStringLiteral("INSERT INTO ") +
                                   db::courseTable(db::CourseTable::Stid, course) +
                                   QStringLiteral(" (MULU_ID, MODIFYTIME, ") +
                                   ContentColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                   QStringList(all.size(), QStringLiteral("?")).join(',') + QLatin1Char(')'),
                               all, QStringLiteral("ST_ID")));
    }

    // The content of the questions of one catalogue, each as one line of canonical values, sorted.
    QStringList contentOf(int course, int mulu)
    {
        // Only ContentColumns are selected, so questions in two courses compare equal despite
        // different ids, catalogues and times. The rows are sorted afterwards because neither
        // engine guarantees row order without ORDER BY.
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT ") + ContentColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                db::courseTable(db::CourseTable::Stid, course) + QStringLiteral(" WHERE MULU_ID = ?"),
            {mulu});
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < ContentColumns.size(); ++i)
                row << canonical(q.value(i));
            rows << row.join(QStringLiteral(" | "));
        }
        rows.sort();
        return rows;
    }

    // Rows come back ordered by MULU_ID. ImportBesideExistingCataloguesMixesNothingUp compares
    // them by position with a snapshot.
    QList<CatalogueRow> catalogues(int course)
    {
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT MULU_ID, MULU_NAME, ID_PARENT, CHILD, PWS FROM ") +
                      db::courseTable(db::CourseTable::Mulu, course) + QStringLiteral(" ORDER BY MULU_ID"));
        QList<CatalogueRow> rows;
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toBool(),
                         q.value(4).toString()});
        return rows;
    }

    // Returns the first catalogue with this name under this parent, or a default row with id 0.
    // Callers guard against that row with ASSERT_EQ or ASSERT_NE on the id.
    CatalogueRow catalogueNamed(int course, const QString& name, int parent)
    {
        for (const CatalogueRow& c : catalogues(course))
            if (c.name == name && c.parent == parent)
                return c;
        return {};
    }

    // table is concatenated into the SQL, so it must be a table name produced by db::courseTable
    // or a fixed name.
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Rows of the course's catalogues, questions and of the rights table, to show that nothing was written.
    QList<int> footprint(int course)
    {
        // Catalogue, question and rights row counts in that order. Tests compare the list before
        // and after an import; any row written and not rolled back shows up as a difference.
        return {count(db::courseTable(db::CourseTable::Mulu, course)),
                count(db::courseTable(db::CourseTable::Stid, course)), count(QStringLiteral("TkRight"))};
    }

    // Counts the rights rows of one account on one catalogue. expectSubtreeArrived expects five
    // per imported catalogue.
    int rightsRows(int account, int course, int mulu)
    {
        return db()
            .scalar(QStringLiteral(
                        "SELECT count(*) FROM TkRight WHERE saccount = ? AND course_id = ? AND mulu_id = ?"),
                    {account, course, mulu})
            .toInt();
    }

    BankArchiveExport::Outcome exportSubtree(int mulu, const QString& path)
    {
        // subtree(mulu) lists the catalogue and its descendants. A batch size of 2 makes even
        // three questions span several batches, so batch boundaries are exercised.
        BankArchiveExport exporter(db(), source);
        exporter.setBatchSize(2); // several batches even for a few questions
        return exporter.exportCatalogues(exporter.subtree(mulu), path);
    }

    BankArchiveImport::Outcome importInto(int course, const QString& path, int account = 3001)
    {
        // Account 3001 is the default importer. Its rights rows are what expectSubtreeArrived and
        // the footprint check count.
        BankArchiveImport importer(db(), course, account);
        importer.setBatchSize(2);
        return importer.importFile(path);
    }

    // The subtree the tests carry about:
    //   电工基础 (password) -> 第一章 (2 questions), 第二章 -> 第一节 (1 question, a large document), 第三章
    //   (empty)
    // and beside it 其他 (1 question), which stays at home.
    void buildSubtree()
    {
        // Only the top catalogue has a password, stored in CatalogueLock's stored form. The import
        // must drop it. The ids are kept in fixture fields for the tests to export from and
        // compare against.
        top = addCatalogue(source, QStringLiteral("电工基础"), 0,
                           questionbank::CatalogueLock::storedForm(QStringLiteral("secret")));
        chapter1 = addCatalogue(source, QStringLiteral("第一章"), top);
        chapter2 = addCatalogue(source, QStringLiteral("第二章"), top);
        section = addCatalogue(source, QStringLiteral("第一节"), chapter2);
        chapter3 = addCatalogue(source, QStringLiteral("第三章"), top);
        other = addCatalogue(source, QStringLiteral("其他"));
        // The question types 1, 3 and 8 are spread out on purpose:
        // MissingQuestionTypeStopsBeforeAnythingIsAdded deletes types above 5, and the 600000-byte
        // document makes VolumesBesideTheArchiveAreNotRead split the archive.
        addQuestion(source, chapter1, QStringLiteral("1-1"), 1);
        addQuestion(source, chapter1, QStringLiteral("1-2"), 3);
        addQuestion(source, section, QStringLiteral("2-1-1"), 8, 600000);
        // This question lies outside top's subtree, so exporting top must leave it behind.
        addQuestion(source, other, QStringLiteral("other"));
    }

    // Checks that the subtree arrived under topId in course: names, structure, child flags, no password,
    // creator rights and the questions' content.
    void expectSubtreeArrived(int course, int topId, int account)
    {
        // The imported top is found by name at top level and must be exactly the id the import
        // reported first. ASSERT stops here so a missing top does not cascade into lookups under
        // id 0.
        const CatalogueRow t = catalogueNamed(course, QStringLiteral("电工基础"), 0);
        ASSERT_EQ(t.id, topId);
        EXPECT_TRUE(t.child);
        // The password stayed at home: an imported catalogue carries none.
        EXPECT_EQ(t.pws, QString());
        const CatalogueRow c1 = catalogueNamed(course, QStringLiteral("第一章"), t.id);
        const CatalogueRow c2 = catalogueNamed(course, QStringLiteral("第二章"), t.id);
        const CatalogueRow s = catalogueNamed(course, QStringLiteral("第一节"), c2.id);
        const CatalogueRow c3 = catalogueNamed(course, QStringLiteral("第三章"), t.id);
        // Each of the four descendants must exist (a non-zero id) and carry five rights rows for
        // the importing account. The top's rights are checked right after.
        for (const CatalogueRow* c : {&c1, &c2, &s, &c3}) {
            ASSERT_NE(c->id, 0);
            EXPECT_EQ(rightsRows(account, course, c->id), 5);
        }
        EXPECT_EQ(rightsRows(account, course, t.id), 5);
        // The child flags must follow the imported structure: only 第二章 has a sub-catalogue below
        // the top.
        EXPECT_FALSE(c1.child);
        EXPECT_TRUE(c2.child);
        EXPECT_FALSE(s.child);
        EXPECT_FALSE(c3.child);
        // Content compares against the source catalogues, including both documents, the NULL blob
        // and the statistics, so every column survived the trip.
        EXPECT_EQ(contentOf(course, c1.id), contentOf(source, chapter1));
        EXPECT_EQ(contentOf(course, s.id), contentOf(source, section));
        EXPECT_EQ(contentOf(course, c1.id).size(), 2);
        EXPECT_EQ(contentOf(course, s.id).size(), 1);
        EXPECT_TRUE(contentOf(course, c2.id).isEmpty());
        EXPECT_TRUE(contentOf(course, c3.id).isEmpty());
        // A time of change of its own.
        EXPECT_EQ(
            db().scalar(
                    QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Stid, course) +
                        QStringLiteral(" WHERE MULU_ID = ? AND MODIFYTIME IS NOT NULL AND MODIFYTIME <> ?"),
                    {c1.id, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))})
                .toInt(),
            2);
    }

    // Removed with the fixture, together with every archive and table file written into it.
    QTemporaryDir dir;
    // The course created in SetUp. Exports read from it, and several tests also import back into
    // it.
    int source = 0;
    // Set by buildSubtree. They stay 0 in tests that build their own catalogues.
    int top = 0, chapter1 = 0, chapter2 = 0, section = 0, chapter3 = 0, other = 0;
};

TEST_P(BankArchiveTest, SubtreeTravelsToAnotherCourseWhole)
{
    // The export covers top, 第一章, 第二章, 第一节 and 第三章, which makes 5 catalogues. Of the four
    // questions, only the three below top are exported.
    buildSubtree();
    const BankArchiveExport::Outcome exported = exportSubtree(top, archivePath());
    ASSERT_EQ(exported.result, BankArchiveExport::Result::Done) << exported.detail.toStdString();
    EXPECT_EQ(exported.message, Texts::ExportSucceeded);
    EXPECT_EQ(exported.catalogues, 5);
    EXPECT_EQ(exported.questions, 3);

    // The archive: titled "webpart", the two table files under their bare names.
    archive::TBackupFile reader;
    // restoreToMemory unpacks the archive's entries into files in stored order.
    QList<archive::ArchiveFile> files;
    ASSERT_TRUE(reader.restoreToMemory(archivePath(), files));
    EXPECT_EQ(reader.readArchiveInfo(archivePath())->title, Texts::Title);
    // Exactly two entries: the questions table first, then the catalogues table.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, Texts::QuestionsFile);
    EXPECT_EQ(files[1].name, Texts::CataloguesFile);

    // A fresh course, so every catalogue and question found afterwards came from this import.
    const int target = db::CourseStore(db()).addCourse(QStringLiteral("钳工"));
    const QList<int> before = footprint(target);
    const BankArchiveImport::Outcome imported = importInto(target, archivePath());
    ASSERT_EQ(imported.result, BankArchiveImport::Result::Done) << imported.detail.toStdString();
    EXPECT_EQ(imported.message, Texts::ImportSucceeded);
    EXPECT_EQ(imported.questions, 3);
    ASSERT_EQ(imported.catalogueIds.size(), 5);
    expectSubtreeArrived(target, imported.catalogueIds.first(), 3001);
    // 5 catalogues, 3 questions, and 25 rights rows, which is 5 catalogues × 5 rows for account
    // 3001.
    EXPECT_EQ(footprint(target), (QList<int>{before[0] + 5, before[1] + 3, before[2] + 25}));
    // The question that was not below the exported catalogue stayed at home.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") +
                              db::courseTable(db::CourseTable::Stid, target) +
                              QStringLiteral(" WHERE NrText = ?"),
                          {QStringLiteral("题目other")})
                  .toInt(),
              0);
}

TEST_P(BankArchiveTest, ImportBesideExistingCataloguesMixesNothingUp)
{
    buildSubtree();
    // Exporting from source and importing back into source puts originals and copies side by side
    // in one table.
    ASSERT_EQ(exportSubtree(top, archivePath()).result, BankArchiveExport::Result::Done);
    // Catalogues of the importing database whose passwords read like the exported ids: the old marker
    // would have taken them for imported ones, re-pointed their children and cleared their passwords.
    const QStringList oldIds = {QString::number(top), QString::number(chapter1), QString::number(chapter2),
                                QString::number(section), QString::number(chapter3)};
    // Each decoy is a top-level catalogue whose password equals one exported id as text.
    QList<int> decoys;
    for (const QString& id : oldIds)
        decoys << addCatalogue(source, QStringLiteral("旧目录") + id, 0, id);
    // A child under the first decoy, holding a question, so the decoy's CHILD flag and a question
    // are both part of the snapshot.
    const int decoyChild = addCatalogue(source, QStringLiteral("旧子目录"), decoys.first());
    addQuestion(source, decoyChild, QStringLiteral("decoy"));
    // Snapshot of every catalogue and its question content before either import.
    const QList<CatalogueRow> existing = catalogues(source);
    QHash<int, QStringList> existingContent;
    for (const CatalogueRow& c : existing)
        existingContent.insert(c.id, contentOf(source, c.id));

    // Twice into the course it came from: two separate copies, nothing matched against what is there.
    const BankArchiveImport::Outcome first = importInto(source, archivePath());
    // The second import reads the same file again; it must not reuse or match the first copy.
    const BankArchiveImport::Outcome second = importInto(source, archivePath());
    ASSERT_EQ(first.result, BankArchiveImport::Result::Done) << first.detail.toStdString();
    ASSERT_EQ(second.result, BankArchiveImport::Result::Done) << second.detail.toStdString();
    // Different top ids prove the two imports built two separate trees.
    EXPECT_NE(first.catalogueIds.first(), second.catalogueIds.first());

    const QList<CatalogueRow> after = catalogues(source);
    // Each import adds its 5 catalogues, so there are 10 new rows.
    ASSERT_EQ(after.size(), existing.size() + 10);
    // Position i in after must be the same catalogue as position i in existing. This holds when
    // every imported id sorts after all existing ones. Every field and the question content must
    // be untouched.
    for (int i = 0; i < existing.size(); ++i) {
        SCOPED_TRACE(existing[i].name.toStdString());
        EXPECT_EQ(after[i].id, existing[i].id);
        EXPECT_EQ(after[i].name, existing[i].name);
        EXPECT_EQ(after[i].parent, existing[i].parent);
        EXPECT_EQ(after[i].child, existing[i].child);
        EXPECT_EQ(after[i].pws, existing[i].pws);
        EXPECT_EQ(contentOf(source, existing[i].id), existingContent.value(existing[i].id));
    }
    // Each copy holds its own questions under its own catalogues.
    for (const BankArchiveImport::Outcome* o : {&first, &second}) {
        // Every catalogue of a copy other than its top must have its parent inside the same copy,
        // so no copy hangs under a decoy or under the other copy.
        QSet<int> ids(o->catalogueIds.cbegin(), o->catalogueIds.cend());
        for (const CatalogueRow& c : after)
            if (ids.contains(c.id) && c.id != o->catalogueIds.first())
                EXPECT_TRUE(ids.contains(c.parent)) << c.name.toStdString();
        const QString stid = db::courseTable(db::CourseTable::Stid, source);
        int questions = 0;
        // Sums the questions over the copy's own catalogues. Exactly 3 means none landed in the
        // other copy or in an existing catalogue.
        for (int id : o->catalogueIds)
            questions += db().scalar(QStringLiteral("SELECT count(*) FROM ") + stid +
                                         QStringLiteral(" WHERE MULU_ID = ?"),
                                     {id})
                             .toInt();
        EXPECT_EQ(questions, 3);
    }
}

TEST_P(BankArchiveTest, LeafCatalogueBecomesOneTopLevelCatalogue)
{
    buildSubtree();
    // Exporting the leaf 第一章 gives an archive of one catalogue.
    const BankArchiveExport::Outcome exported = exportSubtree(chapter1, archivePath());
    ASSERT_EQ(exported.result, BankArchiveExport::Result::Done);
    EXPECT_EQ(exported.catalogues, 1);
    // Imported into the source course, the leaf arrives at top level (parent 0) even though its
    // original sits under top.
    const BankArchiveImport::Outcome imported = importInto(source, archivePath(), 0);
    ASSERT_EQ(imported.result, BankArchiveImport::Result::Done) << imported.detail.toStdString();
    ASSERT_EQ(imported.catalogueIds.size(), 1);
    // Two catalogues named 第一章 now exist in source. Only the copy has parent 0, so the lookup
    // finds the imported one.
    const CatalogueRow leaf = catalogueNamed(source, QStringLiteral("第一章"), 0);
    EXPECT_EQ(leaf.id, imported.catalogueIds.first());
    EXPECT_FALSE(leaf.child);
    EXPECT_EQ(contentOf(source, leaf.id), contentOf(source, chapter1));

    // A catalogue that is gone cannot be exported.
    BankArchiveExport exporter(db(), source);
    // A missing id gives an empty subtree. Passing the id explicitly returns CatalogueMissing, and
    // the output file is not even created.
    EXPECT_TRUE(exporter.subtree(99999).isEmpty());
    EXPECT_EQ(exporter.exportCatalogues({99999}, archivePath(QStringLiteral("none.bck"))).result,
              BankArchiveExport::Result::CatalogueMissing);
    EXPECT_FALSE(QFile::exists(archivePath(QStringLiteral("none.bck"))));
}

TEST_P(BankArchiveTest, MissingQuestionTypeStopsBeforeAnythingIsAdded)
{
    buildSubtree();
    ASSERT_EQ(exportSubtree(top, archivePath()).result, BankArchiveExport::Result::Done);
    // The fresh course gets its question types. Deleting every type with TX_ID > 5 removes type 8,
    // which the section's question uses.
    const int target = db::CourseStore(db()).addCourse(QStringLiteral("钳工"));
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, target) +
              QStringLiteral(" WHERE TX_ID > 5"));
    // The footprint is unchanged and the detail names type 8, so the type check runs before any
    // catalogue or question is written.
    const QList<int> before = footprint(target);
    const BankArchiveImport::Outcome imported = importInto(target, archivePath());
    EXPECT_EQ(imported.result, BankArchiveImport::Result::TypesMismatch);
    EXPECT_EQ(imported.message, Texts::TypesMismatch);
    EXPECT_TRUE(imported.detail.contains(QStringLiteral("8"))) << imported.detail.toStdString();
    EXPECT_EQ(footprint(target), before);
}

TEST_P(BankArchiveTest, TwoImportsAtOnceOnTwoConnectionsKeepApart)
{
    // X holds only its child X1. X1 gets five questions and Y three; 3000-byte documents keep the
    // archives small.
    const int x = addCatalogue(source, QStringLiteral("X"));
    const int xChild = addCatalogue(source, QStringLiteral("X1"), x);
    const int y = addCatalogue(source, QStringLiteral("Y"));
    for (int i = 0; i < 5; ++i)
        addQuestion(source, xChild, QStringLiteral("x%1").arg(i), 2, 3000);
    for (int i = 0; i < 3; ++i)
        addQuestion(source, y, QStringLiteral("y%1").arg(i), 2, 3000);
    ASSERT_EQ(exportSubtree(x, archivePath(QStringLiteral("x.bck"))).result, BankArchiveExport::Result::Done);
    ASSERT_EQ(exportSubtree(y, archivePath(QStringLiteral("y.bck"))).result, BankArchiveExport::Result::Done);
    const int target = db::CourseStore(db()).addCourse(QStringLiteral("钳工"));

    // The second import starts on its own connection while the first one is writing its questions.
    // PostgreSQL lets it run to the end meanwhile; SQLite makes it wait for the first one's commit.
    BankArchiveImport::Outcome yOutcome;
    // Also serves as the "already started" flag: once the thread runs, joinable() is true and the
    // callback returns at once.
    std::thread second;
    const bool pg = db().engine() == db::Engine::PostgreSQL;
    const QString yPath = archivePath(QStringLiteral("y.bck"));
    // A batch size of 1 gives a progress report per question, so done == 2 means two of X's five
    // questions are written and the import is still inside its writing stage.
    BankArchiveImport first(db(), target, 3001);
    first.setBatchSize(1);
    first.setProgress([&](const BankArchiveProgress& p) {
        if (p.stage != BankArchiveProgress::Stage::WritingQuestions || p.done != 2 || second.joinable())
            return;
        // The thread captures yOutcome, yPath and target by reference. All three outlive it
        // because it is joined before the test reads them.
        second = std::thread([&] {
            // The second import uses its own connection made in the thread. A Qt database
            // connection may only be used from the thread that created it.
            auto other = scratch().connectAgain(QStringLiteral("second-import"));
            BankArchiveImport importer(*other, target, 3002);
            yOutcome = importer.importFile(yPath);
        });
        // On PostgreSQL the first import waits in its callback until the second has finished. On
        // SQLite that would never end, because the second waits for the first's commit, so there
        // the join happens only after importFile returns.
        if (pg)
            second.join();
    });
    const BankArchiveImport::Outcome xOutcome = first.importFile(archivePath(QStringLiteral("x.bck")));
    if (second.joinable())
        second.join();
    ASSERT_EQ(xOutcome.result, BankArchiveImport::Result::Done) << xOutcome.detail.toStdString();
    ASSERT_EQ(yOutcome.result, BankArchiveImport::Result::Done) << yOutcome.detail.toStdString();

    // Each import created its own top-level catalogue, and the questions match what was exported.
    const CatalogueRow newX = catalogueNamed(target, QStringLiteral("X"), 0);
    const CatalogueRow newX1 = catalogueNamed(target, QStringLiteral("X1"), newX.id);
    const CatalogueRow newY = catalogueNamed(target, QStringLiteral("Y"), 0);
    EXPECT_EQ(contentOf(target, newX1.id), contentOf(source, xChild));
    EXPECT_EQ(contentOf(target, newY.id), contentOf(source, y));
    EXPECT_TRUE(contentOf(target, newX.id).isEmpty());
    EXPECT_EQ(rightsRows(3001, target, newX1.id), 5);
    EXPECT_EQ(rightsRows(3002, target, newY.id), 5);
    // Rights go only to the account that ran the import: 3001 gets nothing on Y.
    EXPECT_EQ(rightsRows(3001, target, newY.id), 0);
    // 8 questions, X's 5 and Y's 3, with none lost or doubled under concurrency.
    EXPECT_EQ(count(db::courseTable(db::CourseTable::Stid, target)), 8);
}

// ---------------------------------------------------------------------------------------------------
// Hostile archives

QByteArray tableFile(const QList<TableFile::Column>& columns, const QList<QVariantList>& rows)
{
    // Rows go through TableFileWriter into an in-memory buffer. finish() runs before the bytes are
    // taken, so whatever the writer adds on closing is part of the result.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFileWriter writer(buffer, columns);
    for (const QVariantList& row : rows)
        writer.writeRow(row);
    writer.finish();
    return buffer.data();
}

QByteArray catalogueTable(const QList<QVariantList>& rows)
{
    // Catalogue rows are given as mulu_id, mulu_name, child, id_parent, pws, with lowercase column
    // names.
    return tableFile({{"mulu_id", Type::Int},
                      {"mulu_name", Type::Text},
                      {"child", Type::Bool},
                      {"id_parent", Type::Int},
                      {"pws", Type::Text}},
                     rows);
}

QByteArray questionTable(const QList<QVariantList>& rows)
{
    // FENZHI is declared as text, so a case can hold a score such as "five" that only fails when
    // written to the numeric column.
    return tableFile({{"ST_ID", Type::Int},
                      {"MULU_ID", Type::Int},
                      {"TX", Type::Int},
                      {"FENZHI", Type::Text},
                      {"ST_NR", Type::Blob}},
                     rows);
}

// A .bck archive of in-memory files.
QByteArray pack(const QList<QPair<QString, QByteArray>>& files,
                const QString& title = QStringLiteral("webpart"))
{
    // Builds a .bck archive into a buffer instead of a file. With the stream set, backupItems is
    // given ":STREAM" as its target. EXPECT_TRUE is used because ASSERT cannot return from a
    // function that returns a value.
    QList<archive::BackupItem> items;
    for (const auto& [name, data] : files)
        items << archive::BackupItem::fromData(name, data);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    archive::TBackupFile backup;
    backup.setBackupTitle(title);
    backup.setCompressionLevel(archive::CompressionLevel::clFastest);
    backup.setStream(&buffer);
    EXPECT_TRUE(backup.backupItems(items, QStringLiteral(":STREAM")));
    return buffer.data();
}

QByteArray zlibOf(const QByteArray& data)
{
    // compressBound gives the largest size compress2 may need. After compressing at level 9, size
    // holds the real length, and the buffer is cut to it.
    QByteArray out(qsizetype(compressBound(uLong(data.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// An archive from elsewhere whose rows say less than they should: a parent whose child flag is not
// set, questions in a catalogue that also has sub-catalogues, a password kept in the clear.
TEST_P(BankArchiveTest, ImportTrustsTheRowsNotTheirFlags)
{
    const QString path = archivePath(QStringLiteral("foreign.bck"));
    // Two valid documents with different payloads, so each question's ST_NR can be told apart
    // after import.
    const QByteArray topDocument = documentWith("top question");
    const QByteArray subDocument = documentWith("sub question");
    // Question 10 belongs to catalogue 1 and question 11 to catalogue 2. The catalogue file lists
    // the child before its parent, both child flags are false, and the parent's password is in the
    // clear.
    writeFile(path,
              pack({{"zel.bck", questionTable({{10, 1, 1, "2", topDocument}, {11, 2, 2, "3", subDocument}})},
                    {"zelmulu.bck",
                     catalogueTable({{2, "子目录", false, 1, ""}, {1, "目录", false, 0, "secret"}})}}));
    const BankArchiveImport::Outcome o = importInto(source, path);
    ASSERT_EQ(o.result, BankArchiveImport::Result::Done) << o.detail.toStdString();
    const CatalogueRow topRow = catalogueNamed(source, QStringLiteral("目录"), 0);
    const CatalogueRow subRow = catalogueNamed(source, QStringLiteral("子目录"), topRow.id);
    EXPECT_EQ(o.catalogueIds, (QList<int>{topRow.id, subRow.id})); // parents first, whatever the file's order
    // The parent's flag is set from the rows: it has a sub-catalogue, whatever the file said.
    EXPECT_TRUE(topRow.child);
    EXPECT_FALSE(subRow.child);
    // Imported catalogues carry no access password.
    EXPECT_EQ(topRow.pws, QString());
    const QString stid = db::courseTable(db::CourseTable::Stid, source);
    // Each catalogue holds exactly its one question. ST_NR comes back byte for byte, and the text
    // score reads as a number, "2" as 2.0.
    for (const auto& [mulu, nr, score] :
         {std::tuple{topRow.id, topDocument, 2.0}, std::tuple{subRow.id, subDocument, 3.0}}) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT ST_NR, FENZHI FROM ") + stid +
                                    QStringLiteral(" WHERE MULU_ID = ?"),
                                {mulu});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toByteArray(), nr);
        EXPECT_EQ(q.value(1).toDouble(), score);
        EXPECT_FALSE(q.next());
    }
}

TEST_P(BankArchiveTest, HostileArchivesWriteNothing)
{
    buildSubtree();
    ASSERT_EQ(exportSubtree(top, archivePath()).result, BankArchiveExport::Result::Done);
    // The good archive serves as the base for the cases that damage bytes.
    const QByteArray good = readFile(archivePath());
    QList<archive::ArchiveFile> inner;
    archive::TBackupFile unpacker;
    ASSERT_TRUE(unpacker.restoreToMemory(archivePath(), inner));
    // Entries in stored order: questions first, catalogues second.
    const QByteArray questions = inner[0].data;
    const QByteArray goodCatalogues = inner[1].data;

    // Flips bit 2 of the middle byte of the question table, leaving its length unchanged.
    QByteArray flipped = questions;
    flipped[questions.size() / 2] = char(flipped[questions.size() / 2] ^ 0x04);
    // QByteArray("EC2", 4) includes the terminating zero. firstChunk points at the four bytes
    // after the first such marker, which longChunk overwrites with a huge length.
    const qsizetype firstChunk = good.indexOf(QByteArray("EC2", 4)) + 4;
    QByteArray longChunk = good;
    longChunk.replace(firstChunk, 4, le32(0x7FFFFF00));
    // A chunk that inflates to far more than the 16 KB a chunk may cover.
    const QByteArray bomb = le32(7) + "webpart" + le32(100) + le32(1) + le32(11) + "zelmulu.bck" + le32(0) +
                            QByteArray("EC2", 4) + le32(qint32(zlibOf(QByteArray(1 << 20, '\0')).size())) +
                            zlibOf(QByteArray(1 << 20, '\0')) + le32(0) + le32(0);

    // One top-level catalogue with id 1, the target of the small hand-built question tables below.
    const QByteArray oneCatalogue = catalogueTable({{1, "A", false, 0, ""}});
    // A valid document to put into ST_NR.
    const QByteArray x = documentWith("x");
    const struct
    {
        const char* what;
        QByteArray archive;
        BankArchiveImport::Result result;
    } cases[] = {
        {"not an archive", korvo::test::randomBytes(5000, 7), BankArchiveImport::Result::WrongFile},
        {"empty file", QByteArray(), BankArchiveImport::Result::WrongFile},
        {"another title", pack({{"zel.bck", questions}, {"zelmulu.bck", goodCatalogues}}, "backup"),
         BankArchiveImport::Result::WrongFile},
        {"truncated archive", good.left(good.size() / 2), BankArchiveImport::Result::Failed},
        {"truncated in the header", good.left(9), BankArchiveImport::Result::WrongFile},
        {"chunk length beyond the file", longChunk, BankArchiveImport::Result::Failed},
        {"chunk that inflates too far", bomb, BankArchiveImport::Result::Failed},
        {"damaged question table", pack({{"zel.bck", flipped}, {"zelmulu.bck", goodCatalogues}}),
         BankArchiveImport::Result::Failed},
        {"truncated question table",
         pack({{"zel.bck", questions.left(questions.size() - 3)}, {"zelmulu.bck", goodCatalogues}}),
         BankArchiveImport::Result::Failed},
        {"no catalogue table", pack({{"zel.bck", questions}}), BankArchiveImport::Result::Failed},
        {"a table file twice",
         pack({{"zel.bck", questions}, {"zelmulu.bck", goodCatalogues}, {"ZEL.BCK", questions}}),
         BankArchiveImport::Result::Failed},
        {"unsafe entry name",
         pack({{"..", questions}, {"zel.bck", questions}, {"zelmulu.bck", goodCatalogues}}),
         BankArchiveImport::Result::Failed},
        {"question of no exported catalogue",
         pack({{"zel.bck", questionTable({{1, 99, 1, "5", x}})}, {"zelmulu.bck", oneCatalogue}}),
         BankArchiveImport::Result::Failed},
        {"catalogues in a circle",
         pack({{"zel.bck", questionTable({})},
               {"zelmulu.bck",
                catalogueTable({{1, "A", true, 0, ""}, {2, "B", true, 3, ""}, {3, "C", true, 2, ""}})}}),
         BankArchiveImport::Result::Failed},
        {"no catalogue at all", pack({{"zel.bck", questionTable({})}, {"zelmulu.bck", catalogueTable({})}}),
         BankArchiveImport::Result::Failed},
        // Found only while writing: the catalogue and the first question are in when the second
        // question's score turns out to be no number.
        {"value that does not fit its column",
         pack({{"zel.bck", questionTable({{1, 1, 1, "5", x}, {2, 1, 1, "five", x}})},
               {"zelmulu.bck", oneCatalogue}}),
         BankArchiveImport::Result::Failed},
    };
    // Every case must leave these three counts exactly as they are now.
    const QList<int> before = footprint(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, so a leftover from an earlier case cannot be read.
        const QString path = archivePath(QStringLiteral("hostile.bck"));
        writeFile(path, c.archive);
        const BankArchiveImport::Outcome o = importInto(source, path);
        EXPECT_EQ(o.result, c.result) << o.detail.toStdString();
        // WrongFile results carry the WrongFile text; every other refusal carries ImportFailed.
        EXPECT_EQ(o.message,
                  c.result == BankArchiveImport::Result::WrongFile ? Texts::WrongFile : Texts::ImportFailed);
        EXPECT_FALSE(o.detail.isEmpty());
        // A refused import reports no catalogue ids, even when it had written some before the
        // failure.
        EXPECT_TRUE(o.catalogueIds.isEmpty());
        EXPECT_EQ(footprint(source), before);
    }

    // Folders in the stored names do not matter: each table file lands in the import's own folder.
    const BankArchiveImport::Outcome o = importInto(source, [&] {
        // The lambda writes an archive whose stored names carry relative and absolute folders,
        // then hands its path to importInto.
        const QString path = archivePath(QStringLiteral("folders.bck"));
        writeFile(path, pack({{"..\\..\\zel.bck", questions}, {"/etc/zelmulu.bck", goodCatalogues}}));
        return path;
    }());
    EXPECT_EQ(o.result, BankArchiveImport::Result::Done) << o.detail.toStdString();
    // The import succeeded, and no table file was written one folder above the temporary
    // directory.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("../zel.bck"))));
}

// A stored document that would not open again (in the list, the output, the typesetting) is refused
// with the import: nothing is written, and the message names the question and the document.
TEST_P(BankArchiveTest, StoredDocumentsThatDoNotOpenAreRefused)
{
    // The main part becomes XML with a DOCTYPE that declares an entity. The import must refuse
    // such a document.
    word::DocxPackage withDoctype = word::DocxPackage::createEmpty();
    withDoctype.setPartData(withDoctype.mainPartName(),
                            QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"e\">]>"
                                              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                              "wordprocessingml/2006/main\"><w:body/></w:document>"));
    const QByteArray good = documentWith("fine");
    const QByteArray oneCatalogue = catalogueTable({{1, "A", false, 0, ""}});
    // Both ST_NR and ST_DA are present, so a case can damage either the question's document or the
    // answer's.
    const QList<TableFile::Column> columns = {{"ST_ID", Type::Int},
                                              {"MULU_ID", Type::Int},
                                              {"TX", Type::Int},
                                              {"ST_NR", Type::Blob},
                                              {"ST_DA", Type::Blob}};
    // expected is the fragment the message must contain, naming the question's number and which of
    // its two documents failed.
    const struct
    {
        const char* what;
        QList<QVariantList> rows;
        const char* expected;
    } cases[] = {
        {"question that is no package",
         {{1, 1, 1, good, good}, {2, 1, 1, QByteArray("not a document"), good}},
         "第2道试题的题目文档"},
        {"answer with a DTD", {{1, 1, 1, good, withDoctype.toBytes()}}, "第1道试题的答案文档"},
    };
    // Both cases must leave source untouched, including the first case, whose first question is
    // valid.
    const QList<int> before = footprint(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = archivePath(QStringLiteral("documents.bck"));
        writeFile(path, pack({{"zel.bck", tableFile(columns, c.rows)}, {"zelmulu.bck", oneCatalogue}}));
        const BankArchiveImport::Outcome o = importInto(source, path);
        EXPECT_EQ(o.result, BankArchiveImport::Result::Failed) << o.detail.toStdString();
        // The message starts with the general failure text and then names the document.
        EXPECT_TRUE(o.message.startsWith(Texts::ImportFailed)) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.expected))) << o.message.toStdString();
        EXPECT_EQ(footprint(source), before);
    }
}

// An archive that cannot even be opened ends the import with the archive's own error alone.
TEST_P(BankArchiveTest, ArchiveThatCannotBeOpenedSaysOnlyItsError)
{
    // No such file exists, so the reason lies only in archiveError and message stays empty.
    const BankArchiveImport::Outcome o = importInto(source, archivePath(QStringLiteral("missing.bck")));
    EXPECT_EQ(o.result, BankArchiveImport::Result::WrongFile);
    EXPECT_EQ(o.archiveError, QStringLiteral("Cannot read archive"));
    EXPECT_TRUE(o.message.isEmpty());
}

// A bank archive is one file: volume records in it never make the import read the files beside it.
TEST_P(BankArchiveTest, VolumesBesideTheArchiveAreNotRead)
{
    buildSubtree();
    ASSERT_EQ(exportSubtree(top, archivePath()).result, BankArchiveExport::Result::Done);
    QList<archive::ArchiveFile> inner;
    archive::TBackupFile unpacker;
    ASSERT_TRUE(unpacker.restoreToMemory(archivePath(), inner));

    // A 100000-byte volume limit, against the 600000-byte document of buildSubtree, forces the
    // archive into several volumes. The ASSERT below confirms a split.002 exists.
    archive::TBackupFile splitter;
    splitter.setBackupTitle(Texts::Title);
    splitter.setMaxSize(100000);
    const QString split = archivePath(QStringLiteral("split.bck"));
    ASSERT_TRUE(splitter.backupItems({archive::BackupItem::fromData("zel.bck", inner[0].data),
                                      archive::BackupItem::fromData("zelmulu.bck", inner[1].data)},
                                     split));
    ASSERT_TRUE(QFile::exists(archivePath(QStringLiteral("split.002"))));

    const QList<int> before = footprint(source);
    // Only the first volume is named. The import fails, reports volume 2 in the detail, and writes
    // nothing.
    const BankArchiveImport::Outcome o = importInto(source, split);
    EXPECT_EQ(o.result, BankArchiveImport::Result::Failed);
    EXPECT_EQ(o.archiveError, QStringLiteral("Cannot read archive"));
    EXPECT_TRUE(o.detail.contains(QStringLiteral("volume 2"))) << o.detail.toStdString();
    EXPECT_EQ(footprint(source), before);
}

// ---------------------------------------------------------------------------------------------------
// korvoctl

class BankCommandsTest : public BankArchiveTest
{
protected:
    // A command's exit code together with everything it wrote to standard output and standard
    // error.
    struct Result
    {
        int code;
        QString out;
        QString err;
    };

    // Rebuilds the --db text from the scratch database's URL, so the command opens the same
    // database the fixture checks.
    QString dbUrlText()
    {
        const db::DbUrl& u = scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    // Runs the command in process with strings as its streams. The streams are flushed before use,
    // because QTextStream buffers what it writes.
    Result run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(args, o, e);
        o.flush();
        e.flush();
        return {code, out, err};
    }
};

TEST_P(BankCommandsTest, ExportAndImportWithTheirExitCodes)
{
    buildSubtree();
    const QString url = dbUrlText();
    const QString course = QString::number(source);
    const QString file = archivePath();

    // Exports top's subtree. The success text goes to standard output and the counts to standard
    // error.
    Result r =
        run({"export-bank", "--db", url, "--course", course, "--catalogue", QString::number(top), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), Texts::ExportSucceeded);
    EXPECT_TRUE(r.err.contains(QStringLiteral("5 catalogues and 3 questions"))) << r.err.toStdString();

    const int target = db::CourseStore(db()).addCourse(QStringLiteral("钳工"));
    r = run({"import-bank", "--db", url, "--course", QString::number(target), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), Texts::ImportSucceeded);
    // No --account is given, so the rights rows are expected under account 0.
    expectSubtreeArrived(target, catalogueNamed(target, QStringLiteral("电工基础"), 0).id, 0);

    // Stopped on a message: exit 1, the message on standard output, the reason on standard error.
    const QString junk = archivePath(QStringLiteral("junk.bck"));
    // 100 random bytes, which are no archive.
    writeFile(junk, korvo::test::randomBytes(100, 3));
    r = run({"import-bank", "--db", url, "--course", course, junk});
    EXPECT_EQ(r.code, 1);
    // The archive's own error, then the import's message.
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Invalid archive type\n") + Texts::WrongFile);
    // Deleting type 8 from the target makes the next import of the good file stop with
    // TypesMismatch.
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, target) +
              QStringLiteral(" WHERE TX_ID = 8"));
    r = run({"import-bank", "--db", url, "--course", QString::number(target), file});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.trimmed(), Texts::TypesMismatch);
    // The output folder does not exist, so the archive's error comes first on standard output,
    // then the export's failure text.
    r = run({"export-bank", "--db", url, "--course", course, "--catalogue", QString::number(top),
             dir.filePath(QStringLiteral("no/such/folder/bank.bck"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Cannot write to archive\n") + Texts::ExportFailed);

    // Bad arguments, missing things, unreachable databases: exit 2 and nothing written.
    const QList<int> before = footprint(source);
    // The cases: no --catalogue, catalogue 99999, course 777, a non-numeric catalogue, no output
    // file, an archive that does not exist, --account 424242, --catalogue given to import, a
    // SQLite file that does not exist, an unknown scheme, and a server on port 1.
    const QList<QStringList> bad = {
        {"export-bank", "--db", url, "--course", course, file},
        {"export-bank", "--db", url, "--course", course, "--catalogue", "99999", file},
        {"export-bank", "--db", url, "--course", "777", "--catalogue", QString::number(top), file},
        {"export-bank", "--db", url, "--course", course, "--catalogue", "x", file},
        {"export-bank", "--db", url, "--course", course, "--catalogue", QString::number(top)},
        {"import-bank", "--db", url, "--course", course, archivePath(QStringLiteral("missing.bck"))},
        {"import-bank", "--db", url, "--course", course, "--account", "424242", file},
        {"import-bank", "--db", url, "--course", course, "--catalogue", "1", file},
        {"import-bank", "--db", "sqlite:" + dir.filePath(QStringLiteral("none.sqlite")), "--course", course,
         file},
        {"import-bank", "--db", "mysql://x", "--course", course, file},
        {"import-bank", "--db", "postgresql://nobody@127.0.0.1:1/none", "--course", course, file},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(r.err.isEmpty());
    }
    // None of the refused commands changed the source course.
    EXPECT_EQ(footprint(source), before);
    // Naming a SQLite file that does not exist must not create it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

// Registers each fixture's TEST_P tests to run per database engine.
KORVO_DB_TEST_SUITE(BankArchiveTest);
KORVO_DB_TEST_SUITE(BankCommandsTest);

} // namespace
