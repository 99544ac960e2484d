#pragma once

#include <QString>
#include <functional>

namespace korvo::admin {

// Called as a backup or restore goes on, with the work done and the whole (pages of an SQLite file,
// tables of a PostgreSQL database); false stops it. The total may be 0 while it is not known yet.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

struct BackupOutcome
{
    enum class Result
    {
        Done,
        Stopped, // by the user; no file was left behind
        Refused, // the target or the file is not what the operation needs
        Failed,
    };
    Result result = Result::Done;
    QString message;  // for the user
    QString detail;   // what the engine or its tool said, for the command line and the administrator
    qint64 bytes = 0; // of the written backup

    static BackupOutcome done(qint64 bytes = 0) { return {Result::Done, {}, {}, bytes}; }
    static BackupOutcome stopped() { return {Result::Stopped, QStringLiteral("备份已停止。"), {}, 0}; }
    static BackupOutcome refused(const QString& message, const QString& detail = {})
    {
        return {Result::Refused, message, detail, 0};
    }
    static BackupOutcome failed(const QString& message, const QString& detail = {})
    {
        return {Result::Failed, message, detail, 0};
    }
    bool isDone() const { return result == Result::Done; }
};

} // namespace korvo::admin
