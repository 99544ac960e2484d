#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentText.h"
#include "word/UnitTransfer.h"

#include <gtest/gtest.h>

using namespace korvo::word;
using namespace korvo::word::test;

TEST(BodyUnits, WordProcessorDocumentReadsAsUnits)
{
    DocxPackage p = loadFixture(QStringLiteral("sample.docx"));
    const QList<pugi::xml_node> units = BodyUnits::units(p.body());
    ASSERT_EQ(units.size(), 11);
    struct Expect
    {
        int index;
        BodyUnits::Kind kind;
        bool blank;
        QString text;
    };
    const QList<Expect> expected = {
        {0, BodyUnits::Kind::Paragraph, false, QStringLiteral("第一段：考试培训管理系统样本文档。\r")},
        {1, BodyUnits::Kind::Paragraph, false, QStringLiteral("黑体加粗的中文 and italic Times text\r")},
        // A table is one unit and never blank, even with an empty first cell.
        {2, BodyUnits::Kind::Table, false, QStringLiteral("\r\a乙\r\a丙\r\a\r\a丁\r\a\r\a己\r\a\r\a")},
        {4, BodyUnits::Kind::Paragraph, false, QStringLiteral("\r")}, // a picture alone is not blank
        {5, BodyUnits::Kind::Paragraph, false, QStringLiteral("第一项\r")},
        {8, BodyUnits::Kind::Paragraph, false, QStringLiteral("x2+1=0\r")}, // equation
        {9, BodyUnits::Kind::Paragraph, false, QStringLiteral("\r")},       // text box anchor
        {10, BodyUnits::Kind::Paragraph, false, QStringLiteral("最后一段 with spaces   kept.\r")},
    };
    for (const Expect& e : expected) {
        pugi::xml_node u = units.at(e.index);
        EXPECT_EQ(BodyUnits::kind(u), e.kind) << e.index;
        EXPECT_EQ(BodyUnits::isBlank(u), e.blank) << e.index;
        EXPECT_EQ(BodyUnits::text(u), e.text) << e.index;
    }
}

TEST(BodyUnits, BlankMeansNoCharacters)
{
    DocxPackage p = DocxPackage::createEmpty();
    const char* xml = R"(<w:body xmlns:w="x">
        <w:p/>
        <w:p><w:pPr><w:jc w:val="center"/><w:tabs><w:tab w:val="left" w:pos="420"/></w:tabs></w:pPr><w:r><w:rPr><w:b/></w:rPr></w:r><w:bookmarkStart w:id="0" w:name="a"/></w:p>
        <w:p><w:r><w:t xml:space="preserve"> </w:t></w:r></w:p>
        <w:p><w:r><w:tab/></w:r></w:p>
        <w:p><w:r><w:br w:type="page"/></w:r></w:p>
        <w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>
        <w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>
        </w:body>)";
    pugi::xml_document doc;
    doc.load_string(xml, pugi::parse_default | pugi::parse_ws_pcdata);
    const QList<pugi::xml_node> units = BodyUnits::units(doc.document_element());
    const QList<bool> blank = {true, true, false, false, false, true, false};
    const QStringList text = {QStringLiteral("\r"),   QStringLiteral("\r"),   QStringLiteral(" \r"),
                              QStringLiteral("\t\r"), QStringLiteral("\f\r"), QStringLiteral("\r"),
                              QStringLiteral("3\r")};
    ASSERT_EQ(units.size(), blank.size());
    for (int i = 0; i < units.size(); ++i) {
        EXPECT_EQ(BodyUnits::isBlank(units.at(i)), blank.at(i)) << i;
        EXPECT_EQ(BodyUnits::text(units.at(i)), text.at(i)) << i;
    }
}

TEST(BodyUnits, ContentControlsHoldUnitsAndTheClosingSectionIsNone)
{
    pugi::xml_document doc;
    doc.load_string(
        R"(<w:body xmlns:w="x"><w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>in</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
        R"(<w:p><w:r><w:t>out</w:t></w:r></w:p><w:sectPr/></w:body>)");
    pugi::xml_node body = doc.document_element();
    ASSERT_EQ(BodyUnits::count(body), 2);
    EXPECT_EQ(BodyUnits::text(BodyUnits::first(body)), QStringLiteral("in\r"));
    BodyUnits::remove(BodyUnits::first(body));
    EXPECT_FALSE(body.child("w:sdt")) << "an emptied content control goes with its last unit";
    EXPECT_EQ(BodyUnits::text(BodyUnits::first(body)), QStringLiteral("out\r"));
}

TEST(DocumentText, FirstParagraphAndPlainTextCountTextBoxesOnce)
{
    DocxPackage p = loadFixture(QStringLiteral("sample.docx"));
    EXPECT_EQ(DocumentText::firstParagraph(p), QStringLiteral("第一段：考试培训管理系统样本文档。\r"));
    const QString all = DocumentText::plainText(p);
    EXPECT_EQ(all.count(QStringLiteral("装订线 内 不 要 答 题")), 1);
    EXPECT_TRUE(all.contains(QStringLiteral("第三项\r")));
    EXPECT_TRUE(all.contains(QStringLiteral("丁")));
}

TEST(UnitTransfer, EmptiedDocumentKeepsOneBlankParagraph)
{
    DocxPackage p = DocxPackage::createEmpty();
    UnitTransfer::removeFirstUnit(p);
    UnitTransfer::removeFirstUnit(p);
    ASSERT_EQ(BodyUnits::count(p.body()), 1);
    EXPECT_TRUE(BodyUnits::isBlank(BodyUnits::first(p.body())));
    EXPECT_TRUE(p.body().last_child().name() == std::string("w:sectPr"));
}

// Word 2013 wraps table rows (repeating sections) and cells in content controls, and puts them in
// cells and text boxes: their text is part of the document's text, text boxes counted once.
TEST(DocumentText, ContentControlsAnywhereKeepTheirText)
{
    DocxPackage p = loadFixture(QStringLiteral("word2013.docx"));
    const QList<pugi::xml_node> units = BodyUnits::units(p.body());
    ASSERT_GE(units.size(), 2);
    EXPECT_EQ(BodyUnits::kind(units.at(1)), BodyUnits::Kind::Table);
    EXPECT_EQ(BodyUnits::text(units.at(1)),
              QStringLiteral("行控件甲\r\a单元格控件乙\r\a\r\a格内控件丙\r\a自定义丁\r\a\r\a"));

    const QString all = DocumentText::plainText(p);
    const QStringList once = {QStringLiteral("文本框控件戊"),     QStringLiteral("组合内文本框己"),
                              QStringLiteral("绘图组合文本框庚"), QStringLiteral("框内图片说明"),
                              QStringLiteral("移动的句子"),       QStringLiteral("שלום")};
    for (const QString& text : once)
        EXPECT_EQ(all.count(text), 1) << text.toStdString();
    EXPECT_TRUE(all.startsWith(QStringLiteral("第一题：Word 2013 写的文档。\r")));
}
