#include "exchange/WordImport.h"

#include "app/Settings.h"
#include "db/CatalogueParameterCheck.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "exchange/CourseParameterIds.h"
#include "exchange/ImportDocumentLoader.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ImportSpool.h"
#include "exchange/ImportTexts.h"
#include "exchange/ImportedQuestionBuilder.h"
#include "exchange/ImportedQuestionWriter.h"
#include "word/MetafilePictures.h"
#include "word/WordError.h"

#include <optional>

namespace korvo::exchange {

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

    // Every question's documents are made and counted first: an import that would store more than
    // the limit stores nothing. The documents wait in the spool meanwhile.
    ImportSpool spool;
    if (!spool.open()) {
        ImportMessage::error(ImportTexts::WriteFailed).show();
        return outcome;
    }
    // The web copies of the questions need the document's metafile pictures as PNG: one conversion for
    // the whole document instead of one per question.
    if (total > 0) {
        try {
            word::MetafilePictures::prepare(document);
        } catch (const word::WordError&) {
            // A damaged part is reported by the question that uses it.
        }
    }
    qint64 storedSize = 0;
    int built = 0;
    std::optional<ImportMessage> buildFailure;
    for (; built < total; ++built) {
        if (progress)
            progress(0, 0);
        ImportedQuestion q;
        try {
            q = builder.build(plan.questions[built], score(), TimeLimit);
        } catch (const word::WordError& e) {
            buildFailure = ImportMessage::error(e.message());
            break;
        } catch (const std::exception&) {
            buildFailure = ImportMessage::error(ImportTexts::WriteFailed);
            break;
        }
        storedSize += ImportSpool::storedSize(q);
        if (storedSize > m_storedSizeLimit) {
            ImportMessage::reminder(ImportTexts::tooLarge(m_storedSizeLimit)).show();
            return outcome;
        }
        if (!spool.append(q)) {
            ImportMessage::error(ImportTexts::WriteFailed).show();
            return outcome;
        }
    }
    if (!spool.rewind()) {
        ImportMessage::error(ImportTexts::WriteFailed).show();
        return outcome;
    }

    QList<ImportedQuestion> batch;
    qint64 batchBytes = 0;
    // The questions before a warning are written before it is said: when the user reads it, what
    // came before in the document is in the bank. A question whose documents could not be made ends
    // the import after its warnings, with the questions before it written.
    const int last = buildFailure ? built : built - 1;
    for (int i = 0; i <= last; ++i) {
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
    ImportedQuestionWriter writer(m_db, m_courseId, muluId);
    try {
        outcome.questionIds.append(writer.write(batch));
        return true;
    } catch (const std::exception&) {
    }
    // The batch was rolled back as a whole: write its questions one by one, so that every question
    // before the one that cannot be written stays, and stop there.
    for (const ImportedQuestion& q : batch) {
        try {
            outcome.questionIds.append(writer.write({q}));
        } catch (const std::exception&) {
            ImportMessage::error(ImportTexts::WriteFailed).show();
            return false;
        }
    }
    return true;
}

} // namespace korvo::exchange
