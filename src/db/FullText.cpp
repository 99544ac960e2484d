#include "db/FullText.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::db::FullText {
namespace {

// The schema our own installation of pg_trgm goes to. A schema of its own keeps the extension's many
// functions out of the tables' schema and lets it outlive a dropped and remade public schema.
const QString ExtensionSchema = QStringLiteral("korvo_ext");

// The texts' copy, its trigram index and the triggers that keep both in step with stid<N>. Only a change
// of the texts touches them; moving a question or changing its parameters does not.
const char* const SqliteDdl[] = {
    "CREATE TABLE stid{N}_text (ST_ID INTEGER PRIMARY KEY, NrPlain TEXT, DaPlain TEXT)",
    "CREATE VIRTUAL TABLE stid{N}_fts USING fts5(NrPlain, DaPlain, content='stid{N}_text', "
    "content_rowid='ST_ID', tokenize='trigram')",
    "CREATE TRIGGER stid{N}_text_ai AFTER INSERT ON stid{N} BEGIN "
    "INSERT INTO stid{N}_text (ST_ID, NrPlain, DaPlain) VALUES (new.ST_ID, new.NrPlain, new.DaPlain); "
    "INSERT INTO stid{N}_fts (rowid, NrPlain, DaPlain) VALUES (new.ST_ID, new.NrPlain, new.DaPlain); END",
    "CREATE TRIGGER stid{N}_text_ad AFTER DELETE ON stid{N} BEGIN "
    "INSERT INTO stid{N}_fts (stid{N}_fts, rowid, NrPlain, DaPlain) "
    "SELECT 'delete', ST_ID, NrPlain, DaPlain FROM stid{N}_text WHERE ST_ID = old.ST_ID; "
    "DELETE FROM stid{N}_text WHERE ST_ID = old.ST_ID; END",
    "CREATE TRIGGER stid{N}_text_au AFTER UPDATE OF ST_ID, NrPlain, DaPlain ON stid{N} BEGIN "
    "INSERT INTO stid{N}_fts (stid{N}_fts, rowid, NrPlain, DaPlain) "
    "SELECT 'delete', ST_ID, NrPlain, DaPlain FROM stid{N}_text WHERE ST_ID = old.ST_ID; "
    "DELETE FROM stid{N}_text WHERE ST_ID = old.ST_ID; "
    "INSERT INTO stid{N}_text (ST_ID, NrPlain, DaPlain) VALUES (new.ST_ID, new.NrPlain, new.DaPlain); "
    "INSERT INTO stid{N}_fts (rowid, NrPlain, DaPlain) VALUES (new.ST_ID, new.NrPlain, new.DaPlain); END",
    // Rows that were there before the index: copy them and index the copy.
    "INSERT INTO stid{N}_text (ST_ID, NrPlain, DaPlain) SELECT ST_ID, NrPlain, DaPlain FROM stid{N}",
    "INSERT INTO stid{N}_fts (stid{N}_fts) VALUES ('rebuild')",
};

QString pgIndexName(int courseId, Column column)
{
    return courseTable(CourseTable::Stid, courseId) + QLatin1Char('_') + columnName(column).toLower() +
           QStringLiteral("_trgm");
}

} // namespace

QString columnName(Column column)
{
    return column == Column::Question ? QStringLiteral("NrPlain") : QStringLiteral("DaPlain");
}

QString textTable(int courseId)
{
    return courseTable(CourseTable::Stid, courseId) + QStringLiteral("_text");
}

QString indexTable(int courseId)
{
    return courseTable(CourseTable::Stid, courseId) + QStringLiteral("_fts");
}

QString ensureTrigramExtension(Database& db)
{
    if (db.engine() != Engine::PostgreSQL)
        return {};
    const QString find =
        QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_extension e "
                       "JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'");
    const QVariant installed = db.scalar(find);
    if (installed.isValid())
        return installed.toString();
    try {
        db.execDdl(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + ExtensionSchema);
        db.execDdl(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA ") + ExtensionSchema);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("试题全文检索需要 PostgreSQL 的 pg_trgm 扩展，当前登录无权建立它。"
                                     "请数据库管理员在本数据库中执行：CREATE SCHEMA IF NOT EXISTS %1; "
                                     "CREATE EXTENSION pg_trgm SCHEMA %1;")
                          .arg(ExtensionSchema),
                      e.sqlError());
    }
    return db.scalar(find).toString();
}

void create(Database& db, int courseId)
{
    if (db.engine() == Engine::SQLite) {
        for (const char* ddl : SqliteDdl)
            db.execDdl(CourseTables::withCourse(ddl, courseId));
        return;
    }
    const QString schema = ensureTrigramExtension(db);
    const QString table = courseTable(CourseTable::Stid, courseId);
    for (Column column : {Column::Question, Column::Answer})
        db.execDdl(QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 %4.gin_trgm_ops)")
                       .arg(pgIndexName(courseId, column), table, columnName(column), schema));
}

void drop(Database& db, int courseId)
{
    if (db.engine() == Engine::SQLite) {
        for (const char* trigger : {"stid{N}_text_ai", "stid{N}_text_ad", "stid{N}_text_au"})
            db.execDdl(QStringLiteral("DROP TRIGGER IF EXISTS ") +
                       CourseTables::withCourse(trigger, courseId));
        db.execDdl(QStringLiteral("DROP TABLE IF EXISTS ") + indexTable(courseId));
        db.execDdl(QStringLiteral("DROP TABLE IF EXISTS ") + textTable(courseId));
        return;
    }
    for (Column column : {Column::Question, Column::Answer})
        db.execDdl(QStringLiteral("DROP INDEX IF EXISTS ") + pgIndexName(courseId, column));
}

bool exists(Database& db, int courseId)
{
    if (db.engine() == Engine::SQLite)
        return db.tableExists(indexTable(courseId));
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                    "AND indexname = ?"),
                     {pgIndexName(courseId, Column::Question)})
               .toInt() > 0;
}

} // namespace korvo::db::FullText
