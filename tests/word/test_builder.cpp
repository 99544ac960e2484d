/*
 * Tests that build Word documents in code and check the XML they produce. They cover
 * DocumentBuilder writing page setup, formatted text, tables, inserted question documents, section
 * breaks, headers, footers and text boxes, ParagraphMarkCleaner dropping surplus blank paragraphs,
 * and TWordObject saving a document. Several tests save the package to bytes and parse it back
 * with DocxPackage::fromBytes, so the checks see only what serialisation keeps. Question documents
 * come from fixtures, moved unit by unit with UnitTransfer and read with BodyUnits. The checks
 * compare values in the file's own units: half-points for font sizes, twips for spacing and
 * margins, and EMU for drawing offsets.
 */
#include "PackageChecks.h"
#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/ParagraphMarkCleaner.h"
#include "word/TWordObject.h"
#include "word/UnitTransfer.h"
#include "word/WordError.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace korvo::word;
using namespace korvo::word::test;

TEST(DocumentBuilder, TitleTableQuestionsAndPageSetup)
{
    // The builder writes straight into doc, and the package is read only after the last builder
    // call.
    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    PageSetup page;
    // Sizes and margins are in centimetres, as the margin check at the end shows: leftMargin 3.5 ×
    // 1440 / 2.54 ≈ 1984 twips in w:pgMar/@w:left.
    page.pageWidth = 42;
    page.pageHeight = 29.7;
    page.orientation = Orientation::Landscape;
    page.topMargin = 2;
    page.bottomMargin = 2.5;
    page.leftMargin = 3.5;
    page.rightMargin = 3;
    page.columnCount = 2;
    // There is one width per column, and the saved w:cols must hold two w:col entries to match
    // columnCount.
    page.columnWidths = {14.75, 14.75};
    page.columnSpacing = 3.5;
    b.setPageSetup(page);

    RunFormat title;
    title.fontName = QStringLiteral("黑体");
    // 17 pt is written as w:sz 34, because the file stores font sizes in half-points.
    title.pointSize = 17;
    title.bold = false;
    b.setRunFormat(title);
    ParagraphFormat centred;
    centred.alignment = Alignment::Center;
    // Paragraph spacing is in points, so 12 × 20 = 240 twips lands in w:spacing/@w:after.
    centred.spaceAfter = 12;
    b.setParagraphFormat(centred);
    // The \r inside the text starts a new paragraph, so the title becomes units 0 and 1, and both
    // keep the run and paragraph format set above.
    b.typeText(QStringLiteral("某某学校\r期末考试"));
    pugi::xml_node titleParagraph = b.currentParagraph();
    // This ends the second title paragraph before the table is added, so the table is unit 2.
    b.typeParagraph();

    TableSpec box;
    box.rows = 3;
    box.columns = 5;
    box.cellFont.fontName = QStringLiteral("宋体");
    box.cellFont.pointSize = 10.5;
    box.cellParagraph.alignment = Alignment::Center;
    box.cellParagraph.spaceBefore = 4;
    box.cellParagraph.spaceAfter = 4;
    // addTable returns the w:tbl node. setCellText addresses that node by zero-based row and
    // column, and only row 0 is filled here.
    pugi::xml_node table = b.addTable(box);
    const QStringList header = {QStringLiteral("题 号"), QStringLiteral("一"), QStringLiteral("二"),
                                QStringLiteral("总 分"), QStringLiteral("审核分")};
    for (int c = 0; c < header.size(); ++c)
        DocumentBuilder::setCellText(table, 0, c, header.at(c));

    // "1. " followed by a question document continues the same paragraph.
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    DocxPackage question = DocxPackage::createEmpty();
    // Drops the first four units of the fixture, then moves each unit up to the first blank one
    // into question. The loop only ends because cutFirstUnit takes each unit out of source.
    for (int i = 0; i < 2; ++i)
        UnitTransfer::removeFirstUnit(source);
    UnitTransfer::removeFirstUnit(source);
    UnitTransfer::removeFirstUnit(source);
    while (!BodyUnits::isBlank(BodyUnits::first(source.body())))
        UnitTransfer::cutFirstUnit(source, question);
    RunFormat body;
    body.fontName = QStringLiteral("宋体");
    body.pointSize = 12;
    b.setRunFormat(body);
    // Aggregate initialisation in field order gives left alignment, two zero spacings, single line
    // spacing and an unset last member.
    b.setParagraphFormat({Alignment::Left, 0.0, 0.0, LineSpacing::single(), std::nullopt});
    b.typeText(QStringLiteral("1. "));
    const QList<pugi::xml_node> inserted = b.insertDocument(question);
    DocumentBuilder::applyParagraphFormat(
        inserted, {std::nullopt, std::nullopt, std::nullopt, LineSpacing::oneAndHalf(), std::nullopt});
    b.typeText(QStringLiteral("(5分)"));
    // The continuous break puts a sectPr into the w:pPr of the paragraph that ends with "(5分)",
    // closing the first section there.
    b.insertSectionBreak(DocumentBuilder::SectionStart::Continuous);
    b.typeText(QStringLiteral("第二节"));

    // Serialising and parsing again makes every check below read the written package, not the live
    // DOM the builder edited.
    DocxPackage saved = DocxPackage::fromBytes(doc.toBytes());
    expectConsistent(saved);
    const QList<pugi::xml_node> units = BodyUnits::units(saved.body());
    // BodyUnits::text ends every paragraph with \r.
    EXPECT_EQ(BodyUnits::text(units.at(0)), QStringLiteral("某某学校\r"));
    EXPECT_EQ(BodyUnits::text(units.at(1)), QStringLiteral("期末考试\r"));
    pugi::xml_node firstRun = units.at(0).child("w:r");
    EXPECT_STREQ(firstRun.child("w:rPr").child("w:rFonts").attribute("w:eastAsia").value(), "黑体");
    EXPECT_STREQ(firstRun.child("w:rPr").child("w:sz").attribute("w:val").value(), "34");
    EXPECT_STREQ(units.at(1).child("w:pPr").child("w:jc").attribute("w:val").value(), "center");
    EXPECT_STREQ(units.at(1).child("w:pPr").child("w:spacing").attribute("w:after").value(), "240");
    Q_UNUSED(titleParagraph);

    ASSERT_EQ(BodyUnits::kind(units.at(2)), BodyUnits::Kind::Table);
    // Each cell's text ends in \r\a, and the row adds one more \r\a after its fifth cell.
    EXPECT_TRUE(BodyUnits::text(units.at(2))
                    .startsWith(QStringLiteral("题 号\r\a一\r\a二\r\a总 分\r\a审核分\r\a\r\a")));
    EXPECT_EQ(units.at(2).child("w:tblGrid").select_nodes("w:gridCol").size(), 5u);
    EXPECT_STREQ(
        units.at(2).child("w:tblPr").child("w:tblBorders").child("w:insideV").attribute("w:sz").value(), "4");

    // The typed number and the question's first paragraph share unit 3. The question runs to unit
    // 6, where "(5分)" was appended to its last paragraph.
    EXPECT_EQ(BodyUnits::text(units.at(3)), QStringLiteral("1. 第1题：下列说法正确的是哪一项？\r"));
    EXPECT_STREQ(units.at(3).child("w:pPr").child("w:spacing").attribute("w:line").value(), "360");
    EXPECT_EQ(BodyUnits::text(units.at(6)), QStringLiteral("选项B(5分)\r"));
    EXPECT_TRUE(units.at(6).child("w:pPr").child("w:sectPr"))
        << "the continuous break ends the first section there";
    EXPECT_EQ(BodyUnits::text(units.at(7)), QStringLiteral("第二节\r"));

    pugi::xml_node sect = saved.body().child("w:sectPr");
    // The body's final sectPr describes the second section, which began with the continuous break.
    // It still carries the landscape page and the two columns set at the start.
    EXPECT_STREQ(sect.child("w:type").attribute("w:val").value(), "continuous");
    EXPECT_STREQ(sect.child("w:pgSz").attribute("w:orient").value(), "landscape");
    // For landscape, w:w must exceed w:h, matching 42 by 29.7.
    EXPECT_GT(sect.child("w:pgSz").attribute("w:w").as_int(), sect.child("w:pgSz").attribute("w:h").as_int());
    EXPECT_STREQ(sect.child("w:cols").attribute("w:num").value(), "2");
    EXPECT_EQ(sect.child("w:cols").select_nodes("w:col").size(), 2u);
    EXPECT_STREQ(sect.child("w:pgMar").attribute("w:left").value(), "1984");
}

TEST(DocumentBuilder, FootersWithPageFieldsAndAnUpwardTextBoxInTheHeader)
{
    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    HeaderFooterSpec footer;
    // Each call appends to the same spec in order, so the footer reads 第, page number, 页 共, page
    // count, 页. The page parts are written as PAGE and NUMPAGES fields.
    footer.text(QStringLiteral("第"))
        .pageNumber()
        .text(QStringLiteral("页 共"))
        .pageCount()
        .text(QStringLiteral("页"));
    b.setFooter(HeaderFooterSpec::Kind::Default, footer);
    HeaderFooterSpec header;
    TextBoxSpec seal;
    seal.left = 48;
    // Position and size are in points. left 48 pt becomes wp:posOffset 609600 EMU (48 × 12700),
    // checked below.
    seal.top = 80.75;
    seal.width = 80.25;
    seal.height = 628.95;
    // Upward is written as vert270 on wps:bodyPr and as bottom-to-top in the VML fallback's
    // v:textbox style.
    seal.direction = TextBoxSpec::Direction::Upward;
    seal.paragraphs = {QStringLiteral("学校____ 班级____"),
                       QStringLiteral("-------------封-----------装------------线--------------")};
    header.textBoxes.append(seal);
    b.setHeader(HeaderFooterSpec::Kind::Default, header);
    // An Even header turns on w:evenAndOddHeaders in the settings part.
    b.setHeader(HeaderFooterSpec::Kind::Even, HeaderFooterSpec().text(QStringLiteral("偶数页")));
    b.typeText(QStringLiteral("正文"));

    DocxPackage saved = DocxPackage::fromBytes(doc.toBytes());
    pugi::xml_node sect = saved.body().child("w:sectPr");
    // The default and even headers give two headerReference elements, while the footer has one
    // reference.
    ASSERT_EQ(sect.select_nodes("w:headerReference").size(), 2u);
    // OOXML schema order puts header and footer references at the start of sectPr, ahead of page
    // size and margins.
    EXPECT_STREQ(sect.first_child().name(), "w:headerReference");
    // targetPart resolves the footer's relationship id against the main part to get the footer's
    // part name.
    const QString footerPart = saved.targetPart(
        saved.mainPartName(), QString::fromUtf8(sect.child("w:footerReference").attribute("r:id").value()));
    const QString footerXml = QString::fromUtf8(saved.partData(footerPart));
    EXPECT_TRUE(footerXml.contains(QStringLiteral(" PAGE ")));
    EXPECT_TRUE(footerXml.contains(QStringLiteral(" NUMPAGES ")));
    EXPECT_TRUE(saved.contentType(footerPart).endsWith(QStringLiteral("footer+xml")));
    EXPECT_TRUE(saved.settings(false)->document_element().child("w:evenAndOddHeaders"));

    const QString headerPart = saved.targetPart(
        saved.mainPartName(),
        QString::fromUtf8(sect.find_child_by_attribute("w:headerReference", "w:type", "default")
                              .attribute("r:id")
                              .value()));
    pugi::xml_document& hdr = saved.xml(headerPart);
    pugi::xml_node bodyPr = hdr.select_node("//wps:bodyPr").node();
    EXPECT_STREQ(bodyPr.attribute("vert").value(), "vert270");
    pugi::xml_node spPr = hdr.select_node("//wps:spPr").node();
    // The box has neither a fill nor an outline.
    EXPECT_TRUE(spPr.child("a:noFill"));
    EXPECT_TRUE(spPr.child("a:ln").child("a:noFill"));
    EXPECT_STREQ(hdr.select_node("//wp:positionH/wp:posOffset").node().child_value(), "609600"); // 48 pt
    EXPECT_TRUE(QString::fromUtf8(hdr.select_node("//v:textbox").node().attribute("style").value())
                    .contains(QStringLiteral("bottom-to-top")));
}

// "1. " typed before a question document: the number stays before the question whatever the
// question starts with, and what is typed next continues after it.
TEST(DocumentBuilder, TypedTextStaysBeforeAnInsertedDocument)
{
    // Each case builds its question lazily, so every run of the loop works on a fresh package.
    struct Case
    {
        const char* name;
        std::function<DocxPackage()> question;
        QStringList expected;
    };
    // This is the text of a one-row, two-cell table: each cell ends in \r\a and the row adds
    // another.
    const QString table = QStringLiteral("甲\r\a乙\r\a\r\a");
    // If the question starts with a table, "1. " keeps a paragraph of its own before it. If the
    // question is only a table, "(5分)" gets a new paragraph after it. If it starts with a
    // paragraph, the number joins that paragraph.
    const QList<Case> cases = {
        {"a question that starts with a table",
         [] { return loadFixture(QStringLiteral("transfer/web-table-first.docx")); },
         {QStringLiteral("1. \r"), table, QStringLiteral("表中哪一项是正确的？(5分)\r"),
          QStringLiteral("下一题\r")}},
        {"a question that is a table",
         [] {
             DocxPackage p = loadFixture(QStringLiteral("transfer/web-table-first.docx"));
             // Removes every unit after the first, leaving only the table.
             while (BodyUnits::count(p.body()) > 1)
                 BodyUnits::remove(BodyUnits::at(p.body(), 1));
             return p;
         },
         {QStringLiteral("1. \r"), table, QStringLiteral("(5分)\r"), QStringLiteral("下一题\r")}},
        {"a question that starts with a paragraph",
         [] {
             DocxPackage p = loadFixture(QStringLiteral("transfer/web-table-first.docx"));
             // Removes the leading table so the question opens with its paragraph.
             BodyUnits::remove(BodyUnits::first(p.body()));
             return p;
         },
         {QStringLiteral("1. 表中哪一项是正确的？(5分)\r"), QStringLiteral("下一题\r")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxPackage doc = DocxPackage::createEmpty();
        DocumentBuilder b(doc);
        b.typeText(QStringLiteral("1. "));
        DocxPackage question = c.question();
        b.insertDocument(question);
        // The \r after "(5分)" starts a new paragraph, which makes "下一题" the last unit.
        b.typeText(QStringLiteral("(5分)\r下一题"));
        DocxPackage saved = DocxPackage::fromBytes(doc.toBytes());
        expectConsistent(saved);
        QStringList texts;
        for (pugi::xml_node u : BodyUnits::units(saved.body()))
            texts.append(BodyUnits::text(u));
        // Joining the texts with | shows every unit's text in one message when they differ.
        EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(),
                  c.expected.join(QLatin1Char('|')).toStdString());
    }
}

// A text box put into a header that a word processor wrote (declaring only w:) brings the drawing,
// shape and compatibility prefixes it uses.
TEST(DocumentBuilder, TextBoxDeclaresItsPrefixesInAnyPart)
{
    DocxPackage doc = DocxPackage::createEmpty();
    // The header part declares only the w: namespace. It is stored under the header content type
    // and linked from the main part.
    doc.setPartData(
        QStringLiteral("word/header1.xml"),
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/></w:hdr>)",
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"));
    doc.addRelationship(
        doc.mainPartName(),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/header"),
        QStringLiteral("header1.xml"));
    TextBoxSpec box;
    box.paragraphs = {QStringLiteral("装订线")};
    box.direction = TextBoxSpec::Direction::Upward;
    // addTextBox is given the package and a paragraph node inside the header part, not the main
    // document.
    DocumentBuilder::addTextBox(
        doc, doc.xml(QStringLiteral("word/header1.xml")).document_element().child("w:p"), box);
    // The check runs on the serialised bytes, so each prefix the box uses must be declared in the
    // header part itself.
    expectValidPackage(doc.toBytes());
}

TEST(ParagraphMarkCleaner, ReplacesPairsOfParagraphMarks)
{
    struct Case
    {
        const char* name;
        const char* body;
        QStringList remaining; // unit texts after cleaning
    };
    // Blank paragraphs after a text paragraph are removed. A paragraph holding a sectPr stays, and
    // so do the paragraph right after a table, a body's leading blank, a paragraph with a drawing,
    // and each cell's last paragraph.
    const QList<Case> cases = {
        {"runs of blanks",
         "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:p/><w:p/><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/>",
         {QStringLiteral("a\r"), QStringLiteral("b\r")}},
        {"a section end stays",
         "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/>",
         {QStringLiteral("a\r"), QStringLiteral("\r")}},
        {"the paragraph after a table stays",
         "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/><w:p/>",
         {QStringLiteral("\r\a\r\a"), QStringLiteral("\r")}},
        {"a document's first blank paragraph stays",
         "<w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p>",
         {QStringLiteral("\r"), QStringLiteral("a\r")}},
        {"pictures are not blank",
         "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:drawing/></w:r></w:p>",
         {QStringLiteral("a\r"), QStringLiteral("\r")}},
        {"cells keep their last paragraph",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p/><w:p/></w:tc></w:tr></w:tbl><w:p/>",
         {QStringLiteral("x\r\r\a\r\a"), QStringLiteral("\r")}},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        // pugixml matches element names with their prefixes and ignores namespace URIs, so a dummy
        // URI will do. The closing sectPr makes the case's last paragraph not the body's last
        // child.
        doc.load_string((QByteArray("<w:body xmlns:w=\"w\">") + c.body + "<w:sectPr/></w:body>").constData());
        // Works on the tree in place. Its return value, a count, is not checked here.
        ParagraphMarkCleaner::removeDoubleParagraphMarks(doc.document_element());
        QStringList texts;
        for (pugi::xml_node u : BodyUnits::units(doc.document_element()))
            texts.append(BodyUnits::text(u));
        EXPECT_EQ(texts, c.remaining) << c.name;
    }
}

// Tables nested 100,000 deep (each cell holding the next table) are cleaned on a thread with a 1 MB
// stack: cells wait on a list, not on the call stack.
TEST(ParagraphMarkCleaner, DeeplyNestedTablesWithoutRecursion)
{
    constexpr int depth = 100000;
    pugi::xml_document doc;
    pugi::xml_node body = doc.append_child("w:body");
    pugi::xml_node cell = body;
    // Each pass puts a table at the front of the current cell and a blank paragraph in the new
    // cell. Every outer cell therefore holds a table followed by a paragraph, the layout that the
    // "after a table" rule keeps.
    for (int i = 0; i < depth; ++i) {
        pugi::xml_node tbl = cell.prepend_child("w:tbl");
        cell = tbl.append_child("w:tr").append_child("w:tc");
        cell.append_child("w:p");
    }
    // The innermost cell ends as x, blank, blank: x goes before the loop's blank paragraph and one
    // more blank goes after it.
    cell.prepend_child("w:p").append_child("w:r").append_child("w:t").text().set("x");
    cell.append_child("w:p");
    body.append_child("w:p");
    body.append_child("w:sectPr");

    // Starting at -1 makes the check fail if the thread never ran the cleaner.
    int removed = -1;
    QThread* worker = QThread::create(
        [&] { removed = ParagraphMarkCleaner::removeDoubleParagraphMarks(doc.document_element()); });
    // 1 << 20 bytes is 1 MiB, far less than a walk taking one stack frame per level of 100,000
    // tables would need.
    worker->setStackSize(1 << 20);
    worker->start();
    // Waits at most 120 s. removed is read only after wait returns, when the thread's write is
    // finished.
    ASSERT_TRUE(worker->wait(120000));
    delete worker;
    EXPECT_EQ(removed, 1) << "the blank paragraph after the innermost x; each cell keeps its last";
}

TEST(TWordObject, WritesAShortAnswerDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Da_1.docx"));
    {
        TWordObject word;
        word.setVisible(false);
        word.addDocument(QString());
        word.typeText(QStringLiteral("没有选择答案！"));
        word.saveAs(path);
        word.closeDocument();
        // After closeDocument there is no open document, so saving again must throw WordError.
        EXPECT_THROW(word.saveAs(path), WordError);
    }
    DocxPackage p = DocxPackage::fromFile(path);
    // plainText ends the single paragraph with \r.
    EXPECT_EQ(DocumentText::plainText(p), QStringLiteral("没有选择答案！\r"));
}
