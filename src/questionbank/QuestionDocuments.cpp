/*
 * Reads one question's documents and media reference from the course's question table; the
 * constructor resolves the table name once. Each read returns nullopt when no row has the id.
 * mediaUrl builds the web address of a media file without using the database.
 */
#include "questionbank/QuestionDocuments.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::questionbank {

QuestionDocuments::QuestionDocuments(db::Database& db, int courseId)
    : m_db(db), m_table(db::courseTable(db::CourseTable::Stid, courseId))
{
}

std::optional<QuestionDocuments::Shown> QuestionDocuments::questionWithMedia(int stId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ST_NR, HAVEMEDIA, MediaFileName FROM ") + m_table +
                                QStringLiteral(" WHERE ST_ID = ?"),
                            {stId});
    if (!q.next())
        return std::nullopt;
    return Shown{q.value(0).toByteArray(), {q.value(1).toBool(), q.value(2).toString()}};
}

// The column name is pasted into the statement text, so only the fixed literals passed by
// question() and answer() reach it.
std::optional<QByteArray> QuestionDocuments::blob(const char* column, int stId)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE ST_ID = ?").arg(QLatin1String(column), m_table), {stId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

std::optional<QByteArray> QuestionDocuments::question(int stId)
{
    return blob("ST_NR", stId);
}

std::optional<QByteArray> QuestionDocuments::answer(int stId)
{
    return blob("ST_DA", stId);
}

std::optional<QuestionDocuments::Media> QuestionDocuments::media(int stId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT HAVEMEDIA, MediaFileName FROM ") + m_table +
                                QStringLiteral(" WHERE ST_ID = ?"),
                            {stId});
    if (!q.next())
        return std::nullopt;
    return Media{q.value(0).toBool(), q.value(1).toString()};
}

QUrl QuestionDocuments::mediaUrl(const QString& webServerIp, const QString& mediaFileName)
{
    // The file name is one path segment: a stored name cannot lead outside the media folder.
    QString name = mediaFileName;
    // Example: "clips/intro.mp4" becomes "clips_intro.mp4".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(webServerIp.trimmed());
    // DecodedMode makes QUrl percent-encode characters such as spaces or '%' in the name instead
    // of reading them as escapes.
    url.setPath(QStringLiteral("/ZELFTP/") + name, QUrl::DecodedMode);
    return url;
}

} // namespace korvo::questionbank
