/*
 * Writes a QTextDocument back into a DOCX package, starting from the original package bytes or
 * from an empty package when there are none. Writer keeps the body's trailing w:sectPr, removes
 * every other body child, and walks the root frame, inserting paragraphs, runs, pictures, tables
 * and opaque payloads before that w:sectPr. Each paragraph, run, table, row and cell starts from
 * the original properties XML stored in the format, and only values that differ from what
 * StyleResolver derives from the styles are overwritten. block() sets the per-paragraph state
 * (m_paragraph, m_container, m_parent, m_before, m_hyperlink, m_pStyle) that the run, picture and
 * payload helpers then append to. At the end, relationships and parts that no remaining element
 * refers to are removed.
 */
#include "word/gui/DocxTextWriter.h"

#include "word/DocxPackage.h"
#include "word/ElementOrder.h"
#include "word/OoxmlNames.h"
#include "word/WmlFormat.h"
#include "word/XmlIo.h"
#include "word/gui/StyleResolver.h"
#include "word/gui/TextFormatKeys.h"
#include "word/gui/XmlPayload.h"
#include "word/gui/XmlPayloadTransfer.h"
#include "word/gui/XmlWalk.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <functional>

namespace korvo::word {

namespace {

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// XmlIo's flags without the declaration and doctype, plus parse_fragment, so that property
// snippets and the drawing markup appended in image() parse as fragments rather than as whole
// documents.
constexpr unsigned fragmentFlags =
    (XmlIo::parseFlags & ~(pugi::parse_declaration | pugi::parse_doctype)) | pugi::parse_fragment;

// Parses serialized properties (w:pPr, w:rPr ...) as the first child of `owner`; an empty element
// when there were none.
pugi::xml_node propertiesFrom(pugi::xml_node owner, const QByteArray& xml, const char* name)
{
    // The element is always made the first child, because paragraph, run, table, row and cell
    // properties lead their parent; XML that is empty, fails to parse or starts with another
    // element falls through to a fresh empty element.
    if (!xml.isEmpty()) {
        pugi::xml_document tmp;
        if (tmp.load_buffer(xml.constData(), size_t(xml.size()), fragmentFlags, pugi::encoding_utf8)) {
            pugi::xml_node n = tmp.first_child();
            if (n && is(n, name))
                return owner.first_child() ? owner.insert_copy_before(n, owner.first_child())
                                           : owner.append_copy(n);
        }
    }
    return owner.first_child() ? owner.insert_child_before(name, owner.first_child())
                               : owner.append_child(name);
}

void removeIfEmpty(pugi::xml_node n)
{
    // Only an element with neither children nor attributes is removed, so untouched property
    // containers leave no empty w:pPr or w:rPr; a null node is ignored.
    if (n && !n.first_child() && !n.first_attribute())
        n.parent().remove_child(n);
}

void setVal(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node n = ElementOrder::replaceChild(parent, name);
    n.append_attribute("w:val") = utf8(value).constData();
}

void setOnOff(pugi::xml_node rPr, const char* name, bool on)
{
    // "On" is written as the bare element and "off" as w:val="0"; the explicit off is what lets a
    // run cancel a toggle that its style turns on.
    pugi::xml_node n = ElementOrder::replaceChild(rPr, name);
    if (!on)
        n.append_attribute("w:val") = "0";
}

QString hexColor(const QBrush& brush)
{
    // NoBrush yields an empty string, which callers read as "auto"; otherwise "#ff8000" becomes
    // "FF8000", the form used by w:color and w:fill.
    if (brush.style() == Qt::NoBrush)
        return {};
    return brush.color().name(QColor::HexRgb).mid(1).toUpper();
}

QStringList families(const QTextCharFormat& f)
{
    // The plural property wins; callers use the first family for Latin text and the second, when
    // present, for East Asian text.
    if (f.hasProperty(QTextFormat::FontFamilies))
        return f.fontFamilies().toStringList();
    if (f.hasProperty(QTextFormat::FontFamily))
        return {f.property(QTextFormat::FontFamily).toString()};
    return {};
}

bool sameLength(double a, double b)
{
    // Lengths within half a pixel count as equal, so values that went through a twips-to-pixels
    // round trip are not written back as direct formatting.
    return std::abs(a - b) < 0.5;
}

QString alignmentValue(Qt::Alignment a)
{
    // Only the horizontal bits matter; centre is tested first, and anything that is not centre,
    // right or justify, including no bits at all, maps to "left".
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("both");
    return QStringLiteral("left");
}

QString numberFormat(QTextListFormat::Style style)
{
    // Bullet shapes collapse to "bullet"; decimal and any style not listed fall back to "decimal".
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return QStringLiteral("lowerLetter");
    case QTextListFormat::ListUpperAlpha:
        return QStringLiteral("upperLetter");
    case QTextListFormat::ListLowerRoman:
        return QStringLiteral("lowerRoman");
    case QTextListFormat::ListUpperRoman:
        return QStringLiteral("upperRoman");
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return QStringLiteral("bullet");
    default:
        return QStringLiteral("decimal");
    }
}

QString imageExtension(const QByteArray& bytes)
{
    // The format is sniffed from the bytes; "jpeg" is shortened to "jpg", and unrecognised data is
    // given "png".
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    QString f = QString::fromLatin1(QImageReader::imageFormat(&b));
    if (f == QLatin1String("jpeg"))
        f = QStringLiteral("jpg");
    return f.isEmpty() ? QStringLiteral("png") : f;
}

// Holds one write pass over one document; it is built and used once by writePackage.
class Writer
{
public:
    Writer(const QTextDocument* document, DocxPackage& out)
        : m_docIn(document), m_out(out), m_styles(out), m_transfer(out)
    {
    }

    void write()
    {
        // Only a w:sectPr that is the body's last element child counts as the section properties;
        // trailing non-element nodes are skipped while looking, and an earlier w:sectPr is removed
        // like any other child.
        pugi::xml_node body = m_out.body();
        pugi::xml_node sectPr;
        for (pugi::xml_node c = body.last_child(); c; c = c.previous_sibling()) {
            if (c.type() == pugi::node_element) {
                if (is(c, "w:sectPr"))
                    sectPr = c;
                break;
            }
        }
        // The text width must be taken before the body is emptied; table grids without stored
        // widths are computed from it.
        m_textWidth = textWidth(sectPr);
        for (pugi::xml_node c = body.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (c != sectPr)
                body.remove_child(c);
            c = next;
        }
        // The w:sectPr, possibly null, is the insertion anchor, so all written content lands in
        // front of it.
        frame(m_docIn->rootFrame(), body, sectPr);
        endWithParagraph(body, sectPr);
        removeUnusedMedia();
    }

private:
    static int textWidth(pugi::xml_node s)
    {
        // Page width minus left and right margins, in twips. A null w:sectPr yields the defaults,
        // 11906 - 1800 - 1800 = 8306, the same as m_textWidth's initial value; the result is never
        // below 1000.
        const int w = s.child("w:pgSz").attribute("w:w").as_int(11906);
        const int width = w - s.child("w:pgMar").attribute("w:left").as_int(1800) -
                          s.child("w:pgMar").attribute("w:right").as_int(1800);
        return qMax(width, 1000);
    }

    // A body and a table cell must end with a paragraph.
    static void endWithParagraph(pugi::xml_node parent, pugi::xml_node before)
    {
        // Looks backwards from the anchor, skipping non-element nodes, and appends an empty w:p
        // when the last element is missing or is not a paragraph, such as a table.
        pugi::xml_node last = before ? before.previous_sibling() : parent.last_child();
        while (last && last.type() != pugi::node_element)
            last = last.previous_sibling();
        if (!last || !is(last, "w:p"))
            before ? parent.insert_child_before("w:p", before) : parent.append_child("w:p");
    }

    pugi::xml_node insertNode(pugi::xml_node parent, pugi::xml_node before, const char* name)
    {
        // A null anchor means appending at the end of `parent`.
        return before ? parent.insert_child_before(name, before) : parent.append_child(name);
    }

    void frame(QTextFrame* f, pugi::xml_node parent, pugi::xml_node before)
    {
        // Nested frames that are not tables are flattened into the same parent; tables go through
        // writeTable and blocks through block.
        for (QTextFrame::iterator it = f->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table, parent, before);
                else
                    frame(child, parent, before);
            } else if (it.currentBlock().isValid()) {
                block(it.currentBlock(), parent, before);
            }
        }
    }

    // --- paragraphs ---------------------------------------------------------------------------------

    void block(const QTextBlock& b, pugi::xml_node parent, pugi::xml_node before)
    {
        const QTextBlockFormat bf = b.blockFormat();
        // A block the reader added itself is dropped while it holds nothing but its block
        // separator; once the user types into it, it is written like any other paragraph.
        if (bf.boolProperty(textkeys::syntheticBlock) && b.length() <= 1)
            return;
        const QByteArray pPrXml = bf.property(textkeys::originalParagraphProperties).toByteArray();

        m_paragraph = insertNode(parent, before, "w:p");
        pugi::xml_node pPr = propertiesFrom(m_paragraph, pPrXml, "w:pPr");
        // The paragraph style is looked up from the original w:pPr before it is edited, and
        // writeRunProperties resolves every run in this paragraph against it.
        m_pStyle = m_styles.paragraphStyleOf(pPr);
        writeParagraphProperties(pPr, bf, b.textList());
        // The final properties are serialised before removeIfEmpty, so blockPayload can give a
        // continuation paragraph the same w:pPr.
        const QByteArray pPrFinal = XmlIo::serialize(pPr);
        removeIfEmpty(pPr);

        m_parent = parent;
        m_before = before;
        m_container = m_paragraph;
        m_hyperlink.clear();
        bool hadBlockObject = false;

        // Fragments are visited in order, and each one either becomes text runs or is split around
        // its object replacement characters.
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const QString text = frag.text();
            // Called for every fragment, so neighbouring fragments that carry the same hyperlink
            // bytes share one hyperlink element, while a change of link or the end of a link
            // returns to the paragraph.
            setHyperlink(cf.property(textkeys::hyperlink).toByteArray());
            const bool picture = cf.isImageFormat();
            const bool opaque = cf.objectType() == textkeys::opaqueObjectType;
            if (!picture && !opaque) {
                textRuns(text, cf);
                continue;
            }
            // Characters typed with an object's format are text; only the replacement characters are
            // the object.
            const XmlPayload p =
                opaque ? XmlPayload::fromBytes(cf.property(textkeys::payload).toByteArray()) : XmlPayload();
            QString pending;
            for (QChar ch : text) {
                // Text before each replacement character is flushed as a plain run first, so the
                // order of text and objects is kept.
                if (ch != QChar::ObjectReplacementCharacter) {
                    pending += ch;
                    continue;
                }
                textRuns(pending, plainFormat(cf));
                pending.clear();
                if (picture) {
                    image(cf.toImageFormat());
                } else if (!p.isNull() && p.block) {
                    hadBlockObject = true;
                    blockPayload(p, pPrFinal);
                } else if (!p.isNull()) {
                    m_transfer.insert(p, m_container);
                }
            }
            textRuns(pending, plainFormat(cf));
        }
        // A paragraph that was only a carrier for block objects, and is left holding just its
        // w:pPr, is dropped so that it leaves no empty line behind.
        if (hadBlockObject && !hasContent(m_paragraph))
            m_paragraph.parent().remove_child(m_paragraph);
    }

    static QTextCharFormat plainFormat(QTextCharFormat f)
    {
        // Strips the picture and opaque-object properties, so that characters typed with an
        // object's format are written as an ordinary run.
        for (int p : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                      int(QTextFormat::ImageHeight), textkeys::payload})
            f.clearProperty(p);
        return f;
    }

    static bool hasContent(pugi::xml_node p)
    {
        // Only elements other than w:pPr count as content; whitespace and other non-element nodes
        // do not.
        for (pugi::xml_node c : p.children()) {
            if (c.type() == pugi::node_element && !is(c, "w:pPr"))
                return true;
        }
        return false;
    }

    // Body-level content between paragraphs: the paragraph so far ends before it, the rest of the
    // block continues in a new paragraph with the same properties.
    void blockPayload(const XmlPayload& p, const QByteArray& pPrXml)
    {
        // The anchor is the paragraph's next sibling, or the block's own anchor when there is
        // none. When the paragraph has no content yet, the paragraph itself is the anchor and
        // keeps receiving the rest of the block, so no new paragraph is started.
        pugi::xml_node next = m_paragraph.next_sibling();
        pugi::xml_node at = next ? next : m_before;
        if (!hasContent(m_paragraph)) {
            at = m_paragraph;
        }
        m_transfer.insert(p, m_parent, at);
        if (at == m_paragraph)
            return;
        // The continuation paragraph is inserted at the block's anchor, which is after the payload
        // just placed, and it copies the first paragraph's final w:pPr.
        m_paragraph = insertNode(m_parent, m_before, "w:p");
        pugi::xml_node pPr = propertiesFrom(m_paragraph, pPrXml, "w:pPr");
        removeIfEmpty(pPr);
        m_container = m_paragraph;
        m_hyperlink.clear();
    }

    void setHyperlink(const QByteArray& link)
    {
        // The link is the serialised hyperlink payload; comparing the bytes avoids opening a new
        // hyperlink for each fragment of the same link.
        if (link == m_hyperlink)
            return;
        m_hyperlink = link;
        m_container = m_paragraph;
        if (link.isEmpty())
            return;
        // The inserted hyperlink element becomes the container for the following runs; if the
        // transfer returns no nodes, runs stay directly in the paragraph.
        const QList<pugi::xml_node> nodes = m_transfer.insert(XmlPayload::fromBytes(link), m_paragraph);
        if (!nodes.isEmpty())
            m_container = nodes.first();
    }

    void writeParagraphProperties(pugi::xml_node pPr, const QTextBlockFormat& bf, QTextList* list)
    {
        // `was` is the format the paragraph's style alone would give, so every test below writes a
        // property only when the editor's value differs from it.
        const ParagraphStyle base = m_styles.paragraph(pPr);
        const bool baseNumbered = !base.numId.isEmpty() && base.numId != QLatin1String("0");
        const QTextBlockFormat was = StyleResolver::blockFormat(base, list != nullptr);

        if (alignmentValue(bf.alignment()) != alignmentValue(was.alignment()))
            setVal(pPr, "w:jc", alignmentValue(bf.alignment()));

        auto spacing = [&] { return ElementOrder::child(pPr, "w:spacing"); };
        auto setAttr = [](pugi::xml_node n, const char* name, const QString& v) {
            (n.attribute(name) ? n.attribute(name) : n.append_attribute(name)) = utf8(v).constData();
        };
        if (!sameLength(bf.topMargin(), was.topMargin()))
            setAttr(spacing(), "w:before",
                    QString::number(qRound(StyleResolver::twipsFromPixels(bf.topMargin()))));
        if (!sameLength(bf.bottomMargin(), was.bottomMargin()))
            setAttr(spacing(), "w:after",
                    QString::number(qRound(StyleResolver::twipsFromPixels(bf.bottomMargin()))));
        // Exact and at-least heights are written in twips; proportional heights become w:line in
        // 240ths, so 150% gives 360 with lineRule "auto", and any other type is written as single
        // spacing, 240.
        if (bf.lineHeightType() != was.lineHeightType() ||
            std::abs(bf.lineHeight() - was.lineHeight()) > 0.5) {
            pugi::xml_node sp = spacing();
            switch (bf.lineHeightType()) {
            case QTextBlockFormat::FixedHeight:
            case QTextBlockFormat::MinimumHeight:
                setAttr(sp, "w:line",
                        QString::number(qRound(StyleResolver::twipsFromPixels(bf.lineHeight()))));
                setAttr(sp, "w:lineRule",
                        bf.lineHeightType() == QTextBlockFormat::FixedHeight ? QStringLiteral("exact")
                                                                             : QStringLiteral("atLeast"));
                break;
            default: {
                const double percent =
                    bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? bf.lineHeight() : 100.0;
                setAttr(sp, "w:line", QString::number(qRound(percent * 240.0 / 100.0)));
                setAttr(sp, "w:lineRule", QStringLiteral("auto"));
            }
            }
        }
        // Indents are written only outside lists, because a list paragraph's indent comes from its
        // numbering level.
        if (!list) {
            if (!sameLength(bf.leftMargin(), was.leftMargin()) ||
                !sameLength(bf.textIndent(), was.textIndent())) {
                pugi::xml_node ind = ElementOrder::replaceChild(pPr, "w:ind");
                setAttr(ind, "w:left",
                        QString::number(qRound(StyleResolver::twipsFromPixels(bf.leftMargin()))));
                // A negative first-line indent becomes a hanging indent: first = -360 is written
                // as w:hanging="360".
                const int first = qRound(StyleResolver::twipsFromPixels(bf.textIndent()));
                if (first >= 0)
                    setAttr(ind, "w:firstLine", QString::number(first));
                else
                    setAttr(ind, "w:hanging", QString::number(-first));
            }
        }

        if (list) {
            const QTextListFormat lf = list->format();
            QString numId = lf.property(textkeys::listNumId).toString();
            // Without a stored level, the level is the Qt list indent minus one, clamped to 0..8,
            // so indent 2 gives level 1.
            int level = lf.hasProperty(textkeys::listLevel) ? lf.intProperty(textkeys::listLevel)
                                                            : qBound(0, lf.indent() - 1, 8);
            if (numId.isEmpty())
                numId = newList(list);
            // w:numPr is written only when the style does not already give this exact list and
            // level.
            if (!(baseNumbered && base.numId == numId && base.level == level)) {
                pugi::xml_node numPr = ElementOrder::replaceChild(pPr, "w:numPr");
                numPr.append_child("w:ilvl").append_attribute("w:val") = level;
                numPr.append_child("w:numId").append_attribute("w:val") = utf8(numId).constData();
            }
        } else if (baseNumbered && !bf.boolProperty(textkeys::keptNumbering)) {
            pPr.remove_child("w:numPr");
            const ParagraphStyle now = m_styles.paragraph(pPr);
            if (!now.numId.isEmpty() && now.numId != QLatin1String("0")) {
                pugi::xml_node numPr = ElementOrder::replaceChild(pPr, "w:numPr");
                numPr.append_child("w:numId").append_attribute("w:val") = "0";
            }
        }
        if (pugi::xml_node sp = pPr.child("w:spacing"); sp && !sp.first_attribute())
            pPr.remove_child(sp);
    }

    // A list definition for a list made in the editor.
    QString newList(QTextList* list)
    {
        // The cache maps each QTextList to one numId, so every block of a list made in the editor
        // shares one definition.
        if (auto it = m_newLists.constFind(list); it != m_newLists.constEnd())
            return *it;
        pugi::xml_node root = m_out.numbering(true)->document_element();
        int absId = 0, numId = 0;
        // New ids are one above the highest existing ones, and numId starts at 1 even in an empty
        // numbering part.
        for (pugi::xml_node a : root.children("w:abstractNum"))
            absId = qMax(absId, a.attribute("w:abstractNumId").as_int() + 1);
        for (pugi::xml_node n : root.children("w:num"))
            numId = qMax(numId, n.attribute("w:numId").as_int() + 1);
        numId = qMax(numId, 1);

        const QTextListFormat lf = list->format();
        const QString format = numberFormat(lf.style());
        pugi::xml_node firstNum = root.child("w:num");
        // The abstract definition goes before the first w:num, because in the numbering part all
        // w:abstractNum elements come before the w:num elements.
        pugi::xml_node abs = firstNum ? root.insert_child_before("w:abstractNum", firstNum)
                                      : root.append_child("w:abstractNum");
        abs.append_attribute("w:abstractNumId") = absId;
        abs.append_child("w:multiLevelType").append_attribute("w:val") = "hybridMultilevel";
        for (int level = 0; level < 9; ++level) {
            pugi::xml_node lvl = abs.append_child("w:lvl");
            lvl.append_attribute("w:ilvl") = level;
            lvl.append_child("w:start").append_attribute("w:val") = 1;
            lvl.append_child("w:numFmt").append_attribute("w:val") = utf8(format).constData();
            // Numbered levels use the list's prefix and suffix around the level placeholder; level
            // 0 with suffix "." gives "%1.".
            const QString text =
                format == QLatin1String("bullet")
                    ? QStringLiteral("•")
                    : lf.numberPrefix() + QStringLiteral("%%1").arg(level + 1) + lf.numberSuffix();
            lvl.append_child("w:lvlText").append_attribute("w:val") = utf8(text).constData();
            lvl.append_child("w:lvlJc").append_attribute("w:val") = "left";
            pugi::xml_node ind = lvl.append_child("w:pPr").append_child("w:ind");
            // Each level indents 420 more twips with a 420-twip hanging indent: level 2 gives left
            // 1260, hanging 420.
            ind.append_attribute("w:left") = 420 * (level + 1);
            ind.append_attribute("w:hanging") = 420;
        }
        pugi::xml_node num = root.append_child("w:num");
        num.append_attribute("w:numId") = numId;
        num.append_child("w:abstractNumId").append_attribute("w:val") = absId;
        const QString id = QString::number(numId);
        m_newLists.insert(list, id);
        return id;
    }

    // --- runs ---------------------------------------------------------------------------------------

    pugi::xml_node newRun(const QTextCharFormat& cf)
    {
        // The run goes into m_container, so it lands inside an open hyperlink when there is one.
        pugi::xml_node r = m_container.append_child("w:r");
        pugi::xml_node rPr =
            propertiesFrom(r, cf.property(textkeys::originalRunProperties).toByteArray(), "w:rPr");
        writeRunProperties(rPr, cf);
        removeIfEmpty(rPr);
        return r;
    }

    void writeRunProperties(pugi::xml_node rPr, const QTextCharFormat& cf)
    {
        // The base is the paragraph style combined with the run's own properties, and each
        // property below is written only when the editor's value differs from it.
        const RunStyle base = m_styles.run(m_pStyle, rPr);
        const QTextCharFormat was = StyleResolver::charFormat(base);

        const QStringList fam = families(cf);
        if (!fam.isEmpty() && fam != families(was)) {
            pugi::xml_node f = ElementOrder::child(rPr, "w:rFonts");
            // Theme font attributes take precedence over explicit names, so they are removed for
            // the chosen families to take effect.
            for (const char* theme : {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme"})
                f.remove_attribute(theme);
            const QByteArray latin = utf8(fam.first());
            const QByteArray ea = utf8(fam.size() > 1 ? fam.at(1) : fam.first());
            for (const char* a : {"w:ascii", "w:hAnsi"})
                (f.attribute(a) ? f.attribute(a) : f.append_attribute(a)) = latin.constData();
            (f.attribute("w:eastAsia") ? f.attribute("w:eastAsia") : f.append_attribute("w:eastAsia")) =
                ea.constData();
        }
        if (cf.hasProperty(QTextFormat::FontPointSize) &&
            std::abs(cf.fontPointSize() - base.pointSize) > 0.01) {
            // Sizes are stored in half-points: 10.5 pt becomes 21, written for both w:sz and
            // w:szCs.
            const QString half = QString::number(qRound(cf.fontPointSize() * 2.0));
            setVal(rPr, "w:sz", half);
            setVal(rPr, "w:szCs", half);
        }
        // Demibold or heavier counts as bold; because the format differs from the base, the toggle
        // is written as the opposite of the base.
        if (cf.hasProperty(QTextFormat::FontWeight) && (cf.fontWeight() >= QFont::DemiBold) != base.bold) {
            setOnOff(rPr, "w:b", !base.bold);
            setOnOff(rPr, "w:bCs", !base.bold);
        }
        if (cf.hasProperty(QTextFormat::FontItalic) && cf.fontItalic() != base.italic) {
            setOnOff(rPr, "w:i", !base.italic);
            setOnOff(rPr, "w:iCs", !base.italic);
        }
        if (cf.hasProperty(QTextFormat::FontStrikeOut) && cf.fontStrikeOut() != base.strike)
            setOnOff(rPr, "w:strike", !base.strike);
        // Underline is compared with the resolved Qt format rather than with RunStyle, and only a
        // single underline or "none" is written.
        const bool underlined = cf.fontUnderline() || cf.underlineStyle() != QTextCharFormat::NoUnderline;
        if ((cf.hasProperty(QTextFormat::TextUnderlineStyle) || cf.hasProperty(QTextFormat::FontUnderline)) &&
            underlined != was.fontUnderline())
            setVal(rPr, "w:u", underlined ? QStringLiteral("single") : QStringLiteral("none"));
        // Without a foreground brush, the base colour is reused so nothing is written; a cleared
        // brush yields an empty string, which becomes "auto".
        if (cf.hasProperty(QTextFormat::ForegroundBrush) || !base.color.isEmpty()) {
            const QString color =
                cf.hasProperty(QTextFormat::ForegroundBrush) ? hexColor(cf.foreground()) : base.color;
            if (color != base.color)
                setVal(rPr, "w:color", color.isEmpty() ? QStringLiteral("auto") : color);
        }
        if (cf.hasProperty(QTextFormat::BackgroundBrush) || !base.background.isEmpty()) {
            const QString bg =
                cf.hasProperty(QTextFormat::BackgroundBrush) ? hexColor(cf.background()) : base.background;
            // A changed background is written as clear shading with that fill, and any highlight
            // is dropped so the run carries only the shading.
            if (bg != base.background) {
                rPr.remove_child("w:highlight");
                pugi::xml_node shd = ElementOrder::replaceChild(rPr, "w:shd");
                shd.append_attribute("w:val") = "clear";
                shd.append_attribute("w:color") = "auto";
                shd.append_attribute("w:fill") = bg.isEmpty() ? "auto" : utf8(bg).constData();
            }
        }
        if (cf.hasProperty(QTextFormat::TextVerticalAlignment)) {
            QString v;
            if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                v = QStringLiteral("superscript");
            else if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
                v = QStringLiteral("subscript");
            // Normal alignment gives an empty value, which becomes "baseline" when the base had a
            // vertical alignment to cancel.
            if (v != base.vertAlign)
                setVal(rPr, "w:vertAlign", v.isEmpty() ? QStringLiteral("baseline") : v);
        }
    }

    void textRuns(const QString& text, const QTextCharFormat& cf)
    {
        // Each call makes exactly one run, and an empty string makes none.
        if (text.isEmpty())
            return;
        pugi::xml_node r = newRun(cf);
        QString pending;
        auto flush = [&] {
            if (pending.isEmpty())
                return;
            pugi::xml_node t = r.append_child("w:t");
            // Leading or trailing spaces need xml:space="preserve", or they would be lost on
            // reading.
            if (pending.front().isSpace() || pending.back().isSpace())
                t.append_attribute("xml:space") = "preserve";
            t.text() = utf8(pending).constData();
            pending.clear();
        };
        // Special characters become their own elements between text pieces: "a\tb" becomes w:t
        // "a", w:tab, w:t "b".
        for (QChar ch : text) {
            switch (ch.unicode()) {
            case '\t':
                flush();
                r.append_child("w:tab");
                break;
            case QChar::LineSeparator:
            case '\n':
                flush();
                r.append_child("w:br");
                break;
            case 0x2011:
                flush();
                r.append_child("w:noBreakHyphen");
                break;
            case QChar::SoftHyphen:
                flush();
                r.append_child("w:softHyphen");
                break;
            case QChar::ObjectReplacementCharacter:
                break; // an object whose format was lost; nothing to write
            default:
                if (ch.unicode() < 0x20)
                    break; // not allowed in XML
                pending += ch;
            }
        }
        flush();
    }

    // --- pictures -----------------------------------------------------------------------------------

    QByteArray imageBytes(const QString& name)
    {
        const QUrl url(name);
        QByteArray bytes;
        const QVariant v = m_docIn->resource(QTextDocument::ImageResource, url);
        QImage image;
        // A resource stored as QImage or QPixmap is re-encoded as PNG, raw bytes are returned
        // unchanged, and a missing or undecodable resource yields empty bytes, which makes image()
        // skip the picture.
        if (v.userType() == QMetaType::QImage)
            image = v.value<QImage>();
        else if (v.userType() == QMetaType::QPixmap)
            image = v.value<QPixmap>().toImage();
        else if (v.userType() == QMetaType::QByteArray)
            return v.toByteArray();
        if (image.isNull())
            return {};
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }

    void image(const QTextImageFormat& f)
    {
        const QByteArray bytes = imageBytes(f.name());
        if (bytes.isEmpty())
            return;
        QImage decoded;
        decoded.loadFromData(bytes);
        // A width or height that is not set falls back to the decoded picture's pixel size before
        // it is converted to EMU.
        const double w = f.width() > 0 ? f.width() : decoded.width();
        const double h = f.height() > 0 ? f.height() : decoded.height();
        const long long cx = std::llround(StyleResolver::emuFromPixels(w));
        const long long cy = std::llround(StyleResolver::emuFromPixels(h));

        const XmlPayload p = XmlPayload::fromBytes(f.property(textkeys::payload).toByteArray());
        // The original drawing is reused only when its payload holds an internal resource with the
        // very same bytes; a replaced picture is written as a new drawing.
        bool original = !p.isNull();
        if (original) {
            original = false;
            for (const XmlResource& r : p.resources)
                original = original || (!r.external && r.data == bytes);
        }
        if (original) {
            const QList<pugi::xml_node> nodes = m_transfer.insert(p, m_container);
            if (!nodes.isEmpty()) {
                pugi::xml_node run = nodes.first();
                pugi::xml_node inl = run.child("w:drawing").child("wp:inline");
                pugi::xml_node extent = inl.child("wp:extent");
                // The original extent is kept unless either dimension differs by more than 9525
                // EMU, and then both wp:extent and the first a:ext are updated.
                if (std::abs(extent.attribute("cx").as_llong() - cx) > 9525 ||
                    std::abs(extent.attribute("cy").as_llong() - cy) > 9525) {
                    extent.attribute("cx") = cx;
                    extent.attribute("cy") = cy;
                    pugi::xml_node ext = inl.find_node([](pugi::xml_node n) { return is(n, "a:ext"); });
                    if (ext) {
                        ext.attribute("cx") = cx;
                        ext.attribute("cy") = cy;
                    }
                }
            }
            return;
        }

        // A new picture is added to the main part under a fresh drawing id, and its relationship
        // id goes into r:embed; the last arg call fills %4, %5 and %6.
        WmlFormat::ensureNamespaces(m_out.document().document_element());
        const QString id = m_out.addImage(m_out.mainPartName(), bytes, imageExtension(bytes));
        const unsigned docPr = m_transfer.newDrawingId();
        const QString xml =
            QStringLiteral(
                "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"%1\" "
                "cy=\"%2\"/>"
                "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"%3\" name=\"Picture %3\"/>"
                "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"%5\" "
                "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                "<a:graphic xmlns:a=\"%5\"><a:graphicData uri=\"%6\"><pic:pic xmlns:pic=\"%6\"><pic:nvPicPr>"
                "<pic:cNvPr id=\"0\" name=\"Picture %3\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                "<a:blip r:embed=\"%4\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
                "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm><a:prstGeom "
                "prst=\"rect\">"
                "<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></"
                "w:drawing>")
                .arg(cx)
                .arg(cy)
                .arg(docPr)
                .arg(id, QString::fromLatin1(ooxml::nsA), QString::fromLatin1(ooxml::nsPic));
        // The run is made from the picture's own format, so its character properties apply to the
        // drawing.
        pugi::xml_node r = newRun(f);
        const QByteArray bytesXml = utf8(xml);
        r.append_buffer(bytesXml.constData(), size_t(bytesXml.size()), fragmentFlags, pugi::encoding_utf8);
    }

    // --- tables -------------------------------------------------------------------------------------

    void writeTable(QTextTable* t, pugi::xml_node parent, pugi::xml_node before)
    {
        const QTextTableFormat tf = t->format();
        pugi::xml_node tbl = insertNode(parent, before, "w:tbl");
        const QByteArray tblPrXml = tf.property(textkeys::originalTableProperties).toByteArray();
        // A table with stored properties keeps them as they are; only a table made in the editor
        // gets default properties.
        pugi::xml_node tblPr = propertiesFrom(tbl, tblPrXml, "w:tblPr");
        if (tblPrXml.isEmpty())
            newTableProperties(tblPr, tf);

        const int rows = t->rows();
        const int columns = t->columns();
        QList<int> grid;
        const QVariantList original = tf.property(textkeys::originalGrid).toList();
        // The stored grid is used only while the column count is unchanged; otherwise fixed widths
        // are converted to twips, percentages are taken of the text width (25% of 8306 gives
        // 2077), and other widths share it evenly (8306 / 3 gives 2768).
        if (original.size() == columns) {
            for (const QVariant& v : original)
                grid.append(v.toInt());
        } else {
            const QList<QTextLength> constraints = tf.columnWidthConstraints();
            for (int c = 0; c < columns; ++c) {
                const QTextLength len = c < constraints.size() ? constraints.at(c) : QTextLength();
                if (len.type() == QTextLength::FixedLength)
                    grid.append(qRound(StyleResolver::twipsFromPixels(len.rawValue())));
                else if (len.type() == QTextLength::PercentageLength)
                    grid.append(qRound(m_textWidth * len.rawValue() / 100.0));
                else
                    grid.append(m_textWidth / qMax(1, columns));
            }
        }
        pugi::xml_node tblGrid = tbl.append_child("w:tblGrid");
        for (int w : grid)
            tblGrid.append_child("w:gridCol").append_attribute("w:w") = w;

        const QVariantList rowProps = tf.property(textkeys::originalRowProperties).toList();
        for (int r = 0; r < rows; ++r) {
            pugi::xml_node tr = tbl.append_child("w:tr");
            // Stored row properties are applied only when the row count still matches, because
            // rows may have been added or removed.
            if (rowProps.size() == rows) {
                pugi::xml_node trPr = propertiesFrom(tr, rowProps.at(r).toByteArray(), "w:trPr");
                removeIfEmpty(trPr);
            }
            for (int c = 0; c < columns;) {
                // For a position covered by a span, cellAt returns the spanning cell; stepping by
                // its column span writes each horizontally merged cell once.
                const QTextTableCell cell = t->cellAt(r, c);
                const int span = qMax(1, cell.columnSpan());
                int width = 0;
                for (int i = c; i < c + span && i < grid.size(); ++i)
                    width += grid.at(i);
                pugi::xml_node tc = tr.append_child("w:tc");
                pugi::xml_node tcPr = propertiesFrom(
                    tc, cell.format().property(textkeys::originalCellProperties).toByteArray(), "w:tcPr");
                // Merge markers from the original are dropped and rebuilt from the current spans,
                // while any stored w:tcW is kept and a missing one is set to the summed grid
                // width.
                for (const char* merge : {"w:gridSpan", "w:vMerge", "w:hMerge"})
                    tcPr.remove_child(merge);
                if (!tcPr.child("w:tcW")) {
                    pugi::xml_node tcW = ElementOrder::child(tcPr, "w:tcW");
                    tcW.append_attribute("w:w") = width;
                    tcW.append_attribute("w:type") = "dxa";
                }
                if (span > 1)
                    ElementOrder::child(tcPr, "w:gridSpan").append_attribute("w:val") = span;
                // The top cell of a vertical merge gets vMerge "restart" and each covered cell
                // gets a bare w:vMerge; only the top cell receives content.
                if (cell.rowSpan() > 1 || cell.row() != r) {
                    pugi::xml_node vm = ElementOrder::child(tcPr, "w:vMerge");
                    if (cell.row() == r)
                        vm.append_attribute("w:val") = "restart";
                }
                removeIfEmpty(tcPr);
                if (cell.row() == r) {
                    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                        if (QTextFrame* child = it.currentFrame()) {
                            if (auto* inner = qobject_cast<QTextTable*>(child))
                                writeTable(inner, tc, {});
                            else
                                frame(child, tc, {});
                        } else if (it.currentBlock().isValid()) {
                            block(it.currentBlock(), tc, {});
                        }
                    }
                }
                // Every cell, including covered ones, must end with a paragraph, so covered cells
                // get an empty one.
                endWithParagraph(tc, {});
                c += span;
            }
        }
    }

    void newTableProperties(pugi::xml_node tblPr, const QTextTableFormat& tf)
    {
        // New tables get an automatic width, optional centring, single borders when the Qt border
        // is positive, and a fixed layout.
        pugi::xml_node tblW = ElementOrder::child(tblPr, "w:tblW");
        tblW.append_attribute("w:w") = 0;
        tblW.append_attribute("w:type") = "auto";
        if (tf.alignment() & Qt::AlignHCenter)
            setVal(tblPr, "w:jc", QStringLiteral("center"));
        if (tf.border() > 0) {
            pugi::xml_node borders = ElementOrder::child(tblPr, "w:tblBorders");
            for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
                pugi::xml_node b = borders.append_child(side);
                b.append_attribute("w:val") = "single";
                b.append_attribute("w:sz") = 4;
                b.append_attribute("w:space") = 0;
                b.append_attribute("w:color") = "000000";
            }
        }
        pugi::xml_node layout = ElementOrder::child(tblPr, "w:tblLayout");
        layout.append_attribute("w:type") = "fixed";
    }

    // --- clean-up -----------------------------------------------------------------------------------

    // Pictures, embedded objects and links whose last reference the user deleted leave the package.
    void removeUnusedMedia()
    {
        const QString main = m_out.mainPartName();
        QSet<QString> used;
        // Every relationship-id attribute anywhere in the main document counts as a use.
        XmlWalk::elements(m_out.document().document_element(), [&](pugi::xml_node n) {
            for (pugi::xml_attribute a : n.attributes()) {
                if (XmlPayloadTransfer::isRelationshipAttribute(a.name()))
                    used.insert(str(a.value()));
            }
        });

        const QSet<QString> removable = {
            QString::fromLatin1(ooxml::relImage), QString::fromLatin1(ooxml::relOleObject),
            QString::fromLatin1(ooxml::relPackage), QString::fromLatin1(ooxml::relHyperlink)};
        QSet<QString> candidates;
        // Unused main-part relationships of the four removable types are dropped, and the internal
        // parts they pointed to become candidates for removal.
        for (const Relationship& rel : m_out.relationships(main)) {
            if (used.contains(rel.id) || !removable.contains(rel.type))
                continue;
            if (!rel.external) {
                const QString part = m_out.targetPart(main, rel.id);
                if (!part.isEmpty())
                    candidates.insert(part);
            }
            m_out.removeRelationship(main, rel.id);
        }
        if (candidates.isEmpty())
            return;
        // A candidate survives if any part's relationships still target it, so media shared with
        // other parts stays in the package.
        for (const QString& part : m_out.partNames()) {
            if (part.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
                continue;
            for (const Relationship& rel : m_out.relationships(part)) {
                if (!rel.external)
                    candidates.remove(m_out.targetPart(part, rel.id));
            }
        }
        for (const QString& part : candidates)
            m_out.removePart(part);
    }

    const QTextDocument* m_docIn;
    DocxPackage& m_out;
    StyleResolver m_styles;
    XmlPayloadTransfer m_transfer;
    // Matches the width textWidth gives for a document without section properties.
    int m_textWidth = 8306;
    QHash<QTextList*, QString> m_newLists;

    // The paragraph being written.
    pugi::xml_node m_paragraph;
    pugi::xml_node m_container; // the paragraph or a hyperlink in it
    // The parent and anchor of the current block, which blockPayload needs to start a continuation
    // paragraph.
    pugi::xml_node m_parent;
    pugi::xml_node m_before;
    // The serialised hyperlink payload currently open, or empty when runs go straight into the
    // paragraph.
    QByteArray m_hyperlink;
    QString m_pStyle;
};

} // namespace

DocxPackage DocxTextWriter::writePackage(const QTextDocument* document, const QByteArray& original)
{
    // Without original bytes the writer starts from an empty package; otherwise every part not
    // rewritten here is carried over from the original.
    DocxPackage out = original.isEmpty() ? DocxPackage::createEmpty() : DocxPackage::fromBytes(original);
    Writer writer(document, out);
    writer.write();
    return out;
}

QByteArray DocxTextWriter::write(const QTextDocument* document, const QByteArray& original)
{
    return writePackage(document, original).toBytes();
}

} // namespace korvo::word
