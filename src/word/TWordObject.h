#pragma once

#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QString>

#include <memory>

namespace korvo::word {

// A small writer of short documents: add a blank document, type a text, save it. Used to turn a
// candidate's objective answer ("√", "×", letters) into a document for display. There is no word
// processor to show or hide: setVisible only records the flag.
class TWordObject
{
public:
    TWordObject();
    ~TWordObject();

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // A new document, from a template file when one is named.
    void addDocument(const QString& templateName = QString());
    void typeText(const QString& text);
    // Saves the current document as DOCX; throws WordError.
    void saveAs(const QString& fileName);
    void closeDocument();
    bool hasDocument() const { return m_document != nullptr; }

private:
    bool m_visible = false;
    std::unique_ptr<DocxPackage> m_document;
    std::unique_ptr<DocumentBuilder> m_builder;
};

} // namespace korvo::word
