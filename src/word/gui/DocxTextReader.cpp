/*
 * Converts the main body of a DOCX package into a QTextDocument. Reader walks body children in
 * order with one cursor: paragraphs become blocks, numbering becomes Qt lists, decodable inline
 * pictures become image resources, and plain-grid tables become QTextTables. Fields, equations,
 * markers, drawings, complex tables and content controls are captured by XmlPayloadTransfer. Each
 * is inserted as a single object-replacement character of an opaque type, carrying its payload and
 * a short hint. Original paragraph, run, table, row and cell properties are stored as serialized
 * XML in format properties. read builds the Reader, which reads styles, before clearing the
 * document.
 */
#include "word/gui/DocxTextReader.h"

#include "word/DocxPackage.h"
#include "word/XmlIo.h"
#include "word/gui/StyleResolver.h"
#include "word/gui/TextFormatKeys.h"
#include "word/gui/XmlPayload.h"
#include "word/gui/XmlPayloadTransfer.h"
#include "word/gui/XmlWalk.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cstring>
#include <functional>

namespace korvo::word {

namespace {

using Kind = XmlPayload::Kind;

bool hasDescendant(pugi::xml_node n, const char* name)
{
    // find_node searches all descendants, not only direct children.
    return bool(n.find_node([name](pugi::xml_node d) { return is(d, name); }));
}

QByteArray serialized(pugi::xml_node n)
{
    return n ? XmlIo::serialize(n) : QByteArray();
}

// Visible text of carried XML for its placeholder: text of runs and equations; a text box counts once.
QString hintText(pugi::xml_node n)
{
    // Collection stops once more than 40 characters are gathered, then the text is cut to 30 plus
    // an ellipsis. mc:Fallback is skipped so alternate content is not read twice, and field
    // instructions are skipped because they are not visible text.
    QString out;
    XmlWalk::elements(n, [&](pugi::xml_node e) {
        if (out.size() > 40)
            return XmlWalk::Step::Stop;
        if (is(e, "mc:Fallback") || is(e, "w:instrText") || is(e, "w:delInstrText"))
            return XmlWalk::Step::SkipChildren;
        if (is(e, "w:t") || is(e, "m:t") || is(e, "w:delText"))
            out += str(e.text().get());
        return XmlWalk::Step::Continue;
    });
    out = out.simplified();
    if (out.size() > 30)
        out = out.left(30) + QStringLiteral("…");
    return out;
}

QString fieldInstruction(const QList<pugi::xml_node>& nodes)
{
    // All instrText of the field's runs are joined and only the first word is kept, e.g. " PAGE
    // \* MERGEFORMAT " gives "PAGE".
    QString out;
    for (pugi::xml_node n : nodes) {
        for (pugi::xml_node t : n.children("w:instrText"))
            out += str(t.text().get());
    }
    return out.simplified().section(QLatin1Char(' '), 0, 0);
}

Kind kindOfRunContent(pugi::xml_node c)
{
    // Order matters. A w:object is an embedded object even if it holds a text box. A text box is
    // recognised before the picture test, and drawings without pictures fall back to Drawing.
    if (is(c, "w:object"))
        return Kind::EmbeddedObject;
    if (hasDescendant(c, "w:txbxContent") || hasDescendant(c, "wps:txbx"))
        return Kind::TextBox;
    if (is(c, "w:footnoteReference") || is(c, "w:endnoteReference") || is(c, "w:commentReference"))
        return Kind::Note;
    if (hasDescendant(c, "pic:pic") || hasDescendant(c, "v:imagedata"))
        return Kind::Picture;
    if (is(c, "w:drawing") || is(c, "w:pict") || is(c, "mc:AlternateContent"))
        return Kind::Drawing;
    return Kind::Other;
}

QTextListFormat::Style listStyle(const QString& format)
{
    if (format == QLatin1String("bullet"))
        return QTextListFormat::ListDisc;
    if (format == QLatin1String("lowerLetter"))
        return QTextListFormat::ListLowerAlpha;
    if (format == QLatin1String("upperLetter"))
        return QTextListFormat::ListUpperAlpha;
    if (format == QLatin1String("lowerRoman"))
        return QTextListFormat::ListLowerRoman;
    if (format == QLatin1String("upperRoman"))
        return QTextListFormat::ListUpperRoman;
    // Any other numbering format, e.g. decimal or an ordinal format, is shown with decimal
    // numbers.
    return QTextListFormat::ListDecimal;
}

class Reader
{
public:
    Reader(DocxPackage& package, QTextDocument* document) : m_pkg(package), m_doc(document), m_styles(package)
    {
    }

    // fresh means the cursor's block is still empty and can take the next paragraph's format
    // instead of a new block being inserted. The document starts with one such block, and table()
    // leaves the cursor in the empty block that follows the table.
    void readBody(pugi::xml_node body)
    {
        QTextCursor c(m_doc);
        bool fresh = true;
        bool afterTable = false;
        for (pugi::xml_node n : body.children()) {
            if (n.type() != pugi::node_element || is(n, "w:sectPr"))
                continue;
            if (is(n, "w:p")) {
                paragraph(n, c, fresh);
                afterTable = false;
            } else if (is(n, "w:tbl") && isSimpleTable(n)) {
                // A table at the very start leaves the initial empty block before it; that block
                // is flagged as not coming from the DOCX.
                if (fresh)
                    markSynthetic(c);
                table(n, c);
                fresh = true;
                afterTable = true;
            } else if (is(n, "w:bookmarkEnd") || is(n, "w:proofErr")) {
                continue;
            } else {
                blockObject(n, c, fresh);
                afterTable = false;
            }
        }
        // A body ending in a table leaves an empty block after it, which is flagged the same way.
        if (fresh && afterTable)
            markSynthetic(c);
    }

private:
    void markSynthetic(QTextCursor& c)
    {
        QTextBlockFormat f = c.blockFormat();
        f.setProperty(textkeys::syntheticBlock, true);
        c.setBlockFormat(f);
    }

    void beginBlock(QTextCursor& c, bool& fresh, const QTextBlockFormat& bf, const QTextCharFormat& cf)
    {
        // Reusing the empty block means the first paragraph of the body or of a table cell fills
        // the block that already exists.
        if (fresh) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(cf);
            fresh = false;
        } else {
            c.insertBlock(bf, cf);
        }
    }

    // Body-level content kept whole (a content control, a complex table): a block holding one object.
    void blockObject(pugi::xml_node n, QTextCursor& c, bool& fresh)
    {
        // A w:tbl here is one isSimpleTable rejected. Bookmark and permission markers become
        // Marker. Other content with an equation inside, e.g. a content control wrapping m:oMath,
        // becomes Equation.
        Kind kind = is(n, "w:tbl") ? Kind::Table : Kind::Other;
        if (is(n, "w:bookmarkStart") || is(n, "w:permStart") || is(n, "w:permEnd"))
            kind = Kind::Marker;
        if (kind == Kind::Other && hasDescendant(n, "m:oMath"))
            kind = Kind::Equation;
        XmlPayload p = XmlPayloadTransfer::capture(m_pkg, {n}, kind);
        p.block = true;
        p.hint = hintText(n);
        // The object gets the default paragraph style's run format and a block format from empty
        // paragraph properties.
        QTextCharFormat cf = StyleResolver::charFormat(m_styles.run(m_styles.defaultParagraphStyle(), {}));
        QTextBlockFormat bf = StyleResolver::blockFormat(m_styles.paragraph({}), false);
        bf.setProperty(textkeys::syntheticBlock, true);
        beginBlock(c, fresh, bf, cf);
        insertObject(c, p, cf);
    }

    void paragraph(pugi::xml_node p, QTextCursor& c, bool& fresh)
    {
        pugi::xml_node pPr = p.child("w:pPr");
        const ParagraphStyle ps = m_styles.paragraph(pPr);
        const QString pStyle = m_styles.paragraphStyleOf(pPr);
        // A numId of "0" turns numbering off, so such paragraphs are treated as unnumbered.
        const bool numbered = !ps.numId.isEmpty() && ps.numId != QLatin1String("0");
        const NumberingLevel level = numbered ? m_styles.numbering(ps.numId, ps.level) : NumberingLevel();
        // A numbered paragraph whose level is invalid or uses the format "none" is not made a Qt
        // list; keptNumbering records that it was numbered all the same.
        const bool asList = numbered && level.valid && level.format != QLatin1String("none");

        QTextBlockFormat bf = StyleResolver::blockFormat(ps, asList);
        bf.setProperty(textkeys::originalParagraphProperties, serialized(pPr));
        if (numbered && !asList)
            bf.setProperty(textkeys::keptNumbering, true);
        // The paragraph mark's run properties set both the block's char format and the cursor
        // format, so an empty paragraph keeps its font.
        QTextCharFormat markFormat = runFormat(pStyle, pPr.child("w:rPr"));
        beginBlock(c, fresh, bf, markFormat);
        c.setCharFormat(markFormat);
        if (asList)
            addToList(c, ps, level);
        // run and the field branch of inlines read m_pStyle for each run, so it is set before the
        // paragraph's inlines are read.
        m_pStyle = pStyle;
        inlines(p, c, QByteArray());
    }

    void addToList(QTextCursor& c, const ParagraphStyle& ps, const NumberingLevel& level)
    {
        // One QTextList per numId and level, e.g. key "3/0". Later paragraphs with the same key
        // join it, so numbering continues across other paragraphs and tables.
        const QString key = ps.numId + QLatin1Char('/') + QString::number(ps.level);
        QTextList* list = m_lists.value(key);
        if (list) {
            list->add(c.block());
            return;
        }
        QTextListFormat lf;
        lf.setStyle(listStyle(level.format));
        // Qt indent starts at level plus one, so level 0 is indented one step.
        lf.setIndent(ps.level + 1);
        if (level.format != QLatin1String("bullet")) {
            // Text around this level's placeholder becomes prefix and suffix, with other level
            // placeholders removed. For level 1 and "%1.%2)", the prefix "%1." becomes "." and the
            // suffix is ")". For level 0 and "%1.", the prefix is empty and the suffix is ".".
            const QString placeholder = QStringLiteral("%%1").arg(ps.level + 1);
            QString text = level.text;
            const int at = text.indexOf(placeholder);
            QString prefix = at >= 0 ? text.left(at) : QString();
            QString suffix = at >= 0 ? text.mid(at + placeholder.size()) : text;
            static const QRegularExpression others(QStringLiteral("%\\d"));
            prefix.remove(others);
            suffix.remove(others);
            lf.setNumberPrefix(prefix);
            lf.setNumberSuffix(suffix);
        }
        lf.setProperty(textkeys::listNumId, ps.numId);
        lf.setProperty(textkeys::listLevel, ps.level);
        list = c.createList(lf);
        m_lists.insert(key, list);
    }

    QTextCharFormat runFormat(const QString& pStyle, pugi::xml_node rPr)
    {
        QTextCharFormat f = StyleResolver::charFormat(m_styles.run(pStyle, rPr));
        f.setProperty(textkeys::originalRunProperties, serialized(rPr));
        return f;
    }

    void insertObject(QTextCursor& c, const XmlPayload& p, QTextCharFormat f)
    {
        // f is a copy, so the caller's run format is unchanged. The object is one U+FFFC character
        // whose format carries the payload and a tooltip naming its kind.
        f.setObjectType(textkeys::opaqueObjectType);
        f.setProperty(textkeys::payload, p.toBytes());
        f.setToolTip(QStringLiteral("%1：不能在这里修改，请用“在字处理软件中编辑”修改。")
                         .arg(XmlPayload::kindLabel(p.kind)));
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }

    // Inline content that stays whole: elements of the paragraph, or one element of a run wrapped in a
    // copy of that run (with its properties), so that it is written back as a run.
    void inlineObject(QTextCursor& c, const QList<pugi::xml_node>& nodes, Kind kind, const QTextCharFormat& f)
    {
        XmlPayload p = XmlPayloadTransfer::capture(m_pkg, nodes, kind);
        QString hint;
        for (pugi::xml_node n : nodes)
            hint += hintText(n);
        // A field with no visible result text shows its instruction word instead.
        if (kind == Kind::Field && hint.isEmpty())
            hint = fieldInstruction(nodes);
        // The hint is capped at 31 characters, which fits one hintText result of 30 characters
        // plus an ellipsis; hints joined from several nodes are cut here.
        p.hint = hint.left(31);
        insertObject(c, p, f);
    }

    void runContentObject(QTextCursor& c, pugi::xml_node run, pugi::xml_node child, Kind kind,
                          const QTextCharFormat& f)
    {
        // A new w:r in a scratch document gets the run's attributes and rPr and only this one
        // child, so each non-text child is written back as a run of its own.
        pugi::xml_document tmp;
        pugi::xml_node r = tmp.append_child("w:r");
        for (pugi::xml_attribute a : run.attributes())
            r.append_copy(a);
        if (pugi::xml_node rPr = run.child("w:rPr"))
            r.append_copy(rPr);
        r.append_copy(child);
        inlineObject(c, {r}, kind, f);
    }

    void inlines(pugi::xml_node parent, QTextCursor& c, const QByteArray& hyperlink)
    {
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || is(n, "w:pPr") || is(n, "w:proofErr"))
                continue;
            if (is(n, "w:r")) {
                // A run that begins a complex field gathers every sibling up to its matching end
                // into one Field object, and the loop continues after the end run. A begin with no
                // end in this paragraph is read as an ordinary run, whose fldChar becomes its own
                // Field object.
                if (n.child("w:fldChar") &&
                    std::strcmp(n.child("w:fldChar").attribute("w:fldCharType").value(), "begin") == 0) {
                    if (pugi::xml_node end = fieldEnd(n)) {
                        QList<pugi::xml_node> nodes;
                        for (pugi::xml_node m = n;; m = m.next_sibling()) {
                            nodes.append(m);
                            if (m == end)
                                break;
                        }
                        inlineObject(c, nodes, Kind::Field, runFormat(m_pStyle, n.child("w:rPr")));
                        n = end;
                        continue;
                    }
                }
                run(n, c, hyperlink);
            } else if (is(n, "w:hyperlink") && hyperlink.isEmpty() && onlyRuns(n)) {
                pugi::xml_document tmp;
                pugi::xml_node shallow = tmp.append_child("w:hyperlink");
                for (pugi::xml_attribute a : n.attributes())
                    shallow.append_copy(a);
                XmlPayload link = XmlPayloadTransfer::capture(m_pkg, {shallow}, Kind::Other);
                inlines(n, c, link.toBytes());
            } else if (is(n, "w:bookmarkStart") || is(n, "w:bookmarkEnd")) {
                // The _GoBack bookmark and its end, matched by w:id, are dropped instead of
                // becoming markers.
                if (is(n, "w:bookmarkStart") &&
                    str(n.attribute("w:name").value()) == QLatin1String("_GoBack")) {
                    m_skippedBookmarks.insert(str(n.attribute("w:id").value()));
                    continue;
                }
                if (is(n, "w:bookmarkEnd") && m_skippedBookmarks.contains(str(n.attribute("w:id").value())))
                    continue;
                inlineObject(c, {n}, Kind::Marker, c.charFormat());
            } else {
                // Elements with the m: prefix become equations, simple fields become fields, and
                // range or permission markers become markers; anything else is Other. The cursor's
                // current format, that of the preceding text, is used.
                Kind kind = Kind::Other;
                if (std::strncmp(n.name(), "m:", 2) == 0)
                    kind = Kind::Equation;
                else if (is(n, "w:fldSimple"))
                    kind = Kind::Field;
                else if (std::strstr(n.name(), "RangeStart") || std::strstr(n.name(), "RangeEnd") ||
                         is(n, "w:permStart") || is(n, "w:permEnd"))
                    kind = Kind::Marker;
                inlineObject(c, {n}, kind, c.charFormat());
            }
        }
    }

    static bool onlyRuns(pugi::xml_node hyperlink)
    {
        for (pugi::xml_node c : hyperlink.children()) {
            // Non-element nodes and proofing marks are ignored. Any other child, or a run holding
            // a field character or instruction, keeps the hyperlink whole.
            if (c.type() != pugi::node_element || is(c, "w:proofErr"))
                continue;
            if (!is(c, "w:r") || c.child("w:fldChar") || c.child("w:instrText"))
                return false;
        }
        return true;
    }

    // The run closing the complex field begun by `begin` in the same paragraph, or null.
    static pugi::xml_node fieldEnd(pugi::xml_node begin)
    {
        // depth counts nested begins, so for begin, begin, end, end the second end closes the
        // outer field. An unbalanced field returns null.
        int depth = 0;
        for (pugi::xml_node m = begin; m; m = m.next_sibling()) {
            if (!is(m, "w:r"))
                continue;
            for (pugi::xml_node f : m.children("w:fldChar")) {
                const char* type = f.attribute("w:fldCharType").value();
                if (std::strcmp(type, "begin") == 0)
                    ++depth;
                else if (std::strcmp(type, "end") == 0 && --depth == 0)
                    return m;
            }
        }
        return {};
    }

    void run(pugi::xml_node r, QTextCursor& c, const QByteArray& hyperlink)
    {
        QTextCharFormat f = runFormat(m_pStyle, r.child("w:rPr"));
        if (!hyperlink.isEmpty()) {
            f.setProperty(textkeys::hyperlink, hyperlink);
            f.setAnchor(true);
        }
        QString text;
        auto flush = [&] {
            if (!text.isEmpty())
                c.insertText(text, f);
            text.clear();
        };
        for (pugi::xml_node n : r.children()) {
            if (n.type() != pugi::node_element || is(n, "w:rPr") || is(n, "w:lastRenderedPageBreak"))
                continue;
            if (is(n, "w:t")) {
                QString t = str(n.text().get());
                // Newlines inside w:t become spaces so they cannot split the Qt block.
                t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
                text += t;
            } else if (is(n, "w:tab")) {
                text += QLatin1Char('\t');
            } else if ((is(n, "w:br") && !n.attribute("w:type")) ||
                       (is(n, "w:br") && std::strcmp(n.attribute("w:type").value(), "textWrapping") == 0) ||
                       is(n, "w:cr")) {
                text += QChar(QChar::LineSeparator);
            } else if (is(n, "w:noBreakHyphen")) {
                text += QChar(0x2011);
            } else if (is(n, "w:softHyphen")) {
                text += QChar(QChar::SoftHyphen);
            } else if (is(n, "w:drawing") && isInlinePicture(n)) {
                // Pending text is flushed before each object so the text keeps its order around
                // it.
                flush();
                picture(r, n, c, f);
            } else {
                flush();
                Kind kind = kindOfRunContent(n);
                // fldChar or instrText reaching here belong to a field that has no matching end in
                // this paragraph.
                if (is(n, "w:fldChar") || is(n, "w:instrText"))
                    kind = Kind::Field;
                runContentObject(c, r, n, kind, f);
            }
        }
        flush();
    }

    static bool isInlinePicture(pugi::xml_node drawing)
    {
        // Only wp:inline pictures with an embedded blip reference are shown as images; anchored
        // pictures, or ones without r:embed, become Picture objects.
        pugi::xml_node inl = drawing.child("wp:inline");
        if (!inl)
            return false;
        pugi::xml_node data = inl.child("a:graphic").child("a:graphicData");
        pugi::xml_node pic = data.child("pic:pic");
        return pic && pic.child("pic:blipFill").child("a:blip").attribute("r:embed");
    }

    void picture(pugi::xml_node r, pugi::xml_node drawing, QTextCursor& c, const QTextCharFormat& f)
    {
        pugi::xml_node inl = drawing.child("wp:inline");
        const QString id = str(inl.child("a:graphic")
                                   .child("a:graphicData")
                                   .child("pic:pic")
                                   .child("pic:blipFill")
                                   .child("a:blip")
                                   .attribute("r:embed")
                                   .value());
        // The r:embed id is resolved through the main part's relationships; an id with no target
        // gives empty bytes and the placeholder path.
        const QString part = m_pkg.targetPart(m_pkg.mainPartName(), id);
        const QByteArray bytes = part.isEmpty() ? QByteArray() : m_pkg.partData(part);
        QImage image;
        if (bytes.isEmpty() || !image.loadFromData(bytes)) {
            // WMF/EMF and other formats Qt cannot draw stay as a placeholder.
            runContentObject(c, r, drawing, Kind::Picture, f);
            return;
        }
        // The name comes from a hash of the bytes plus the part's suffix, so identical images
        // share one resource.
        const QUrl name = DocxTextReader::mediaName(bytes, QFileInfo(part).suffix());
        // The original bytes are the resource: Qt decodes them to draw, and they are written back as they
        // are.
        m_doc->addResource(QTextDocument::ImageResource, name, bytes);

        QTextImageFormat img;
        img.merge(f);
        img.setName(name.toString());
        const double cx = inl.child("wp:extent").attribute("cx").as_double();
        const double cy = inl.child("wp:extent").attribute("cy").as_double();
        // wp:extent is in EMU; a missing or zero extent falls back to the decoded image's pixel
        // size.
        img.setWidth(cx > 0 ? StyleResolver::pixelsFromEmu(cx) : image.width());
        img.setHeight(cy > 0 ? StyleResolver::pixelsFromEmu(cy) : image.height());

        // The payload holds a run with only the rPr and this drawing, so writing back reproduces
        // this picture as its own run.
        pugi::xml_document tmp;
        pugi::xml_node copy = tmp.append_child("w:r");
        if (pugi::xml_node rPr = r.child("w:rPr"))
            copy.append_copy(rPr);
        copy.append_copy(drawing);
        XmlPayload p = XmlPayloadTransfer::capture(m_pkg, {copy}, Kind::Picture);
        img.setProperty(textkeys::payload, p.toBytes());
        c.insertImage(img);
    }

    bool isSimpleTable(pugi::xml_node tbl)
    {
        // Accepts a table only under these conditions. The grid has columns and there is at least
        // one row. Direct children are only properties, grid and rows. Each row holds only cells
        // whose spans add up exactly to the grid width, with no hMerge, gridBefore or gridAfter.
        // Cells hold only paragraphs. E.g. a 3-column grid with a row of a gridSpan 2 cell and a
        // plain cell passes; a cell holding a nested table fails.
        const int columns = int(tbl.child("w:tblGrid").select_nodes("w:gridCol").size());
        if (columns == 0 || !tbl.child("w:tr"))
            return false;
        for (pugi::xml_node n : tbl.children()) {
            if (is(n, "w:tblPr") || is(n, "w:tblGrid") || n.type() != pugi::node_element)
                continue;
            if (!is(n, "w:tr"))
                return false;
            int used = 0;
            for (pugi::xml_node cell : n.children()) {
                if (cell.type() != pugi::node_element || is(cell, "w:trPr") || is(cell, "w:tblPrEx"))
                    continue;
                if (!is(cell, "w:tc"))
                    return false;
                // A gridSpan below 1 counts as one column.
                used += qMax(1, cell.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1));
                if (cell.child("w:tcPr").child("w:hMerge"))
                    return false;
                for (pugi::xml_node inner : cell.children()) {
                    if (inner.type() == pugi::node_element && !is(inner, "w:tcPr") && !is(inner, "w:p"))
                        return false;
                }
            }
            if (used != columns || n.child("w:trPr").child("w:gridBefore") ||
                n.child("w:trPr").child("w:gridAfter"))
                return false;
        }
        return true;
    }

    bool tableHasBorders(pugi::xml_node tblPr)
    {
        // Any border whose value is set and is not nil or none makes the table bordered.
        auto bordered = [](pugi::xml_node borders) {
            for (pugi::xml_node b : borders.children()) {
                const char* v = b.attribute("w:val").value();
                if (*v && std::strcmp(v, "nil") != 0 && std::strcmp(v, "none") != 0)
                    return true;
            }
            return false;
        };
        // Direct tblBorders decide alone. Otherwise the table style and its basedOn chain are
        // searched, up to 16 levels, for the first tblBorders.
        if (pugi::xml_node b = tblPr.child("w:tblBorders"))
            return bordered(b);
        QString styleId = str(tblPr.child("w:tblStyle").attribute("w:val").value());
        for (int depth = 0; depth < 16 && !styleId.isEmpty(); ++depth) {
            pugi::xml_node st;
            if (pugi::xml_document* styles = m_pkg.styles(false))
                st = styles->document_element().find_child_by_attribute("w:style", "w:styleId",
                                                                        styleId.toUtf8().constData());
            if (!st)
                break;
            if (pugi::xml_node b = st.child("w:tblPr").child("w:tblBorders"))
                return bordered(b);
            styleId = str(st.child("w:basedOn").attribute("w:val").value());
        }
        return false;
    }

    void table(pugi::xml_node tbl, QTextCursor& c)
    {
        pugi::xml_node tblPr = tbl.child("w:tblPr");
        QVariantList grid;
        QList<QTextLength> widths;
        for (pugi::xml_node g : tbl.child("w:tblGrid").children("w:gridCol")) {
            // Grid widths are kept in twips for writing back and converted to fixed pixel widths
            // for display.
            grid.append(g.attribute("w:w").as_int());
            widths.append(QTextLength(QTextLength::FixedLength,
                                      StyleResolver::pixelsFromTwips(g.attribute("w:w").as_int())));
        }
        QList<pugi::xml_node> rows;
        QVariantList rowProps;
        for (pugi::xml_node tr : tbl.children("w:tr")) {
            rows.append(tr);
            rowProps.append(serialized(tr.child("w:trPr")));
        }

        QTextTableFormat tf;
        tf.setColumnWidthConstraints(widths);
        tf.setCellPadding(3);
        tf.setCellSpacing(0);
        tf.setBorderCollapse(true);
        tf.setBorder(tableHasBorders(tblPr) ? 1 : 0);
        tf.setBorderBrush(QBrush(Qt::black));
        const QString jc = str(tblPr.child("w:jc").attribute("w:val").value());
        tf.setAlignment(jc == QLatin1String("center")                                  ? Qt::AlignHCenter
                        : (jc == QLatin1String("right") || jc == QLatin1String("end")) ? Qt::AlignRight
                                                                                       : Qt::AlignLeft);
        tf.setProperty(textkeys::originalTableProperties, serialized(tblPr));
        tf.setProperty(textkeys::originalGrid, grid);
        tf.setProperty(textkeys::originalRowProperties, rowProps);

        // The Qt table has one cell per grid column. Cells are filled at their starting column,
        // and spans are merged only after all rows are read.
        QTextTable* table = c.insertTable(int(rows.size()), int(grid.size()), tf);

        struct Span
        {
            int row, column, rows, columns;
        };
        QList<Span> spans;
        QHash<int, int> openVertical; // column -> index in spans of the cell merged downwards
        for (int r = 0; r < rows.size(); ++r) {
            int col = 0;
            for (pugi::xml_node tc : rows[r].children("w:tc")) {
                pugi::xml_node tcPr = tc.child("w:tcPr");
                const int span = qMax(1, tcPr.child("w:gridSpan").attribute("w:val").as_int(1));
                pugi::xml_node vMerge = tcPr.child("w:vMerge");
                // A vMerge other than "restart" continues the cell above only if one is open at
                // this column. It then grows that span by a row and adds no content.
                const bool continues = vMerge &&
                                       std::strcmp(vMerge.attribute("w:val").value(), "restart") != 0 &&
                                       openVertical.contains(col);
                if (continues) {
                    spans[openVertical.value(col)].rows++;
                    col += span;
                    continue;
                }
                // Any other cell at this column closes the open vertical merge. A vMerge cell,
                // whether a restart or a continue with nothing open, opens a new one.
                openVertical.remove(col);
                if (vMerge)
                    openVertical.insert(col, int(spans.size()));
                spans.append({r, col, 1, span});

                QTextTableCell cell = table->cellAt(r, col);
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setProperty(textkeys::originalCellProperties, serialized(tcPr));
                const QString valign = str(tcPr.child("w:vAlign").attribute("w:val").value());
                if (valign == QLatin1String("center"))
                    cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                else if (valign == QLatin1String("bottom"))
                    cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
                const QString fill = str(tcPr.child("w:shd").attribute("w:fill").value());
                // Only six-digit hex fills are applied; "auto" and other values are ignored.
                if (fill.size() == 6 && QColor(QLatin1Char('#') + fill).isValid())
                    cf.setBackground(QColor(QLatin1Char('#') + fill));
                cell.setFormat(cf);

                QTextCursor cc = cell.firstCursorPosition();
                // A fresh flag per cell lets the cell's first paragraph fill the block the cell
                // already has.
                bool fresh = true;
                for (pugi::xml_node p : tc.children("w:p"))
                    paragraph(p, cc, fresh);
                col += span;
            }
        }
        // Merging after filling keeps cellAt addressing plain grid positions while content is
        // inserted. E.g. a gridSpan 2 cell spanning three rows is merged as 3 rows by 2 columns.
        for (const Span& s : spans) {
            if (s.rows > 1 || s.columns > 1)
                table->mergeCells(s.row, s.column, s.rows, s.columns);
        }
        // The cursor moves to the document end, the empty block after the table, where the next
        // body element goes.
        c.movePosition(QTextCursor::End);
    }

    DocxPackage& m_pkg;
    QTextDocument* m_doc;
    StyleResolver m_styles;
    // Lists by numId/level for the whole read, shared by body paragraphs and table cells.
    QHash<QString, QTextList*> m_lists;
    // Ids of skipped _GoBack bookmarks, whose ends are skipped too.
    QSet<QString> m_skippedBookmarks;
    QString m_pStyle;
};

} // namespace

QUrl DocxTextReader::mediaName(const QByteArray& bytes, const QString& suffix)
{
    // A docx-media: URL made of the SHA-1 hex of the bytes and the lowercase suffix, so equal
    // bytes always give equal names.
    return QUrl(
        QStringLiteral("docx-media:/%1.%2")
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()),
                 suffix.toLower()));
}

void DocxTextReader::read(DocxPackage& package, QTextDocument* document)
{
    Reader reader(package, document); // reads styles, numbering and theme before anything is replaced
    pugi::xml_node body = package.body();
    document->clear();
    // Undo is off while filling so the loaded content is not an undoable step; modified is reset
    // at the end so the fresh document counts as unedited.
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(12);
    reader.readBody(body);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

} // namespace korvo::word
