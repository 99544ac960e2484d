#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/WordError.h"
#include "word/XmlIo.h"
#include "word/ZipArchive.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

QList<ZipEntry> emptyDocumentEntries()
{
    DocxPackage p = DocxPackage::createEmpty();
    QList<ZipEntry> entries;
    for (const QString& name : p.partNames())
        entries.append({name, p.partData(name), true});
    return entries;
}

QByteArray withEntry(const QString& name, const QByteArray& data)
{
    QList<ZipEntry> entries = emptyDocumentEntries();
    bool replaced = false;
    for (ZipEntry& e : entries) {
        if (e.name == name) {
            e.data = data;
            replaced = true;
        }
    }
    if (!replaced)
        entries.append({name, data, true});
    return ZipArchive::write(entries);
}

} // namespace

TEST(DocxPackage, WhitespaceOnlyRunsSurviveSaveAndLoad)
{
    DocxPackage p = DocxPackage::createEmpty();
    DocumentBuilder b(p);
    b.typeText(QStringLiteral("A"));
    b.typeText(QStringLiteral(" "));
    b.typeText(QStringLiteral("B"));
    DocxPackage q = DocxPackage::fromBytes(p.toBytes());
    EXPECT_EQ(DocumentText::firstParagraph(q), QStringLiteral("A B\r"));
}

TEST(DocxPackage, WordProcessorFileRoundTripKeepsContent)
{
    DocxPackage original = loadFixture(QStringLiteral("sample.docx"));
    const QString text = DocumentText::plainText(original);
    const QStringList parts = original.partNames();
    DocxPackage again = DocxPackage::fromBytes(original.toBytes());
    EXPECT_EQ(DocumentText::plainText(again), text);
    EXPECT_EQ(again.partNames(), parts);
    for (const QString& name : parts) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels"))) {
            EXPECT_EQ(again.partData(name), original.partData(name)) << name.toStdString();
        }
    }
}

TEST(DocxPackage, SaveToFileAndLoadFromFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.docx"));
    DocxPackage p = DocxPackage::createEmpty();
    DocumentBuilder(p).typeText(QStringLiteral("保存"));
    p.saveToFile(path);
    DocxPackage q = DocxPackage::fromFile(path);
    EXPECT_EQ(DocumentText::firstParagraph(q), QStringLiteral("保存\r"));
    EXPECT_THROW(DocxPackage::fromFile(dir.filePath(QStringLiteral("missing.docx"))), WordError);
}

TEST(DocxPackage, HostileAndDamagedInputsAreRefused)
{
    const QByteArray sample = readFixture(QStringLiteral("sample.docx"));
    PackageLimits small;
    small.maxTotalSize = 4 * 1024 * 1024;
    small.maxEntrySize = 4 * 1024 * 1024;

    struct Case
    {
        const char* name;
        std::function<QByteArray()> bytes;
        PackageLimits limits;
        WordError::Code expected;
    };
    const QList<Case> cases = {
        {"zip bomb",
         [] { return withEntry(QStringLiteral("word/media/bomb.bin"), QByteArray(32 * 1024 * 1024, '\0')); },
         small, WordError::Code::TooLarge},
        {"parent path",
         [] { return withEntry(QStringLiteral("../x"), "x"); },
         {},
         WordError::Code::UnsafeEntry},
        {"nested parent path",
         [] { return withEntry(QStringLiteral("word/../../x"), "x"); },
         {},
         WordError::Code::UnsafeEntry},
        {"absolute path",
         [] { return withEntry(QStringLiteral("/etc/x"), "x"); },
         {},
         WordError::Code::UnsafeEntry},
        {"external entity",
         [] {
             return withEntry(
                 QStringLiteral("word/document.xml"),
                 R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>)"
                 R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&xxe;</w:t></w:r></w:p></w:body></w:document>)");
         },
         {},
         WordError::Code::Doctype},
        {"truncated", [&] { return sample.left(sample.size() / 2); }, {}, WordError::Code::NotAPackage},
        {"not a zip",
         [] { return QByteArray("hello, this is not a document at all"); },
         {},
         WordError::Code::NotAPackage},
        {"broken xml",
         [] { return withEntry(QStringLiteral("word/document.xml"), "<w:document><w:body>"); },
         {},
         WordError::Code::Corrupt},
        {"no main document",
         [] {
             return ZipArchive::write(
                 {{QStringLiteral("[Content_Types].xml"), emptyDocumentEntries().first().data, true}});
         },
         {},
         WordError::Code::MissingPart},
        {"strict ooxml",
         [] {
             return withEntry(
                 QStringLiteral("word/document.xml"),
                 R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body/></w:document>)");
         },
         {},
         WordError::Code::Unsupported},
    };
    for (const Case& c : cases) {
        try {
            DocxPackage::fromBytes(c.bytes(), c.limits);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const WordError& e) {
            EXPECT_EQ(int(e.code()), int(c.expected)) << c.name << ": " << e.what();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    PackageLimits fewEntries;
    fewEntries.maxEntries = 3;
    EXPECT_THROW(DocxPackage::fromBytes(sample, fewEntries), WordError);
}

TEST(DocxPackage, RelationshipTargetsResolveInsideThePackageOnly)
{
    EXPECT_EQ(
        DocxPackage::resolvePartName(QStringLiteral("word/document.xml"), QStringLiteral("media/image1.png")),
        QStringLiteral("word/media/image1.png"));
    EXPECT_EQ(
        DocxPackage::resolvePartName(QStringLiteral("word/document.xml"), QStringLiteral("/word/styles.xml")),
        QStringLiteral("word/styles.xml"));
    EXPECT_EQ(DocxPackage::resolvePartName(QStringLiteral("word/document.xml"),
                                           QStringLiteral("../../../etc/passwd")),
              QString());
    EXPECT_FALSE(ZipArchive::isSafeEntryName(QStringLiteral("C:/x")));
    EXPECT_FALSE(ZipArchive::isSafeEntryName(QStringLiteral("a\\..\\x")));
    EXPECT_TRUE(ZipArchive::isSafeEntryName(QStringLiteral("word/media/image1.png")));
}
