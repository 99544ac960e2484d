#include "WordTestUtil.h"

#include "word/HtmlWriter.h"
#include "word/MhtmlWriter.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace korvo::word;
using namespace korvo::word::test;

namespace {

struct MimePart
{
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;                      // decoded
};

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '=' && i + 2 < in.size() && in.at(i + 1) == '\r' && in.at(i + 2) == '\n') {
            i += 2;
        } else if (in.at(i) == '=' && i + 2 < in.size()) {
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(in.at(i));
        }
    }
    return out;
}

QList<MimePart> parseMultipart(const QByteArray& message, QByteArray* boundaryOut)
{
    const QRegularExpression re(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto m = re.match(QString::fromLatin1(message.left(message.indexOf("\r\n\r\n"))));
    if (!m.hasMatch())
        return {};
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    *boundaryOut = boundary;
    QList<MimePart> parts;
    const QList<QByteArray> chunks = message.split('\n');
    Q_UNUSED(chunks);
    int pos = message.indexOf(boundary + "\r\n");
    while (pos >= 0) {
        const int start = pos + boundary.size() + 2;
        int end = message.indexOf("\r\n" + boundary, start);
        if (end < 0)
            break;
        const QByteArray raw = message.mid(start, end - start);
        const int split = raw.indexOf("\r\n\r\n");
        MimePart part;
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const int colon = line.indexOf(':');
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const QByteArray body = raw.mid(split + 4);
        const QByteArray enc = part.headers.value("content-transfer-encoding");
        part.body = enc == "base64"             ? QByteArray::fromBase64(body)
                    : enc == "quoted-printable" ? decodeQuotedPrintable(body)
                                                : body;
        parts.append(part);
        pos = message.indexOf(boundary + "\r\n", end + 2);
    }
    return parts;
}

} // namespace

TEST(MhtmlWriter, HtmlFirstAndEveryCidReferenceResolves)
{
    DocxPackage doc = loadFixture(QStringLiteral("sample.docx"));
    const QByteArray mht = MhtmlWriter::write(doc, QStringLiteral("试题"));
    EXPECT_TRUE(mht.startsWith("MIME-Version: 1.0\r\nContent-Type: multipart/related;"));
    QByteArray boundary;
    const QList<MimePart> parts = parseMultipart(mht, &boundary);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(mht.endsWith(boundary + "--\r\n"));
    EXPECT_TRUE(parts.at(0).headers.value("content-type").startsWith("text/html"));
    const QRegularExpression header(QStringLiteral("^[A-Za-z-]+: "));
    for (const QByteArray& line : mht.split('\n')) {
        if (!header.match(QString::fromLatin1(line)).hasMatch()) {
            EXPECT_LE(line.size(), 77) << "body lines stay within the MIME limit";
        }
    }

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
    for (auto it = cid.globalMatch(html); it.hasNext(); ++references) {
        const QByteArray id = "<" + it.next().captured(1).toLatin1() + ">";
        bool found = false;
        for (const MimePart& p : parts.mid(1))
            found |= p.headers.value("content-id") == id;
        EXPECT_TRUE(found) << id.constData();
    }
    EXPECT_EQ(references, 1);
    const QString media = QStringLiteral("word/media/") + [&] {
        for (const QString& n : doc.partNames())
            if (n.startsWith(QLatin1String("word/media/")))
                return n.mid(11);
        return QString();
    }();
    EXPECT_EQ(parts.at(1).body, doc.partData(media));
    EXPECT_EQ(parts.at(1).headers.value("content-type"), "image/png");
}

TEST(MhtmlWriter, QuotedPrintableKeepsBytesAndLineLength)
{
    const QByteArray text = QStringLiteral("a=b 中文 ").toUtf8() + QByteArray(200, 'x') + "\nend \n";
    const QByteArray qp = MhtmlWriter::quotedPrintable(text);
    for (const QByteArray& line : qp.split('\n'))
        EXPECT_LE(line.size(), 77);
    EXPECT_EQ(decodeQuotedPrintable(qp), QByteArray(text).replace("\n", "\r\n"));
}

TEST(HtmlWriter, ViewingHtmlIsSelfContained)
{
    DocxPackage doc = loadFixture(QStringLiteral("sample.docx"));
    const QString html = HtmlWriter::toHtml(doc);
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
    EXPECT_FALSE(html.contains(QStringLiteral("cid:")));
}
