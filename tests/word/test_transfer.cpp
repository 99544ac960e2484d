#include "PackageChecks.h"
#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentText.h"
#include "word/UnitTransfer.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <vector>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(readFixture(path), QCryptographicHash::Sha256);
}

// Media bytes referenced by the main document, in order.
QList<QByteArray> pictures(DocxPackage& p)
{
    QList<QByteArray> out;
    for (pugi::xpath_node n : p.document().select_nodes("//a:blip"))
        out.append(p.partData(
            p.targetPart(p.mainPartName(), QString::fromUtf8(n.node().attribute("r:embed").value()))));
    return out;
}

QStringList texts(DocxPackage& p)
{
    QStringList out;
    for (pugi::xml_node u : BodyUnits::units(p.body()))
        out.append(BodyUnits::text(u));
    return out;
}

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
    DocxPackage content = DocxPackage::createEmpty();
    DocxPackage answer = DocxPackage::createEmpty();
};

std::vector<Question> split(DocxPackage& source)
{
    std::vector<Question> out;
    auto first = [&] { return BodyUnits::first(source.body()); };
    auto skipBlanks = [&] {
        while (BodyUnits::isBlank(first()))
            UnitTransfer::removeFirstUnit(source);
    };
    UnitTransfer::removeFirstUnit(source); // $TEXT$BEGIN$
    skipBlanks();
    while (BodyUnits::text(first()) != QStringLiteral("$TEXT$END$\r")) {
        UnitTransfer::removeFirstUnit(source); // parameter line
        skipBlanks();
        Question q;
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

TEST(UnitTransfer, SplittingAnImportDocumentLosesNothing)
{
    const QByteArray before = fileHash(QStringLiteral("import.docx"));
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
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
        EXPECT_EQ(t.first(), QStringLiteral("第%1题：下列说法正确的是哪一项？\r").arg(i + 1));
        EXPECT_EQ(DocumentText::firstParagraph(content), t.first());
        EXPECT_TRUE(t.contains(QStringLiteral("选项A\r")) && t.contains(QStringLiteral("选项B\r")));
        EXPECT_TRUE(BodyUnits::isBlank(BodyUnits::units(content.body()).last()))
            << "the document's own last paragraph";
        EXPECT_EQ(texts(answer).first(), i % 2 ? QStringLiteral("√\r") : QStringLiteral("B\r"));
        // The same picture bytes.
        ASSERT_EQ(pictures(content).size(), 1);
        EXPECT_EQ(pictures(content).first(), sourcePictures.at(i));
        // The two list items pasted one after the other stay one decimal list.
        QList<pugi::xml_node> items;
        for (pugi::xml_node u : BodyUnits::units(content.body()))
            if (u.child("w:pPr").child("w:numPr"))
                items.append(u);
        ASSERT_EQ(items.size(), 2);
        EXPECT_STREQ(items[0].child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").value(),
                     items[1].child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").value());
        EXPECT_EQ(numFormat(content, items[0]), QStringLiteral("decimal"));
        expectConsistent(content);
        if (i == 2) {
            EXPECT_EQ(BodyUnits::count(content.body()), 6) << "question 3 holds its table as one unit";
        }
    }
    EXPECT_EQ(texts(source), QStringList{QStringLiteral("$TEXT$END$\r")});
    EXPECT_EQ(fileHash(QStringLiteral("import.docx")), before) << "the source file is never written";
}

TEST(UnitTransfer, PasteIntoADocumentWithItsOwnPicturesListsAndStyles)
{
    DocxPackage target = loadFixture(QStringLiteral("sample.docx"));
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    const QList<QByteArray> targetPicturesBefore = pictures(target);
    const int numsBefore = int(target.numbering(false)->document_element().select_nodes("w:num").size());
    const QString targetListFormat = numFormat(target, BodyUnits::at(target.body(), 5));

    // Questions 1 and 3 use the same picture: pasted twice, stored once.
    const QList<pugi::xml_node> units = BodyUnits::units(source.body());
    for (int index : {5, 6, 23, 24})
        UnitTransfer::appendUnit(source, units.at(index), target);

    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    expectConsistent(saved);
    const QList<QByteArray> after = pictures(saved);
    ASSERT_EQ(after.size(), targetPicturesBefore.size() + 2);
    EXPECT_EQ(after.mid(0, targetPicturesBefore.size()), targetPicturesBefore);
    int media = 0;
    for (const QString& name : saved.partNames())
        media += name.startsWith(QLatin1String("word/media/"));
    EXPECT_EQ(media, 2) << "one picture of the target, one shared by both pasted questions";
    // The target's own list is untouched; the pasted one is a new list.
    EXPECT_EQ(numFormat(saved, BodyUnits::at(saved.body(), 5)), targetListFormat);
    EXPECT_EQ(int(saved.numbering(false)->document_element().select_nodes("w:num").size()), numsBefore + 1);
    const QStringList t = texts(saved);
    EXPECT_EQ(t.mid(11, 2), (QStringList{QStringLiteral("\r"), QStringLiteral("选项A\r")}));
}

TEST(UnitTransfer, StylesAreMatchedByNameAndCopiedWhenMissing)
{
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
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
    EXPECT_STREQ(copy.child("w:pPr").child("w:pStyle").attribute("w:val").value(), "a5");

    DocxPackage plain = DocxPackage::createEmpty();
    copy = UnitTransfer::appendUnit(source, listItem, plain);
    const QByteArray id = copy.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    pugi::xml_node copied = plain.styles(false)->document_element().find_child_by_attribute(
        "w:style", "w:styleId", id.constData());
    ASSERT_TRUE(copied);
    EXPECT_STREQ(copied.child("w:name").attribute("w:val").value(), "List Number");
    EXPECT_TRUE(plain.styles(false)->document_element().find_child_by_attribute(
        "w:style", "w:styleId", copied.child("w:basedOn").attribute("w:val").value()))
        << "the style it is based on comes too";
}

TEST(UnitTransfer, HyperlinksEquationsTextBoxesAndNotesTravel)
{
    DocxPackage source = DocxPackage::createEmpty();
    const QString rel = source.addRelationship(
        source.mainPartName(),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"),
        QStringLiteral("https://example.org/"), true);
    pugi::xml_document frag;
    const QByteArray xml =
        R"(<w:p xmlns:w="w" xmlns:r="r"><w:hyperlink r:id=")" + rel.toUtf8() +
        R"("><w:r><w:t>link</w:t></w:r></w:hyperlink><w:bookmarkStart w:id="0" w:name="q1"/><w:r><w:footnoteReference w:id="1"/></w:r><w:bookmarkEnd w:id="0"/></w:p>)";
    frag.load_string(xml.constData());
    pugi::xml_node p = source.body().insert_copy_before(frag.document_element(), source.body().first_child());
    pugi::xml_document& notes = source.createXmlPart(
        QStringLiteral("word/footnotes.xml"), "w:footnotes",
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"));
    pugi::xml_document note;
    note.load_string(
        R"(<w:footnote xmlns:w="w" w:id="1"><w:p><w:r><w:t>脚注</w:t></w:r></w:p></w:footnote>)");
    notes.document_element().append_copy(note.document_element());
    source.addRelationship(
        source.mainPartName(),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"),
        QStringLiteral("footnotes.xml"));

    DocxPackage sample = loadFixture(QStringLiteral("sample.docx"));
    DocxPackage target = loadFixture(QStringLiteral("sample.docx"));
    for (int i : {8, 9}) // equation, text box
        UnitTransfer::appendUnit(sample, BodyUnits::at(sample.body(), i), target);
    pugi::xml_node copy = UnitTransfer::appendUnit(source, p, target);
    UnitTransfer::appendUnit(source, p, target); // twice: bookmark names stay unique

    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    expectConsistent(saved);
    const Relationship link = saved.relationship(
        saved.mainPartName(),
        QString::fromUtf8(saved.document().select_node("//w:hyperlink").node().attribute("r:id").value()));
    EXPECT_TRUE(link.external);
    EXPECT_EQ(link.target, QStringLiteral("https://example.org/"));
    EXPECT_EQ(saved.document().select_nodes("//m:oMath").size(), 2u);
    EXPECT_EQ(DocumentText::plainText(saved).count(QStringLiteral("装订线 内 不 要 答 题")), 2);
    const QString notesPart = saved.mainRelatedPart(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes");
    ASSERT_FALSE(notesPart.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(saved.partData(notesPart)).contains(QStringLiteral("脚注")));
    QSet<QString> names;
    for (pugi::xpath_node b : saved.document().select_nodes("//w:bookmarkStart"))
        names.insert(QString::fromUtf8(b.node().attribute("w:name").value()));
    EXPECT_EQ(names.size(), 2);
    Q_UNUSED(copy);
}

TEST(UnitTransfer, InsertDocumentAtAPosition)
{
    DocxPackage target = loadFixture(QStringLiteral("import.docx"));
    DocxPackage source = loadFixture(QStringLiteral("sample.docx"));
    const QStringList before = texts(target);
    const QStringList inserted = texts(source);
    const QList<pugi::xml_node> copies = UnitTransfer::insertDocument(target, source, 1);
    EXPECT_EQ(copies.size(), inserted.size());
    QStringList expected = before;
    for (int i = 0; i < inserted.size(); ++i)
        expected.insert(1 + i, inserted.at(i));
    DocxPackage saved = DocxPackage::fromBytes(target.toBytes());
    EXPECT_EQ(texts(saved), expected);
    EXPECT_EQ(pictures(saved).size(), 4);
    expectConsistent(saved);
    EXPECT_FALSE(saved.body().select_node(".//w:pPr/w:sectPr"))
        << "the source's section settings stay behind";
}
