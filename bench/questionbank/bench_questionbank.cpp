// The question bank of one course with 100,000 questions in 2,000 catalogues (4 roots, 10 sections
// each, 1,956 leaves; small fake documents in every question):
//   List/...          - the question list of a leaf with 2,000 questions: the list statement and the
//                       column texts (Rows), and the same put into the shown list widget (Widget);
//   Statistics/...    - subtree statistics of a root with 500 leaves:
//                         PerLeaf    one query per leaf catalogue, rows counted on the client (the
//                                    way the figures used to be made);
//                         LeafIds    one grouped statement over the leaf ids the tree shows;
//                         Subtree    one grouped statement that finds the leaves itself;
//                         LeafIdsCoveringIndex  LeafIds after an index on the catalogue and the four
//                                    parameters and score was added (runs last: the index stays).
// All run on SQLite, and on PostgreSQL when an administrator URL is given with --pg URL or in
// KORVO_BENCH_PG (KORVO_TEST_PG also works).
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/QuestionList.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/QuestionListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace korvo;
using questionbank::SubtreeStatistics;

namespace {

// The tree has 4 roots, 40 sections, 500 leaves under the first root and 1,456 leaves elsewhere,
// which makes 2,000 catalogues and 1,956 leaves. BigLeafQuestions of the 100,000 questions all go
// to one leaf.
constexpr int Roots = 4, Sections = 10, Catalogues = 2000, Questions = 100000, BigLeafQuestions = 2000;
// These leaves are split evenly over the ten sections of root 0, 50 per section.
constexpr int FirstRootLeaves = 500;

// Each engine's database and the ids made by fill(). The benchmarks and check() only read them
// afterwards.
struct Target
{
    std::unique_ptr<db::Database> db;
    int course = 0;
    int bigLeaf = 0;
    QVector<int> rootLeaves; // the leaves of the first root
    int root = 0;
    questionbank::CourseParameterNames names;
};

// The result begins with the ZIP local-file signature. Next comes n's digits repeated 8 times, so
// n = 12 gives "1212121212121212". The 46-byte paragraph is then appended until the size reaches
// 600, which leaves 600 to 645 bytes. fill() stores fakeDocument(i) and fakeDocument(-i), which
// are equal only for question 0.
QByteArray fakeDocument(int n)
{
    // About 600 bytes, different for every question.
    QByteArray doc("PK\x03\x04");
    doc += QByteArray::number(n).repeated(8);
    while (doc.size() < 600)
        doc += QByteArray("<w:p><w:r><w:t>question text</w:t></w:r></w:p>");
    return doc;
}

// Builds the whole bank: the schema, one course, the catalogue tree in one transaction, then the
// questions in transactions of 5,000 rows. On PostgreSQL it refreshes the planner statistics. Last
// it loads the parameter names that the list texts need. main() calls it before any benchmark is
// registered, so the fill time is never measured.
void fill(Target& t)
{
    QElapsedTimer timer;
    timer.start();
    db::Database& db = *t.db;
    db::Schema::create(db);
    t.course = db::CourseStore(db).addCourse(QStringLiteral("基准课程"));
    const QString mulu = db::courseTable(db::CourseTable::Mulu, t.course);
    const QString stid = db::courseTable(db::CourseTable::Stid, t.course);

    QVector<int> leaves;
    {
        db::Transaction tx(db);
        const QString insert = QStringLiteral("INSERT INTO ") + mulu +
                               QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')");
        // 2000 - 4 - 40 - 500 = 1456 leaves to share among the 30 sections of roots 1 to 3.
        const int otherLeaves = Catalogues - Roots - Roots * Sections - FirstRootLeaves;
        int madeOther = 0;
        for (int r = 0; r < Roots; ++r) {
            const int root = int(db.insert(insert, {QStringLiteral("第%1部分").arg(r + 1), 0, true},
                                           QStringLiteral("MULU_ID")));
            if (r == 0)
                t.root = root;
            for (int s = 0; s < Sections; ++s) {
                const int section = int(db.insert(insert, {QStringLiteral("第%1章").arg(s + 1), root, true},
                                                  QStringLiteral("MULU_ID")));
                int n;
                if (r == 0) {
                    n = FirstRootLeaves / Sections;
                } else {
                    // Cumulative rounding, so the 30 counts add up to exactly otherLeaves. Section
                    // index 0 gets 1456·1/30 = 48. Index 1 gets 2912/30 - 48 = 97 - 48 = 49. Index
                    // 29 reaches 1456 in total.
                    const int index = (r - 1) * Sections + s, sectionCount = (Roots - 1) * Sections;
                    n = otherLeaves * (index + 1) / sectionCount - madeOther;
                    madeOther += n;
                }
                for (int l = 0; l < n; ++l) {
                    const int leaf =
                        int(db.insert(insert, {QStringLiteral("第%1节").arg(l + 1), section, false},
                                      QStringLiteral("MULU_ID")));
                    leaves.push_back(leaf);
                    if (r == 0)
                        t.rootLeaves.push_back(leaf);
                }
            }
        }
        tx.commit();
    }
    // The last leaf created belongs to root 3, so the first root's statistics never include the
    // big leaf.
    t.bigLeaf = leaves.last(); // outside the first root

    QSqlQuery q(db.handle());
    q.prepare(
        QStringLiteral("INSERT INTO ") + stid +
        QStringLiteral(
            " (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, CORRECTTIMES, FINISHTIMES, "
            "HAVEMEDIA, ST_NR, ST_DA, NrText, MODIFYTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)"));
    const QDateTime when(QDate(2024, 1, 1), QTime(8, 0));
    const int spread = Questions - BigLeafQuestions;
    // 20 transactions of 5,000 inserts each. std::min keeps the last batch from passing Questions.
    for (int start = 0; start < Questions; start += 5000) {
        db::Transaction tx(db);
        for (int i = start; i < std::min(start + 5000, Questions); ++i) {
            // The first 98,000 questions cycle over leaves[0 .. 1954], using modulus leaves.size()
            // - 1. The last leaf is therefore never hit and receives exactly the final 2,000
            // questions, which check() relies on.
            const int muluId = i < spread ? leaves[i % (leaves.size() - 1)] : t.bigLeaf;
            // The parameters are spread by the remainder of i: TX 1–8, NANDU 1–5, ZHISHI 1–7,
            // ZHONGYAO 1–9. FENZHI runs 0.5–5.0 in steps of one half. Every 50th question has
            // media.
            const QVariantList values{muluId,
                                      1 + i % 8,
                                      1 + i % 5,
                                      1 + i % 7,
                                      1 + i % 9,
                                      double(1 + i % 10) / 2,
                                      5 + i % 10,
                                      i % 3,
                                      i % 4,
                                      i % 7,
                                      i % 50 == 0,
                                      fakeDocument(i),
                                      fakeDocument(-i),
                                      QStringLiteral("第%1题").arg(i),
                                      when};
            // Binding is by position, so the value list must follow the column order of the
            // prepared INSERT.
            for (int v = 0; v < values.size(); ++v)
                q.bindValue(v, values[v]);
            // Any failed insert ends the program with status 1, because the benchmarks would
            // otherwise run on a partial bank.
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed\n");
                std::exit(1);
            }
        }
        tx.commit();
    }
    // ANALYZE after the bulk load lets the PostgreSQL planner see the real table sizes before the
    // grouped statements are timed.
    if (db.engine() == db::Engine::PostgreSQL)
        db.execDdl(QStringLiteral("ANALYZE"));
    t.names = questionbank::CourseParameterNames::load(db, t.course);
    std::fprintf(stderr, "%s bank made in %.1f s (%d catalogues, %d leaves, %d questions)\n",
                 db.engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL", timer.elapsed() / 1000.0,
                 db.scalar(QStringLiteral("SELECT count(*) FROM ") + mulu).toInt(), int(leaves.size()),
                 db.scalar(QStringLiteral("SELECT count(*) FROM ") + stid).toInt());
}

// The former statistics: a statement per leaf catalogue.
SubtreeStatistics perLeaf(Target& t)
{
    SubtreeStatistics stats;
    const QString sql = QStringLiteral("SELECT ST_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI FROM ") +
                        db::courseTable(db::CourseTable::Stid, t.course) +
                        QStringLiteral(" WHERE MULU_ID = ?");
    // One statement per leaf of the first root, 500 round trips. Every returned row is added on
    // the client. ST_ID (column 0) is fetched but not used.
    for (int leaf : t.rootLeaves) {
        QSqlQuery q = t.db->exec(sql, {leaf});
        while (q.next())
            stats.add(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                      q.value(5).toDouble());
    }
    return stats;
}

// Runs once per engine before registration. The three statistics methods must agree on question
// count, score sum and the per-value figures. The big leaf's list must have exactly 2,000 rows,
// and the first root must have 500 leaves. Otherwise the program exits with 1 and nothing is
// timed.
void check(Target& t)
{
    const SubtreeStatistics a = perLeaf(t);
    const SubtreeStatistics b = SubtreeStatistics::forCatalogues(*t.db, t.course, t.rootLeaves);
    const SubtreeStatistics c = SubtreeStatistics::forSubtree(*t.db, t.course, t.root);
    bool same = a.questions() == b.questions() && a.questions() == c.questions() &&
                a.scoreSum() == b.scoreSum() && a.scoreSum() == c.scoreSum();
    for (int v = 1; v <= SubtreeStatistics::MaxValue && same; ++v)
        for (auto kind : questionbank::CourseParameterNames::LoadOrder)
            same = same && a.figure(kind, v).count == b.figure(kind, v).count &&
                   a.figure(kind, v).scoreSum == c.figure(kind, v).scoreSum;
    const int listed = int(questionbank::QuestionList::read(*t.db, t.course, t.bigLeaf).size());
    if (!same || listed != BigLeafQuestions || t.rootLeaves.size() != FirstRootLeaves) {
        std::fprintf(stderr, "statistics or list disagree\n");
        std::exit(1);
    }
}

// Globals, because the registered lambdas keep references to them. pgAdmin is kept so the
// benchmark database can be dropped at the end.
std::optional<Target> sqlite, postgres;
QTemporaryDir sqliteDir;
std::optional<db::DbUrl> pgAdmin;
const QString PgDatabase = QStringLiteral("korvo_bench_questionbank");

// Each iteration reads the 2,000 rows of the big leaf and builds the column texts. With widget
// false the texts are only kept from being optimized away. With widget true, items are created and
// replace the previous ones; clear() deletes those. processEvents() lets the shown widget handle
// the queued work inside the timed loop.
void listRows(benchmark::State& state, std::optional<Target>& t, bool widget)
{
    if (!t) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_BENCH_PG)");
        return;
    }
    // The widget is built outside the loop, so only filling it is timed. It runs on the offscreen
    // platform set in main().
    questionbank::QuestionListWidget list;
    if (widget)
        list.show();
    for (auto _ : state) {
        const QVector<questionbank::QuestionListRow> rows =
            questionbank::QuestionList::read(*t->db, t->course, t->bigLeaf);
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const auto& row : rows) {
            const QStringList texts = questionbank::QuestionList::texts(row, t->names);
            if (widget)
                items.push_back(new questionbank::QuestionListItem(texts));
            else
                benchmark::DoNotOptimize(texts);
        }
        if (widget) {
            list.clear();
            list.addTopLevelItems(items);
            QCoreApplication::processEvents();
        }
    }
    state.counters["rows"] = BigLeafQuestions;
}

// The value of how selects the method: 0 is perLeaf, 2 is forSubtree, and 1 or 3 is forCatalogues
// over the root's leaf ids. With 3, a covering index is created first and stays, so every
// statistics run after it on this database also sees it. For that reason it is registered last.
void statistics(benchmark::State& state, std::optional<Target>& t, int how)
{
    if (!t) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_BENCH_PG)");
        return;
    }
    if (how == 3) {
        // IF NOT EXISTS lets the setup run again without error when the library calls this
        // function more than once for the same benchmark.
        t->db->execDdl(
            QStringLiteral("CREATE INDEX IF NOT EXISTS bench_stid_stats ON %1 (MULU_ID, TX, NANDU, ZHISHI, "
                           "ZHONGYAO, FENZHI)")
                .arg(db::courseTable(db::CourseTable::Stid, t->course)));
        if (t->db->engine() == db::Engine::PostgreSQL)
            t->db->execDdl(QStringLiteral("ANALYZE"));
    }
    int questions = 0;
    for (auto _ : state) {
        const SubtreeStatistics s = how == 0 ? perLeaf(*t)
                                    : how == 2
                                        ? SubtreeStatistics::forSubtree(*t->db, t->course, t->root)
                                        : SubtreeStatistics::forCatalogues(*t->db, t->course, t->rootLeaves);
        // Only the last iteration's count is reported. It should equal the first root's question
        // total.
        questions = s.questions();
    }
    state.counters["leaves"] = FirstRootLeaves;
    state.counters["questions"] = questions;
    // The number of statements each run issues: 500 for the per-leaf way, one for the grouped
    // ones.
    state.counters["statements"] = how == 0 ? FirstRootLeaves : 1;
}

// The lambdas capture t by reference. That is sound because t refers to one of the global
// optionals, which outlive the benchmark run. Benchmarks run in registration order, which puts
// LeafIdsCoveringIndex after the other statistics runs of the same engine.
void registerAll(const char* engine, std::optional<Target>& t)
{
    const std::string e(engine);
    benchmark::RegisterBenchmark(("List/" + e + "/Rows").c_str(), [&t](benchmark::State& s) {
        listRows(s, t, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("List/" + e + "/Widget").c_str(), [&t](benchmark::State& s) {
        listRows(s, t, true);
    })->Unit(benchmark::kMillisecond);
    const char* names[] = {"PerLeaf", "LeafIds", "Subtree", "LeafIdsCoveringIndex"};
    for (int how = 0; how < 4; ++how)
        benchmark::RegisterBenchmark(("Statistics/" + e + "/" + names[how]).c_str(),
                                     [&t, how](benchmark::State& s) { statistics(s, t, how); })
            ->Unit(benchmark::kMillisecond);
}

} // namespace

// Sets up SQLite and, when a URL is given, a fresh PostgreSQL database. Each bank is filled and
// checked, the benchmarks are registered and run, then everything is torn down.
int main(int argc, char** argv)
{
    // Must be set before QApplication is built so the widget benchmark can run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString pgText = qEnvironmentVariable("KORVO_BENCH_PG", qEnvironmentVariable("KORVO_TEST_PG"));
    std::vector<char*> args;
    // Removes "--pg URL" from the arguments before Qt and the benchmark library parse them. --pg
    // overrides the environment variables.
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--pg" && i + 1 < argc)
            pgText = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    // QApplication keeps a reference to count, so it must stay alive as long as app does. It lives
    // in main.
    int count = int(args.size());
    QApplication app(count, args.data());

    sqlite.emplace();
    db::DbUrl sqliteUrl;
    sqliteUrl.engine = db::Engine::SQLite;
    sqliteUrl.path = sqliteDir.filePath(QStringLiteral("bench.sqlite"));
    sqlite->db = std::make_unique<db::Database>(sqliteUrl, QStringLiteral("bench-sqlite"));
    fill(*sqlite);
    check(*sqlite);

    if (!pgText.isEmpty()) {
        pgAdmin = db::DbUrl::parse(pgText);
        if (!pgAdmin) {
            std::fprintf(stderr, "not a PostgreSQL URL: %s\n", qPrintable(pgText));
            return 2;
        }
        {
            db::Database admin(*pgAdmin, QStringLiteral("bench-admin"));
            // FORCE drops the database even when sessions are still connected, such as those left
            // by an interrupted earlier run. The admin connection is closed at the end of this
            // block.
            admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                          QStringLiteral(" WITH (FORCE)"));
            // template0 is required here because it allows an encoding and collation that may
            // differ from the server default. The C.UTF-8 collation is used for comparing and
            // sorting text.
            admin.execDdl(QStringLiteral("CREATE DATABASE ") + PgDatabase +
                          QStringLiteral(
                              " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        db::DbUrl url = *pgAdmin;
        url.database = PgDatabase;
        postgres.emplace();
        postgres->db = std::make_unique<db::Database>(url, QStringLiteral("bench-pg"));
        fill(*postgres);
        check(*postgres);
    }

    registerAll("SQLite", sqlite);
    if (postgres)
        registerAll("PostgreSQL", postgres);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The benchmark connections are closed first. The database is then dropped through a new admin
    // connection.
    sqlite.reset();
    if (postgres) {
        postgres.reset();
        db::Database admin(*pgAdmin, QStringLiteral("bench-admin-drop"));
        admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                      QStringLiteral(" WITH (FORCE)"));
    }
    return 0;
}
