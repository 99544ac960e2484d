// Whole-program timings of typesetting a paper (the question and answer documents of DIR, as
// "word_bench split" writes them: q0001.docx, a0001.docx, ...):
//   docx   DIR N [ROUNDS]   the three documents of an N-question paper built and written, ROUNDS times
//                           (no database, no word processor): the work of the DOCX engine alone
//   store  DIR N            the same through a SQLite database: questions read, documents stored
//   render DIR N            LibreOffice: the sheet numbers of a two-column paper and the paper's PDF
// Each prints its times and the process's peak memory; run.sh runs them beside the python-docx
// reference.
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "layout/LayoutDocuments.h"
#include "layout/PaperComposer.h"
#include "layout/PaperTypesetter.h"
#include "layout/SheetNumbering.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace korvo;
using namespace korvo::layout;

namespace {

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
long peakRssMb()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return self.ru_maxrss / 1024;
}

// CPU time of this thread in milliseconds: on a machine shared with other work the wall time says
// more about the others than about this program.
double cpuMs()
{
    // Only the calling thread's CPU time counts; work done in other threads or in LibreOffice does
    // not.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A missing question or answer file ends the whole program with status 2.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// documentName('q', 7) gives "q0007.docx": the number is padded to four digits.
QString documentName(char kind, int n)
{
    return QStringLiteral("%1%2.docx").arg(QLatin1Char(kind)).arg(n, 4, 10, QLatin1Char('0'));
}

// Four sections of an N-question paper: true/false, fill in the blanks (one and a half lines),
// calculations with differing scores, and essays.
TypesetInput paperOf(const QString& dir, int count)
{
    // Every question gets its question and answer DOCX read whole from DIR, so all of DIR's first
    // N pairs must exist.
    TypesetInput input;
    input.paperId = 1;
    input.paperName = QStringLiteral("电工基础期末考试");
    const QString names[] = {QStringLiteral("判断题"), QStringLiteral("填空题"), QStringLiteral("计算题"),
                             QStringLiteral("论述题")};
    // The four sections are created first so that questions can be appended to them by index.
    for (int s = 0; s < 4; ++s) {
        TypesetSection section;
        section.typeId = s + 1;
        section.typeName = names[s];
        section.script = QStringLiteral("按要求作答，");
        input.sections.append(section);
    }
    for (int i = 0; i < count; ++i) {
        TypesetQuestion q;
        q.questionId = i + 1;
        // Section 2 questions score 4 + i % 3, the others 2: with 20 questions, i = 10 lands in
        // section 2 and scores 5, i = 3 lands in section 0 and scores 2.
        q.score = i * 4 / count == 2 ? 4 + i % 3 : 2;
        q.question = readFile(QDir(dir).filePath(documentName('q', i + 1)));
        q.answer = readFile(QDir(dir).filePath(documentName('a', i + 1)));
        // i * 4 / count splits the questions into four runs of equal size: with 20, i = 0–4 go to
        // section 0, 5–9 to 1, 10–14 to 2, 15–19 to 3. With fewer than four questions some
        // sections stay empty (count 2: sections 0 and 2).
        input.sections[i * 4 / count].questions.append(q);
    }
    return input;
}

// The default settings are the two-column paper the benchmarks lay out.
paperbank::LayoutSettings twoColumnPaper()
{
    return paperbank::LayoutSettings(); // "8开", seal line on the left, two columns, score box
}

// Each round builds a new composer, makes the paper, answer and review documents and serializes
// all three; serializing is inside the timed span. Times are reported as minimum and median over
// the rounds.
int docx(const QString& dir, int count, int rounds)
{
    const TypesetInput input = paperOf(dir, count);
    const LayoutDocuments documents = LayoutDocuments::builtIn();
    std::vector<double> ms, cpu;
    qint64 bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        PaperComposer composer(twoColumnPaper(), documents);
        word::DocxPackage paper = composer.paper(input);
        const QByteArray p = paper.toBytes();
        const QByteArray a = composer.answers(input).toBytes();
        const QByteArray v = composer.review(input).toBytes();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - cpu0);
        // bytes holds the three sizes of the last round only.
        bytes = p.size() + a.size() + v.size();
        // The first round's documents are written after its times are taken, so disk writes never
        // count.
        if (r == 0) {
            writeFile(QDir(dir).filePath(QStringLiteral("engine-paper.docx")), p);
            writeFile(QDir(dir).filePath(QStringLiteral("engine-answers.docx")), a);
            writeFile(QDir(dir).filePath(QStringLiteral("engine-review.docx")), v);
        }
    }
    // After sorting, front() is the minimum and [size / 2] the median (the upper middle value when
    // the count is even).
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf(
        "three documents of a %d-question paper (DOCX work alone, %d rounds): CPU min %.1f ms, median "
        "%.1f ms (wall min %.1f ms, median %.1f ms); %lld bytes written; peak memory %ld MB\n",
        count, rounds, cpu.front(), cpu[cpu.size() / 2], ms.front(), ms[ms.size() / 2],
        static_cast<long long>(bytes), peakRssMb());
    return 0;
}

// Stores the paper and its questions in a fresh SQLite course, linking each question to the paper
// with its type as PubOrder, then times only the typesetter reading, typesetting and storing.
int store(const QString& dir, int count)
{
    // This folder is the system default temporary folder; nothing here reads KORVO_BENCH_DIR.
    QTemporaryDir work;
    db::DbUrl url;
    url.engine = db::Engine::SQLite;
    url.path = work.filePath(QStringLiteral("bench.sqlite"));
    db::Database db(url, QStringLiteral("bench"));
    db::Schema::create(db);
    const int course = db::CourseStore(db).addCourse(QStringLiteral("排版"));
    const TypesetInput input = paperOf(dir, count);
    const int paper =
        int(db.insert(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Sjk, course) +
                          QStringLiteral(" (SJKMULU_ID, SJ_NAME, Changed, AutoOrHand) VALUES (1, ?, ?, ?)"),
                      {input.paperName, true, true}, QStringLiteral("SJ_ID")));
    for (const TypesetSection& s : input.sections) {
        for (const TypesetQuestion& q : s.questions) {
            // The question and answer DOCX bytes go into ST_NR and ST_DA, where the typesetter
            // reads them back.
            const int id = int(
                db.insert(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Stid, course) +
                              QStringLiteral(" (MULU_ID, TX, FENZHI, ST_NR, ST_DA) VALUES (1, ?, ?, ?, ?)"),
                          {s.typeId, q.score, *q.question, *q.answer}, QStringLiteral("ST_ID")));
            db.exec(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::SjkSt, course) +
                        QStringLiteral(" (Sj_id, St_id, TX, PubOrder, Fenzhi) VALUES (?, ?, ?, ?, ?)"),
                    {paper, id, s.typeId, s.typeId, q.score});
        }
    }
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    PaperTypesetter typesetter(db, course, twoColumnPaper(), LayoutDocuments::builtIn());
    const PaperTypesetter::Result r = typesetter.typeset(paper, nullptr);
    std::printf(
        "read from SQLite, typeset and stored (%d questions): CPU %.1f ms, wall %.1f ms; peak memory %ld "
        "MB\n",
        count, cpuMs() - cpu0, t.nsecsElapsed() / 1e6, peakRssMb());
    // Exit status 1 whenever the typesetter reports any outcome other than Done.
    return r.outcome == PaperTypesetter::Outcome::Done ? 0 : 1;
}

int render(const QString& dir, int count)
{
    // Without LibreOffice the mode prints a note and returns 0, so a script running every mode is
    // not stopped.
    if (!word::OfficeBridge::isAvailable()) {
        std::printf("render: LibreOffice is not installed\n");
        return 0;
    }
    const TypesetInput input = paperOf(dir, count);
    word::OfficeBridge office(600000);
    QElapsedTimer t;
    t.start();
    PaperComposer composer(twoColumnPaper(), LayoutDocuments::builtIn());
    word::DocxPackage paper = composer.paper(input);
    // t is never restarted: built, laidOut and rendered are cumulative, and the printed phases are
    // their differences.
    const qint64 built = t.elapsed();
    // The layout pass works on a marked copy; if it yields nothing, the paper is rendered without
    // sheet numbers and the sheet count prints as 0.
    const auto layout = SheetNumbering::layOut(SheetNumbering::markedCopy(paper), office);
    const qint64 laidOut = t.elapsed();
    if (layout)
        SheetNumbering::place(paper, *layout, composer.geometry());
    const QByteArray pdf = office.docxToPdf(paper.toBytes());
    const qint64 rendered = t.elapsed();
    writeFile(QDir(dir).filePath(QStringLiteral("engine-paper.pdf")), pdf);
    // The total is the whole elapsed time, building included.
    std::printf("paper with sheet numbers and its PDF (%d questions, %d sheets): built %lld ms, laid out by "
                "LibreOffice %lld ms, PDF %lld ms, total %.2f s; peak memory of this process %ld MB\n",
                count, layout ? layout->sheets : 0, static_cast<long long>(built),
                static_cast<long long>(laidOut - built), static_cast<long long>(rendered - laidOut),
                rendered / 1000.0, peakRssMb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Mode, DIR and N are required; ROUNDS is optional.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: layout_bench docx|store|render DIR N [ROUNDS]\n");
        return 2;
    }
    try {
        // A non-numeric N becomes 0 through toInt.
        const int count = args.at(2).toInt();
        if (args.at(0) == QLatin1String("docx"))
            return docx(args.at(1), count, args.size() > 3 ? args.at(3).toInt() : 20);
        if (args.at(0) == QLatin1String("store"))
            return store(args.at(1), count);
        if (args.at(0) == QLatin1String("render"))
            return render(args.at(1), count);
    } catch (const word::WordError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.detail()));
        return 1;
    }
    // Reached only when the first argument names none of the three modes.
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(args.at(0)));
    return 2;
}
