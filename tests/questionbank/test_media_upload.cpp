/*
 * Tests the media upload path against a real FTP server. FtpServer starts a local vsftpd for each
 * test that needs one, or stores in why the reason it could not, and REQUIRE_FTP then skips the
 * test. The upload tests send generated files through FtpUploader and read the stored copies
 * straight from the server's folder on disk, so each result can be compared byte for byte. The
 * other tests check the media naming and address helpers, the stored login settings, and a
 * QuestionSaver save whose media must reach the server.
 */
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "word/DocxPackage.h"
#include "questionbank/FtpSettings.h"
#include "questionbank/FtpUploader.h"
#include "questionbank/MediaNames.h"
#include "questionbank/QuestionSaver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

using namespace korvo;
using namespace korvo::questionbank;

namespace {

// Listening on port 0 lets the system choose a free port; the probe closes when it goes out of
// scope, which frees the port for the caller.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A vsftpd on a loopback port with an anonymous, writable media folder in a temporary directory. It runs
// as the user who starts the tests, so it needs no system account.
class FtpServer
{
public:
    FtpServer()
    {
        // PATH is searched first, then the sbin folders, which PATH may not include.
        QString program = QStandardPaths::findExecutable(QStringLiteral("vsftpd"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("vsftpd"),
                                                     {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (program.isEmpty()) {
            why = QStringLiteral("vsftpd is not installed (scripts/install-deps.sh installs it)");
            return;
        }
        // root/ZELFTP is the writable media folder; the empty folder serves as the server's secure
        // chroot directory.
        root = m_dir.filePath(QStringLiteral("root"));
        QDir().mkpath(root + QStringLiteral("/ZELFTP"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("empty")));
        port = freePort();
        const QString config = m_dir.filePath(QStringLiteral("vsftpd.conf"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        // A foreground server run as the launching user, with anonymous writable uploads rooted at
        // root and passive mode on loopback; %1 is the port, %2 the anonymous root and %3 the
        // empty folder.
        f.write(
            QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                           "background=NO\nrun_as_launching_user=YES\nanonymous_enable=YES\nlocal_enable=NO\n"
                           "write_enable=YES\nanon_upload_enable=YES\nanon_root=%2\nno_anon_password=YES\n"
                           "allow_writeable_chroot=YES\nsecure_chroot_dir=%3\nseccomp_sandbox=NO\n"
                           "pasv_enable=YES\npasv_address=127.0.0.1\nanon_umask=022\nxferlog_enable=NO\n")
                .arg(port)
                .arg(root, m_dir.filePath(QStringLiteral("empty")))
                .toUtf8());
        f.close();
        m_process.setProgram(program);
        m_process.setArguments({config});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        // A started process may not be listening yet, so the port is polled below.
        if (!m_process.waitForStarted(5000)) {
            why = QStringLiteral("vsftpd did not start");
            return;
        }
        // Up to 100 connection attempts of 100 ms each, 50 ms apart; the loop stops early if the
        // server exits, and why then holds its output.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (probe.waitForConnected(100)) {
                probe.disconnectFromHost();
                return;
            }
            if (m_process.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        why = QStringLiteral("vsftpd is not answering: ") + QString::fromLocal8Bit(m_process.readAll());
    }
    ~FtpServer()
    {
        // Asks the server to stop, kills it if it has not ended within 3 seconds, then waits
        // again.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Logs in as the anonymous user; the media folder is given by its absolute path, as on a server
    // whose login folder is not the media folder.
    FtpSettings settings() const
    {
        FtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = QStringLiteral("anonymous");
        s.password = QStringLiteral("korvo@example.org");
        s.folder = root + QStringLiteral("/ZELFTP");
        return s;
    }
    // Reads the uploaded file from disk; a missing file gives an empty array.
    QByteArray stored(const QString& name) const
    {
        QFile f(root + QStringLiteral("/ZELFTP/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString why; // empty when the server runs
    QString root;
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Meant to be used as a statement; it skips the test with the reason when the server is not
// running.
#define REQUIRE_FTP(server)                                                                                  \
    if (!(server).why.isEmpty())                                                                             \
    GTEST_SKIP() << (server).why.toStdString()

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Bytes that vary along the file, so a transfer that altered any byte would fail the comparison.
QByteArray someMedia(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint32(i) * 7919u) >> 3);
    return bytes;
}

TEST(FtpUpload, StoresTheFileInTheMediaFolderWithProgress)
{
    FtpServer server;
    REQUIRE_FTP(server);
    QTemporaryDir local;
    // Three mebibytes plus 17 bytes, so the file size is not a round number.
    const QByteArray bytes = someMedia(3 * 1024 * 1024 + 17);
    const QString path = writeFile(local, QStringLiteral("clip.avi"), bytes);

    FtpUploader uploader(server.settings());
    qint64 lastSent = -1, lastTotal = -1;
    int calls = 0;
    // The progress callback checks that the sent count never goes back; the final call must report
    // the full size for both counts.
    const auto result = uploader.upload(path, QStringLiteral("7_1234.avi"), [&](qint64 sent, qint64 total) {
        ++calls;
        EXPECT_GE(sent, lastSent);
        lastSent = sent;
        lastTotal = total;
    });
    EXPECT_EQ(result, MediaUploader::Result::Ok);
    EXPECT_EQ(server.stored(QStringLiteral("7_1234.avi")), bytes) << "binary transfer";
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastSent, bytes.size());
    EXPECT_EQ(lastTotal, bytes.size());
    EXPECT_FALSE(uploader.isBusy());
}

TEST(FtpUpload, FailuresAreToldApart)
{
    FtpServer server;
    REQUIRE_FTP(server);
    QTemporaryDir local;
    const QString path = writeFile(local, QStringLiteral("clip.avi"), "media");

    // The built-in account is refused by this anonymous-only server: a login failure.
    FtpSettings wrongLogin = server.settings();
    // The built-in account is refused by this anonymous-only server, which counts as a connection
    // failure.
    wrongLogin.user = FtpSettings::DefaultUser;
    wrongLogin.password = FtpSettings::DefaultPassword;
    EXPECT_EQ(FtpUploader(wrongLogin).upload(path, QStringLiteral("a.avi"), {}),
              MediaUploader::Result::ConnectFailed);

    FtpSettings noServer = server.settings();
    // A port that was free a moment ago, with nothing listening on it.
    noServer.port = freePort();
    EXPECT_EQ(FtpUploader(noServer).upload(path, QStringLiteral("a.avi"), {}),
              MediaUploader::Result::ConnectFailed);

    FtpSettings noFolder = server.settings();
    // Login works but the folder is missing, which counts as a transfer failure.
    noFolder.folder = server.root + QStringLiteral("/missing");
    EXPECT_EQ(FtpUploader(noFolder).upload(path, QStringLiteral("a.avi"), {}),
              MediaUploader::Result::TransferFailed);

    // A local file that does not exist also counts as a transfer failure, and nothing is stored
    // under the name.
    EXPECT_EQ(FtpUploader(server.settings())
                  .upload(local.filePath(QStringLiteral("gone.avi")), QStringLiteral("a.avi"), {}),
              MediaUploader::Result::TransferFailed);
    EXPECT_TRUE(server.stored(QStringLiteral("a.avi")).isEmpty());
}

TEST(FtpUpload, AddressesAndNames)
{
    FtpSettings s;
    // The port written after the host is not kept: the URL uses the settings' port, 21 by default,
    // and an escaped absolute media folder.
    s.host = QStringLiteral("10.0.0.5:8080");
    EXPECT_EQ(FtpUploader(s).remoteUrl(QStringLiteral("7_12.avi")),
              QStringLiteral("ftp://10.0.0.5:21/%2FZELFTP/7_12.avi"));
    // Remote names are the course id and question id joined by "_" plus the local extension with
    // its case kept; no extension gives no suffix, and the text after ";" is not kept.
    EXPECT_EQ(MediaNames::remoteFileName(7, 1234, QStringLiteral("/home/u/片段.AVI")),
              QStringLiteral("7_1234.AVI"));
    EXPECT_EQ(MediaNames::remoteFileName(7, 12, QStringLiteral("/home/u/noext")), QStringLiteral("7_12"));
    EXPECT_EQ(MediaNames::remoteFileName(7, 12, QStringLiteral("/tmp/x.mp3;rm")), QStringLiteral("7_12.mp3"));
    EXPECT_EQ(MediaNames::webAddress(QStringLiteral("10.0.0.5"), QStringLiteral("7_12.avi")),
              QUrl(QStringLiteral("http://10.0.0.5/ZELFTP/7_12.avi")));
}

TEST(FtpLoginSetting, DefaultsAndScrambledPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KorvoDb.ini"));
    // Reading a file that does not exist gives the built-in defaults with the given host.
    FtpSettings s = FtpSettings::read(QStringLiteral("10.0.0.5"), file);
    EXPECT_EQ(s.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.user, QStringLiteral("ZELFTPUSER"));
    EXPECT_EQ(s.password, QStringLiteral("HQXWBMRDAL"));
    EXPECT_EQ(s.port, 21);
    EXPECT_EQ(s.folder, QStringLiteral("/ZELFTP"));

    s.user = QStringLiteral("media");
    s.password = QStringLiteral("s3cret-口令");
    s.port = 2121;
    ASSERT_TRUE(s.write(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("s3cret")) << "the password is not stored in the clear";
    // The written file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // Reading it back restores the user, the password and the port.
    const FtpSettings back = FtpSettings::read(QStringLiteral("h"), file);
    EXPECT_EQ(back.user, s.user);
    EXPECT_EQ(back.password, s.password);
    EXPECT_EQ(back.port, 2121);
}

class MediaSaveTest : public test::DbTest
{
};

// A new question saved with a local media file must upload it under the course id and question id
// with the local extension, and store that name and HAVEMEDIA in the row.
TEST_P(MediaSaveTest, SavedQuestionMediaReachesTheServer)
{
    FtpServer server;
    REQUIRE_FTP(server);
    test::Bank bank(db());
    const int catalogue = bank.addCatalogue(QStringLiteral("第一章"));
    QTemporaryDir local;
    const QByteArray bytes = someMedia(100000);
    const QString path = writeFile(local, QStringLiteral("clip.wav"), bytes);

    FtpUploader uploader(server.settings());
    QuestionSaver::Request r;
    r.mode = EditMode::New;
    r.courseId = bank.course;
    r.muluId = catalogue;
    r.values.Tx = 5;
    r.values.HasMedia = true;
    r.mediaLocalPath = path;
    // An empty document stands in for the question text, since only the media is checked.
    r.questionDocx = word::DocxPackage::createEmpty().toBytes();
    const auto result = QuestionSaver(db(), &uploader).save(r);
    ASSERT_TRUE(result.saved);
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'|').toStdString();
    const QString name = QStringLiteral("%1_%2.wav").arg(bank.course).arg(result.questionId);
    EXPECT_EQ(server.stored(name), bytes);
    EXPECT_EQ(bank.questionValue(result.questionId, QStringLiteral("MediaFileName")).toString(), name);
    EXPECT_TRUE(bank.questionValue(result.questionId, QStringLiteral("HAVEMEDIA")).toBool());
}

KORVO_DB_TEST_SUITE(MediaSaveTest);

} // namespace
