#pragma once

#include "db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korvo::test {

// The engines every database test runs on: SQLite always, PostgreSQL when KORVO_TEST_PG names an
// administrator URL of a server (the test script starts one). Under CI a missing server is an error.
std::vector<db::Engine> engines();
std::string engineName(const testing::TestParamInfo<db::Engine>& info);

// A fresh, empty database for one test. SQLite: a file in a temporary folder. PostgreSQL: this test
// program's own database on the test server, emptied for each test.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(db::Engine engine);
    ~ScratchDatabase();

    const db::DbUrl& url() const { return m_url; }
    db::Database& db() { return *m_db; }
    // Another connection to the same database, as a second client would have.
    std::unique_ptr<db::Database> connectAgain(const QString& name) const;

private:
    QTemporaryDir m_dir;
    db::DbUrl m_url;
    std::unique_ptr<db::Database> m_db;
};

// Base of tests parameterised by engine: a scratch database per test.
class DbTest : public testing::TestWithParam<db::Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    db::Database& db() { return m_scratch->db(); }
    ScratchDatabase& scratch() { return *m_scratch; }
    // Creates the full schema.
    void initSchema();

private:
    std::unique_ptr<ScratchDatabase> m_scratch;
};

#define KORVO_DB_TEST_SUITE(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(korvo::test::engines()), korvo::test::engineName)

} // namespace korvo::test
