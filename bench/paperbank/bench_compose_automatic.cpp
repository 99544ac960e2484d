// Automatic composition of a 100-question paper (20 questions of each of five types) from 2,000 leaf
// folders holding 20,000 questions (40 roots of 50 leaves, ten questions in each leaf):
//   Automatic/<engine>/Count    - "统计题数": the questions of the 2,000 leaves counted by type;
//   Automatic/<engine>/NewPaper - "组新试卷" after counting: the settings rewritten, 100 questions
//                                 drawn, their values read and the paper saved with its links;
//   Automatic/<engine>/Whole    - both, as one press of each button.
// Each iteration makes one new paper. Runs on SQLite, and on PostgreSQL when an administrator URL is
// given with --pg URL or in KORVO_BENCH_PG (KORVO_TEST_PG also works).
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "paperbank/AutomaticComposition.h"
#include "paperbank/AutomaticPaperWriter.h"
#include "paperbank/CompositionRandom.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace korvo;
using namespace korvo::paperbank;

namespace {

// Gives 40 × 50 = 2,000 leaves and 20,000 questions. Types cycles question types 1 to 5 inside
// each leaf.
constexpr int Roots = 40, LeavesPerRoot = 50, QuestionsPerLeaf = 10, Types = 5;

struct Target
{
    std::unique_ptr<db::Database> db;
    int course = 0;
    int paperFolder = 0;
    QList<int> leaves;
};

// Builds the schema, a course, the folder tree and all questions in one transaction committed at
// the end. Each leaf gets one multi-row INSERT of ten questions with types 1, 2, 3, 4, 5, 1, 2, …,
// so every leaf holds two of each type.
void fill(Target& t)
{
    db::Database& db = *t.db;
    db::Schema::create(db);
    t.course = db::CourseStore(db).addCourse(QStringLiteral("基准课程"));
    const QString mulu = db::courseTable(db::CourseTable::Mulu, t.course);
    const QString stid = db::courseTable(db::CourseTable::Stid, t.course);
    // Every question gets the same timestamp.
    const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
    db::Transaction tx(db);
    for (int r = 0; r < Roots; ++r) {
        const int root =
            int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                              QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, 0, ?, '')"),
                          {QStringLiteral("第%1章").arg(r + 1), true}, QStringLiteral("MULU_ID")));
        for (int l = 0; l < LeavesPerRoot; ++l) {
            const int leaf =
                int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                  QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                              {QStringLiteral("第%1节").arg(l + 1), root, false}, QStringLiteral("MULU_ID")));
            t.leaves << leaf;
            QStringList rows;
            QVariantList values;
            for (int q = 0; q < QuestionsPerLeaf; ++q) {
                // Five values are bound per row: the leaf, the type, HAVEMEDIA, MODIFYTIME and a
                // 600-byte ST_NR. The other columns are literals.
                rows << QStringLiteral("(?, ?, 1, 1, 1, 2, 3, 0, ?, ?, ?)");
                values << leaf << 1 + q % Types << false << time << QByteArray(600, 'a');
            }
            db.exec(QStringLiteral("INSERT INTO ") + stid +
                        QStringLiteral(
                            " (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, HAVEMEDIA, "
                            "MODIFYTIME, ST_NR) VALUES ") +
                        rows.join(QStringLiteral(", ")),
                    values);
        }
    }
    const QString sjkmulu = db::courseTable(db::CourseTable::SjkMulu, t.course);
    // Papers made by newPaper are saved under this folder of the course's paper tree.
    t.paperFolder =
        int(db.insert(QStringLiteral("INSERT INTO ") + sjkmulu +
                          QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES ('自动', 0, ?, '')"),
                      {false}, QStringLiteral("MULU_ID")));
    tx.commit();
}

// A target left empty, as PostgreSQL is without a URL, makes its benchmarks skip with an error.
std::optional<Target> sqlite, postgres;
QTemporaryDir sqliteDir;
std::optional<db::DbUrl> pgAdmin;
const QString PgDatabase = QStringLiteral("korvo_bench_compose_automatic");

// Twenty questions of each of five types make 100, the size newPaper checks.
const QList<AutomaticTypeRow> Rows = {{1, 20, 1}, {2, 20, 1}, {3, 20, 2}, {4, 20, 5}, {5, 20, 10}};

// The order is: store the settings, draw from the leaves, build the paper's questions from the
// draw, then save. Any refusal, or a paper that is not 100 questions, throws.
void newPaper(Target& t, SeededRandom& random, int number)
{
    AutomaticComposition automatic(*t.db, t.course);
    automatic.storeSettings(Rows);
    const auto draw = automatic.drawNew(t.leaves, Rows, random);
    AutomaticPaperWriter writer(*t.db, t.course);
    const QList<PaperQuestion> questions = writer.questionsFor(draw.questions, Rows);
    PaperStore::NewPaper paper;
    paper.folderId = t.paperFolder;
    // A running number gives each iteration's paper its own name.
    paper.name = QStringLiteral("自动%1").arg(number);
    if (writer.createPaper(paper, questions).outcome != PaperStore::Outcome::Done || questions.size() != 100)
        throw std::runtime_error("composition failed");
}

// what is 0 to count only, 1 for a new paper only, and 2 for both. One generator seeded 17 runs
// across all iterations, so each iteration draws differently but the sequence repeats from run to
// run.
void run(benchmark::State& state, std::optional<Target>& t, int what)
{
    if (!t) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_BENCH_PG)");
        return;
    }
    SeededRandom random(17);
    int number = 0;
    for (auto _ : state) {
        if (what != 1)
            benchmark::DoNotOptimize(AutomaticComposition(*t->db, t->course).count(t->leaves));
        if (what != 0)
            newPaper(*t, random, ++number);
    }
    state.counters["leaves"] = double(t->leaves.size());
}

// The lambda holds a reference to the global optional, so it sees the target as filled in main.
void registerAll(const char* engine, std::optional<Target>& t)
{
    const std::string e(engine);
    const char* names[] = {"Count", "NewPaper", "Whole"};
    for (int what = 0; what < 3; ++what)
        benchmark::RegisterBenchmark(("Automatic/" + e + "/" + names[what]).c_str(),
                                     [&t, what](benchmark::State& s) { run(s, t, what); })
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    // KORVO_BENCH_PG takes precedence over KORVO_TEST_PG, and --pg on the command line over both.
    QString pgText = qEnvironmentVariable("KORVO_BENCH_PG", qEnvironmentVariable("KORVO_TEST_PG"));
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --pg and its value are removed before Qt and the benchmark library see the arguments, so
        // neither rejects them.
        if (std::string(argv[i]) == "--pg" && i + 1 < argc)
            pgText = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QCoreApplication app(count, args.data());

    sqlite.emplace();
    db::DbUrl sqliteUrl;
    sqliteUrl.engine = db::Engine::SQLite;
    // The SQLite file lives in a temporary directory that is removed at exit.
    sqliteUrl.path = sqliteDir.filePath(QStringLiteral("bench.sqlite"));
    sqlite->db = std::make_unique<db::Database>(sqliteUrl, QStringLiteral("bench-sqlite"));
    fill(*sqlite);

    if (!pgText.isEmpty()) {
        pgAdmin = db::DbUrl::parse(pgText);
        // A URL that does not parse ends the program with 2 before any benchmark runs.
        if (!pgAdmin) {
            std::fprintf(stderr, "not a PostgreSQL URL: %s\n", qPrintable(pgText));
            return 2;
        }
        {
            // The administrator connection is scoped so it closes once the database is recreated.
            // DROP … WITH (FORCE) clears any leftover bench database first.
            db::Database admin(*pgAdmin, QStringLiteral("bench-admin"));
            admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                          QStringLiteral(" WITH (FORCE)"));
            admin.execDdl(QStringLiteral("CREATE DATABASE ") + PgDatabase +
                          QStringLiteral(
                              " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        db::DbUrl url = *pgAdmin;
        // Connects to the new database with the administrator's credentials.
        url.database = PgDatabase;
        postgres.emplace();
        postgres->db = std::make_unique<db::Database>(url, QStringLiteral("bench-pg"));
        fill(*postgres);
    }

    registerAll("SQLite", sqlite);
    if (postgres)
        registerAll("PostgreSQL", postgres);
    // Initialize runs after registration, on the filtered arguments.
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The targets are destroyed first, closing their connections before the database is dropped.
    sqlite.reset();
    if (postgres) {
        postgres.reset();
        db::Database admin(*pgAdmin, QStringLiteral("bench-admin-drop"));
        admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                      QStringLiteral(" WITH (FORCE)"));
    }
    return 0;
}
