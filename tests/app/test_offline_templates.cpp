/*
 * Checks that ensureTemplates and prepareOfflineFolder together create an OFFLINE folder under the
 * program directory holding SJWatch.db and STUDENT_SJ_ST.db, copied from templates in the program
 * directory. A copy that is already there, in whatever letter case, is kept, and a missing
 * template is skipped without error.
 */
#include "app/OfflineTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::app;

TEST(OfflineTemplates, FirstRunCopiesTemplatesAndLaterRunsKeepTheCopies)
{
    QTemporaryDir dir;
    // The program directory is a data/ subfolder that does not exist yet.
    const QString program = dir.path() + QStringLiteral("/data/");
    OfflineTemplates::ensureTemplates(program);
    OfflineTemplates::prepareOfflineFolder(program);
    const QDir offline(program + QStringLiteral("OFFLINE"));
    ASSERT_TRUE(offline.exists());
    EXPECT_TRUE(offline.exists(QStringLiteral("SJWatch.db")));
    EXPECT_TRUE(offline.exists(QStringLiteral("STUDENT_SJ_ST.db")));

    // A copy that holds data is not replaced on the next start, even when the template changed.
    {
        QFile f(offline.filePath(QStringLiteral("SJWatch.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("downloaded exams");
    }
    // Removing the template makes ensureTemplates write it again, standing for a changed template.
    QFile::remove(program + QStringLiteral("SJWatch.db"));
    OfflineTemplates::ensureTemplates(program);
    OfflineTemplates::prepareOfflineFolder(program);
    QFile f(offline.filePath(QStringLiteral("SJWatch.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("downloaded exams"));
}

TEST(OfflineTemplates, ExistingCopyIsFoundWhateverItsCase)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/");
    QDir(program).mkpath(QStringLiteral("OFFLINE"));
    // An upper-case .DB name counts as the existing copy, so no lower-case .db copy is added next
    // to it.
    QFile upper(program + QStringLiteral("OFFLINE/STUDENT_SJ_ST.DB"));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    OfflineTemplates::ensureTemplates(program);
    OfflineTemplates::prepareOfflineFolder(program);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("OFFLINE/STUDENT_SJ_ST.db")));
}

TEST(OfflineTemplates, MissingTemplateIsSkippedSilently)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/");
    // Without ensureTemplates no template exists: the folder is still made, and nothing is copied.
    OfflineTemplates::prepareOfflineFolder(program);
    EXPECT_TRUE(QDir(program + QStringLiteral("OFFLINE")).exists());
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("OFFLINE/SJWatch.db")));
}
