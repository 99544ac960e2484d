// Candidates, each a process of his own, sit a compressed exam on a private PostgreSQL cluster while the
// server is crashed and restarted twice and two candidates are killed in the middle of a save and start
// again. Afterwards every save a candidate saw acknowledged must be in the database with the key's
// verdict, no answer row may be there twice, and the killed candidates must have all their answers.
#include "ExamFixture.h"
#include "PrivateCluster.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "exams/ExamRehearsal.h"
#include "exams/InvigilatorStore.h"
#include "exams/RehearsalLedger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace korvo;

namespace {

constexpr int Candidates = 6;
constexpr int ExamSeconds = 20;
constexpr qint64 Incarnation = 1000000; // sequence numbers of a restarted candidate start this much later

QString lastLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(std::max<qint64>(0, f.size() - 400));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->isEmpty())
            return QString::fromUtf8(*it);
    return {};
}

struct CandidateProcess
{
    int account = 0;
    QString journal;
    int incarnations = 0;
    std::unique_ptr<QProcess> process;
};

class Rehearsal
{
public:
    Rehearsal(const db::DbUrl& url, int exam, int course, const QString& workDir)
        : m_url(url), m_exam(exam), m_course(course), m_dir(workDir)
    {
    }
    QString stopFile() const { return m_dir + QStringLiteral("/stop"); }

    void start(CandidateProcess& c)
    {
        c.process = std::make_unique<QProcess>();
        c.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        c.process->start(QStringLiteral(KORVO_RELIABILITY_CANDIDATE),
                         {QStringLiteral("--db"), urlText(), QStringLiteral("--exam"),
                          QString::number(m_exam), QStringLiteral("--course"), QString::number(m_course),
                          QStringLiteral("--account"), QString::number(c.account),
                          QStringLiteral("--journal"), c.journal, QStringLiteral("--stop-file"), stopFile(),
                          QStringLiteral("--sequence"), QString::number(1 + Incarnation * c.incarnations++)});
        ASSERT_TRUE(c.process->waitForStarted());
    }

    // Kills the candidate with SIGKILL while a save of his is on its way (sent, not yet acknowledged) if
    // that is caught within a few seconds, else wherever he is. Returns whether it was mid-save.
    bool killMidSave(CandidateProcess& c)
    {
        QElapsedTimer t;
        t.start();
        bool midSave = false;
        while (t.elapsed() < 4000 && !midSave) {
            midSave = lastLine(c.journal).startsWith(QLatin1String("SENT"));
            if (!midSave)
                QThread::usleep(500);
        }
        c.process->kill();
        c.process->waitForFinished();
        return midSave;
    }

private:
    QString urlText() const
    {
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(m_url.user, m_url.host)
            .arg(m_url.port)
            .arg(m_url.database);
    }

    db::DbUrl m_url;
    int m_exam;
    int m_course;
    QString m_dir;
};

TEST(ExamReliability, AcknowledgedSavesSurviveServerCrashesAndKilledCandidates)
{
    if (qEnvironmentVariableIsEmpty("KORVO_TEST_PG"))
        GTEST_SKIP() << "KORVO_TEST_PG is not set: no PostgreSQL server to test on";
    // Beside the shared test server's folder when the test script names it.
    const QString shared = qEnvironmentVariable("KORVO_PG_DIR");
    const QString clusterDir = (shared.isEmpty() ? QDir::tempPath() + QStringLiteral("/korvo-pg") : shared) +
                               QStringLiteral("-reliability-%1").arg(QCoreApplication::applicationPid());
    test::PrivateCluster cluster(clusterDir);
    {
        db::Database admin(cluster.url(), QStringLiteral("reliability-admin"));
        admin.execDdl(QStringLiteral("CREATE DATABASE korvo_reliability TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
    }
    const db::DbUrl url = cluster.url(QStringLiteral("korvo_reliability"));

    int exam = 0;
    int course = 0;
    QList<int> accounts;
    {
        db::Database db(url, QStringLiteral("reliability-setup"));
        db::Schema::create(db);
        test::ExamFixture fixture(db);
        course = fixture.course;
        QList<int> questions;
        questions << fixture.addQuestion({1, std::nullopt, true, {}})
                  << fixture.addQuestion({1, std::nullopt, false, {}})
                  << fixture.addQuestion({2, 4, std::nullopt, QStringLiteral("B")})
                  << fixture.addQuestion({2, 5, std::nullopt, QStringLiteral("E")})
                  << fixture.addQuestion({3, 4, std::nullopt, QStringLiteral("AD")})
                  << fixture.addQuestion({3, 6, std::nullopt, QStringLiteral("BCF")})
                  << fixture.addQuestion({4, std::nullopt, std::nullopt, {}})
                  << fixture.addQuestion({6, std::nullopt, std::nullopt, {}});
        const int paper = fixture.addPaper(questions);
        fixture.addUser(900, QStringLiteral("阅卷老师"), true);
        exam = exams::ExamRehearsal::setUpExam(db, course, paper, 5, QStringLiteral("127.0.0.1"));
        accounts = exams::ExamRehearsal::createAccounts(db, Candidates);
    }

    QTemporaryDir work;
    Rehearsal rehearsal(url, exam, course, work.path());
    std::vector<CandidateProcess> candidates(Candidates);
    for (int i = 0; i < Candidates; ++i) {
        candidates[i].account = accounts[i];
        candidates[i].journal = work.filePath(QStringLiteral("journal-%1").arg(accounts[i]));
        rehearsal.start(candidates[i]);
    }

    // Everybody waits in the waiting room (polling every second); then the exam starts.
    {
        db::Database db(url, QStringLiteral("reliability-start"));
        QElapsedTimer waited;
        waited.start();
        while (db.scalar(QStringLiteral(
                             "SELECT count(*) FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND STATE = 0"),
                         {exam})
                       .toInt() < Candidates &&
               waited.elapsed() < 30000)
            QThread::msleep(100);
        QThread::msleep(1500); // a poll or two of waiting
        ASSERT_TRUE(exams::InvigilatorStore(db).startExam(exam, 5, 30));
    }
    QElapsedTimer clock;
    clock.start();
    {
        QFile stop(rehearsal.stopFile());
        ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
        stop.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch() + ExamSeconds * 1000));
    }

    auto until = [&](int ms) {
        while (clock.elapsed() < ms)
            QThread::msleep(20);
    };
    until(4000);
    cluster.restartImmediately();
    until(7000);
    int midSave = 0;
    const QList<int> killed = {0, 3};
    for (int i : killed) {
        midSave += rehearsal.killMidSave(candidates[i]) ? 1 : 0;
        rehearsal.start(candidates[i]); // and he goes on
    }
    until(12000);
    cluster.restartImmediately();

    for (CandidateProcess& c : candidates) {
        ASSERT_TRUE(c.process->waitForFinished(90000)) << "candidate " << c.account << " did not finish";
        EXPECT_EQ(c.process->exitCode(), 0)
            << "candidate " << c.account << ": " << lastLine(c.journal).toStdString();
    }

    // What every candidate saw, from his journal (a killed one's last line may be cut off).
    exams::RehearsalLedger ledger;
    int reconnects = 0;
    int continued = 0;
    for (const CandidateProcess& c : candidates) {
        QFile f(c.journal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QStringList field = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (field.first() == QLatin1String("DONE")) {
                reconnects +=
                    field.filter(QStringLiteral("reconnects=")).value(0).section(QLatin1Char('='), 1).toInt();
                continued += field.contains(QStringLiteral("continued=1")) ? 1 : 0;
                continue;
            }
            if (field.size() != 4)
                continue;
            const auto digest = exams::AnswerDigest::fromText(field[3]);
            if (!digest)
                continue;
            if (field[0] == QLatin1String("SENT"))
                ledger.sent(c.account, field[2].toLongLong(), field[1].toLongLong(), *digest);
            else if (field[0] == QLatin1String("ACK"))
                ledger.acknowledged(c.account, field[2].toLongLong(), field[1].toLongLong(), *digest);
        }
    }

    db::Database db(url, QStringLiteral("reliability-check"));
    const exams::RehearsalLedger::Verdict verdict = ledger.verify(db, exam);
    for (const QString& problem : verdict.problems)
        ADD_FAILURE() << problem.toStdString();
    EXPECT_EQ(verdict.lost, 0);
    EXPECT_EQ(verdict.wrongIsCorrect, 0);
    EXPECT_EQ(verdict.duplicates, 0);
    EXPECT_EQ(verdict.checked, Candidates * 8); // each answered every question at the end
    EXPECT_GE(ledger.acknowledgedCount(), Candidates * 20);
    // The crashes reached the candidates, and the killed ones came back as continuations.
    EXPECT_GE(reconnects, Candidates);
    EXPECT_EQ(continued, int(killed.size()));
    QList<int> killedAccounts;
    for (int i : killed)
        killedAccounts << accounts[i];
    EXPECT_EQ(exams::RehearsalLedger::completeScripts(db, exam, killedAccounts), killedAccounts);
    std::printf("%lld saves acknowledged, %d reconnects, %d of %d candidates killed mid-save\n",
                static_cast<long long>(ledger.acknowledgedCount()), reconnects, midSave, int(killed.size()));
}

} // namespace
