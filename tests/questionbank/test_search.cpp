/*
 * Runs the question-bank search against a seeded bank and checks what it finds, in which order,
 * and how it stops or fails. The SearchTest fixture builds a SearchScope for a start catalogue and
 * account, hands it to a SearchEngine with a pace, and gathers the reports in a Collector. The
 * parameterised tests need a database from DbTest and are run once for each engine that GetParam()
 * reports. The SearchInput and SearchScope tests at the end need no database: they check how form
 * input becomes conditions and how a catalogue walk treats broken parent links.
 */
#include "TestDatabase.h"
#include "test_search_support.h"

#include "db/FullText.h"
#include "questionbank/SearchEngine.h"
#include "questionbank/SearchInput.h"
#include "questionbank/SearchScope.h"
#include "questionbank/SearchSink.h"
#include "questionbank/SearchStore.h"
#include "questionbank/SearchThread.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvo;
using namespace korvo::questionbank;

namespace {

// Collects what a search reports; can ask the search to stop when it enters a given run.
class Collector final : public SearchSink
{
public:
    // Called as each run starts, with its catalogue path. The stop flag is raised on entering run
    // number stopAtRun, so the run that is starting is the last one the engine begins.
    void entering(const QString& path, int) override
    {
        paths << path;
        // stopAtRun of 0 never stops. Comparing with == fires only once, at exactly the Nth path.
        if (stopAtRun > 0 && paths.size() == stopAtRun)
            stop.store(true);
    }
    // Batches are appended in the order they arrive, so results keeps the engine's reporting
    // order.
    void found(const SearchResults& batch) override { results += batch; }
    void failed(const QString& text) override { failures << text; }

    // Question ids in reporting order; the tests compare these lists directly, so order matters as
    // much as content.
    QList<int> ids() const
    {
        QList<int> list;
        for (const SearchResult& r : results)
            list << r.stId;
        return list;
    }

    SearchResults results;
    QStringList paths;
    QStringList failures;
    // 1-based run number at which to raise stop; 0 lets the search run to its end.
    int stopAtRun = 0;
    // Passed by reference to SearchEngine::run as its stop request; atomic because the flag may be
    // set and read on different threads.
    std::atomic_bool stop{false};
};

// Conditions with only the question words set, every other condition left at its default.
SearchConditions questionWords(const QString& text)
{
    SearchConditions c;
    c.questionText = text;
    return c;
}

class SearchTest : public test::DbTest
{
protected:
    // Loads the catalogues reachable from start for the given account (0 in most tests), then runs
    // one search over them with the given pace. The Collector is both the sink and the owner of
    // the stop flag, so a stopAtRun set by the caller takes effect here.
    SearchEngine::Outcome search(db::Database& db, int course, int start, const SearchConditions& c,
                                 Collector& out, int account = 0, SearchEngine::Pace pace = {})
    {
        const SearchScope scope = SearchScope::load(db, course, start, account);
        SearchEngine engine(db, course);
        engine.setPace(pace);
        return engine.run(scope, c, out, out.stop);
    }

    // Plain search with the default pace and account 0. Any reported failure fails the calling
    // test and prints the messages, and the found ids are still returned.
    QList<int> found(db::Database& db, int course, int start, const SearchConditions& c)
    {
        Collector out;
        search(db, course, start, c, out);
        EXPECT_TRUE(out.failures.isEmpty()) << out.failures.join(QLatin1Char('\n')).toStdString();
        return out.ids();
    }
};

TEST_P(SearchTest, EachConditionAloneAndCombined)
{
    test::StandardBank b(db());
    struct Case
    {
        const char* name;
        SearchConditions conditions;
        QList<int> expected;
    };
    // Builds conditions by letting a small lambda set only the fields a case needs.
    auto with = [](auto set) {
        SearchConditions c;
        set(c);
        return c;
    };
    // Every case searches from the root catalogue. Expected lists follow catalogue order (the
    // voltage and current leaves, then their parent, then the symbols catalogue), and the question
    // under the second root never appears even when its text or parameters match. For example, the
    // voltage words also occur in that question's text, yet only b.voltage is found.
    const QList<Case> cases = {
        {"two-character word in the question", questionWords(QStringLiteral("电压")), {b.voltage}},
        {"three-character word in the question",
         questionWords(QStringLiteral("的单位")),
         {b.voltage, b.current}},
        {"two-character word in the answer",
         with([](auto& c) { c.answerText = QStringLiteral("伏特"); }),
         {b.voltage}},
        {"three-character word in the answer",
         with([](auto& c) { c.answerText = QStringLiteral("单位安"); }),
         {b.current}},
        {"one character", questionWords(QStringLiteral("电")), {b.voltage, b.current, b.percent}},
        {"every word of the text, in any order", questionWords(QStringLiteral("什么 电流")), {b.current}},
        {"words joined by a full-width blank", questionWords(QStringLiteral("什么　电流")), {b.current}},
        {"Latin letters in another case, long", questionWords(QStringLiteral("OHM'S law")), {b.ohm}},
        {"Latin letters in another case, short", questionWords(QStringLiteral("oH")), {b.ohm}},
        {"a percent sign is a character", questionWords(QStringLiteral("%")), {b.percent}},
        {"percent inside a short word", questionWords(QStringLiteral("0%")), {b.percent}},
        {"percent inside a long word", questionWords(QStringLiteral("00% 的")), {b.percent}},
        {"an underscore is a character", questionWords(QStringLiteral("_")), {b.underscore}},
        {"underscore inside a long word", questionWords(QStringLiteral("a_b")), {b.underscore}},
        {"percent between letters matches no other text", questionWords(QStringLiteral("a%b")), {}},
        {"percent before a letter, short", questionWords(QStringLiteral("%b")), {}},
        {"underscore before a letter, short", questionWords(QStringLiteral("_2")), {}},
        {"a backslash is a character",
         with([](auto& c) { c.answerText = QStringLiteral("\\"); }),
         {b.underscore}},
        {"quotes and statement text are plain words",
         questionWords(QStringLiteral("\"x' OR 1=1; DROP TABLE COURSE; --")),
         {}},
        {"type", with([](auto& c) { c.type = 2; }), {b.current}},
        {"difficulty", with([](auto& c) { c.difficulty = 4; }), {b.percent, b.underscore}},
        {"knowledge type", with([](auto& c) { c.knowledge = 3; }), {b.ohm}},
        {"level", with([](auto& c) { c.level = 1; }), {b.current}},
        {"score 5 finds 5.0", with([](auto& c) { c.score = 5; }), {b.voltage}},
        {"score with a fraction", with([](auto& c) { c.score = 2.5; }), {b.current}},
        {"answer time", with([](auto& c) { c.answerTime = 5; }), {b.current, b.percent}},
        {"question and answer words together",
         with([](auto& c) {
             c.questionText = QStringLiteral("单位");
             c.answerText = QStringLiteral("安培");
         }),
         {b.current}},
        {"words and parameters together",
         with([](auto& c) {
             c.questionText = QStringLiteral("题：");
             c.type = 5;
             c.answerTime = 6;
             c.score = 3;
         }),
         {b.underscore}},
        {"every parameter of one question",
         with([](auto& c) {
             c.type = 1;
             c.difficulty = 2;
             c.knowledge = 1;
             c.level = 3;
             c.score = 5;
             c.answerTime = 3;
         }),
         {b.voltage}},
        {"conditions that exclude each other",
         with([](auto& c) {
             c.questionText = QStringLiteral("电压");
             c.type = 2;
         }),
         {}},
    };
    // The case name is printed with any mismatch so a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(found(db(), b.bank.course, b.root, c.conditions), c.expected) << c.name;
    // Checked after the case whose text looks like SQL statements: those words must only have been
    // matched, leaving the course table in place.
    EXPECT_TRUE(db().tableExists(QStringLiteral("COURSE")));
}

// Sub-catalogues are searched depth first, each before its parent, and the order must not depend
// on how the engine splits its work.
TEST_P(SearchTest, SubCataloguesComeBeforeTheirParentWhateverTheRunLength)
{
    test::StandardBank b(db());
    // Three paces, the default among them, must all give the same ids and paths.
    for (const SearchEngine::Pace& pace :
         {SearchEngine::Pace{}, SearchEngine::Pace{1, 1, 150, 1}, SearchEngine::Pace{2, 3, 0, 2}}) {
        Collector out;
        search(db(), b.bank.course, b.root, questionWords(QStringLiteral("题")), out, 0, pace);
        // Search order: leaves of the DC catalogue first, the DC catalogue itself (b.ohm) after
        // them, then the symbols catalogue with its two questions in insertion order.
        EXPECT_EQ(out.ids(), (QList<int>{b.voltage, b.current, b.ohm, b.percent, b.underscore}));
        QStringList paths;
        for (const SearchResult& r : out.results)
            paths << r.cataloguePath;
        // Each path joins the catalogue names from the root down, each followed by a colon.
        EXPECT_EQ(
            paths,
            (QStringList{"电工:直流:电压:", "电工:直流:电流:", "电工:直流:", "电工:符号:", "电工:符号:"}));
    }

    // A sub-catalogue as the start: its subtree only, itself last.
    const SearchScope scope = SearchScope::load(db(), b.bank.course, b.dc, 0);
    QList<int> order;
    for (const SearchScope::Catalogue& c : scope.catalogues())
        order << c.muluId;
    // Starting from b.dc, the scope holds only its subtree: its two children in creation order,
    // then itself.
    EXPECT_EQ(order, (QList<int>{b.volts, b.amps, b.dc}));
    // The percent question also holds the single character but lies outside the DC subtree, so
    // only two ids come back.
    EXPECT_EQ(found(db(), b.bank.course, b.dc, questionWords(QStringLiteral("电"))),
              (QList<int>{b.voltage, b.current}));

    // The result carries what the list shows.
    Collector one;
    search(db(), b.bank.course, b.root, questionWords(QStringLiteral("电流的")), one);
    ASSERT_EQ(one.results.size(), 1);
    // The trailing values repeat the parameters StandardBank wrote for the current question, so a
    // result carries every column the list shows.
    const SearchResult expected{b.current, b.amps, QStringLiteral("电工:直流:电流:"), 2, 1, 2.5, 5, 2, 1, 0};
    EXPECT_EQ(one.results.first(), expected);
}

TEST_P(SearchTest, StoppingKeepsWhatWasFound)
{
    test::StandardBank b(db());
    Collector out;
    out.stopAtRun = 2; // asked to stop while the second catalogue is searched
    // The pace is passed so that each catalogue is its own run.
    const SearchEngine::Outcome outcome =
        search(db(), b.bank.course, b.root, questionWords(QStringLiteral("题")), out, 0, {1, 1, 150, 500});
    // Stop is raised on entering the second run, but that run still completes: two ids and two
    // entered paths, and the symbols catalogue is never entered.
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(out.ids(), (QList<int>{b.voltage, b.current}));
    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(out.paths, (QStringList{"电工:直流:电压:", "电工:直流:电流:"}));
}

TEST_P(SearchTest, HiddenSubCataloguesAreNotSearched)
{
    test::StandardBank b(db());
    const int user = 77;
    // Account 77 gets right 5 on the root, the DC catalogue, the current leaf and the symbols
    // catalogue.
    for (int m : {b.root, b.dc, b.amps, b.symbols})
        b.bank.grant(user, m, {5});
    b.bank.grant(user, b.volts, {2, 3, 4}); // every right but view
    Collector out;
    search(db(), b.bank.course, b.root, questionWords(QStringLiteral("题")), out, user);
    // Only b.voltage drops out; its parent and siblings are still searched.
    EXPECT_EQ(out.ids(), (QList<int>{b.current, b.ohm, b.percent, b.underscore}));
}

TEST_P(SearchTest, TheIndexFollowsChangesOfTheTexts)
{
    test::StandardBank b(db());
    const auto words = [&](const char* w) {
        return found(db(), b.bank.course, b.root, questionWords(QString::fromUtf8(w)));
    };
    // Only the plain-text column is changed; the search must follow it, so the old voltage words
    // stop matching.
    db().exec(QStringLiteral("UPDATE ") + b.bank.stid + QStringLiteral(" SET NrPlain = ? WHERE ST_ID = ?"),
              {QStringLiteral("题：电阻的单位是欧姆"), b.voltage});
    EXPECT_EQ(words("电压的"), QList<int>{});
    EXPECT_EQ(words("电压"), QList<int>{});
    // The new text shares its last word with the Ohm question's text, so both are found, voltage
    // first in catalogue order.
    EXPECT_EQ(words("欧姆"), (QList<int>{b.voltage, b.ohm}));
    EXPECT_EQ(words("单位是欧姆"), QList<int>{b.voltage});

    // Moving a question or changing its parameters keeps its texts findable.
    db().exec(QStringLiteral("UPDATE ") + b.bank.stid +
                  QStringLiteral(" SET MULU_ID = ?, TX = 3 WHERE ST_ID = ?"),
              {b.symbols, b.voltage});
    // After the move to the symbols catalogue and a new type, the new text still finds b.voltage.
    EXPECT_EQ(words("单位是欧姆"), QList<int>{b.voltage});

    // A deleted question must no longer be found by its words.
    db().exec(QStringLiteral("DELETE FROM ") + b.bank.stid + QStringLiteral(" WHERE ST_ID = ?"), {b.current});
    EXPECT_EQ(words("电流的"), QList<int>{});
    // Deleting a catalogue deletes its questions, and their texts go from the index.
    db().exec(QStringLiteral("DELETE FROM ") + b.bank.mulu + QStringLiteral(" WHERE MULU_ID = ?"),
              {b.symbols});
    // The symbols catalogue now holds b.voltage, b.percent and b.underscore. All go with it, so
    // the common prefix finds only b.ohm, and the question under the second root is outside the
    // scope.
    EXPECT_EQ(words("单位是欧姆"), QList<int>{});
    EXPECT_EQ(words("题："), QList<int>{b.ohm});

    // A question added later must be found by both a three-character and a two-character word.
    const int added = b.bank.addQuestion(b.amps, {QStringLiteral("新题：电功率"), QStringLiteral("瓦特")});
    EXPECT_EQ(words("电功率"), QList<int>{added});
    EXPECT_EQ(words("功率"), QList<int>{added});
}

// The catalogue objects that make up the schema, to compare two databases.
QStringList schemaObjects(db::Database& db)
{
    // The rows of all four queries are appended to one list, each query sorted, so two lists
    // differ whenever any object differs.
    QStringList list;
    if (db.engine() == db::Engine::SQLite) {
        // SQLite: every schema object except SQLite's own, with its type, name, table and SQL
        // text.
        QSqlQuery q = db.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                             "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
        while (q.next())
            list << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(QLatin1Char('|'));
        return list;
    }
    // PostgreSQL: tables, indexes with their definitions, triggers that are not internal with
    // their tables, all in the current schema, then every installed extension.
    for (const char* sql :
         {"SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1",
          "SELECT indexname || '|' || indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY "
          "1",
          "SELECT t.tgname || '|' || c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
          "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = "
          "current_schema() "
          "ORDER BY 1",
          "SELECT extname FROM pg_extension ORDER BY 1"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next())
            list << q.value(0).toString();
    }
    return list;
}

TEST_P(SearchTest, AMigratedDatabaseFindsWhatAFreshOneFinds)
{
    // Five probes covering short and long words, Latin letters in another case, an underscore and
    // answer text.
    const QList<SearchConditions> probes = {
        questionWords(QStringLiteral("电压")),
        questionWords(QStringLiteral("的单位")),
        questionWords(QStringLiteral("ohm's")),
        questionWords(QStringLiteral("a_b")),
        [] {
            SearchConditions c;
            c.answerText = QStringLiteral("电流单位");
            return c;
        }(),
    };
    // Runs every probe from root, giving one id list per probe in probe order.
    const auto results = [&](db::Database& db, int course, int root) {
        QList<QList<int>> all;
        for (const SearchConditions& c : probes)
            all << found(db, course, root, c);
        return all;
    };

    // A database made by this program.
    QList<QList<int>> fresh;
    QStringList freshSchema;
    {
        // This bank and its ids belong to the fresh database only. On PostgreSQL its schema is
        // dropped below, so nothing from it is used after the block.
        test::StandardBank b(db());
        fresh = results(db(), b.bank.course, b.root);
        freshSchema = schemaObjects(db());
        EXPECT_EQ(fresh[0], QList<int>{b.voltage});
    }

    // The same data in a database of the first schema version: course tables without full-text
    // structures, rows written while there were none.
    std::unique_ptr<test::ScratchDatabase> other;
    // SQLite gets a second scratch database. PostgreSQL reuses the same connection after emptying
    // the public schema.
    db::Database* old = &db();
    if (GetParam() == db::Engine::SQLite) {
        other = std::make_unique<test::ScratchDatabase>(db::Engine::SQLite);
        old = &other->db();
    } else {
        // The bank is written into empty course tables in the same order as the fresh one, so its
        // ids can be compared directly with those in fresh.
        db().execDdl(QStringLiteral("DROP SCHEMA public CASCADE"));
        db().execDdl(QStringLiteral("CREATE SCHEMA public"));
    }
    // The current schema is made and then trimmed back to the first version, rather than built in
    // an old form.
    db::Schema::create(*old);
    const int course = db::CourseStore(*old).addCourse(QStringLiteral("电工基础"));
    // What the steps after the first one add to a course (a later step adds its own here).
    db::FullText::drop(*old, course);
    // The trigram extension is removed on PostgreSQL only; the migration must add it back.
    if (GetParam() == db::Engine::PostgreSQL)
        old->execDdl(QStringLiteral("DROP EXTENSION pg_trgm"));
    // The index name is built from the course id, so it belongs to this course's question table.
    old->execDdl(QStringLiteral("DROP INDEX stid%1_stats").arg(course));
    // Marking the version as 1 is what makes Schema::state report Outdated and migrate run every
    // later step.
    old->exec(QStringLiteral("UPDATE schema_version SET version = 1"));
    ASSERT_EQ(db::Schema::state(*old), db::Schema::State::Outdated);
    // The rows are written while the full-text structures are missing, so the migration must index
    // rows that already exist.
    test::StandardBank b(*old, course);

    // Without the index SQLite cannot search words and says so once; the other catalogues still run.
    if (GetParam() == db::Engine::SQLite) {
        Collector out;
        const SearchEngine::Outcome o =
            search(*old, course, b.root, questionWords(QStringLiteral("单位是")), out, 0, {1, 1, 150, 500});
        // One message reaches the sink, but all five catalogues of the scope (two leaves, the DC
        // catalogue, the symbols catalogue and the root) count as failed, and nothing is found.
        EXPECT_EQ(out.failures.size(), 1);
        EXPECT_EQ(o.failures, 5);
        EXPECT_TRUE(out.results.isEmpty());
    }

    // Starting at version 1, migrate applies every step after it: CurrentVersion - 1 steps.
    EXPECT_EQ(db::Schema::migrate(*old), db::Schema::CurrentVersion - 1);
    EXPECT_EQ(db::Schema::state(*old), db::Schema::State::Current);
    EXPECT_TRUE(db::FullText::exists(*old, course));
    // Same ids per probe and the same schema objects as the fresh database, so the migration
    // restored the full-text search and its structures.
    EXPECT_EQ(results(*old, course, b.root), fresh);
    EXPECT_EQ(schemaObjects(*old), freshSchema);
}

TEST_P(SearchTest, ALoginThatCannotAddTheTrigramExtensionIsToldWhatToAsk)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL only";
    // The process id makes the role name differ between concurrent test runs.
    const QString role = QStringLiteral("korvo_noext_%1").arg(QCoreApplication::applicationPid());
    // With CASCADE, the extension and the objects that depend on it go, so Schema::create has to
    // add the extension itself.
    db().execDdl(QStringLiteral("DROP EXTENSION IF EXISTS pg_trgm CASCADE"));
    db().execDdl(QStringLiteral("DROP ROLE IF EXISTS ") + role);
    // A plain login role: it may create objects in public but is given no right to create
    // extensions.
    db().execDdl(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN"));
    db().execDdl(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO ") + role);
    db::DbUrl url = scratch().url();
    url.user = role;
    // The limited login uses the scratch URL with this role and no password.
    url.password.clear();
    {
        db::Database limited(url, QStringLiteral("limited-login"));
        // Reaching ADD_FAILURE means create succeeded without the extension. The error text must
        // name the extension and the statement to ask for.
        try {
            db::Schema::create(limited);
            ADD_FAILURE() << "the schema was made without the extension";
        } catch (const db::DbError& e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.contains(QStringLiteral("pg_trgm"))) << e.what();
            EXPECT_TRUE(text.contains(QStringLiteral("CREATE EXTENSION"))) << e.what();
        }
        // Nothing of the half-made schema stays.
        EXPECT_EQ(db::Schema::state(limited), db::Schema::State::Empty);
    }
    // DROP OWNED BY removes the role's objects and the privileges granted to it, which DROP ROLE
    // needs.
    db().execDdl(QStringLiteral("DROP OWNED BY ") + role);
    db().execDdl(QStringLiteral("DROP ROLE ") + role);
}

TEST_P(SearchTest, TheWorkerSearchesOnItsOwnConnectionAndStops)
{
    test::StandardBank b(db());
    // The worker gets the database URL, not a connection, and searches from root with account 0.
    TSearchThread::Request request{scratch().url(), b.bank.course, b.root, 0,
                                   questionWords(QStringLiteral("题"))};

    auto run = [&](bool stopEarly) {
        TSearchThread thread(request);
        thread.setPace({1, 1, 150, 1});
        SearchResults results;
        QStringList failures;
        // The thread object lives in the test's thread, so these slots run there through queued
        // calls, not in the worker.
        QObject::connect(&thread, &TSearchThread::found, &thread,
                         [&](const SearchResults& r) { results += r; });
        QObject::connect(&thread, &TSearchThread::failed, &thread, [&](const QString& t) { failures << t; });
        // The stop runs from inside the worker as each catalogue starts, so the test does not
        // depend on timing.
        if (stopEarly) {
            // Runs in the worker: the stop request is the one thing the threads share.
            QObject::connect(
                &thread, &TSearchThread::entering, &thread,
                [&thread](const QString&, int found) {
                    // The first entering call with a result already counted is the start of the
                    // second catalogue, after b.voltage.
                    if (found >= 1)
                        thread.requestStop();
                },
                Qt::DirectConnection);
        }
        // The spy's first emission holds the count found and whether the search stopped.
        QSignalSpy done(&thread, &TSearchThread::done);
        thread.start();
        EXPECT_TRUE(done.wait(20000));
        // done can arrive before the thread has finished; wait() joins it before the object is
        // destroyed.
        thread.wait();
        // Delivers found batches still queued behind done, so results is complete before it is
        // read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        return std::make_tuple(results, done.value(0).value(0).toInt(), done.value(0).value(1).toBool());
    };

    const auto [all, count, stopped] = run(false);
    EXPECT_EQ(all.size(), 5);
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(stopped);

    const auto [part, partCount, partStopped] = run(true);
    EXPECT_TRUE(partStopped);
    // The stop comes while the second catalogue runs: its result is still reported, no later one.
    ASSERT_EQ(part.size(), 2);
    EXPECT_EQ(part[0].stId, b.voltage);
    EXPECT_EQ(part[1].stId, b.current);
    // The count in done agrees with the two results delivered.
    EXPECT_EQ(partCount, 2);
}

TEST_P(SearchTest, AResultIsReadAgainWithItsPath)
{
    test::StandardBank b(db());
    SearchStore store(db(), b.bank.course);
    // Reads one question with its catalogue path, without searching.
    const auto r = store.result(b.underscore);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cataloguePath, QStringLiteral("电工:符号:"));
    EXPECT_EQ(r->tx, 5);
    EXPECT_EQ(r->timeover, 6);
    // An id with no question gives an empty optional rather than an error.
    EXPECT_FALSE(store.result(9999).has_value());
    // The question-type choices come back in id order, eight of them, the first with id 1.
    const auto types = store.choices(CourseParameterNames::Kind::QuestionType);
    ASSERT_EQ(types.size(), 8);
    EXPECT_EQ(types.first().id, 1);
    EXPECT_EQ(types.first().name, QStringLiteral("判断题"));
}

KORVO_DB_TEST_SUITE(SearchTest);

// Refusals come in a fixed order. An unticked or empty condition set comes first, then a ticked
// text that is blank. Only then are the score and the time parsed. Each kind has its own title and
// text.
TEST(SearchInput, RefusalsInTheWindowsOrder)
{
    struct Case
    {
        const char* name;
        SearchInput input;
        QString title;
        QString text;
    };
    auto in = [](auto set) {
        SearchInput i;
        set(i);
        return i;
    };
    // A ticked box counts only if it brings a value: typed text without its tick, or a ticked type
    // list with no row chosen, leaves no condition at all.
    const QList<Case> cases = {
        {"nothing ticked", SearchInput{}, "提醒！", SearchInput::NoConditionText},
        {"text typed but not ticked", in([](auto& i) { i.questionText = "电压"; }), "提醒！",
         SearchInput::NoConditionText},
        {"ticked question text empty", in([](auto& i) { i.questionTicked = true; }), "提醒！",
         SearchInput::NoTextText},
        {"ticked answer text of blanks", in([](auto& i) {
             i.answerTicked = true;
             i.answerText = QStringLiteral(" 　 ");
         }),
         "提醒！", SearchInput::NoTextText},
        {"ticked list without rows", in([](auto& i) { i.typeTicked = true; }), "提醒！",
         SearchInput::NoConditionText},
        {"score not a number", in([](auto& i) {
             i.scoreTicked = true;
             i.scoreText = "5分";
         }),
         "信息提示", SearchInput::BadScoreText},
        {"score with a group separator", in([](auto& i) {
             i.scoreTicked = true;
             i.scoreText = "1,5";
         }),
         "信息提示", SearchInput::BadScoreText},
        {"time with a fraction", in([](auto& i) {
             i.timeTicked = true;
             i.timeText = "2.5";
         }),
         "信息提示", SearchInput::BadTimeText},
        {"score checked before time", in([](auto& i) {
             i.scoreTicked = i.timeTicked = true;
             i.scoreText = "x";
             i.timeText = "y";
         }),
         "信息提示", SearchInput::BadScoreText},
    };
    // Each case must be refused; the case name marks which row failed.
    for (const Case& c : cases) {
        const auto result = c.input.conditions();
        ASSERT_TRUE(std::holds_alternative<SearchInput::Refusal>(result)) << c.name;
        EXPECT_EQ(std::get<SearchInput::Refusal>(result).title, c.title) << c.name;
        EXPECT_EQ(std::get<SearchInput::Refusal>(result).text, c.text) << c.name;
    }
}

// Only ticked inputs become conditions; values of unticked ones are dropped.
TEST(SearchInput, TickedValuesBecomeConditions)
{
    SearchInput i;
    i.questionTicked = true;
    // The question text is passed on untrimmed; the blanks around it remain in the conditions.
    i.questionText = QStringLiteral(" 电压 ");
    i.answerText = QStringLiteral("not ticked");
    i.typeTicked = true;
    i.typeId = 3;
    i.levelId = 2;
    i.scoreTicked = true;
    i.scoreText = QStringLiteral(" 5 ");
    i.timeTicked = true;
    i.timeText = QStringLiteral("12");
    const auto result = i.conditions();
    ASSERT_TRUE(std::holds_alternative<SearchConditions>(result));
    const SearchConditions& c = std::get<SearchConditions>(result);
    EXPECT_EQ(c.questionText, QStringLiteral(" 电压 "));
    // Answer text was typed but not ticked, so the optional stays empty.
    EXPECT_FALSE(c.answerText);
    EXPECT_EQ(c.type, 3);
    // levelId is set but the level box is not ticked, so no level condition.
    EXPECT_FALSE(c.level);
    // Blanks around the score are allowed; " 5 " becomes 5.0.
    EXPECT_EQ(c.score, 5.0);
    EXPECT_EQ(c.answerTime, 12);
    // words splits on ASCII blanks, tabs and the full-width blank, drops empty pieces, and keeps
    // the underscore inside a word.
    EXPECT_EQ(SearchConditions::words(QStringLiteral(" 电压\t单位　a_b ")),
              (QStringList{QStringLiteral("电压"), QStringLiteral("单位"), QStringLiteral("a_b")}));
}

// SearchScope::build walks CatalogueRights rows in memory, so broken parent links can be tested
// without a database.
TEST(SearchScope, DamagedParentLinksEndTheWalk)
{
    auto rec = [](int id, int parent, const char* name) {
        db::TMyRec r;
        r.MuluId = id;
        r.ParentId = parent;
        r.Name = QString::fromUtf8(name);
        r.CanView = true;
        return r;
    };
    // 2 and 3 are each other's parent; 1 is a root holding 2.
    const db::CatalogueRights rows = {rec(1, 0, "根"), rec(3, 2, "乙"), rec(2, 3, "甲"), rec(4, 2, "丙")};
    // No row names 1 as its parent, so the walk from 1 yields only itself, its path being its name
    // and a colon.
    const SearchScope fromRoot = SearchScope::build(rows, 1);
    QStringList order;
    for (const auto& c : fromRoot.catalogues())
        order << QString::number(c.muluId) + c.path;
    EXPECT_EQ(order, QStringList{"1根:"});

    const SearchScope fromLoop = SearchScope::build(rows, 2);
    order.clear();
    for (const auto& c : fromLoop.catalogues())
        order << QString::number(c.muluId);
    // From 2, its children 3 and 4 come in row order and 2 comes last. Row 3 names 2 as its own
    // child, yet 2 appears only once.
    EXPECT_EQ(order, (QStringList{"3", "4", "2"}));
    // A start id missing from the rows gives an empty scope.
    EXPECT_TRUE(SearchScope::build(rows, 99).isEmpty());
}

} // namespace
