// Loading a question catalogue of 2,000 catalogues into a shown tree widget (offscreen platform):
//   PerCatalogue - one statement per catalogue that has children, items added to the live tree one by
//                  one, events pumped before each statement (the way the loaders used to work);
//   OneStatement - CatalogueLoader (one statement for the table) and CatalogueTreeView::fill.
// Both run on SQLite, and on PostgreSQL when an administrator URL is given with --pg URL or in
// KORVO_TEST_PG / KORVO_BENCH_PG. The tree: 20 roots, 9 sub-catalogues each, 10 leaves below each of
// those (20 + 180 + 1800), ids interleaved the way a bank grows.
#include "db/CatalogueLoader.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "ui/gui/CatalogueTreeItem.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace korvo;

namespace {

// 20 roots × 9 sections × 10 leaves = 20 + 180 + 1800 = 2000 catalogues, the count that
// checkSameTree requires.
constexpr int Roots = 20, Sections = 9, Leaves = 10;

// One engine's connection, the course created on it and that course's catalogue table name, set by
// fillCatalogue and read by both loaders.
struct Target
{
    std::unique_ptr<db::Database> db;
    int course = 0;
    QString table;
};

// Inserts depth-first: a root, then each of its sections immediately followed by that section's
// ten leaves. Parent and child ids therefore interleave rather than forming one block per level.
// Roots and sections get CHILD true and leaves false; names repeat across branches.
void fillCatalogue(Target& t)
{
    db::Schema::create(*t.db);
    t.course = db::CourseStore(*t.db).addCourse(QStringLiteral("基准课程"));
    t.table = db::courseTable(db::CourseTable::Mulu, t.course);
    // The 2000 inserts are committed together at the end.
    db::Transaction tx(*t.db);
    const QString insert = QStringLiteral("INSERT INTO ") + t.table +
                           QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')");
    for (int r = 0; r < Roots; ++r) {
        // The MULU_ID returned for each parent becomes the ID_PARENT of its children.
        const qint64 root =
            t.db->insert(insert, {QStringLiteral("第%1部分").arg(r + 1), 0, true}, QStringLiteral("MULU_ID"));
        for (int s = 0; s < Sections; ++s) {
            const qint64 section = t.db->insert(insert, {QStringLiteral("第%1章").arg(s + 1), root, true},
                                                QStringLiteral("MULU_ID"));
            for (int l = 0; l < Leaves; ++l)
                t.db->insert(insert, {QStringLiteral("第%1节").arg(l + 1), section, false},
                             QStringLiteral("MULU_ID"));
        }
    }
    tx.commit();
}

// Kept at namespace scope so the captureless benchmark lambdas in main can reach them.
std::optional<Target> sqlite, postgres;
// Created before main and removed, with the SQLite file, after main returns.
QTemporaryDir sqliteDir;
std::optional<db::DbUrl> pgAdmin;
const QString PgDatabase = QStringLiteral("korvo_bench_catalogue");

// The former loader: a statement for the children of every catalogue that has some.
int loadPerCatalogue(db::Database& db, const QString& table, QTreeWidget* tree, QTreeWidgetItem* parent,
                     int parentId)
{
    // Events are pumped before every statement, as the old loaders did, so that cost is included
    // in the timing.
    QCoreApplication::processEvents();
    QSqlQuery q = db.exec(QStringLiteral("SELECT MULU_ID, ID_PARENT, MULU_NAME, CHILD, PWS FROM ") + table +
                              QStringLiteral(" WHERE ID_PARENT = ? ORDER BY MULU_ID"),
                          {parentId});
    // All rows are read before any recursive call, so no nested statement runs while this query is
    // still being read.
    QVector<db::TMyRec> rows;
    while (q.next()) {
        db::TMyRec rec;
        rec.MuluId = q.value(0).toInt();
        rec.ParentId = q.value(1).toInt();
        rec.Name = q.value(2).toString();
        rec.HasChild = q.value(3).toBool();
        rec.Pws = q.value(4).toString();
        rows.push_back(rec);
    }
    int statements = 1;
    for (const db::TMyRec& rec : rows) {
        // Each item goes straight into the shown tree, one at a time, under its parent, which owns
        // it.
        auto* item = new ui::CatalogueTreeItem(rec);
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        // Only catalogues flagged CHILD are descended into.
        if (rec.HasChild)
            statements += loadPerCatalogue(db, table, tree, item, rec.MuluId);
    }
    return statements;
}

// Loads the whole Question subtree of the course from parent 0 and fills the tree with it. It
// reports 1 as its statement count rather than counting.
int loadOneStatement(db::Database& db, int course, QTreeWidget* tree)
{
    QCoreApplication::processEvents();
    ui::CatalogueTreeView::fill(tree,
                                db::CatalogueLoader(db).loadSubtree(db::CatalogueKind::Question, course, 0));
    return 1;
}

// Serialises names and nesting, so equal strings mean the same names in the same order and shape.
// A leaf gives "第1节()" and its section gives "第1章(第1节()第2节()…)".
QString outline(const QTreeWidgetItem* parent)
{
    QString s;
    for (int i = 0; i < parent->childCount(); ++i)
        s += parent->child(i)->text(0) + QLatin1Char('(') + outline(parent->child(i)) + QLatin1Char(')');
    return s;
}

// Counts every descendant below parent, not parent itself; for the invisible root of a full tree
// this is 2000.
int countItems(const QTreeWidgetItem* parent)
{
    int n = parent->childCount();
    for (int i = 0; i < parent->childCount(); ++i)
        n += countItems(parent->child(i));
    return n;
}

void run(benchmark::State& state, std::optional<Target>& target, bool perCatalogue)
{
    // An engine without a target is reported as skipped rather than measured.
    if (!target) {
        state.SkipWithError("engine not configured (give --pg URL or KORVO_TEST_PG)");
        return;
    }
    QTreeWidget tree;
    // The tree is shown, so each iteration also pays for updating a visible widget.
    tree.show();
    int statements = 0;
    for (auto _ : state) {
        // Each iteration starts from an empty tree.
        tree.clear();
        statements = perCatalogue ? loadPerCatalogue(*target->db, target->table, &tree, nullptr, 0)
                                  : loadOneStatement(*target->db, target->course, &tree);
        QCoreApplication::processEvents(); // the tree paints once loaded
    }
    // The counters come from the last iteration.
    state.counters["catalogues"] = countItems(tree.invisibleRootItem());
    state.counters["statements"] = statements;
}

// Loads with both loaders into unshown trees and compares their outlines and the count of 2000. It
// exits with 1 before any benchmark when they differ.
void checkSameTree(Target& t)
{
    QTreeWidget a, b;
    loadPerCatalogue(*t.db, t.table, &a, nullptr, 0);
    loadOneStatement(*t.db, t.course, &b);
    if (outline(a.invisibleRootItem()) != outline(b.invisibleRootItem()) ||
        countItems(a.invisibleRootItem()) != 2000) {
        std::fprintf(stderr, "the two loaders disagree\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Take --pg URL out before the benchmark library sees the arguments.
    QString pgText = qEnvironmentVariable("KORVO_BENCH_PG", qEnvironmentVariable("KORVO_TEST_PG"));
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // A trailing --pg with no value is passed on unchanged.
        if (std::string(argv[i]) == "--pg" && i + 1 < argc)
            pgText = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    // `count` is passed by reference to QApplication, which may take out arguments it recognises;
    // benchmark::Initialize then gets what remains.
    int count = int(args.size());
    QApplication app(count, args.data());

    sqlite.emplace();
    db::DbUrl sqliteUrl;
    sqliteUrl.engine = db::Engine::SQLite;
    sqliteUrl.path = sqliteDir.filePath(QStringLiteral("bench.sqlite"));
    sqlite->db = std::make_unique<db::Database>(sqliteUrl, QStringLiteral("bench-sqlite"));
    fillCatalogue(*sqlite);
    checkSameTree(*sqlite);

    if (!pgText.isEmpty()) {
        pgAdmin = db::DbUrl::parse(pgText);
        // An unparsable URL ends the program with 2 before anything is measured.
        if (!pgAdmin) {
            std::fprintf(stderr, "not a PostgreSQL URL: %s\n", qPrintable(pgText));
            return 2;
        }
        {
            db::Database admin(*pgAdmin, QStringLiteral("bench-admin"));
            // A fresh database on every run, with leftover sessions ended by FORCE.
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
        fillCatalogue(*postgres);
        checkSameTree(*postgres);
    }

    // Times are reported in milliseconds.
    benchmark::RegisterBenchmark("LoadTree/SQLite/PerCatalogue", [](benchmark::State& s) {
        run(s, sqlite, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadTree/SQLite/OneStatement", [](benchmark::State& s) {
        run(s, sqlite, false);
    })->Unit(benchmark::kMillisecond);
    if (postgres) {
        benchmark::RegisterBenchmark("LoadTree/PostgreSQL/PerCatalogue", [](benchmark::State& s) {
            run(s, postgres, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("LoadTree/PostgreSQL/OneStatement", [](benchmark::State& s) {
            run(s, postgres, false);
        })->Unit(benchmark::kMillisecond);
    }

    // Called after all registrations, so the benchmark library's filter flags apply to every
    // registered benchmark.
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The connections are closed before the PostgreSQL database is dropped.
    sqlite.reset();
    if (postgres) {
        postgres.reset();
        db::Database admin(*pgAdmin, QStringLiteral("bench-admin-drop"));
        admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase +
                      QStringLiteral(" WITH (FORCE)"));
    }
    return 0;
}
