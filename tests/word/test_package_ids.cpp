// Ids that must be unique across the parts of a document (drawing objects, bookmarks), new part names,
// and removing deeply nested units.

#include "PackageChecks.h"

#include "word/BodyUnits.h"
#include "word/OoxmlNames.h"
#include "word/UnitTransfer.h"

#include <QThread>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

// The root namespaces Word 2013 and later write on every story part.
const QByteArray wordRoot =
    R"( xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:o="urn:schemas-microsoft-com:office:office")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")"
    R"( xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:w10="urn:schemas-microsoft-com:office:word")"
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( mc:Ignorable="w14 w15 wp14")";

// A drawing object (an empty text-box shape) as Word writes it, under the given prefix for the
// drawing namespace.
QByteArray shape(const char* wp, int id)
{
    return QStringLiteral(
               R"(<w:r><w:drawing><%1:inline distT="0" distB="0" distL="0" distR="0">)"
               R"(<%1:extent cx="914400" cy="457200"/><%1:docPr id="%2" name="文本框 %2"/>)"
               R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
               R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
               R"(<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr/><wps:bodyPr/></wps:wsp></a:graphicData>)"
               R"(</a:graphic></%1:inline></w:drawing></w:r>)")
        .arg(QLatin1String(wp))
        .arg(id)
        .toUtf8();
}

QByteArray bookmark(int id, const char* name)
{
    return QStringLiteral(R"(<w:bookmarkStart w:id="%1" w:name="%2"/><w:r><w:t>%2</w:t></w:r>)"
                          R"(<w:bookmarkEnd w:id="%1"/>)")
        .arg(id)
        .arg(QString::fromUtf8(name))
        .toUtf8();
}

const QByteArray noteSeparators =
    R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
    R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p>)"
    R"(</w:footnote>)";

// A document as Word writes it: its body, and one footnote (id 1) holding `note`.
DocxPackage wordDocument(const QByteArray& body, const QByteArray& note)
{
    DocxPackage p = DocxPackage::createEmpty();
    p.setPartData(p.mainPartName(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document" + wordRoot +
                      "><w:body>" + body +
                      R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)");
    p.setPartData(QStringLiteral("word/footnotes.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes" + wordRoot +
                      ">" + noteSeparators + R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>)" +
                      note + "</w:p></w:footnote></w:footnotes>",
                  QString::fromLatin1(ooxml::ctFootnotes));
    p.addRelationship(p.mainPartName(), QString::fromLatin1(ooxml::relFootnotes),
                      QStringLiteral("footnotes.xml"));
    return p;
}

const QByteArray noteReference = R"(<w:r><w:footnoteReference w:id="1"/></w:r>)";

// Ids and names of the bookmarks of every XML part but the package's own, as a namespace-aware
// reader sees them.
struct Bookmarks
{
    QStringList ids, names;
};

Bookmarks bookmarksOf(const QByteArray& docx, const QString& onlyPart = {})
{
    static const QString w = QString::fromLatin1(ooxml::nsW);
    Bookmarks out;
    DocxPackage p = DocxPackage::fromBytes(docx);
    for (const QString& part : p.partNames()) {
        if (!part.startsWith(QLatin1String("word/")) || !part.endsWith(QLatin1String(".xml")) ||
            (!onlyPart.isEmpty() && part != onlyPart))
            continue;
        QXmlStreamReader r(p.partData(part));
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement || r.namespaceUri() != w ||
                r.name() != QLatin1String("bookmarkStart"))
                continue;
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (a.namespaceUri() != w)
                    continue;
                if (a.name() == QLatin1String("id"))
                    out.ids << a.value().toString();
                else if (a.name() == QLatin1String("name"))
                    out.names << a.value().toString();
            }
        }
    }
    return out;
}

bool allDifferent(const QStringList& values)
{
    return QSet<QString>(values.begin(), values.end()).size() == values.size();
}

} // namespace

// Drawing ids are looked for by namespace in every story part: headers under another prefix, and
// notes, which the document's own drawings must not collide with.
TEST(PackageIds, DrawingIdsAreUniqueAcrossStoriesWhateverThePrefix)
{
    DocxPackage target = wordDocument("<w:p>" + noteReference + "</w:p>", shape("wp", 1));
    target.setPartData(
        QStringLiteral("word/header1.xml"),
        R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
        R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
        R"( xmlns:wpd="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
        "<w:p>" +
            shape("wpd", 2) + "</w:p></w:hdr>",
        QString::fromLatin1(ooxml::ctHeader));
    target.addRelationship(target.mainPartName(), QString::fromLatin1(ooxml::relHeader),
                           QStringLiteral("header1.xml"));
    DocxPackage counted = DocxPackage::fromBytes(target.toBytes());
    EXPECT_EQ(counted.nextDrawingId(), 3u);

    // Pasted content brings drawings of its own into the body and into a note.
    DocxPackage pasted = DocxPackage::fromBytes(target.toBytes());
    DocxPackage source = wordDocument("<w:p>" + shape("wp", 1) + noteReference + "</w:p>", shape("wp", 2));
    UnitTransfer::insertDocument(pasted, source);
    expectValidPackage(pasted.toBytes());
}

// Bookmark ids and names are unique across the document: those already in the target's notes count,
// and bookmarks in pasted notes get ids of their own as well.
TEST(PackageIds, PastedBookmarksNeverRepeatAnIdOrNameOfAnotherPart)
{
    DocxPackage target =
        wordDocument("<w:p>" + bookmark(0, "正文书签") + noteReference + "</w:p>", bookmark(1, "注释书签"));
    DocxPackage source =
        wordDocument("<w:p>" + bookmark(0, "注释书签") + noteReference + "</w:p>", bookmark(1, "正文书签"));
    DocxPackage::Bookmarks existing = target.bookmarks();
    EXPECT_EQ(existing.highestId, 1);
    EXPECT_EQ(existing.names, (QSet<QString>{QStringLiteral("正文书签"), QStringLiteral("注释书签")}));

    // Twice: the same content pasted again is new bookmarks again.
    UnitTransfer::insertDocument(target, source);
    UnitTransfer::insertDocument(target, source);
    const QByteArray bytes = target.toBytes();
    expectValidPackage(bytes);
    EXPECT_EQ(bookmarksOf(bytes, target.mainPartName()).ids.size(), 3);
    const Bookmarks found = bookmarksOf(bytes);
    EXPECT_TRUE(allDifferent(found.ids)) << found.ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(allDifferent(found.names)) << found.names.join(QLatin1Char(' ')).toStdString();
}

TEST(PackageIds, NewPartNamesEndInTheirExtensionOrInTheNumber)
{
    DocxPackage p = DocxPackage::createEmpty();
    EXPECT_EQ(p.uniquePartName(QStringLiteral("word/embeddings"), QStringLiteral("oleObject"), QString()),
              QStringLiteral("word/embeddings/oleObject1"));
    p.setPartData(QStringLiteral("word/embeddings/oleObject1"), "data");
    EXPECT_EQ(p.uniquePartName(QStringLiteral("word/embeddings"), QStringLiteral("oleObject"), QString()),
              QStringLiteral("word/embeddings/oleObject2"));
    EXPECT_EQ(p.uniquePartName(QStringLiteral("word/media"), QStringLiteral("image"), QStringLiteral("PNG")),
              QStringLiteral("word/media/image1.png"));
}

// Removing a unit frees what lies below it without recursing per level (pugixml's own removal does).
TEST(PackageIds, RemovingADeeplyNestedUnitTakesNoStack)
{
    constexpr int depth = 200000;
    DocxPackage doc = DocxPackage::createEmpty();
    pugi::xml_node body = doc.body();
    pugi::xml_node sdt = body.insert_child_before("w:sdt", body.child("w:p"));
    pugi::xml_node p = sdt.append_child("w:sdtContent").append_move(body.child("w:p"));
    pugi::xml_node inner = p;
    for (int i = 0; i < depth; ++i)
        inner = inner.append_child("w:customXml");
    inner.append_child("w:r").append_child("w:t").text().set("深");
    ASSERT_EQ(BodyUnits::count(body), 1);

    QThread* worker = QThread::create([&] { BodyUnits::remove(BodyUnits::first(body)); });
    worker->setStackSize(256 * 1024);
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_EQ(BodyUnits::count(body), 0);
    EXPECT_FALSE(body.child("w:sdt")) << "the content control left empty goes too";
    EXPECT_TRUE(body.child("w:sectPr"));
}
