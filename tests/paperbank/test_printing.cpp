// Printing through a private CUPS server: the test starts its own cupsd (configuration, spool and a
// socket in a temporary folder), adds PDF queues that write to a file there and checks the printed
// pages with poppler's tools. Skipped with a message when cupsd or the PDF driver is missing; the
// paper editor's printing also needs LibreOffice.

#include "TestDatabase.h"

#include "paperbank/EditedPaper.h"
#include "paperbank/PaperPrinter.h"
#include "paperbank/gui/TPrintsetupForm.h"
#include "paperbank/gui/TSjEditForm.h"
#include "ui/ScriptedDialogs.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>

#include <csignal>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace korvo;
using paperbank::PaperPrinter;
using paperbank::PrinterInfo;
using paperbank::TPrintsetupForm;

namespace {

// "打印设置" without a printing system: the range check and the choice of printer.
TEST(PrintSetupTest, OnlyARangeOfTheDocumentsPagesIsTaken)
{
    // Page-range texts typed into the dialog, and whether OK should accept them.
    struct Case
    {
        const char* from;
        const char* to;
        bool taken;
    };
    // The document has 3 pages. A range is taken only when both fields are numbers with 1 ≤ from ≤
    // to ≤ 3. " 3 " is taken once trimmed, while "3"–"2", "1"–"4", "0", "a" and an empty field are
    // refused.
    const Case cases[] = {{"1", "3", true},  {"2", "3", true},  {" 3 ", "3", true}, {"0", "3", false},
                          {"3", "2", false}, {"1", "4", false}, {"a", "3", false},  {"1", "", false}};
    // The second printer is flagged as the default, so the dialog preselects 乙.
    const QList<PrinterInfo> printers{{QStringLiteral("甲"), QStringLiteral("甲"), false},
                                      {QStringLiteral("乙"), QStringLiteral("二楼激光"), true}};
    for (const Case& c : cases) {
        // A new recorder per case, so the shown list starts empty each time.
        ui::ScriptedDialogs dialogs;
        QStringList madeDefault;
        TPrintsetupForm form(printers, 3, nullptr, [&](const QString& p) { madeDefault << p; });
        EXPECT_EQ(form.windowTitle(), QStringLiteral("打印设置"));
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("1"));
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("3"));
        EXPECT_EQ(form.printerName(), QStringLiteral("乙")); // the default printer
        form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QLatin1String(c.from));
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QLatin1String(c.to));
        // Shown first, so a refused range can be checked to leave the dialog open.
        form.show();
        form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.taken) << c.from << "-" << c.to;
        if (c.taken) {
            EXPECT_EQ(form.firstPage(), QString::fromLatin1(c.from).trimmed().toInt());
            EXPECT_TRUE(dialogs.shown().isEmpty());
        } else {
            ASSERT_EQ(dialogs.shown().size(), 1);
            EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("信息提示"));
            EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入正确小于等于3的值!"));
            EXPECT_TRUE(form.isVisible());
        }
        // Confirming a range never changes the default printer; only choosing a printer does.
        EXPECT_TRUE(madeDefault.isEmpty());
    }

    // Choosing a printer makes it the default one.
    QStringList madeDefault;
    TPrintsetupForm form(printers, 3, nullptr, [&](const QString& p) { madeDefault << p; });
    auto* box = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    box->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself.
    Q_EMIT box->activated(0);
    EXPECT_EQ(madeDefault, QStringList{QStringLiteral("甲")});
    EXPECT_EQ(form.printerName(), QStringLiteral("甲"));
}

// cupsd and lpadmin often lie in sbin folders that are not on a user's PATH, so those are searched
// second.
QString findProgram(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

// False when the file cannot be opened or the write is short.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A cupsd of the test's own: nothing of the machine's printing system is used or changed.
class PrivateCups
{
public:
    static inline const QString GenericPdfPpd =
        QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

    ~PrivateCups() { stop(); }

    // Starts the scheduler and points this process's CUPS clients at it; false with the reason.
    bool start(QString* why)
    {
        const QString cupsd = findProgram(QStringLiteral("cupsd"));
        m_lpadmin = findProgram(QStringLiteral("lpadmin"));
        if (cupsd.isEmpty() || m_lpadmin.isEmpty()) {
            *why = QStringLiteral("cupsd or lpadmin is not installed");
            return false;
        }
        if (!QFile::exists(GenericPdfPpd)) {
            *why = QStringLiteral("the generic PDF printer driver (cups-filters) is not installed");
            return false;
        }
        if (!m_dir.isValid()) {
            *why = m_dir.errorString();
            return false;
        }
        // The folders that cups-files.conf below points at, plus "out" for the queues' PDF files.
        const QString base = m_dir.path();
        for (const char* sub : {"spool/temp", "log", "cache", "state", "out"})
            QDir(base).mkpath(QLatin1String(sub));
        if (geteuid() == 0) {
            // Run as root, cupsd hands the filters to the lp user.
            QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
            // 0x7777 sets every read, write and execute flag in Qt's owner, user, group and other
            // bits, so the lp user can write the PDFs.
            QFile::setPermissions(base + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        }
        m_socket = base + QStringLiteral("/cups.sock");
        // FileDevice Yes lets the queues use the file: device URIs given by addQueue. Listening on
        // a path gives cupsd a local socket instead of a network port.
        const QByteArray files = QStringLiteral("FileDevice Yes\n"
                                                "ServerRoot %1\n"
                                                "StateDir %1/state\n"
                                                "CacheDir %1/cache\n"
                                                "RequestRoot %1/spool\n"
                                                "TempDir %1/spool/temp\n"
                                                "AccessLog %1/log/access_log\n"
                                                "ErrorLog %1/log/error_log\n"
                                                "PageLog %1/log/page_log\n")
                                     .arg(base)
                                     .toUtf8();
        const QByteArray conf =
            QStringLiteral("Listen %1\n"
                           "Browsing Off\n"
                           "WebInterface No\n"
                           "LogLevel warn\n"
                           "<Policy default>\n<Limit All>\nOrder Deny,Allow\n</Limit>\n</Policy>\n")
                .arg(m_socket)
                .toUtf8();
        if (!writeFile(base + QStringLiteral("/cups-files.conf"), files) ||
            !writeFile(base + QStringLiteral("/cupsd.conf"), conf)) {
            *why = QStringLiteral("cannot write the configuration");
            return false;
        }

        // The clients of this process (libcups, lp, lpadmin) talk to this server, and the user's default
        // printer is written into the temporary folder, not into the real home or /etc/cups.
        for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"})
            m_savedEnv.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
        qputenv("CUPS_SERVERROOT", QFile::encodeName(base));
        qputenv("HOME", QFile::encodeName(base));
        // With nullptr, libcups drops its cached server name and reads CUPS_SERVER again.
        cupsSetServer(nullptr);

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // A test that crashes leaves no scheduler behind.
        m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.setStandardOutputFile(base + QStringLiteral("/log/cupsd.out"));
        // -f keeps cupsd in the foreground, so QProcess owns it and stop() can end it. -c and -s
        // name the two configuration files.
        m_cupsd.start(cupsd,
                      {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), base + QStringLiteral("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) {
            *why = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
            return false;
        }
        const QDeadlineTimer deadline(15000);
        // The socket file appears once cupsd listens. The loop also ends if cupsd exits or 15 s
        // pass, hence the second check below.
        while (!QFile::exists(m_socket) && m_cupsd.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(50);
        if (!QFile::exists(m_socket)) {
            *why = QStringLiteral("cupsd did not listen: ") + log();
            return false;
        }
        return true;
    }

    // Terminates, and kills after 10 s without exit. Then restores the environment. Clearing the
    // list makes a second call restore nothing.
    void stop()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(5000);
            }
        }
        for (const SavedEnv& e : m_savedEnv) {
            if (e.wasSet)
                qputenv(e.name, e.value);
            else
                qunsetenv(e.name);
        }
        m_savedEnv.clear();
        cupsSetServer(nullptr);
    }

    // A PDF queue writing every job to outputFile; "" or the reason it failed.
    QString addQueue(const QString& name, const QString& description, const QString& outputFile)
    {
        QProcess lpadmin;
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        // The scheduler may still be reading its configuration right after it listens.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // -E enables the queue and makes it accept jobs. -D sets the description, -v the
            // output file as a file: URI, and -P the PDF driver. Up to 50 tries, 100 ms apart.
            lpadmin.start(m_lpadmin,
                          {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-D"),
                           description, QStringLiteral("-v"), QUrl::fromLocalFile(outputFile).toString(),
                           QStringLiteral("-P"), GenericPdfPpd});
            lpadmin.waitForFinished(20000);
            if (lpadmin.exitStatus() == QProcess::NormalExit && lpadmin.exitCode() == 0)
                return {};
            QThread::msleep(100);
        }
        // On failure, the last lpadmin output followed by the tail of the server's error log.
        return QString::fromLocal8Bit(lpadmin.readAll()) + log();
    }

    QString outputPath(const QString& file) const { return m_dir.filePath(QStringLiteral("out/") + file); }

    // Waits until the job has left the queue; its final state.
    static ipp_jstate_t waitForJob(int jobId, int timeoutMs = 60000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            cups_job_t* jobs = nullptr;
            // All jobs, finished ones too, so a job that ended between two polls is still found. A
            // job not listed counts as pending.
            const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
            ipp_jstate_t state = IPP_JSTATE_PENDING;
            for (int i = 0; i < count; ++i)
                if (jobs[i].id == jobId)
                    state = jobs[i].state;
            cupsFreeJobs(count, jobs);
            // Canceled, aborted and completed are the final IPP job states, and they are the
            // highest values.
            if (state >= IPP_JSTATE_CANCELED)
                return state;
            QThread::msleep(100);
        }
        // On timeout, a non-final state, which makes the caller's check for completion fail.
        return IPP_JSTATE_PROCESSING;
    }

    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
        // Only the last 2000 bytes, enough to explain a failure in a message.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }

private:
    struct SavedEnv
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_lpadmin;
    QString m_socket;
    QList<SavedEnv> m_savedEnv;
};

// The output of a poppler tool on a file.
QString poppler(const QString& tool, const QStringList& args)
{
    // Standard output only; the tool gets up to 30 s.
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    const qsizetype at = info.indexOf(QLatin1String("Pages:"));
    // For a line "Pages:   2", the text after the six characters of "Pages:" is cut at the line
    // end and trimmed, giving 2. -1 when pdfinfo printed no such line.
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

QString pdfText(const QString& path)
{
    return poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

// Runs step on the print dialog once it is open. LibreOffice lays the pages out first, which on a busy
// machine takes longer than the usual wait for a modal window.
void onPrintSetup(std::function<void(QWidget*)> step)
{
    // A polling timer is used because the dialog opens inside the trigger's modal loop. The timer
    // checks every 20 ms for up to 300 s and deletes itself. If the deadline passes without the
    // dialog, step never runs.
    auto* timer = new QTimer;
    timer->setInterval(20);
    const QDeadlineTimer deadline(300000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, step] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool open = modal && modal->inherits("korvo::paperbank::TPrintsetupForm");
        if (!open && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (open)
            step(modal);
    });
    timer->start();
}

// A document of three pages, each with its own marker.
QByteArray threePages()
{
    word::DocxPackage package = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(package);
    builder.typeText(QStringLiteral("KORVO-PAGE-ONE"));
    builder.insertPageBreak();
    builder.typeText(QStringLiteral("KORVO-PAGE-TWO"));
    builder.insertPageBreak();
    builder.typeText(QStringLiteral("KORVO-PAGE-THREE"));
    return package.toBytes();
}

// The same three pages drawn by Qt: the printing system's part is tested without LibreOffice.
QByteArray threePagesPdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const char* const markers[] = {"KORVO-PAGE-ONE", "KORVO-PAGE-TWO", "KORVO-PAGE-THREE"};
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(200, 400), QLatin1String(markers[page]));
        }
    }
    return pdf;
}

class CupsPrintingTest : public testing::Test
{
protected:
    // Missing tools or a failed server leave a reason instead of failing, and SetUp skips every
    // test with it. The two queues must be listed in the order PrintersComeFromCups expects.
    static void SetUpTestSuite()
    {
        if (findProgram(QStringLiteral("pdfinfo")).isEmpty()) {
            skipReason = QStringLiteral("poppler-utils (pdfinfo) is not installed");
            return;
        }
        cups = new PrivateCups;
        QString why;
        if (!cups->start(&why)) {
            skipReason = QStringLiteral("cupsd could not be started: ") + why;
            return;
        }
        for (const auto& [name, description, file] :
             {std::tuple{QStringLiteral("KorvoPdf"), QStringLiteral("试卷PDF"),
                         QStringLiteral("printed.pdf")},
              std::tuple{QStringLiteral("KorvoSecond"), QStringLiteral("Second"),
                         QStringLiteral("second.pdf")}}) {
            const QString failed = cups->addQueue(name, description, cups->outputPath(file));
            if (!failed.isEmpty()) {
                skipReason = QStringLiteral("the PDF queue could not be added: ") + failed;
                return;
            }
        }
    }
    static void TearDownTestSuite()
    {
        // Stops cupsd and restores the environment through the destructor.
        delete cups;
        cups = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
    }
    // Waits for the job and returns the printed file.
    QString printed(int job, const QString& file)
    {
        // An EXPECT, so the path is returned even when the job failed, with the server log
        // attached to the failure.
        EXPECT_EQ(PrivateCups::waitForJob(job), IPP_JSTATE_COMPLETED) << cups->log().toStdString();
        return cups->outputPath(file);
    }

    static inline PrivateCups* cups = nullptr;
    static inline QString skipReason;
};

TEST_F(CupsPrintingTest, PrintersComeFromCupsAndTheChosenOneBecomesTheDefault)
{
    QString error;
    QList<PrinterInfo> printers = PaperPrinter::printers(&error);
    ASSERT_EQ(printers.size(), 2) << error.toStdString();
    EXPECT_EQ(printers.at(0).name, QStringLiteral("KorvoPdf"));
    EXPECT_EQ(printers.at(0).description, QStringLiteral("试卷PDF"));
    EXPECT_EQ(printers.at(1).name, QStringLiteral("KorvoSecond"));

    // The default is written under HOME, which start() pointed at the temporary folder.
    ASSERT_TRUE(PaperPrinter::makeDefault(QStringLiteral("KorvoSecond"), &error)) << error.toStdString();
    printers = PaperPrinter::printers();
    EXPECT_FALSE(printers.at(0).isDefault);
    EXPECT_TRUE(printers.at(1).isDefault);
    ASSERT_TRUE(PaperPrinter::makeDefault(QStringLiteral("KorvoPdf")));
    EXPECT_TRUE(PaperPrinter::printers().at(0).isDefault);
    EXPECT_FALSE(PaperPrinter::makeDefault(QStringLiteral("NoSuchQueue"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchQueue")));
}

TEST_F(CupsPrintingTest, TheAskedPagesArePrinted)
{
    const QByteArray pdf = threePagesPdf();
    ASSERT_EQ(PaperPrinter::pageCount(pdf), 3);

    const QString range =
        printed(PaperPrinter::print(pdf, QStringLiteral("KorvoPdf"), 2, 3, QStringLiteral("期末 试卷正文")),
                QStringLiteral("printed.pdf"));
    EXPECT_EQ(pdfPages(range), 2);
    const QString text = pdfText(range);
    EXPECT_FALSE(text.contains(QLatin1String("KORVO-PAGE-ONE")));
    EXPECT_TRUE(text.contains(QLatin1String("KORVO-PAGE-TWO")));
    EXPECT_TRUE(text.contains(QLatin1String("KORVO-PAGE-THREE")));

    const QString whole =
        printed(PaperPrinter::print(pdf, QStringLiteral("KorvoSecond"), 0, 0, QStringLiteral("whole")),
                QStringLiteral("second.pdf"));
    EXPECT_EQ(pdfPages(whole), 3);

    // Printing to a queue that does not exist throws PrintError naming the queue.
    try {
        PaperPrinter::print(pdf, QStringLiteral("NoSuchQueue"), 1, 1, QStringLiteral("x"));
        ADD_FAILURE() << "printed to a queue that does not exist";
    } catch (const paperbank::PrintError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchQueue")));
    }
}

TEST_F(CupsPrintingTest, ThePaperEditorPrintsAPageRangeOfTheShownDocument)
{
    if (!word::OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    ui::ScriptedDialogs dialogs;
    test::ScratchDatabase scratch(db::Engine::SQLite);
    paperbank::EditedPaper paper =
        paperbank::EditedPaper::newHandEntered(1, QStringLiteral("期末"), 0, threePages());
    paperbank::TSjEditForm form(scratch.db(), 1, std::move(paper));
    form.show();
    // Removes the earlier test's output so the checks below read only this job's file.
    QFile::remove(cups->outputPath(QStringLiteral("printed.pdf")));

    bool asked = false;
    onPrintSetup([&](QWidget* w) {
        auto* setup = static_cast<TPrintsetupForm*>(w);
        EXPECT_EQ(setup->pageCount(), 3);
        auto* box = setup->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        EXPECT_EQ(box->count(), 2);
        box->setCurrentIndex(box->findData(QStringLiteral("KorvoPdf")));
        // 2–4 exceeds the 3 pages and is refused with a message while the dialog stays open. 2–3
        // is then accepted.
        setup->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
        setup->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("4"));
        setup->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入正确小于等于3的值!"));
        setup->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("3"));
        setup->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        asked = true;
    });
    form.entry(QStringLiteral("N1"))->trigger();
    ASSERT_TRUE(asked) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    // The job is the last one the server took.
    cups_job_t* jobs = nullptr;
    // Jobs on KorvoPdf in every state. The job just printed is taken as the one with the highest
    // id.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "KorvoPdf", 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < count; ++i)
        last = qMax(last, jobs[i].id);
    cupsFreeJobs(count, jobs);
    ASSERT_GT(last, 0);
    const QString out = printed(last, QStringLiteral("printed.pdf"));
    EXPECT_EQ(pdfPages(out), 2);
    EXPECT_TRUE(pdfText(out).contains(QLatin1String("KORVO-PAGE-TWO")));

    // Without a printer the user is told so.
    const QByteArray server = qgetenv("CUPS_SERVER");
    // Points the clients at a socket that does not exist for one print attempt, then restores the
    // real server before checking the message.
    qputenv("CUPS_SERVER", QFile::encodeName(QDir::temp().filePath(QStringLiteral("no-such-cups.sock"))));
    dialogs.clear();
    form.entry(QStringLiteral("N1"))->trigger();
    qputenv("CUPS_SERVER", server);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("没有找到打印机，请先在系统中添加打印机。")))
        << dialogs.lastText().toStdString();
    // Closes the editor through its save-and-exit action.
    form.entry(QStringLiteral("SaveExit"))->trigger();
}

} // namespace
