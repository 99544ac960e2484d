#include "word/HtmlWriter.h"

#include "word/DocxPackage.h"
#include "word/OoxmlNames.h"

#include <QHash>
#include <QMap>
#include <QUrl>

#include <cstring>

namespace korvo::word {

namespace {

bool is(pugi::xml_node n, const char* name)
{
    return std::strcmp(n.name(), name) == 0;
}

QString str(const char* s)
{
    return QString::fromUtf8(s);
}

bool onOff(pugi::xml_node n)
{
    if (!n)
        return false;
    const char* v = n.attribute("w:val").value();
    return !(!std::strcmp(v, "0") || !std::strcmp(v, "false") || !std::strcmp(v, "off"));
}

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

QString formatNumber(int n, const QString& fmt)
{
    if (fmt == QLatin1String("lowerLetter") || fmt == QLatin1String("upperLetter")) {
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
    if (fmt == QLatin1String("decimalEnclosedCircle") || fmt == QLatin1String("decimalEnclosedCircleChinese"))
        return n >= 1 && n <= 20 ? QString(QChar(char16_t(0x2460 + n - 1))) : QString::number(n);
    if (fmt == QLatin1String("none"))
        return {};
    return QString::number(n);
}

struct Writer
{
    DocxPackage& doc;
    HtmlWriter::ImageMode mode;
    QString domain;
    QString mainPart;
    QString html;
    QList<HtmlImage> images;
    QHash<QString, int> imageByPart;
    QHash<QString, QList<int>> counters; // numId -> counters per level
    pugi::xml_node numberingRoot;
    pugi::xml_node stylesRoot;

    void text(const QString& t) { html += t.toHtmlEscaped(); }

    QString imageSource(const QString& relId)
    {
        const QString part = doc.targetPart(mainPart, relId);
        if (part.isEmpty())
            return {};
        const QString type = doc.contentType(part);
        if (mode == HtmlWriter::ImageMode::DataUri)
            return QStringLiteral("data:%1;base64,%2")
                .arg(type, QString::fromLatin1(doc.partData(part).toBase64()));
        int index = imageByPart.value(part, -1);
        if (index < 0) {
            const QString ext = part.mid(part.lastIndexOf(QLatin1Char('.')) + 1).toLower();
            HtmlImage img;
            img.fileName =
                QStringLiteral("image%1.%2").arg(images.size() + 1, 3, 10, QLatin1Char('0')).arg(ext);
            img.contentId = img.fileName + QLatin1Char('@') + domain;
            img.contentType = type;
            img.data = doc.partData(part);
            index = int(images.size());
            images.append(img);
            imageByPart.insert(part, index);
        }
        return QStringLiteral("cid:") + images.at(index).contentId;
    }

    void image(const QString& relId, double widthPt, double heightPt, const QString& alt)
    {
        const QString src = imageSource(relId);
        if (src.isEmpty())
            return;
        html += QStringLiteral("<img src=\"%1\"").arg(src.toHtmlEscaped());
        if (widthPt > 0 && heightPt > 0)
            html += QStringLiteral(" style=\"width:%1pt;height:%2pt\"")
                        .arg(widthPt, 0, 'f', 1)
                        .arg(heightPt, 0, 'f', 1);
        html += QStringLiteral(" alt=\"%1\">").arg(alt.toHtmlEscaped());
    }

    QString runStyle(pugi::xml_node rPr, QString* tagOpen, QString* tagClose)
    {
        QStringList css;
        if (!rPr)
            return {};
        pugi::xml_node fonts = rPr.child("w:rFonts");
        QStringList families;
        for (const char* slot : {"w:eastAsia", "w:ascii"}) {
            const QString f = str(fonts.attribute(slot).value());
            if (!f.isEmpty() && !families.contains(f))
                families.append(f);
        }
        if (!families.isEmpty())
            css << QStringLiteral("font-family:'%1'").arg(families.join(QStringLiteral("','")));
        if (pugi::xml_node sz = rPr.child("w:sz"))
            css << QStringLiteral("font-size:%1pt").arg(sz.attribute("w:val").as_double() / 2.0);
        if (onOff(rPr.child("w:b")))
            css << QStringLiteral("font-weight:bold");
        if (onOff(rPr.child("w:i")))
            css << QStringLiteral("font-style:italic");
        const char* u = rPr.child("w:u").attribute("w:val").value();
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

    void math(pugi::xml_node n)
    {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (is(c, "m:t")) {
                text(str(c.child_value()));
            } else if (is(c, "m:sSup")) {
                math(c.child("m:e"));
                html += QStringLiteral("<sup>");
                math(c.child("m:sup"));
                html += QStringLiteral("</sup>");
            } else if (is(c, "m:sSub")) {
                math(c.child("m:e"));
                html += QStringLiteral("<sub>");
                math(c.child("m:sub"));
                html += QStringLiteral("</sub>");
            } else if (is(c, "m:sSubSup")) {
                math(c.child("m:e"));
                html += QStringLiteral("<sub>");
                math(c.child("m:sub"));
                html += QStringLiteral("</sub><sup>");
                math(c.child("m:sup"));
                html += QStringLiteral("</sup>");
            } else if (is(c, "m:f")) {
                html += QLatin1Char('(');
                math(c.child("m:num"));
                html += QStringLiteral(")/(");
                math(c.child("m:den"));
                html += QLatin1Char(')');
            } else if (is(c, "m:rad")) {
                html += QStringLiteral("√(");
                math(c.child("m:e"));
                html += QLatin1Char(')');
            } else if (!is(c, "m:rPr") && !is(c, "w:rPr") && !is(c, "m:ctrlPr")) {
                math(c);
            }
        }
    }

    void textBox(pugi::xml_node wsp)
    {
        const bool upward = !std::strcmp(wsp.child("wps:bodyPr").attribute("vert").value(), "vert270");
        html += upward ? QStringLiteral("<div style=\"display:inline-block;border:1px dotted "
                                        "#999;writing-mode:vertical-rl;transform:rotate(180deg)\">")
                       : QStringLiteral("<div style=\"display:inline-block;border:1px dotted #999\">");
        blocks(wsp.child("wps:txbx").child("w:txbxContent"));
        html += QStringLiteral("</div>");
    }

    void drawing(pugi::xml_node d)
    {
        for (pugi::xml_node holder : d.children()) { // wp:inline or wp:anchor
            pugi::xml_node extent = holder.child("wp:extent");
            const double w = extent.attribute("cx").as_double() / 12700.0;
            const double h = extent.attribute("cy").as_double() / 12700.0;
            pugi::xml_node data = holder.child("a:graphic").child("a:graphicData");
            if (pugi::xml_node blip = data.select_node(".//a:blip").node()) {
                image(str(blip.attribute("r:embed").value()), w, h,
                      str(holder.child("wp:docPr").attribute("descr").value()));
            } else if (pugi::xml_node wsp = data.child("wps:wsp")) {
                textBox(wsp);
            }
        }
    }

    double cssLength(const QString& style, const QString& key)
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

    void vml(pugi::xml_node n)
    {
        for (pugi::xml_node shape : n.children()) {
            if (pugi::xml_node img = shape.child("v:imagedata")) {
                const QString style = str(shape.attribute("style").value());
                image(str(img.attribute("r:id").value()), cssLength(style, QStringLiteral("width")),
                      cssLength(style, QStringLiteral("height")), str(img.attribute("o:title").value()));
            } else if (pugi::xml_node tb = shape.child("v:textbox")) {
                html += QStringLiteral("<div style=\"display:inline-block;border:1px dotted #999\">");
                blocks(tb.child("w:txbxContent"));
                html += QStringLiteral("</div>");
            }
        }
    }

    void runContent(pugi::xml_node r)
    {
        QString open, close;
        const QString css = runStyle(r.child("w:rPr"), &open, &close);
        html += css.isEmpty() ? QStringLiteral("<span>") : QStringLiteral("<span style=\"%1\">").arg(css);
        html += open;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (is(c, "w:t"))
                text(str(c.child_value()));
            else if (is(c, "w:tab"))
                html += QStringLiteral("&emsp;");
            else if (is(c, "w:br") || is(c, "w:cr"))
                html += QStringLiteral("<br>");
            else if (is(c, "w:drawing"))
                drawing(c);
            else if (is(c, "w:pict") || is(c, "w:object"))
                vml(c);
            else if (is(c, "mc:AlternateContent")) {
                pugi::xml_node choice = c.child("mc:Choice");
                for (pugi::xml_node x : (choice ? choice : c.child("mc:Fallback")).children()) {
                    if (is(x, "w:drawing"))
                        drawing(x);
                    else if (is(x, "w:pict"))
                        vml(x);
                }
            } else if (is(c, "w:sym")) {
                bool ok = false;
                const uint code = str(c.attribute("w:char").value()).toUInt(&ok, 16);
                if (ok)
                    text(QString(QChar(char16_t(code))));
            }
        }
        html += close + QStringLiteral("</span>");
    }

    void inlines(pugi::xml_node container, QList<bool>& fields)
    {
        for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
            if (is(c, "w:r")) {
                pugi::xml_node fc = c.child("w:fldChar");
                if (fc) {
                    const char* t = fc.attribute("w:fldCharType").value();
                    if (!std::strcmp(t, "begin"))
                        fields.append(true);
                    else if (!std::strcmp(t, "separate") && !fields.isEmpty())
                        fields.last() = false;
                    else if (!std::strcmp(t, "end") && !fields.isEmpty())
                        fields.removeLast();
                    continue;
                }
                if (fields.contains(true))
                    continue;
                runContent(c);
            } else if (is(c, "w:hyperlink")) {
                const Relationship rel = doc.relationship(mainPart, str(c.attribute("r:id").value()));
                const QUrl url(rel.target);
                const bool safe = rel.external && (url.scheme() == QLatin1String("http") ||
                                                   url.scheme() == QLatin1String("https") ||
                                                   url.scheme() == QLatin1String("mailto"));
                if (safe)
                    html += QStringLiteral("<a href=\"%1\">").arg(rel.target.toHtmlEscaped());
                inlines(c, fields);
                if (safe)
                    html += QStringLiteral("</a>");
            } else if (is(c, "m:oMath") || is(c, "m:oMathPara")) {
                html += QStringLiteral("<span style=\"font-family:'Cambria Math',serif;font-style:italic\">");
                math(c);
                html += QStringLiteral("</span>");
            } else if (is(c, "w:ins") || is(c, "w:smartTag") || is(c, "w:fldSimple") ||
                       is(c, "w:customXml") || is(c, "w:sdt") || is(c, "w:sdtContent")) {
                inlines(c, fields);
            }
        }
    }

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

    QString listLabel(pugi::xml_node pPr)
    {
        pugi::xml_node numPr = numberingProperties(pPr);
        if (!numPr || !numberingRoot)
            return {};
        const QString numId = str(numPr.child("w:numId").attribute("w:val").value());
        const int ilvl = qBound(0, numPr.child("w:ilvl").attribute("w:val").as_int(), 8);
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
        counts[ilvl] = counts[ilvl] == 0 ? start : counts[ilvl] + 1;
        for (int i = ilvl + 1; i < 9; ++i)
            counts[i] = 0;
        const QString fmt = str(lvl.child("w:numFmt").attribute("w:val").value());
        QString label = str(lvl.child("w:lvlText").attribute("w:val").value());
        if (fmt == QLatin1String("bullet"))
            return QStringLiteral("• ");
        for (int i = 0; i <= ilvl; ++i) {
            pugi::xml_node li = level(i);
            const int value = counts[i] == 0 ? li.child("w:start").attribute("w:val").as_int(1) : counts[i];
            label.replace(QStringLiteral("%%1").arg(i + 1),
                          formatNumber(value, str(li.child("w:numFmt").attribute("w:val").value())));
        }
        return label + QLatin1Char(' ');
    }

    void paragraph(pugi::xml_node p)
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
        if (pugi::xml_node sp = pPr.child("w:spacing")) {
            if (sp.attribute("w:before"))
                css << QStringLiteral("margin-top:%1pt").arg(sp.attribute("w:before").as_double() / 20.0);
            if (sp.attribute("w:after"))
                css << QStringLiteral("margin-bottom:%1pt").arg(sp.attribute("w:after").as_double() / 20.0);
            if (!std::strcmp(sp.attribute("w:lineRule").value(), "auto") && sp.attribute("w:line"))
                css << QStringLiteral("line-height:%1").arg(sp.attribute("w:line").as_double() / 240.0);
        }
        html += QStringLiteral("<p style=\"%1\">").arg(css.join(QLatin1Char(';')));
        const QString label = listLabel(pPr);
        if (!label.isEmpty())
            text(label);
        const int before = int(html.size());
        QList<bool> fields;
        inlines(p, fields);
        if (html.size() == before && label.isEmpty())
            html += QStringLiteral("&nbsp;");
        html += QStringLiteral("</p>\n");
    }

    void table(pugi::xml_node tbl)
    {
        html += QStringLiteral("<table style=\"border-collapse:collapse\" border=\"1\" cellpadding=\"4\">\n");
        // Grid positions of every cell, to turn vertical merges into row spans.
        QList<pugi::xml_node> rows;
        for (pugi::xml_node tr : tbl.children("w:tr"))
            rows.append(tr);
        QList<QMap<int, pugi::xml_node>> grid;
        for (pugi::xml_node tr : rows) {
            QMap<int, pugi::xml_node> cells;
            int col = tr.child("w:trPr").child("w:gridBefore").attribute("w:val").as_int();
            for (pugi::xml_node tc : tr.children("w:tc")) {
                cells.insert(col, tc);
                col += qMax(1, tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1));
            }
            grid.append(cells);
        }
        for (int r = 0; r < grid.size(); ++r) {
            html += QStringLiteral("<tr>");
            for (auto it = grid[r].cbegin(); it != grid[r].cend(); ++it) {
                pugi::xml_node tcPr = it.value().child("w:tcPr");
                pugi::xml_node vMerge = tcPr.child("w:vMerge");
                if (vMerge && std::strcmp(vMerge.attribute("w:val").value(), "restart") != 0)
                    continue; // continuation of the cell above
                int rowSpan = 1;
                if (vMerge) {
                    for (int below = r + 1; below < grid.size(); ++below) {
                        pugi::xml_node next = grid[below].value(it.key());
                        pugi::xml_node m = next.child("w:tcPr").child("w:vMerge");
                        if (!next || !m || !std::strcmp(m.attribute("w:val").value(), "restart"))
                            break;
                        ++rowSpan;
                    }
                }
                const int span = qMax(1, tcPr.child("w:gridSpan").attribute("w:val").as_int(1));
                html += QStringLiteral("<td");
                if (span > 1)
                    html += QStringLiteral(" colspan=\"%1\"").arg(span);
                if (rowSpan > 1)
                    html += QStringLiteral(" rowspan=\"%1\"").arg(rowSpan);
                if (pugi::xml_node w = tcPr.child("w:tcW");
                    w && !std::strcmp(w.attribute("w:type").value(), "dxa"))
                    html +=
                        QStringLiteral(" style=\"width:%1pt\"").arg(w.attribute("w:w").as_double() / 20.0);
                html += QLatin1Char('>');
                blocks(it.value());
                html += QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }

    void blocks(pugi::xml_node container)
    {
        for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
            if (is(c, "w:p"))
                paragraph(c);
            else if (is(c, "w:tbl"))
                table(c);
            else if (is(c, "w:sdt"))
                blocks(c.child("w:sdtContent"));
            else if (is(c, "w:customXml"))
                blocks(c);
        }
    }
};

} // namespace

HtmlWriter::Result HtmlWriter::write(DocxPackage& document, ImageMode mode, const QString& idDomain)
{
    Writer w{document,
             mode,
             idDomain.isEmpty() ? QStringLiteral("korvo") : idDomain,
             document.mainPartName(),
             {},
             {},
             {},
             {},
             {},
             {}};
    if (pugi::xml_document* n = document.numbering(false))
        w.numberingRoot = n->document_element();
    if (pugi::xml_document* s = document.styles(false))
        w.stylesRoot = s->document_element();
    w.html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                            "<style>body{font-family:'Times New Roman','SimSun',serif;font-size:10.5pt}"
                            "table{margin:4pt 0}td{vertical-align:top}</style></head><body>\n");
    w.blocks(document.body());
    w.html += QStringLiteral("</body></html>\n");
    return {w.html, w.images};
}

QString HtmlWriter::toHtml(DocxPackage& document)
{
    return write(document, ImageMode::DataUri).html;
}

} // namespace korvo::word
