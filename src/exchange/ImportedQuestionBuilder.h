#pragma once

#include "exchange/ImportPlan.h"
#include "exchange/ImportUnit.h"
#include "exchange/ImportedQuestion.h"

#include <QList>
#include <pugixml.hpp>

namespace korvo::word {
class DocxPackage;
}

namespace korvo::exchange {

// Makes the documents of planned questions: the units of the question content and of the answer
// content are copied from the import document into new documents of their own, with the pictures,
// lists and styles they use, as pasting would. The import document is only read.
class ImportedQuestionBuilder
{
public:
    explicit ImportedQuestionBuilder(word::DocxPackage& source);

    // What the planner reads: the text and blankness of every unit of the source.
    QList<ImportUnit> units() const;

    ImportedQuestion build(const PlannedQuestion& planned, double score, int timeLimit);

private:
    QByteArray documentOf(int first, int count, QByteArray* web, QString* plain, QString* firstParagraph);

    word::DocxPackage& m_source;
    QList<pugi::xml_node> m_nodes;
};

} // namespace korvo::exchange
