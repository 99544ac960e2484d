#pragma once

#include "db/Database.h"

#include <memory>

namespace korvo::exams {

// Where a candidate's statements run, and how a lost connection is opened again.
class CandidateConnection
{
public:
    virtual ~CandidateConnection() = default;
    // The open connection; throws DbError when there is none.
    virtual db::Database& database() = 0;
    // Drops what is left of the connection and opens it again; throws DbError while the server cannot be
    // reached. Every query prepared on the old connection must be gone before this is called.
    virtual void reopen() = 0;
};

// A connection of its own, by name (a rehearsal candidate on his thread, a test).
class OwnConnection final : public CandidateConnection
{
public:
    // Opens at once; throws DbError when the server cannot be reached.
    OwnConnection(const db::DbUrl& url, const QString& connectionName);
    db::Database& database() override;
    void reopen() override;

private:
    db::DbUrl m_url;
    QString m_name;
    std::unique_ptr<db::Database> m_db;
};

// The program's one shared connection (the data module's), which the candidate's windows use.
class SharedConnection final : public CandidateConnection
{
public:
    SharedConnection();
    db::Database& database() override;
    void reopen() override;

private:
    db::DbUrl m_url;
};

} // namespace korvo::exams
