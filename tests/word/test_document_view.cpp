// The document view and its editor: showing DOCX as rich text, editing it in place and writing it
// back without losing what the editor cannot edit, copy and paste of kept objects, the word-processor
// round trip, paper mode and damaged documents.

#include "PackageChecks.h"
#include "WordTestUtil.h"

#include "ui/ScriptedDialogs.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/OoxmlNames.h"
#include "word/XmlIo.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"
#include "word/gui/PaperView.h"
#include "word/gui/TextFormatKeys.h"
#include "word/gui/WordProcessorSession.h"
#include "word/gui/XmlPayload.h"
#include "word/gui/XmlPayloadTransfer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace korvo::word;
using korvo::word::test::readFixture;

namespace {

// Serialises a node with XmlIo so that fragments taken from two packages can be compared as byte
// arrays.
QByteArray serialize(pugi::xml_node n)
{
    return XmlIo::serialize(n);
}

// Returns the serialised XML of each node the XPath selects in the main document, in document
// order.
QList<QByteArray> nodesXml(DocxPackage& p, const char* xpath)
{
    QList<QByteArray> out;
    for (pugi::xpath_node n : p.document().select_nodes(xpath))
        out.append(serialize(n.node()));
    return out;
}

// Returns the bytes of the part that relId points to from the main part.
QByteArray partBytes(DocxPackage& p, const QString& relId)
{
    return p.partData(p.targetPart(p.mainPartName(), relId));
}

// Collects picture bytes through a:blip/@r:embed in document order. Two documents then compare by
// picture content even when their relationship ids differ.
QList<QByteArray> pictureBytes(DocxPackage& p)
{
    QList<QByteArray> out;
    for (pugi::xpath_node n : p.document().select_nodes("//a:blip/@r:embed"))
        out.append(partBytes(p, QString::fromUtf8(n.attribute().value())));
    return out;
}

// Position of the first kept object of the kind, or -1.
int objectPosition(QTextDocument* doc, XmlPayload::Kind kind)
{
    // Visits every fragment of every block, table cells included. A kept object is a fragment
    // whose format has the opaque object type, and its payload property holds the XmlPayload bytes
    // that give its kind.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.objectType() != textkeys::opaqueObjectType)
                continue;
            if (XmlPayload::fromBytes(f.property(textkeys::payload).toByteArray()).kind == kind)
                return it.fragment().position();
        }
    }
    return -1;
}

int countObjects(QTextDocument* doc)
{
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Adds the fragment's length, not 1. Neighbouring objects with equal formats can share
            // one fragment, and each object takes one position.
            if (f.objectType() == textkeys::opaqueObjectType || f.isImageFormat())
                n += it.fragment().length();
        }
    }
    return n;
}

QTextTable* firstTable(QTextDocument* doc)
{
    // Looks only at the root frame's direct child frames, so a table inside another frame is not
    // found.
    for (QTextFrame* f : doc->rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    }
    return nullptr;
}

QByteArray pngBytes(int w, int h, QColor color)
{
    // Fills a solid RGB32 image and saves it as PNG into memory.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// Builds a one-paragraph DOCX with DocumentBuilder, used as a paste target and as a word-processor
// save.
QByteArray simpleDocx(const QString& text)
{
    DocxPackage p = DocxPackage::createEmpty();
    DocumentBuilder b(p);
    b.typeText(text);
    return p.toBytes();
}

// Types like a keyboard does, including characters an input method would deliver.
void typeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        // Key code 0 with only the text set, so each event carries the character and no named key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// A paragraph with a bookmark, an external hyperlink and a PAGE field between plain runs.
QByteArray documentWithLinkAndField()
{
    DocxPackage p = DocxPackage::createEmpty();
    const QString rid = p.addRelationship(p.mainPartName(), QString::fromLatin1(ooxml::relHyperlink),
                                          QStringLiteral("https://example.org/q"), true);
    // The hyperlink's r:id is the external relationship added above. The PAGE field wraps its
    // instruction in begin, separate and end marks and shows 1 as its result.
    const QByteArray xml =
        QStringLiteral(
            "<w:p><w:bookmarkStart w:id=\"7\" w:name=\"q1\"/><w:r><w:t>见</w:t></w:r>"
            "<w:hyperlink r:id=\"%1\"><w:r><w:rPr><w:u "
            "w:val=\"single\"/></w:rPr><w:t>链接</w:t></w:r></w:hyperlink>"
            "<w:bookmarkEnd w:id=\"7\"/><w:r><w:t xml:space=\"preserve\"> 第</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
            "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>页</w:t></w:r></w:p>")
            .arg(rid)
            .toUtf8();
    pugi::xml_document tmp;
    // parse_ws_pcdata keeps text nodes made only of whitespace, which the default parse drops.
    tmp.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    pugi::xml_node body = p.body();
    // Copying it in front of the body's first child makes it the document's first paragraph.
    body.insert_copy_before(tmp.first_child(), body.first_child());
    return p.toBytes();
}

// A paragraph with an embedded equation object (OLE data and a WMF preview Qt cannot draw).
QByteArray documentWithEmbeddedObject(const QByteArray& wmf, const QByteArray& bin)
{
    DocxPackage p = DocxPackage::createEmpty();
    const QString main = p.mainPartName();
    // Adds both parts to the main part with relationships of the given types. Their returned ids
    // fill %1 and %2 in the XML.
    const QString img = p.addMedia(main, wmf, QStringLiteral("wmf"), ooxml::relImage);
    const QString ole = p.addMedia(main, bin, QStringLiteral("bin"), ooxml::relOleObject);
    // w:dxaOrig 1440 and w:dyaOrig 400 are twips and match the shape's 72 pt by 20 pt (1440 / 20
    // and 400 / 20).
    const QByteArray xml =
        QStringLiteral(
            "<w:p><w:r><w:t>求解</w:t></w:r><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"400\">"
            "<v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" style=\"width:72pt;height:20pt\" o:ole=\"\">"
            "<v:imagedata r:id=\"%1\" o:title=\"\"/></v:shape><o:OLEObject Type=\"Embed\" "
            "ProgID=\"Equation.DSMT4\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1\" "
            "r:id=\"%2\"/></w:object></w:r></w:p>")
            .arg(img, ole)
            .toUtf8();
    pugi::xml_document tmp;
    tmp.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    pugi::xml_node body = p.body();
    body.insert_copy_before(tmp.first_child(), body.first_child());
    return p.toBytes();
}

void typeAtEndOfFirstParagraph(DocumentView& view, const QString& text)
{
    DocumentEditor* editor = view.editor();
    // Puts the cursor at the end of the document's first block, then types key by key.
    QTextCursor c(view.textDocument());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(c);
    typeText(editor, text);
}

void selectBack(DocumentView& view, int characters)
{
    // Extends the selection left from the current cursor by the given count, selecting the
    // characters just typed.
    QTextCursor c = view.editor()->textCursor();
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, characters);
    view.editor()->setTextCursor(c);
}

QAction* action(DocumentView& view, const char* name)
{
    // Finds an action by object name; a lookup that fails names the action in the failure message.
    auto* a = view.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_TRUE(a) << name;
    return a;
}

class DocumentViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from the sample fixture's bytes, and an empty read fails the setup.
        sample = readFixture(QStringLiteral("sample.docx"));
        ASSERT_FALSE(sample.isEmpty());
    }

    QByteArray sample;
};

} // namespace

TEST_F(DocumentViewTest, ShowsTheSampleAsRichText)
{
    DocumentView view;
    QString error;
    // On failure loadDocx returns false and writes the reason into error.
    ASSERT_TRUE(view.loadDocx(sample, &error)) << error.toStdString();
    EXPECT_EQ(view.state(), DocumentView::State::Loaded);
    // Loading alone does not mark the view as modified.
    EXPECT_FALSE(view.isModified());

    QTextDocument* doc = view.textDocument();
    const QString text = doc->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("第一段：考试培训管理系统样本文档。")));
    EXPECT_TRUE(text.contains(QStringLiteral("最后一段 with spaces   kept.")));

    // Mixed fonts: the Chinese run is bold 14 pt in 黑体, the Latin run italic.
    const int at = text.indexOf(QStringLiteral("黑体加粗"));
    QTextCursor c(doc);
    // A cursor's char format is that of the character before it, so at + 1 reads the run's first
    // character.
    c.setPosition(at + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 14.0);
    EXPECT_TRUE(c.charFormat().fontFamilies().toStringList().contains(QStringLiteral("黑体")));
    c.setPosition(text.indexOf(QStringLiteral("italic")) + 1);
    EXPECT_TRUE(c.charFormat().fontItalic());

    // The table keeps its empty first cell.
    QTextTable* table = firstTable(doc);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    // A selection from the first to the last cursor position of cell (0, 0) is empty only when the
    // cell has no text.
    cell.setPosition(table->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    EXPECT_TRUE(cell.selectedText().isEmpty());

    // A numbered list of three items, a picture, and the equation and text box as kept objects.
    QTextBlock item = doc->findBlock(text.indexOf(QStringLiteral("第二项")));
    ASSERT_TRUE(item.textList());
    EXPECT_EQ(item.textList()->count(), 3);
    // itemNumber counts from zero, so the second item is 1.
    EXPECT_EQ(item.textList()->itemNumber(item), 1);
    EXPECT_GE(objectPosition(doc, XmlPayload::Kind::Equation), 0);
    EXPECT_GE(objectPosition(doc, XmlPayload::Kind::TextBox), 0);
    bool picture = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                // The resource is the picture's original bytes.
                const QVariant bytes = doc->resource(QTextDocument::ImageResource,
                                                     QUrl(it.fragment().charFormat().toImageFormat().name()));
                // The fixture's picture is 40 by 20 pixels.
                picture = QImage::fromData(bytes.toByteArray()).size() == QSize(40, 20);
            }
        }
    }
    EXPECT_TRUE(picture);
    // The text of the text box appears once, in its placeholder, not as editable text.
    EXPECT_FALSE(text.contains(QStringLiteral("装订线")));
}

TEST_F(DocumentViewTest, UneditedDocumentIsReturnedByteForByte)
{
    DocumentView view;
    ASSERT_TRUE(view.loadDocx(sample));
    // An unchanged document is written back as its original bytes.
    EXPECT_EQ(view.toDocx(), sample);
    view.setEditable(true);
    // setEditable moves the view from Loaded to Active.
    EXPECT_EQ(view.state(), DocumentView::State::Active);
    // Moving around and selecting changes nothing.
    view.editor()->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    view.editor()->moveCursor(QTextCursor::Start);
    EXPECT_FALSE(view.isModified());
    EXPECT_EQ(view.toDocx(), sample);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    // saveToFile must write those same bytes.
    ASSERT_TRUE(view.saveToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), sample);
}

TEST_F(DocumentViewTest, EditedDocumentKeepsTextPicturesEquationAndTextBox)
{
    DocxPackage original = DocxPackage::fromBytes(sample);
    // Equations, text boxes and pictures are recorded from the original as XML and part bytes, so
    // they can be compared after the edit.
    const QList<QByteArray> equations = nodesXml(original, "//m:oMathPara");
    const QList<QByteArray> textBoxes = nodesXml(original, "//mc:AlternateContent");
    const QList<QByteArray> pictures = pictureBytes(original);
    const QByteArray lastParagraphProperties =
        serialize(original.body().last_child().previous_sibling().child("w:pPr"));
    ASSERT_EQ(equations.size(), 1);
    ASSERT_EQ(textBoxes.size(), 1);
    ASSERT_EQ(pictures.size(), 1);

    DocumentView view;
    ASSERT_TRUE(view.loadDocx(sample));
    view.setEditable(true);
    // From here on the spy counts every modified signal.
    QSignalSpy modified(&view, &DocumentView::modified);
    typeAtEndOfFirstParagraph(view, QStringLiteral("新词"));
    selectBack(view, 2);
    // Applies bold to the two typed characters only.
    action(view, "BoldAction")->trigger();
    EXPECT_TRUE(view.isModified());
    EXPECT_GE(modified.count(), 1);

    // Typing right after the picture gives text, not a second picture.
    QTextDocument* doc = view.textDocument();
    const int objectsBefore = countObjects(doc);
    QTextCursor c(doc);
    c.setPosition(doc->toPlainText().indexOf(QStringLiteral("图片如下")));
    // The block after the one holding "图片如下" is the picture's paragraph, and its end is right
    // after the picture.
    c.movePosition(QTextCursor::NextBlock);
    c.movePosition(QTextCursor::EndOfBlock);
    view.editor()->setTextCursor(c);
    typeText(view.editor(), QStringLiteral("x"));
    // The typed x must not take the image format, so the object count stays the same.
    EXPECT_EQ(countObjects(doc), objectsBefore);

    const QByteArray saved = view.toDocx();
    ASSERT_FALSE(saved.isEmpty()) << view.lastError().toStdString();
    ASSERT_NE(saved, sample);
    DocxPackage out = DocxPackage::fromBytes(saved);
    korvo::word::test::expectConsistent(out);

    const QString text = DocumentText::plainText(out);
    // The text box words appear in the written package's plain text, though the editor shows them
    // only inside the kept object.
    for (const char* expected :
         {"第一段：考试培训管理系统样本文档。新词\r", "黑体加粗的中文 and italic Times text\r",
          "图片如下：\r", "第一项\r", "第二项\r", "第三项\r", "最后一段 with spaces   kept.\r",
          "装订线 内 不 要 答 题"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The typed word is bold; the paragraph it was typed into is not.
    pugi::xpath_node_set runs = out.document().select_nodes("//w:r[w:t='新词']");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs.first().node().child("w:rPr").child("w:b"));
    pugi::xpath_node first = out.document().select_node("//w:r[w:t='第一段：考试培训管理系统样本文档。']");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first.node().child("w:rPr").child("w:b"));

    // Fonts and size of the untouched Chinese run are as they were.
    pugi::xpath_node cn = out.document().select_node("//w:r[w:t='黑体加粗的中文']");
    ASSERT_TRUE(cn);
    EXPECT_STREQ(cn.node().child("w:rPr").child("w:rFonts").attribute("w:eastAsia").value(), "黑体");
    // The 14 pt run is still written as 28 half-points.
    EXPECT_STREQ(cn.node().child("w:rPr").child("w:sz").attribute("w:val").value(), "28");

    EXPECT_EQ(pictureBytes(out), pictures);
    EXPECT_EQ(nodesXml(out, "//m:oMathPara"), equations);
    EXPECT_EQ(nodesXml(out, "//mc:AlternateContent"), textBoxes);
    // The three list items keep numId 4.
    EXPECT_EQ(out.document().select_nodes("//w:numPr[w:numId/@w:val='4']").size(), 3u);

    // The table with its empty first cell.
    pugi::xpath_node_set cells = out.document().select_nodes("//w:tbl/w:tr/w:tc");
    // The table has two rows of three cells.
    ASSERT_EQ(cells.size(), 6u);
    QStringList cellTexts;
    for (pugi::xpath_node n : cells) {
        QString t;
        for (pugi::xpath_node r : n.node().select_nodes(".//w:t"))
            t += QString::fromUtf8(r.node().text().get());
        cellTexts << t;
    }
    EXPECT_EQ(cellTexts, (QStringList{QString(), QStringLiteral("乙"), QStringLiteral("丙"),
                                      QStringLiteral("丁"), QString(), QStringLiteral("己")}));

    // Paragraph properties the editor does not know stay as they were.
    pugi::xml_node last = out.body().last_child().previous_sibling();
    // The properties are compared as serialised bytes, so any change to elements the editor does
    // not know would show.
    EXPECT_EQ(serialize(last.child("w:pPr")), lastParagraphProperties);
    // The final section is the original's.
    EXPECT_EQ(serialize(out.body().last_child()), serialize(original.body().last_child()));

    // What was written reads back as the same rich text.
    DocumentView again;
    QString error;
    // The written bytes must load again and give the same plain text as the edited view.
    ASSERT_TRUE(again.loadDocx(saved, &error)) << error.toStdString();
    EXPECT_EQ(again.textDocument()->toPlainText(), doc->toPlainText());
}

// Every fixture document, edited by typing one character at its start, keeps its text and everything
// the editor cannot edit.
TEST_F(DocumentViewTest, FixturesSurviveAnEdit)
{
    // The match count of each XPath must be equal before and after the edit. Together they cover
    // paragraphs, tables, cells, pictures, equations, both text box forms, fields, numbering,
    // sections and bookmarks.
    const char* counted[] = {"//w:p",     "//w:tbl",    "//w:tc",           "//a:blip",
                             "//m:oMath", "//wps:txbx", "//v:textbox",      "//w:fldChar",
                             "//w:numPr", "//w:sectPr", "//w:bookmarkStart"};
    for (const char* name : {"sample.docx", "import.docx", "word2013.docx", "web.docx"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = readFixture(QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty());
        DocxPackage original = DocxPackage::fromBytes(bytes);
        DocumentView view;
        ASSERT_TRUE(view.loadDocx(bytes));
        view.setEditable(true);
        // Typing at the very start makes Z the first character of the plain text, ahead of the
        // original text.
        view.editor()->moveCursor(QTextCursor::Start);
        typeText(view.editor(), QStringLiteral("Z"));
        DocxPackage out = DocxPackage::fromBytes(view.toDocx());
        korvo::word::test::expectConsistent(out);
        EXPECT_EQ(DocumentText::plainText(out), QLatin1Char('Z') + DocumentText::plainText(original));
        for (const char* xpath : counted)
            EXPECT_EQ(out.document().select_nodes(xpath).size(),
                      original.document().select_nodes(xpath).size())
                << xpath;
        EXPECT_EQ(pictureBytes(out), pictureBytes(original));
    }
}

TEST_F(DocumentViewTest, LinksFieldsAndBookmarksSurviveAnEdit)
{
    DocumentView view;
    ASSERT_TRUE(view.loadDocx(documentWithLinkAndField()));
    // The field is not shown as its result 1. Once object replacement characters are removed, the
    // block reads "见链接 第页".
    EXPECT_EQ(view.textDocument()->firstBlock().text().remove(QChar::ObjectReplacementCharacter),
              QStringLiteral("见链接 第页"));
    view.setEditable(true);
    typeAtEndOfFirstParagraph(view, QStringLiteral("新"));
    DocxPackage out = DocxPackage::fromBytes(view.toDocx());
    korvo::word::test::expectConsistent(out);

    pugi::xpath_node_set links = out.document().select_nodes("//w:hyperlink");
    ASSERT_EQ(links.size(), 1u);
    // The hyperlink's relationship must still be external and point at the same target.
    const Relationship rel = out.relationship(
        out.mainPartName(), QString::fromUtf8(links.first().node().attribute("r:id").value()));
    EXPECT_TRUE(rel.external);
    EXPECT_EQ(rel.target, QStringLiteral("https://example.org/q"));
    EXPECT_STREQ(links.first().node().select_node("w:r/w:t").node().text().get(), "链接");
    EXPECT_TRUE(links.first().node().select_node("w:r/w:rPr/w:u"));

    EXPECT_TRUE(out.document().select_node("//w:bookmarkStart[@w:id='7' and @w:name='q1']"));
    EXPECT_TRUE(out.document().select_node("//w:bookmarkEnd[@w:id='7']"));
    // Each field mark must appear exactly once, so the edit neither drops nor duplicates the
    // field.
    for (const char* type : {"begin", "separate", "end"}) {
        EXPECT_EQ(out.document()
                      .select_nodes(QStringLiteral("//w:fldChar[@w:fldCharType='%1']")
                                        .arg(QLatin1String(type))
                                        .toUtf8()
                                        .constData())
                      .size(),
                  1u)
            << type;
    }
    EXPECT_STREQ(out.document().select_node("//w:instrText").node().text().get(), " PAGE ");
    const QString text = DocumentText::firstParagraph(out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("见链接 第"))) << text.toStdString();
    // The typed 新 follows the field and the closing 页.
    EXPECT_TRUE(text.endsWith(QStringLiteral("页新\r"))) << text.toStdString();
}

TEST_F(DocumentViewTest, EmbeddedObjectKeepsItsPartsThroughEditAndPaste)
{
    // Two byte arrays made of a fixed four-byte prefix and filler. The test treats them only as
    // opaque part contents.
    const QByteArray wmf = QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(60, 'w');
    const QByteArray bin = QByteArray("\xD0\xCF\x11\xE0", 4) + QByteArray(60, 'b');
    const QByteArray bytes = documentWithEmbeddedObject(wmf, bin);
    DocxPackage original = DocxPackage::fromBytes(bytes);
    const QByteArray object = nodesXml(original, "//w:object").value(0);

    DocumentView view;
    ASSERT_TRUE(view.loadDocx(bytes));
    // The object loads as an EmbeddedObject payload, and its document position is kept for the
    // copy below.
    const int at = objectPosition(view.textDocument(), XmlPayload::Kind::EmbeddedObject);
    ASSERT_GE(at, 0);
    view.setEditable(true);
    typeAtEndOfFirstParagraph(view, QStringLiteral("方程"));
    DocxPackage out = DocxPackage::fromBytes(view.toDocx());
    korvo::word::test::expectConsistent(out);
    // After the edit, the w:object XML is written back unchanged.
    EXPECT_EQ(nodesXml(out, "//w:object"), QList<QByteArray>{object});

    // Pasted into another document, the object brings its preview and its data.
    QTextCursor c(view.textDocument());
    c.setPosition(at);
    // A one-character selection that covers just the object.
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    view.editor()->setTextCursor(c);
    view.editor()->copy();
    DocumentView other;
    ASSERT_TRUE(other.loadDocx(simpleDocx(QStringLiteral("另一题"))));
    other.setEditable(true);
    other.editor()->moveCursor(QTextCursor::End);
    other.editor()->paste();
    DocxPackage pasted = DocxPackage::fromBytes(other.toDocx());
    korvo::word::test::expectConsistent(pasted);
    pugi::xpath_node imagedata = pasted.document().select_node("//w:object/v:shape/v:imagedata");
    pugi::xpath_node oleObject = pasted.document().select_node("//w:object/o:OLEObject");
    ASSERT_TRUE(imagedata);
    ASSERT_TRUE(oleObject);
    const QString main = pasted.mainPartName();
    const QString imageId = QString::fromUtf8(imagedata.node().attribute("r:id").value());
    const QString oleId = QString::fromUtf8(oleObject.node().attribute("r:id").value());
    // The destination gives the parts new relationship ids, so they are checked by relationship
    // type and by bytes.
    EXPECT_EQ(pasted.relationship(main, imageId).type, QString::fromLatin1(ooxml::relImage));
    EXPECT_EQ(pasted.relationship(main, oleId).type, QString::fromLatin1(ooxml::relOleObject));
    EXPECT_EQ(partBytes(pasted, imageId), wmf);
    EXPECT_EQ(partBytes(pasted, oleId), bin);
    EXPECT_STREQ(oleObject.node().attribute("ProgID").value(), "Equation.DSMT4");
}

TEST_F(DocumentViewTest, FormattingChangesAreWrittenBack)
{
    struct Case
    {
        const char* action;
        const char* xpath; // relative to the run of the typed word
    };
    const Case cases[] = {
        {"ItalicAction", "w:rPr/w:i"},
        {"UnderlineAction", "w:rPr/w:u[@w:val='single']"},
        {"SuperscriptAction", "w:rPr/w:vertAlign[@w:val='superscript']"},
        {"SubscriptAction", "w:rPr/w:vertAlign[@w:val='subscript']"},
        {"ColorAction1", "w:rPr/w:color[@w:val='FF0000']"},
    };
    // Each action runs in a fresh view on "甲乙" with "abc" typed and selected. The run for abc must
    // carry the property, and the run for 甲乙 must still be there.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.action);
        DocumentView view;
        ASSERT_TRUE(view.loadDocx(simpleDocx(QStringLiteral("甲乙"))));
        view.setEditable(true);
        typeAtEndOfFirstParagraph(view, QStringLiteral("abc"));
        selectBack(view, 3);
        action(view, tc.action)->trigger();
        DocxPackage out = DocxPackage::fromBytes(view.toDocx());
        pugi::xpath_node run = out.document().select_node("//w:r[w:t='abc']");
        ASSERT_TRUE(run);
        EXPECT_TRUE(run.node().select_node(tc.xpath)) << serialize(run.node()).toStdString();
        EXPECT_TRUE(out.document().select_node("//w:r[w:t='甲乙']"));
    }

    // Alignment and a font chosen from the tool bar.
    DocumentView view;
    ASSERT_TRUE(view.loadDocx(simpleDocx(QStringLiteral("居中的段落"))));
    view.setEditable(true);
    // Triggered with the cursor in the only paragraph, which centres it.
    action(view, "AlignCenterAction")->trigger();
    view.editor()->selectAll();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{QStringLiteral("黑体")});
    f.setFontPointSize(16);
    // After select-all, the merge applies the font and size to all the text, and 16 pt becomes
    // w:sz 32.
    view.editor()->mergeCurrentCharFormat(f);
    DocxPackage out = DocxPackage::fromBytes(view.toDocx());
    pugi::xml_node p = out.body().child("w:p");
    EXPECT_STREQ(p.child("w:pPr").child("w:jc").attribute("w:val").value(), "center");
    pugi::xml_node rPr = p.child("w:r").child("w:rPr");
    EXPECT_STREQ(rPr.child("w:rFonts").attribute("w:eastAsia").value(), "黑体");
    EXPECT_STREQ(rPr.child("w:sz").attribute("w:val").value(), "32");
}

TEST_F(DocumentViewTest, InsertedPictureTableAndListAreWritten)
{
    // ScriptedDialogs answers the next file or input dialog with a prepared value, and lastText
    // reports the last message shown.
    korvo::ui::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(QStringLiteral("blue.png"));
    const QByteArray png = pngBytes(30, 10, Qt::blue);
    {
        QFile f(picturePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }

    DocumentView view;
    view.setEditable(true); // an empty view starts a blank document
    EXPECT_EQ(view.state(), DocumentView::State::Active);
    DocumentEditor* editor = view.editor();
    typeText(editor, QStringLiteral("题目"));
    dialogs.answerFile(picturePath);
    action(view, "InsertPictureAction")->trigger();
    // Return after the picture starts a new paragraph for the table.
    QTest::keyClick(editor, Qt::Key_Return);
    // "2×3" means rows × columns, so the table needs two w:tr of three w:tc each, as checked
    // below.
    dialogs.answerInput(QStringLiteral("2×3"));
    action(view, "InsertTableAction")->trigger();
    // After insertion the cursor sits in the first cell, so 格 lands in row 1, cell 1.
    typeText(editor, QStringLiteral("格"));
    // End leaves the table, and the list is typed after it.
    editor->moveCursor(QTextCursor::End);
    typeText(editor, QStringLiteral("选项一"));
    // The numbered list takes in the current paragraph, and Return then continues it with a second
    // item.
    action(view, "NumberedListAction")->trigger();
    QTest::keyClick(editor, Qt::Key_Return);
    typeText(editor, QStringLiteral("选项二"));

    // An unreadable picture is refused with a message.
    const QString notPicture = dir.filePath(QStringLiteral("x.png"));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    dialogs.answerFile(notPicture);
    action(view, "InsertPictureAction")->trigger();
    // A refused picture adds nothing, so only the blue PNG is in the output.
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("图片")));

    DocxPackage out = DocxPackage::fromBytes(view.toDocx());
    korvo::word::test::expectConsistent(out);
    EXPECT_EQ(pictureBytes(out), QList<QByteArray>{png});
    pugi::xpath_node tbl = out.document().select_node("//w:tbl");
    ASSERT_TRUE(tbl);
    EXPECT_EQ(tbl.node().select_nodes("w:tr").size(), 2u);
    EXPECT_EQ(tbl.node().select_nodes("w:tr[1]/w:tc").size(), 3u);
    EXPECT_TRUE(tbl.node().select_node("w:tr[1]/w:tc[1]//w:t[.='格']"));
    pugi::xpath_node_set items = out.document().select_nodes("//w:p[w:pPr/w:numPr]");
    ASSERT_EQ(items.size(), 2u);
    // Both items must share one numId, and that numId must have a w:num in the numbering part.
    const QString numId =
        QString::fromUtf8(items[0].node().select_node("w:pPr/w:numPr/w:numId/@w:val").attribute().value());
    EXPECT_EQ(numId, QString::fromUtf8(
                         items[1].node().select_node("w:pPr/w:numPr/w:numId/@w:val").attribute().value()));
    EXPECT_TRUE(out.numbering(false)->document_element().select_node(
        QStringLiteral("w:num[@w:numId='%1']").arg(numId).toUtf8().constData()));
    const QString text = DocumentText::plainText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("选项一\r选项二\r"))) << text.toStdString();
}

TEST_F(DocumentViewTest, CopyAndPasteKeepsEquationAndTextBox)
{
    DocxPackage original = DocxPackage::fromBytes(sample);
    const QByteArray equation = nodesXml(original, "//m:oMathPara").value(0);
    const QByteArray textBox = nodesXml(original, "//mc:AlternateContent").value(0);

    DocumentView view;
    ASSERT_TRUE(view.loadDocx(sample));
    view.setEditable(true);
    DocumentEditor* editor = view.editor();
    QTextDocument* doc = view.textDocument();

    // Inside the same document: the equation is copied and pasted at the end.
    const int at = objectPosition(doc, XmlPayload::Kind::Equation);
    ASSERT_GE(at, 0);
    QTextCursor c(doc);
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // selectionAsDocx returns the selection as DOCX bytes, and copy must place a format under
    // DocumentEditor::mimeType on the clipboard.
    ASSERT_FALSE(editor->selectionAsDocx().isEmpty());
    editor->copy();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(DocumentEditor::mimeType));
    editor->moveCursor(QTextCursor::End);
    editor->paste();

    DocxPackage out = DocxPackage::fromBytes(view.toDocx());
    korvo::word::test::expectConsistent(out);
    // The pasted equation is a second, identical copy of the original XML.
    EXPECT_EQ(nodesXml(out, "//m:oMathPara"), (QList<QByteArray>{equation, equation}));

    // Into another document: the text box and the picture (with its part) come along.
    const int box = objectPosition(doc, XmlPayload::Kind::TextBox);
    // Selects from "图片如下" through the text box character. The range holds the picture, the list
    // items and the equation.
    c.setPosition(doc->toPlainText().indexOf(QStringLiteral("图片如下")));
    c.setPosition(box + 1, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    editor->copy();

    DocumentView other;
    ASSERT_TRUE(other.loadDocx(simpleDocx(QStringLiteral("另一题"))));
    other.setEditable(true);
    other.editor()->moveCursor(QTextCursor::End);
    other.editor()->paste();
    DocxPackage pasted = DocxPackage::fromBytes(other.toDocx());
    korvo::word::test::expectConsistent(pasted);
    EXPECT_EQ(nodesXml(pasted, "//mc:AlternateContent"), QList<QByteArray>{textBox});
    EXPECT_EQ(pictureBytes(pasted), pictureBytes(original));
    EXPECT_EQ(nodesXml(pasted, "//m:oMathPara"), QList<QByteArray>{equation});
    // The list items pasted from another document get a list definition of this one.
    const QString text = DocumentText::plainText(pasted);
    EXPECT_TRUE(text.contains(QStringLiteral("另一题"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第三项\r")));
}

TEST_F(DocumentViewTest, DamagedDocumentsGiveAMessageAndAnEmptyView)
{
    QByteArray brokenXml;
    {
        DocxPackage p = DocxPackage::fromBytes(sample);
        // Leaves styles.xml as unclosed XML.
        p.setPartData(QStringLiteral("word/styles.xml"), "<w:styles xmlns:w=\"x\"><w:style>");
        brokenXml = p.toBytes();
    }
    QByteArray noBody;
    {
        DocxPackage p = DocxPackage::fromBytes(sample);
        // Removing the main part leaves a package without a document body.
        p.removePart(p.mainPartName());
        noBody = p.toBytes();
    }
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a zip", QByteArray("plain text, not a document")},
        {"truncated", sample.left(sample.size() / 2)},
        {"damaged styles", brokenXml},
        {"no main document", noBody},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        DocumentView view;
        // Each case first loads the good sample, so a failed load must also drop the earlier
        // document.
        ASSERT_TRUE(view.loadDocx(sample));
        QString error;
        EXPECT_FALSE(view.loadDocx(tc.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(view.state(), DocumentView::State::Empty);
        EXPECT_TRUE(view.toDocx().isEmpty());
        EXPECT_TRUE(view.textDocument()->isEmpty());
    }
    DocumentView view;
    QString error;
    // Opening a file that does not exist fails with a message. Saving to a folder that does not
    // exist also fails, and so does opening an empty view in the word processor.
    EXPECT_FALSE(view.loadFile(QStringLiteral("/nonexistent/question.docx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(view.saveToFile(QStringLiteral("/nonexistent/out.docx"), &error));
    EXPECT_FALSE(view.editInWordProcessor(&error));
}

TEST_F(DocumentViewTest, WordProcessorSavesAreReloaded)
{
    QString opened;
    // The opener stands in for starting the word processor and records the temporary file's path.
    // The setting is static, so it is reset at the end.
    WordProcessorSession::setOpener([&](const QUrl& url) {
        opened = url.toLocalFile();
        return true;
    });
    DocumentView view;
    ASSERT_TRUE(view.loadDocx(sample));
    QSignalSpy reloaded(&view, &DocumentView::reloaded);
    QString error;
    view.setEditable(true);
    ASSERT_TRUE(view.editInWordProcessor(&error)) << error.toStdString();
    EXPECT_TRUE(view.isOpenInWordProcessor());
    // Typing here while the word processor has the document would be lost at its next save.
    EXPECT_TRUE(view.editor()->isReadOnly());
    ASSERT_FALSE(opened.isEmpty());
    {
        QFile f(opened);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The word processor receives the document's current bytes.
        EXPECT_EQ(f.readAll(), sample);
    }

    // Saved twice, each time by writing a new file and renaming it over the old one.
    for (const QString& text : {QStringLiteral("第一次保存"), QStringLiteral("第二次保存")}) {
        const QByteArray next = simpleDocx(text);
        QSaveFile f(opened);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(next);
        ASSERT_TRUE(f.commit());
        const int before = int(reloaded.count());
        // Waits up to 10 s for a reloaded signal caused by this save.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.count() > before; }, 10000)) << text.toStdString();
        EXPECT_TRUE(view.textDocument()->toPlainText().contains(text));
        EXPECT_TRUE(view.isModified());
        EXPECT_EQ(view.toDocx(), next);
    }

    // A damaged save keeps what is shown.
    {
        QSaveFile f(opened);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 half written");
        ASSERT_TRUE(f.commit());
    }
    // The 800 ms wait gives the view time to see the damaged file. It must then still show the
    // last good save and stay Active.
    QTest::qWait(800);
    EXPECT_TRUE(view.textDocument()->toPlainText().contains(QStringLiteral("第二次保存")));
    EXPECT_EQ(view.state(), DocumentView::State::Active);

    // Ending the session makes the editor writable again.
    view.stopWordProcessor();
    EXPECT_FALSE(view.editor()->isReadOnly());
    ASSERT_TRUE(view.editInWordProcessor(&error));
    // clear ends a running session and deletes its temporary file.
    view.clear();
    EXPECT_FALSE(view.isOpenInWordProcessor());
    EXPECT_FALSE(QFile::exists(opened));

    // When the opener fails, editInWordProcessor returns false and gives a message.
    WordProcessorSession::setOpener([](const QUrl&) { return false; });
    ASSERT_TRUE(view.loadDocx(sample));
    EXPECT_FALSE(view.editInWordProcessor(&error));
    EXPECT_FALSE(error.isEmpty());
    WordProcessorSession::setOpener({});
}

TEST_F(DocumentViewTest, PaperModeFallsBackToTextWithoutLibreOffice)
{
    // KORVO_SOFFICE is pointed at a path that does not exist. The old value is restored
    // afterwards, and is unset again if it was not set before.
    const QByteArray saved = qgetenv("KORVO_SOFFICE");
    qputenv("KORVO_SOFFICE", "/nonexistent/soffice");
    DocumentView view;
    view.setMode(DocumentView::Mode::Paper);
    ASSERT_TRUE(view.loadDocx(sample));
    auto* notice = view.findChild<QLabel*>(QStringLiteral("DocumentNotice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("LibreOffice")));
    // Without LibreOffice the notice is visible and the text view still holds the document.
    EXPECT_TRUE(view.textDocument()->toPlainText().contains(QStringLiteral("第一段")));
    if (saved.isNull())
        qunsetenv("KORVO_SOFFICE");
    else
        qputenv("KORVO_SOFFICE", saved);
}

// Carried XML may come from another program through the clipboard: it is held to the nesting bound of
// package parts.
TEST(XmlPayloadTransfer, DeeplyNestedPayloadsAreNotInserted)
{
    // Wraps one paragraph in the given number of nested w:customXml elements.
    auto nested = [](int wrappers) {
        XmlPayload p;
        p.xml = QByteArray("<w:customXml>").repeated(wrappers) + "<w:p><w:r><w:t>x</w:t></w:r></w:p>" +
                QByteArray("</w:customXml>").repeated(wrappers);
        return p;
    };
    DocxPackage doc = DocxPackage::createEmpty();
    XmlPayloadTransfer transfer(doc);
    // 200 levels insert one node, while 100,000 levels go past the bound and insert nothing.
    EXPECT_EQ(transfer.insert(nested(200), doc.body()).size(), 1);
    EXPECT_TRUE(transfer.insert(nested(100000), doc.body()).isEmpty());
}

// A Word 97-2003 file is read through LibreOffice; without it the view says so and stays empty.
TEST_F(DocumentViewTest, LegacyDocFilesAreReadThroughLibreOffice)
{
    const QString path = korvo::word::test::fixturePath(QStringLiteral("legacy.doc"));
    const QByteArray saved = qgetenv("KORVO_SOFFICE");
    qputenv("KORVO_SOFFICE", "/nonexistent/soffice");
    {
        DocumentView view;
        QString error;
        // The load fails with the message about LibreOffice not being installed, and the view
        // stays Empty.
        EXPECT_FALSE(view.loadFile(path, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("没有安装LibreOffice，无法完成此操作。")))
            << error.toStdString();
        EXPECT_EQ(view.state(), DocumentView::State::Empty);
    }
    if (saved.isNull())
        qunsetenv("KORVO_SOFFICE");
    else
        qputenv("KORVO_SOFFICE", saved);

    // The rest needs a real LibreOffice and is skipped without one.
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    DocumentView view;
    QString error;
    ASSERT_TRUE(view.loadFile(path, &error)) << error.toStdString();
    EXPECT_TRUE(view.textDocument()->toPlainText().startsWith(QStringLiteral("旧格式的试题文档。")));
    // The converted document is written out as DOCX whose first paragraph holds the same text.
    DocxPackage written = DocxPackage::fromBytes(view.toDocx());
    EXPECT_EQ(DocumentText::firstParagraph(written), QStringLiteral("旧格式的试题文档。\r"));
}

TEST_F(DocumentViewTest, PaperModeShowsPagesFromLibreOffice)
{
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The pages of what the editor wrote: LibreOffice reads it.
    DocumentView view;
    ASSERT_TRUE(view.loadDocx(sample));
    view.setEditable(true);
    typeAtEndOfFirstParagraph(view, QStringLiteral("新词"));
    // Editing stops before paper mode, which pages what the editor wrote.
    view.setEditable(false);
    view.setMode(DocumentView::Mode::Paper);
    auto* paper = view.findChild<PaperView*>(QStringLiteral("PaperView"));
    ASSERT_TRUE(paper);
    QSignalSpy ready(paper, &PaperView::ready);
    // Waits up to 120 s for PaperView::ready before counting pages.
    ASSERT_TRUE(ready.wait(120000));
    EXPECT_GE(paper->pageCount(), 1);
}
