#pragma once

#include "db/Database.h"

namespace korvo::db {

// Begins a transaction; commit() ends it, leaving the scope without commit() rolls it back.
//
// A transaction writes unless it says otherwise. On SQLite a writing transaction takes the database's
// write lock when it begins, waiting through the busy time-out while another client writes, so its
// checks and its writes see the same rows and it never fails half-way with "database is locked".
// Reading is for long reads that write nothing to the shared tables (an export): it does not keep
// other clients from writing meanwhile.
class Transaction
{
public:
    enum class Mode
    {
        Writing,
        Reading,
    };

    explicit Transaction(Database& db, Mode mode = Mode::Writing);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open = false;
};

// A part of an open transaction that can be taken back alone: release() keeps what it wrote, leaving
// the scope without release() takes back what it wrote since it began and leaves the transaction
// open (on PostgreSQL usable again after a failed statement).
class Savepoint
{
public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

private:
    Database& m_db;
    bool m_open = false;
};

} // namespace korvo::db
