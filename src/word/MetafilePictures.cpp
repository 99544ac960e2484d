/*
 * Turns Windows metafile pictures into PNG, or into an SVG placeholder when no PNG is available.
 * forDocument walks the body for a:blip and v:imagedata relationship ids, resolves each to a part
 * and keeps the metafile parts. toPng first checks a process-wide cache keyed by content. It sends
 * every picture not found there to LibreOffice through OfficeBridge in one carrier document, then
 * picturesFromHtml pulls the PNGs back out of the exported HTML by marker text. The cache is
 * shared by all callers behind a mutex.
 */
#include "word/MetafilePictures.h"

#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"
#include "word/XmlWalk.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <cstring>

namespace korvo::word {

namespace {

// Converted pictures by the SHA-1 of the metafile. Bounded: equation previews are a few KB each.
struct Cache
{
    // Guards both png and bytes; insert and value each hold it for their whole body.
    QMutex mutex;
    QHash<QByteArray, QByteArray> png;
    qint64 bytes = 0;
    static constexpr qint64 maxBytes = 32LL * 1024 * 1024;

    void insert(const QByteArray& key, const QByteArray& value)
    {
        QMutexLocker lock(&mutex);
        // Nothing is evicted one entry at a time: once the new value would pass 32 MiB the whole
        // map is dropped. For example, with 31 MiB held, a 2 MiB PNG clears everything and bytes
        // restarts at 2 MiB.
        if (bytes + value.size() > maxBytes) {
            png.clear();
            bytes = 0;
        }
        bytes += value.size();
        png.insert(key, value);
    }

    QByteArray value(const QByteArray& key)
    {
        QMutexLocker lock(&mutex);
        return png.value(key);
    }
};

Cache& cache()
{
    // A function-local static is initialised once, even with concurrent first calls, so every
    // caller shares one cache.
    static Cache c;
    return c;
}

// The key is the 20-byte SHA-1 digest, so identical metafile bytes from different documents or
// parts share one entry.
QByteArray keyOf(const QByteArray& metafile)
{
    return QCryptographicHash::hash(metafile, QCryptographicHash::Sha1);
}

QString marker(int index)
{
    // The END suffix keeps one marker from being a prefix of another: "KORVO-PICTURE-1-END" does
    // not occur inside "KORVO-PICTURE-10-END".
    return QStringLiteral("KORVO-PICTURE-%1-END").arg(index);
}

// A document holding each picture in a paragraph of its own after a marker paragraph; LibreOffice's
// HTML export with embedded images then gives the pictures as PNG in that order.
QByteArray carrierDocument(const QList<MetafilePictures::Picture>& pictures)
{
    DocxPackage doc = DocxPackage::createEmpty();
    const QString main = doc.mainPartName();
    pugi::xml_node body = doc.body();
    // Removes every body child before w:sectPr, so the export holds only markers and pictures.
    // sectPr stays as the insertion anchor.
    while (body.first_child() && std::strcmp(body.first_child().name(), "w:sectPr") != 0)
        body.remove_child(body.first_child());
    pugi::xml_node sectPr = body.child("w:sectPr");
    for (int i = 0; i < pictures.size(); ++i) {
        const QString id = doc.addImage(main, pictures.at(i).data, pictures.at(i).suffix);
        // Every picture gets a fixed 914400 by 457200 EMU frame (1 by 0.5 inch). The drawing ids
        // count from 1.
        const QByteArray xml =
            QStringLiteral(
                "<w:p><w:r><w:t>%1</w:t></w:r></w:p>"
                "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>"
                "<wp:docPr id=\"%2\" name=\"p%2\"/><a:graphic><a:graphicData "
                "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
                "<pic:cNvPr id=\"%2\" name=\"p%2\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                "<a:blip r:embed=\"%3\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
                "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                "</a:graphic></wp:inline></w:drawing></w:r></w:p>")
                .arg(marker(i))
                .arg(i + 1)
                .arg(id)
                .toUtf8();
        pugi::xml_document fragment;
        // parse_fragment lets the two top-level w:p elements load together. Copies go before
        // sectPr, which keeps them in picture order.
        fragment.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_fragment);
        for (pugi::xml_node p : fragment.children())
            body.insert_copy_before(p, sectPr);
    }
    return doc.toBytes();
}

// The data: URI of the first picture after each marker.
QList<QByteArray> picturesFromHtml(const QByteArray& html, int count)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray png;
        const int start = html.indexOf(marker(i).toLatin1());
        // Limiting the search to the next marker stops picture i from taking the image of picture
        // i+1 when its own is missing.
        int end = i + 1 < count ? html.indexOf(marker(i + 1).toLatin1(), start) : html.size();
        if (end < 0)
            end = html.size();
        static const QByteArray prefix = "src=\"data:image/png;base64,";
        // When the marker is missing, no search is made and the entry stays empty.
        const int at = start < 0 ? -1 : html.indexOf(prefix, start);
        if (at >= 0 && at < end) {
            const int from = at + prefix.size();
            const int quote = html.indexOf('"', from);
            if (quote > from)
                png = QByteArray::fromBase64(html.mid(from, quote - from));
        }
        // Anything without the PNG signature, such as a failed decode, becomes empty and counts as
        // not converted.
        if (!png.startsWith("\x89PNG"))
            png.clear();
        // One entry per marker, so the result lines up index by index with the pictures sent.
        out.append(png);
    }
    return out;
}

QString xmlEscaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone; it is escaped here as well for XML.
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

} // namespace

bool MetafilePictures::isMetafile(const QString& contentType, const QString& partName)
{
    const QString type = contentType.toLower();
    if (type == QLatin1String("image/x-wmf") || type == QLatin1String("image/wmf") ||
        type == QLatin1String("image/x-emf") || type == QLatin1String("image/emf") ||
        type == QLatin1String("application/x-msmetafile"))
        return true;
    // The file extension is the fallback when the content type is not a metafile type.
    return partName.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive) ||
           partName.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive);
}

QByteArray MetafilePictures::cached(const QByteArray& metafile)
{
    return cache().value(keyOf(metafile));
}

QList<QByteArray> MetafilePictures::toPng(const QList<Picture>& pictures)
{
    QList<QByteArray> out;
    QList<Picture> missing;
    QList<int> missingAt;
    for (int i = 0; i < pictures.size(); ++i) {
        out.append(cached(pictures.at(i).data));
        if (out.last().isEmpty()) {
            missing.append(pictures.at(i));
            // missingAt records the original index so converted PNGs land back in their places in
            // out.
            missingAt.append(i);
        }
    }
    // With nothing missing or no LibreOffice, the result holds cached PNGs and empty entries.
    if (missing.isEmpty() || !OfficeBridge::isAvailable())
        return out;
    try {
        // All missing pictures go through one conversion. The filter asks for HTML with the images
        // embedded as data URIs.
        const QByteArray html = OfficeBridge().convert(carrierDocument(missing), QStringLiteral("docx"),
                                                       QStringLiteral("html:HTML (StarWriter):EmbedImages"));
        const QList<QByteArray> png = picturesFromHtml(html, int(missing.size()));
        for (int i = 0; i < png.size(); ++i) {
            // Failures are not cached, so a later call tries them again.
            if (png.at(i).isEmpty())
                continue;
            cache().insert(keyOf(missing.at(i).data), png.at(i));
            out[missingAt.at(i)] = png.at(i);
        }
    } catch (const WordError&) {
        // Placeholders stand in for what could not be converted.
    }
    return out;
}

QHash<QString, QByteArray> MetafilePictures::forDocument(DocxPackage& document, bool convert)
{
    const QString main = document.mainPartName();
    // seenIds skips repeated relationship ids, and parts skips one part reached through several
    // ids. parts and pictures stay aligned index by index.
    QSet<QByteArray> seenIds;
    QStringList parts;
    QList<Picture> pictures;
    XmlWalk::elements(document.body(), [&](pugi::xml_node n) {
        const char* id = nullptr;
        if (!std::strcmp(n.name(), "a:blip"))
            id = n.attribute("r:embed").value();
        else if (!std::strcmp(n.name(), "v:imagedata"))
            id = n.attribute("r:id").value();
        // pugixml yields an empty string for a missing attribute, so !*id covers both a missing
        // and an empty id.
        if (!id || !*id || seenIds.contains(QByteArray(id)))
            return;
        seenIds.insert(QByteArray(id));
        const QString part = document.targetPart(main, QString::fromUtf8(id));
        if (part.isEmpty() || parts.contains(part) || !isMetafile(document.contentType(part), part))
            return;
        parts.append(part);
        // The suffix is the lowercased text after the last dot: "word/media/image1.WMF" gives
        // "wmf".
        pictures.append({document.partData(part), part.section(QLatin1Char('.'), -1).toLower()});
    });
    QList<QByteArray> png;
    if (convert) {
        png = toPng(pictures);
    } else {
        // Without convert, only the cache is read and LibreOffice is never started.
        for (const Picture& p : pictures)
            png.append(cached(p.data));
    }
    QHash<QString, QByteArray> out;
    for (int i = 0; i < parts.size(); ++i) {
        // Parts without a PNG are left out, which lets the caller fall back to a placeholder.
        if (!png.at(i).isEmpty())
            out.insert(parts.at(i), png.at(i));
    }
    return out;
}

QByteArray MetafilePictures::placeholderSvg(const QString& name, double widthPt, double heightPt)
{
    // Sizes of 4 pt or less fall back to a 90 by 30 point box.
    const double w = widthPt > 4 ? widthPt : 90;
    const double h = heightPt > 4 ? heightPt : 30;
    const QString label = name.isEmpty() ? QStringLiteral("图片") : name;
    // The font is 45% of the height, bounded to 6–12: h=30 gives 13.5, clamped to 12, and h=10
    // gives 4.5, raised to 6.
    const double fontSize = qBound(6.0, h * 0.45, 12.0);
    // The rectangle is inset by 0.5 and made 1 smaller so the dashed stroke stays inside the
    // viewBox. The label is centred both ways.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1pt\" height=\"%2pt\" "
                          "viewBox=\"0 0 %1 %2\"><rect x=\"0.5\" y=\"0.5\" width=\"%3\" height=\"%4\" "
                          "fill=\"#f6f6f6\" stroke=\"#888\" stroke-dasharray=\"3,2\"/>"
                          "<text x=\"%5\" y=\"%6\" font-size=\"%7\" text-anchor=\"middle\" "
                          "dominant-baseline=\"central\" fill=\"#444\">%8</text></svg>")
        .arg(w, 0, 'f', 1)
        .arg(h, 0, 'f', 1)
        .arg(w - 1, 0, 'f', 1)
        .arg(h - 1, 0, 'f', 1)
        .arg(w / 2, 0, 'f', 1)
        .arg(h / 2, 0, 'f', 1)
        .arg(fontSize, 0, 'f', 1)
        .arg(xmlEscaped(label))
        .toUtf8();
}

} // namespace korvo::word
