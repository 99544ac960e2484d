// Importing a large prepared document: questions per second and peak memory.
//
// The document is generated with the engine's DocumentBuilder: per question a parameter line, a
// question of two paragraphs with a picture of its own (a PNG of some 10 KB), and an answer. Each
// import runs in a child process of its own so that its peak resident memory is its own. Each prints
// wall time, the CPU time of the importing process and, on a PostgreSQL server on this machine, the CPU
// time of the server process that served it:
//
//   bench_import_word [--pg URL] [--engine sqlite|postgresql] [--document FILE] [questions=1000] [batch=50]
//   --pg URL, or KORVO_BENCH_PG=URL   also on PostgreSQL: an administrator URL such as
//                                     postgresql://USER@HOST:PORT/postgres (--pg wins)
//   --engine E                        only on that engine
//   --document FILE                   the import document, made there once when FILE does not exist
//                                     (so that repeated runs skip making it)
//   KORVO_BENCH_DIR=folder            scratch folder (default /tmp)
#include "BenchSupport.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "exchange/WordImport.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/OoxmlNames.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvo;

namespace {

QByteArray picture(int seed)
{
    QImage image(120, 90, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(rng.bounded(48));
            image.setPixel(x, y, qRgb((x * 2 + seed) % 256, (y * 3 + noise) % 256, (x + y + noise) % 256));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An inline picture in the current paragraph of the builder.
void addPicture(word::DocxPackage& doc, word::DocumentBuilder& builder, const QByteArray& png, unsigned id)
{
    const QString rid = doc.addImage(doc.mainPartName(), png, QStringLiteral("png"));
    pugi::xml_node root = doc.document().document_element();
    for (const auto& [prefix, uri] :
         {std::pair{"xmlns:wp", word::ooxml::nsWp}, std::pair{"xmlns:a", word::ooxml::nsA},
          std::pair{"xmlns:pic", word::ooxml::nsPic}, std::pair{"xmlns:r", word::ooxml::nsR}})
        if (!root.attribute(prefix))
            root.append_attribute(prefix) = uri;
    const QByteArray xml =
        QStringLiteral(
            "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent "
            "cx=\"1143000\" "
            "cy=\"857250\"/><wp:docPr id=\"%1\" name=\"Picture %1\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"%1\" "
            "name=\"p%1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
            "r:embed=\"%2\"/><a:stretch><a:fillRect/>"
            "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1143000\" "
            "cy=\"857250\"/>"
            "</a:xfrm><a:prstGeom "
            "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></w:drawing></w:r>")
            .arg(id)
            .arg(rid)
            .toUtf8();
    pugi::xml_document fragment;
    fragment.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    builder.currentParagraph().append_copy(fragment.first_child());
}

QByteArray generate(int questions)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder b(doc);
    b.typeText(QStringLiteral("$TEXT$BEGIN$\r\r"));
    static const char* const lines[] = {" [11110]", " [21114]", " [31114]", " [41110]"};
    static const char* const answers[] = {"√", "C", "ABD", "欧姆定律：U = I × R，电压等于电流乘以电阻。"};
    for (int i = 0; i < questions; ++i) {
        const int kind = i % 4;
        b.typeText(QString::fromUtf8(lines[kind]) + QStringLiteral("\r\r"));
        b.typeText(QStringLiteral("第%1题：下图所示电路中，已知电源电压为%2伏，求通过电阻的电流。")
                       .arg(i + 1)
                       .arg(i % 220));
        b.typeParagraph();
        addPicture(doc, b, picture(i), unsigned(1000 + i));
        b.typeParagraph();
        b.typeText(QStringLiteral("A. 1安  B. 2安  C. 3安  D. 4安\r\r"));
        b.typeText(QString::fromUtf8(answers[kind]) + QStringLiteral("\r\r"));
    }
    b.typeText(QStringLiteral("$TEXT$END$"));
    return doc.toBytes();
}

// Peak resident memory of this process image. getrusage's ru_maxrss is not used: after fork and exec
// it still holds the parent's peak.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The child: one import into a fresh course.
int runImport(const QString& engine, const QString& file, int batch, const QString& pgUrl)
{
    db::DbUrl url;
    QTemporaryDir dir(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()) +
                      QStringLiteral("/korvo-import-XXXXXX"));
    const std::optional<db::DbUrl> admin = db::DbUrl::parse(pgUrl);
    if (engine == QLatin1String("sqlite")) {
        url.engine = db::Engine::SQLite;
        url.path = dir.filePath(QStringLiteral("bench.sqlite"));
    } else {
        if (!admin) {
            std::fprintf(stderr, "not a PostgreSQL URL: %s\n", qPrintable(pgUrl));
            return 2;
        }
        {
            db::Database a(*admin, QStringLiteral("pg-admin"));
            a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_import"));
            a.execDdl(QStringLiteral("CREATE DATABASE korvo_bench_import TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        url = *admin;
        url.database = QStringLiteral("korvo_bench_import");
    }
    int stored = 0;
    double seconds = 0;
    {
        db::Database database(url, QStringLiteral("bench"));
        db::Schema::create(database);
        const int course = db::CourseStore(database).addCourse(QStringLiteral("bench"));
        const int mulu = int(
            database.insert(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Mulu, course) +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, 0, ?)"),
                            {QStringLiteral("bench"), false}, QStringLiteral("MULU_ID")));
        const long before = peakRssKb();
        exchange::WordImport import(database, course, exchange::ImportVariant::Parameters);
        import.setBatchSize(batch);
        const bench::ServerCpu server(database);
        const std::optional<double> serverStart = server.seconds();
        const double cpuStart = bench::processCpuSeconds();
        QElapsedTimer t;
        t.start();
        const auto outcome = import.importFile(mulu, file);
        seconds = t.nsecsElapsed() / 1e9;
        const double cpu = bench::processCpuSeconds() - cpuStart;
        const std::optional<double> serverEnd = server.seconds();
        stored = int(outcome.questionIds.size());
        std::printf("%-10s %5d questions in %6.2f s = %6.1f questions/s; cpu %.2f s", qPrintable(engine),
                    stored, seconds, stored / seconds, cpu);
        if (serverStart && serverEnd)
            std::printf(" + server %.2f s", *serverEnd - *serverStart);
        std::printf(" = %.1f questions per cpu second; peak RSS %ld MB (%ld MB before the import)\n",
                    stored / (cpu + (serverStart && serverEnd ? *serverEnd - *serverStart : 0.0)),
                    peakRssKb() / 1024, before / 1024);
    }
    if (engine != QLatin1String("sqlite")) {
        db::Database a(*admin, QStringLiteral("pg-admin-drop"));
        a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_import"));
    }
    return stored > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return runImport(args.value(1), args.value(2), args.value(3).toInt(),
                         qEnvironmentVariable("KORVO_BENCH_PG"));

    const QString pgUrl = bench::takePgUrl(args);
    const QString only = bench::takeOption(args, QStringLiteral("--engine"));
    QString file = bench::takeOption(args, QStringLiteral("--document"));
    const int questions = args.value(0, QStringLiteral("1000")).toInt();
    const int batch = args.value(1, QStringLiteral("50")).toInt();
    QTemporaryDir dir(qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath()) +
                      QStringLiteral("/korvo-import-XXXXXX"));
    if (file.isEmpty())
        file = dir.filePath(QStringLiteral("import.docx"));
    if (!QFileInfo::exists(file)) {
        QElapsedTimer t;
        t.start();
        word::DocxPackage::fromBytes(generate(questions)).saveToFile(file);
        std::printf("document: %d questions with a picture each, %.1f MB, generated in %.2f s\n", questions,
                    QFileInfo(file).size() / 1048576.0, t.elapsed() / 1000.0);
    }
    std::printf("document %s (%.1f MB); batches of %d\n", qPrintable(QFileInfo(file).fileName()),
                QFileInfo(file).size() / 1048576.0, batch);
    std::fflush(stdout);

    QStringList engines = {QStringLiteral("sqlite")};
    if (!pgUrl.isEmpty())
        engines << QStringLiteral("postgresql");
    if (!only.isEmpty())
        engines = engines.contains(only) ? QStringList{only} : QStringList{};
    if (engines.isEmpty()) {
        std::fprintf(stderr, "no engine to run on (--engine %s without --pg or KORVO_BENCH_PG?)\n",
                     qPrintable(only));
        return 2;
    }
    int status = 0;
    for (const QString& engine : engines) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The URL may hold a password: it goes to the child in its environment, not its command line.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVO_BENCH_PG"), pgUrl);
        child.setProcessEnvironment(environment);
        child.start(app.applicationFilePath(),
                    {QStringLiteral("--child"), engine, file, QString::number(batch)});
        child.waitForFinished(-1);
        status |= child.exitCode();
    }
    return status;
}
