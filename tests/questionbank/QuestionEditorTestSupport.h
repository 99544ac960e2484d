#pragma once

// Documents and a scripted media service for the question editor tests.

#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "questionbank/MediaUploader.h"

#include <QStringList>

namespace korvo::test {

// A document of paragraphs ("\r" separates them).
inline QByteArray docx(const QString& text)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder(doc).typeText(text);
    return doc.toBytes();
}

inline QString plainText(const QByteArray& bytes)
{
    word::DocxPackage doc = word::DocxPackage::fromBytes(bytes);
    return word::DocumentText::plainText(doc);
}

// Answers uploads from a script and remembers what was sent.
class FakeUploader : public questionbank::MediaUploader
{
public:
    Result next = Result::Ok;
    QStringList sent; // remote names

    Result upload(const QString& localPath, const QString& remoteName, const Progress& progress) override
    {
        if (progress)
            progress(10, 10);
        if (next == Result::Ok)
            sent << remoteName;
        return next;
    }
};

} // namespace korvo::test
