/*
 * Resolves WordprocessingML formatting in layers: document defaults from w:docDefaults, then the
 * style chain along basedOn with the ancestor first, then the character style, then direct
 * properties. Each layer overwrites only the fields it names. The constructor indexes styles by
 * id, records the default paragraph and character styles, reads the major and minor theme fonts
 * and resolves the defaults. paragraph() and run() start from copies of those defaults.
 * numbering() finds a list level through w:num, w:abstractNum and w:lvlOverride. charFormat and
 * blockFormat turn the results into Qt formats at 15 twips per pixel.
 */
#include "word/gui/StyleResolver.h"

#include "word/DocxPackage.h"
#include "word/OoxmlNames.h"
#include "word/XmlIo.h"

#include <QColor>

#include <cstring>

namespace korvo::word {

namespace {

// Stops basedOn cycles, such as a style based on itself, and overlong chains. Depths 0 through 16
// are applied, so at most 17 styles count per chain.
constexpr int maxStyleDepth = 16;

// Word's named highlight colours.
QString highlightColor(const QString& name)
{
    static const QHash<QString, QString> colors = {
        {QStringLiteral("yellow"), QStringLiteral("FFFF00")},
        {QStringLiteral("green"), QStringLiteral("00FF00")},
        {QStringLiteral("cyan"), QStringLiteral("00FFFF")},
        {QStringLiteral("magenta"), QStringLiteral("FF00FF")},
        {QStringLiteral("blue"), QStringLiteral("0000FF")},
        {QStringLiteral("red"), QStringLiteral("FF0000")},
        {QStringLiteral("darkBlue"), QStringLiteral("000080")},
        {QStringLiteral("darkCyan"), QStringLiteral("008080")},
        {QStringLiteral("darkGreen"), QStringLiteral("008000")},
        {QStringLiteral("darkMagenta"), QStringLiteral("800080")},
        {QStringLiteral("darkRed"), QStringLiteral("800000")},
        {QStringLiteral("darkYellow"), QStringLiteral("808000")},
        {QStringLiteral("darkGray"), QStringLiteral("808080")},
        {QStringLiteral("lightGray"), QStringLiteral("C0C0C0")},
        {QStringLiteral("black"), QStringLiteral("000000")},
        {QStringLiteral("white"), QStringLiteral("FFFFFF")},
    };
    // An unknown name yields an empty string.
    return colors.value(name);
}

// Accepts exactly six hexadecimal digits in either case, so values such as "auto" are rejected.
bool isHexColor(const QString& s)
{
    if (s.size() != 6)
        return false;
    for (QChar c : s) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return true;
}

} // namespace

// No element means false, and an element without w:val means true. A w:val of "0", "false" or
// "off" means false; any other value means true.
bool StyleResolver::onOff(pugi::xml_node element)
{
    if (!element)
        return false;
    pugi::xml_attribute v = element.attribute("w:val");
    if (!v)
        return true;
    const char* s = v.value();
    return !(std::strcmp(s, "0") == 0 || std::strcmp(s, "false") == 0 || std::strcmp(s, "off") == 0);
}

StyleResolver::StyleResolver(DocxPackage& package)
{
    // Without a styles or numbering part the nodes stay null. pugixml then yields empty children
    // and iterations, so only the built-in defaults apply.
    if (pugi::xml_document* styles = package.styles(false))
        m_styles = styles->document_element();
    if (pugi::xml_document* numbering = package.numbering(false))
        m_numbering = numbering->document_element();

    const QString theme = package.mainRelatedPart(ooxml::relTheme);
    if (!theme.isEmpty()) {
        if (pugi::xml_document* t = package.xmlIfExists(theme)) {
            pugi::xml_node scheme = t->document_element().child("a:themeElements").child("a:fontScheme");
            // The latin typeface is stored under both the HAnsi and Ascii keys, so names like
            // "minorHAnsi" or "minorAscii" from w:asciiTheme resolve. The east Asian typeface
            // falls back to the a:font whose script is "Hans".
            for (const char* which : {"major", "minor"}) {
                pugi::xml_node font =
                    scheme.child(which == std::string("major") ? "a:majorFont" : "a:minorFont");
                const QString latin = str(font.child("a:latin").attribute("typeface").value());
                QString ea = str(font.child("a:ea").attribute("typeface").value());
                if (ea.isEmpty())
                    ea = str(font.find_child_by_attribute("a:font", "script", "Hans")
                                 .attribute("typeface")
                                 .value());
                m_themeFonts.insert(str(which) + QStringLiteral("HAnsi"), latin);
                m_themeFonts.insert(str(which) + QStringLiteral("Ascii"), latin);
                m_themeFonts.insert(str(which) + QStringLiteral("EastAsia"), ea);
            }
        }
    }

    // QHash insert replaces, so a duplicate style id keeps the last element. When several styles
    // of one type are marked default, the last one wins.
    for (pugi::xml_node s : m_styles.children("w:style")) {
        const QString id = str(s.attribute("w:styleId").value());
        m_styleById.insert(id, s);
        pugi::xml_attribute isDefault = s.attribute("w:default");
        if (isDefault.as_bool() || std::strcmp(isDefault.value(), "on") == 0) {
            if (std::strcmp(s.attribute("w:type").value(), "paragraph") == 0)
                m_defaultParagraphStyle = id;
            else if (std::strcmp(s.attribute("w:type").value(), "character") == 0)
                m_defaultCharacterStyle = id;
        }
    }
    // This must follow the theme loading above, because rFonts in the defaults may name theme
    // fonts.
    pugi::xml_node defaults = m_styles.child("w:docDefaults");
    applyRunProperties(m_defaultRun, defaults.child("w:rPrDefault").child("w:rPr"));
    applyParagraphProperties(m_defaultParagraph, defaults.child("w:pPrDefault").child("w:pPr"));
}

pugi::xml_node StyleResolver::style(const QString& id) const
{
    return m_styleById.value(id);
}

QString StyleResolver::themeFont(const QString& name) const
{
    return m_themeFonts.value(name);
}

QString StyleResolver::paragraphStyleOf(pugi::xml_node pPr) const
{
    const QString id = str(pPr.child("w:pStyle").attribute("w:val").value());
    return id.isEmpty() ? m_defaultParagraphStyle : id;
}

void StyleResolver::applyRunProperties(RunStyle& s, pugi::xml_node rPr) const
{
    if (!rPr)
        return;
    // Latin font precedence is w:ascii, then w:hAnsi, then w:asciiTheme; east Asian is w:eastAsia,
    // then w:eastAsiaTheme. Only a non-empty result replaces the inherited font, so an unresolved
    // theme name keeps it.
    if (pugi::xml_node f = rPr.child("w:rFonts")) {
        QString latin = str(f.attribute("w:ascii").value());
        if (latin.isEmpty())
            latin = str(f.attribute("w:hAnsi").value());
        if (latin.isEmpty() && f.attribute("w:asciiTheme"))
            latin = themeFont(str(f.attribute("w:asciiTheme").value()));
        QString ea = str(f.attribute("w:eastAsia").value());
        if (ea.isEmpty() && f.attribute("w:eastAsiaTheme"))
            ea = themeFont(str(f.attribute("w:eastAsiaTheme").value()));
        if (!latin.isEmpty())
            s.latinFont = latin;
        if (!ea.isEmpty())
            s.eastAsiaFont = ea;
    }
    if (pugi::xml_node n = rPr.child("w:b"))
        s.bold = onOff(n);
    if (pugi::xml_node n = rPr.child("w:i"))
        s.italic = onOff(n);
    if (pugi::xml_node n = rPr.child("w:strike"))
        s.strike = onOff(n);
    // w:sz is in half-points, so 24 gives 12pt. A missing or zero value leaves the inherited size.
    if (pugi::xml_node n = rPr.child("w:sz"); n && n.attribute("w:val").as_double() > 0)
        s.pointSize = n.attribute("w:val").as_double() / 2.0;
    // w:u without w:val means single. The value "none" is kept and later means no underline.
    if (pugi::xml_node n = rPr.child("w:u"))
        s.underline = n.attribute("w:val") ? str(n.attribute("w:val").value()) : QStringLiteral("single");
    if (pugi::xml_node n = rPr.child("w:color")) {
        const QString c = str(n.attribute("w:val").value());
        // A non-hex value such as "auto" resets the colour to automatic instead of keeping the
        // inherited one.
        s.color = isHexColor(c) ? c.toUpper() : QString();
    }
    if (pugi::xml_node n = rPr.child("w:vertAlign")) {
        const QString v = str(n.attribute("w:val").value());
        s.vertAlign = (v == QLatin1String("superscript") || v == QLatin1String("subscript")) ? v : QString();
    }
    if (pugi::xml_node n = rPr.child("w:shd")) {
        const QString fill = str(n.attribute("w:fill").value());
        // Shading replaces the background only when its fill is valid hex.
        if (isHexColor(fill))
            s.background = fill.toUpper();
    }
    // Highlight is applied after shading, so it wins when both are present. An unknown name clears
    // the background.
    if (pugi::xml_node n = rPr.child("w:highlight")) {
        const QString c = highlightColor(str(n.attribute("w:val").value()));
        s.background = c;
    }
}

void StyleResolver::applyParagraphProperties(ParagraphStyle& s, pugi::xml_node pPr)
{
    if (!pPr)
        return;
    if (pugi::xml_node jc = pPr.child("w:jc"))
        s.alignment = str(jc.attribute("w:val").value());
    if (pugi::xml_node sp = pPr.child("w:spacing")) {
        if (sp.attribute("w:before"))
            s.spaceBefore = sp.attribute("w:before").as_int();
        if (sp.attribute("w:after"))
            s.spaceAfter = sp.attribute("w:after").as_int();
        // If the value does not parse, 240 is used; with the auto rule, 240 is single spacing.
        if (sp.attribute("w:line"))
            s.line = sp.attribute("w:line").as_int(240);
        if (sp.attribute("w:lineRule"))
            s.lineRule = str(sp.attribute("w:lineRule").value());
    }
    if (pugi::xml_node ind = pPr.child("w:ind")) {
        // w:start is read after w:left, so it wins when both are given.
        for (const char* name : {"w:left", "w:start"}) {
            if (ind.attribute(name))
                s.leftIndent = ind.attribute(name).as_int();
        }
        if (ind.attribute("w:firstLine"))
            s.firstLine = ind.attribute("w:firstLine").as_int();
        // Read after w:firstLine so hanging wins, stored as a negative first-line indent.
        if (ind.attribute("w:hanging"))
            s.firstLine = -ind.attribute("w:hanging").as_int();
    }
    if (pugi::xml_node num = pPr.child("w:numPr")) {
        if (num.child("w:numId"))
            s.numId = str(num.child("w:numId").attribute("w:val").value());
        if (num.child("w:ilvl"))
            s.level = qBound(0, num.child("w:ilvl").attribute("w:val").as_int(), 8);
    }
}

void StyleResolver::applyStyleRun(RunStyle& s, const QString& id, int depth) const
{
    pugi::xml_node st = style(id);
    if (!st || depth > maxStyleDepth)
        return;
    // The ancestor is applied first, so the derived style's own properties override it. A missing
    // id ends the chain.
    applyStyleRun(s, str(st.child("w:basedOn").attribute("w:val").value()), depth + 1);
    applyRunProperties(s, st.child("w:rPr"));
}

void StyleResolver::applyStyleParagraph(ParagraphStyle& s, const QString& id, int depth) const
{
    pugi::xml_node st = style(id);
    if (!st || depth > maxStyleDepth)
        return;
    applyStyleParagraph(s, str(st.child("w:basedOn").attribute("w:val").value()), depth + 1);
    applyParagraphProperties(s, st.child("w:pPr"));
}

ParagraphStyle StyleResolver::paragraph(pugi::xml_node pPr) const
{
    ParagraphStyle s = m_defaultParagraph;
    // Order matters: defaults, then the style chain, then the paragraph's direct w:pPr.
    applyStyleParagraph(s, paragraphStyleOf(pPr), 0);
    applyParagraphProperties(s, pPr);
    return s;
}

RunStyle StyleResolver::run(const QString& paragraphStyle, pugi::xml_node rPr) const
{
    RunStyle s = m_defaultRun;
    // An empty paragraph style falls back to the default paragraph style. The default character
    // style applies only when the run names no w:rStyle.
    applyStyleRun(s, paragraphStyle.isEmpty() ? m_defaultParagraphStyle : paragraphStyle, 0);
    QString charStyle = str(rPr.child("w:rStyle").attribute("w:val").value());
    if (charStyle.isEmpty())
        charStyle = m_defaultCharacterStyle;
    applyStyleRun(s, charStyle, 0);
    applyRunProperties(s, rPr);
    return s;
}

NumberingLevel StyleResolver::numbering(const QString& numId, int level) const
{
    NumberingLevel out;
    // A numId of "0" means not numbered, so the result stays invalid with the struct defaults.
    if (!m_numbering || numId.isEmpty() || numId == QLatin1String("0"))
        return out;
    pugi::xml_node num = m_numbering.find_child_by_attribute("w:num", "w:numId", numId.toUtf8().constData());
    if (!num)
        return out;
    // When no abstract definition matches, abs is null and its level lookup yields null, so only
    // an override level can make the result valid.
    pugi::xml_node abs = m_numbering.find_child_by_attribute(
        "w:abstractNum", "w:abstractNumId", num.child("w:abstractNumId").attribute("w:val").value());
    const QByteArray ilvl = QByteArray::number(level);
    pugi::xml_node lvl = abs.find_child_by_attribute("w:lvl", "w:ilvl", ilvl.constData());
    // Only an override that has its own w:lvl replaces the abstract level. Other overrides are
    // ignored here.
    if (pugi::xml_node over = num.find_child_by_attribute("w:lvlOverride", "w:ilvl", ilvl.constData())) {
        if (over.child("w:lvl"))
            lvl = over.child("w:lvl");
    }
    if (!lvl)
        return out;
    out.valid = true;
    if (lvl.child("w:numFmt"))
        out.format = str(lvl.child("w:numFmt").attribute("w:val").value());
    if (lvl.child("w:lvlText"))
        out.text = str(lvl.child("w:lvlText").attribute("w:val").value());
    out.start = lvl.child("w:start").attribute("w:val").as_int(1);
    return out;
}

// The latin family comes first and a differing east Asian family second, so Qt can fall back for
// CJK text. Size, weight, underline and vertical alignment are always set, even when plain.
QTextCharFormat StyleResolver::charFormat(const RunStyle& s)
{
    QTextCharFormat f;
    QStringList families;
    if (!s.latinFont.isEmpty())
        families << s.latinFont;
    if (!s.eastAsiaFont.isEmpty() && s.eastAsiaFont != s.latinFont)
        families << s.eastAsiaFont;
    if (!families.isEmpty())
        f.setFontFamilies(families);
    f.setFontPointSize(s.pointSize);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontStrikeOut(s.strike);
    f.setFontUnderline(!s.underline.isEmpty() && s.underline != QLatin1String("none"));
    if (!s.color.isEmpty())
        f.setForeground(QColor(QLatin1Char('#') + s.color));
    if (!s.background.isEmpty())
        f.setBackground(QColor(QLatin1Char('#') + s.background));
    if (s.vertAlign == QLatin1String("superscript"))
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertAlign == QLatin1String("subscript"))
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    return f;
}

QTextBlockFormat StyleResolver::blockFormat(const ParagraphStyle& s, bool inList)
{
    QTextBlockFormat f;
    const QString& jc = s.alignment;
    // Any other value, including "left", "start" or empty, gives left alignment.
    if (jc == QLatin1String("center"))
        f.setAlignment(Qt::AlignHCenter);
    else if (jc == QLatin1String("right") || jc == QLatin1String("end"))
        f.setAlignment(Qt::AlignRight);
    else if (jc == QLatin1String("both") || jc == QLatin1String("distribute"))
        f.setAlignment(Qt::AlignJustify);
    else
        f.setAlignment(Qt::AlignLeft);
    // Twips to pixels at 96 dpi: 240 twips gives 16 pixels.
    f.setTopMargin(pixelsFromTwips(s.spaceBefore));
    f.setBottomMargin(pixelsFromTwips(s.spaceAfter));
    // The left margin and first-line indent are set only when inList is false.
    if (!inList) {
        f.setLeftMargin(pixelsFromTwips(s.leftIndent));
        f.setTextIndent(pixelsFromTwips(s.firstLine));
    }
    if (s.lineRule == QLatin1String("exact"))
        f.setLineHeight(pixelsFromTwips(s.line), QTextBlockFormat::FixedHeight);
    else if (s.lineRule == QLatin1String("atLeast"))
        f.setLineHeight(pixelsFromTwips(s.line), QTextBlockFormat::MinimumHeight);
    else
        f.setLineHeight(s.line > 0 ? s.line * 100.0 / 240.0 : 100.0, QTextBlockFormat::ProportionalHeight);
    return f;
}

} // namespace korvo::word
