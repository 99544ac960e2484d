#include "MimeParts.h"
#include "WordTestUtil.h"

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/MetafilePictures.h"
#include "word/MhtmlWriter.h"
#include "word/OfficeBridge.h"
#include "word/UnitTransfer.h"
#include "word/WordError.h"
#ifdef KORVO_HAVE_QTPDF
#include "word/pdf/PdfPageCounter.h"
#endif

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.pdf")));
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    p.waitForFinished(30000);
    // pdftotext spaces CJK text unreliably: compare without white space.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// Documents this engine writes (with units moved in from a word processor's file) open in LibreOffice
// and lay out as expected.
TEST(OfficeBridge, WrittenDocumentRendersWithPageFieldsAndMovedContent)
{
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    b.setFooter(HeaderFooterSpec::Kind::Default, HeaderFooterSpec()
                                                     .text(QStringLiteral("第 "))
                                                     .pageNumber()
                                                     .text(QStringLiteral(" 页 共 "))
                                                     .pageCount()
                                                     .text(QStringLiteral(" 页")));
    b.typeText(QStringLiteral("试卷标题"));
    b.typeParagraph();
    DocxPackage source = loadFixture(QStringLiteral("import.docx"));
    for (int i = 0; i < 4; ++i)
        UnitTransfer::removeFirstUnit(source);
    for (int i = 0; i < 4; ++i)
        UnitTransfer::cutFirstUnit(source, doc);
    DocumentBuilder more(doc);
    more.insertPageBreak();
    more.typeText(QStringLiteral("第二页"));
    more.insertSectionBreak(DocumentBuilder::SectionStart::NextPage);
    PageSetup landscape;
    landscape.orientation = Orientation::Landscape;
    landscape.columnCount = 2;
    more.setPageSetup(landscape);
    more.typeText(QStringLiteral("第三页横向"));

    OfficeBridge office(60000);
    const QByteArray pdf = office.docxToPdf(doc.toBytes());
    EXPECT_EQ(OfficeBridge::pdfPageCount(pdf), 3);
#ifdef KORVO_HAVE_QTPDF
    EXPECT_EQ(PdfPageCounter::pageCount(pdf), 3);
#endif
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("第1页共3页"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第3页共3页")));
    EXPECT_TRUE(text.contains(QStringLiteral("第1题：下列说法正确的是哪一项？")));
    EXPECT_TRUE(text.contains(QStringLiteral("2.选项B")));
    EXPECT_TRUE(text.contains(QStringLiteral("第三页横向")));
}

TEST(OfficeBridge, LegacyDocImportsAsDocx)
{
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QByteArray doc = readFixture(QStringLiteral("legacy.doc"));
    ASSERT_TRUE(OfficeBridge::isLegacyWord(doc)) << "an OLE compound file";
    DocxPackage imported =
        DocxPackage::fromBytes(OfficeBridge(60000).docToDocx(fixturePath(QStringLiteral("legacy.doc"))));
    EXPECT_EQ(DocumentText::firstParagraph(imported), QStringLiteral("旧格式的试题文档。\r"));
    EXPECT_TRUE(DocumentText::plainText(imported).contains(QStringLiteral("Word 97-2003 second paragraph.")));
}

// Web copies carry Windows metafiles (an equation's WMF preview, an EMF picture) as PNG: the pictures
// of a document are converted in one LibreOffice run and remembered, so that the web copies written
// afterwards (of the document, or of questions cut out of it) need LibreOffice no more.
TEST(OfficeBridge, WebCopiesShowMetafilesAsPng)
{
    if (!OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    DocxPackage doc = loadFixture(QStringLiteral("word2013.docx"));
    MetafilePictures::prepare(doc);

    const QByteArray saved = qgetenv("KORVO_SOFFICE");
    qputenv("KORVO_SOFFICE", "/nonexistent/soffice");
    const QByteArray mht = MhtmlWriter::write(doc);
    if (saved.isNull())
        qunsetenv("KORVO_SOFFICE");
    else
        qputenv("KORVO_SOFFICE", saved);

    const QList<MimePart> parts = parseMultipart(mht);
    ASSERT_EQ(parts.size(), 4); // the HTML, the PNG picture, the WMF and the EMF as PNG
    for (const MimePart& p : parts.mid(1)) {
        EXPECT_EQ(p.headers.value("content-type"), "image/png");
        EXPECT_TRUE(p.body.startsWith("\x89PNG\r\n\x1a\n"));
    }
    EXPECT_TRUE(parts.at(2).headers.value("content-location").endsWith("/image002.png"));
}

TEST(OfficeBridge, MissingLibreOfficeIsReportedNotFatal)
{
    const QByteArray saved = qgetenv("KORVO_SOFFICE");
    qputenv("KORVO_SOFFICE", "/nonexistent/soffice");
    EXPECT_FALSE(OfficeBridge::isAvailable());
    try {
        OfficeBridge().docxToPdf(DocxPackage::createEmpty().toBytes());
        ADD_FAILURE() << "converted without LibreOffice";
    } catch (const WordError& e) {
        EXPECT_EQ(e.code(), WordError::Code::OfficeMissing);
        EXPECT_TRUE(e.message().contains(QStringLiteral("LibreOffice")));
    }
    if (saved.isEmpty())
        qunsetenv("KORVO_SOFFICE");
    else
        qputenv("KORVO_SOFFICE", saved);
    EXPECT_THROW(OfficeBridge().printPdf("%PDF", QStringLiteral("-o evil")), WordError);
}
