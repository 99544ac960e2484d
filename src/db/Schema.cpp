#include "db/Schema.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/FullText.h"
#include "db/Transaction.h"

#include <functional>
#include <vector>

namespace korvo::db::Schema {
namespace {

const char* const GlobalDdl[] = {
    "CREATE TABLE COURSE (COURSE_ID {ID}, COURSE_NAME {TEXT}, CourseOrder INTEGER DEFAULT 0)",
    "CREATE TABLE STUDENTLIST (SAccount INTEGER NOT NULL UNIQUE, ACCOUNTNAME VARCHAR(50), SName {TEXT}, "
    "SPws {TEXT}, SDep SMALLINT DEFAULT 1, JiaoKao {BIT} NOT NULL DEFAULT {FALSE}, "
    "Yuejuan {BIT} NOT NULL DEFAULT {FALSE}, ChengjiCaxun {BIT} NOT NULL DEFAULT {FALSE}, "
    "Zhurengong {BIT} NOT NULL DEFAULT {FALSE}, Zhuangong {BIT} NOT NULL DEFAULT {FALSE}, "
    "Zonggong {BIT} NOT NULL DEFAULT {FALSE}, ZhurengongSA BIGINT, CurPosition VARCHAR(50), "
    "DianyaDengji VARCHAR(50), DepManageID SMALLINT, REMARK INTEGER NOT NULL DEFAULT 0, "
    "gamecount INTEGER DEFAULT 0)",
    "CREATE INDEX STUDENTLIST_name ON STUDENTLIST (ACCOUNTNAME)",
    "CREATE TABLE STUDENT_DEP (mulu_id {ID}, mulu_name {TEXT}, ID_Parent INTEGER NOT NULL DEFAULT 0, "
    "child {BIT} NOT NULL DEFAULT {FALSE}, pws {TEXT} DEFAULT '')",
    "CREATE TABLE TKUSERRIGHT (UserID INTEGER NOT NULL, CourseID SMALLINT NOT NULL, "
    "Update_ST {BIT} NOT NULL DEFAULT {FALSE}, Update_ST_Mulu {BIT} NOT NULL DEFAULT {FALSE}, "
    "Update_SJ {BIT} NOT NULL DEFAULT {FALSE}, Update_SJ_Mulu {BIT} NOT NULL DEFAULT {FALSE}, "
    "PRIMARY KEY (UserID, CourseID))",
    "CREATE TABLE TkRight (id {ID}, saccount INTEGER, course_id INTEGER, mulu_id INTEGER, Privilegeid INTEGER)",
    "CREATE INDEX TkRight_user ON TkRight (saccount, course_id, mulu_id)",
    "CREATE TABLE JkRight (id {ID}, saccount INTEGER, course_id INTEGER, mulu_id INTEGER, Privilegeid INTEGER)",
    "CREATE INDEX JkRight_user ON JkRight (saccount, course_id, mulu_id)",
    "CREATE TABLE Game (Game_id INTEGER, mulu_id INTEGER, course_id INTEGER)",
    "CREATE INDEX Game_mulu ON Game (course_id, mulu_id)",
    "CREATE TABLE GameDetails (Game_id INTEGER, st_id INTEGER, Tx INTEGER, Reserved INTEGER DEFAULT 0, "
    "FENZHI {FLOAT}, Timeover INTEGER)",
    "CREATE INDEX GameDetails_game ON GameDetails (Game_id, st_id)",
    "CREATE TABLE Sjshortcut (COURSE_ID SMALLINT NOT NULL, SJ_ID INTEGER NOT NULL, SJ_NAME VARCHAR(50), "
    "SJTIME SMALLINT, FENZHI NUMERIC(4,1), PRIMARY KEY (COURSE_ID, SJ_ID))",
    "CREATE TABLE LXSJShortCut_Lei (SJSHORTCUTLEI_ID {ID}, LEINAME {TEXT})",
    "CREATE TABLE LXSjshortcut (Course_ID SMALLINT, sj_ID INTEGER, Sj_name VARCHAR(50), Sjtime SMALLINT, "
    "Fenzhi NUMERIC(4,1), LEIID INTEGER)",
    "CREATE TABLE zidongzujuan (courseid SMALLINT NOT NULL, tx SMALLINT NOT NULL, tf SMALLINT NOT NULL, "
    "ts SMALLINT NOT NULL)",
    "CREATE TABLE ZJFADB (FA_ID {ID}, COURSE_ID INTEGER, SJK_ID INTEGER, famc {TEXT}, cjdx {TEXT}, "
    "SJSHORTCUTLEI_ID INTEGER, DBID INTEGER, sjfwmc {TEXT}, znumber INTEGER DEFAULT 0, "
    "usezqz {BIT} NOT NULL DEFAULT {FALSE}, txcount INTEGER DEFAULT 0, ndcount INTEGER DEFAULT 0, "
    "Nlcccount INTEGER DEFAULT 0, Yqdcount INTEGER DEFAULT 0)",
    "CREATE TABLE zjfazsd (ZJFA_ID INTEGER, mulu_id INTEGER, MULU_name {TEXT}, child {BIT} DEFAULT {FALSE}, "
    "id_parent INTEGER)",
    "CREATE TABLE zjfazqz (ZJFA_ID INTEGER, z_id INTEGER, z_qz INTEGER)",
    "CREATE TABLE zjsx_tx (ZJFA_ID INTEGER, sx_index INTEGER, sx_name {TEXT}, sx_1 INTEGER)",
    "CREATE TABLE zjsx_nd (ZJFA_ID INTEGER, sx_index INTEGER, sx_name {TEXT}, sx_1 INTEGER)",
    "CREATE TABLE zjsx_nlcc (ZJFA_ID INTEGER, sx_index INTEGER, sx_name {TEXT}, sx_1 INTEGER)",
    "CREATE TABLE zjsx_yqd (ZJFA_ID INTEGER, sx_index INTEGER, sx_name {TEXT}, sx_1 INTEGER)",
    "CREATE TABLE KAOSHILIST (Kaoshi_ID {ID}, BeginTime {DATETIME}, EndTime {DATETIME}, "
    "YuejuanTime {DATETIME}, COURSE_ID SMALLINT, SJ_ID INTEGER, STATE SMALLINT DEFAULT 0, TeacherIP CHAR(15), "
    "SJ_Name VARCHAR(100), SJ_FENZHI NUMERIC(6,1), YuejuanSAccount BIGINT)",
    "CREATE TABLE KAOSHISTLIST (KaoshiSTList_ID {BIGID}, Kaoshi_ID INTEGER, COURSE_ID SMALLINT, "
    "SJ_ID INTEGER, ST_ID INTEGER, ST_NR {BLOB}, ST_DA {BLOB}, TX SMALLINT, FENZHI NUMERIC(6,1), "
    "HAVEMEDIA {BIT} DEFAULT {FALSE}, MediaFileName VARCHAR(500), TORFANSWER {BIT}, ANSWERCOUNT SMALLINT, "
    "A {BIT}, B {BIT}, C {BIT}, D {BIT}, E {BIT}, F {BIT})",
    "CREATE INDEX KAOSHISTLIST_exam ON KAOSHISTLIST (Kaoshi_ID)",
    "CREATE TABLE KaoshiStudentSJWatch (Kaoshi_ID INTEGER, SAccount INTEGER, SName {TEXT}, "
    "StudentIP VARCHAR(15), OnlineKaoshiCount INTEGER DEFAULT 0, COURSE_ID SMALLINT, SJ_ID INTEGER, "
    "SJ_Name VARCHAR(100), SJ_FENZHI NUMERIC(6,1), SJ_DEFEN {FLOAT}, STATE SMALLINT DEFAULT 0, "
    "YuejuanSAccount BIGINT)",
    "CREATE INDEX KaoshiStudentSJWatch_exam ON KaoshiStudentSJWatch (Kaoshi_ID, SAccount)",
    "CREATE TABLE STUDENT_SJ_ST (STUDENT_SJ_ST_ID {BIGID}, Kaoshi_ID INTEGER, SACCOUNT INTEGER, "
    "KaoshiSTList_ID BIGINT, DEFEN NUMERIC(4,1), FINISH_TORF {BIT}, FINISH_A {BIT}, FINISH_B {BIT}, "
    "FINISH_C {BIT}, FINISH_D {BIT}, FINISH_E {BIT}, FINISH_F {BIT}, KAOSHEN_DAAN {BLOB}, "
    "YUEJUAN_PIZHU {BLOB}, IsCorrect {BIT})",
    "CREATE INDEX STUDENT_SJ_ST_exam ON STUDENT_SJ_ST (Kaoshi_ID, SACCOUNT)",
    "CREATE TABLE TempMulu1 (mulu_id INTEGER, mulu_name {TEXT}, child {BIT}, id_parent INTEGER, pws {TEXT})",
    "CREATE TABLE temp_stid (ST_ID INTEGER, MULU_ID INTEGER, TX INTEGER, NANDU INTEGER, ZHISHI INTEGER, "
    "ZHONGYAO INTEGER, FENZHI {FLOAT}, TIMEOVER INTEGER, ZJTIMES INTEGER, USED INTEGER, CORRECTTIMES INTEGER, "
    "FINISHTIMES INTEGER, HAVEMEDIA {BIT}, MediaFileName VARCHAR(500), MODIFYTIME {DATETIME}, "
    "TORFANSWER {BIT}, A {BIT}, B {BIT}, C {BIT}, D {BIT}, E {BIT}, F {BIT}, ANSWERCOUNT SMALLINT, "
    "ST_NR {BLOB}, ST_DA {BLOB}, NrText {TEXT}, NrWeb {BLOB}, DaWeb {BLOB}, NrPlain {TEXT}, DaPlain {TEXT})",
};

// Server code the per-course triggers call (PostgreSQL only; SQLite triggers carry their own body).
const char* const PgTriggerFunction =
    "CREATE OR REPLACE FUNCTION korvo_delete_gamemulu() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN "
    "DELETE FROM Game WHERE course_id = TG_ARGV[0]::int AND mulu_id = OLD.mulu_id; "
    "EXECUTE format('DELETE FROM stid%s WHERE mulu_id = $1', TG_ARGV[0]::int) USING OLD.mulu_id; "
    "RETURN OLD; "
    "END $$";

void migrationInitial(Database& db)
{
    for (const char* ddl : GlobalDdl)
        db.execDdl(db.dialect().ddl(QString::fromLatin1(ddl)));
    if (db.engine() == Engine::PostgreSQL)
        db.execDdl(QString::fromLatin1(PgTriggerFunction));
}

// Full-text indexes of the question texts for the courses made before there were any; new courses get
// them from CourseTables::create.
void migrationFullText(Database& db)
{
    FullText::ensureTrigramExtension(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT COURSE_ID FROM COURSE ORDER BY COURSE_ID"));
    QList<int> courses;
    while (q.next())
        courses << q.value(0).toInt();
    for (int id : courses) {
        if (db.tableExists(courseTable(CourseTable::Stid, id)))
            FullText::create(db, id);
    }
}

// The index that lets subtree statistics read parameters and scores without touching the documents.
void migrationStatisticsIndex(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COURSE_ID FROM COURSE ORDER BY COURSE_ID"));
    QList<int> courses;
    while (q.next())
        courses << q.value(0).toInt();
    for (int id : courses) {
        if (db.tableExists(courseTable(CourseTable::Stid, id)))
            CourseTables::createStatisticsIndex(db, id);
    }
}

// Login names become unique (an empty name means none; such users log in by account number). Where
// several users share a name, none of them could log in by it unless all but one were hidden, so it
// stays with the one user who can (the lowest active account, else the lowest account) and the others
// get the name with "#" and their account number appended, shortened to fit, so that nobody loses
// information and the administrator can tell what happened. Account numbers still log them in.
void migrationUniqueLoginNames(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT s.SAccount, s.ACCOUNTNAME FROM STUDENTLIST s WHERE s.ACCOUNTNAME <> '' AND EXISTS "
        "(SELECT 1 FROM STUDENTLIST o WHERE o.ACCOUNTNAME = s.ACCOUNTNAME AND o.SAccount <> s.SAccount) "
        "ORDER BY s.ACCOUNTNAME, CASE WHEN s.REMARK = 0 THEN 0 ELSE 1 END, s.SAccount"));
    QList<std::pair<int, QString>> renames;
    QString previous;
    bool first = true;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (first || name != previous)
            previous = name; // this one keeps it
        else
            renames.append({q.value(0).toInt(), name});
        first = false;
    }
    q.finish();
    for (const auto& [account, name] : renames) {
        const QString suffix = QStringLiteral("#%1").arg(account);
        QString renamed = name.left(LoginNameMaxLength - suffix.size()) + suffix;
        // Taken already (by a name that happens to look like this): number it until it is free.
        for (int n = 2;
             db.scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE ACCOUNTNAME = ?"), {renamed})
                 .toInt() > 0;
             ++n) {
            const QString more = QStringLiteral("#%1-%2").arg(account).arg(n);
            renamed = name.left(LoginNameMaxLength - more.size()) + more;
        }
        db.exec(QStringLiteral("UPDATE STUDENTLIST SET ACCOUNTNAME = ? WHERE SAccount = ?"),
                {renamed, account});
    }
    db.execDdl(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS STUDENTLIST_login ON STUDENTLIST (ACCOUNTNAME) "
                       "WHERE ACCOUNTNAME <> ''"));
}

bool columnExists(Database& db, const QString& table, const QString& column)
{
    const QString sql =
        db.engine() == Engine::SQLite
            ? QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE lower(name) = lower(?)")
            : QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                             "current_schema() AND table_name = lower(?) AND column_name = lower(?)");
    return db.scalar(sql, {table, column}).toInt() > 0;
}

// What exams need beyond the original tables: each candidate's own end time (fixed by the server when
// his attempt opens, and checked by the statement that stores an answer), the server time of his last
// heartbeat (which tells a second workstation that the first one is still alive), and one watch row per
// candidate and one answer row per candidate and question, kept so by the database.
void migrationExamAttempts(Database& db)
{
    for (const char* column : {"AttemptEnd", "HeartbeatTime"}) {
        if (!columnExists(db, QStringLiteral("KaoshiStudentSJWatch"), QString::fromLatin1(column)))
            db.execDdl(
                db.dialect().ddl(QStringLiteral("ALTER TABLE KaoshiStudentSJWatch ADD COLUMN %1 {DATETIME}")
                                     .arg(QString::fromLatin1(column))));
    }
    db.execDdl(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS KaoshiStudentSJWatch_candidate "
                              "ON KaoshiStudentSJWatch (Kaoshi_ID, SAccount)"));
    db.execDdl(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS STUDENT_SJ_ST_answer "
                              "ON STUDENT_SJ_ST (Kaoshi_ID, SACCOUNT, KaoshiSTList_ID)"));
}

// Answer rows are written again and again: by every save of the candidate, by the grader and by the
// completion pass. The unique indexes of the exam tables serve every lookup the plain ones on
// (Kaoshi_ID, SAccount) did, and each index more is one more write for each of those updates; room left
// on the answer table's pages lets an updated row stay on its page without any new index entry.
void migrationCheaperAnswerUpdates(Database& db)
{
    db.execDdl(QStringLiteral("DROP INDEX IF EXISTS KaoshiStudentSJWatch_exam"));
    db.execDdl(QStringLiteral("DROP INDEX IF EXISTS STUDENT_SJ_ST_exam"));
    const QString reserve = db.dialect().reservePageSpace(QStringLiteral("STUDENT_SJ_ST"), 30);
    if (!reserve.isEmpty())
        db.execDdl(reserve);
}

// Step n of the list brings the schema from version n to n + 1.
const std::vector<std::function<void(Database&)>>& migrations()
{
    static const std::vector<std::function<void(Database&)>> steps = {
        migrationInitial,          migrationFullText,     migrationStatisticsIndex,
        migrationUniqueLoginNames, migrationExamAttempts, migrationCheaperAnswerUpdates};
    static_assert(CurrentVersion == 6, "add the step to the list");
    return steps;
}

void setVersion(Database& db, int version)
{
    db.exec(QStringLiteral("DELETE FROM schema_version"));
    db.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version});
}

} // namespace

int version(Database& db)
{
    if (!db.tableExists(QStringLiteral("schema_version")))
        return 0;
    return db.scalar(QStringLiteral("SELECT max(version) FROM schema_version")).toInt();
}

State state(Database& db)
{
    const int v = version(db);
    if (v == 0)
        return db.tableExists(QStringLiteral("COURSE")) || db.tableExists(QStringLiteral("STUDENTLIST"))
                   ? State::Foreign
                   : State::Empty;
    if (v == CurrentVersion)
        return State::Current;
    return v < CurrentVersion ? State::Outdated : State::Newer;
}

void create(Database& db)
{
    Transaction tx(db);
    createInTransaction(db);
    tx.commit();
}

void createInTransaction(Database& db)
{
    db.execDdl(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
    for (const auto& step : migrations())
        step(db);
    setVersion(db, CurrentVersion);
}

int migrate(Database& db)
{
    int v = version(db);
    if (v == 0)
        throw DbError(QStringLiteral("the database has no schema to migrate"));
    if (v > CurrentVersion)
        throw DbError(QStringLiteral("the schema version %1 is newer than this program").arg(v));
    int steps = 0;
    for (; v < CurrentVersion; ++v, ++steps) {
        Transaction tx(db);
        migrations()[v](db);
        setVersion(db, v + 1);
        tx.commit();
    }
    return steps;
}

QString refusalMessage(State s)
{
    switch (s) {
    case State::Current:
        return {};
    case State::Empty:
    case State::Foreign:
        return QStringLiteral("数据库中没有本系统的数据表，请先用 korvoctl init 建立数据库。");
    case State::Outdated:
        return QStringLiteral("数据库版本较旧，请先用 korvoctl migrate 升级数据库。");
    case State::Newer:
        return QStringLiteral("数据库版本比本程序新，请使用新版本的程序。");
    }
    return {};
}

} // namespace korvo::db::Schema
