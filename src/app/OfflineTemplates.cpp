/*
 * Keeps the offline store ready. ensureTemplates writes each empty SQLite table file into the
 * program folder where it is missing. prepareOfflineFolder copies those templates into the OFFLINE
 * subfolder wherever no copy exists yet. The templates must exist before the copy step for the
 * copies to succeed, and neither function reports a failure.
 */
#include "app/OfflineTemplates.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace korvo::app::OfflineTemplates {
namespace {

// The primary key makes each pair of kaoshi_id and saccount unique, so the table holds at most one
// row per such pair.
const char* const WatchDdl = "CREATE TABLE SJWatch (kaoshi_id INTEGER, saccount INTEGER, SName TEXT, SJ_Name TEXT, "
                             "SJ_FENZHI REAL, BeginTime TEXT, EndTime TEXT, PRIMARY KEY (kaoshi_id, saccount))";
const char* const AnswerDdl =
    "CREATE TABLE STUDENT_SJ_ST (kaoshi_id INTEGER, SACCOUNT INTEGER, STUDENT_SJ_ST_ID INTEGER PRIMARY KEY, "
    "KaoshiSTList_ID INTEGER, TX INTEGER, TX_NAME TEXT, FENZHI REAL, HAVEMEDIA INTEGER, MediaFileName TEXT, "
    "ST_NR BLOB, ST_DA BLOB, TORFANSWER INTEGER, ANSWERCOUNT INTEGER, A INTEGER, B INTEGER, C INTEGER, D INTEGER, "
    "E INTEGER, F INTEGER, FINISH_TORF INTEGER, FINISH_A INTEGER, FINISH_B INTEGER, FINISH_C INTEGER, "
    "FINISH_D INTEGER, FINISH_E INTEGER, FINISH_F INTEGER, KAOSHEN_DAAN BLOB, IsCorrect INTEGER)";

void writeTemplate(const QString& path, const char* ddl)
{
    if (QFile::exists(path))
        return;
    // A fresh connection name on each call, so this never collides with or replaces another named
    // Qt connection.
    const QString name = QStringLiteral("offline-template-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QString::fromLatin1(ddl));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The store's file names are matched without regard to case, as on the file systems it came from.
bool existsIgnoringCase(const QDir& dir, const QString& fileName)
{
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void ensureTemplates(const QString& programDir)
{
    QDir().mkpath(programDir);
    writeTemplate(QDir(programDir).filePath(WatchFile), WatchDdl);
    writeTemplate(QDir(programDir).filePath(AnswerFile), AnswerDdl);
}

void prepareOfflineFolder(const QString& programDir)
{
    const QDir program(programDir);
    program.mkpath(FolderName);
    const QDir offline(program.filePath(FolderName));
    // The check ignores case, so an existing sjwatch.db counts as the copy and is not overwritten.
    for (const QString& file : {WatchFile, AnswerFile}) {
        if (existsIgnoringCase(offline, file))
            continue;
        QFile::copy(program.filePath(file), offline.filePath(file));
        // QFile::copy keeps the source's permissions; this sets owner read and write on the copy.
        QFile::setPermissions(offline.filePath(file), QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace korvo::app::OfflineTemplates
