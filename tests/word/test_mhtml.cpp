/*
 * Tests the web-copy writers against fixture documents. MhtmlWriter::write output is split back
 * into parts with parseMultipart, and the HTML part is searched for expected text and markup.
 * HtmlWriter::toHtml is checked for a viewing copy that embeds images as data URIs.
 * Quoted-printable encoding is checked for line length and round trip. A content type altered to
 * hold a line break must make both writers throw WordError.
 */
#include "MimeParts.h"
#include "WordTestUtil.h"

#include "word/HtmlWriter.h"
#include "word/MhtmlWriter.h"
#include "word/WordError.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace korvo::word;
using namespace korvo::word::test;

TEST(MhtmlWriter, HtmlFirstAndEveryCidReferenceResolves)
{
    DocxPackage doc = loadFixture(QStringLiteral("sample.docx"));
    const QByteArray mht = MhtmlWriter::write(doc, QStringLiteral("试题"));
    // The output must open with the MIME-Version header, followed directly by a multipart/related
    // content type, with CRLF line ends.
    EXPECT_TRUE(mht.startsWith("MIME-Version: 1.0\r\nContent-Type: multipart/related;"));
    QByteArray boundary;
    const QList<MimePart> parts = parseMultipart(mht, &boundary);
    // The expected parts are the HTML part and one image part.
    ASSERT_EQ(parts.size(), 2);
    // The closing delimiter is the boundary, then "--" and a final CRLF.
    EXPECT_TRUE(mht.endsWith(boundary + "--\r\n"));
    EXPECT_TRUE(parts.at(0).headers.value("content-type").startsWith("text/html"));
    // Lines shaped like "Name: value" count as headers and are skipped. Every other line must fit
    // 76 characters plus the CR that split('\n') leaves behind, giving 77.
    const QRegularExpression header(QStringLiteral("^[A-Za-z-]+: "));
    for (const QByteArray& line : mht.split('\n')) {
        if (!header.match(QString::fromLatin1(line)).hasMatch()) {
            EXPECT_LE(line.size(), 77) << "body lines stay within the MIME limit";
        }
    }

    // The HTML is searched as plain UTF-8 text, so parseMultipart must hand back bodies with their
    // transfer encoding undone.
    const QString html = QString::fromUtf8(parts.at(0).body);
    EXPECT_TRUE(html.contains(QStringLiteral("第一段：考试培训管理系统样本文档。")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>试题</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(html.contains(QStringLiteral("1. <span>第一项")));
    EXPECT_TRUE(html.contains(QStringLiteral("<sup>2</sup>")));
    EXPECT_EQ(html.count(QStringLiteral("装订线 内 不 要 答 题")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<table")), 1);

    const QRegularExpression cid(QStringLiteral("src=\"cid:([^\"]+)\""));
    int references = 0;
    // references grows once per matched cid. Each captured id is wrapped in angle brackets to
    // match the Content-ID header form.
    for (auto it = cid.globalMatch(html); it.hasNext(); ++references) {
        const QByteArray id = "<" + it.next().captured(1).toLatin1() + ">";
        bool found = false;
        // Only parts after the HTML part are searched, and any one with an equal content-id
        // satisfies the reference.
        for (const MimePart& p : parts.mid(1))
            found |= p.headers.value("content-id") == id;
        EXPECT_TRUE(found) << id.constData();
    }
    EXPECT_EQ(references, 1);
    // The lambda returns the first package part name under word/media/ with its 11-character
    // prefix cut off, and the prefix is then put back. With no such part, only the prefix remains.
    const QString media = QStringLiteral("word/media/") + [&] {
        for (const QString& n : doc.partNames())
            if (n.startsWith(QLatin1String("word/media/")))
                return n.mid(11);
        return QString();
    }();
    // The image part must equal the package bytes exactly.
    EXPECT_EQ(parts.at(1).body, doc.partData(media));
    EXPECT_EQ(parts.at(1).headers.value("content-type"), "image/png");
}

TEST(MhtmlWriter, QuotedPrintableKeepsBytesAndLineLength)
{
    // The input mixes '=' (which must be escaped), non-ASCII UTF-8 bytes, and a 200-byte run that
    // forces soft line breaks. It also has spaces just before line breaks.
    const QByteArray text = QStringLiteral("a=b 中文 ").toUtf8() + QByteArray(200, 'x') + "\nend \n";
    const QByteArray qp = MhtmlWriter::quotedPrintable(text);
    for (const QByteArray& line : qp.split('\n'))
        EXPECT_LE(line.size(), 77);
    // Decoding must give back the input with each bare LF turned into CRLF.
    EXPECT_EQ(decodeQuotedPrintable(qp), QByteArray(text).replace("\n", "\r\n"));
}

TEST(HtmlWriter, ViewingHtmlIsSelfContained)
{
    DocxPackage doc = loadFixture(QStringLiteral("sample.docx"));
    const QString html = HtmlWriter::toHtml(doc);
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
    EXPECT_FALSE(html.contains(QStringLiteral("cid:")));
}

// What Word 2013 writes keeps its text in the web copy: right-to-left runs, moved text (once), text
// boxes in VML and DrawingML groups (once), ruby text, a text box holding a picture, content controls.
TEST(HtmlWriter, WordConstructsKeepTheirTextInTheWebCopy)
{
    DocxPackage doc = loadFixture(QStringLiteral("word2013.docx"));
    // Placeholder makes the writer put generated images in place of metafiles. The title is empty.
    const QByteArray mht = MhtmlWriter::write(doc, QString(), HtmlWriter::Metafiles::Placeholder);
    QByteArray boundary;
    const QList<MimePart> parts = parseMultipart(mht, &boundary);
    ASSERT_FALSE(parts.isEmpty());
    const QString html = QString::fromUtf8(parts.at(0).body);

    EXPECT_TRUE(html.contains(QStringLiteral("<span dir=\"rtl\"><span>שלום</span></span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<bdo dir=\"rtl\"><span>abc</span></bdo>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<ruby><span>中</span><rt>zhōng</rt></ruby>")));
    const QStringList once = {QStringLiteral("移动的句子"),       QStringLiteral("组合内文本框己"),
                              QStringLiteral("绘图组合文本框庚"), QStringLiteral("文本框控件戊"),
                              QStringLiteral("框内图片说明"),     QStringLiteral("单元格控件乙"),
                              QStringLiteral("行控件甲"),         QStringLiteral("自定义丁")};
    // Requiring exactly one occurrence catches both dropped and doubled text.
    for (const QString& text : once)
        EXPECT_EQ(html.count(text), 1) << text.toStdString();
    // The whole HTML must hold exactly two table rows.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 2);

    // The picture inside the text box is shown inside the box.
    const int box = html.indexOf(QStringLiteral("框内图片说明"));
    // The first </div> after the caption is taken as the end of the box, so the picture must fall
    // between the caption and that tag.
    const int boxEnd = html.indexOf(QStringLiteral("</div>"), box);
    const int picture = html.indexOf(QStringLiteral("<img src=\"cid:"), box);
    EXPECT_TRUE(picture > box && picture < boxEnd);

    // Metafiles (the equation's WMF preview, an EMF picture) are never carried as such: without a
    // conversion they become placeholders naming the object.
    QMap<QByteArray, int> types;
    for (const MimePart& p : parts.mid(1))
        types[p.headers.value("content-type")]++;
    // One PNG stays a real picture, the two metafiles become SVG parts, and no other content type
    // appears.
    EXPECT_EQ(types.value("image/png"), 1);
    EXPECT_EQ(types.value("image/svg+xml"), 2);
    EXPECT_EQ(types.size(), 2);
    QStringList names;
    for (const MimePart& p : parts.mid(1)) {
        if (p.headers.value("content-type") == "image/svg+xml") {
            EXPECT_TRUE(p.body.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\""));
            names << QString::fromUtf8(p.body);
        }
    }
    // Each placeholder names its object in an SVG text element.
    EXPECT_TRUE(names.join(QString()).contains(QStringLiteral(">Equation.DSMT4</text>")));
    EXPECT_TRUE(names.join(QString()).contains(QStringLiteral(">图片 60</text>")));
}

// A content type with a line break would start a header of its own in the web copy: it is refused.
TEST(MhtmlWriter, HeaderValuesWithLineBreaksAreRefused)
{
    DocxPackage doc = loadFixture(QStringLiteral("sample.docx"));
    // The image/png entry in [Content_Types].xml gains a CRLF and a second header line. Saving and
    // reloading the package makes the writers read the altered type.
    pugi::xml_node types = doc.xml(QStringLiteral("[Content_Types].xml")).document_element();
    for (pugi::xml_node t : types.children()) {
        if (std::string(t.attribute("ContentType").value()) == "image/png")
            t.attribute("ContentType").set_value("image/png\r\nX-Injected: yes");
    }
    const QByteArray reloaded = doc.toBytes();
    DocxPackage again = DocxPackage::fromBytes(reloaded);
    // The write must throw WordError with the Corrupt code. If it returns, the test fails and
    // reports whether the injected header reached the output.
    try {
        const QByteArray mht = MhtmlWriter::write(again);
        ADD_FAILURE() << "written: " << mht.contains("X-Injected");
    } catch (const WordError& e) {
        EXPECT_EQ(e.code(), WordError::Code::Corrupt);
    }
    // The viewing HTML path must refuse the same package.
    EXPECT_THROW(HtmlWriter::toHtml(again), WordError);
}
