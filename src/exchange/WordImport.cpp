#include "exchange/WordImport.h"

#include "app/Settings.h"
#include "db/CatalogueParameterCheck.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "exchange/CourseParameterIds.h"
#include "exchange/ImportDocumentLoader.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ImportSpool.h"
#include "exchange/ImportTexts.h"
#include "exchange/ImportedQuestionBuilder.h"
#include "exchange/ImportedQuestionWriter.h"
#include "exchange/QuestionBuildThread.h"
#include "word/MetafilePictures.h"
#include "word/WordError.h"

#include <optional>

namespace korvo::exchange {

namespace {

// Writes a batch whole or, when that fails and the batch is taken back, question by question up to the
// first one that cannot be written: false there, with the ones before it written.
template <typename Write>
bool writeWholeOrOneByOne(const QList<ImportedQuestion>& batch, QList<int>& ids, const Write& write)
{
    try {
        ids.append(write(batch));
        return true;
    } catch (const std::exception&) {
    }
    for (const ImportedQuestion& q : batch) {
        try {
            ids.append(write(QList<ImportedQuestion>{q}));
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// Writes the questions made before the whole import is known, in batches inside one transaction that
// is kept (commit) only when the import may be stored. A batch that fails is taken back alone and
// written again question by question; at the first question that cannot be written the writing
// stops, with the ones before it kept.
class EarlyWriter
{
public:
    EarlyWriter(db::Database& db, int courseId, int muluId, int batchSize)
        : m_db(db), m_writer(db, courseId, muluId), m_batchSize(batchSize)
    {
    }

    bool failed() const { return m_failed; }
    const QList<int>& ids() const { return m_ids; }

    void add(ImportedQuestion&& q, qint64 size)
    {
        m_batch.append(std::move(q));
        m_batchBytes += size;
        if (m_batch.size() >= m_batchSize || m_batchBytes >= WordImport::MaxBatchBytes)
            flush();
    }

    void flush()
    {
        if (!m_failed && !m_batch.isEmpty()) {
            try {
                if (!m_transaction)
                    m_transaction.emplace(m_db);
                m_failed = !writeWithin();
            } catch (const std::exception&) {
                m_failed = true;
            }
        }
        m_batch.clear();
        m_batchBytes = 0;
    }

    // False when the transaction could not be kept: nothing of it stays.
    bool commit()
    {
        if (!m_transaction)
            return true;
        try {
            m_transaction->commit();
            m_transaction.reset();
            return true;
        } catch (const std::exception&) {
            m_transaction.reset();
            m_ids.clear();
            return false;
        }
    }

    // Takes back everything written.
    void abandon()
    {
        m_transaction.reset();
        m_ids.clear();
    }

private:
    bool writeWithin()
    {
        return writeWholeOrOneByOne(m_batch, m_ids, [this](const QList<ImportedQuestion>& questions) {
            return m_writer.writeWithin(questions);
        });
    }

    db::Database& m_db;
    ImportedQuestionWriter m_writer;
    const int m_batchSize;
    std::optional<db::Transaction> m_transaction;
    QList<ImportedQuestion> m_batch;
    qint64 m_batchBytes = 0;
    QList<int> m_ids;
    bool m_failed = false;
};

} // namespace

WordImport::WordImport(db::Database& db, int courseId, ImportVariant variant)
    : m_db(db), m_courseId(courseId), m_variant(variant),
      m_storedSizeLimit(app::Settings::DefaultImportLimitMB << 20)
{
}

bool WordImport::checkLeafCatalogue(int muluId)
{
    const int children = m_db.scalar(QStringLiteral("SELECT count(*) FROM ") +
                                         db::courseTable(db::CourseTable::Mulu, m_courseId) +
                                         QStringLiteral(" WHERE ID_PARENT = ?"),
                                     {muluId})
                             .toInt();
    if (children == 0)
        return true;
    ImportMessage::reminder(ImportTexts::HasSubCatalogues).show();
    return false;
}

bool WordImport::checkParameterTables()
{
    const db::MissingParameter missing = db::CatalogueParameterCheck(m_db).firstMissing(m_courseId);
    if (missing == db::MissingParameter::None)
        return true;
    ImportMessage::reminder(db::CatalogueParameterCheck::message(missing)).show();
    return false;
}

WordImport::Outcome WordImport::importFile(int muluId, const QString& path, const Progress& progress)
{
    if (progress)
        progress(0, 0);
    word::DocxPackage document;
    try {
        document = ImportDocumentLoader::load(path);
    } catch (const ImportDocumentLoader::UnknownFormat&) {
        // What a word processor cannot open as a document is no import document either.
        ImportMessage::warning(ImportTexts::NotAnImportDocument).show();
        return {};
    } catch (const word::WordError& e) {
        ImportMessage::error(e.message()).show();
        return {};
    }
    return importDocument(muluId, document, progress);
}

WordImport::Outcome WordImport::importDocument(int muluId, word::DocxPackage& document,
                                               const Progress& progress)
{
    Outcome outcome;
    if (progress)
        progress(0, 0);

    ImportedQuestionBuilder builder(document);
    ImportPlanner::Settings settings;
    settings.variant = m_variant;
    if (m_variant == ImportVariant::Plain) {
        settings.typeByName = [this](const QString& name) {
            return CourseParameterIds::questionTypeByName(m_db, m_courseId, name);
        };
    } else {
        settings.ids = CourseParameterIds::load(m_db, m_courseId);
    }
    const ImportPlan plan = ImportPlanner::plan(builder.units(), settings);
    const int total = int(plan.questions.size());

    // The web copies of the questions need the document's metafile pictures as PNG: one conversion for
    // the whole document instead of one per question.
    if (total > 0) {
        try {
            word::MetafilePictures::prepare(document);
        } catch (const word::WordError&) {
            // A damaged part is reported by the question that uses it.
        }
    }

    // The questions' documents are made on a thread of their own while the database stores the ones
    // made before, in one transaction that is kept only once every question has been made and the
    // whole import is known to stay within the stored-size limit. The questions from the first one
    // with warnings on wait in the spool: a warning is said only when the questions before it are in
    // the bank.
    EarlyWriter early(m_db, m_courseId, muluId, m_batchSize);
    // Said with the transaction taken back, so that nobody waits for it while the message is read.
    const auto refuse = [&early](const ImportMessage& message) {
        early.abandon();
        message.show();
        return Outcome{};
    };
    ImportSpool spool;
    int firstSpooled = -1;
    qint64 storedSize = 0;
    int built = 0;
    std::optional<ImportMessage> buildFailure;
    {
        QuestionBuildThread building(builder, plan.questions, score(), TimeLimit, MaxBatchBytes);
        for (;;) {
            QuestionBuildThread::Next next = building.next(ProgressIntervalMs);
            if (next.state == QuestionBuildThread::State::Waiting) {
                if (progress)
                    progress(int(early.ids().size()), total);
                continue;
            }
            if (next.state == QuestionBuildThread::State::Failed)
                buildFailure = next.failure;
            if (next.state != QuestionBuildThread::State::Built)
                break;
            const qint64 size = ImportSpool::storedSize(next.question);
            storedSize += size;
            if (storedSize > m_storedSizeLimit)
                return refuse(ImportMessage::reminder(ImportTexts::tooLarge(m_storedSizeLimit)));
            const int index = built++;
            if (firstSpooled < 0 && !plan.questions[index].warnings.isEmpty()) {
                early.flush();
                if (!early.failed() && !spool.open())
                    return refuse(ImportMessage::error(ImportTexts::WriteFailed));
                firstSpooled = index;
            }
            if (early.failed()) // only counted from here on, for the limit
                continue;
            if (firstSpooled >= 0) {
                if (!spool.append(next.question))
                    return refuse(ImportMessage::error(ImportTexts::WriteFailed));
                continue;
            }
            early.add(std::move(next.question), size);
            if (progress)
                progress(int(early.ids().size()), total);
        }
    }
    early.flush();
    if (!early.commit()) {
        ImportMessage::error(ImportTexts::WriteFailed).show();
        return outcome;
    }
    outcome.questionIds = early.ids();
    if (early.failed() || (firstSpooled >= 0 && !spool.rewind())) {
        ImportMessage::error(ImportTexts::WriteFailed).show();
        return outcome;
    }

    QList<ImportedQuestion> batch;
    qint64 batchBytes = 0;
    // The questions before a warning are written before it is said: when the user reads it, what
    // came before in the document is in the bank. A question whose documents could not be made ends
    // the import after its warnings, with the questions before it written.
    const int last = buildFailure ? built : built - 1;
    for (int i = firstSpooled >= 0 ? firstSpooled : built; i <= last; ++i) {
        const PlannedQuestion& planned = plan.questions[i];
        if (!planned.warnings.isEmpty()) {
            if (!writeBatch(muluId, batch, outcome))
                return outcome;
            batch.clear();
            batchBytes = 0;
            for (const ImportMessage& m : planned.warnings)
                m.show();
        }
        if (i == built) {
            if (writeBatch(muluId, batch, outcome))
                buildFailure->show();
            return outcome;
        }
        if (progress)
            progress(int(outcome.questionIds.size() + batch.size()), total);
        ImportedQuestion q;
        q.parameters = planned.parameters;
        q.key = planned.key;
        q.score = score();
        q.timeLimit = TimeLimit;
        if (!spool.readNext(q)) {
            if (writeBatch(muluId, batch, outcome))
                ImportMessage::error(ImportTexts::WriteFailed).show();
            return outcome;
        }
        batchBytes += ImportSpool::storedSize(q);
        batch.append(std::move(q));
        if (batch.size() >= m_batchSize || batchBytes >= MaxBatchBytes) {
            if (!writeBatch(muluId, batch, outcome))
                return outcome;
            batch.clear();
            batchBytes = 0;
        }
    }
    if (!writeBatch(muluId, batch, outcome))
        return outcome;
    if (progress)
        progress(total, total);

    for (const ImportMessage& m : plan.closing)
        m.show();
    outcome.completed = plan.complete();
    return outcome;
}

bool WordImport::writeBatch(int muluId, const QList<ImportedQuestion>& batch, Outcome& outcome)
{
    if (batch.isEmpty())
        return true;
    // Each batch is a transaction of its own: after a failure, every question before the one that
    // cannot be written stays.
    ImportedQuestionWriter writer(m_db, m_courseId, muluId);
    if (writeWholeOrOneByOne(batch, outcome.questionIds,
                             [&writer](const QList<ImportedQuestion>& questions) { return writer.write(questions); }))
        return true;
    ImportMessage::error(ImportTexts::WriteFailed).show();
    return false;
}

} // namespace korvo::exchange
