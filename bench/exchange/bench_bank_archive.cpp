// Export and import of a question bank as an archive, on SQLite and (with KORVO_BENCH_PG set to an
// administrator URL) PostgreSQL, against gzip -1 / gzip -d of the same table bytes on the same machine.
//
// The bank: one top catalogue, 10 chapters of 10 sections, 100 questions per section. Each question
// carries document-like blobs: a question and an answer DOCX (already zip-compressed, so they do not
// shrink), their single-file web copies (markup with a base64 picture) and plain texts. Export reads
// the subtree into the two table files and packs them; import unpacks, checks and writes them into a
// fresh course. MB/s are of the table files' bytes (what gzip is given too).
//
//   bench_bank_archive [questions=10000] [repeats=1]      KORVO_BENCH_DIR: scratch folder (default /tmp)
//                                                          KORVO_BENCH_BATCH: questions per INSERT of the
//                                                          import
#include "app/PasswordHasher.h"
#include "archive/TBackupFile.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/BankArchiveImport.h"
#include "word/DocxPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <time.h>

using namespace korvo;

namespace {

// Draws every size and byte from one seeded generator, so the same seed builds the same bank on
// each run and on each engine.
class BlobMaker
{
public:
    explicit BlobMaker(unsigned seed) : m_rng(seed) {}

    // Inclusive at both ends: between(3, 12) is 3 + rng % 10, giving 3 to 12.
    int between(int low, int high) { return low + int(m_rng() % unsigned(high - low + 1)); }

    QByteArray incompressible(int size)
    {
        // Fills size / 4 random 32-bit words. Random bytes do not compress, so packing cannot
        // shrink these.
        QByteArray bytes(size, Qt::Uninitialized);
        auto* words = reinterpret_cast<quint32*>(bytes.data());
        for (int i = 0; i < size / 4; ++i)
            words[i] = m_rng();
        return bytes;
    }

    // Appends whole paragraphs until the output reaches size, then truncates to exactly size
    // bytes.
    QByteArray markup(int size)
    {
        static const char* const words[] = {"考试",      "question", "answer", "单选题",
                                            "paragraph", "style",    "w:rPr",  "font",
                                            "宋体",      "size",     "score",  "catalogue"};
        QByteArray out;
        out.reserve(size + 256);
        while (out.size() < size) {
            out += "<p class=\"MsoNormal\" style=\"margin:0cm;font-size:10.5pt\"><span lang=\"EN-US\">";
            for (int w = between(3, 12); w > 0; --w)
                out += QByteArray(words[m_rng() % 12]) + ' ' + QByteArray::number(m_rng() % 1000) + ' ';
            out += "</span></p>\r\n";
        }
        out.truncate(size);
        return out;
    }

    // Keeps at most size / 2 characters of the decoded markup.
    QString text(int size) { return QString::fromUtf8(markup(size)).left(size / 2); }

    // A stored document of about size bytes: a DOCX package carrying an incompressible picture (the
    // import opens every stored document, so it must be one).
    QByteArray document(int size)
    {
        word::DocxPackage doc = word::DocxPackage::createEmpty();
        doc.addImage(doc.mainPartName(), incompressible(size), QStringLiteral("png"));
        return doc.toBytes();
    }

private:
    std::mt19937 m_rng;
};

// Returns no target when KORVO_BENCH_PG is unset or does not parse. Otherwise the benchmark
// database is dropped and made again, so each run starts from an empty database.
std::optional<db::DbUrl> pgTarget()
{
    auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
    if (!admin)
        return std::nullopt;
    {
        db::Database a(*admin, QStringLiteral("pg-admin"));
        a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_bank"));
        // PostgreSQL accepts an encoding and locale that differ from template1 only when copying
        // template0.
        a.execDdl(QStringLiteral("CREATE DATABASE korvo_bench_bank TEMPLATE template0 ENCODING 'UTF8' "
                                 "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
    }
    // Keeps the administrator's server and credentials and swaps in the new database name.
    db::DbUrl u = *admin;
    u.database = QStringLiteral("korvo_bench_bank");
    return u;
}

// Fills a course with the bank; returns the top catalogue.
int makeBank(db::Database& db, int course, int questions)
{
    const QString mulu = db::courseTable(db::CourseTable::Mulu, course);
    const QString stid = db::courseTable(db::CourseTable::Stid, course);
    db::Transaction tx(db);
    // Adds one catalogue with CHILD false and marks its parent as having children. Parent 0 is the
    // top level, which has no row to update.
    auto add = [&](const QString& name, int parent) {
        const int id =
            int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                              QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                          {name, parent, false}, QStringLiteral("MULU_ID")));
        if (parent)
            db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                    {true, parent});
        return id;
    };
    // One top, 10 chapters and 100 sections make the 111 catalogues printed later. Only the
    // sections receive questions.
    const int top = add(QStringLiteral("题库"), 0);
    QList<int> leaves;
    for (int c = 1; c <= 10; ++c) {
        const int chapter = add(QStringLiteral("第%1章").arg(c), top);
        for (int s = 1; s <= 10; ++s)
            leaves << add(QStringLiteral("第%1节").arg(s), chapter);
    }

    BlobMaker make(20240601);
    const QString columns = QStringLiteral(
        "MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, USED, CORRECTTIMES, FINISHTIMES, "
        "HAVEMEDIA, MODIFYTIME, TORFANSWER, A, B, C, D, ANSWERCOUNT, ST_NR, ST_DA, NrText, NrWeb, DaWeb, "
        "NrPlain, "
        "DaPlain");
    // Counting commas gives 26 placeholders per row. The values pushed per question below must
    // match this column list in number and order.
    const int perRow = int(columns.count(QLatin1Char(','))) + 1;
    const QString row =
        QLatin1Char('(') + QStringList(perRow, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QDateTime now = db.serverTime();
    // Rows go in 50 per INSERT, which is 1300 parameters a statement. For example, 120 questions
    // take batches of 50, 50 and 20.
    constexpr int Batch = 50;
    for (int first = 0; first < questions; first += Batch) {
        const int n = std::min(Batch, questions - first);
        QVariantList values;
        for (int i = first; i < first + n; ++i) {
            const QByteArray picture = make.incompressible(make.between(0, 3000)).toBase64();
            // Question i goes to section i % 100, so 10000 questions put 100 in each section.
            // Since C++17, a << chain evaluates left to right, which keeps the generator calls,
            // and so the bytes, in a fixed order.
            values << leaves[i % leaves.size()] << make.between(1, 8) << make.between(1, 5) << 2 << 3 << 2.0
                   << 5 << make.between(0, 40) << make.between(0, 40) << make.between(0, 90)
                   << make.between(0, 99) << false << now << QVariant(QMetaType(QMetaType::Bool)) << true
                   << false << true << false << 4 << make.document(make.between(4000, 16000))
                   << make.document(make.between(2000, 8000)) << make.text(make.between(100, 600))
                   << make.markup(make.between(3000, 9000)) + picture << make.markup(make.between(1500, 5000))
                   << make.text(make.between(100, 600)) << make.text(make.between(50, 300));
        }
        db.exec(QStringLiteral("INSERT INTO ") + stid + QStringLiteral(" (") + columns +
                    QStringLiteral(") VALUES ") + QStringList(n, row).join(QLatin1Char(',')),
                values);
    }
    // The whole bank is committed in one transaction at the end.
    tx.commit();
    return top;
}

// CPU time of this process and of its finished children (gzip). The database server's work on
// PostgreSQL is not in it: there wall time is the figure.
double cpuSeconds()
{
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto tv = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return self.tv_sec + self.tv_nsec / 1e9 + tv(children.ru_utime) + tv(children.ru_stime);
}

struct Timing
{
    // Starts far above any real time, so the first run always replaces it.
    double wall = 1e9;
    double cpu = 1e9;
};

// Wall and CPU minima are kept separately and may come from different runs. Any failed run ends
// the program with status 1.
Timing measure(const std::function<bool()>& work, int repeats)
{
    Timing best;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuSeconds();
        timer.start();
        if (!work()) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e9);
        best.cpu = std::min(best.cpu, cpuSeconds() - cpuStart);
    }
    return best;
}

// stdin and stdout are redirected to files. Success requires a normal exit with code 0, and a gzip
// that never starts also fails.
bool runGzip(const QStringList& args, const QString& in, const QString& out)
{
    QProcess gzip;
    gzip.setStandardInputFile(in);
    gzip.setStandardOutputFile(out);
    gzip.start(QStringLiteral("gzip"), args);
    return gzip.waitForFinished(-1) && gzip.exitStatus() == QProcess::NormalExit && gzip.exitCode() == 0;
}

void line(const char* what, qint64 bytes, const Timing& t)
{
    // Rates use MB as 1e6 bytes.
    std::printf("  %-28s wall %7.2f s %7.1f MB/s   cpu %7.2f s %7.1f MB/s\n", what, t.wall,
                bytes / 1e6 / t.wall, t.cpu, bytes / 1e6 / t.cpu);
}

long peakRssMb()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    // ru_maxrss is the process-lifetime peak, in kilobytes on Linux. Because of that, the figure
    // after import is never below the one after export.
    return self.ru_maxrss / 1024;
}

// Wall time spent in each stage of the last run, from the progress reports.
class StageClock
{
public:
    // Resets the clock and the totals, so print shows only the last run. The lambda captures this,
    // so the StageClock must outlive every report.
    exchange::BankArchiveProgress::Callback callback()
    {
        m_timer.start();
        m_last = -1;
        m_seconds.clear();
        // Each report closes the interval of the stage reported before it, and repeated reports of
        // one stage add up. Time before the first report is not counted. For example, reports at
        // 0.0 s (stage 0), 1.2 s (stage 0) and 3.0 s (stage 1), then finish at 3.5 s, give stage 0
        // 3.0 s and stage 1 0.5 s.
        return [this](const exchange::BankArchiveProgress& p) {
            const int stage = int(p.stage);
            const double now = m_timer.nsecsElapsed() / 1e9;
            if (m_last >= 0)
                m_seconds[m_last] += now - m_mark;
            m_last = stage;
            m_mark = now;
        };
    }
    // Closes the interval of the last reported stage, which no later report would close.
    void finish()
    {
        if (m_last >= 0)
            m_seconds[m_last] += m_timer.nsecsElapsed() / 1e9 - m_mark;
        m_last = -1;
    }
    void print() const
    {
        // Stage values index this table, so they must run from 0 to 4 in this order.
        static const char* const names[] = {"reading questions", "packing", "unpacking", "checking",
                                            "writing questions"};
        std::printf("   ");
        for (const auto& [stage, s] : m_seconds)
            std::printf(" %s %.2f s;", names[stage], s);
        std::printf("\n");
    }

private:
    QElapsedTimer m_timer;
    int m_last = -1;
    double m_mark = 0;
    std::map<int, double> m_seconds;
};

void runEngine(const char* name, const db::DbUrl& url, const QString& scratch, int questions, int repeats)
{
    db::Database db(url, QStringLiteral("bench-") + QLatin1String(name));
    db::Schema::create(db);
    const int source = db::CourseStore(db).addCourse(QStringLiteral("电工"));
    QElapsedTimer fill;
    fill.start();
    const int top = makeBank(db, source, questions);
    std::printf("\n%s: %d questions in 111 catalogues made in %.1f s\n", name, questions,
                fill.nsecsElapsed() / 1e9);

    const QString archive = QDir(scratch).filePath(QStringLiteral("bank-%1.bck").arg(QLatin1String(name)));
    StageClock exportStages;
    exchange::BankArchiveExport exporter(db, source);
    // The catalogue subtree is collected once, outside the timed export.
    const QList<int> ids = exporter.subtree(top);
    const Timing exportTime = measure(
        [&] {
            // The callback is set inside each run so that every repeat restarts the stage clock.
            exporter.setProgress(exportStages.callback());
            const auto out = exporter.exportCatalogues(ids, archive);
            exportStages.finish();
            if (out.result != exchange::BankArchiveExport::Result::Done)
                std::fprintf(stderr, "%s\n", qPrintable(out.detail));
            return out.result == exchange::BankArchiveExport::Result::Done;
        },
        repeats);
    const long exportRss = peakRssMb();

    // The table files as gzip sees them.
    const QString tables = QDir(scratch).filePath(QStringLiteral("tables-%1").arg(QLatin1String(name)));
    QDir().mkpath(tables);
    // The archive is unpacked again only to learn the table files' sizes; the MB/s figures and
    // gzip's input are based on them.
    archive::TBackupFile unpack;
    unpack.setRestoreMode(archive::RestoreMode::rmAll);
    if (!unpack.restore(archive, tables)) {
        std::fprintf(stderr, "cannot unpack the archive\n");
        std::exit(1);
    }
    const QString questionsFile = QDir(tables).filePath(QStringLiteral("zel.bck"));
    const qint64 bytes = QFileInfo(questionsFile).size() +
                         QFileInfo(QDir(tables).filePath(QStringLiteral("zelmulu.bck"))).size();

    int imports = 0;
    StageClock importStages;
    const Timing importTime = measure(
        [&] {
            // Each import writes into a new course with a numbered name, so repeats never land on
            // earlier imported data.
            const int target = db::CourseStore(db).addCourse(QStringLiteral("导入%1").arg(++imports));
            exchange::BankArchiveImport importer(db, target, 0);
            // An unset or zero KORVO_BENCH_BATCH leaves the importer's own batch size.
            if (const int batch = qEnvironmentVariableIntValue("KORVO_BENCH_BATCH"))
                importer.setBatchSize(batch);
            importer.setProgress(importStages.callback());
            const auto out = importer.importFile(archive);
            importStages.finish();
            if (out.result != exchange::BankArchiveImport::Result::Done)
                std::fprintf(stderr, "%s\n", qPrintable(out.detail));
            // A run counts as done only if it brought back every question that was made.
            return out.result == exchange::BankArchiveImport::Result::Done && out.questions == questions;
        },
        repeats);
    const long importRss = peakRssMb();

    const QString gz = questionsFile + QStringLiteral(".gz");
    // gzip is given only the question table zel.bck, not the catalogue file.
    const Timing gzipWrite = measure([&] { return runGzip({"-1", "-c"}, questionsFile, gz); }, repeats);
    const Timing gzipRead = measure(
        [&] {
            return runGzip({"-d", "-c"}, gz, gz + QStringLiteral(".out"));
        },
        repeats);
    // Ratios and rates for gzip use zel.bck's uncompressed size, while the archive's ratio uses
    // both table files.
    const qint64 gzBytes = QFileInfo(questionsFile).size();

    std::printf("  table files %.1f MB, archive %.1f MB (%.1f %%), gzip -1 of zel.bck %.1f MB (%.1f %%)\n",
                bytes / 1e6, QFileInfo(archive).size() / 1e6, 100.0 * QFileInfo(archive).size() / bytes,
                QFileInfo(gz).size() / 1e6, 100.0 * QFileInfo(gz).size() / gzBytes);
    line("export (db -> archive)", bytes, exportTime);
    exportStages.print();
    line("import (archive -> db)", bytes, importTime);
    importStages.print();
    line("gzip -1 (zel.bck)", gzBytes, gzipWrite);
    line("gzip -d (zel.bck)", gzBytes, gzipRead);
    std::printf("  export %.0f questions/s, import %.0f questions/s; peak RSS after export %ld MB, after "
                "import %ld MB\n",
                questions / exportTime.wall, questions / importTime.wall, exportRss, importRss);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 through atoi and is raised to 1.
    const int questions = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    QTemporaryDir scratch(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()) +
                          "/bench_bank_archive-XXXXXX");
    std::printf("question-bank archive: %d questions, best of %d runs\n", questions, repeats);

    {
        db::DbUrl sqlite;
        sqlite.engine = db::Engine::SQLite;
        sqlite.path = scratch.filePath(QStringLiteral("bank.sqlite"));
        runEngine("SQLite", sqlite, scratch.path(), questions, repeats);
    }
    // PostgreSQL runs only when pgTarget found an administrator URL; its database is dropped and
    // made again first.
    if (const auto pg = pgTarget())
        runEngine("PostgreSQL", *pg, scratch.path(), questions, repeats);
    else
        std::printf("\nPostgreSQL: set KORVO_BENCH_PG to an administrator URL\n");
    return 0;
}
