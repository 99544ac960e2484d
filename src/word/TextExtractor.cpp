#include "word/TextExtractor.h"

#include <QList>

#include <cstring>

namespace korvo::word {

namespace {

struct Walker
{
    TextExtractor::TextBoxes boxes;
    QString out;
    QList<bool> fields; // per open complex field: still in its code part

    bool inFieldCode() const
    {
        for (bool code : fields)
            if (code)
                return true;
        return false;
    }

    void appendText(const char* text)
    {
        if (!inFieldCode())
            out += QString::fromUtf8(text);
    }

    void walkChildren(pugi::xml_node node)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            walk(c);
    }

    void walkTextBox(pugi::xml_node content)
    {
        if (boxes == TextExtractor::TextBoxes::Skip)
            return;
        for (pugi::xml_node c = content.first_child(); c; c = c.next_sibling()) {
            if (std::strcmp(c.name(), "w:p") == 0 || std::strcmp(c.name(), "w:tbl") == 0)
                out += TextExtractor::unitText(c, boxes);
        }
    }

    void walk(pugi::xml_node node)
    {
        if (node.type() != pugi::node_element)
            return;
        const char* n = node.name();
        if (n[0] == 'w' && n[1] == ':') {
            const char* l = n + 2;
            if (!std::strcmp(l, "t")) {
                appendText(node.child_value());
            } else if (!std::strcmp(l, "tab") || !std::strcmp(l, "ptab")) {
                appendText("\t");
            } else if (!std::strcmp(l, "br")) {
                const char* type = node.attribute("w:type").value();
                appendText((!std::strcmp(type, "page") || !std::strcmp(type, "column")) ? "\f" : "\v");
            } else if (!std::strcmp(l, "cr")) {
                appendText("\v");
            } else if (!std::strcmp(l, "noBreakHyphen")) {
                appendText("-");
            } else if (!std::strcmp(l, "sym")) {
                bool ok = false;
                const uint code = QString::fromLatin1(node.attribute("w:char").value()).toUInt(&ok, 16);
                if (ok && !inFieldCode())
                    out += QChar(char16_t(code));
            } else if (!std::strcmp(l, "fldChar")) {
                const char* type = node.attribute("w:fldCharType").value();
                if (!std::strcmp(type, "begin"))
                    fields.append(true);
                else if (!std::strcmp(type, "separate") && !fields.isEmpty())
                    fields.last() = false;
                else if (!std::strcmp(type, "end") && !fields.isEmpty())
                    fields.removeLast();
            } else if (!std::strcmp(l, "txbxContent")) {
                walkTextBox(node);
            } else if (!std::strcmp(l, "pPr") || !std::strcmp(l, "rPr") || !std::strcmp(l, "instrText") ||
                       !std::strcmp(l, "delText") || !std::strcmp(l, "delInstrText") ||
                       !std::strcmp(l, "moveFrom") || !std::strcmp(l, "sectPr") || !std::strcmp(l, "tblPr") ||
                       !std::strcmp(l, "trPr") || !std::strcmp(l, "tcPr") || !std::strcmp(l, "tblGrid") ||
                       !std::strcmp(l, "del")) {
                // formatting, field codes and deleted content carry no visible text
            } else {
                walkChildren(node);
            }
        } else if (!std::strcmp(n, "m:t")) {
            appendText(node.child_value());
        } else if (!std::strcmp(n, "mc:AlternateContent")) {
            // The choice and its fallback are two copies of one object: read the first only.
            if (pugi::xml_node choice = node.child("mc:Choice"))
                walkChildren(choice);
            else if (pugi::xml_node fallback = node.child("mc:Fallback"))
                walkChildren(fallback);
        } else if (!std::strcmp(n, "m:rPr") || !std::strcmp(n, "m:ctrlPr") ||
                   !std::strcmp(n, "m:oMathParaPr")) {
        } else {
            walkChildren(node);
        }
    }
};

} // namespace

QString TextExtractor::paragraphCharacters(pugi::xml_node paragraph, TextBoxes boxes)
{
    Walker w{boxes, {}, {}};
    w.walkChildren(paragraph);
    return w.out;
}

QString TextExtractor::unitText(pugi::xml_node unit, TextBoxes boxes)
{
    const char* n = unit.name();
    if (!std::strcmp(n, "w:p"))
        return paragraphCharacters(unit, boxes) + QLatin1Char('\r');
    if (!std::strcmp(n, "w:tbl")) {
        QString out;
        for (pugi::xml_node tr : unit.children("w:tr")) {
            for (pugi::xml_node tc : tr.children("w:tc")) {
                QString cell;
                for (pugi::xml_node c : tc.children()) {
                    if (!std::strcmp(c.name(), "w:p") || !std::strcmp(c.name(), "w:tbl"))
                        cell += unitText(c, boxes);
                }
                if (cell.endsWith(QLatin1Char('\r')))
                    cell.chop(1);
                out += cell + QStringLiteral("\r\a");
            }
            out += QStringLiteral("\r\a");
        }
        return out;
    }
    // A block wrapper (content control, custom XML): its blocks in order.
    QString out;
    for (pugi::xml_node c = unit.first_child(); c; c = c.next_sibling()) {
        if (!std::strcmp(c.name(), "w:sdtContent") || !std::strcmp(c.name(), "w:customXml")) {
            out += unitText(c, boxes);
        } else if (!std::strcmp(c.name(), "w:p") || !std::strcmp(c.name(), "w:tbl") ||
                   !std::strcmp(c.name(), "w:sdt")) {
            out += unitText(c, boxes);
        }
    }
    return out;
}

} // namespace korvo::word
