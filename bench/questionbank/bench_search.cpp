// Question search over a bank of 100,000 questions in about 2,000 catalogues (1 top catalogue, 20
// parts, 9 chapters each, 10 sections below each chapter; questions in the 1,800 sections), on SQLite
// and, with an administrator URL in KORVO_BENCH_PG, on PostgreSQL:
//   Search/...   the window's search (SearchEngine over the whole tree, full-text predicates of the engine)
//   LikeScan/... one plain LIKE scan of the question table's text column, no index usable
// for a two-character word ("电压", in 1% of the questions) and a three-character one ("变压器", 0.5%).
// Every question carries four documents of KORVO_BENCH_DOC_KB kilobytes each (default 2; real ones
// are larger, which slows a scan of the wide question rows further). Figures are with a warm cache.
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "questionbank/SearchEngine.h"
#include "questionbank/SearchScope.h"
#include "questionbank/SearchSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace korvo;

namespace {

// 1 top catalogue, 20 parts, 180 chapters and 1,800 sections, which makes 2,001 catalogues. Only
// the sections receive questions.
constexpr int Parts = 20, Chapters = 9, Sections = 10;
constexpr int Questions = 100000;
const QString TwoCharacterWord = QStringLiteral("电压");
const QString ThreeCharacterWord = QStringLiteral("变压器");

struct Bank
{
    std::unique_ptr<db::Database> db;
    int course = 0;
    int top = 0;
};

// Reads KORVO_BENCH_DOC_KB. When it is unset or not a number, 2 KB is used, giving 2,048 bytes.
int documentBytes()
{
    bool ok = false;
    const int kb = qEnvironmentVariableIntValue("KORVO_BENCH_DOC_KB", &ok);
    return (ok ? kb : 2) * 1024;
}

// Chinese-looking text without the characters of the words looked for, so that only planted words match.
class TextMaker
{
public:
    // The fixed seed makes every run produce the same texts and insert positions. The alphabet is
    // 2,500 code points taken every 7th from U+4E00. Any character that occurs in either search
    // word is skipped, so random text can never contain a search word by chance.
    TextMaker() : m_random(20240601)
    {
        const QString excluded = TwoCharacterWord + ThreeCharacterWord;
        for (char32_t c = 0x4E00; m_alphabet.size() < 2500; c += 7) {
            const QString s = QString::fromUcs4(&c, 1);
            if (!excluded.contains(s))
                m_alphabet << s;
        }
    }

    // The target length is uniform in [minLength, maxLength]. A comma is added before a character
    // with chance 1 in 6, never at the start. Commas count toward the length. Because one pass can
    // add both a comma and a character, the result can be one longer than maxLength.
    QString text(int minLength, int maxLength)
    {
        const int length = minLength + int(m_random.bounded(quint32(maxLength - minLength + 1)));
        QString s;
        while (s.size() < length) {
            if (!s.isEmpty() && m_random.bounded(6u) == 0)
                s += QStringLiteral("，");
            s += m_alphabet.at(int(m_random.bounded(quint32(m_alphabet.size()))));
        }
        return s;
    }

    // Inserts word at a random position from 0 to text.size(), so it may land at either end.
    QString withWord(QString text, const QString& word)
    {
        return text.insert(int(m_random.bounded(quint32(text.size() + 1))), word);
    }

    // Fills the buffer 32 bits at a time, bytes / 4 words. fill() passes a multiple of 1,024.
    QByteArray blob(int bytes)
    {
        QByteArray b(bytes, Qt::Uninitialized);
        m_random.fillRange(reinterpret_cast<quint32*>(b.data()), bytes / 4);
        return b;
    }

    QRandomGenerator& random() { return m_random; }

private:
    QRandomGenerator m_random;
    QStringList m_alphabet;
};

void fill(Bank& b)
{
    QElapsedTimer clock;
    clock.start();
    db::Database& db = *b.db;
    db::Schema::create(db);
    b.course = db::CourseStore(db).addCourse(QStringLiteral("基准课程"));
    const QString mulu = db::courseTable(db::CourseTable::Mulu, b.course);
    const QString stid = db::courseTable(db::CourseTable::Stid, b.course);
    QVector<int> sections;
    {
        db::Transaction tx(db);
        const QString insert = QStringLiteral("INSERT INTO ") + mulu +
                               QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, ?, ?)");
        b.top = int(db.insert(insert, {QStringLiteral("题库"), 0, true}, QStringLiteral("MULU_ID")));
        for (int p = 0; p < Parts; ++p) {
            const qint64 part = db.insert(insert, {QStringLiteral("第%1部分").arg(p + 1), b.top, true},
                                          QStringLiteral("MULU_ID"));
            for (int c = 0; c < Chapters; ++c) {
                const qint64 chapter = db.insert(insert, {QStringLiteral("第%1章").arg(c + 1), part, true},
                                                 QStringLiteral("MULU_ID"));
                for (int s = 0; s < Sections; ++s)
                    sections << int(db.insert(insert, {QStringLiteral("第%1节").arg(s + 1), chapter, false},
                                              QStringLiteral("MULU_ID")));
            }
        }
        tx.commit();
    }

    // One random blob is shared by all four document columns of every row. It widens the rows
    // without making documents that differ.
    TextMaker maker;
    const QByteArray doc = maker.blob(documentBytes());
    // 100 rows per multi-row INSERT, at 13 parameters each, which is 1,300 bound values per
    // statement. The inner loop always adds exactly 100 rows, so Questions must be a multiple of
    // 100.
    constexpr int RowsPerStatement = 100;
    QString values;
    for (int i = 0; i < RowsPerStatement; ++i)
        values +=
            (i ? QStringLiteral(",") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insert =
        QStringLiteral("INSERT INTO ") + stid +
        QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ST_NR, ST_DA, "
                       "NrWeb, DaWeb, NrPlain, DaPlain) VALUES ") +
        values;
    // 20 statements per transaction, which is 2,000 questions per commit and 50 commits in total.
    for (int done = 0; done < Questions;) {
        db::Transaction tx(db);
        for (int batch = 0; batch < 20 && done < Questions; ++batch) {
            QVariantList v;
            for (int i = 0; i < RowsPerStatement; ++i, ++done) {
                QString nr = maker.text(60, 160);
                QString da = maker.text(20, 60);
                // The planted words: the two-character word is in the question text when done %
                // 100 == 7, which is 1,000 questions. The three-character word is there when done
                // % 200 == 13, which is 500. The two-character word is also in the answer when
                // done % 100 == 51. The two question conditions never hit the same row.
                if (done % 100 == 7)
                    nr = maker.withWord(nr, TwoCharacterWord);
                if (done % 200 == 13)
                    nr = maker.withWord(nr, ThreeCharacterWord);
                if (done % 100 == 51)
                    da = maker.withWord(da, TwoCharacterWord);
                // Sections are assigned round robin, 55 or 56 questions each. FENZHI here is a
                // whole number from 1 to 10, and TIMEOVER runs from 1 to 15.
                v << sections.at(done % sections.size()) << 1 + done % 8 << 1 + done % 5 << 1 + done % 7
                  << 1 + done % 9 << double(1 + done % 10) << 1 + done % 15 << doc << doc << doc << doc << nr
                  << da;
            }
            db.exec(insert, v);
        }
        tx.commit();
    }
    if (db.engine() == db::Engine::PostgreSQL)
        db.execDdl(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "filled %s bank in %.1f s\n",
                 db.engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL", clock.elapsed() / 1000.0);
}

// Closed before the application object goes: Qt's database drivers need it.
std::optional<Bank> sqlite, postgres;
// Set on the first call, whether or not setup succeeds. Later calls return the same outcome and do
// not rebuild the database.
bool pgTried = false;

// Built on first use. main() resets the banks before returning, so the SQLite connection is closed
// before this directory is removed at exit.
QTemporaryDir& sqliteDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Creates and fills the SQLite bank the first time a benchmark asks for it. The fill happens
// before the timed loop, and runs once however often the library calls the benchmark. If every
// SQLite benchmark is filtered out, it never happens.
Bank* sqliteBank()
{
    std::optional<Bank>& bank = sqlite;
    if (!bank) {
        bank.emplace();
        db::DbUrl url;
        url.engine = db::Engine::SQLite;
        url.path = sqliteDir().filePath(QStringLiteral("bench.sqlite"));
        bank->db = std::make_unique<db::Database>(url, QStringLiteral("bench-sqlite"));
        fill(*bank);
    }
    return &*bank;
}

// Reads only KORVO_BENCH_PG. If that is missing or does not parse, this returns nullptr and every
// PostgreSQL benchmark is skipped. Otherwise the database is recreated and filled once.
Bank* pgBank()
{
    std::optional<Bank>& bank = postgres;
    if (!pgTried) {
        pgTried = true;
        const auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
        if (!admin)
            return nullptr;
        {
            db::Database a(*admin, QStringLiteral("bench-pg-admin"));
            a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_search"));
            a.execDdl(QStringLiteral("CREATE DATABASE korvo_bench_search TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        db::DbUrl url = *admin;
        url.database = QStringLiteral("korvo_bench_search");
        bank.emplace();
        bank->db = std::make_unique<db::Database>(url, QStringLiteral("bench-pg"));
        fill(*bank);
    }
    return bank ? &*bank : nullptr;
}

// Counts the results the engine delivers. It also records the time to the first non-empty batch,
// measured on the caller's clock from the start of the iteration. firstMs stays -1 when nothing is
// found. The clock is held by reference, so it must outlive the sink.
class CountingSink final : public questionbank::SearchSink
{
public:
    explicit CountingSink(const QElapsedTimer& clock) : m_clock(clock) {}
    void entering(const QString&, int) override {}
    void found(const questionbank::SearchResults& batch) override
    {
        if (firstMs < 0 && !batch.isEmpty())
            firstMs = double(m_clock.nsecsElapsed()) / 1e6;
        count += int(batch.size());
    }
    void failed(const QString& text) override { error = text; }

    int count = 0;
    double firstMs = -1;
    QString error;

private:
    const QElapsedTimer& m_clock;
};

// Each iteration loads the scope of the whole tree from the top catalogue. It then runs a fresh
// engine over it and reports the count, statement count and first-result time of the last
// iteration. A failure reported by the engine marks the benchmark as skipped with the engine's
// text.
void search(benchmark::State& state, Bank* (*bankOf)(), QString word)
{
    Bank* b = bankOf();
    if (!b) {
        state.SkipWithError("set KORVO_BENCH_PG to a PostgreSQL administrator URL");
        for (auto _ : state) {
        }
        return;
    }
    questionbank::SearchConditions c;
    c.questionText = word;
    // Never set, so each search runs to completion.
    std::atomic_bool stop{false};
    int found = 0, statements = 0;
    double first = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The worker reads the scope on each search too.
        const questionbank::SearchScope scope = questionbank::SearchScope::load(*b->db, b->course, b->top, 0);
        CountingSink sink(clock);
        questionbank::SearchEngine engine(*b->db, b->course);
        const auto outcome = engine.run(scope, c, sink, stop);
        if (!sink.error.isEmpty())
            state.SkipWithError(sink.error.toUtf8().constData());
        found = sink.count;
        statements = outcome.statements;
        first = sink.firstMs;
    }
    state.counters["found"] = found;
    state.counters["statements"] = statements;
    state.counters["first_ms"] = first;
}

void likeScan(benchmark::State& state, Bank* (*bankOf)(), QString word)
{
    Bank* b = bankOf();
    if (!b) {
        state.SkipWithError("set KORVO_BENCH_PG to a PostgreSQL administrator URL");
        for (auto _ : state) {
        }
        return;
    }
    // The concatenation keeps PostgreSQL from using the trigram index: a scan of the rows on both engines.
    const QString sql =
        QStringLiteral("SELECT ST_ID, MULU_ID, TX, NANDU, FENZHI, TIMEOVER, ZHISHI, ZHONGYAO, ZJTIMES "
                       "FROM ") +
        db::courseTable(db::CourseTable::Stid, b->course) + QStringLiteral(" WHERE (NrPlain || '') LIKE ?");
    int found = 0;
    for (auto _ : state) {
        // The pattern is %word% with the word in the middle, which no B-tree index can serve.
        // Every row is stepped through to count the matches: 1,000 for the two-character word, 500
        // for the three-character one.
        QSqlQuery q = b->db->exec(sql, {QLatin1Char('%') + word + QLatin1Char('%')});
        found = 0;
        while (q.next())
            ++found;
    }
    state.counters["found"] = found;
}

// Registers four benchmarks per engine: Search and LikeScan for each word. Only the bank's factory
// function is passed, so no bank is built until a benchmark that needs it runs.
void registerAll()
{
    struct Engine
    {
        const char* name;
        Bank* (*bank)();
    };
    for (const Engine& e : {Engine{"SQLite", &sqliteBank}, Engine{"PostgreSQL", &pgBank}}) {
        for (const auto& [label, word] : {std::pair{"TwoCharacterWord", TwoCharacterWord},
                                          std::pair{"ThreeCharacterWord", ThreeCharacterWord}}) {
            benchmark::RegisterBenchmark((std::string("Search/") + e.name + "/" + label).c_str(), search,
                                         e.bank, word)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("LikeScan/") + e.name + "/" + label).c_str(), likeScan,
                                         e.bank, word)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

// Banks are created lazily by the benchmarks, so main only registers, runs and then closes the
// banks while app still exists.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqlite.reset();
    postgres.reset();
    return 0;
}
