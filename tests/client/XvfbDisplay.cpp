/*
 * Starts a private X server and a window manager as child processes of the test and stops them
 * again. start walks the display numbers of the range read by the constructor and skips any number
 * that has a lock file or socket. startServer launches Xvfb with -displayfd, so the server itself
 * reports through a pipe when it accepts connections. Only after that does startWindowManager
 * launch openbox on the new display and wait for the marker file that openbox's start-up command
 * creates. stop, which the destructor also runs, ends the window manager before the server and
 * forgets the display number.
 */
#include "XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korvo::test {
namespace {

// Bounds both the wait for Xvfb's answer and the wait for openbox's marker; the openbox error
// reports it as 15 s.
constexpr int ReadyTimeoutMs = 15000;

// Runs program with args in a child that dies with this process; its output goes to logFile. The child
// inherits the descriptors that are not close-on-exec.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& args, const QString& logFile,
            const QByteArray& display = {})
{
    const QByteArray log = QFile::encodeName(logFile);
    // Taken before fork so the child can tell whether this process has already died.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The death signal only covers a parent that dies after this call, so a parent already gone
    // shows up as a different getppid() and the child exits with 126 instead of running orphaned.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(126);
    // If the log cannot be opened, the child's output goes to the test's own stdout and stderr.
    const int out = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0)
        dup2(in, STDIN_FILENO);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    // The pointers stay valid until exec because program and args outlive this scope in the child;
    // execvp needs the closing nullptr.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    execvp(program.constData(), argv.data());
    // Reached only when execvp fails; 127 is the exit status shells use for a command that cannot
    // be run.
    _exit(127);
}

// Does not block: true only when the child has ended and is reaped by this call; a running child
// or a failing waitpid gives false.
bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// SIGTERM first, then polling every 10 ms; after 5 s the child gets SIGKILL and a blocking wait.
// The loop also ends when waitpid returns -1. pid becomes -1, so a second call (stop, then the
// destructor) does nothing.
void terminate(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QDeadlineTimer deadline(5000);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        QThread::msleep(10);
    }
    pid = -1;
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    // "95-99" gives displays 95 to 99; any other shape, a non-number or first > last keeps 90 to
    // 189.
    const QStringList range = qEnvironmentVariable("KORVO_TEST_DISPLAYS").split(QLatin1Char('-'));
    bool firstOk = false, lastOk = false;
    if (range.size() == 2) {
        const int first = range[0].toInt(&firstOk);
        const int last = range[1].toInt(&lastOk);
        if (firstOk && lastOk && first <= last) {
            m_first = first;
            m_last = last;
        }
    }
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

QStringList XvfbDisplay::missingPrograms()
{
    QStringList missing;
    for (const QString& program : {QStringLiteral("Xvfb"), QStringLiteral("openbox")})
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

bool XvfbDisplay::start(const QString& logDir, QString* error)
{
    for (int n = m_first; n <= m_last; ++n) {
        // Someone else's server, running or left behind.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        // A server that fails moves on to the next number, but a window manager that fails returns
        // false at once with the server still running until stop.
        if (startServer(n, logDir))
            return startWindowManager(logDir, error);
    }
    *error = QStringLiteral("no free display between :%1 and :%2 (see %3/xvfb.log)")
                 .arg(m_first)
                 .arg(m_last)
                 .arg(logDir);
    return false;
}

bool XvfbDisplay::startServer(int number, const QString& logDir)
{
    // Xvfb gets the write end by its number; it inherits it because pipe() does not set
    // close-on-exec.
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    // The server writes its number to the pipe once it accepts connections; it exits when the
    // number is taken after all.
    m_server = spawn("Xvfb",
                     {QByteArray(":") + QByteArray::number(number), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-displayfd", QByteArray::number(ready[1])},
                     logDir + QStringLiteral("/xvfb.log"));
    // With the parent's write end closed, read returns 0 as soon as the server exits without
    // answering, instead of waiting out the deadline.
    close(ready[1]);
    QByteArray answer;
    QDeadlineTimer deadline(ReadyTimeoutMs);
    // Reads until a newline, the deadline, a poll timeout or error, or end of file; for display 93
    // the expected answer is "93\n".
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    close(ready[0]);
    // trimmed() drops the newline; the server counts only if it reports the number asked for and
    // is still running.
    if (answer.trimmed().toInt() == number && !exited(m_server)) {
        m_number = number;
        return true;
    }
    terminate(m_server);
    return false;
}

bool XvfbDisplay::startWindowManager(const QString& logDir, QString* error)
{
    // Removed first so that a marker left from an earlier run is not taken as openbox being ready.
    const QString marker = logDir + QStringLiteral("/openbox-ready");
    QFile::remove(marker);
    // openbox runs the start-up command once it manages the screen.
    m_windowManager = spawn("openbox", {"--sm-disable", "--startup", "touch " + QFile::encodeName(marker)},
                            logDir + QStringLiteral("/openbox.log"), name().toLatin1());
    QDeadlineTimer deadline(ReadyTimeoutMs);
    while (!QFile::exists(marker)) {
        // exited() has reaped the process, so the pid is cleared to keep stop from signalling it.
        if (exited(m_windowManager)) {
            m_windowManager = -1;
            *error = QStringLiteral("openbox stopped at once (see %1/openbox.log)").arg(logDir);
            return false;
        }
        // On timeout openbox is left running; stop terminates it later.
        if (deadline.hasExpired()) {
            *error = QStringLiteral("openbox did not start within %1 s").arg(ReadyTimeoutMs / 1000);
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

void XvfbDisplay::stop()
{
    // The window manager is a client of the server, so it goes first.
    terminate(m_windowManager);
    terminate(m_server);
    m_number = -1;
}

} // namespace korvo::test
