/*
 * Keeps downloaded exams in two SQLite files: the listing (SJWatch) and the answer rows
 * (STUDENT_SJ_ST). openFile finds each file regardless of case, restricts it to its owner, and
 * checks it with quick_check and for its table. Every public read or write runs through guarded,
 * which turns a missing connection or a DbError into false or nullopt and leaves the message for
 * error(). Each write uses its own db::Transaction. replace and remove touch the two files one
 * after the other, so they are not atomic across both files.
 */
#include "exams/OfflineStore.h"
#include "exams/ExamRows.h"

#include "app/OfflineTemplates.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace korvo::exams {

namespace {

// The column order is fixed because questions() reads these by index 0 to 15, with FINISH_A to
// FINISH_F at 9 to 14. The last column only tells whether an answer document exists, without
// reading the blob.
const char* const AnswerColumns =
    "STUDENT_SJ_ST_ID, KaoshiSTList_ID, TX, TX_NAME, ANSWERCOUNT, FENZHI, HAVEMEDIA, "
    "MediaFileName, FINISH_TORF, FINISH_A, FINISH_B, FINISH_C, FINISH_D, FINISH_E, "
    "FINISH_F, CASE WHEN KAOSHEN_DAAN IS NULL THEN 0 ELSE 1 END";

QVariant nullableBool(const std::optional<bool>& v)
{
    // An empty optional becomes a null typed as bool, so the column is written NULL rather than
    // false.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<bool>());
}

QVariant nullableBlob(const QByteArray& bytes)
{
    // An empty byte array is stored as NULL, so "no document" is NULL in both ST_NR and
    // KAOSHEN_DAAN.
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// The entry of dir named fileName without regard to case (the store's files came from such file systems).
QString entryIgnoringCase(const QDir& dir, const QString& fileName)
{
    // The first matching entry wins. An empty result means no such file, which openFile reports as
    // missing.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

OfflineStore::OfflineStore(QString folder) : m_folder(std::move(folder)) {}

OfflineStore::~OfflineStore() = default;

QString OfflineStore::folderOf(const QString& programDir)
{
    return QDir(programDir).filePath(app::OfflineTemplates::FolderName);
}

std::unique_ptr<db::Database> OfflineStore::openFile(const QString& fileName, const QString& table)
{
    const QString path = entryIgnoringCase(QDir(m_folder), fileName);
    if (path.isEmpty()) {
        // The message names the expected path, built from the folder and the name as given.
        m_error = MissingText.arg(QDir(m_folder).filePath(fileName));
        return nullptr;
    }
    // The candidate's answers are his own; SQLite gives its -wal and -shm files the same permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    try {
        // Each opening gets a fresh UUID-based name, so the two files and any reopening never
        // share a connection name.
        auto db = std::make_unique<db::Database>(*db::DbUrl::parse(QStringLiteral("sqlite:") + path),
                                                 QStringLiteral("offline-") +
                                                     QUuid::createUuid().toString(QUuid::Id128));
        // A file that opens but fails SQLite's quick_check, or lacks the expected table, is
        // reported as damaged and not used. It is left on disk as it is.
        if (db->scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok") ||
            !db->tableExists(table)) {
            m_error = DamagedText.arg(path);
            return nullptr;
        }
        return db;
    } catch (const db::DbError&) {
        m_error = DamagedText.arg(path);
        return nullptr;
    }
}

bool OfflineStore::open()
{
    // Both connections are dropped first, so after a failed reopen isOpen() is false rather than
    // half open.
    m_watch.reset();
    m_answers.reset();
    m_error.clear();
    // The listing file is checked first. If the answer file then fails, the listing connection is
    // discarded with the local variable and neither member is set.
    auto watch = openFile(app::OfflineTemplates::WatchFile, QStringLiteral("SJWatch"));
    if (!watch)
        return false;
    auto answers = openFile(app::OfflineTemplates::AnswerFile, QStringLiteral("STUDENT_SJ_ST"));
    if (!answers)
        return false;
    m_watch = std::move(watch);
    m_answers = std::move(answers);
    return true;
}

template <typename Body> bool OfflineStore::guarded(db::Database* db, Body&& body)
{
    if (!db) {
        // An error already set, such as open()'s message for a specific file, is kept. Only when
        // none is set is the folder itself named.
        if (m_error.isEmpty())
            m_error = MissingText.arg(m_folder);
        return false;
    }
    try {
        body(*db);
        return true;
    } catch (const db::DbError&) {
        // The message names the path of the file whose statement failed.
        m_error = DamagedText.arg(db->url().path);
        return false;
    }
}

std::optional<QList<OfflineExam>> OfflineStore::exams(int account)
{
    QList<OfflineExam> list;
    const bool ok = guarded(m_watch.get(), [&](db::Database& db) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT kaoshi_id, saccount, SName, SJ_Name, SJ_FENZHI, BeginTime, "
                                   "EndTime FROM SJWatch WHERE saccount = ? ORDER BY kaoshi_id"),
                    {account});
        while (q.next()) {
            OfflineExam e;
            e.examId = q.value(0).toInt();
            e.account = q.value(1).toInt();
            e.candidateName = q.value(2).toString();
            e.paperName = q.value(3).toString();
            e.score = q.value(4).toDouble();
            // Times are stored as ISO text with milliseconds. Text that does not parse yields an
            // invalid QDateTime.
            e.beginTime = QDateTime::fromString(q.value(5).toString(), Qt::ISODateWithMs);
            e.endTime = QDateTime::fromString(q.value(6).toString(), Qt::ISODateWithMs);
            list << e;
        }
    });
    if (!ok)
        return std::nullopt;
    return list;
}

bool OfflineStore::replace(const OfflineExam& exam, const QList<OfflineQuestion>& questions)
{
    // The answer rows are replaced before the listing row. If this part fails, false is returned
    // and the listing file is not touched.
    const bool rows = guarded(m_answers.get(), [&](db::Database& db) {
        db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM STUDENT_SJ_ST WHERE kaoshi_id = ? AND SACCOUNT = ?"),
                {exam.examId, exam.account});
        // The key (TORFANSWER, A to F) and the reference answer (ST_DA) stay on the server; the answer
        // columns start empty and IsCorrect is decided by the server at hand-in.
        for (const OfflineQuestion& q : questions) {
            // answerRowId is the server's row id and stays the key for later saves and document
            // reads. The answer columns are left NULL.
            db.exec(QStringLiteral("INSERT INTO STUDENT_SJ_ST (kaoshi_id, SACCOUNT, STUDENT_SJ_ST_ID, "
                                   "KaoshiSTList_ID, TX, TX_NAME, FENZHI, HAVEMEDIA, MediaFileName, ST_NR, "
                                   "ANSWERCOUNT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {exam.examId, exam.account, q.answer.answerRowId, q.question.questionId, q.question.type,
                     q.typeName, q.question.score, q.question.hasMedia, q.question.mediaFileName,
                     nullableBlob(q.document),
                     q.question.answerCount ? QVariant(*q.question.answerCount)
                                            : QVariant(QMetaType::fromType<int>())});
        }
        tx.commit();
    });
    if (!rows)
        return false;
    return guarded(m_watch.get(), [&](db::Database& db) {
        db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM SJWatch WHERE kaoshi_id = ? AND saccount = ?"),
                {exam.examId, exam.account});
        db.exec(
            QStringLiteral("INSERT INTO SJWatch (kaoshi_id, saccount, SName, SJ_Name, SJ_FENZHI, BeginTime, "
                           "EndTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {exam.examId, exam.account, exam.candidateName, exam.paperName, exam.score,
             exam.beginTime.toString(Qt::ISODateWithMs), exam.endTime.toString(Qt::ISODateWithMs)});
        tx.commit();
    });
}

bool OfflineStore::remove(int examId, int account)
{
    // The listing row first: a copy left half deleted is no longer offered and is replaced by the next
    // download.
    const bool listed = guarded(m_watch.get(), [&](db::Database& db) {
        db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM SJWatch WHERE kaoshi_id = ? AND saccount = ?"),
                {examId, account});
        tx.commit();
    });
    // The && skips the answer rows when the listing delete failed, so rows are never removed while
    // the exam is still listed.
    return listed && guarded(m_answers.get(), [&](db::Database& db) {
               db::Transaction tx(db);
               db.exec(QStringLiteral("DELETE FROM STUDENT_SJ_ST WHERE kaoshi_id = ? AND SACCOUNT = ?"),
                       {examId, account});
               tx.commit();
           });
}

std::optional<QList<OfflineQuestion>> OfflineStore::questions(int examId, int account)
{
    QList<OfflineQuestion> list;
    const bool ok = guarded(m_answers.get(), [&](db::Database& db) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT %1 FROM STUDENT_SJ_ST WHERE kaoshi_id = ? AND SACCOUNT = ? "
                                   "ORDER BY TX, KaoshiSTList_ID")
                        .arg(QLatin1String(AnswerColumns)),
                    {examId, account});
        while (q.next()) {
            OfflineQuestion o;
            o.answer.answerRowId = q.value(0).toLongLong();
            // The question id is set on both the question and its answer, so the script can look
            // answers up by question.
            o.question.questionId = o.answer.questionId = q.value(1).toLongLong();
            o.question.type = q.value(2).toInt();
            o.typeName = q.value(3).toString();
            // A NULL count leaves answerCount empty rather than 0.
            if (!q.value(4).isNull())
                o.question.answerCount = q.value(4).toInt();
            o.question.score = q.value(5).toDouble();
            o.question.hasMedia = q.value(6).toBool();
            o.question.mediaFileName = q.value(7).toString();
            o.answer.trueFalse = optionalBool(q.value(8));
            for (int letter = 0; letter < 6; ++letter)
                o.answer.letters[letter] = optionalBool(q.value(9 + letter));
            // Only a flag is read here; the bytes come later through answerDocument.
            o.answer.hasDocument = q.value(15).toInt() != 0;
            list << o;
        }
    });
    if (!ok)
        return std::nullopt;
    return list;
}

std::optional<QByteArray> OfflineStore::questionDocument(int examId, int account, qint64 answerRowId)
{
    return storedDocument("ST_NR", examId, account, answerRowId);
}

std::optional<QByteArray> OfflineStore::answerDocument(int examId, int account, qint64 answerRowId)
{
    return storedDocument("KAOSHEN_DAAN", examId, account, answerRowId);
}

std::optional<QByteArray> OfflineStore::storedDocument(const char* column, int examId, int account,
                                                       qint64 answerRowId)
{
    QByteArray bytes;
    const bool ok = guarded(m_answers.get(), [&](db::Database& db) {
        // column is spliced into the text rather than bound, because a column name cannot be a
        // parameter. The row is matched by its id together with the exam and account, so another
        // candidate's row is never read.
        bytes = db.scalar(QStringLiteral("SELECT %1 FROM STUDENT_SJ_ST WHERE STUDENT_SJ_ST_ID = ? AND "
                                         "kaoshi_id = ? AND SACCOUNT = ?")
                              .arg(QLatin1String(column)),
                          {answerRowId, examId, account})
                    .toByteArray();
    });
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool OfflineStore::save(int examId, int account, const CandidateAnswer& answer)
{
    int changed = 0;
    const bool ok = guarded(m_answers.get(), [&](db::Database& db) {
        db::Transaction tx(db);
        QSqlQuery q;
        // A written answer changes only KAOSHEN_DAAN. A choice answer changes FINISH_TORF and the
        // six letter columns and leaves the document alone.
        if (answer.isWritten()) {
            q = db.exec(
                QStringLiteral("UPDATE STUDENT_SJ_ST SET KAOSHEN_DAAN = ? WHERE STUDENT_SJ_ST_ID = ? AND "
                               "kaoshi_id = ? AND SACCOUNT = ?"),
                {nullableBlob(answer.document), answer.answerRowId, examId, account});
        } else {
            QVariantList values{nullableBool(answer.trueFalse)};
            for (bool chosen : answer.chosen)
                values << (chosen ? QVariant(true) : QVariant(QMetaType::fromType<bool>()));
            // The value order matches the placeholders: seven answer values, then the row id, exam
            // and account.
            values << answer.answerRowId << examId << account;
            q = db.exec(
                QStringLiteral("UPDATE STUDENT_SJ_ST SET FINISH_TORF = ?, FINISH_A = ?, FINISH_B = ?, "
                               "FINISH_C = ?, FINISH_D = ?, FINISH_E = ?, FINISH_F = ? "
                               "WHERE STUDENT_SJ_ST_ID = ? AND kaoshi_id = ? AND SACCOUNT = ?"),
                values);
        }
        changed = q.numRowsAffected();
        tx.commit();
    });
    // A row id that does not belong to this exam and account updates no row. For example, changed
    // stays 0, so save returns false even though no DbError occurred.
    return ok && changed == 1;
}

std::optional<QList<CandidateAnswer>> OfflineStore::answers(int examId, int account)
{
    QList<CandidateAnswer> list;
    const bool ok = guarded(m_answers.get(), [&](db::Database& db) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT STUDENT_SJ_ST_ID, KaoshiSTList_ID, TX, FINISH_TORF, FINISH_A, "
                                   "FINISH_B, FINISH_C, FINISH_D, FINISH_E, FINISH_F, KAOSHEN_DAAN FROM "
                                   "STUDENT_SJ_ST WHERE kaoshi_id = ? AND SACCOUNT = ? ORDER BY "
                                   "STUDENT_SJ_ST_ID"),
                    {examId, account});
        while (q.next()) {
            CandidateAnswer a;
            a.answerRowId = q.value(0).toLongLong();
            a.questionId = q.value(1).toLongLong();
            a.type = q.value(2).toInt();
            a.trueFalse = optionalBool(q.value(3));
            for (int letter = 0; letter < 6; ++letter)
                a.chosen[letter] = optionalBool(q.value(4 + letter)).value_or(false);
            // The document is read in full here, unlike in questions(), because a hand-in sends
            // it.
            a.document = q.value(10).toByteArray();
            list << a;
        }
    });
    if (!ok)
        return std::nullopt;
    return list;
}

} // namespace korvo::exams
