// One candidate of the reliability test, as a process of its own that the test may kill at any moment:
// every answer handed to the exam session and every acknowledgement is written to the journal file
// before the next step, so that the test knows afterwards what this candidate saw acknowledged.
//   reliability_candidate --db URL --exam E --course C --account A --journal FILE --stop-file FILE
//                         --sequence FIRST
#include "exams/RehearsalCandidate.h"
#include "exams/RehearsalLedger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>

using namespace korvo;

namespace {

class FileJournal final : public exams::RehearsalCandidate::Journal
{
public:
    explicit FileJournal(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    void loggedIn(int account) override { write(QStringLiteral("LOGGEDIN %1").arg(account)); }
    void sent(int, int, qint64 sequence, const exams::CandidateAnswer& answer) override
    {
        write(QStringLiteral("SENT %1 %2 %3")
                  .arg(sequence)
                  .arg(answer.questionId)
                  .arg(exams::AnswerDigest::of(answer).toText()));
    }
    void acknowledged(int, int, qint64 sequence, const exams::CandidateAnswer& answer) override
    {
        write(QStringLiteral("ACK %1 %2 %3")
                  .arg(sequence)
                  .arg(answer.questionId)
                  .arg(exams::AnswerDigest::of(answer).toText()));
    }
    void write(const QString& line) { m_file.write((line + QLatin1Char('\n')).toUtf8()); }

private:
    QFile m_file;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The driver's complaints about statements it cannot free on a connection the server dropped.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QHash<QString, QString> a;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        a.insert(args[i].mid(2), args[i + 1]);
    const auto url = db::DbUrl::parse(a.value(QStringLiteral("db")));
    if (!url)
        return 2;
    const int account = a.value(QStringLiteral("account")).toInt();
    FileJournal journal(a.value(QStringLiteral("journal")));
    exams::RehearsalPace pace;
    pace.saveMinMs = 150;
    pace.saveMaxMs = 600;
    pace.closeGraceMs = 30000;
    exams::RehearsalCandidate candidate(
        *url, a.value(QStringLiteral("exam")).toInt(), a.value(QStringLiteral("course")).toInt(),
        {account, QStringLiteral("考生%1").arg(account), QStringLiteral("127.0.0.1")}, pace, journal,
        quint32(QDateTime::currentMSecsSinceEpoch() + account),
        a.value(QStringLiteral("sequence")).toLongLong());
    // The test writes the end of the exam (milliseconds since the epoch) into the stop file once it has
    // started the exam.
    const QString stopFile = a.value(QStringLiteral("stop-file"));
    std::optional<exams::RehearsalCandidate::Clock::time_point> stopAt;
    std::atomic<bool> abort{false};
    const auto stats = candidate.run(
        [&]() -> std::optional<exams::RehearsalCandidate::Clock::time_point> {
            if (!stopAt) {
                QFile f(stopFile);
                if (f.open(QIODevice::ReadOnly)) {
                    const qint64 epochMs = f.readAll().trimmed().toLongLong();
                    if (epochMs > 0)
                        stopAt = exams::RehearsalCandidate::Clock::now() +
                                 std::chrono::milliseconds(epochMs - QDateTime::currentMSecsSinceEpoch());
                }
            }
            return stopAt;
        },
        abort);
    journal.write(
        QStringLiteral("DONE admitted=%1 continued=%2 clean=%3 acknowledged=%4 reconnects=%5 errors=%6 %7")
            .arg(stats.admitted)
            .arg(stats.continued)
            .arg(stats.closedClean)
            .arg(stats.savesAcknowledged)
            .arg(stats.reconnects)
            .arg(stats.errors)
            .arg(stats.failure));
    return stats.admitted && stats.closedClean ? 0 : 1;
}
