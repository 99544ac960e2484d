/*
 * Names and builds the per-course table family. courseTable turns a kind and a course number into
 * a table name. create runs every FamilyDdl statement after withCourse puts in the number and the
 * dialect puts in its types, then adds the deletion trigger, the statistics index and the
 * full-text part. drop removes the full-text part and then each table.
 */
#include "db/CourseTables.h"

#include "db/Database.h"
#include "db/FullText.h"

namespace korvo::db {

QString courseTable(CourseTable kind, int courseId)
{
    // Indexed by the enum's value, so the ten prefixes must stay in CourseTable's declaration
    // order; Tx with course 7 gives "tx7".
    static const char* const prefixes[] = {"mulu",     "stid",    "tx",  "nandu", "Zhishi",
                                           "zhongyao", "SJKmulu", "SJK", "SJKST", "DEFAULT"};
    return QLatin1String(prefixes[static_cast<int>(kind)]) + QString::number(courseId);
}

namespace {

// Portable DDL of the family; {N} is the course number, the other tokens are the dialect's types.
const char* const FamilyDdl[] = {
    "CREATE TABLE mulu{N} (MULU_ID {ID}, MULU_NAME {TEXT}, ID_PARENT INTEGER NOT NULL DEFAULT 0, "
    "CHILD {BIT} NOT NULL DEFAULT {FALSE}, PWS {TEXT} DEFAULT '')",
    "CREATE INDEX mulu{N}_parent ON mulu{N} (ID_PARENT)",
    "CREATE TABLE stid{N} (ST_ID {ID}, MULU_ID INTEGER NOT NULL, TX INTEGER, NANDU INTEGER, ZHISHI INTEGER, "
    "ZHONGYAO INTEGER, FENZHI {FLOAT} DEFAULT 0, TIMEOVER INTEGER DEFAULT 0, ZJTIMES INTEGER DEFAULT 0, "
    "USED INTEGER DEFAULT 0, CORRECTTIMES INTEGER DEFAULT 0, FINISHTIMES INTEGER DEFAULT 0, "
    "HAVEMEDIA {BIT} NOT NULL DEFAULT {FALSE}, MediaFileName VARCHAR(500), MODIFYTIME {DATETIME}, "
    "TORFANSWER {BIT}, A {BIT}, B {BIT}, C {BIT}, D {BIT}, E {BIT}, F {BIT}, ANSWERCOUNT SMALLINT DEFAULT 0, "
    "ST_NR {BLOB}, ST_DA {BLOB}, NrText {TEXT}, NrWeb {BLOB}, DaWeb {BLOB}, NrPlain {TEXT}, DaPlain {TEXT})",
    "CREATE INDEX stid{N}_mulu ON stid{N} (MULU_ID)",
    "CREATE TABLE tx{N} (TX_ID {ID}, TX_NAME {TEXT}, TX_PUB_ORDER INTEGER DEFAULT 0, TX_SCRIPT {TEXT})",
    "CREATE TABLE nandu{N} (NANDU_ID {ID}, NANDU_NAME {TEXT}, NANDU_percent INTEGER DEFAULT 0)",
    "CREATE TABLE Zhishi{N} (Zhishi_ID {ID}, Zhishi_NAME {TEXT})",
    "CREATE TABLE zhongyao{N} (Zhongyao_ID {ID}, Zhongyao_NAME {TEXT})",
    "CREATE TABLE SJKmulu{N} (MULU_ID {ID}, MULU_NAME {TEXT}, ID_PARENT INTEGER NOT NULL DEFAULT 0, "
    "CHILD {BIT} NOT NULL DEFAULT {FALSE}, PWS {TEXT} DEFAULT '')",
    "CREATE INDEX SJKmulu{N}_parent ON SJKmulu{N} (ID_PARENT)",
    "CREATE TABLE SJK{N} (SJ_ID {ID}, SJKMULU_ID INTEGER, SJ_NAME {TEXT}, SJLEIBEI_ID INTEGER, "
    "FENZHI {FLOAT} DEFAULT 0, TiCount INTEGER DEFAULT 0, Zongtime INTEGER DEFAULT 0, "
    "Changed {BIT} NOT NULL DEFAULT {FALSE}, AutoOrHand {BIT} NOT NULL DEFAULT {TRUE}, "
    "StandOrNot {BIT} NOT NULL DEFAULT {FALSE}, Modifytime {DATETIME}, SJ_NR {BLOB}, SJ_DA {BLOB}, "
    "SJ_NRDA {BLOB})",
    "CREATE INDEX SJK{N}_mulu ON SJK{N} (SJKMULU_ID)",
    "CREATE TABLE SJKST{N} (SJKST_ID {ID}, Sj_id INTEGER, St_id INTEGER, mulu_id INTEGER, TX INTEGER, "
    "PubOrder INTEGER DEFAULT 0, Nandu INTEGER, Zhishi INTEGER, Zhongyao INTEGER, "
    "HAVEMEDIA {BIT} NOT NULL DEFAULT {FALSE}, Fenzhi {FLOAT} DEFAULT 0, Overtime INTEGER DEFAULT 0, "
    "MODIFYTIME {DATETIME}, ZJTIMES INTEGER DEFAULT 0)",
    "CREATE INDEX SJKST{N}_sj ON SJKST{N} (Sj_id)",
    "CREATE TABLE DEFAULT{N} (SX_INDEX INTEGER, ID_INDEX INTEGER, \"VALUE%\" INTEGER DEFAULT 0)",
};

} // namespace

void CourseTables::create(Database& db, int courseId)
{
    for (const char* ddl : FamilyDdl)
        db.execDdl(db.dialect().ddl(withCourse(ddl, courseId)));

    // Deleting question catalogues removes their questions and the exercise sets bound to them.
    if (db.engine() == Engine::SQLite) {
        // SQLite takes the trigger body inline, with old naming the deleted row.
        db.execDdl(withCourse("CREATE TRIGGER DELETE_GAMEMULU{N} AFTER DELETE ON mulu{N} BEGIN "
                              "DELETE FROM Game WHERE course_id={N} AND mulu_id=old.MULU_ID; "
                              "DELETE FROM stid{N} WHERE MULU_ID=old.MULU_ID; END",
                              courseId));
    } else {
        // This trigger calls a server function and passes the course number as a text argument, so
        // that function has to exist before a course is created.
        db.execDdl(withCourse("CREATE TRIGGER DELETE_GAMEMULU{N} AFTER DELETE ON mulu{N} FOR EACH ROW "
                              "EXECUTE FUNCTION korvo_delete_gamemulu('{N}')",
                              courseId));
    }

    createStatisticsIndex(db, courseId);
    FullText::create(db, courseId);
}

void CourseTables::createStatisticsIndex(Database& db, int courseId)
{
    // IF NOT EXISTS lets this run again on a course that already has the index.
    db.execDdl(withCourse(
        "CREATE INDEX IF NOT EXISTS stid{N}_stats ON stid{N} (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI)",
        courseId));
}

void CourseTables::drop(Database& db, int courseId)
{
    // The full-text part is removed before the tables are dropped.
    FullText::drop(db, courseId);
    for (CourseTable kind : AllCourseTables)
        db.execDdl(QStringLiteral("DROP TABLE IF EXISTS ") + courseTable(kind, courseId));
}

QString CourseTables::withCourse(const char* ddl, int courseId)
{
    // Every "{N}" is replaced, not just the first: "mulu{N}_parent ON mulu{N}" with 7 becomes
    // "mulu7_parent ON mulu7".
    return QString::fromLatin1(ddl).replace(QStringLiteral("{N}"), QString::number(courseId));
}

} // namespace korvo::db
