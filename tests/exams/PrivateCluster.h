#pragma once

#include "db/DbUrl.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace korvo::test {

// A throwaway PostgreSQL cluster of one test or benchmark, on a free loopback port, that it may restart
// or crash at will without disturbing the test server other programs share. Made the way
// scripts/pg-test-server.sh makes the shared one (as the postgres user when run by root).
class PrivateCluster
{
public:
    // dir: a folder for the cluster that does not exist yet, in a folder the server's user can enter.
    // options: more "name=value" settings.
    PrivateCluster(const QString& dir, const QStringList& options = {}) : m_dir(QDir(dir).absolutePath())
    {
        m_bin = binDir();
        m_port = freePort();
        QDir(m_dir).removeRecursively();
        if (!QDir().mkpath(m_dir))
            throw std::runtime_error("cannot make " + m_dir.toStdString());
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (!pg || ::chown(QFile::encodeName(m_dir).constData(), pg->pw_uid, pg->pw_gid) != 0)
                throw std::runtime_error("cannot hand " + m_dir.toStdString() + " to the postgres user");
        }
        // No fsync: the cluster is crashed by killing its processes, never the machine, so what a commit
        // wrote is in the files all the same; synchronous_commit stays on.
        run(QStringLiteral("initdb"),
            {QStringLiteral("-N"), QStringLiteral("-D"), data(), QStringLiteral("-U"),
             QStringLiteral("postgres"), QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
             QStringLiteral("--locale=C.UTF-8")});
        QStringList serverOptions = {QStringLiteral("-p %1").arg(m_port), QStringLiteral("-k ") + m_dir,
                                     QStringLiteral("-c listen_addresses=127.0.0.1"),
                                     QStringLiteral("-c fsync=off")};
        for (const QString& o : options)
            serverOptions << QStringLiteral("-c ") + o;
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), data(), QStringLiteral("-l"), log(), QStringLiteral("-w"),
             QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
             serverOptions.join(QLatin1Char(' ')), QStringLiteral("start")});
        m_running = true;
    }

    ~PrivateCluster()
    {
        if (m_running) {
            try {
                run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                               QStringLiteral("immediate"), QStringLiteral("stop")});
            } catch (const std::exception&) {
            }
        }
        QDir(m_dir).removeRecursively();
    }

    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // The administrator's URL of a database of the cluster.
    db::DbUrl url(const QString& database = QStringLiteral("postgres")) const
    {
        db::DbUrl u;
        u.engine = db::Engine::PostgreSQL;
        u.host = QStringLiteral("127.0.0.1");
        u.port = m_port;
        u.user = QStringLiteral("postgres");
        u.database = database;
        return u;
    }

    // The server's processes are killed at once (as in a crash) and the server started again, which
    // recovers from its log; returns when it accepts connections.
    void restartImmediately()
    {
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), data(), QStringLiteral("-l"), log(), QStringLiteral("-w"),
             QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("restart")});
    }

    QString data() const { return m_dir + QStringLiteral("/data"); }
    QString log() const { return m_dir + QStringLiteral("/server.log"); }
    int port() const { return m_port; }

    // The newest installed server's programs.
    static QString binDir()
    {
        const QString fromEnvironment = qEnvironmentVariable("KORVO_PG_BIN");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
        if (versions.isEmpty())
            throw std::runtime_error("no PostgreSQL server is installed under /usr/lib/postgresql");
        return QStringLiteral("/usr/lib/postgresql/") + versions.last() + QStringLiteral("/bin");
    }

private:
    static int freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free port");
        return probe.serverPort();
    }

    void run(const QString& tool, const QStringList& args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = m_bin + QLatin1Char('/') + tool;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                           QStringLiteral("--"), program} +
                                                   args);
        else
            p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            QFile serverLog(log());
            serverLog.open(QIODevice::ReadOnly);
            throw std::runtime_error((tool + QStringLiteral(" failed: ") +
                                      QString::fromLocal8Bit(p.readAll()) +
                                      QString::fromLocal8Bit(serverLog.readAll().right(2000)))
                                         .toStdString());
        }
    }

    QString m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
};

} // namespace korvo::test
