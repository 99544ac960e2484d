/*
 * Turns the body of a DocxPackage's main part into a single HTML page. HtmlWriter::write prepares
 * a Writer with the numbering and styles roots, writes a fixed head, and lets XmlWalk::tree call
 * enter before and leave after each element. enter pushes a Frame and dispatches by namespace
 * prefix to handlers that append opening markup and store the matching closing markup in the
 * frame; leave pops the frame and appends that markup. Pictures become data: URIs or cid:
 * references to images collected once per key, with metafiles shown as converted PNGs or
 * placeholder SVGs. List counters, vertical-merge spans and open complex fields are state kept
 * across the walk.
 */
#include "word/HtmlWriter.h"

#include "word/DocxPackage.h"
#include "word/MetafilePictures.h"
#include "word/OoxmlNames.h"
#include "word/TextExtractor.h"
#include "word/WordError.h"
#include "word/XmlIo.h"
#include "word/XmlWalk.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace korvo::word {

namespace {

// An absent element counts as off. A present one counts as on unless w:val is "0", "false" or
// "off". A missing w:val reads as an empty string, which counts as on, so a bare <w:b/> means
// bold.
bool onOff(pugi::xml_node n)
{
    if (!n)
        return false;
    const char* v = n.attribute("w:val").value();
    return !(!std::strcmp(v, "0") || !std::strcmp(v, "false") || !std::strcmp(v, "off"));
}

// Greedy subtraction through the table from largest value to smallest. Example: 1994 takes m (994
// left), cm (94), xc (4), iv, giving "mcmxciv". Values of zero or below give an empty string.
QString roman(int n, bool upper)
{
    static const std::pair<int, const char*> table[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto& [v, s] : table)
        while (n >= v) {
            out += QLatin1String(s);
            n -= v;
        }
    return upper ? out.toUpper() : out;
}

// Spelled-out numerals for 1 to 99, with decimal digits for anything else. Numbers from 10 to 19
// drop the leading one (15 gives 十五). From 20 up, the tens digit goes before 十, and a zero units
// digit is left off (20 gives 二十, 37 gives 三十七).
QString chinese(int n)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (n <= 0)
        return QString::number(n);
    if (n < 10)
        return digits.at(n);
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? QString(digits.at(n % 10)) : QString());
    if (n < 100)
        return QString(digits.at(n / 10)) + QStringLiteral("十") +
               (n % 10 ? QString(digits.at(n % 10)) : QString());
    return QString::number(n);
}

// Maps a w:numFmt value to the text of one counter. Formats not listed here, including "decimal",
// fall back to plain digits.
QString formatNumber(int n, const QString& fmt)
{
    if (fmt == QLatin1String("lowerLetter") || fmt == QLatin1String("upperLetter")) {
        // Letter formats cycle through a to z and repeat the letter once more for each full cycle.
        // Example: 26 gives "z", 27 gives "aa" and 28 gives "bb". Lower or upper case is chosen
        // from the first character of the format name.
        QString s(QChar(char16_t((fmt.startsWith(QLatin1Char('l')) ? 'a' : 'A') + (n - 1) % 26)));
        return s.repeated((n - 1) / 26 + 1);
    }
    if (fmt == QLatin1String("lowerRoman"))
        return roman(n, false);
    if (fmt == QLatin1String("upperRoman"))
        return roman(n, true);
    if (fmt.startsWith(QLatin1String("chinese")) || fmt.startsWith(QLatin1String("ideograph")) ||
        fmt == QLatin1String("japaneseCounting"))
        return chinese(n);
    // Values 1 to 20 map to consecutive code points starting at 0x2460. Any other value falls back
    // to decimal.
    if (fmt == QLatin1String("decimalEnclosedCircle") || fmt == QLatin1String("decimalEnclosedCircleChinese"))
        return n >= 1 && n <= 20 ? QString(QChar(char16_t(0x2460 + n - 1))) : QString::number(n);
    if (fmt == QLatin1String("none"))
        return {};
    return QString::number(n);
}

// Matches only when the prefix is followed directly by ':'. So "w" matches "w:p" but not
// "wp:inline" or "w10:wrap", which keeps the prefix checks in enter from overlapping.
bool hasPrefix(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 && name[n] == ':';
}

bool endsWith(const char* name, const char* suffix)
{
    const size_t a = std::strlen(name), b = std::strlen(suffix);
    return a >= b && std::strcmp(name + a - b, suffix) == 0;
}

// A MIME type as RFC 6838 allows it ("image/png"): nothing that could end a header or an attribute.
bool isMimeType(const QString& type)
{
    // Anchored at both ends, so the whole string must be one type and subtype with at most 127
    // characters each. Spaces, quotes, semicolons and line breaks all fail.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}$"));
    return re.match(type).hasMatch();
}

using Step = XmlWalk::Step;

// Writes the body in one walk over its elements, without recursion: each element opens what it needs
// when entered and closes it when left.
struct Writer
{
    // The main part name is captured once; it is the source part for every image and hyperlink
    // relationship looked up during the walk.
    Writer(DocxPackage& document, HtmlWriter::ImageMode imageMode, HtmlWriter::Metafiles metafileMode,
           const QString& idDomain)
        : doc(document), mode(imageMode), metafiles(metafileMode), domain(idDomain),
          mainPart(document.mainPartName())
    {
    }

    DocxPackage& doc;
    HtmlWriter::ImageMode mode;
    HtmlWriter::Metafiles metafiles;
    QString domain;
    QString mainPart;
    QString html;
    QList<HtmlImage> images;
    QHash<QString, int> imageByKey;       // part (and placeholder name) -> index in images
    QHash<QString, QByteArray> converted; // metafile part -> PNG
    QHash<QString, QList<int>> counters;  // numId -> counters per level
    // Both roots stay null when the package has no numbering or styles part. listLabel and
    // numberingProperties then produce no list labels.
    pugi::xml_node numberingRoot;
    pugi::xml_node stylesRoot;

    // Vertical-merge layout of one w:tc. table() fills it for a whole table when the table is
    // entered, before any of its cells are reached.
    struct Cell
    {
        bool covered = false; // continues the cell above
        int rowSpan = 1;
    };
    // Keyed by the node's hash_value, so each w:tc element is identified by node identity.
    QHash<size_t, Cell> cells; // by w:tc

    // One entry per entered element, holding what leave must append when the element ends. Only a
    // frame built by paragraph() sets paragraph, and it also owns the last entry of fields.
    struct Frame
    {
        // Closing markup appended in leave. It stays empty for elements that write nothing around
        // their content.
        QString close;
        bool paragraph = false;
        int emptyAt = -1; // a paragraph without a label: where its content starts, to mark it if empty
    };
    QList<Frame> frames;
    // Each inner list is a stack of complex fields nesting inside that paragraph. A field reads
    // true from its begin mark to its separate mark.
    QList<QList<bool>> fields; // per open paragraph: open complex fields, true while in the code

    // All document text goes through HTML escaping here, so markup characters in the text cannot
    // open tags.
    void text(const QString& t) { html += t.toHtmlEscaped(); }

    // ---- pictures -------------------------------------------------------------------------------

    // The picture to show for a relationship: the part itself, the PNG of a metafile, or a placeholder
    // naming the object. Empty data when the relationship leads nowhere.
    HtmlImage picture(const QString& relId, const QString& objectName, double widthPt, double heightPt,
                      QString* key)
    {
        // Fills *key with the identity used for de-duplication. A missing target leaves the key
        // unset and the data empty, and image() then writes nothing.
        HtmlImage img;
        const QString part = doc.targetPart(mainPart, relId);
        if (part.isEmpty())
            return img;
        const QString type = doc.contentType(part);
        *key = part;
        // Ordinary image part. fileName temporarily holds only the extension; image() later turns
        // it into imageNNN.ext.
        if (!MetafilePictures::isMetafile(type, part)) {
            static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
            const QString ext = part.section(QLatin1Char('.'), -1).toLower();
            // The extension is kept only if it is 1 to 8 lowercase letters or digits. Example:
            // "media/photo.JPEG" yields "jpeg". "media/photo" has no dot, so section returns the
            // whole path, the slash fails the pattern, and the result is "bin".
            img.fileName = plain.match(ext).hasMatch() ? ext : QStringLiteral("bin");
            // The type goes into a header of the web copy or a data: address: refuse one that is no
            // MIME type (a line break in it would start a header of its own).
            img.contentType = type.isEmpty() ? DocxPackage::contentTypeForExtension(ext) : type;
            if (!isMimeType(img.contentType))
                throw WordError(WordError::Code::Corrupt,
                                QStringLiteral("content type of %1 is not a MIME type").arg(part));
            img.data = doc.partData(part);
        } else if (converted.contains(part)) {
            img.fileName = QStringLiteral("png");
            img.contentType = QStringLiteral("image/png");
            img.data = converted.value(part);
        } else {
            *key = part + QLatin1Char('\n') + objectName;
            img.fileName = QStringLiteral("svg");
            img.contentType = QStringLiteral("image/svg+xml");
            img.data = MetafilePictures::placeholderSvg(objectName, widthPt, heightPt);
        }
        return img;
    }

    // Writes one <img>. In DataUri mode the bytes are base64-encoded inline at every occurrence
    // and nothing is collected. Otherwise the first occurrence of a key is numbered from the
    // current count, so the first becomes image001.png with content id "image001.png@korvo" under
    // the default domain. Later occurrences of that key reuse the same cid.
    void image(const QString& relId, double widthPt, double heightPt, const QString& alt,
               const QString& objectName)
    {
        QString key;
        HtmlImage img = picture(relId, objectName, widthPt, heightPt, &key);
        if (img.data.isEmpty())
            return;
        QString src;
        if (mode == HtmlWriter::ImageMode::DataUri) {
            src = QStringLiteral("data:%1;base64,%2")
                      .arg(img.contentType, QString::fromLatin1(img.data.toBase64()));
        } else {
            int index = imageByKey.value(key, -1);
            if (index < 0) {
                img.fileName = QStringLiteral("image%1.%2")
                                   .arg(images.size() + 1, 3, 10, QLatin1Char('0'))
                                   .arg(img.fileName);
                img.contentId = img.fileName + QLatin1Char('@') + domain;
                index = int(images.size());
                images.append(img);
                imageByKey.insert(key, index);
            }
            src = QStringLiteral("cid:") + images.at(index).contentId;
        }
        html += QStringLiteral("<img src=\"%1\"").arg(src.toHtmlEscaped());
        // A size is written only when both dimensions are positive, with one decimal place.
        // Otherwise the browser uses the image's own size.
        if (widthPt > 0 && heightPt > 0)
            html += QStringLiteral(" style=\"width:%1pt;height:%2pt\"")
                        .arg(widthPt, 0, 'f', 1)
                        .arg(heightPt, 0, 'f', 1);
        html += QStringLiteral(" alt=\"%1\">").arg(alt.toHtmlEscaped());
    }

    // Searches strict ancestors, nearest first. Returns a null node when none matches.
    static pugi::xml_node ancestor(pugi::xml_node n, const char* name)
    {
        for (pugi::xml_node a = n.parent(); a; a = a.parent()) {
            if (is(a, name))
                return a;
        }
        return {};
    }

    // A DrawingML picture (pic:pic, or a shape filled with a picture).
    void drawingPicture(pugi::xml_node shape, pugi::xml_node blip)
    {
        // The extent of the inline or anchored holder gives the displayed size. If neither
        // ancestor exists, every lookup below yields null nodes, the size reads as 0, and no style
        // is written.
        pugi::xml_node holder = ancestor(shape, "wp:inline");
        if (!holder)
            holder = ancestor(shape, "wp:anchor");
        pugi::xml_node size = holder.child("wp:extent");
        // Inside a group the holder's extent covers the whole group, so the shape's own transform
        // extent is used instead.
        if (!is(shape.parent(), "a:graphicData")) { // part of a group: its own size
            for (pugi::xml_node c : shape.children()) {
                if (endsWith(c.name(), ":spPr"))
                    size = c.child("a:xfrm").child("a:ext");
            }
        }
        pugi::xml_node docPr = holder.child("wp:docPr");
        // Sizes are in EMU, with 12700 EMU to a point: a cx of 1270000 gives 100 pt. The drawing's
        // description becomes the alt text, and its name labels any metafile placeholder.
        image(str(blip.attribute("r:embed").value()), size.attribute("cx").as_double() / 12700.0,
              size.attribute("cy").as_double() / 12700.0, str(docPr.attribute("descr").value()),
              str(docPr.attribute("name").value()));
    }

    // Reads one length from an inline CSS style. Only pt and in units are understood, with inches
    // times 72 ("width:1.5in" gives 108). Any other unit, or a missing key, gives 0, which then
    // suppresses the size attribute in image().
    static double cssLength(const QString& style, const QString& key)
    {
        for (const QString& part : style.split(QLatin1Char(';'))) {
            const int colon = part.indexOf(QLatin1Char(':'));
            if (colon > 0 && part.left(colon).trimmed() == key) {
                QString v = part.mid(colon + 1).trimmed();
                if (v.endsWith(QLatin1String("pt")))
                    return v.chopped(2).toDouble();
                if (v.endsWith(QLatin1String("in")))
                    return v.chopped(2).toDouble() * 72;
            }
        }
        return 0;
    }

    // A VML picture: a preview of an embedded object (named by its program) or a picture.
    void vmlPicture(pugi::xml_node imagedata)
    {
        // The size lives in the style of the enclosing VML shape, not on v:imagedata itself.
        const QString style = str(imagedata.parent().attribute("style").value());
        const QString title = str(imagedata.attribute("o:title").value());
        QString name = title;
        // For an embedded object, the placeholder is labelled with the ProgID of its OLE object,
        // falling back to the image title when that is empty. The alt text is always the title.
        if (pugi::xml_node object = ancestor(imagedata, "w:object"))
            name = str(object.child("o:OLEObject").attribute("ProgID").value());
        if (name.isEmpty())
            name = title;
        image(str(imagedata.attribute("r:id").value()), cssLength(style, QStringLiteral("width")),
              cssLength(style, QStringLiteral("height")), title, name);
    }

    // ---- runs and paragraphs --------------------------------------------------------------------

    QString runStyle(pugi::xml_node rPr, QString* tagOpen, QString* tagClose)
    {
        QStringList css;
        if (!rPr)
            return {};
        pugi::xml_node fonts = rPr.child("w:rFonts");
        QStringList families;
        // The east-Asian font is listed before the ASCII font, and duplicates are dropped.
        // Example: eastAsia "SimSun" and ascii "Arial" give font-family:'SimSun','Arial'.
        for (const char* slot : {"w:eastAsia", "w:ascii"}) {
            const QString f = str(fonts.attribute(slot).value());
            if (!f.isEmpty() && !families.contains(f))
                families.append(f);
        }
        if (!families.isEmpty())
            css << QStringLiteral("font-family:'%1'").arg(families.join(QStringLiteral("','")));
        // w:sz is in half-points, so 21 becomes 10.5pt.
        if (pugi::xml_node sz = rPr.child("w:sz"))
            css << QStringLiteral("font-size:%1pt").arg(sz.attribute("w:val").as_double() / 2.0);
        if (onOff(rPr.child("w:b")))
            css << QStringLiteral("font-weight:bold");
        if (onOff(rPr.child("w:i")))
            css << QStringLiteral("font-style:italic");
        const char* u = rPr.child("w:u").attribute("w:val").value();
        // Any w:u other than "none" underlines. A w:u with no value reads as empty, so it also
        // underlines.
        if (rPr.child("w:u") && std::strcmp(u, "none") != 0)
            css << QStringLiteral("text-decoration:underline");
        if (onOff(rPr.child("w:strike")))
            css << QStringLiteral("text-decoration:line-through");
        const QString color = str(rPr.child("w:color").attribute("w:val").value());
        if (!color.isEmpty() && color != QLatin1String("auto"))
            css << QStringLiteral("color:#%1").arg(color);
        const char* va = rPr.child("w:vertAlign").attribute("w:val").value();
        if (!std::strcmp(va, "superscript")) {
            *tagOpen = QStringLiteral("<sup>");
            *tagClose = QStringLiteral("</sup>");
        } else if (!std::strcmp(va, "subscript")) {
            *tagOpen = QStringLiteral("<sub>");
            *tagClose = QStringLiteral("</sub>");
        }
        return css.join(QLatin1Char(';'));
    }

    // Direct numbering wins. Otherwise the paragraph style and its w:basedOn chain are searched,
    // stopping after 8 steps so a cyclic chain still ends.
    pugi::xml_node numberingProperties(pugi::xml_node pPr)
    {
        if (pugi::xml_node numPr = pPr.child("w:numPr"))
            return numPr;
        // Lists defined by the paragraph style (and the styles it is based on).
        QString styleId = str(pPr.child("w:pStyle").attribute("w:val").value());
        for (int depth = 0; depth < 8 && !styleId.isEmpty() && stylesRoot; ++depth) {
            pugi::xml_node s =
                stylesRoot.find_child_by_attribute("w:style", "w:styleId", styleId.toUtf8().constData());
            if (!s)
                break;
            if (pugi::xml_node numPr = s.child("w:pPr").child("w:numPr"))
                return numPr;
            styleId = str(s.child("w:basedOn").attribute("w:val").value());
        }
        return {};
    }

    // Counters are kept per numId, with nine levels, and 0 means the level has not started yet. A
    // level's first item takes its w:start and each later item adds one. Every deeper level is
    // reset to 0, so a sublist restarts after a higher-level item.
    QString listLabel(pugi::xml_node pPr)
    {
        pugi::xml_node numPr = numberingProperties(pPr);
        if (!numPr || !numberingRoot)
            return {};
        const QString numId = str(numPr.child("w:numId").attribute("w:val").value());
        // ilvl is clamped to 0..8 so it always indexes the nine counters. A style-supplied numPr
        // without w:ilvl reads as level 0.
        const int ilvl = qBound(0, numPr.child("w:ilvl").attribute("w:val").as_int(), 8);
        // numId 0 marks a paragraph explicitly taken out of a list.
        if (numId.isEmpty() || numId == QLatin1String("0"))
            return {};
        pugi::xml_node num =
            numberingRoot.find_child_by_attribute("w:num", "w:numId", numId.toUtf8().constData());
        if (!num)
            return {};
        pugi::xml_node abs = numberingRoot.find_child_by_attribute(
            "w:abstractNum", "w:abstractNumId", num.child("w:abstractNumId").attribute("w:val").value());
        QList<int>& counts = counters[numId];
        if (counts.isEmpty())
            counts = QList<int>(9, 0);
        auto level = [&](int i) {
            return abs.find_child_by_attribute("w:lvl", "w:ilvl", QByteArray::number(i).constData());
        };
        pugi::xml_node lvl = level(ilvl);
        if (!lvl)
            return {};
        const int start = lvl.child("w:start").attribute("w:val").as_int(1);
        // Counting happens before the bullet check, so bullet items still advance their level and
        // reset deeper ones.
        counts[ilvl] = counts[ilvl] == 0 ? start : counts[ilvl] + 1;
        for (int i = ilvl + 1; i < 9; ++i)
            counts[i] = 0;
        const QString fmt = str(lvl.child("w:numFmt").attribute("w:val").value());
        QString label = str(lvl.child("w:lvlText").attribute("w:val").value());
        if (fmt == QLatin1String("bullet"))
            return QStringLiteral("• ");
        // Each placeholder %1..%N in lvlText is replaced with that level's counter in its own
        // format, and a level not yet used shows its start value. Example: with lvlText "%1.%2"
        // and decimal levels starting at 1, items at levels 0, 1, 1 give "1. ", "1.1 ", "1.2 ",
        // taking level 0's own text "%1." for the first.
        for (int i = 0; i <= ilvl; ++i) {
            pugi::xml_node li = level(i);
            const int value = counts[i] == 0 ? li.child("w:start").attribute("w:val").as_int(1) : counts[i];
            label.replace(QStringLiteral("%%1").arg(i + 1),
                          formatNumber(value, str(li.child("w:numFmt").attribute("w:val").value())));
        }
        return label + QLatin1Char(' ');
    }

    // Writes the opening <p> with alignment, spacing and direction from direct paragraph
    // properties, followed by the list label. The returned frame replaces the one that enter
    // pushed, which is why wordElement assigns it.
    Frame paragraph(pugi::xml_node p)
    {
        pugi::xml_node pPr = p.child("w:pPr");
        QStringList css{QStringLiteral("margin:0")};
        const char* jc = pPr.child("w:jc").attribute("w:val").value();
        if (!std::strcmp(jc, "center"))
            css << QStringLiteral("text-align:center");
        else if (!std::strcmp(jc, "right") || !std::strcmp(jc, "end"))
            css << QStringLiteral("text-align:right");
        else if (!std::strcmp(jc, "both") || !std::strcmp(jc, "distribute"))
            css << QStringLiteral("text-align:justify");
        // Spacing before and after is in twentieths of a point, so 240 becomes 12pt. With the auto
        // rule, w:line is in 240ths of a line, so 360 becomes line-height 1.5.
        if (pugi::xml_node sp = pPr.child("w:spacing")) {
            if (sp.attribute("w:before"))
                css << QStringLiteral("margin-top:%1pt").arg(sp.attribute("w:before").as_double() / 20.0);
            if (sp.attribute("w:after"))
                css << QStringLiteral("margin-bottom:%1pt").arg(sp.attribute("w:after").as_double() / 20.0);
            if (!std::strcmp(sp.attribute("w:lineRule").value(), "auto") && sp.attribute("w:line"))
                css << QStringLiteral("line-height:%1").arg(sp.attribute("w:line").as_double() / 240.0);
        }
        html += QStringLiteral("<p style=\"%1\"").arg(css.join(QLatin1Char(';')));
        if (onOff(pPr.child("w:bidi")))
            html += QStringLiteral(" dir=\"rtl\"");
        html += QLatin1Char('>');
        const QString label = listLabel(pPr);
        text(label);
        // Starts this paragraph's field stack. leave removes it, so field state never carries from
        // one paragraph into the next.
        fields.append(QList<bool>());
        // Without a label, emptyAt records the output length right after the opening tag. If
        // nothing is added by the time leave runs, it writes &nbsp; so the empty paragraph keeps
        // its height.
        return {QStringLiteral("</p>\n"), true, label.isEmpty() ? int(html.size()) : -1};
    }

    // A run: its characters are its children; a run that holds a field character only moves the field.
    Step run(pugi::xml_node r, Frame& frame)
    {
        // Outside any paragraph there is no stack, so field marks are ignored there.
        QList<bool>* open = fields.isEmpty() ? nullptr : &fields.last();
        // A begin mark pushes a field that is in its code part, separate flips the innermost field
        // to its result part, and end pops it. Separate and end on an empty stack are ignored.
        if (pugi::xml_node fc = r.child("w:fldChar")) {
            const char* t = fc.attribute("w:fldCharType").value();
            if (open && !std::strcmp(t, "begin"))
                open->append(true);
            else if (open && !std::strcmp(t, "separate") && !open->isEmpty())
                open->last() = false;
            else if (open && !std::strcmp(t, "end") && !open->isEmpty())
                open->removeLast();
            return Step::SkipChildren;
        }
        // While any open field in this paragraph is still in its code, the run is instruction text
        // and is skipped entirely. Once every open field has passed its separate mark, result runs
        // are shown.
        if (open && open->contains(true))
            return Step::SkipChildren; // field code
        QString tagOpen, tagClose;
        const QString css = runStyle(r.child("w:rPr"), &tagOpen, &tagClose);
        // A span is always written, even without a style, so frame.close can always close one.
        html += css.isEmpty() ? QStringLiteral("<span>") : QStringLiteral("<span style=\"%1\">").arg(css);
        html += tagOpen;
        frame.close = tagClose + QStringLiteral("</span>");
        return Step::Continue;
    }

    // ---- tables ---------------------------------------------------------------------------------

    // Rows of a table or cells of a row, also those wrapped in content controls or custom XML.
    static QList<pugi::xml_node> wrappedChildren(pugi::xml_node parent, const char* name)
    {
        QList<pugi::xml_node> out;
        XmlWalk::elements(parent, [&](pugi::xml_node c) {
            if (c == parent)
                return Step::Continue;
            if (is(c, name)) {
                out.append(c);
                return Step::SkipChildren;
            }
            const bool wrapper = is(c, "w:sdt") || is(c, "w:sdtContent") || is(c, "w:customXml");
            return wrapper ? Step::Continue : Step::SkipChildren;
        });
        return out;
    }

    // First maps every cell of every row to its starting grid column, beginning at w:gridBefore
    // and advancing by w:gridSpan (at least 1). Then each cell's vertical merge is turned into a
    // Cell entry. The returned closing tag becomes the table frame's close.
    QString table(pugi::xml_node tbl)
    {
        // Grid positions of every cell, to turn vertical merges into row spans.
        QList<QMap<int, pugi::xml_node>> grid;
        for (pugi::xml_node tr : wrappedChildren(tbl, "w:tr")) {
            QMap<int, pugi::xml_node> row;
            int col = tr.child("w:trPr").child("w:gridBefore").attribute("w:val").as_int();
            for (pugi::xml_node tc : wrappedChildren(tr, "w:tc")) {
                row.insert(col, tc);
                col += qMax(1, tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1));
            }
            grid.append(row);
        }
        for (int r = 0; r < grid.size(); ++r) {
            for (auto it = grid[r].cbegin(); it != grid[r].cend(); ++it) {
                pugi::xml_node vMerge = it.value().child("w:tcPr").child("w:vMerge");
                Cell cell;
                // Any w:vMerge whose value is not "restart", including one with no value,
                // continues the cell above and is hidden.
                if (vMerge && std::strcmp(vMerge.attribute("w:val").value(), "restart") != 0) {
                    cell.covered = true;
                } else if (vMerge) {
                    // A restart cell grows downward while the next row has a cell starting at
                    // exactly the same grid column with a continuing w:vMerge. Example: in one
                    // column, rows marked restart, continue, continue, none give rowSpan 3.
                    for (int below = r + 1; below < grid.size(); ++below) {
                        pugi::xml_node next = grid[below].value(it.key());
                        pugi::xml_node m = next.child("w:tcPr").child("w:vMerge");
                        if (!next || !m || !std::strcmp(m.attribute("w:val").value(), "restart"))
                            break;
                        ++cell.rowSpan;
                    }
                }
                cells.insert(it.value().hash_value(), cell);
            }
        }
        html += QStringLiteral("<table style=\"border-collapse:collapse\" border=\"1\" cellpadding=\"4\">\n");
        return QStringLiteral("</table>\n");
    }

    // Cells missing from the map get a default Cell, which is not covered and has a row span of 1.
    Step tableCell(pugi::xml_node tc, Frame& frame)
    {
        const Cell cell = cells.value(tc.hash_value());
        // A covered cell writes no <td>, and its content is skipped, because the rowspan of the
        // cell above already occupies its place.
        if (cell.covered)
            return Step::SkipChildren;
        pugi::xml_node tcPr = tc.child("w:tcPr");
        const int span = qMax(1, tcPr.child("w:gridSpan").attribute("w:val").as_int(1));
        html += QStringLiteral("<td");
        if (span > 1)
            html += QStringLiteral(" colspan=\"%1\"").arg(span);
        if (cell.rowSpan > 1)
            html += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan);
        // Only widths of type dxa, in twentieths of a point, are used; 2880 becomes 144pt.
        // Percentage and auto widths are left to the browser.
        if (pugi::xml_node w = tcPr.child("w:tcW"); w && !std::strcmp(w.attribute("w:type").value(), "dxa"))
            html += QStringLiteral(" style=\"width:%1pt\"").arg(w.attribute("w:w").as_double() / 20.0);
        html += QLatin1Char('>');
        frame.close = QStringLiteral("</td>");
        return Step::Continue;
    }

    // ---- the walk -------------------------------------------------------------------------------

    QString safeLink(pugi::xml_node hyperlink)
    {
        // Accepts only external relationships with an http, https or mailto scheme. Internal
        // anchors and every other scheme give an empty target, and wordElement then writes the
        // link's text without an <a>.
        const Relationship rel = doc.relationship(mainPart, str(hyperlink.attribute("r:id").value()));
        const QUrl url(rel.target);
        const bool safe = rel.external &&
                          (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
                           url.scheme() == QLatin1String("mailto"));
        return safe ? rel.target : QString();
    }

    // l is the local name after "w:". Each branch either writes inline markup or sets frame.close
    // for leave to write.
    Step wordElement(pugi::xml_node n, const char* l, Frame& frame)
    {
        if (!std::strcmp(l, "p")) {
            frame = paragraph(n);
        } else if (!std::strcmp(l, "r")) {
            return run(n, frame);
        } else if (!std::strcmp(l, "t")) {
            text(str(n.child_value()));
        } else if (!std::strcmp(l, "tab") || !std::strcmp(l, "ptab")) {
            html += QStringLiteral("&emsp;");
        } else if (!std::strcmp(l, "br") || !std::strcmp(l, "cr")) {
            html += QStringLiteral("<br>");
        } else if (!std::strcmp(l, "noBreakHyphen")) {
            html += QStringLiteral("&#8209;");
        } else if (!std::strcmp(l, "sym")) {
            bool ok = false;
            // w:char is a hexadecimal code. Text that does not parse as a number writes nothing.
            const uint code = str(n.attribute("w:char").value()).toUInt(&ok, 16);
            if (ok)
                text(QString(QChar(char16_t(code))));
        } else if (!std::strcmp(l, "tbl")) {
            frame.close = table(n);
        } else if (!std::strcmp(l, "tr")) {
            html += QStringLiteral("<tr>");
            frame.close = QStringLiteral("</tr>\n");
        } else if (!std::strcmp(l, "tc")) {
            return tableCell(n, frame);
        } else if (!std::strcmp(l, "hyperlink")) {
            const QString target = safeLink(n);
            if (!target.isEmpty()) {
                html += QStringLiteral("<a href=\"%1\">").arg(target.toHtmlEscaped());
                frame.close = QStringLiteral("</a>");
            }
        } else if (!std::strcmp(l, "dir") || !std::strcmp(l, "bdo")) {
            // Right-to-left (or left-to-right) text; bdo also overrides the order of the characters.
            const bool rtl = !std::strcmp(n.attribute("w:val").value(), "rtl");
            const QString tag = !std::strcmp(l, "bdo") ? QStringLiteral("bdo") : QStringLiteral("span");
            html += QStringLiteral("<%1 dir=\"%2\">")
                        .arg(tag, rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
            frame.close = QStringLiteral("</%1>").arg(tag);
        } else if (!std::strcmp(l, "ruby")) {
            // The guide text goes after the base text that it explains, as HTML wants it.
            html += QStringLiteral("<ruby>");
            // The guide text is pulled out in advance and written at the end. The w:rt subtree is
            // in the skip list below, so it is not written twice, and the base text is walked
            // normally in between.
            QString guide = TextExtractor::unitText(n.child("w:rt"));
            guide.remove(QLatin1Char('\r'));
            frame.close = QStringLiteral("<rt>%1</rt></ruby>").arg(guide.toHtmlEscaped());
        } else if (!std::strcmp(l, "rt") || !std::strcmp(l, "tblGrid") || !std::strcmp(l, "tblPrEx") ||
                   !std::strcmp(l, "del") || !std::strcmp(l, "moveFrom") || !std::strcmp(l, "instrText") ||
                   !std::strcmp(l, "delText") || !std::strcmp(l, "delInstrText") || endsWith(l, "Pr") ||
                   !std::strcmp(l, "linkedTxbx")) {
            // Properties (pPr, rPr, sectPr, sdtPr ...), deleted and moved-away text, field codes.
            return Step::SkipChildren;
        }
        // Anything else (content controls, custom XML, smart tags, inserted and moved-here text,
        // simple fields, text-box content, drawings, objects) is read through.
        return Step::Continue;
    }

    Step mathElement(pugi::xml_node n, const char* l, Frame& frame)
    {
        // A w:oMath inside m:oMathPara gets no span of its own, so the paragraph-level element is
        // the only one wrapped.
        if (!std::strcmp(l, "oMath") || !std::strcmp(l, "oMathPara")) {
            if (is(n.parent(), "m:oMathPara"))
                return Step::Continue;
            html += QStringLiteral("<span style=\"font-family:'Cambria Math',serif;font-style:italic\">");
            frame.close = QStringLiteral("</span>");
        } else if (!std::strcmp(l, "t")) {
            text(str(n.child_value()));
        } else if (!std::strcmp(l, "deg") && !n.first_child()) {
            return Step::SkipChildren; // a square root
        } else if (!std::strcmp(l, "sup") || !std::strcmp(l, "deg")) {
            html += QStringLiteral("<sup>");
            frame.close = QStringLiteral("</sup>");
        } else if (!std::strcmp(l, "sub")) {
            html += QStringLiteral("<sub>");
            frame.close = QStringLiteral("</sub>");
        } else if (!std::strcmp(l, "num") || !std::strcmp(l, "den")) {
            html += QLatin1Char('(');
            frame.close = !std::strcmp(l, "num") ? QStringLiteral(")/") : QStringLiteral(")");
        } else if (!std::strcmp(l, "e") && is(n.parent(), "m:rad")) {
            html += QStringLiteral("√(");
            frame.close = QStringLiteral(")");
        } else if (endsWith(l, "Pr")) {
            return Step::SkipChildren;
        }
        return Step::Continue;
    }

    Step drawingElement(pugi::xml_node n, Frame& frame)
    {
        const char* name = n.name();
        // A picture is written from its blip, and its children are skipped so nothing inside is
        // visited again.
        if (is(n, "pic:pic")) {
            if (pugi::xml_node blip = n.child("pic:blipFill").child("a:blip"))
                drawingPicture(n, blip);
            return Step::SkipChildren;
        }
        if (is(n, "wps:wsp")) {
            pugi::xml_node content = n.child("wps:txbx").child("w:txbxContent");
            if (!content) {
                // A shape filled with a picture shows the picture.
                if (pugi::xml_node blip = n.child("wps:spPr").child("a:blipFill").child("a:blip"))
                    drawingPicture(n, blip);
                return Step::SkipChildren;
            }
            // vert270 text runs bottom to top. Vertical right-to-left writing turned half a circle
            // gives that reading direction.
            const bool upward = !std::strcmp(n.child("wps:bodyPr").attribute("vert").value(), "vert270");
            html += upward ? QStringLiteral("<div style=\"display:inline-block;border:1px dotted "
                                            "#999;writing-mode:vertical-rl;transform:rotate(180deg)\">")
                           : QStringLiteral("<div style=\"display:inline-block;border:1px dotted #999\">");
            frame.close = QStringLiteral("</div>");
            return Step::Continue;
        }
        // Holders and groups are read through; their properties and other kinds of graphics are not.
        static const char* const through[] = {"wp:inline",     "wp:anchor", "a:graphic",
                                              "a:graphicData", "wps:txbx",  "wpg:wgp",
                                              "wpg:grpSp",     "wpc:wpc",   "wpc:wpcContent"};
        for (const char* t : through) {
            if (!std::strcmp(name, t))
                return Step::Continue;
        }
        return Step::SkipChildren;
    }

    // v:imagedata becomes an image. A VML text box becomes an inline-block div around its content,
    // and other VML shapes and groups are read through.
    Step vmlElement(pugi::xml_node n, Frame& frame)
    {
        if (is(n, "v:imagedata")) {
            vmlPicture(n);
            return Step::SkipChildren;
        }
        if (is(n, "v:textbox")) {
            html += QStringLiteral("<div style=\"display:inline-block;border:1px dotted #999\">");
            frame.close = QStringLiteral("</div>");
        }
        return Step::Continue; // shapes and groups
    }

    // Pushes a frame for every element, including ones it then skips. This keeps the frames stack
    // balanced only because leave pops one for every element enter saw. Dispatch is by the exact
    // prefix before the colon.
    Step enter(pugi::xml_node n)
    {
        frames.append(Frame());
        Frame& frame = frames.last();
        const char* name = n.name();
        if (hasPrefix(name, "w"))
            return wordElement(n, name + 2, frame);
        if (hasPrefix(name, "m"))
            return mathElement(n, name + 2, frame);
        if (hasPrefix(name, "v"))
            return vmlElement(n, frame);
        if (is(n, "mc:AlternateContent"))
            return Step::Continue;
        // The choices and the fallback describe the same object, so only the first mc:Choice is
        // shown. The fallback is used only when there is no choice at all.
        if (is(n, "mc:Choice")) // the choices and the fallback are copies of one object: show one
            return n == n.parent().child("mc:Choice") ? Step::Continue : Step::SkipChildren;
        if (is(n, "mc:Fallback"))
            return n.parent().child("mc:Choice") ? Step::SkipChildren : Step::Continue;
        if (hasPrefix(name, "wp") || hasPrefix(name, "a") || hasPrefix(name, "pic") ||
            hasPrefix(name, "wps") || hasPrefix(name, "wpg") || hasPrefix(name, "wpc"))
            return drawingElement(n, frame);
        // Elements of any other namespace, with their subtrees, produce no output.
        return Step::SkipChildren; // o:OLEObject, w10:wrap, other vocabularies
    }

    void leave(pugi::xml_node)
    {
        // The frame is taken off the stack before its close is written. A paragraph frame also
        // drops its field stack here.
        const Frame frame = frames.takeLast();
        if (frame.paragraph) {
            if (html.size() == frame.emptyAt)
                html += QStringLiteral("&nbsp;");
            fields.removeLast();
        }
        html += frame.close;
    }

    void body(pugi::xml_node body)
    {
        // Metafiles are converted once, before the walk, so picture() only has to look up the
        // results. Conversion is requested only in Convert mode.
        converted = MetafilePictures::forDocument(doc, metafiles == HtmlWriter::Metafiles::Convert);
        XmlWalk::tree(
            body, [this](pugi::xml_node n) { return enter(n); }, [this](pugi::xml_node n) { leave(n); });
    }
};

} // namespace

HtmlWriter::Result HtmlWriter::write(DocxPackage& document, ImageMode mode, const QString& idDomain,
                                     Metafiles metafiles)
{
    // An empty idDomain falls back to "korvo" as the right-hand side of every content id.
    Writer w(document, mode, metafiles, idDomain.isEmpty() ? QStringLiteral("korvo") : idDomain);
    // Numbering and styles roots stay null when the package returns no such document, which turns
    // list labels off.
    if (pugi::xml_document* n = document.numbering(false))
        w.numberingRoot = n->document_element();
    if (pugi::xml_document* s = document.styles(false))
        w.stylesRoot = s->document_element();
    w.html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                            "<style>body{font-family:'Times New Roman','SimSun',serif;font-size:10.5pt}"
                            "table{margin:4pt 0}td{vertical-align:top}</style></head><body>\n");
    w.body(document.body());
    w.html += QStringLiteral("</body></html>\n");
    // In DataUri mode image() never collects anything, so the image list comes back empty.
    return {w.html, w.images};
}

// Images are embedded as data: URIs, so the HTML stands alone and only the string is returned.
QString HtmlWriter::toHtml(DocxPackage& document, Metafiles metafiles)
{
    return write(document, ImageMode::DataUri, QString(), metafiles).html;
}

} // namespace korvo::word
