// The score-list export of an exam of many candidates: the statement that reads the list with its
// department labels (SQLite) and the workbook written with libxlsxwriter, against python3-openpyxl writing
// the same cells (read from a tab-separated file the benchmark writes first).
//
//   bench_score_export [candidates=5000] [repeats=5]     KORVO_BENCH_DIR: scratch folder (default /tmp)
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "grading/ExamRecords.h"
#include "grading/ScoreWorkbooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korvo;

namespace {

// Builds one root department, 40 departments under it and 3 classes under each, so 120 classes;
// candidate c goes to class c % 120, e.g. candidate 125 to the sixth class. Each candidate gets a
// student row and one score row in a single exam, all in one transaction; returns that exam's id.
int fill(db::Database& db, int candidates)
{
    db::Schema::create(db);
    db::Transaction tx(db);
    QList<int> departments;
    // The third column is TRUE for the root and the 40 departments, which have nodes under them,
    // and FALSE for the classes.
    const int company =
        int(db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                     "VALUES ('公司', 0, TRUE, '')"),
                      {}, QStringLiteral("mulu_id")));
    for (int d = 0; d < 40; ++d) {
        const int dep =
            int(db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                         "VALUES (?, ?, TRUE, '')"),
                          {QStringLiteral("第%1部门").arg(d + 1), company}, QStringLiteral("mulu_id")));
        for (int t = 0; t < 3; ++t)
            departments << int(
                db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                         "VALUES (?, ?, FALSE, '')"),
                          {QStringLiteral("%1班").arg(t + 1), dep}, QStringLiteral("mulu_id")));
    }
    const int exam =
        int(db.insert(QStringLiteral("INSERT INTO KAOSHILIST (COURSE_ID, SJ_ID, STATE, SJ_Name, SJ_FENZHI) "
                                     "VALUES (1, 1, 1, '安全规程考试', 100)"),
                      {}, QStringLiteral("Kaoshi_ID")));
    // Rows go in one statement each, inside the transaction; fill's time is not measured.
    for (int c = 0; c < candidates; ++c) {
        const int account = 100000 + c;
        db.exec(
            QStringLiteral(
                "INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep) VALUES (?, ?, ?, '', ?)"),
            {account, QStringLiteral("u%1").arg(account), QStringLiteral("考生%1").arg(c),
             departments[c % departments.size()]});
        // Scores are ((c × 37) % 1011) / 10 in tenths: c = 30 gives 1110 % 1011 = 99, so 9.9.
        db.exec(
            QStringLiteral("INSERT INTO KaoshiStudentSJWatch (Kaoshi_ID, SAccount, SName, SJ_DEFEN, STATE) "
                           "VALUES (?, ?, 'x', ?, 3)"),
            {exam, account, double((c * 37) % 1011) / 10.0});
    }
    tx.commit();
    return exam;
}

// Sorts its own copy and takes the element at size / 2: the middle of an odd count, the upper of
// the two middle values of an even one (index 2 of 4). main keeps repeats at least 1, so v is
// never empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int candidates = argc > 1 ? std::atoi(argv[1]) : 5000;
    // At least one repeat, so both timing vectors have an element for median.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir(QDir(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()))
                          .filePath(QStringLiteral("bench-export-XXXXXX")));
    db::DbUrl url;
    url.engine = db::Engine::SQLite;
    url.path = dir.filePath(QStringLiteral("KORVODB_TRAIN_WEB.sqlite"));
    db::Database db(url, QStringLiteral("bench"));
    const int exam = fill(db, candidates);
    grading::ExamRecords records(db);

    std::vector<double> query, write;
    QList<grading::ScoreListRow> rows;
    const QString path = dir.filePath(QStringLiteral("scores.xlsx"));
    // Each repeat times the list query and the workbook write separately into the same file; rows
    // from the last repeat feed the tab-separated file.
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer clock;
        clock.start();
        rows = records.scoreList(exam);
        query.push_back(clock.nsecsElapsed() / 1e9);
        clock.restart();
        const auto written = grading::ScoreWorkbooks::scoreList(path, QStringLiteral("安全规程考试"),
                                                                QStringLiteral("60"), rows);
        write.push_back(clock.nsecsElapsed() / 1e9);
        // The error is checked after the write's time is recorded; a failed write ends the run
        // with status 1.
        if (written.error) {
            std::fprintf(stderr, "bench_score_export: %s\n", qPrintable(*written.error));
            return 1;
        }
    }
    std::printf("korvo: %d candidates, score list read in %.3f s, workbook written in %.3f s, %.3f s in all "
                "(median of %d); %lld bytes\n",
                int(rows.size()), median(query), median(write), median(query) + median(write), repeats,
                QFileInfo(path).size());

    // The same cells for openpyxl: department, account, name, total per line.
    const QString tsv = dir.filePath(QStringLiteral("rows.tsv"));
    // Without the tab-separated file openpyxl has nothing to read, so the run ends with status 1.
    QFile out(tsv);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    // One line per row, in the order scoreList returned.
    for (const grading::ScoreListRow& r : rows)
        out.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                      .arg(r.department)
                      .arg(r.account)
                      .arg(r.name)
                      .arg(r.total)
                      .toUtf8());
    out.close();
    QProcess python;
    // The script path comes from the KORVO_OPENPYXL_SCRIPT macro; the script gets the input file,
    // its output workbook and the repeat count.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KORVO_OPENPYXL_SCRIPT), tsv, dir.filePath(QStringLiteral("openpyxl.xlsx")),
                  QString::number(repeats)});
    // Waits up to 600,000 ms; a timeout or a nonzero exit is reported as not measured, and the
    // benchmark still exits 0 since its own figures are already printed.
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::printf("openpyxl: not measured (%s)\n", python.readAllStandardError().constData());
        return 0;
    }
    // The script's own report is passed through unchanged.
    std::printf("%s", python.readAllStandardOutput().constData());
    return 0;
}
