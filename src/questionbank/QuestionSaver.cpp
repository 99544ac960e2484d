/*
 * Saves an edited question in two stages. prepare() derives everything from the documents outside
 * any transaction: the question and answer docx, the first-paragraph text, the plain texts and the
 * MHTML web copies. For objective types the answer is generated from the completed answer key.
 * save() then opens one transaction, builds the column list with rowColumns, inserts or updates
 * the course's question row, keeps the exercise-set entries in step, and commits. Only after that
 * commit is the media file uploaded and recorded in a second transaction; a failed upload keeps
 * the saved row and adds warnings to the Result.
 */
#include "questionbank/QuestionSaver.h"

#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"
#include "questionbank/AnswerKeyRules.h"
#include "questionbank/MediaNames.h"
#include "questionbank/NrText.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/MhtmlWriter.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvo::questionbank {

namespace {

using R = QuestionEditorRecord;
using Documents = QuestionSaver::Documents;

// Builds a new empty docx, types the answer text into it and returns its bytes, so an objective
// question's answer document always follows its answer key.
QByteArray generatedAnswer(const QString& text)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);
    builder.typeText(text);
    return doc.toBytes();
}

// An empty byte array means no document was given; it becomes an empty docx so the stored column
// and the texts derived from it come from a readable package.
QByteArray orBlank(const QByteArray& docx)
{
    return docx.isEmpty() ? word::DocxPackage::createEmpty().toBytes() : docx;
}

// Made before the transaction opens so that no lock is held while documents are converted.
Documents prepare(const QuestionSaver::Request& request, const R& values)
{
    const bool change = request.mode == EditMode::Change;
    Documents d;
    // The question is skipped only when changing with keepStoredQuestion set; a new question
    // always writes it, even if keepStoredQuestion is true.
    d.writeQuestion = !(change && request.keepStoredQuestion);
    if (d.writeQuestion) {
        d.questionDocx = orBlank(request.questionDocx);
        word::DocxPackage question = word::DocxPackage::fromBytes(d.questionDocx);
        // NrText is built from the first paragraph only; nrPlain below holds the whole text.
        d.nrText = NrText::fromFirstParagraph(word::DocumentText::firstParagraph(question));
        d.nrPlain = word::DocumentText::plainText(question);
        d.nrWeb = word::MhtmlWriter::write(question);
    }

    const bool generated = R::isObjectiveType(values.Tx);
    // Objective types write the answer even when keepStoredAnswer is set, because it is
    // regenerated from the values; e.g. Change + keepStoredAnswer + an objective type gives
    // writeAnswer true.
    d.writeAnswer = generated || !(change && request.keepStoredAnswer);
    if (!d.writeAnswer) {
        // The answer is not written, so daPlain and daWeb stay empty; the request's bytes still
        // reach Result.answerDocx.
        d.answerDocx = request.answerDocx;
        return d;
    }
    d.answerDocx =
        generated ? generatedAnswer(AnswerKeyRules::answerText(values)) : orBlank(request.answerDocx);
    word::DocxPackage answer = word::DocxPackage::fromBytes(d.answerDocx);
    d.daPlain = word::DocumentText::plainText(answer);
    d.daWeb = word::MhtmlWriter::write(answer);
    return d;
}

// Column names and values of one write; the names are fixed texts of this file, never data.
struct Columns
{
    QStringList names;
    QVariantList values;
    void add(const char* name, const QVariant& value)
    {
        names << QLatin1String(name);
        values << value;
    }
};

// Always adds the seven parameter columns, USED reset to 0 and MODIFYTIME from server time, then
// the type's answer-key columns. Document columns are added only for documents being written, so
// an UPDATE leaves kept documents untouched. MULU_ID and HAVEMEDIA are added by the caller.
Columns rowColumns(const R& v, const Documents& d, const QDateTime& now)
{
    Columns c;
    c.add("TX", v.Tx);
    c.add("NANDU", v.Nandu);
    c.add("ZHISHI", v.Zhishi);
    c.add("ZHONGYAO", v.Zhongyao);
    c.add("FENZHI", v.Fenzhi);
    c.add("TIMEOVER", v.TimeOver);
    c.add("ZJTIMES", v.ZjTimes);
    c.add("USED", 0);
    c.add("MODIFYTIME", now);
    // Types other than true/false and choice add no answer-key columns, so a change leaves those
    // stored columns as they are.
    if (v.Tx == R::TrueFalse) {
        c.add("TORFANSWER", v.TorFAnswer);
    } else if (v.Tx == R::SingleChoice || v.Tx == R::MultipleChoice) {
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F"};
        // Writes the six choice columns A to F from v.choice(0) to v.choice(5).
        for (int i = 0; i < 6; ++i)
            c.add(letters[i], v.choice(i));
        c.add("ANSWERCOUNT", v.AnswerCount);
    }
    if (d.writeQuestion) {
        c.add("ST_NR", d.questionDocx);
        c.add("NrText", d.nrText);
        c.add("NrWeb", d.nrWeb);
        c.add("NrPlain", d.nrPlain);
    }
    if (d.writeAnswer) {
        c.add("ST_DA", d.answerDocx);
        c.add("DaWeb", d.daWeb);
        c.add("DaPlain", d.daPlain);
    }
    return c;
}

} // namespace

// Completes the answer key on a copy first, because the generated answer text depends on the
// completed values. Any exception from reading or converting a document becomes nullopt, which
// keeps the function noexcept.
std::optional<QuestionSaver::Documents> QuestionSaver::prepareDocuments(const Request& request) noexcept
{
    R values = request.values;
    AnswerKeyRules::completeForSave(values);
    try {
        return prepare(request, values);
    } catch (...) {
        return std::nullopt;
    }
}

QuestionSaver::Result QuestionSaver::save(const Request& request, const MediaUploader::Progress& progress)
{
    // The single-thread path runs both stages in turn; a failed preparation returns the mode's
    // failure text with saved left false.
    if (const std::optional<Documents> docs = prepareDocuments(request))
        return save(request, *docs, progress);
    Result result;
    result.values = request.values;
    result.error = request.mode == EditMode::New ? NewFailedText : ChangeFailedText;
    return result;
}

QuestionSaver::Result QuestionSaver::save(const Request& request, const Documents& docs,
                                          const MediaUploader::Progress& progress)
{
    Result result;
    result.values = request.values;
    // Completes the key again on result.values, so the Result and the row agree even when the
    // Documents came from a separate prepareDocuments() call.
    AnswerKeyRules::completeForSave(result.values);
    R& v = result.values;
    const bool isNew = request.mode == EditMode::New;
    const QString failed = isNew ? NewFailedText : ChangeFailedText;
    const QString stid = db::courseTable(db::CourseTable::Stid, request.courseId);

    // A new question's media and newly chosen media are written once the file is on the server.
    const bool uploadWanted =
        v.HasMedia && !request.mediaLocalPath.isEmpty() && (isNew || request.mediaNewlyChosen);
    result.answerDocx = docs.answerDocx;

    int questionId = request.questionId;
    bool storedHasMedia = false;
    QString storedMediaName;
    try {
        // The timestamp comes from the server, not from this machine's clock.
        const QDateTime now = m_db.serverTime();
        db::Transaction tx(m_db);
        Columns c = rowColumns(v, docs, now);
        db::ExerciseSets sets(m_db);
        if (isNew) {
            // The catalogue's row is locked before it is checked: a deletion by another user either
            // waits for this question and takes it along, or has happened and is seen here.
            db::CatalogueRows catalogues(m_db, db::CatalogueKind::Question, request.courseId);
            // Fails when the catalogue row is gone or now has sub-catalogues; returning here skips
            // the commit.
            if (!catalogues.lockRow(request.muluId) || catalogues.hasChildren(request.muluId)) {
                result.error = failed;
                return result;
            }
            c.add("MULU_ID", request.muluId);
            // A new row starts without media. Only uploadMedia() sets HAVEMEDIA, once the file has
            // arrived.
            c.add("HAVEMEDIA", false);
            QStringList marks;
            // One placeholder per collected column, in the same order as c.values.
            for (int i = 0; i < c.names.size(); ++i)
                marks << QStringLiteral("?");
            questionId = int(m_db.insert(QStringLiteral("INSERT INTO ") + stid + QStringLiteral(" (") +
                                             c.names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                             marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                         c.values, QStringLiteral("ST_ID")));
            // The new id from the insert goes into the exercise sets of the target catalogue in
            // the same transaction.
            sets.addQuestion(request.courseId, request.muluId, {questionId, v.Tx, v.Fenzhi, v.TimeOver});
        } else {
            // When an upload follows, HAVEMEDIA keeps its stored value until the upload records
            // the file.
            if (!uploadWanted)
                c.add("HAVEMEDIA", v.HasMedia);
            QStringList assignments;
            for (const QString& name : c.names)
                assignments << name + QStringLiteral(" = ?");
            QVariantList values = c.values;
            // The id is appended last to bind the WHERE placeholder, after all SET values.
            values << questionId;
            const int changed =
                m_db.exec(QStringLiteral("UPDATE ") + stid + QStringLiteral(" SET ") +
                              assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ST_ID = ?"),
                          values)
                    .numRowsAffected();
            // Any count other than one means the question is gone; the return skips the commit.
            if (changed != 1) {
                result.error = QuestionGoneText;
                return result;
            }
            // Re-reads the row's catalogue for the exercise sets, and its stored media so that a
            // failed upload can restore the values to what the row still holds.
            QSqlQuery row = m_db.exec(QStringLiteral("SELECT MULU_ID, HAVEMEDIA, MediaFileName FROM ") +
                                          stid + QStringLiteral(" WHERE ST_ID = ?"),
                                      {questionId});
            if (!row.next()) {
                result.error = QuestionGoneText;
                return result;
            }
            const int rowMulu = row.value(0).toInt();
            storedHasMedia = row.value(1).toBool();
            storedMediaName = row.value(2).toString();
            sets.updateQuestion(request.courseId, rowMulu, {questionId, v.Tx, v.Fenzhi, v.TimeOver});
        }
        tx.commit();
    } catch (const std::exception&) {
        result.error = failed;
        return result;
    }
    result.saved = true;
    result.questionId = questionId;

    // The upload runs after the commit, so the row exists and no transaction is open while the
    // file is sent.
    if (uploadWanted) {
        if (!uploadMedia(request, questionId, progress, result)) {
            result.warnings << QStringLiteral("上传失败！");
            // The row keeps the media it had: none for a new question.
            v.HasMedia = isNew ? false : storedHasMedia;
            v.MediaFileName = isNew ? QString() : storedMediaName;
        }
    }
    return result;
}

// Names the remote file from the course, the question id and the local path. A null uploader
// counts as ConnectFailed. Only after the file is sent is it recorded in the row, in its own
// transaction; result.values change only once that commit succeeds.
bool QuestionSaver::uploadMedia(const Request& request, int questionId,
                                const MediaUploader::Progress& progress, Result& result)
{
    const QString name = MediaNames::remoteFileName(request.courseId, questionId, request.mediaLocalPath);
    MediaUploader::Result sent = MediaUploader::Result::ConnectFailed;
    if (m_uploader)
        sent = m_uploader->upload(request.mediaLocalPath, name, progress);
    switch (sent) {
    case MediaUploader::Result::Ok:
        break;
    case MediaUploader::Result::Busy:
        // Busy adds no message of its own; the caller's general upload warning is the only one
        // shown.
        return false;
    case MediaUploader::Result::ConnectFailed:
        result.warnings << QStringLiteral("上传时建立链接出错！");
        return false;
    case MediaUploader::Result::TransferFailed:
        result.warnings << QStringLiteral("上传时出错！");
        return false;
    }
    try {
        db::Transaction tx(m_db);
        m_db.exec(QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Stid, request.courseId) +
                      QStringLiteral(" SET HAVEMEDIA = ?, MediaFileName = ? WHERE ST_ID = ?"),
                  {true, name, questionId});
        tx.commit();
    } catch (const std::exception&) {
        return false;
    }
    result.values.HasMedia = true;
    result.values.MediaFileName = name;
    return true;
}

} // namespace korvo::questionbank
