#pragma once

#include "db/Database.h"

namespace korvo::db {

// Begins a transaction; commit() ends it, leaving the scope without commit() rolls it back.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open = false;
};

} // namespace korvo::db
