// The format conversion and the database backup of the administration, timed as whole operations.
//
// The bank: one course of 10,000 questions in 100 catalogues, as a bank from before the text columns has
// it (documents only, NrText empty). The documents are DOCX files written by the document engine: two
// or three paragraphs of Chinese text for most questions, the options of the choice types, a table in
// every tenth, and every twentieth question is a Word 2013 document with a picture, a footnote and a
// list. Answers are short documents.
//
//   Conversion   FormatConversion::run over the whole bank (NrText, NrWeb, DaWeb, NrPlain, DaPlain);
//   Backup       DatabaseBackup::backup of the converted database, against `sqlite3 DB ".backup FILE"`
//                and `pg_dump -Fc` run directly;
//   Restore      DatabaseBackup::restore of that file into a new database (with the check that the client
//                opens it), against `sqlite3 NEW ".restore FILE"` and `pg_restore` into an empty database.
//
//   bench_admin [questions=10000]      KORVO_BENCH_DIR: scratch folder (default /tmp)
//                                      KORVO_BENCH_PG: an administrator URL of a PostgreSQL server
#include "admin/DatabaseBackup.h"
#include "admin/FormatConversion.h"
#include "admin/PgClientTools.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/TableSpec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <random>

using namespace korvo;

namespace {

// Repeated one to three times per question to vary the text length; it is also the body of every
// answer that is not a bare "正确".
const QString Sentence =
    QStringLiteral("在正弦交流电路中，电阻、电感和电容元件上的电压与电流之间的相位关系各不相同，");

// Builds the DOCX bytes for question n. When n % 20 == 19 and the fixture was read, the fixture
// bytes are returned unchanged; otherwise a new document is built. Example n = 4: the sentence
// appears 1 + 4 % 3 = 2 times, the options are added because 4 % 3 != 0, and a table is added
// because 4 % 10 == 4. For n = 0 it is one sentence with no options and no table.
QByteArray questionDocument(int n, const QByteArray& word2013)
{
    // An empty fixture (readFile failed) falls through to a generated document, so the bank still
    // has a document in every slot.
    if (n % 20 == 19 && !word2013.isEmpty())
        return word2013;
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder b(doc);
    // Numbering starts at 1, so n = 0 shows as "1. ".
    b.typeText(QStringLiteral("%1. ").arg(n + 1) + Sentence.repeated(1 + n % 3) +
               QStringLiteral("下列说法正确的是（  ）。"));
    // Only indices that are not multiples of 3 get the four options, given as one string with \r
    // separators.
    if (n % 3 != 0)
        b.typeText(QStringLiteral("\rA. 电压超前电流\rB. 电流超前电压\rC. 同相\rD. 反相"));
    // Indices 4, 14, 24, … get a 3 × 3 table.
    if (n % 10 == 4) {
        word::TableSpec shape;
        shape.rows = 3;
        shape.columns = 3;
        b.typeParagraph();
        const pugi::xml_node table = b.addTable(shape);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                word::DocumentBuilder::setCellText(table, r, c, QStringLiteral("%1Ω").arg(r * 3 + c + 1));
    }
    return doc.toBytes();
}

// Every third answer (n % 3 == 0) is the bare "正确"; the others are a letter answer followed by
// Sentence.
QByteArray answerDocument(int n)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder(doc).typeText(n % 3 == 0 ? QStringLiteral("正确")
                                                   : QStringLiteral("答案：A。") + Sentence);
    return doc.toBytes();
}

// Returns an empty array when the file cannot be opened; questionDocument treats that as "no
// fixture".
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the schema and one course, then 100 top-level catalogues and `questions` rows. Only
// ST_NR and ST_DA are filled, so the text columns stay empty for the conversion to produce.
void fill(db::Database& db, int questions)
{
    db::Schema::create(db);
    const int course = db::CourseStore(db).addCourse(QStringLiteral("基准课程"));
    const QString mulu = db::courseTable(db::CourseTable::Mulu, course);
    const QString stid = db::courseTable(db::CourseTable::Stid, course);
    // KORVO_SOURCE_DIR is spliced in as a string literal at compile time, so the fixture is read
    // from the source tree.
    const QByteArray word2013 =
        readFile(QStringLiteral(KORVO_SOURCE_DIR "/tests/fixtures/word/transfer/word2013-question.docx"));
    // A few hundred distinct documents, used round the bank.
    QList<QByteArray> nr, da;
    // Only 300 distinct documents are made, and question i uses slot i % 300. Because 300 is a
    // multiple of 20, 10 and 3, slot i % 300 has the same kind as i itself; for example, question
    // 319 reuses slot 19, the Word 2013 document.
    for (int i = 0; i < 300; ++i) {
        nr << questionDocument(i, word2013);
        da << answerDocument(i);
    }
    // All catalogue and question inserts are committed together by tx.commit() at the end.
    db::Transaction tx(db);
    QList<int> catalogues;
    // The ids returned by insert are kept, so questions are spread over the actual MULU_ID values
    // rather than assumed ones.
    for (int c = 0; c < 100; ++c)
        catalogues << int(
            db.insert(QStringLiteral("INSERT INTO ") + mulu +
                          QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, 0, ?, '')"),
                      {QStringLiteral("第%1节").arg(c + 1), false}, QStringLiteral("MULU_ID")));
    const QString insert = QStringLiteral("INSERT INTO ") + stid +
                           QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, ST_NR, ST_DA) "
                                          "VALUES (?, ?, 1, 1, 1, 2, ?, ?)");
    // Question i goes to catalogue i % 100 with TX 1 + i % 8. For example, i = 105 lands in the
    // sixth catalogue with TX 2.
    for (int i = 0; i < questions; ++i)
        db.exec(insert, {catalogues[i % 100], 1 + i % 8, nr[i % nr.size()], da[i % da.size()]});
    tx.commit();
}

double seconds(const QElapsedTimer& t)
{
    // Nanoseconds to seconds.
    return double(t.nsecsElapsed()) / 1e9;
}

double mb(qint64 bytes)
{
    // Binary megabytes: 1,048,576 bytes each.
    return double(bytes) / (1024.0 * 1024.0);
}

// Runs a program to its end; the seconds it took, or a negative number when it failed.
double runTimed(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    // The environment is set only when one is given; otherwise the child inherits this process's
    // environment.
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // Waits with no timeout. A crash or a non-zero exit prints the tool's stderr and yields -1,
    // which the reports then show as a negative time.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return seconds(t);
}

// Returns nullopt when KORVO_BENCH_PG is unset or does not parse. Otherwise it drops and recreates
// the named database, then returns the administrator URL pointed at it.
std::optional<db::DbUrl> pgDatabase(const QString& name)
{
    auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
    if (!admin)
        return std::nullopt;
    {
        db::Database a(*admin, QStringLiteral("pg-admin"));
        // WITH (FORCE) ends other sessions on the database, so a database still open from an
        // earlier run can be dropped.
        a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
        // template0 with UTF8 and C.UTF-8 gives each run the same empty, byte-ordered database
        // whatever template1 or the server locale holds.
        a.execDdl(
            QStringLiteral("CREATE DATABASE ") + name +
            QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
    }
    db::DbUrl u = *admin;
    u.database = name;
    return u;
}

// Does nothing when no administrator URL is set.
void dropPg(const QString& name)
{
    auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
    if (!admin)
        return;
    db::Database a(*admin, QStringLiteral("pg-admin-drop"));
    a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
}

// Times the fill and the conversion separately. The fill runs on its own connection, closed at the
// end of its block, before the conversion opens "convert".
void conversion(const char* engine, const db::DbUrl& url, int questions)
{
    QElapsedTimer t;
    t.start();
    {
        db::Database db(url, QStringLiteral("fill"));
        fill(db, questions);
    }
    std::printf("%s: filled %d questions in %.1f s\n", engine, questions, seconds(t));
    db::Database db(url, QStringLiteral("convert"));
    t.restart();
    // The first run converts the freshly filled bank; the rate is converted questions per second
    // of that run.
    const admin::FormatConversion::Outcome o = admin::FormatConversion(db).run();
    const double s = seconds(t);
    std::printf("  conversion: %d questions in %.2f s = %.0f questions/s (%d unreadable)\n", o.converted, s,
                o.converted / s, o.unreadable);
    t.restart();
    // The second run works on an already converted bank, so its count and time show what is redone
    // when nothing is left to convert.
    const admin::FormatConversion::Outcome again = admin::FormatConversion(db).run();
    std::printf("  second run: %d questions in %.3f s\n", again.converted, seconds(t));
}

void sqlite(const QString& dir, int questions)
{
    db::DbUrl url;
    url.engine = db::Engine::SQLite;
    url.path = dir + QStringLiteral("/bench.sqlite");
    conversion("SQLite", url, questions);
    {
        // Leave the file as the client leaves it: checkpointed.
        db::Database db(url, QStringLiteral("checkpoint"));
        // A TRUNCATE checkpoint writes the WAL into the main file and empties the WAL. That makes
        // the size printed below, and the copy sqlite3 reads, the whole database.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::printf("  database file: %.1f MB\n", mb(QFileInfo(url.path).size()));

    const QString ours = dir + QStringLiteral("/ours.sqlbak");
    QElapsedTimer t;
    t.start();
    const admin::BackupOutcome backup =
        admin::DatabaseBackup::backup(url, ours, [](qint64, qint64) { return true; });
    const double backupSeconds = seconds(t);
    const QString reference = dir + QStringLiteral("/reference.sqlbak");
    // The reference backup is timed once, right after ours, from the same checkpointed file.
    const double referenceBackup =
        runTimed(QStringLiteral("sqlite3"), {url.path, QStringLiteral(".backup '%1'").arg(reference)});
    // On failure, the outcome's detail text is printed in place of "ok".
    std::printf("  backup:  ours %.2f s (%.1f MB, %s)   sqlite3 .backup %.2f s (%.1f MB)\n", backupSeconds,
                mb(backup.bytes), backup.isDone() ? "ok" : qPrintable(backup.detail), referenceBackup,
                mb(QFileInfo(reference).size()));

    // Copying the URL keeps the engine; only the file changes.
    db::DbUrl target = url;
    target.path = dir + QStringLiteral("/restored.sqlite");
    t.restart();
    const admin::BackupOutcome restored = admin::DatabaseBackup::restore(ours, target);
    const double restoreSeconds = seconds(t);
    const QString referenceTarget = dir + QStringLiteral("/reference-restored.sqlite");
    // sqlite3 creates the new file and loads the reference backup into it.
    const double referenceRestore = runTimed(
        QStringLiteral("sqlite3"), {referenceTarget, QStringLiteral(".restore '%1'").arg(reference)});
    std::printf("  restore: ours %.2f s (%s, schema checked)   sqlite3 .restore %.2f s\n", restoreSeconds,
                restored.isDone() ? "ok" : qPrintable(restored.detail), referenceRestore);
}

void postgres(const QString& dir, int questions)
{
    // Creates the source database; nullopt means no administrator URL was given.
    const auto url = pgDatabase(QStringLiteral("korvo_bench_admin"));
    if (!url) {
        std::printf("\nPostgreSQL: set KORVO_BENCH_PG to an administrator URL\n");
        return;
    }
    std::printf("\n");
    conversion("PostgreSQL", *url, questions);
    {
        // Reports the size the server counts for the converted database, as the PostgreSQL
        // counterpart of the file size.
        db::Database db(*url, QStringLiteral("size"));
        std::printf(
            "  database size: %.1f MB\n",
            mb(db.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong()));
    }
    const QString ours = dir + QStringLiteral("/ours.pgdump");
    QElapsedTimer t;
    t.start();
    const admin::BackupOutcome backup =
        admin::DatabaseBackup::backup(*url, ours, [](qint64, qint64) { return true; });
    const double backupSeconds = seconds(t);
    const QString reference = dir + QStringLiteral("/reference.pgdump");
    // The same environment is passed to pg_dump and pg_restore, so both reach the server with the
    // connection details taken from url.
    const QProcessEnvironment env = admin::PgClientTools::environment(*url);
    const double referenceBackup =
        runTimed(QStringLiteral("pg_dump"),
                 {QStringLiteral("-Fc"), QStringLiteral("-f"), reference, QStringLiteral("-d"),
                  admin::PgClientTools::connectionString(*url)},
                 env);
    std::printf("  backup:  ours %.2f s (%.1f MB, %s)   pg_dump -Fc %.2f s (%.1f MB)\n", backupSeconds,
                mb(backup.bytes), backup.isDone() ? "ok" : qPrintable(backup.detail), referenceBackup,
                mb(QFileInfo(reference).size()));

    // pgDatabase reads the same variable that the check above accepted, so target is set here.
    const auto target = pgDatabase(QStringLiteral("korvo_bench_admin_restored"));
    t.restart();
    const admin::BackupOutcome restored = admin::DatabaseBackup::restore(ours, *target);
    const double restoreSeconds = seconds(t);
    // A separate empty database is used for pg_restore, so both restores start from nothing.
    const auto referenceTarget = pgDatabase(QStringLiteral("korvo_bench_admin_reference"));
    const double referenceRestore = runTimed(
        QStringLiteral("pg_restore"),
        {QStringLiteral("-d"), admin::PgClientTools::connectionString(*referenceTarget), reference}, env);
    std::printf("  restore: ours %.2f s (%s, one transaction, schema checked)   pg_restore %.2f s\n",
                restoreSeconds, restored.isDone() ? "ok" : qPrintable(restored.detail), referenceRestore);
    // All three databases are dropped at the end of the run.
    for (const char* name :
         {"korvo_bench_admin", "korvo_bench_admin_restored", "korvo_bench_admin_reference"})
        dropPg(QLatin1String(name));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi yields 0 for a non-numeric argument, which fills no questions.
    const int questions = argc > 1 ? std::atoi(argv[1]) : 10000;
    // The scratch folder and everything written into it are removed when `scratch` is destroyed at
    // the end of main.
    QTemporaryDir scratch(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()) +
                          QStringLiteral("/korvo-bench-XXXXXX"));
    // Both engines share the scratch folder, with distinct file names.
    sqlite(scratch.path(), questions);
    postgres(scratch.path(), questions);
    return 0;
}
