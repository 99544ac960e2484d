#pragma once

// What the exchange benchmarks share: the PostgreSQL server they are given and the CPU time spent on
// both sides of the connection.

#include "db/Database.h"
#include "db/DbUrl.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <time.h>
#include <unistd.h>

namespace korvo::bench {

// The administrator URL of the PostgreSQL server: "--pg URL" among the arguments (taken out of them),
// else KORVO_BENCH_PG. Empty when neither names one.
inline QString takePgUrl(QStringList& args)
{
    QString url = qEnvironmentVariable("KORVO_BENCH_PG");
    const qsizetype at = args.indexOf(QStringLiteral("--pg"));
    if (at >= 0 && at + 1 < args.size()) {
        url = args.at(at + 1);
        args.remove(at, 2);
    }
    return url;
}

// The value after "--name" among the arguments (taken out of them), or fallback.
inline QString takeOption(QStringList& args, const QString& name, const QString& fallback = {})
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// CPU time of the server process that serves a PostgreSQL connection, when the server runs on this
// machine and its /proc entry can be read; the client's CPU time leaves out the server's work.
class ServerCpu
{
public:
    explicit ServerCpu(db::Database& db)
    {
        if (db.engine() == db::Engine::PostgreSQL)
            m_pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    }

    std::optional<double> seconds() const
    {
        if (m_pid <= 0)
            return std::nullopt;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which may hold blanks and ends with the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return std::nullopt;
        // utime and stime are the 14th and 15th fields of the line, the 12th and 13th after the name.
        return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    qint64 m_pid = 0;
};

} // namespace korvo::bench
