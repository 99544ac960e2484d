/*
 * Writes formatting and text into WordprocessingML elements. Run and paragraph formatting touch
 * only the properties whose optional fields are set, leaving the rest of an existing w:rPr or
 * w:pPr alone, and ElementOrder places the children. appendText and appendField build new runs
 * through applyRunFormat and drop the w:rPr again when it stays empty. ensureNamespaces copies the
 * template root's prefix declarations onto a part root that lacks them.
 */
#include "word/WmlFormat.h"

#include "word/DocxTemplate.h"
#include "word/ElementOrder.h"
#include "word/Length.h"

#include <QByteArray>
#include <QRegularExpression>

namespace korvo::word {

namespace {

// Overwrites an existing attribute in place, or else appends it, so one call never leaves the
// attribute twice.
void setVal(pugi::xml_node n, const char* attr, const QString& v)
{
    pugi::xml_attribute a = n.attribute(attr);
    if (!a)
        a = n.append_attribute(attr);
    a.set_value(v.toUtf8().constData());
}

// An on value adds no w:val, which reads as true; off writes w:val="0". When csName is given, the
// complex-script twin such as w:bCs gets the same value.
void setOnOff(pugi::xml_node rPr, const char* name, const char* csName, bool on)
{
    pugi::xml_node n = ElementOrder::replaceChild(rPr, name);
    if (!on)
        n.append_attribute("w:val") = "0";
    if (csName) {
        pugi::xml_node c = ElementOrder::replaceChild(rPr, csName);
        if (!on)
            c.append_attribute("w:val") = "0";
    }
}

} // namespace

// Justify maps to the value "both"; a value outside the enumeration falls back to "left".
const char* WmlFormat::alignmentValue(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left:
        return "left";
    case Alignment::Center:
        return "center";
    case Alignment::Right:
        return "right";
    case Alignment::Justify:
        return "both";
    }
    return "left";
}

void WmlFormat::applyRunFormat(pugi::xml_node rPr, const RunFormat& f)
{
    // One font name goes into all four script slots, so Latin, East Asian and complex-script text
    // all use it.
    if (!f.fontName.isEmpty()) {
        pugi::xml_node fonts = ElementOrder::replaceChild(rPr, "w:rFonts");
        for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
            setVal(fonts, slot, f.fontName);
        fonts.append_attribute("w:hint") = "eastAsia";
    }
    if (f.bold)
        setOnOff(rPr, "w:b", "w:bCs", *f.bold);
    if (f.italic)
        setOnOff(rPr, "w:i", "w:iCs", *f.italic);
    if (!f.color.isEmpty())
        setVal(ElementOrder::replaceChild(rPr, "w:color"), "w:val", f.color);
    // The converted size goes to both w:sz and w:szCs, so complex-script text gets the same size.
    if (f.pointSize) {
        const QString hp = QString::number(Length::halfPoints(*f.pointSize));
        setVal(ElementOrder::replaceChild(rPr, "w:sz"), "w:val", hp);
        setVal(ElementOrder::replaceChild(rPr, "w:szCs"), "w:val", hp);
    }
    if (f.underline)
        setVal(ElementOrder::replaceChild(rPr, "w:u"), "w:val",
               *f.underline ? QStringLiteral("single") : QStringLiteral("none"));
}

void WmlFormat::applyParagraphFormat(pugi::xml_node paragraph, const ParagraphFormat& f)
{
    pugi::xml_node pPr = ElementOrder::properties(paragraph, "w:pPr");
    // w:spacing is only fetched or created when a spacing field is set, so an unset format adds no
    // empty element.
    if (f.spaceBefore || f.spaceAfter || f.lineSpacing) {
        pugi::xml_node sp = ElementOrder::child(pPr, "w:spacing");
        if (f.spaceBefore) {
            setVal(sp, "w:before", QString::number(Length::twipsFromPoints(*f.spaceBefore)));
            // The line-based and auto-spacing alternatives are removed so they cannot compete with
            // the explicit value just written.
            sp.remove_attribute("w:beforeLines");
            sp.remove_attribute("w:beforeAutospacing");
        }
        if (f.spaceAfter) {
            setVal(sp, "w:after", QString::number(Length::twipsFromPoints(*f.spaceAfter)));
            sp.remove_attribute("w:afterLines");
            sp.remove_attribute("w:afterAutospacing");
        }
        if (f.lineSpacing) {
            const LineSpacing& ls = *f.lineSpacing;
            // Multiple spacing is stored in 240ths of a line: 1.5 lines becomes qRound(1.5 * 240)
            // = 360 with lineRule auto. The other two rules store a fixed length instead.
            if (ls.rule == LineSpacing::Rule::Multiple) {
                setVal(sp, "w:line", QString::number(qRound(ls.value * 240)));
                setVal(sp, "w:lineRule", QStringLiteral("auto"));
            } else {
                setVal(sp, "w:line", QString::number(Length::twipsFromPoints(ls.value)));
                setVal(sp, "w:lineRule",
                       ls.rule == LineSpacing::Rule::Exactly ? QStringLiteral("exact")
                                                             : QStringLiteral("atLeast"));
            }
        }
    }
    if (f.firstLineIndent) {
        pugi::xml_node ind = ElementOrder::child(pPr, "w:ind");
        setVal(ind, "w:firstLine", QString::number(Length::twipsFromPoints(*f.firstLineIndent)));
        // Character-unit and hanging indents are removed so the explicit first-line value is the
        // one that applies.
        ind.remove_attribute("w:firstLineChars");
        ind.remove_attribute("w:hanging");
    }
    if (f.alignment)
        setVal(ElementOrder::replaceChild(pPr, "w:jc"), "w:val",
               QString::fromLatin1(alignmentValue(*f.alignment)));
}

pugi::xml_node WmlFormat::appendText(pugi::xml_node paragraph, const QString& text, const RunFormat& format)
{
    pugi::xml_node r = paragraph.append_child("w:r");
    applyRunFormat(r.append_child("w:rPr"), format);
    // An empty format leaves w:rPr childless, and such an element is dropped rather than kept.
    if (!r.child("w:rPr").first_child())
        r.remove_child("w:rPr");
    // Text is gathered into chunks between tabs and line breaks, each becoming one w:t with
    // xml:space="preserve" so edge spaces survive. Example: "a\tb" gives w:t "a", w:tab, w:t "b".
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        pugi::xml_node t = r.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(chunk.toUtf8().constData());
        chunk.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            flush();
            r.append_child("w:tab");
        } else if (c == QLatin1Char('\v')) {
            flush();
            r.append_child("w:br");
        } else if (c.unicode() >= 0x20 || c == QLatin1Char('\n')) {
            chunk += c;
        }
    }
    flush();
    return r;
}

void WmlFormat::appendField(pugi::xml_node paragraph, const QString& instruction, const QString& cachedResult,
                            const RunFormat& format)
{
    auto run = [&] {
        pugi::xml_node r = paragraph.append_child("w:r");
        applyRunFormat(r.append_child("w:rPr"), format);
        if (!r.child("w:rPr").first_child())
            r.remove_child("w:rPr");
        return r;
    };
    // The field is five runs in this fixed order: begin, instruction padded with one space on each
    // side, separate, cached result, end.
    run().append_child("w:fldChar").append_attribute("w:fldCharType") = "begin";
    pugi::xml_node instr = run().append_child("w:instrText");
    instr.append_attribute("xml:space") = "preserve";
    instr.text().set((QLatin1Char(' ') + instruction + QLatin1Char(' ')).toUtf8().constData());
    run().append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
    pugi::xml_node t = run().append_child("w:t");
    t.text().set(cachedResult.toUtf8().constData());
    run().append_child("w:fldChar").append_attribute("w:fldCharType") = "end";
}

QString WmlFormat::escape(const QString& text)
{
    // Qt's escaping replaces <, >, & and the double quote with entities.
    return text.toHtmlEscaped();
}

void WmlFormat::ensureNamespaces(pugi::xml_node root)
{
    // Static, so the pattern is compiled and the template's declarations are read once; each
    // xmlns:prefix="uri" pair in that text is one match.
    static const QRegularExpression decl(QStringLiteral(R"re(xmlns:(\w+)="([^"]+)")re"));
    static const QString all = QString::fromUtf8(DocxTemplate::rootNamespaces());
    auto it = decl.globalMatch(all);
    while (it.hasNext()) {
        const auto m = it.next();
        const QByteArray name = ("xmlns:" + m.captured(1)).toUtf8();
        // A prefix already declared on the root keeps its value, even when it differs.
        if (!root.attribute(name.constData()))
            root.append_attribute(name.constData()) = m.captured(2).toUtf8().constData();
    }
}

} // namespace korvo::word
