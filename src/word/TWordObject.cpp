/*
 * Holds at most one DocxPackage and a DocumentBuilder made on it. The builder is always reset
 * before the package it was made on is replaced or freed.
 */
#include "word/TWordObject.h"

#include "word/WordError.h"

namespace korvo::word {

TWordObject::TWordObject() = default;
TWordObject::~TWordObject() = default;

void TWordObject::addDocument(const QString& templateName)
{
    // The builder was made on *m_document, so it is released before that package is replaced.
    m_builder.reset();
    m_document = std::make_unique<DocxPackage>(templateName.isEmpty() ? DocxPackage::createEmpty()
                                                                      : DocxPackage::fromFile(templateName));
    m_builder = std::make_unique<DocumentBuilder>(*m_document);
}

void TWordObject::typeText(const QString& text)
{
    // Typing with no document open first creates a blank one.
    if (!m_builder)
        addDocument();
    m_builder->typeText(text);
}

void TWordObject::saveAs(const QString& fileName)
{
    if (!m_document)
        throw WordError(WordError::Code::InvalidArgument, QStringLiteral("no document"));
    m_document->saveToFile(fileName);
}

void TWordObject::closeDocument()
{
    // Builder first, then the package it was made on.
    m_builder.reset();
    m_document.reset();
}

} // namespace korvo::word
