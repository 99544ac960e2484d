/*
 * Builds Word body content into a DocxPackage through a cursor paragraph, m_paragraph, which
 * typing calls write into and paragraph, table and section breaks move forward. The constructor
 * picks the cursor: the last block of the body if it is a paragraph, or else a new one. Page
 * setup, headers and footers edit the body-level w:sectPr that describes the last section, plus
 * the settings part. A paragraph-level w:sectPr marks the end of a section, so each step that
 * moves the cursor carries any such break along to stay after the new text. Whole documents are
 * inserted through ContentImporter, and text boxes are built as markup text and then parsed into
 * the tree.
 */
#include "word/DocumentBuilder.h"

#include "word/BodyUnits.h"
#include "word/ContentImporter.h"
#include "word/DocxPackage.h"
#include "word/DocxTemplate.h"
#include "word/ElementOrder.h"
#include "word/Length.h"
#include "word/OoxmlNames.h"
#include "word/UnitTransfer.h"
#include "word/WmlFormat.h"
#include "word/WordError.h"
#include "word/XmlNamespaces.h"
#include "word/XmlTree.h"

#include <cstring>
#include <sstream>

namespace korvo::word {

namespace {

// Reuses an attribute that already exists rather than appending a second one, so setting the same
// attribute twice leaves one value and never a duplicate name on the element.
void setAttr(pugi::xml_node n, const char* name, const QString& value)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

void setAttr(pugi::xml_node n, const char* name, long long value)
{
    setAttr(n, name, QString::number(value));
}

// VML style values are given in points. For example, 72.5 becomes "72.50pt".
QString pt(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("pt");
}

// The two forms of a text box: DrawingML for current readers, VML for older ones.
QByteArray textBoxXml(const TextBoxSpec& s, unsigned id)
{
    // Upward text is written as vert270 in the DrawingML body and as a bottom-to-top layout flow
    // in the VML text box.
    const bool upward = s.direction == TextBoxSpec::Direction::Upward;
    QString paragraphs;
    // Each paragraph is built in a throwaway document and printed raw, with no added indentation,
    // so the same markup string can be placed in both the DrawingML and the VML copy.
    for (const QString& text : s.paragraphs) {
        pugi::xml_document tmp;
        pugi::xml_node p = tmp.append_child("w:p");
        ParagraphFormat pf;
        pf.alignment = s.alignment;
        WmlFormat::applyParagraphFormat(p, pf);
        WmlFormat::appendText(p, text, s.font);
        std::ostringstream os;
        p.print(os, "", pugi::format_raw);
        paragraphs += QString::fromStdString(os.str());
    }
    // The DrawingML form takes EMU, while the VML fallback below takes the same values in points
    // through pt().
    const long long x = Length::emuFromPoints(s.left), y = Length::emuFromPoints(s.top);
    const long long cx = Length::emuFromPoints(s.width), cy = Length::emuFromPoints(s.height);
    const QString fill = s.filled ? QStringLiteral("<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>")
                                  : QStringLiteral("<a:noFill/>");
    const QString line =
        s.outlined
            ? QStringLiteral("<a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>")
            : QStringLiteral("<a:ln><a:noFill/></a:ln>");
    QString xml;
    // Readers that support word-processing shapes take the Choice branch. Other readers use the
    // Fallback VML shape, which holds the same paragraphs.
    xml += QStringLiteral("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>");
    // The anchor's relativeHeight and the VML z-index below both come from the same base plus id,
    // so the two forms stack alike and each box gets its own layer.
    xml += QStringLiteral("<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
                          "relativeHeight=\"%1\" "
                          "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">")
               .arg(251659264 + id);
    xml += QStringLiteral("<wp:simplePos x=\"0\" y=\"0\"/>");
    xml +=
        QStringLiteral("<wp:positionH relativeFrom=\"page\"><wp:posOffset>%1</wp:posOffset></wp:positionH>")
            .arg(x);
    xml +=
        QStringLiteral("<wp:positionV relativeFrom=\"page\"><wp:posOffset>%1</wp:posOffset></wp:positionV>")
            .arg(y);
    xml += QStringLiteral("<wp:extent cx=\"%1\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" "
                          "b=\"0\"/><wp:wrapNone/>")
               .arg(cx)
               .arg(cy);
    // The id comes from the package's drawing-id counter, so docPr ids stay distinct. It also
    // names the shape, as in "Text Box 3".
    xml += QStringLiteral("<wp:docPr id=\"%1\" name=\"Text Box %1\"/><wp:cNvGraphicFramePr/>").arg(id);
    xml += QStringLiteral("<a:graphic><a:graphicData "
                          "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                          "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" "
                          "y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
                          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>%3%4</wps:spPr>")
               .arg(cx)
               .arg(cy)
               .arg(fill, line);
    xml += QStringLiteral("<wps:txbx><w:txbxContent>") + paragraphs +
           QStringLiteral("</w:txbxContent></wps:txbx>");
    xml += QStringLiteral("<wps:bodyPr rot=\"0\" vert=\"%1\" wrap=\"square\" lIns=\"0\" tIns=\"0\" "
                          "rIns=\"0\" bIns=\"0\" anchor=\"ctr\" anchorCtr=\"0\">"
                          "<a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></"
                          "w:drawing></mc:Choice>")
               .arg(upward ? QStringLiteral("vert270") : QStringLiteral("horz"));
    // The shapetype defines the text-box shape that the v:shape below refers to through
    // type="#_x0000_t202".
    xml += QStringLiteral(
        "<mc:Fallback><w:pict><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
        "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
        "o:connecttype=\"rect\"/></v:shapetype>");
    // The names are derived from id. For example, id 3 gives TextBox3 and o:spid _x0000_s1027.
    xml +=
        QStringLiteral("<v:shape id=\"TextBox%1\" o:spid=\"_x0000_s%2\" type=\"#_x0000_t202\" filled=\"%3\" "
                       "stroked=\"%4\" "
                       "style=\"position:absolute;margin-left:%5;margin-top:%6;width:%7;height:%8;z-index:%9;"
                       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\">")
            .arg(id)
            .arg(1024 + id)
            .arg(s.filled ? QStringLiteral("t") : QStringLiteral("f"),
                 s.outlined ? QStringLiteral("t") : QStringLiteral("f"), pt(s.left), pt(s.top), pt(s.width),
                 pt(s.height))
            .arg(251659264 + id);
    xml += QStringLiteral("<v:textbox style=\"%1\" inset=\"0,0,0,0\"><w:txbxContent>")
               .arg(upward ? QStringLiteral("layout-flow:vertical;mso-layout-flow-alt:bottom-to-top")
                           : QString());
    xml +=
        paragraphs +
        QStringLiteral("</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>");
    // The prefixes are not declared in this string, so it only parses inside an element that
    // declares them, as addTextBox provides.
    return xml.toUtf8();
}

// Maps the section start to a w:type value. The return after the switch covers values outside the
// enumerators.
const char* sectionStartValue(DocumentBuilder::SectionStart s)
{
    switch (s) {
    case DocumentBuilder::SectionStart::NextPage:
        return "nextPage";
    case DocumentBuilder::SectionStart::Continuous:
        return "continuous";
    case DocumentBuilder::SectionStart::EvenPage:
        return "evenPage";
    case DocumentBuilder::SectionStart::OddPage:
        return "oddPage";
    }
    return "nextPage";
}

// Maps the header/footer kind to the w:type value of its reference. "default" is also the result
// for any value outside the enumerators.
const char* kindValue(HeaderFooterSpec::Kind k)
{
    switch (k) {
    case HeaderFooterSpec::Kind::Default:
        return "default";
    case HeaderFooterSpec::Kind::Even:
        return "even";
    case HeaderFooterSpec::Kind::First:
        return "first";
    }
    return "default";
}

} // namespace

// Declaring the namespaces on the root first lets every prefix written later resolve when the part
// is saved.
DocumentBuilder::DocumentBuilder(DocxPackage& document) : m_doc(document), m_body(document.body())
{
    WmlFormat::ensureNamespaces(m_doc.document().document_element());
    pugi::xml_node last;
    // Walks back from the end, past the body's w:sectPr and any non-element nodes, to the last
    // real block.
    for (pugi::xml_node c = m_body.last_child(); c; c = c.previous_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(c.name(), "w:sectPr") != 0) {
            last = c;
            break;
        }
    }
    // Typing continues an existing last paragraph. After a table, or in an empty body, a new
    // paragraph is made, which lands before the body sectPr when there is no block at all.
    if (last && !std::strcmp(last.name(), "w:p"))
        m_paragraph = last;
    else
        m_paragraph = newParagraphAfter(last);
}

// The body-level sectPr holds the properties of the last section. When it is missing, one is
// appended as the last child of the body.
pugi::xml_node DocumentBuilder::finalSectPr()
{
    pugi::xml_node s = m_body.child("w:sectPr");
    if (!s)
        s = m_body.append_child("w:sectPr");
    return s;
}

// With a null node the paragraph goes before the body sectPr, so the sectPr stays the body's last
// child.
pugi::xml_node DocumentBuilder::newParagraphAfter(pugi::xml_node node)
{
    if (node)
        return m_body.insert_child_after("w:p", node);
    if (pugi::xml_node s = m_body.child("w:sectPr"))
        return m_body.insert_child_before("w:p", s);
    return m_body.append_child("w:p");
}

// Any child element other than w:pPr counts as content, such as runs or bookmarks. A paragraph
// that holds only properties, or only text and comment nodes, is empty.
bool DocumentBuilder::hasContent(pugi::xml_node paragraph) const
{
    for (pugi::xml_node c = paragraph.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(c.name(), "w:pPr") != 0)
            return true;
    }
    return false;
}

void DocumentBuilder::setParagraphFormat(const ParagraphFormat& format)
{
    WmlFormat::applyParagraphFormat(m_paragraph, format);
}

// Each CR or LF ends the current paragraph, so "a\r\nb" gives "a", an empty paragraph, then "b".
// The text between breaks is appended as one chunk in the current run format m_run.
void DocumentBuilder::typeText(const QString& text)
{
    QString chunk;
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!chunk.isEmpty())
                WmlFormat::appendText(m_paragraph, chunk, m_run);
            chunk.clear();
            typeParagraph();
        } else {
            chunk += c;
        }
    }
    if (!chunk.isEmpty())
        WmlFormat::appendText(m_paragraph, chunk, m_run);
}

// The new paragraph is inserted next to the cursor in the same parent, so it also works when the
// cursor is not directly in the body.
void DocumentBuilder::typeParagraph()
{
    pugi::xml_node next = m_paragraph.parent().insert_child_after("w:p", m_paragraph);
    if (pugi::xml_node pPr = m_paragraph.child("w:pPr")) {
        // The copy is taken before the break is removed below, so the new paragraph inherits the
        // formatting and any w:sectPr. The tracked-change record is not copied, because it
        // describes the old paragraph's change.
        pugi::xml_node copy = next.append_copy(pPr);
        copy.remove_child("w:pPrChange");
        // A section break stays at the end of the section: it moves to the new paragraph.
        if (pugi::xml_node sect = pPr.child("w:sectPr")) {
            pPr.remove_child(sect);
        }
    }
    m_paragraph = next;
}

// Missing attributes fall back to the default sizes shown. For example, 11906 − 1800 − 1800 =
// 8306, and with two columns 425 apart (8306 − 425) / 2 = 3940. The result is never below 1000.
int DocumentBuilder::textWidthTwips()
{
    pugi::xml_node s = finalSectPr();
    const int w = s.child("w:pgSz").attribute("w:w").as_int(11906);
    const int left = s.child("w:pgMar").attribute("w:left").as_int(1800);
    const int right = s.child("w:pgMar").attribute("w:right").as_int(1800);
    int width = w - left - right;
    const int cols = s.child("w:cols").attribute("w:num").as_int(1);
    if (cols > 1)
        width = (width - (cols - 1) * s.child("w:cols").attribute("w:space").as_int(425)) / cols;
    return qMax(width, 1000);
}

pugi::xml_node DocumentBuilder::addTable(const TableSpec& def)
{
    // Table sizes outside 1–1000 rows or 1–63 columns are rejected before any node is created.
    if (def.rows < 1 || def.columns < 1 || def.rows > 1000 || def.columns > 63)
        throw WordError(WordError::Code::InvalidArgument,
                        QStringLiteral("table %1 x %2").arg(def.rows).arg(def.columns));
    QList<int> widths;
    // Explicit widths are used only when there is one per column. Otherwise the width is split
    // evenly with integer division, so 8306 over 3 columns gives 2768 each, two twips short of the
    // total.
    if (def.columnWidths.size() == def.columns) {
        for (double cm : def.columnWidths)
            widths.append(Length::twipsFromCm(cm));
    } else {
        const int total = def.textWidth > 0 ? Length::twipsFromCm(def.textWidth) : textWidthTwips();
        for (int i = 0; i < def.columns; ++i)
            widths.append(total / def.columns);
    }

    // An empty cursor paragraph is left where it is and the table goes before it, so the paragraph
    // stays the cursor after the table. After typed text, the table follows the paragraph and a
    // new cursor paragraph is made below.
    const bool emptyHere = !hasContent(m_paragraph);
    pugi::xml_node parent = m_paragraph.parent();
    pugi::xml_node tbl = emptyHere ? parent.insert_child_before("w:tbl", m_paragraph)
                                   : parent.insert_child_after("w:tbl", m_paragraph);
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    pugi::xml_node tblW = ElementOrder::child(tblPr, "w:tblW");
    setAttr(tblW, "w:w", 0);
    setAttr(tblW, "w:type", QStringLiteral("auto"));
    setAttr(ElementOrder::child(tblPr, "w:jc"), "w:val",
            QString::fromLatin1(WmlFormat::alignmentValue(def.tableAlignment)));
    pugi::xml_node borders = ElementOrder::child(tblPr, "w:tblBorders");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        pugi::xml_node b = borders.append_child(side);
        // A positive width gives single lines in eighths of a point, at least 2. Zero or less
        // writes nil on all six sides, so the table shows no borders.
        if (def.borderWidth > 0) {
            setAttr(b, "w:val", QStringLiteral("single"));
            setAttr(b, "w:sz", qMax(2, Length::eighthPoints(def.borderWidth)));
            setAttr(b, "w:space", 0);
            setAttr(b, "w:color", def.borderColor);
        } else {
            setAttr(b, "w:val", QStringLiteral("nil"));
        }
    }
    pugi::xml_node layout = ElementOrder::child(tblPr, "w:tblLayout");
    setAttr(layout, "w:type", QStringLiteral("fixed"));
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int w : widths)
        setAttr(grid.append_child("w:gridCol"), "w:w", w);
    for (int r = 0; r < def.rows; ++r) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        setAttr(ElementOrder::child(tr.append_child("w:trPr"), "w:jc"), "w:val",
                QString::fromLatin1(WmlFormat::alignmentValue(def.tableAlignment)));
        for (int c = 0; c < def.columns; ++c) {
            pugi::xml_node tc = tr.append_child("w:tc");
            pugi::xml_node tcW = ElementOrder::child(tc.append_child("w:tcPr"), "w:tcW");
            setAttr(tcW, "w:w", widths.at(c));
            setAttr(tcW, "w:type", QStringLiteral("dxa"));
            setAttr(ElementOrder::child(tc.child("w:tcPr"), "w:vAlign"), "w:val", QStringLiteral("center"));
            pugi::xml_node p = tc.append_child("w:p");
            WmlFormat::applyParagraphFormat(p, def.cellParagraph);
            // The cell font is stored on the paragraph mark. When the format adds nothing, the
            // empty w:rPr is removed instead of being left behind.
            pugi::xml_node rPr = ElementOrder::child(p.child("w:pPr"), "w:rPr");
            WmlFormat::applyRunFormat(rPr, def.cellFont);
            if (!rPr.first_child())
                p.child("w:pPr").remove_child(rPr);
        }
    }
    // The paragraph after the table takes the cursor's formatting, and any section break moves
    // onto it so the break stays at the end of its section.
    if (!emptyHere) {
        pugi::xml_node next = parent.insert_child_after("w:p", tbl);
        if (pugi::xml_node pPr = m_paragraph.child("w:pPr")) {
            next.append_copy(pPr);
            if (pugi::xml_node sect = pPr.child("w:sectPr"))
                pPr.remove_child(sect);
        }
        m_paragraph = next;
    }
    return tbl;
}

void DocumentBuilder::setCellText(pugi::xml_node table, int row, int column, const QString& text,
                                  const RunFormat& format)
{
    // A missing row gives a null row, whose child lookup is also null, so a row or column out of
    // range reaches the same error.
    pugi::xml_node tr = table.child("w:tr");
    for (int i = 0; tr && i < row; ++i)
        tr = tr.next_sibling("w:tr");
    pugi::xml_node tc = tr.child("w:tc");
    for (int i = 0; tc && i < column; ++i)
        tc = tc.next_sibling("w:tc");
    if (!tc)
        throw WordError(WordError::Code::InvalidArgument, QStringLiteral("cell %1,%2").arg(row).arg(column));
    pugi::xml_node p = tc.child("w:p");
    // Keep the first paragraph's properties, drop its content and further paragraphs.
    for (pugi::xml_node extra = p.next_sibling("w:p"); extra;) {
        pugi::xml_node next = extra.next_sibling("w:p");
        tc.remove_child(extra);
        extra = next;
    }
    for (pugi::xml_node c = p.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (std::strcmp(c.name(), "w:pPr") != 0)
            p.remove_child(c);
        c = next;
    }
    // Cell text takes the cell paragraph mark's formatting unless told otherwise.
    RunFormat effective = format;
    // When the mark has run properties, the run starts from a copy of them and the given format is
    // applied on top, so cell text keeps the cell's font unless the format overrides it.
    if (pugi::xml_node markRPr = p.child("w:pPr").child("w:rPr")) {
        pugi::xml_node r = p.append_child("w:r");
        r.append_copy(markRPr);
        pugi::xml_node rPr = r.child("w:rPr");
        WmlFormat::applyRunFormat(rPr, format);
        pugi::xml_node t = r.append_child("w:t");
        // xml:space preserve keeps leading and trailing spaces of the cell text.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(text.toUtf8().constData());
        return;
    }
    WmlFormat::appendText(p, text, effective);
}

QList<pugi::xml_node> DocumentBuilder::insertDocument(DocxPackage& source)
{
    QList<pugi::xml_node> out;
    // BodyUnits splits the source body into top-level blocks.
    QList<pugi::xml_node> units = BodyUnits::units(source.body());
    // The inserted document's own closing paragraph mark is not inserted (an empty last paragraph
    // would only leave a blank line where the text continues).
    if (!units.isEmpty() && !std::strcmp(units.last().name(), "w:p") && !hasContent(units.last()) &&
        !BodyUnits::endsSection(units.last()))
        units.removeLast();
    if (units.isEmpty())
        return out;
    // One importer serves every unit, so styles, lists, notes and parts referred to by several
    // units are mapped once.
    ContentImporter importer(source, m_doc);
    pugi::xml_node parent = m_paragraph.parent();
    int start = 0;
    pugi::xml_node after = m_paragraph;
    if (hasContent(m_paragraph)) {
        // Typed text stays before what is inserted. A first paragraph continues the current one and
        // brings its paragraph formatting; a first table follows the typed paragraph.
        if (BodyUnits::kind(units.first()) == BodyUnits::Kind::Paragraph) {
            // The first paragraph is imported next to the cursor only to get it already remapped.
            // Its properties replace the cursor's, the cursor's section break is put back into the
            // new properties, its runs move into the cursor, and the temporary copy is removed.
            pugi::xml_node copy = importer.importNode(units.first(), parent, m_paragraph.next_sibling());
            pugi::xml_node sect = m_paragraph.child("w:pPr").child("w:sectPr");
            if (pugi::xml_node pPr = copy.child("w:pPr")) {
                pugi::xml_node mine = m_paragraph.child("w:pPr");
                pugi::xml_node fresh = m_paragraph.prepend_copy(pPr);
                if (mine)
                    m_paragraph.remove_child(mine);
                if (sect)
                    fresh.append_copy(sect);
            }
            for (pugi::xml_node c = copy.first_child(); c;) {
                pugi::xml_node next = c.next_sibling();
                if (std::strcmp(c.name(), "w:pPr") != 0)
                    m_paragraph.append_move(c);
                c = next;
            }
            XmlTree::remove(copy);
            out.append(m_paragraph);
            start = 1;
        }
        for (int i = start; i < units.size(); ++i) {
            after = importer.importNode(units.at(i), parent, after.next_sibling());
            out.append(after);
        }
        // When the last inserted block is a paragraph it becomes the cursor. When only one
        // paragraph was inserted, after is still the cursor, so its break stays where it is.
        if (!std::strcmp(after.name(), "w:p")) {
            // The section break of the old cursor paragraph moves to the end of the inserted text.
            if (after != m_paragraph) {
                if (pugi::xml_node sect = m_paragraph.child("w:pPr").child("w:sectPr")) {
                    ElementOrder::properties(after, "w:pPr").append_copy(sect);
                    m_paragraph.child("w:pPr").remove_child(sect);
                }
            }
            m_paragraph = after;
        } else {
            // After a final table, a new empty paragraph becomes the cursor and takes over the
            // section break.
            pugi::xml_node p = parent.insert_child_after("w:p", after);
            if (pugi::xml_node sect = m_paragraph.child("w:pPr").child("w:sectPr")) {
                ElementOrder::properties(p, "w:pPr").append_copy(sect);
                m_paragraph.child("w:pPr").remove_child(sect);
            }
            m_paragraph = p;
        }
        return out;
    }
    // With an empty cursor each block goes before it, so the order is kept and the cursor stays
    // below the inserted content with its own properties.
    for (pugi::xml_node u : units)
        out.append(importer.importNode(u, parent, m_paragraph));
    return out;
}

void DocumentBuilder::insertPageBreak()
{
    // The break goes into the cursor paragraph without moving the cursor, so later text follows
    // the break in the same paragraph.
    pugi::xml_node r = m_paragraph.append_child("w:r");
    r.append_child("w:br").append_attribute("w:type") = "page";
}

void DocumentBuilder::insertSectionBreak(SectionStart start)
{
    // A section is ended by a copy of the current final sectPr in the cursor's properties.
    // ElementOrder places a placeholder, the copy goes next to it, and the placeholder is removed,
    // so the copy takes the placeholder's place.
    pugi::xml_node lastSect = finalSectPr();
    pugi::xml_node pPr = ElementOrder::properties(m_paragraph, "w:pPr");
    if (pugi::xml_node old = pPr.child("w:sectPr"))
        pPr.remove_child(old);
    pugi::xml_node ended = ElementOrder::child(pPr, "w:sectPr");
    ended.parent().insert_copy_after(lastSect, ended);
    pPr.remove_child(ended);
    // The new cursor paragraph keeps the formatting without the break just added.
    pugi::xml_node next = m_paragraph.parent().insert_child_after("w:p", m_paragraph);
    if (pugi::xml_node p = m_paragraph.child("w:pPr")) {
        pugi::xml_node copy = next.append_copy(p);
        copy.remove_child("w:sectPr");
    }
    m_paragraph = next;
    // The final sectPr now describes the section that starts after the break, so its w:type tells
    // how that section begins.
    setAttr(ElementOrder::replaceChild(lastSect, "w:type"), "w:val",
            QString::fromLatin1(sectionStartValue(start)));
}

// Only the fields that are set change. The others keep what the sectPr already holds.
void DocumentBuilder::setPageSetup(const PageSetup& s)
{
    pugi::xml_node sect = finalSectPr();
    pugi::xml_node pgSz = ElementOrder::child(sect, "w:pgSz");
    if (s.pageWidth)
        setAttr(pgSz, "w:w", Length::twipsFromCm(*s.pageWidth));
    if (s.pageHeight)
        setAttr(pgSz, "w:h", Length::twipsFromCm(*s.pageHeight));
    // Width and height are swapped when they do not match the orientation. For example, 11906 ×
    // 16838 made landscape becomes 16838 × 11906 with w:orient set, and portrait removes w:orient.
    if (s.orientation) {
        int w = pgSz.attribute("w:w").as_int(11906), h = pgSz.attribute("w:h").as_int(16838);
        const bool landscape = *s.orientation == Orientation::Landscape;
        if ((landscape && w < h) || (!landscape && w > h))
            std::swap(w, h);
        setAttr(pgSz, "w:w", w);
        setAttr(pgSz, "w:h", h);
        if (landscape)
            setAttr(pgSz, "w:orient", QStringLiteral("landscape"));
        else
            pgSz.remove_attribute("w:orient");
    }
    pugi::xml_node pgMar = ElementOrder::child(sect, "w:pgMar");
    // A given margin is always written. A margin that is not given is filled with the fallback
    // only when the attribute is missing, so existing values are kept.
    auto margin = [&](const char* name, const std::optional<double>& cm, int fallback) {
        if (cm)
            setAttr(pgMar, name, Length::twipsFromCm(*cm));
        else if (!pgMar.attribute(name))
            setAttr(pgMar, name, fallback);
    };
    margin("w:top", s.topMargin, 1440);
    margin("w:right", s.rightMargin, 1800);
    margin("w:bottom", s.bottomMargin, 1440);
    margin("w:left", s.leftMargin, 1800);
    margin("w:header", s.headerDistance, 851);
    margin("w:footer", s.footerDistance, 992);
    margin("w:gutter", std::nullopt, 0);
    // Replacing w:cols discards earlier column settings. The count is at least 1, w:num is written
    // only above one column, and the spacing defaults to 0.75 cm.
    if (s.columnCount) {
        pugi::xml_node cols = ElementOrder::replaceChild(sect, "w:cols");
        const int n = qMax(1, *s.columnCount);
        const int space = Length::twipsFromCm(s.columnSpacing.value_or(0.75));
        if (n > 1)
            setAttr(cols, "w:num", n);
        setAttr(cols, "w:space", space);
        if (s.columnSeparator)
            setAttr(cols, "w:sep", 1);
        // Unequal widths are written only when there is one per column. Each column but the last
        // carries the spacing after it.
        if (n > 1 && s.columnWidths.size() == n) {
            setAttr(cols, "w:equalWidth", 0);
            for (int i = 0; i < n; ++i) {
                pugi::xml_node col = cols.append_child("w:col");
                setAttr(col, "w:w", Length::twipsFromCm(s.columnWidths.at(i)));
                if (i + 1 < n)
                    setAttr(col, "w:space", space);
            }
        }
    }
}

void DocumentBuilder::setHeader(HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def)
{
    setHeaderFooter(true, kind, def);
}

void DocumentBuilder::setFooter(HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def)
{
    setHeaderFooter(false, kind, def);
}

void DocumentBuilder::setHeaderFooter(bool header, HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def)
{
    // Each call creates a new header or footer part under a name not yet used in the package.
    const QString name = m_doc.uniquePartName(QStringLiteral("word"),
                                              header ? QStringLiteral("header") : QStringLiteral("footer"),
                                              QStringLiteral("xml"));
    pugi::xml_document& part = m_doc.createXmlPart(
        name, header ? "w:hdr" : "w:ftr", QString::fromLatin1(header ? ooxml::ctHeader : ooxml::ctFooter));
    pugi::xml_node p = part.document_element().append_child("w:p");
    ParagraphFormat pf;
    pf.alignment = def.alignment;
    WmlFormat::applyParagraphFormat(p, pf);
    pugi::xml_node pPr = p.child("w:pPr");
    // A bottom border is always written. Without one it is set to none explicitly.
    pugi::xml_node bdr = ElementOrder::child(pPr, "w:pBdr").append_child("w:bottom");
    if (def.bottomBorder) {
        setAttr(bdr, "w:val", QStringLiteral("single"));
        setAttr(bdr, "w:sz", 6);
        setAttr(bdr, "w:space", 1);
        setAttr(bdr, "w:color", QStringLiteral("auto"));
    } else {
        setAttr(bdr, "w:val", QStringLiteral("none"));
        setAttr(bdr, "w:sz", 0);
        setAttr(bdr, "w:space", 0);
        setAttr(bdr, "w:color", QStringLiteral("auto"));
    }
    // Pieces are written in order. Page number and page count fields show "1" until they are
    // updated, while a Field piece uses its text as the field code and has an empty result.
    for (const HeaderFooterSpec::Piece& piece : def.pieces) {
        switch (piece.type) {
        case HeaderFooterSpec::Piece::Type::Text:
            WmlFormat::appendText(p, piece.text, def.font);
            break;
        case HeaderFooterSpec::Piece::Type::PageNumber:
            WmlFormat::appendField(p, QStringLiteral("PAGE"), QStringLiteral("1"), def.font);
            break;
        case HeaderFooterSpec::Piece::Type::PageCount:
            WmlFormat::appendField(p, QStringLiteral("NUMPAGES"), QStringLiteral("1"), def.font);
            break;
        case HeaderFooterSpec::Piece::Type::Field:
            WmlFormat::appendField(p, piece.text, QString(), def.font);
            break;
        }
    }
    for (const TextBoxSpec& box : def.textBoxes)
        addTextBox(m_doc, p, box);

    // The relationship goes from the main part, and the reference is added only to the final
    // section.
    const QString rId = m_doc.addRelationship(
        m_doc.mainPartName(), QString::fromLatin1(header ? ooxml::relHeader : ooxml::relFooter),
        DocxPackage::relativeTarget(m_doc.mainPartName(), name));
    pugi::xml_node sect = finalSectPr();
    const char* refName = header ? "w:headerReference" : "w:footerReference";
    // An earlier reference of the same kind is removed, so the section refers to one header or
    // footer per kind.
    for (pugi::xml_node ref = sect.child(refName); ref;) {
        pugi::xml_node next = ref.next_sibling(refName);
        if (!std::strcmp(ref.attribute("w:type").value(), kindValue(kind)))
            sect.remove_child(ref);
        ref = next;
    }
    // References come first, headers before footers.
    pugi::xml_node ref;
    if (header) {
        ref = sect.prepend_child(refName);
    } else {
        pugi::xml_node lastHeader;
        for (pugi::xml_node h = sect.child("w:headerReference"); h; h = h.next_sibling("w:headerReference"))
            lastHeader = h;
        ref = lastHeader ? sect.insert_child_after(refName, lastHeader) : sect.prepend_child(refName);
    }
    setAttr(ref, "w:type", QString::fromLatin1(kindValue(kind)));
    setAttr(ref, "r:id", rId);
    // A first-page header is used only when w:titlePg is set on the section, and an even-page one
    // only when the settings hold w:evenAndOddHeaders.
    if (kind == HeaderFooterSpec::Kind::First)
        ElementOrder::child(sect, "w:titlePg");
    if (kind == HeaderFooterSpec::Kind::Even)
        ElementOrder::child(m_doc.settings(true)->document_element(), "w:evenAndOddHeaders");
}

void DocumentBuilder::setMirrorMargins(bool on)
{
    // Asking for the settings with true lets the mirror flag be written even when the package has
    // no settings part yet.
    pugi::xml_node settings = m_doc.settings(true)->document_element();
    if (on)
        ElementOrder::child(settings, "w:mirrorMargins");
    else
        settings.remove_child("w:mirrorMargins");
}

void DocumentBuilder::addTextBox(const TextBoxSpec& def)
{
    addTextBox(m_doc, m_paragraph, def);
}

// Serves both the cursor paragraph and header/footer paragraphs, which is why the package is
// passed in explicitly.
void DocumentBuilder::addTextBox(DocxPackage& document, pugi::xml_node paragraph, const TextBoxSpec& def)
{
    const QByteArray inner = textBoxXml(def, document.nextDrawingId());
    // Wrapping the markup in a run that declares the root namespaces lets the prefixed markup
    // parse on its own.
    const QByteArray wrapped = QByteArray("<w:r") + DocxTemplate::rootNamespaces() + ">" + inner + "</w:r>";
    pugi::xml_document tmp;
    // parse_ws_pcdata keeps text nodes made only of whitespace, so a text box line of spaces
    // survives. Markup that fails to parse throws instead of inserting anything.
    if (!tmp.load_buffer(wrapped.constData(), size_t(wrapped.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata))
        throw WordError(WordError::Code::InvalidArgument, QStringLiteral("text box"));
    pugi::xml_node run = paragraph.append_child("w:r");
    for (pugi::xml_node c : tmp.document_element().children())
        run.append_copy(c);
    // The part may be one this engine did not write (a header of a word processor's document).
    XmlNamespaces::declareUsed(run, NamespaceScope::at(tmp.document_element()));
}

// Paragraph blocks are formatted directly. In other blocks every descendant w:p is formatted,
// including nested ones, and the XPath name match depends on the w: prefix as written.
void DocumentBuilder::applyParagraphFormat(const QList<pugi::xml_node>& units, const ParagraphFormat& format)
{
    for (pugi::xml_node u : units) {
        if (!std::strcmp(u.name(), "w:p")) {
            WmlFormat::applyParagraphFormat(u, format);
        } else {
            for (pugi::xpath_node p : u.select_nodes(".//w:p"))
                WmlFormat::applyParagraphFormat(p.node(), format);
        }
    }
}

} // namespace korvo::word
