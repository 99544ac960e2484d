// Saving a paper of 100 questions, in a course with 5,000 questions in 50 folders (small fake
// documents in every question):
//   Save/<engine>/CountEverySave - the paper bank's save: one transaction that locks the paper row,
//                                  rewrites the 100 links, adds 1 to each question's usage count and
//                                  sets the paper's totals;
//   Save/<engine>/NoMarks        - the same without the usage counts (automatic composition);
//   Save/<engine>/RowByRow       - for comparison, the save done one row per transaction (a read and
//                                  an update of the usage count and an insert of the link for every
//                                  question, then the totals), as it was done before;
//   Load/<engine>                - reading the paper's list back with folder paths and changed marks.
// Each iteration saves the other of two different lists, so every save really rewrites the links.
// All run on SQLite, and on PostgreSQL when an administrator URL is given with --pg URL or in
// KORVO_BENCH_PG (KORVO_TEST_PG also works).
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "paperbank/PaperStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace korvo;
using paperbank::PaperQuestion;
using paperbank::PaperStore;

namespace {

// Gives 50 × 100 = 5,000 questions, from which two papers of 100 are listed.
constexpr int Folders = 50, QuestionsPerFolder = 100, PaperQuestions = 100;

struct Target
{
    std::unique_ptr<db::Database> db;
    int course = 0;
    int paper = 0;
    // Two question lists that share no question; save alternates between them.
    QList<PaperQuestion> lists[2];
};

// Makes one root folder with 50 leaf folders beneath it and inserts questions one at a time,
// keeping each ST_ID. After the commit, it creates the paper and builds both lists through
// PaperStore.
void fill(Target& t)
{
    db::Database& db = *t.db;
    db::Schema::create(db);
    t.course = db::CourseStore(db).addCourse(QStringLiteral("基准课程"));
    const QString mulu = db::courseTable(db::CourseTable::Mulu, t.course);
    const QString stid = db::courseTable(db::CourseTable::Stid, t.course);
    db::Transaction tx(db);
    const int root =
        int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                          QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, 0, ?, '')"),
                      {QStringLiteral("题库"), true}, QStringLiteral("MULU_ID")));
    const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
    QList<int> ids;
    for (int f = 0; f < Folders; ++f) {
        const int folder =
            int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                              QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                          {QStringLiteral("第%1节").arg(f + 1), root, false}, QStringLiteral("MULU_ID")));
        for (int q = 0; q < QuestionsPerFolder; ++q) {
            QByteArray doc("PK\x03\x04");
            // Each document is a four-byte prefix plus 600 copies of one letter chosen by q % 26,
            // stored as both ST_NR and ST_DA.
            doc += QByteArray(600, char('a' + q % 26));
            ids << int(
                db.insert(QStringLiteral("INSERT INTO ") + stid +
                              QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, "
                                             "ZJTIMES, HAVEMEDIA, MODIFYTIME, ST_NR, ST_DA) "
                                             "VALUES (?, ?, 1, 1, 1, 2, 3, 0, ?, ?, ?, ?)"),
                          {folder, 1 + q % 5, false, time, doc, doc}, QStringLiteral("ST_ID")));
        }
    }
    const QString sjkmulu = db::courseTable(db::CourseTable::SjkMulu, t.course);
    const int paperFolder =
        int(db.insert(QStringLiteral("INSERT INTO ") + sjkmulu +
                          QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES ('期末', 0, ?, '')"),
                      {false}, QStringLiteral("MULU_ID")));
    tx.commit();

    PaperStore store(db, t.course);
    PaperStore::NewPaper p;
    p.folderId = paperFolder;
    p.name = QStringLiteral("基准试卷");
    t.paper = store.createPaper(p).paper.id;
    // List 0 takes questions 0, 47, 94 … 4653 and list 1 takes 7, 54, 101 … 4660, with no wrap.
    // Since 47 never divides 7, the lists share no question, so every save replaces all 100 links.
    for (int which = 0; which < 2; ++which)
        for (int i = 0; i < PaperQuestions; ++i)
            t.lists[which] << store.bankQuestion(ids[(which * 7 + i * 47) % ids.size()]).value().question;
}

std::optional<Target> sqlite, postgres;
QTemporaryDir sqliteDir;
std::optional<db::DbUrl> pgAdmin;
const QString PgDatabase = QStringLiteral("korvo_bench_paperbank");

// The save as it was done before: every row in a transaction of its own.
void saveRowByRow(Target& t, const QList<PaperQuestion>& list)
{
    db::Database& db = *t.db;
    const QString sjk = db::courseTable(db::CourseTable::Sjk, t.course);
    const QString sjkst = db::courseTable(db::CourseTable::SjkSt, t.course);
    const QString stid = db::courseTable(db::CourseTable::Stid, t.course);
    const QString tx = db::courseTable(db::CourseTable::Tx, t.course);
    db.exec(QStringLiteral("DELETE FROM ") + sjkst + QStringLiteral(" WHERE Sj_id = ?"), {t.paper});
    double total = 0;
    int time = 0;
    for (const PaperQuestion& q : list) {
        // The read's result is discarded; it stands for the read made before each update.
        db.scalar(QStringLiteral("SELECT ZJTIMES FROM ") + stid + QStringLiteral(" WHERE ST_ID = ?"),
                  {q.stId});
        {
            db::Transaction one(db);
            db.exec(QStringLiteral("UPDATE ") + stid +
                        QStringLiteral(" SET ZJTIMES = ZJTIMES + 1 WHERE ST_ID = ?"),
                    {q.stId});
            one.commit();
        }
        // PubOrder comes from the question's type row, looked up once per question.
        const int pubOrder =
            db.scalar(QStringLiteral("SELECT TX_PUB_ORDER FROM ") + tx + QStringLiteral(" WHERE TX_ID = ?"),
                      {q.tx})
                .toInt();
        db::Transaction one(db);
        db.exec(
            QStringLiteral("INSERT INTO ") + sjkst +
                QStringLiteral(
                    " (Sj_id, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, HAVEMEDIA, "
                    "Fenzhi, Overtime, MODIFYTIME, ZJTIMES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {t.paper, q.stId, q.muluId, q.tx, pubOrder, q.nandu, q.zhishi, q.zhongyao, q.haveMedia, q.fenzhi,
             q.overtime, q.modifyTime});
        one.commit();
        // Sums points and time for the paper's totals row.
        total += q.fenzhi;
        time += q.overtime;
    }
    db::Transaction last(db);
    // Marks the paper Changed and stamps Modifytime with the dialect's own "now" expression.
    db.exec(QStringLiteral("UPDATE ") + sjk +
                QStringLiteral(" SET FENZHI = ?, TiCount = ?, Zongtime = ?, Changed = ?, Modifytime = ") +
                db.dialect().nowExpression() + QStringLiteral(" WHERE SJ_ID = ?"),
            {total, int(list.size()), time, true, t.paper});
    last.commit();
}

// how is 0 to count every save, 1 for no usage marks, and 2 for the row-by-row save. which flips
// each iteration, so consecutive saves alternate lists.
void save(benchmark::State& state, std::optional<Target>& t, int how)
{
    if (!t) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_BENCH_PG)");
        return;
    }
    PaperStore store(*t->db, t->course);
    int which = 0;
    for (auto _ : state) {
        const QList<PaperQuestion>& list = t->lists[which];
        which = 1 - which;
        if (how == 2) {
            saveRowByRow(*t, list);
            continue;
        }
        const PaperStore::Result r = store.saveQuestions(t->paper, list,
                                                         how == 0 ? paperbank::ReuseMarks::countEverySave()
                                                                  : paperbank::ReuseMarks::none());
        // A refusal marks the benchmark as skipped with an error.
        if (r.outcome != PaperStore::Outcome::Done)
            state.SkipWithError("save refused");
    }
    state.counters["questions"] = PaperQuestions;
}

void load(benchmark::State& state, std::optional<Target>& t)
{
    if (!t) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_BENCH_PG)");
        return;
    }
    PaperStore store(*t->db, t->course);
    // Saves list 0 once before timing, so the paper holds 100 links whichever save benchmark ran
    // last.
    store.saveQuestions(t->paper, t->lists[0], paperbank::ReuseMarks::none());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.questions(t->paper));
    state.counters["questions"] = PaperQuestions;
}

void registerAll(const char* engine, std::optional<Target>& t)
{
    const std::string e(engine);
    const char* names[] = {"CountEverySave", "NoMarks", "RowByRow"};
    for (int how = 0; how < 3; ++how)
        benchmark::RegisterBenchmark(("Save/" + e + "/" + names[how]).c_str(), [&t,
                                                                                how](benchmark::State& s) {
            save(s, t, how);
        })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Load/" + e).c_str(), [&t](benchmark::State& s) {
        load(s, t);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    // KORVO_BENCH_PG takes precedence over KORVO_TEST_PG, and --pg over both.
    QString pgText = qEnvironmentVariable("KORVO_BENCH_PG", qEnvironmentVariable("KORVO_TEST_PG"));
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --pg and its value are removed before Qt and the benchmark library parse the arguments.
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
    sqliteUrl.path = sqliteDir.filePath(QStringLiteral("bench.sqlite"));
    sqlite->db = std::make_unique<db::Database>(sqliteUrl, QStringLiteral("bench-sqlite"));
    fill(*sqlite);

    if (!pgText.isEmpty()) {
        // An unparsable URL ends the program with 2 before registration.
        pgAdmin = db::DbUrl::parse(pgText);
        if (!pgAdmin) {
            std::fprintf(stderr, "not a PostgreSQL URL: %s\n", qPrintable(pgText));
            return 2;
        }
        {
            // The scoped administrator connection drops any leftover database and creates a UTF-8
            // one with C collation from template0.
            db::Database admin(*pgAdmin, QStringLiteral("bench-admin"));
            admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                          QStringLiteral(" WITH (FORCE)"));
            admin.execDdl(QStringLiteral("CREATE DATABASE ") + PgDatabase +
                          QStringLiteral(
                              " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        db::DbUrl url = *pgAdmin;
        url.database = PgDatabase;
        postgres.emplace();
        postgres->db = std::make_unique<db::Database>(url, QStringLiteral("bench-pg"));
        fill(*postgres);
    }

    registerAll("SQLite", sqlite);
    if (postgres)
        registerAll("PostgreSQL", postgres);
    // Initialize runs after registration, so filters such as --benchmark_filter=Save/SQLite apply
    // to the registered names.
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The targets are reset first, closing their connections before the drop.
    sqlite.reset();
    if (postgres) {
        postgres.reset();
        db::Database admin(*pgAdmin, QStringLiteral("bench-admin-drop"));
        admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                      QStringLiteral(" WITH (FORCE)"));
    }
    return 0;
}
