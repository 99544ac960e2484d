#include "db/DbUrl.h"

#include <gtest/gtest.h>

using korvo::db::DbUrl;
using korvo::db::Engine;

TEST(DbUrl, ParsesBothEnginesAndRejectsTheRest)
{
    auto s = DbUrl::parse(QStringLiteral("sqlite:/var/lib/korvo/db.sqlite"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->engine, Engine::SQLite);
    EXPECT_EQ(s->path, QStringLiteral("/var/lib/korvo/db.sqlite"));

    auto p = DbUrl::parse(QStringLiteral("postgresql://korvo:p%40ss@db.example:6543/korvodb_train_web"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->engine, Engine::PostgreSQL);
    EXPECT_EQ(p->user, QStringLiteral("korvo"));
    EXPECT_EQ(p->password, QStringLiteral("p@ss"));
    EXPECT_EQ(p->host, QStringLiteral("db.example"));
    EXPECT_EQ(p->port, 6543);
    EXPECT_EQ(p->database, QStringLiteral("korvodb_train_web"));
    EXPECT_FALSE(p->displayText().contains(QStringLiteral("p@ss")));

    for (const char* bad : {"", "sqlite:", "postgresql://host", "mysql://x/y", "server-name"})
        EXPECT_FALSE(DbUrl::parse(QString::fromLatin1(bad))) << bad;
}

TEST(DbUrl, TakesTheTlsModeAndRefusesWhatItDoesNotKnow)
{
    auto p = DbUrl::parse(
        QStringLiteral("postgresql://korvo:pw@db.example/korvodb_train_web?sslmode=verify-full"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->database, QStringLiteral("korvodb_train_web"));
    EXPECT_EQ(p->sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(p->displayText(),
              QStringLiteral("postgresql://korvo@db.example:5432/korvodb_train_web?sslmode=verify-full"));
    EXPECT_TRUE(DbUrl::parse(QStringLiteral("postgresql://u@h/d"))->sslMode.isEmpty());

    // A misspelt or unknown setting must not be dropped without a word.
    for (const char* bad :
         {"postgresql://u@h/d?sslmode=required", "postgresql://u@h/d?sslmod=require",
          "postgresql://u@h/d?sslmode=require&sslmode=disable", "postgresql://u@h/d?host=evil"})
        EXPECT_FALSE(DbUrl::parse(QString::fromLatin1(bad))) << bad;
}
