#pragma once

#include "ExamFixture.h"
#include "TestDatabase.h"

#include <memory>

namespace korvo::test {

// A database test on the exams' course, with the grader who sets exams up (account 900); each test
// adds its paper and its candidates.
class ExamDbTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        initSchema();
        fixture = std::make_unique<ExamFixture>(db());
        fixture->addUser(900, QStringLiteral("阅卷老师"), true);
    }

    std::unique_ptr<ExamFixture> fixture;
};

} // namespace korvo::test
