/*
 * Runs the simulate-exam command in-process against the scratch database and checks what it
 * reports, stores and logs. Each test builds the arguments, calls run(), and checks the exit code,
 * the captured output and error text, and the rows that the fixture helpers read back. The first
 * test checks that the printed summary matches the expected format. It also checks that every
 * logged save agrees with the database, and that exit code 2 is returned for refused or incomplete
 * arguments.
 */
#include "ExamDbTest.h"

#include "korvoctl/Commands.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace korvo;

namespace {

class SimulateExamTest : public test::ExamDbTest
{
protected:
    // The base SetUp must come first, because addStandardPaper writes through the fixture that it
    // prepares.
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->addStandardPaper();
    }

    QString url()
    {
        // The command needs the same database as a single URL string, and the scratch database may
        // be SQLite or PostgreSQL, so both forms are built here; the PostgreSQL form carries user,
        // host, port and database but no password.
        const db::DbUrl& u = scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    int run(const QStringList& args, QString* out, QString* err)
    {
        // Both streams write into the caller's strings, and they are flushed before returning so
        // that out and err hold the whole output when the caller inspects them.
        QTextStream o(out), e(err);
        const int code = ctl::run(args, o, e);
        o.flush();
        e.flush();
        return code;
    }

};

TEST_P(SimulateExamTest, RehearsesAnExamAndLogsEveryAcknowledgedSave)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("saves.log"));
    QString out, err;
    const int code =
        run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course), "--paper",
             QString::number(fixture->paper), "--candidates", "3", "--seconds", "4", "--log", log},
            &out, &err);
    ASSERT_EQ(code, 0) << err.toStdString() << out.toStdString();

    // One line: candidates, saves acknowledged, errors, reconnects, p50/p99 of save and heartbeat.
    static const QRegularExpression line(
        QStringLiteral("^candidates 3, saves acknowledged (\\d+), errors (\\d+), reconnects (\\d+), save p50 "
                       "[\\d.]+ ms p99 [\\d.]+ ms, "
                       "heartbeat p50 [\\d.]+ ms p99 [\\d.]+ ms\\n$"));
    // The pattern is anchored at both ends and includes the final newline, so the output must be
    // exactly that one line with nothing before or after it.
    const auto m = line.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // Each candidate answers every question once more before closing.
    EXPECT_GE(m.captured(1).toInt(), 3 * 4);

    // The exam is kept for inspection; the rehearsal accounts are gone.
    const int exam = db().scalar(QStringLiteral("SELECT max(Kaoshi_ID) FROM KAOSHILIST")).toInt();
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 1);
    EXPECT_EQ(fixture->count(QStringLiteral("KaoshiStudentSJWatch"),
                             QStringLiteral("Kaoshi_ID = ? AND STATE = 2"), {exam}),
              3);
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENTLIST")), 1);

    // Every log line names a save the database holds: the last line of each row and column is its value.
    QFile file(log);
    // Each log line has five space-separated fields: the exam id, two fields that together with
    // the column name locate the answer row, the column name, and the value written.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines for the same row and column overwrite earlier ones in this hash, so only the last
    // value is compared with the database; for example, lines with 0 and then 1 for one FINISH_A
    // cell leave 1.
    QHash<QString, QString> last;
    int lines = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        ++lines;
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 5) << raw.toStdString();
        EXPECT_EQ(f[0].toInt(), exam);
        static const QRegularExpression column(QStringLiteral("^(FINISH_TORF|FINISH_[A-F]|KAOSHEN_DAAN)$"));
        EXPECT_TRUE(column.match(f[3]).hasMatch()) << raw.toStdString();
        last.insert(f[1] + QLatin1Char(' ') + f[2] + QLatin1Char(' ') + f[3], f[4]);
    }
    // At least one log line is required for each save that the summary counts as acknowledged.
    EXPECT_GE(lines, m.captured(1).toInt());
    for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
        const QStringList key = it.key().split(QLatin1Char(' '));
        const QVariant stored = fixture->answerValue(exam, key[0].toInt(), key[1].toLongLong(), key[2]);
        // KAOSHEN_DAAN is compared as the lowercase hex MD5 of the stored bytes, and every other
        // column as 1 or 0 from its boolean value.
        const QString value =
            key[2] == QLatin1String("KAOSHEN_DAAN")
                ? QString::fromLatin1(
                      QCryptographicHash::hash(stored.toByteArray(), QCryptographicHash::Md5).toHex())
                : QString::number(stored.toBool() ? 1 : 0);
        EXPECT_EQ(value, it.value()) << it.key().toStdString();
    }
}

TEST_P(SimulateExamTest, KeepsTheAccountsWhenToldAndRefusesAPaperThatIsNotPublished)
{
    QString out, err;
    ASSERT_EQ(run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course), "--paper",
                   QString::number(fixture->paper), "--candidates", "1", "--seconds", "1", "--keep"},
                  &out, &err),
              0)
        << err.toStdString();
    // With --keep, the one rehearsal account stays behind, and this count of REMARK = 1 rows
    // serves as a baseline for the refused run below.
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENTLIST"), QStringLiteral("REMARK = 1")), 1);

    // This paper is added with its last flag false, and the command is expected to refuse it with
    // exit code 2 and leave the REMARK = 1 count at 1, so no account is created.
    const int unpublished = fixture->addPaper({fixture->trueFalse}, QStringLiteral("草稿"), 60, 5, false);
    // Clearing both strings makes the message check below see only this run's text.
    out.clear();
    err.clear();
    EXPECT_EQ(run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course), "--paper",
                   QString::number(unpublished), "--candidates", "1", "--seconds", "1"},
                  &out, &err),
              2);
    EXPECT_TRUE(err.contains(QStringLiteral("is not on the formal shortcut list"))) << err.toStdString();
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENTLIST"), QStringLiteral("REMARK = 1")), 1);

    EXPECT_EQ(run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course),
                   "--candidates", "1", "--seconds", "1"},
                  &out, &err),
              2);
    EXPECT_TRUE(err.contains(QStringLiteral("--paper is required"))) << err.toStdString();
}

TEST_P(SimulateExamTest, OfflineCandidatesDownloadAnswerLocallyAndHandInTwice)
{
    QTemporaryDir dir;
    QString out, err;
    ASSERT_EQ(run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course), "--paper",
                   QString::number(fixture->paper), "--candidates", "2", "--seconds", "3", "--offline", "1",
                   "--offline-dir", dir.path(), "--hand-in-twice"},
                  &out, &err),
              0)
        << err.toStdString() << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("1 candidates answered offline; 2 hand-ins taken")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("0 lost, 0 wrong IsCorrect"))) << err.toStdString();
    // His local store: every question, no key.
    const QStringList stores = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(stores.size(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(stores.first() + QStringLiteral("/OFFLINE/STUDENT_SJ_ST.db"))));

    EXPECT_EQ(run({"simulate-exam", "--db", url(), "--course", QString::number(fixture->course), "--paper",
                   QString::number(fixture->paper), "--candidates", "1", "--seconds", "1", "--offline", "1"},
                  &out, &err),
              2);
    EXPECT_TRUE(err.contains(QStringLiteral("--offline needs --offline-dir"))) << err.toStdString();
}

KORVO_DB_TEST_SUITE(SimulateExamTest);

} // namespace
