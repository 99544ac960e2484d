#include "exchange/WordImport.h"

#include "db/CatalogueParameterCheck.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "exchange/CourseParameterIds.h"
#include "exchange/ImportDocumentLoader.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ImportTexts.h"
#include "exchange/ImportedQuestionBuilder.h"
#include "exchange/ImportedQuestionWriter.h"
#include "word/WordError.h"

namespace korvo::exchange {

WordImport::WordImport(db::Database& db, int courseId, ImportVariant variant)
    : m_db(db), m_courseId(courseId), m_variant(variant)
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
    QList<ImportedQuestion> batch;
    qint64 batchBytes = 0;
    // The questions before a warning are written before it is said: when the user reads it, what
    // came before in the document is in the bank.
    for (int i = 0; i < total; ++i) {
        const PlannedQuestion& planned = plan.questions[i];
        if (!planned.warnings.isEmpty()) {
            if (!writeBatch(muluId, batch, outcome))
                return outcome;
            batch.clear();
            batchBytes = 0;
            for (const ImportMessage& m : planned.warnings)
                m.show();
        }
        if (progress)
            progress(int(outcome.questionIds.size() + batch.size()), total);
        try {
            batch.append(builder.build(planned, score(), TimeLimit));
        } catch (const word::WordError& e) {
            if (writeBatch(muluId, batch, outcome))
                ImportMessage::error(e.message()).show();
            return outcome;
        } catch (const std::exception&) {
            if (writeBatch(muluId, batch, outcome))
                ImportMessage::error(ImportTexts::WriteFailed).show();
            return outcome;
        }
        batchBytes += batch.last().questionDocx.size() + batch.last().answerDocx.size() +
                      batch.last().questionWeb.size() + batch.last().answerWeb.size();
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
