/*
 * Carries out the course window's changes. Each public change first reloads the actor and refuses
 * unless he is a super user, then hands the work to CourseStore or the full-text code and turns a
 * DbError into a Failed outcome with its own text. The rebuild branches on the engine: SQLite
 * refills its text copy inside a transaction, while PostgreSQL reindexes its trigram indexes
 * outside one.
 */
#include "admin/CourseAdmin.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/FullText.h"
#include "db/Transaction.h"

#include <QStringList>

namespace korvo::admin {

// Loaded anew on every call, so a super-user right taken away since the window opened refuses the
// next change. An account with no active row also gives false.
bool CourseAdmin::actorIsSuperUser()
{
    const auto actor = AdminActor::load(m_db, m_actorAccount);
    return actor && actor->superUser;
}

QVector<db::CourseRow> CourseAdmin::courses()
{
    return db::CourseStore(m_db).courses();
}

AdminOutcome CourseAdmin::add(const QString& name)
{
    try {
        if (!actorIsSuperUser())
            return AdminOutcome::refused(Texts::SuperUsersOnly);
        // Creating the tables and indexing nothing yet takes a moment on a busy server.
        const db::CommandTimeout longer(m_db, db::Database::LongWorkTimeoutSeconds);
        return AdminOutcome::done(db::CourseStore(m_db).addCourse(name));
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::AddCourseFailed);
    }
}

AdminOutcome CourseAdmin::rename(int courseId, const QString& name)
{
    try {
        if (!actorIsSuperUser())
            return AdminOutcome::refused(Texts::SuperUsersOnly);
        // A false return from rename is reported as the course not being found, which is a Refused
        // outcome rather than a Failed one.
        if (!db::CourseStore(m_db).rename(courseId, name))
            return AdminOutcome::refused(Texts::RenameCourseNotFound);
        return AdminOutcome::done(courseId);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::RenameCourseFailed);
    }
}

AdminOutcome CourseAdmin::remove(int courseId)
{
    try {
        if (!actorIsSuperUser())
            return AdminOutcome::refused(Texts::SuperUsersOnly);
        if (!db::CourseStore(m_db).removeCourse(courseId))
            return AdminOutcome::refused(Texts::DeleteCourseNotFound);
        return AdminOutcome::done(courseId);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::DeleteCourseFailed);
    }
}

void CourseAdmin::rebuildFullTextIndex(db::Database& db, int courseId)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, courseId);
    if (db.engine() == db::Engine::SQLite) {
        db::Transaction tx(db);
        if (!db::FullText::exists(db, courseId)) {
            db::FullText::create(db, courseId);
        } else {
            const QString text = db::FullText::textTable(courseId);
            const QString index = db::FullText::indexTable(courseId);
            // The copied texts are cleared before the refill so that no question appears twice.
            // The 'rebuild' insert, a standard FTS5 command, then rebuilds the index from its
            // contents.
            db.execDdl(QStringLiteral("DELETE FROM ") + text);
            db.execDdl(QStringLiteral(
                           "INSERT INTO %1 (ST_ID, NrPlain, DaPlain) SELECT ST_ID, NrPlain, DaPlain FROM %2")
                           .arg(text, stid));
            db.execDdl(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(index));
        }
        tx.commit();
        return;
    }
    // The trigram indexes FullText made: the question table's name and the column's, and "_trgm".
    QStringList indexes;
    for (db::FullText::Column column : {db::FullText::Column::Question, db::FullText::Column::Answer}) {
        const QString name =
            stid + QLatin1Char('_') + db::FullText::columnName(column).toLower() + QStringLiteral("_trgm");
        // The name is compared lowercased, because PostgreSQL folds unquoted identifiers to lower
        // case when they are created.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                     "AND indexname = ?"),
                      {name.toLower()})
                .toInt() > 0)
            indexes << name;
    }
    // Neither index exists, so they are created inside a transaction instead of being reindexed.
    if (indexes.isEmpty()) {
        db::Transaction tx(db);
        db::FullText::create(db, courseId);
        tx.commit();
        return;
    }
    // CONCURRENTLY lets clients go on saving questions meanwhile; it cannot run inside a transaction.
    for (const QString& index : indexes)
        db.execDdl(QStringLiteral("REINDEX INDEX CONCURRENTLY ") + index);
}

AdminOutcome CourseAdmin::rebuildFullText(int courseId)
{
    try {
        if (!actorIsSuperUser())
            return AdminOutcome::refused(Texts::SuperUsersOnly);
        // A course without its question table is reported as failed before the timeout is changed.
        if (!m_db.tableExists(db::courseTable(db::CourseTable::Stid, courseId)))
            return AdminOutcome::failed(Texts::FullTextFailed);
        // A timeout of 0 is set for the rebuild, which can run long on a large course. The guard
        // lives until the function returns.
        const db::CommandTimeout noLimit(m_db, 0);
        rebuildFullTextIndex(m_db, courseId);
        return AdminOutcome::done(courseId);
    } catch (const db::DbError&) {
        return AdminOutcome::failed(Texts::FullTextFailed);
    }
}

} // namespace korvo::admin
