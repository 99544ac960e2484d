#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/HtmlWriter.h"
#include "word/MhtmlWriter.h"
#include "word/OoxmlNames.h"
#include "word/WordError.h"
#include "word/XmlIo.h"
#include "word/ZipArchive.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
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

// An empty document whose stored (uncompressed) settings part has one byte changed after its CRC was
// taken.
QByteArray withBrokenCrc()
{
    QList<ZipEntry> entries = emptyDocumentEntries();
    for (ZipEntry& e : entries) {
        if (e.name == QLatin1String("word/settings.xml")) {
            e.data = "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
            e.compress = false;
        }
    }
    QByteArray zip = ZipArchive::write(entries);
    const int at = zip.indexOf("<w:settings");
    zip[at + 1] = 'W';
    return zip;
}

// A main document whose deepest element (a w:t below wrappers) is `depth` elements deep.
QByteArray nestedDocument(int depth)
{
    const int wrappers = depth - 5; // w:document, w:body, wrappers, w:p, w:r, w:t
    QByteArray xml =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    xml += QByteArray("<w:customXml>").repeated(wrappers) + "<w:p><w:r><w:t>x</w:t></w:r></w:p>" +
           QByteArray("</w:customXml>").repeated(wrappers);
    return xml + "</w:body></w:document>";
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
        {"strict namespace in a transitional package",
         [] {
             return withEntry(
                 QStringLiteral("word/document.xml"),
                 R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body/></w:document>)");
         },
         {},
         WordError::Code::StrictFormat},
        {"strict ooxml as Word saves it",
         [] { return readFixture(QStringLiteral("strict.docx")); },
         {},
         WordError::Code::StrictFormat},
        {"line break in an entry name",
         [] { return withEntry(QStringLiteral("word/media/a\r\nX-Injected: 1.png"), "x"); },
         {},
         WordError::Code::UnsafeEntry},
        {"damaged entry (CRC)", [] { return withBrokenCrc(); }, {}, WordError::Code::Corrupt},
        {"question text nested 100,000 deep",
         [] { return readFixture(QStringLiteral("deep.docx")); },
         {},
         WordError::Code::TooDeep},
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

// Lookups by id follow every way a part's relationships change: added, removed, appended through
// xml(), the whole part replaced.
TEST(DocxPackage, RelationshipLookupsFollowChanges)
{
    DocxPackage p = DocxPackage::createEmpty();
    const QString main = p.mainPartName();
    const QString image = p.addImage(main, QByteArray("\x89PNG\r\n\x1a\n1", 9), QStringLiteral("png"));
    EXPECT_EQ(p.relationship(main, image).type, QLatin1String(ooxml::relImage));
    EXPECT_FALSE(p.relationship(main, QStringLiteral("rId999")).isValid());
    EXPECT_FALSE(p.relationship(main, QString()).isValid());

    const QString link =
        p.addRelationship(main, QStringLiteral("urn:x/hyperlink"), QStringLiteral("https://a.example"), true);
    EXPECT_EQ(p.relationship(main, link).target, QStringLiteral("https://a.example"));
    EXPECT_TRUE(p.relationship(main, link).external);

    p.removeRelationship(main, link);
    EXPECT_FALSE(p.relationship(main, link).isValid());

    const QString rels = DocxPackage::relsPartName(main);
    pugi::xml_node added = p.xml(rels).document_element().append_child("Relationship");
    added.append_attribute("Id") = "extra";
    added.append_attribute("Type") = "urn:x/image";
    added.append_attribute("Target") = "media/x.png";
    EXPECT_EQ(p.relationship(main, QStringLiteral("extra")).target, QStringLiteral("media/x.png"));

    p.xml(rels)
        .document_element()
        .find_child_by_attribute("Relationship", "Id", "extra")
        .attribute("Target")
        .set_value("media/y.png");
    EXPECT_EQ(p.relationship(main, QStringLiteral("extra")).target, QStringLiteral("media/y.png"));

    p.setPartData(
        rels,
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="extra" Type="t" Target="a.xml"/><Relationship Id="extra" Type="t" Target="b.xml"/></Relationships>)");
    EXPECT_FALSE(p.relationship(main, image).isValid());
    EXPECT_EQ(p.relationship(main, QStringLiteral("extra")).target, QStringLiteral("a.xml")); // the first
}

// Archives are written by the engine and read back by libzip, which checks every entry's CRC: names
// in UTF-8, what deflates and what does not, empty entries, a later entry replacing an earlier one of
// the same name, and parts compressed before (the second archive) giving the same bytes.
TEST(ZipArchive, WrittenArchivesReadBackEntryForEntry)
{
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const QByteArray text = QByteArray("<w:p><w:r><w:t>题干</w:t></w:r></w:p>").repeated(200);
    const QByteArray large = QByteArray("0123456789abcdef").repeated(256 * 1024); // 4 MB, past the cache
    const QList<ZipEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), emptyDocumentEntries().first().data, true},
        {QStringLiteral("word/document.xml"), text, true},
        {QStringLiteral("word/media/图片1.png"), noise, true},
        {QStringLiteral("word/media/image2.png"), noise.left(1000), false},
        {QStringLiteral("word/empty.bin"), QByteArray(), true},
        {QStringLiteral("word/large.bin"), large, true},
        {QStringLiteral("word/document.xml"), text + "<w:p/>", true},
    };
    const QByteArray first = ZipArchive::write(entries);
    EXPECT_EQ(ZipArchive::write(entries), first);
    EXPECT_LT(first.size(), noise.size() + 1000 + 200 * 1024);

    const QList<ZipEntry> read = ZipArchive::read(first, PackageLimits());
    const QList<std::pair<QString, QByteArray>> expected = {
        {QStringLiteral("[Content_Types].xml"), entries[0].data},
        {QStringLiteral("word/document.xml"), text + "<w:p/>"},
        {QStringLiteral("word/media/图片1.png"), noise},
        {QStringLiteral("word/media/image2.png"), noise.left(1000)},
        {QStringLiteral("word/empty.bin"), QByteArray()},
        {QStringLiteral("word/large.bin"), large},
    };
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, expected[i].first);
        EXPECT_TRUE(read[i].data == expected[i].second) << qPrintable(read[i].name);
    }
}

TEST(DocxPackage, ElementNestingIsBoundedWhereverAPartIsParsed)
{
    const int limit = PackageLimits().maxXmlDepth;
    EXPECT_NO_THROW(
        DocxPackage::fromBytes(withEntry(QStringLiteral("word/document.xml"), nestedDocument(limit))));
    try {
        DocxPackage::fromBytes(withEntry(QStringLiteral("word/document.xml"), nestedDocument(limit + 1)));
        ADD_FAILURE() << "accepted";
    } catch (const WordError& e) {
        EXPECT_EQ(e.code(), WordError::Code::TooDeep);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Word文档的结构嵌套过深，已拒绝读取。")));
    }

    // A part other than the main document is refused when first read, and check() reads them all.
    QList<ZipEntry> entries = emptyDocumentEntries();
    QByteArray deepStyles =
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";
    deepStyles +=
        QByteArray("<w:style>").repeated(limit) + QByteArray("</w:style>").repeated(limit) + "</w:styles>";
    for (ZipEntry& e : entries) {
        if (e.name == QLatin1String("word/styles.xml"))
            e.data = deepStyles;
    }
    const QByteArray deepStylesPackage = ZipArchive::write(entries);
    DocxPackage lazy = DocxPackage::fromBytes(deepStylesPackage);
    EXPECT_THROW(lazy.styles(false), WordError);

    const std::optional<WordError> problem = DocxPackage::check(deepStylesPackage);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->code(), WordError::Code::TooDeep);
    EXPECT_TRUE(problem->detail().contains(QStringLiteral("word/styles.xml")));
    EXPECT_EQ(DocxPackage::check(readFixture(QStringLiteral("deep.docx")))->code(), WordError::Code::TooDeep);
    EXPECT_EQ(DocxPackage::check(QByteArray("not a document"))->code(), WordError::Code::NotAPackage);
    for (const char* fine : {"sample.docx", "word2013.docx", "web.docx", "prefixed.docx"})
        EXPECT_FALSE(DocxPackage::check(readFixture(QString::fromLatin1(fine))).has_value()) << fine;
}

// With the bound lifted, the reading walkers get through any depth: none recurses per element.
TEST(DocxPackage, WalkersDoNotRecurseThroughDeepNesting)
{
    PackageLimits unbounded;
    unbounded.maxXmlDepth = 1 << 20;
    DocxPackage p = DocxPackage::fromBytes(readFixture(QStringLiteral("deep.docx")), unbounded);
    const QList<pugi::xml_node> units = BodyUnits::units(p.body());
    ASSERT_EQ(units.size(), 6);
    EXPECT_EQ(BodyUnits::text(units.at(3)), QStringLiteral("嵌套的题干\r"));
    EXPECT_FALSE(BodyUnits::isBlank(units.at(3)));
    EXPECT_TRUE(DocumentText::plainText(p).contains(QStringLiteral("嵌套的题干\r")));
    EXPECT_TRUE(
        HtmlWriter::toHtml(p, HtmlWriter::Metafiles::Placeholder).contains(QStringLiteral("嵌套的题干")));
    EXPECT_FALSE(MhtmlWriter::write(p, QString(), HtmlWriter::Metafiles::Placeholder).isEmpty());
}

// Word for the web writes other times into the local zip headers than into the central directory,
// sizes after the data, absolute targets and random relationship ids.
TEST(DocxPackage, WordForTheWebPackagesOpen)
{
    DocxPackage p = DocxPackage::fromBytes(readFixture(QStringLiteral("web.docx")));
    EXPECT_EQ(DocumentText::firstParagraph(p), QStringLiteral("网页版 Word 保存的试题。\r"));
    EXPECT_EQ(p.mainRelatedPart(ooxml::relStyles), QStringLiteral("word/styles.xml"));
    EXPECT_EQ(p.targetPart(p.mainPartName(), QStringLiteral("R5d2c1b7f0a3e4d91")),
              QStringLiteral("media/image.png"));
    DocxPackage again = DocxPackage::fromBytes(p.toBytes());
    EXPECT_EQ(DocumentText::plainText(again), DocumentText::plainText(p));
}

// Relationship and content-type parts may bind their namespace to a prefix: they are read by
// namespace and written back in the usual form, also after additions.
TEST(DocxPackage, PrefixedPackagePartsAreReadByNamespace)
{
    DocxPackage p = DocxPackage::fromBytes(readFixture(QStringLiteral("prefixed.docx")));
    EXPECT_EQ(DocumentText::firstParagraph(p), QStringLiteral("前缀写法的包。\r"));
    const QString image = p.targetPart(p.mainPartName(), QStringLiteral("rId5"));
    EXPECT_EQ(image, QStringLiteral("word/media/image1.png"));
    EXPECT_EQ(p.contentType(image), QStringLiteral("image/png"));
    EXPECT_EQ(p.contentType(p.mainPartName()), QString::fromLatin1(ooxml::ctMain));
    p.styles(true); // adds a part, a relationship and a content type

    DocxPackage saved = DocxPackage::fromBytes(p.toBytes());
    struct Expect
    {
        const char* part;
        const char* ns;
        const char* element;
        int count;
    };
    const Expect expected[] = {{"_rels/.rels", ooxml::nsPkgRels, "Relationship", 1},
                               {"word/_rels/document.xml.rels", ooxml::nsPkgRels, "Relationship", 2},
                               {"[Content_Types].xml", ooxml::nsContentTypes, "Override", 2}};
    for (const Expect& e : expected) {
        QXmlStreamReader xml(saved.partData(QString::fromLatin1(e.part)));
        int count = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            EXPECT_EQ(xml.namespaceUri().toString(), QString::fromLatin1(e.ns)) << e.part;
            count += xml.name() == QLatin1String(e.element);
        }
        EXPECT_FALSE(xml.hasError()) << e.part;
        EXPECT_EQ(count, e.count) << e.part;
    }
    EXPECT_EQ(saved.contentType(QStringLiteral("word/styles.xml")), QString::fromLatin1(ooxml::ctStyles));
}
