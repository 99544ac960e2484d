// Export and import throughput of a question-bank sized archive.
//
// A bank export packs two table files: the questions with their documents (a few hundred MB for
// 10,000 questions) and the catalogues. The question table is made of document-like blobs: DOCX
// files (already zip-compressed, so they do not shrink), their single-file web copies (markup with
// base64 pictures), plain text and the row fields. The archive is written with the export's settings
// and restored into a folder; gzip -1 on the same bytes is the yardstick on the same machine.
//
//   bench_archive [questions=10000] [repeats=3]      KORVO_BENCH_DIR: scratch folder (default /tmp)
#include "archive/TBackupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <time.h>

using namespace korvo::archive;

namespace {

class BlobMaker
{
public:
    explicit BlobMaker(unsigned seed) : m_rng(seed) {}

    int between(int low, int high) { return low + int(m_rng() % unsigned(high - low + 1)); }

    QByteArray incompressible(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        auto* words = reinterpret_cast<quint32*>(bytes.data());
        for (int i = 0; i < size / 4; ++i)
            words[i] = m_rng();
        return bytes;
    }

    QByteArray markup(int size)
    {
        static const char* const words[] = {"考试",      "question", "answer", "单选题",
                                            "paragraph", "style",    "w:rPr",  "font",
                                            "宋体",      "size",     "score",  "catalogue"};
        QByteArray out;
        out.reserve(size + 256);
        while (out.size() < size) {
            out += "<p class=\"MsoNormal\" style=\"margin:0cm;font-size:10.5pt\"><span lang=\"EN-US\">";
            for (int w = between(3, 12); w > 0; --w)
                out += QByteArray(words[m_rng() % 12]) + ' ' + QByteArray::number(m_rng() % 1000) + ' ';
            out += "</span></p>\r\n";
        }
        out.truncate(size);
        return out;
    }

private:
    std::mt19937 m_rng;
};

// One row of the question table as a persisted table would hold it.
QByteArray questionRow(BlobMaker& make, int id)
{
    QByteArray row = "<row st_id=\"" + QByteArray::number(id) + "\" tx=\"2\" nandu=\"3\" fenzhi=\"2\">";
    row += make.incompressible(make.between(4000, 16000)); // question DOCX
    row += make.incompressible(make.between(2000, 8000));  // answer DOCX
    const QByteArray picture = make.incompressible(make.between(0, 3000)).toBase64();
    row += make.markup(make.between(3000, 9000)) + picture; // question web copy
    row += make.markup(make.between(1500, 5000));           // answer web copy
    row += make.markup(make.between(100, 600));             // plain text
    return row + "</row>\n";
}

qint64 makeBank(const QString& folder, int questions)
{
    BlobMaker make(20240601);
    QFile table(folder + "/zel.bck");
    table.open(QIODevice::WriteOnly);
    for (int id = 1; id <= questions; ++id)
        table.write(questionRow(make, id));
    QFile catalogues(folder + "/zelmulu.bck");
    catalogues.open(QIODevice::WriteOnly);
    for (int id = 1; id <= std::max(1, questions / 50); ++id)
        catalogues.write("<row mulu_id=\"" + QByteArray::number(id) +
                         "\" mulu_name=\"目录\" child=\"0\"/>\n");
    return table.size() + catalogues.size();
}

// CPU time of this process and of its finished children (gzip): on a machine shared with other
// work, wall time says more about the neighbours than about the code.
double cpuSeconds()
{
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto tv = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return self.tv_sec + self.tv_nsec / 1e9 + tv(children.ru_utime) + tv(children.ru_stime);
}

struct Timing
{
    double wall = 1e9;
    double cpu = 1e9;
};

Timing measure(const std::function<bool()>& work, int repeats)
{
    Timing best;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuSeconds();
        timer.start();
        if (!work()) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e9);
        best.cpu = std::min(best.cpu, cpuSeconds() - cpuStart);
    }
    return best;
}

bool runGzip(const QStringList& args, const QString& in, const QString& out)
{
    QProcess gzip;
    gzip.setStandardInputFile(in);
    gzip.setStandardOutputFile(out);
    gzip.start("gzip", args);
    return gzip.waitForFinished(-1) && gzip.exitStatus() == QProcess::NormalExit && gzip.exitCode() == 0;
}

void line(const char* what, qint64 bytes, const Timing& t)
{
    std::printf("%-30s wall %6.2f s %7.1f MB/s   cpu %6.2f s %7.1f MB/s\n", what, t.wall,
                bytes / 1e6 / t.wall, t.cpu, bytes / 1e6 / t.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int questions = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir scratch(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()) +
                          "/bench_archive-XXXXXX");
    const QString source = scratch.filePath("source");
    const QString target = scratch.filePath("target");
    QDir().mkpath(source);
    QDir().mkpath(target);

    const qint64 bytes = makeBank(source, questions);
    std::printf("%d questions: %.1f MB in zel.bck and zelmulu.bck, best of %d runs\n", questions, bytes / 1e6,
                repeats);

    const QString archive = scratch.filePath("export.bck");
    const QStringList files = {source + "/zel.bck", source + "/zelmulu.bck"};
    struct Level
    {
        const char* name;
        CompressionLevel level;
    };
    for (const Level level :
         {Level{"clFastest (export)", CompressionLevel::clFastest},
          Level{"clDefault", CompressionLevel::clDefault}, Level{"clNone", CompressionLevel::clNone}}) {
        TBackupFile backup;
        backup.setBackupTitle("webpart");
        backup.setCompressionLevel(level.level);
        backup.setRestoreMode(RestoreMode::rmAll);
        const Timing write = measure([&] { return backup.backup(files, archive); }, repeats);
        const Timing read = measure([&] { return backup.restore(archive, target); }, repeats);
        QList<ArchiveFile> inMemory;
        const Timing memory = measure([&] { return backup.restoreToMemory(archive, inMemory); }, repeats);
        inMemory.clear();
        std::printf("\n%s: archive %.1f MB (%.1f %%)\n", level.name, QFileInfo(archive).size() / 1e6,
                    100.0 * QFileInfo(archive).size() / bytes);
        line("  write (files -> archive)", bytes, write);
        line("  read (archive -> folder)", bytes, read);
        line("  read (archive -> memory)", bytes, memory);
    }

    const QString gz = scratch.filePath("zel.gz");
    const Timing gzipWrite = measure([&] { return runGzip({"-1", "-c"}, files[0], gz); }, repeats);
    const Timing gzipRead = measure([&] { return runGzip({"-d", "-c"}, gz, target + "/zel.out"); }, repeats);
    const qint64 tableBytes = QFileInfo(files[0]).size();
    std::printf("\ngzip -1 of zel.bck: %.1f MB (%.1f %%)\n", QFileInfo(gz).size() / 1e6,
                100.0 * QFileInfo(gz).size() / tableBytes);
    line("  gzip -1 (compress)", tableBytes, gzipWrite);
    line("  gzip -d (decompress)", tableBytes, gzipRead);
    return 0;
}
