// Offline exams: durable answer saves into the local store (each one transaction with synchronous=FULL
// in WAL mode) per second, and the hand-in of a 100-question script with written-answer documents.
//   bench_offline [--db URL] [--saves 3000] [--rounds 5]
// URL names an empty database (PostgreSQL for the figure that matters); without it only the local saves
// are measured. The schema and the exam are written into that database.
#include "ExamFixture.h"

#include "app/OfflineTemplates.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "exams/AnswerForms.h"
#include "exams/CandidateConnection.h"
#include "exams/InvigilatorStore.h"
#include "exams/OfflineScript.h"
#include "exams/OfflineTransfer.h"
#include "exams/RehearsalCandidate.h"
#include "exams/WaitingRoom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace korvo;

namespace {

// Looks up the first occurrence of name and returns the argument after it; a flag that is missing
// or is the last argument yields fallback.
QString argument(const QStringList& args, const QString& name, const QString& fallback = {})
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Times single-answer saves into a fresh local store in a temporary folder. The store is filled
// with 100 questions first, so each save updates an answer row that already exists. Returns early,
// printing the store's error, if opening or any save fails.
void localSaves(int saves)
{
    QTemporaryDir dir;
    app::OfflineTemplates::ensureTemplates(dir.path());
    app::OfflineTemplates::prepareOfflineFolder(dir.path());
    exams::OfflineStore store(exams::OfflineStore::folderOf(dir.path()));
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        return;
    }
    QList<exams::OfflineQuestion> questions;
    // Answer row ids and question ids both run from 1 to 100, so the saves below can address them
    // by the same number.
    for (int r = 1; r <= 100; ++r) {
        exams::OfflineQuestion q;
        q.question = {r, 3, 6, 1, false, {}};
        q.answer.answerRowId = r;
        q.answer.questionId = r;
        questions << q;
    }
    store.replace({1, 1, {}, {}, 0, {}, {}}, questions);
    QElapsedTimer t;
    t.start();
    // Each save is timed together with its durable commit, so saves/s is bounded by how fast the
    // disk syncs.
    for (int i = 0; i < saves; ++i) {
        exams::CandidateAnswer a;
        // Saves cycle through the 100 questions and the six choices. For example, i = 105 writes
        // question 6 with chosen[3] set.
        a.answerRowId = a.questionId = 1 + i % 100;
        a.type = 3;
        a.chosen[i % 6] = true;
        if (!store.save(1, 1, a)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(store.error()));
            return;
        }
    }
    // A non-numeric --saves becomes 0 through toInt, so no saves run and the rate printed is 0.
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf(
        "durable local saves: %d in %.3f s = %.0f saves/s (one transaction each, WAL, synchronous=FULL)\n",
        saves, seconds, saves / seconds);
}

void handIn(const db::DbUrl& url, int rounds)
{
    db::Database db(url, QStringLiteral("bench-admin"));
    db::Schema::create(db);
    test::ExamFixture fixture(db);
    QList<int> bank;
    for (int i = 0; i < 100; ++i) {
        // Precedence makes this (1 + i % 4) == 4, so the types cycle 1, 2, 3, 5. For example, i =
        // 3 gives 5, which makes 25 questions of each type.
        const int type = 1 + i % 4 == 4 ? 5 : 1 + i % 4;
        // Types 2 and 3 get 4 as the first optional, and types 1 and 5 get none. Only type 1 gets
        // true as the second. Type 2 gets "B", and every other type gets "AC".
        bank << fixture.addQuestion({type, type == 1 || type > 3 ? std::nullopt : std::optional<int>(4),
                                     type == 1 ? std::optional<bool>(true) : std::nullopt,
                                     type == 2 ? QStringLiteral("B") : QStringLiteral("AC")});
    }
    fixture.addPaper(bank);
    fixture.addUser(1, QStringLiteral("考生"));
    fixture.addUser(900, QStringLiteral("阅卷老师"), true);
    exams::InvigilatorStore invigilator(db);
    const int exam =
        invigilator
            .createExam(invigilator.shortcutPapers().value(0), 120, 30, 900, QStringLiteral("10.0.0.9"))
            .examId;
    // The candidate side uses its own connection, apart from the administrator connection db.
    exams::OwnConnection connection(url, QStringLiteral("bench-candidate"));
    exams::CandidateStore server(connection, {1, QStringLiteral("考生"), QStringLiteral("10.0.0.1")});
    // The candidate logs in and the waiting room is built before the invigilator starts the exam.
    // The room is then ticked once, so the download sees a started exam.
    server.login(exam);
    exams::WaitingRoom room(server, exam);
    invigilator.startExam(exam, 120, 30);
    room.tick();

    QTemporaryDir dir;
    app::OfflineTemplates::ensureTemplates(dir.path());
    app::OfflineTemplates::prepareOfflineFolder(dir.path());
    exams::OfflineStore local(exams::OfflineStore::folderOf(dir.path()));
    local.open();
    exams::OfflineTransfer transfer(server, local);
    exams::ExamListing listing;
    listing.examId = exam;
    QElapsedTimer t;
    t.start();
    // Only the download is timed here; the answering below stays outside every measurement.
    const auto downloaded = transfer.download(listing);
    const double downloadMs = t.nsecsElapsed() / 1e6;
    if (!downloaded.ok) {
        std::fprintf(stderr, "download: %s\n", qPrintable(downloaded.message));
        return;
    }
    exams::OfflineScript script(local, exam, 1);
    script.open();
    qint64 documentBytes = 0;
    for (const exams::ExamQuestion& q : script.questions()) {
        // answerFor is dereferenced without a check, so every downloaded question must already
        // have an answer row.
        const exams::AnswerForms::Target target{script.answerFor(q.questionId)->answerRowId, q.questionId,
                                                q.type};
        // The branches follow the bank's type cycle: type 1 takes a true/false answer, types 2 and
        // 3 a choice, and the 25 type-5 questions a written document.
        if (q.type == 1)
            script.give(exams::AnswerForms::trueFalse(target, 0));
        else if (q.type == 2 || q.type == 3)
            script.give(exams::AnswerForms::multipleChoice(target, {true, false, true}));
        else {
            // The same sentence is repeated 40 times to give each written answer a sizeable
            // document. Its bytes are summed for the report.
            const QByteArray document = exams::RehearsalCandidate::writtenAnswer(
                QStringLiteral("欧姆定律：导体中的电流与导体两端的电压成正比，与导体的电阻成反比。")
                    .repeated(40));
            documentBytes += document.size();
            script.give(exams::AnswerForms::written(target, document));
        }
    }
    QList<double> ms;
    for (int r = 0; r < rounds; ++r) {
        t.restart();
        // The whole answered script is handed in again on every round. It is addressed by the same
        // exam and the id 1 that the script was opened with.
        const auto result = transfer.handIn(exams::OfflineExam{exam, 1, {}, {}, 0, {}, {}});
        ms << t.nsecsElapsed() / 1e6;
        if (!result.ok) {
            std::fprintf(stderr, "hand-in: %s\n", qPrintable(result.message));
            return;
        }
    }
    // After sorting, ms.at(size / 2) is the median for an odd count: with 5 rounds it is the third
    // value. ms.first() is the best.
    std::sort(ms.begin(), ms.end());
    std::printf("download of 100 questions: %.1f ms\n", downloadMs);
    std::printf(
        "hand-in of 100 questions (25 written, %lld bytes of documents) on %s: median %.1f ms, best %.1f ms "
        "over %d rounds\n",
        documentBytes, url.engine == db::Engine::PostgreSQL ? "PostgreSQL" : "SQLite", ms.at(ms.size() / 2),
        ms.first(), rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The local saves always run; the database hand-in below runs only when --db is given.
    localSaves(argument(args, QStringLiteral("--saves"), QStringLiteral("3000")).toInt());
    const QString db = argument(args, QStringLiteral("--db"));
    if (!db.isEmpty()) {
        const auto url = db::DbUrl::parse(db);
        if (!url) {
            std::fprintf(stderr, "not a database URL: %s\n", qPrintable(db));
            // Exit code 2 means the --db value did not parse as a database URL.
            return 2;
        }
        handIn(*url, argument(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt());
    }
    return 0;
}
