/*
 * Tests moving body units (paragraphs and tables) between packages: appendUnit pastes one unit at
 * the end of a target, insertDocument copies all of a source's units, and cutFirstUnit or
 * removeFirstUnit take units off the front of a source. Each test loads or builds a source and a
 * target, transfers, and mostly reloads the target from its serialized bytes so that only what is
 * stored is checked. The checks show that pictures, lists, styles, relationships, notes and
 * namespace declarations arrive in the target with ids that fit it. Helpers in the anonymous
 * namespaces read media bytes, namespace-resolved attributes and list formats, and cut an import
 * document into question and answer documents. Two tests run transfers on a thread with a 1 MB
 * stack so that per-element recursion would overflow, and one test needs an office conversion
 * bridge and skips without it.
 */
#include "PackageChecks.h"
#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/OfficeBridge.h"
#include "word/UnitTransfer.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

// SHA-256 of the fixture file's bytes, so a test can show the file on disk is the same after the
// test as before it.
QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(readFixture(path), QCryptographicHash::Sha256);
}

// Media bytes referenced by the main document, in order.
QList<QByteArray> pictures(DocxPackage& p)
{
    // Follows each a:blip in document order through its r:embed relationship from the main part to
    // the media part and takes that part's bytes. Comparing bytes rather than part names lets
    // tests check pictures that were renamed or shared in the target.
    QList<QByteArray> out;
    for (pugi::xpath_node n : p.document().select_nodes("//a:blip"))
        out.append(p.partData(
            p.targetPart(p.mainPartName(), QString::fromUtf8(n.node().attribute("r:embed").value()))));
    return out;
}

// Fixtures for these tests live in the "transfer/" subfolder of the fixture directory.
DocxPackage transferFixture(const char* name)
{
    return loadFixture(QStringLiteral("transfer/") + QLatin1String(name));
}

// Loads a fresh copy of the fixture on each call, so the returned bytes are the untouched source
// part to compare copies against.
QByteArray fixturePart(const char* fixture, const char* part)
{
    return transferFixture(fixture).partData(QString::fromLatin1(part));
}

// Attributes of a part as a namespace-aware reader sees them: "namespace|local=value" for each
// attribute whose local name is `local`, on elements named `element` (any namespace when empty).
QStringList attributesNamed(const QByteArray& xml, const QString& local, const QString& element = {})
{
    // QXmlStreamReader resolves each prefix to its namespace URI, so the result shows the
    // namespace an attribute is really bound to, whatever prefix the part uses. An attribute
    // restartNumberingAfterBreak="0" under some prefix comes out as "namespace
    // URI|restartNumberingAfterBreak=0".
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // Only start elements carry attributes; end elements, text and other tokens are skipped.
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // r.name() is the local name, so an element filter such as "chart" matches c:chart or any
        // other prefix.
        if (!element.isEmpty() && r.name() != element)
            continue;
        for (const QXmlStreamAttribute& a : r.attributes()) {
            if (a.name() == local)
                out.append(a.namespaceUri().toString() + QLatin1Char('|') + local + QLatin1Char('=') +
                           a.value().toString());
        }
    }
    return out;
}

// The relationship a namespace-aware reader finds on the first `element` of a part.
Relationship referenceOf(DocxPackage& p, const QString& part, const QString& element)
{
    // Relationship ids appear under the local names id, embed or relid depending on the markup;
    // all three are gathered on the matching elements.
    QStringList refs = attributesNamed(p.partData(part), QStringLiteral("id"), element) +
                       attributesNamed(p.partData(part), QStringLiteral("embed"), element) +
                       attributesNamed(p.partData(part), QStringLiteral("relid"), element);
    for (const QString& r : refs) {
        // Only attributes in the relationships or office namespace count, so a plain id such as a
        // drawing's docPr id is passed over. section('=', 1) takes the value after the first '='.
        if (r.startsWith(kRelationshipsNs + QLatin1Char('|')) || r.startsWith(kOfficeNs + QLatin1Char('|')))
            return p.relationship(part, r.section(QLatin1Char('='), 1));
    }
    // An empty Relationship is returned when nothing matches; callers test it with isValid.
    return {};
}

// One string per body unit, in body order; paragraph texts end in "\r" as the expectations below
// show.
QStringList texts(DocxPackage& p)
{
    QStringList out;
    for (pugi::xml_node u : BodyUnits::units(p.body()))
        out.append(BodyUnits::text(u));
    return out;
}

// Follows the chain numId on the paragraph, then w:num with that id, then its abstractNumId, then
// w:abstractNum with that id, then level 0's numFmt. The paragraph must be a list item and the
// package must have numbering for the chain to resolve.
QString numFormat(DocxPackage& p, pugi::xml_node paragraph)
{
    const char* numId = paragraph.child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").value();
    pugi::xml_node root = p.numbering(false)->document_element();
    pugi::xml_node num = root.find_child_by_attribute("w:num", "w:numId", numId);
    pugi::xml_node abs = root.find_child_by_attribute(
        "w:abstractNum", "w:abstractNumId", num.child("w:abstractNumId").attribute("w:val").value());
    return QString::fromUtf8(
        abs.find_child_by_attribute("w:lvl", "w:ilvl", "0").child("w:numFmt").attribute("w:val").value());
}

// Reads the import document the way the import does: cut units into a question document and an
// answer document, blank paragraphs between them.
struct Question
{
    // Both start as new empty documents, so cut units land before each one's own closing paragraph
    // and section.
    DocxPackage content = DocxPackage::createEmpty();
    DocxPackage answer = DocxPackage::createEmpty();
};

// Expects this layout: a begin marker unit, blanks, then for each question a parameter line,
// blanks, question units, blanks, answer units, blanks, until a unit whose text is the end marker.
// Blank units end each run of content, and the begin marker, parameter lines and blanks are
// discarded, not kept. On success only the end marker is left in the source.
std::vector<Question> split(DocxPackage& source)
{
    std::vector<Question> out;
    // Re-read on each use, because every remove or cut changes which unit comes first.
    auto first = [&] { return BodyUnits::first(source.body()); };
    auto skipBlanks = [&] {
        while (BodyUnits::isBlank(first()))
            UnitTransfer::removeFirstUnit(source);
    };
    // The begin marker is removed without checking its text.
    UnitTransfer::removeFirstUnit(source); // $TEXT$BEGIN$
    skipBlanks();
    // The comparison includes the trailing "\r" that BodyUnits::text gives a paragraph.
    while (BodyUnits::text(first()) != QStringLiteral("$TEXT$END$\r")) {
        UnitTransfer::removeFirstUnit(source); // parameter line
        skipBlanks();
        Question q;
        // cutFirstUnit moves the unit and whatever it refers to into the question's package and
        // takes it out of the source.
        while (!BodyUnits::isBlank(first()))
            UnitTransfer::cutFirstUnit(source, q.content);
        skipBlanks();
        while (!BodyUnits::isBlank(first()))
            UnitTransfer::cutFirstUnit(source, q.answer);
        skipBlanks();
        out.push_back(std::move(q));
    }
    return out;
}

} // namespace

// The import fixture holds three questions, each with one picture, two list items and an answer;
// the third also has a table.
TEST(UnitTransfer, SplittingAnImportDocumentLosesNothing)
{
    const QByteArray before = fileHash(QStringLiteral("import.docx"));
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    // A second copy is loaded because split empties the source, and the pictures must be read
    // before that.
    DocxPackage reference = loadFixture(QStringLiteral("import.docx"));
    const QList<QByteArray> sourcePictures = pictures(reference);
    ASSERT_EQ(sourcePictures.size(), 3);

    std::vector<Question> questions = split(source);
    ASSERT_EQ(questions.size(), 3u);
    for (int i = 0; i < int(questions.size()); ++i) {
        Question& q = questions[i];
        // Reload from bytes: what is stored is what is checked.
        DocxPackage content = DocxPackage::fromBytes(q.content.toBytes());
        DocxPackage answer = DocxPackage::fromBytes(q.answer.toBytes());
        const QStringList t = texts(content);
        // Question numbers run from 1, so index i expects number i + 1.
        EXPECT_EQ(t.first(), QStringLiteral("第%1题：下列说法正确的是哪一项？\r").arg(i + 1));
        EXPECT_EQ(DocumentText::firstParagraph(content), t.first());
        EXPECT_TRUE(t.contains(QStringLiteral("选项A\r")) && t.contains(QStringLiteral("选项B\r")));
        // The empty document's own last paragraph stays at the end, after every unit cut into it.
        EXPECT_TRUE(BodyUnits::isBlank(BodyUnits::units(content.body()).last()))
            << "the document's own last paragraph";
        // Answers alternate by index: even questions expect "B", odd ones "√".
        EXPECT_EQ(texts(answer).first(), i % 2 ? QStringLiteral("√\r") : QStringLiteral("B\r"));
        // The same picture bytes.
        ASSERT_EQ(pictures(content).size(), 1);
        // Picture i of the source must land byte for byte in question i.
        EXPECT_EQ(pictures(content).first(), sourcePictures.at(i));
        // The two list items pasted one after the other stay one decimal list.
        QList<pugi::xml_node> items;
        for (pugi::xml_node u : BodyUnits::units(content.body()))
            if (u.child("w:pPr").child("w:numPr"))
                items.append(u);
        // Exactly two list paragraphs per question; they must share a numId so they keep counting
        // as one list in the new document.
        ASSERT_EQ(items.size(), 2);
        EXPECT_STREQ(items[0].child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").value(),
                     items[1].child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").value());
        EXPECT_EQ(numFormat(content, items[0]), QStringLiteral("decimal"));
        expectConsistent(content);
        if (i == 2) {
            // Six units counting the trailing blank paragraph; a table counts as one unit whatever
            // its rows hold.
            EXPECT_EQ(BodyUnits::count(content.body()), 6) << "question 3 holds its table as one unit";
        }
    }
    // Only the end marker is left, since split stops on it without removing it.
    EXPECT_EQ(texts(source), QStringList{QStringLiteral("$TEXT$END$\r")});
    EXPECT_EQ(fileHash(QStringLiteral("import.docx")), before) << "the source file is never written";
}

// The sample target already has a picture, a list and styles of its own, so ids and parts from the
// source must be fitted around them.
TEST(UnitTransfer, PasteIntoADocumentWithItsOwnPicturesListsAndStyles)
{
    DocxPackage target = loadFixture(QStringLiteral("sample.docx"));
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    const QList<QByteArray> targetPicturesBefore = pictures(target);
    // Counts the target's w:num entries so that exactly one new list can be detected after the
    // paste.
    const int numsBefore = int(target.numbering(false)->document_element().select_nodes("w:num").size());
    // Unit 5 of the sample is one of its own list items, used to show its format is unchanged
    // afterwards.
    const QString targetListFormat = numFormat(target, BodyUnits::at(target.body(), 5));

    // Questions 1 and 3 use the same picture: pasted twice, stored once.
    const QList<pugi::xml_node> units = BodyUnits::units(source.body());
    // Units 5, 6, 23 and 24 of the import document, taken from the first and third questions,
    // which use the same picture.
    for (int index : {5, 6, 23, 24})
        UnitTransfer::appendUnit(source, units.at(index), target);

    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    expectConsistent(saved);
    const QList<QByteArray> after = pictures(saved);
    // Two new picture references, one per pasted picture, are added after the target's own.
    ASSERT_EQ(after.size(), targetPicturesBefore.size() + 2);
    EXPECT_EQ(after.mid(0, targetPicturesBefore.size()), targetPicturesBefore);
    int media = 0;
    for (const QString& name : saved.partNames())
        media += name.startsWith(QLatin1String("word/media/"));
    // Only two media parts in all: the same bytes pasted twice are stored once and both references
    // point at that part.
    EXPECT_EQ(media, 2) << "one picture of the target, one shared by both pasted questions";
    // The target's own list is untouched; the pasted one is a new list.
    EXPECT_EQ(numFormat(saved, BodyUnits::at(saved.body(), 5)), targetListFormat);
    // The two pasted list items share one new w:num rather than taking over the target's list.
    EXPECT_EQ(int(saved.numbering(false)->document_element().select_nodes("w:num").size()), numsBefore + 1);
    const QStringList t = texts(saved);
    // In the saved body the pasted units show up from index 11: a blank paragraph, then the first
    // option.
    EXPECT_EQ(t.mid(11, 2), (QStringList{QStringLiteral("\r"), QStringLiteral("选项A\r")}));
}

TEST(UnitTransfer, StylesAreMatchedByNameAndCopiedWhenMissing)
{
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    // Unit 6 of the import document is a list item with a paragraph style.
    pugi::xml_node listItem = BodyUnits::at(source.body(), 6);
    const QString sourceStyle =
        QString::fromUtf8(listItem.child("w:pPr").child("w:pStyle").attribute("w:val").value());
    ASSERT_FALSE(sourceStyle.isEmpty());

    // A target whose style of the same name has another id (as a Chinese word processor writes).
    DocxPackage chinese = DocxPackage::createEmpty();
    pugi::xml_node style = chinese.styles(true)->document_element().append_child("w:style");
    style.append_attribute("w:type") = "paragraph";
    style.append_attribute("w:styleId") = "a5";
    style.append_child("w:name").append_attribute("w:val") = "List Number";
    pugi::xml_node copy = UnitTransfer::appendUnit(source, listItem, chinese);
    // The pasted paragraph points at the target's id "a5" instead of the source's id.
    EXPECT_STREQ(copy.child("w:pPr").child("w:pStyle").attribute("w:val").value(), "a5");

    // A new document without that style shows the other case: the style definition is copied into
    // the target.
    DocxPackage plain = DocxPackage::createEmpty();
    copy = UnitTransfer::appendUnit(source, listItem, plain);
    const QByteArray id = copy.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    pugi::xml_node copied = plain.styles(false)->document_element().find_child_by_attribute(
        "w:style", "w:styleId", id.constData());
    ASSERT_TRUE(copied);
    EXPECT_STREQ(copied.child("w:name").attribute("w:val").value(), "List Number");
    // The copied style's basedOn id must also exist in the target's styles, so the chain of
    // definitions comes along.
    EXPECT_TRUE(plain.styles(false)->document_element().find_child_by_attribute(
        "w:style", "w:styleId", copied.child("w:basedOn").attribute("w:val").value()))
        << "the style it is based on comes too";
}

TEST(UnitTransfer, HyperlinksEquationsTextBoxesAndNotesTravel)
{
    DocxPackage source = DocxPackage::createEmpty();
    // An external hyperlink relationship on the source's main part; its id goes into the fragment
    // below.
    const QString rel = source.addRelationship(
        source.mainPartName(),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"),
        QStringLiteral("https://example.org/"), true);
    pugi::xml_document frag;
    const QByteArray xml =
        R"(<w:p xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:hyperlink r:id=")" +
        rel.toUtf8() +
        R"("><w:r><w:t>link</w:t></w:r></w:hyperlink><w:bookmarkStart w:id="0" w:name="q1"/><w:r><w:footnoteReference w:id="1"/></w:r><w:bookmarkEnd w:id="0"/></w:p>)";
    // The fragment declares w and r itself, so it parses as a standalone document before being
    // copied into the body.
    frag.load_string(xml.constData());
    // Placed before the first child, the hand-built paragraph is the source's first unit.
    pugi::xml_node p = source.body().insert_copy_before(frag.document_element(), source.body().first_child());
    // A footnotes part holding note 1, which the paragraph's footnoteReference names; the
    // relationship added below ties it to the main part.
    pugi::xml_document& notes = source.createXmlPart(
        QStringLiteral("word/footnotes.xml"), "w:footnotes",
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"));
    pugi::xml_document note;
    note.load_string(
        R"(<w:footnote xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" w:id="1"><w:p><w:r><w:t>脚注</w:t></w:r></w:p></w:footnote>)");
    notes.document_element().append_copy(note.document_element());
    source.addRelationship(
        source.mainPartName(),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"),
        QStringLiteral("footnotes.xml"));

    // The same fixture is loaded as source and as target, so target already holds one equation and
    // one text box before the paste.
    DocxPackage sample = loadFixture(QStringLiteral("sample.docx"));
    DocxPackage target = loadFixture(QStringLiteral("sample.docx"));
    // Units 8 and 9 of the sample are an equation and a text box.
    for (int i : {8, 9}) // equation, text box
        UnitTransfer::appendUnit(sample, BodyUnits::at(sample.body(), i), target);
    pugi::xml_node copy = UnitTransfer::appendUnit(source, p, target);
    // The paragraph is pasted twice, so both copies bring a bookmark and the names must not
    // collide.
    UnitTransfer::appendUnit(source, p, target); // twice: bookmark names stay unique

    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    expectConsistent(saved);
    // The saved hyperlink's r:id must name an external relationship in the target with the
    // original address.
    const Relationship link = saved.relationship(
        saved.mainPartName(),
        QString::fromUtf8(saved.document().select_node("//w:hyperlink").node().attribute("r:id").value()));
    EXPECT_TRUE(link.external);
    EXPECT_EQ(link.target, QStringLiteral("https://example.org/"));
    // Two equations and two copies of the text box's text: the target's own plus the pasted ones.
    EXPECT_EQ(saved.document().select_nodes("//m:oMath").size(), 2u);
    EXPECT_EQ(DocumentText::plainText(saved).count(QStringLiteral("装订线 内 不 要 答 题")), 2);
    // The target gains a footnotes part through the main part's relationship, holding the pasted
    // note's text.
    const QString notesPart = saved.mainRelatedPart(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes");
    ASSERT_FALSE(notesPart.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(saved.partData(notesPart)).contains(QStringLiteral("脚注")));
    QSet<QString> names;
    for (pugi::xpath_node b : saved.document().select_nodes("//w:bookmarkStart"))
        names.insert(QString::fromUtf8(b.node().attribute("w:name").value()));
    // Two distinct bookmark names are expected in the saved document after two pastes of one
    // bookmark.
    EXPECT_EQ(names.size(), 2);
    Q_UNUSED(copy);
}

TEST(UnitTransfer, InsertDocumentAtAPosition)
{
    DocxPackage target = loadFixture(QStringLiteral("import.docx"));
    DocxPackage source = loadFixture(QStringLiteral("sample.docx"));
    const QStringList before = texts(target);
    const QStringList inserted = texts(source);
    // Inserts every unit of the sample at unit index 1 of the import document and returns the
    // inserted copies.
    const QList<pugi::xml_node> copies = UnitTransfer::insertDocument(target, source, 1);
    EXPECT_EQ(copies.size(), inserted.size());
    QStringList expected = before;
    // Splices the source's texts into the target's list at index 1, the order insertDocument must
    // give.
    for (int i = 0; i < inserted.size(); ++i)
        expected.insert(1 + i, inserted.at(i));
    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    EXPECT_EQ(texts(saved), expected);
    // Four pictures: the import document's three plus the sample's one.
    EXPECT_EQ(pictures(saved).size(), 4);
    expectConsistent(saved);
    // No sectPr remains inside a paragraph's properties, so the source's section breaks are not
    // carried into the target.
    EXPECT_FALSE(saved.body().select_node(".//w:pPr/w:sectPr"))
        << "the source's section settings stay behind";
}

namespace {

// The wordprocessingML main and relationships namespaces, declared on the wrapper element
// documentWithBody builds.
const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Puts body XML (w: and r: declared by the caller's fragment) before the closing section of a new
// document and returns it.
DocxPackage documentWithBody(const QByteArray& fragment)
{
    // The new document's first paragraph is removed below and the fragment's elements go where it
    // was, before the body's sectPr.
    DocxPackage p = DocxPackage::createEmpty();
    pugi::xml_document frag;
    // The wrapper <x> only exists to declare w and r so the fragment parses; its children, not the
    // wrapper, are copied.
    const QByteArray wrapped =
        QByteArray("<x xmlns:w=\"") + kW + "\" xmlns:r=\"" + kR + "\">" + fragment + "</x>";
    EXPECT_TRUE(frag.load_buffer(wrapped.constData(), size_t(wrapped.size())));
    pugi::xml_node body = p.body();
    body.remove_child(body.child("w:p"));
    for (pugi::xml_node c : frag.document_element().children())
        body.insert_copy_before(c, body.child("w:sectPr"));
    return p;
}

QString pdfText(const QByteArray& pdf)
{
    // pdftotext reads a file, so the PDF bytes are written to a temporary directory removed when
    // dir goes out of scope.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.pdf")));
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    // The output argument "-" sends the extracted text to standard output; the wait is capped at
    // 30 seconds.
    p.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    p.waitForFinished(30000);
    // Removing all whitespace stops line breaks and spacing in the PDF from splitting the expected
    // phrases.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// Word 2013 and later declare w14, w15, w16cid, w16du ... on each part's root and use them in list
// definitions, styles and notes; what is pasted must find its prefixes declared in the target's parts.
TEST(UnitTransfer, WrittenPartsDeclareEveryPrefixTheyUse)
{
    // Each target is made fresh per fixture by its factory, so one transfer never sees another's
    // output.
    struct Target
    {
        const char* name;
        std::function<DocxPackage()> make;
    };
    const QList<Target> targets = {
        {"a new document", [] { return DocxPackage::createEmpty(); }},
        {"LibreOffice's document", [] { return loadFixture(QStringLiteral("sample.docx")); }},
        {"a document binding w15 to something else",
         [] {
             DocxPackage p = DocxPackage::createEmpty();
             // Binds the prefix w15 to another namespace in the target's numbering part, so pasted
             // markup must not rely on the prefix already being declared there.
             p.numbering(true)->document_element().append_attribute("xmlns:w15") = "urn:example:not-w15";
             return p;
         }},
    };
    // Four fixtures, each pasted into each of the three targets: twelve combinations.
    for (const char* fixture :
         {"word2013-question.docx", "web-missing-media.docx", "sdk-chart.docx", "web-table-first.docx"}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(fixture) + " into " + t.name);
            DocxPackage source = transferFixture(fixture);
            DocxPackage target = t.make();
            // insertDocument copies without taking units out of the source, so cutFirstUnit can
            // still move the source's first unit afterwards.
            UnitTransfer::insertDocument(target, source);
            UnitTransfer::cutFirstUnit(source, target);
            const QByteArray bytes = target.toBytes();
            // Every combination must yield a package that passes the shared validity check.
            expectValidPackage(bytes);
            // Only the word2013-question fixture has known content to check in detail; the rest
            // are checked for validity alone.
            if (QByteArray(fixture) != "word2013-question.docx")
                continue;
            // What Word wrote travelled, in its own namespaces.
            DocxPackage saved = DocxPackage::fromBytes(bytes);
            const QString numbering = saved.mainRelatedPart(
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering");
            // Every restartNumberingAfterBreak attribute must resolve to its own namespace with
            // its value 0, whatever prefix the target uses.
            const QStringList restart =
                attributesNamed(saved.partData(numbering), QStringLiteral("restartNumberingAfterBreak"));
            EXPECT_FALSE(restart.isEmpty());
            for (const QString& a : restart)
                EXPECT_EQ(a, QStringLiteral("http://schemas.microsoft.com/office/word/2012/wordml|"
                                            "restartNumberingAfterBreak=0"));
            const QString notes = saved.mainRelatedPart(
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes");
            EXPECT_TRUE(
                QString::fromUtf8(saved.partData(notes)).contains(QStringLiteral("质数只有两个因数。")));
            // The note's dateUtc attribute keeps its namespace and the value the fixture gives it.
            EXPECT_EQ(attributesNamed(saved.partData(notes), QStringLiteral("dateUtc")).value(0),
                      QStringLiteral("http://schemas.microsoft.com/office/word/2023/wordml/word16du|"
                                     "dateUtc=2024-05-01T02:00:00Z"));
            const QString styles = saved.mainRelatedPart(
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
            // A style unique to the fixture shows its style definitions were copied.
            EXPECT_TRUE(QString::fromUtf8(saved.partData(styles)).contains(QStringLiteral("题干")));
            // The ligatures element's val attribute keeps its 2010 wordml namespace with the value
            // none.
            EXPECT_TRUE(
                attributesNamed(saved.partData(styles), QStringLiteral("val"), QStringLiteral("ligatures"))
                    .contains(
                        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordml|val=none")));
        }
    }
}

TEST(UnitTransfer, PastedWord2013DocumentOpensInLibreOffice)
{
    // Needs the office conversion bridge; without it the test is skipped.
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    DocxPackage target = DocxPackage::createEmpty();
    // The target has text of its own before the two documents are inserted after it.
    DocumentBuilder(target).typeText(QStringLiteral("试卷"));
    DocxPackage question = transferFixture("word2013-question.docx");
    DocxPackage chart = transferFixture("sdk-chart.docx");
    UnitTransfer::insertDocument(target, question);
    UnitTransfer::insertDocument(target, chart);
    QByteArray pdf;
    // The conversion must not throw, and the PDF must have at least one page.
    ASSERT_NO_THROW(pdf = OfficeBridge().docxToPdf(target.toBytes()));
    EXPECT_GE(OfficeBridge::pdfPageCount(pdf), 1);
    // Without pdftotext the test ends after the page count, without checking text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    const QString text = pdfText(pdf);
    // Phrases from the question, its note and the chart document must appear in the PDF text.
    for (const char* expected :
         {"下列哪个数是质数？", "质数只有两个因数。", "写出10以内最大的质数。", "成绩分布", "不及格"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// A picture whose media part is missing keeps its frame but not the source's relationship id, which
// names another part (or nothing) in the target; a second transfer from that target stays valid.
TEST(UnitTransfer, PicturesWhoseMediaIsMissingLoseOnlyTheReference)
{
    // The fixture has three pictures: one whose media part is missing, one whose relationship is
    // missing, and a PNG whose SVG extension names a missing part.
    DocxPackage source = transferFixture("web-missing-media.docx");
    DocxPackage first = DocxPackage::createEmpty();
    UnitTransfer::insertDocument(first, source);
    DocxPackage second = DocxPackage::createEmpty();
    // Copying from the first target into a second shows the output of one transfer is valid input
    // for another.
    UnitTransfer::insertDocument(second, first);
    const QByteArray png = fixturePart("web-missing-media.docx", "word/media/image2.png");

    for (DocxPackage* p : {&first, &second}) {
        const QByteArray bytes = p->toBytes();
        expectValidPackage(bytes);
        DocxPackage saved = DocxPackage::fromBytes(bytes);
        EXPECT_EQ(texts(saved).first(), QStringLiteral("缺图的题\r"));
        const pugi::xpath_node_set blips = saved.document().select_nodes("//a:blip");
        ASSERT_EQ(blips.size(), 3u) << "the picture frames stay";
        // The first two frames stay but lose r:embed rather than keeping an id that would name
        // another part of the target or none.
        EXPECT_FALSE(blips[0].node().attribute("r:embed")) << "its media part is missing";
        EXPECT_FALSE(blips[1].node().attribute("r:embed")) << "its relationship is missing";
        const QString embed = QString::fromUtf8(blips[2].node().attribute("r:embed").value());
        EXPECT_EQ(
            saved.relationship(saved.mainPartName(), embed).type,
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"));
        // The third picture's relationship is an image relationship and its part holds the
        // source's PNG bytes.
        EXPECT_EQ(saved.partData(saved.targetPart(saved.mainPartName(), embed)), png);
        EXPECT_FALSE(saved.document().select_node("//*[local-name()='svgBlip']"))
            << "the SVG whose part is missing goes, its PNG stays";
        // The a:ext element with that uri stays in the blip's extension list after the SVG element
        // is removed.
        EXPECT_TRUE(blips[2]
                        .node()
                        .child("a:extLst")
                        .find_child_by_attribute("a:ext", "uri", "{28A0092B-C50C-407E-A947-70E740481C1C}"));
        // Exactly one settings relationship: a dropped reference must not bring a second settings
        // part.
        int settings = 0;
        for (const Relationship& r : saved.relationships(saved.mainPartName()))
            settings += r.target.endsWith(QLatin1String("settings.xml"));
        EXPECT_EQ(settings, 1);
    }
}

// An id that names a part of another kind (left by an earlier faulty transfer) is dropped rather than
// followed: the target must not get a second styles or settings part as a "picture". Likewise a note
// or style the source does not have: its id would name one of the target's.
TEST(UnitTransfer, AReferenceToAPartOfTheWrongKindIsDropped)
{
    // A new document's rId1 is its styles part and rId2 its settings part.
    DocxPackage damaged = documentWithBody(
        R"(<w:p><w:hyperlink r:id="rId2"><w:r><w:t>链接</w:t></w:r></w:hyperlink></w:p>)"
        R"(<w:p><w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
        R"(<wp:extent cx="9525" cy="9525"/><wp:docPr id="1" name="p"/><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:nvPicPr><pic:cNvPr id="0" name="p"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rId1"/></pic:blipFill>)"
        R"(<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)");
    // The damaged source's hyperlink names rId2 and its picture names rId1, ids that point at
    // settings and styles rather than a link and an image.
    DocxPackage target = DocxPackage::createEmpty();
    UnitTransfer::insertDocument(target, damaged);
    const QByteArray bytes = target.toBytes();
    expectValidPackage(bytes);
    DocxPackage saved = DocxPackage::fromBytes(bytes);
    // Only the new document's own styles and settings relationships remain; nothing was added for
    // the wrong-kind references.
    EXPECT_EQ(saved.relationships(saved.mainPartName()).size(), 2) << "styles and settings, nothing more";
    EXPECT_FALSE(saved.document().select_node("//a:blip").node().attribute("r:embed"));
    EXPECT_FALSE(saved.document().select_node("//w:hyperlink").node().attribute("r:id"));
    // The hyperlink's text stays even though its reference was dropped.
    EXPECT_EQ(texts(saved).first(), QStringLiteral("链接\r"));

    // A paragraph naming style a3 and footnote 1, neither of which this source defines.
    DocxPackage noNotes =
        documentWithBody(R"(<w:p><w:pPr><w:pStyle w:val="a3"/></w:pPr><w:r><w:t>无注</w:t></w:r>)"
                         R"(<w:r><w:footnoteReference w:id="1"/></w:r></w:p>)");
    // The target defines both ids, so mapping them would wrongly tie the paste to the target's own
    // note and style.
    DocxPackage word = transferFixture("word2013-question.docx"); // has footnote 1 and style a3
    pugi::xml_node copy = UnitTransfer::appendUnit(noNotes, BodyUnits::first(noNotes.body()), word);
    EXPECT_EQ(BodyUnits::text(copy), QStringLiteral("无注\r"));
    // The footnote reference and the paragraph style are removed, while the text stays.
    EXPECT_FALSE(copy.select_node(".//w:footnoteReference"));
    EXPECT_FALSE(copy.child("w:pPr").child("w:pStyle"));
    expectValidPackage(word.toBytes());
}

// Relationship attributes are known by their namespace: the Open XML SDK's p6:id on a chart, VML's
// o:relid on a picture; drawing ids are made unique whatever prefix wordprocessingDrawing has.
TEST(UnitTransfer, ReferencesAreFoundByNamespaceNotPrefix)
{
    DocxPackage source = transferFixture("sdk-chart.docx");
    // The sample already has a drawing; its docPr id is reused below to force a clash.
    DocxPackage target = loadFixture(QStringLiteral("sample.docx"));
    const QString takenId =
        QString::fromUtf8(target.document().select_node("//wp:docPr").node().attribute("id").value());
    ASSERT_FALSE(takenId.isEmpty());
    // Uses the prefix p6 for the relationships namespace on the hyperlink and wpd for
    // wordprocessingDrawing, and gives the drawing the docPr id already taken in the target.
    DocxPackage prefixed = documentWithBody(
        R"(<w:p><w:hyperlink xmlns:p6="http://schemas.openxmlformats.org/officeDocument/2006/relationships" p6:id="rId9">)"
        R"(<w:r><w:t>网址</w:t></w:r></w:hyperlink></w:p>)"
        R"(<w:p><w:r><w:drawing><wpd:inline xmlns:wpd="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
        R"(<wpd:extent cx="9525" cy="9525"/><wpd:docPr id=")" +
        takenId.toUtf8() +
        R"(" name="shape"/>)"
        R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="urn:example:none"/></a:graphic>)"
        R"(</wpd:inline></w:drawing></w:r></w:p>)");
    // The hyperlink's rId9 gets its relationship added to the rels part by hand, as an external
    // link.
    pugi::xml_node rel = prefixed.xml(QStringLiteral("word/_rels/document.xml.rels"))
                             .document_element()
                             .append_child("Relationship");
    rel.append_attribute("Id") = "rId9";
    rel.append_attribute("Type") =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
    rel.append_attribute("Target") = "https://example.org/p6";
    rel.append_attribute("TargetMode") = "External";
    UnitTransfer::insertDocument(target, source);
    UnitTransfer::insertDocument(target, prefixed);

    const QByteArray bytes = target.toBytes();
    expectValidPackage(bytes);
    DocxPackage saved = DocxPackage::fromBytes(bytes);
    const QString main = saved.mainPartName();
    // The chart reference is found through its namespace, and must resolve to a chart relationship
    // whose part holds the fixture's chart bytes and content type.
    const Relationship chart = referenceOf(saved, main, QStringLiteral("chart"));
    ASSERT_TRUE(chart.isValid()) << "the chart keeps a reference";
    EXPECT_EQ(chart.type,
              QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart"));
    const QString chartPart = DocxPackage::resolvePartName(main, chart.target);
    EXPECT_EQ(saved.partData(chartPart), fixturePart("sdk-chart.docx", "word/charts/chart1.xml"));
    EXPECT_EQ(saved.contentType(chartPart),
              QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml"));
    // The chart part's own externalData relationship must lead to the embedded workbook, copied
    // with its bytes and content type.
    const Relationship workbook = referenceOf(saved, chartPart, QStringLiteral("externalData"));
    const QString workbookPart = DocxPackage::resolvePartName(chartPart, workbook.target);
    EXPECT_EQ(saved.partData(workbookPart), fixturePart("sdk-chart.docx", "word/embeddings/package.xlsx"));
    EXPECT_EQ(saved.contentType(workbookPart),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));

    // The VML imagedata's o:relid counts as a relationship id and resolves to the fixture's
    // picture bytes.
    const Relationship vml = referenceOf(saved, main, QStringLiteral("imagedata"));
    ASSERT_TRUE(vml.isValid()) << "o:relid is a relationship id";
    EXPECT_EQ(saved.partData(DocxPackage::resolvePartName(main, vml.target)),
              fixturePart("sdk-chart.docx", "word/media/image.png"));

    // The hyperlink written with p6:id must arrive as an external link to its address.
    const Relationship link = referenceOf(saved, main, QStringLiteral("hyperlink"));
    EXPECT_TRUE(link.external);
    EXPECT_EQ(link.target, QStringLiteral("https://example.org/p6"));
}

// Parts copied from a package whose content types are incomplete still get one in the target, and a
// part name the target could not use (no extension) gets one.
TEST(UnitTransfer, CopiedPartsGetContentTypesAndUsableNames)
{
    struct Case
    {
        const char* name;
        const char* part;
        // nullptr means no override is passed to setPartData, so the source declares no type for
        // this part.
        const char* override; // content type the source declares for the part, or nullptr
        const char* expectedType;
    };
    // Cases: an extension the source declares no type for, a part without extension whose type
    // comes from the override, and an EMF picture.
    const QList<Case> cases = {
        {"an extension the source declares no type for", "word/media/photo.jpg", nullptr, "image/jpeg"},
        {"a part without extension", "word/media/image7", "image/png", "image/png"},
        {"a vector picture", "word/media/formula.emf", nullptr, "image/x-emf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxPackage source = documentWithBody(
            R"(<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" style="width:9pt;height:9pt">)"
            R"(<v:imagedata r:id="rIdPic"/></v:shape></w:pict></w:r></w:p>)");
        // Distinct bytes per case, so the copied part can be matched to its source.
        const QByteArray bytes = QByteArray("picture bytes of ") + c.part;
        source.setPartData(QString::fromLatin1(c.part), bytes,
                           c.override ? QString::fromLatin1(c.override) : QString());
        pugi::xml_node rel = source.xml(QStringLiteral("word/_rels/document.xml.rels"))
                                 .document_element()
                                 .append_child("Relationship");
        rel.append_attribute("Id") = "rIdPic";
        rel.append_attribute("Type") =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
        // mid(5) drops "word/", because the main part's relationship targets resolve relative to
        // word/; "word/media/image7" becomes "media/image7".
        rel.append_attribute("Target") = QString::fromLatin1(c.part).mid(5).toUtf8().constData();

        DocxPackage target = DocxPackage::createEmpty();
        UnitTransfer::insertDocument(target, source);
        const QByteArray written = target.toBytes();
        expectValidPackage(written);
        DocxPackage saved = DocxPackage::fromBytes(written);
        // The picture is reached through imagedata's r:id, so the check follows whatever name the
        // target chose for the copied part.
        const Relationship ref = referenceOf(saved, saved.mainPartName(), QStringLiteral("imagedata"));
        ASSERT_TRUE(ref.isValid());
        const QString copied = DocxPackage::resolvePartName(saved.mainPartName(), ref.target);
        EXPECT_EQ(saved.partData(copied), bytes);
        // The content type must be known in the target: from the extension, or from the source's
        // override when the name has no extension.
        EXPECT_EQ(saved.contentType(copied), QString::fromLatin1(c.expectedType));
    }
}

// A list with a picture bullet brings the bullet (and its image, related from the numbering part).
TEST(UnitTransfer, PictureBulletsTravelWithTheirList)
{
    DocxPackage target = DocxPackage::createEmpty();
    // The same fixture is inserted twice, so each paste brings its own picture bullet, and the
    // second must get a new id.
    for (int i = 0; i < 2; ++i) { // two sources: two bullets, two ids
        DocxPackage source = transferFixture("word2013-question.docx");
        UnitTransfer::insertDocument(target, source);
    }
    const QByteArray bytes = target.toBytes();
    expectValidPackage(bytes);
    DocxPackage saved = DocxPackage::fromBytes(bytes);
    pugi::xml_node numbering = saved.numbering(false)->document_element();
    const pugi::xpath_node_set bullets = numbering.select_nodes("w:numPicBullet");
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_STRNE(bullets[0].node().attribute("w:numPicBulletId").value(),
                 bullets[1].node().attribute("w:numPicBulletId").value());
    // Picture bullets must precede the numbering part's other children.
    EXPECT_STREQ(numbering.first_child().name(), "w:numPicBullet") << "bullets come first";
    const QString numberingPart = saved.mainRelatedPart(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering");
    // Each level that uses a picture bullet must point at a bullet that exists in the target.
    for (pugi::xpath_node lvl : numbering.select_nodes("w:abstractNum/w:lvl[w:lvlPicBulletId]")) {
        const char* id = lvl.node().child("w:lvlPicBulletId").attribute("w:val").value();
        pugi::xml_node bullet = numbering.find_child_by_attribute("w:numPicBullet", "w:numPicBulletId", id);
        ASSERT_TRUE(bullet) << id;
        // The bullet's VML image relates from the numbering part, not the main part, and must
        // resolve to the fixture's PNG bytes.
        const QString rid =
            QString::fromUtf8(bullet.select_node(".//v:imagedata").node().attribute("r:id").value());
        EXPECT_EQ(saved.partData(saved.targetPart(numberingPart, rid)),
                  fixturePart("word2013-question.docx", "word/media/image2.png"));
    }
}

// 100,000 nested elements are copied, remapped and cut on a thread with a small stack (1 MB, as on
// Windows): nothing on the way may recurse per element.
TEST(UnitTransfer, DeeplyNestedContentMovesWithoutRecursion)
{
    // Each level adds one w:customXml around the next, so the deepest run sits 100,000 elements
    // below the paragraph.
    constexpr int depth = 100000;
    DocxPackage source = DocxPackage::createEmpty();
    pugi::xml_node p = source.body().child("w:p");
    pugi::xml_node inner = p;
    for (int i = 0; i < depth; ++i) {
        inner = inner.append_child("w:customXml");
        inner.append_attribute("w:element") = "q";
    }
    // A run at the bottom and one directly in the paragraph, so both ends of the nesting can be
    // checked.
    inner.append_child("w:r").append_child("w:t").text().set("深");
    p.append_child("w:r").append_child("w:t").text().set("浅");

    DocxPackage pasted = DocxPackage::createEmpty();
    DocxPackage inserted = DocxPackage::createEmpty();
    DocxPackage built = DocxPackage::createEmpty();
    DocxPackage cut = DocxPackage::createEmpty();
    // The four transfers run in this order because cutFirstUnit takes the paragraph out of the
    // source, which the three copies before it still need.
    QThread* worker = QThread::create([&] {
        UnitTransfer::appendUnit(source, BodyUnits::first(source.body()), pasted);
        UnitTransfer::insertDocument(inserted, source);
        DocumentBuilder b(built);
        b.typeText(QStringLiteral("1. "));
        b.insertDocument(source);
        UnitTransfer::cutFirstUnit(source, cut);
    });
    // 1 << 20 is 1,048,576 bytes, the small stack the nesting must fit in.
    worker->setStackSize(1 << 20);
    worker->start();
    // Waits up to 120 seconds for the worker to finish.
    ASSERT_TRUE(worker->wait(120000));
    delete worker;

    for (DocxPackage* d : {&pasted, &inserted, &built, &cut}) {
        // Down the chain of copies to the innermost run.
        pugi::xml_node n = d->document().select_node("//w:p/w:customXml").node();
        int levels = 0;
        while (n && !std::strcmp(n.name(), "w:customXml")) {
            ++levels;
            pugi::xml_node next = n.child("w:customXml");
            n = next ? next : n.child("w:r");
        }
        EXPECT_EQ(levels, depth);
        EXPECT_STREQ(n.child("w:t").child_value(), "深");
    }
    // One of them as a reader sees it.
    const QByteArray xml = pasted.partData(pasted.mainPartName());
    const XmlPartScan scan = scanXmlPart(xml);
    EXPECT_TRUE(scan.problems.isEmpty()) << scan.problems.join(QLatin1Char('\n')).toStdString();
    // The scan's depth exceeds the nesting because document, body and paragraph add levels above
    // it.
    EXPECT_GT(scan.maxDepth, depth);
    EXPECT_EQ(BodyUnits::count(source.body()), 1) << "the cut left the source its one empty paragraph";
}

// A chain of 20,000 styles, each based on the one before, is copied on a thread with a 1 MB stack:
// definitions that refer to definitions wait on a queue, not on the call stack.
TEST(UnitTransfer, LongChainsOfStylesAreFollowedWithoutRecursion)
{
    // Styles c0 to c19999, each based on the one before; the paragraph names the last, so copying
    // it needs the whole chain.
    constexpr int chain = 20000;
    DocxPackage source =
        documentWithBody(R"(<w:p><w:pPr><w:pStyle w:val="c19999"/></w:pPr><w:r><w:t>链</w:t></w:r></w:p>)");
    pugi::xml_node styles = source.styles(false)->document_element();
    for (int i = 0; i < chain; ++i) {
        pugi::xml_node s = styles.append_child("w:style");
        s.append_attribute("w:type") = "paragraph";
        // Ids and names both carry the index, so name matching finds nothing in the empty target
        // and every style must be copied.
        s.append_attribute("w:styleId") = ("c" + std::to_string(i)).c_str();
        s.append_child("w:name").append_attribute("w:val") = ("Chain " + std::to_string(i)).c_str();
        // c0 has no basedOn, which ends the chain.
        if (i > 0)
            s.append_child("w:basedOn").append_attribute("w:val") = ("c" + std::to_string(i - 1)).c_str();
    }
    DocxPackage target = DocxPackage::createEmpty();
    pugi::xml_node copy;
    QThread* worker = QThread::create(
        [&] { copy = UnitTransfer::appendUnit(source, BodyUnits::first(source.body()), target); });
    worker->setStackSize(1 << 20);
    worker->start();
    ASSERT_TRUE(worker->wait(120000));
    delete worker;

    // The empty target has none of these names, so the pasted paragraph keeps the id c19999.
    EXPECT_STREQ(copy.child("w:pPr").child("w:pStyle").attribute("w:val").value(), "c19999");
    pugi::xml_node root = target.styles(false)->document_element();
    int copied = 0;
    for (pugi::xml_node s : root.children("w:style"))
        copied += QByteArray(s.child("w:name").attribute("w:val").value()).startsWith("Chain ");
    // All 20,000 definitions arrive, and c1 still names c0 as its base, so the links between them
    // are kept.
    EXPECT_EQ(copied, chain);
    EXPECT_STREQ(root.find_child_by_attribute("w:style", "w:styleId", "c1")
                     .child("w:basedOn")
                     .attribute("w:val")
                     .value(),
                 "c0");
}
