/*
 * Cuts the body of a source Word document into units once, at construction, and keeps them by
 * index. units() reports each unit's text and blankness in that same order, and build copies the
 * index ranges a plan names into two fresh documents, the question and the answer, each also
 * turned into a web copy and plain text. A plan's indexes only make sense against the units() list
 * of the same builder.
 */
#include "exchange/ImportedQuestionBuilder.h"

#include "questionbank/NrText.h"
#include "word/BodyUnits.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/MhtmlWriter.h"
#include "word/UnitTransfer.h"

namespace korvo::exchange {

ImportedQuestionBuilder::ImportedQuestionBuilder(word::DocxPackage& source)
    : m_source(source), m_nodes(word::BodyUnits::units(source.body()))
{
}

QList<ImportUnit> ImportedQuestionBuilder::units() const
{
    QList<ImportUnit> out;
    out.reserve(m_nodes.size());
    for (pugi::xml_node n : m_nodes)
        out.append({word::BodyUnits::text(n), word::BodyUnits::isBlank(n)});
    return out;
}

QByteArray ImportedQuestionBuilder::documentOf(int first, int count, QByteArray* web, QString* plain,
                                               QString* firstParagraph)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    // Units past the end of the source are left out, and a count of 0 gives an empty document.
    for (int i = first; i < first + count && i < m_nodes.size(); ++i)
        word::UnitTransfer::appendUnit(m_source, m_nodes[i], doc);
    *web = word::MhtmlWriter::write(doc);
    *plain = word::DocumentText::plainText(doc);
    if (firstParagraph)
        *firstParagraph = word::DocumentText::firstParagraph(doc);
    return doc.toBytes();
}

ImportedQuestion ImportedQuestionBuilder::build(const PlannedQuestion& planned, double score, int timeLimit)
{
    ImportedQuestion q;
    q.parameters = planned.parameters;
    q.key = planned.key;
    q.score = score;
    q.timeLimit = timeLimit;
    QString first;
    q.questionDocx =
        documentOf(planned.questionFirst, planned.questionCount, &q.questionWeb, &q.questionPlain, &first);
    // Stored the way the question editor stores it.
    q.nrText = questionbank::NrText::fromFirstParagraph(first);
    q.answerDocx =
        documentOf(planned.answerFirst, planned.answerCount, &q.answerWeb, &q.answerPlain, nullptr);
    return q;
}

} // namespace korvo::exchange
