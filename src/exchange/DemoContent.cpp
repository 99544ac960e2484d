/*
 * For each demo catalogue, loads the named sample from the program's resources, opens it as a DOCX
 * package and runs the Word import with the Parameters variant into that catalogue. Once every
 * catalogue is done, it sets the demo scores for the whole course. A missing or unreadable sample
 * ends the run with a runtime_error.
 */
#include "exchange/DemoContent.h"

#include "exchange/WordImport.h"
#include "word/DocxPackage.h"
#include "word/WordError.h"

#include <QFile>
#include <stdexcept>

namespace korvo::exchange::DemoContent {

QByteArray document(const QString& fileName)
{
    // Samples live under the ":/demo/" resource prefix. A file that does not open gives empty
    // bytes, the same result as an empty file.
    QFile file(QStringLiteral(":/demo/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Outcome fill(db::Database& db, const app::Provisioning::DemoSummary& demo)
{
    Outcome outcome;
    for (const app::Provisioning::DemoCatalogue& catalogue : demo.samples) {
        const QByteArray bytes = document(catalogue.sampleDocument);
        // Empty bytes are reported as a missing sample, whatever the cause.
        if (bytes.isEmpty())
            throw std::runtime_error(QStringLiteral("the sample document %1 is missing")
                                         .arg(catalogue.sampleDocument)
                                         .toStdString());
        word::DocxPackage sample;
        try {
            sample = word::DocxPackage::fromBytes(bytes);
        } catch (const word::WordError& e) {
            // The WordError is rethrown as runtime_error with the file name and the error's own
            // message, so callers catch one type for a bad sample.
            throw std::runtime_error(QStringLiteral("the sample document %1 cannot be read: %2")
                                         .arg(catalogue.sampleDocument, e.message())
                                         .toStdString());
        }
        exchange::WordImport wordImport(db, demo.courseId, exchange::ImportVariant::Parameters);
        const exchange::WordImport::Outcome imported = wordImport.importDocument(catalogue.id, sample);
        outcome.questions += int(imported.questionIds.size());
        // One incomplete document makes the whole outcome incomplete, but its questions are still
        // counted.
        outcome.complete = outcome.complete && imported.completed;
    }
    app::Provisioning::setDemoScores(db, demo.courseId);
    return outcome;
}

} // namespace korvo::exchange::DemoContent
