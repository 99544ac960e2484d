#include "word/TextExtractor.h"

#include "word/XmlWalk.h"

#include <QList>

#include <cstring>

namespace korvo::word {

namespace {

using Step = XmlWalk::Step;

bool isW(const char* name, const char* local)
{
    return name[0] == 'w' && name[1] == ':' && !std::strcmp(name + 2, local);
}

// Formatting, field codes and deleted or moved-away content: no visible text below.
bool carriesNoText(const char* local)
{
    static const char* const names[] = {"pPr",      "rPr",    "instrText", "delText",  "delInstrText",
                                        "moveFrom", "sectPr", "tblPr",     "trPr",     "tcPr",
                                        "tblGrid",  "del",    "sdtPr",     "sdtEndPr", "customXmlPr"};
    for (const char* n : names) {
        if (!std::strcmp(local, n))
            return true;
    }
    return false;
}

// Walks a unit once, in document order and without recursion. Paragraphs end in "\r" wherever they
// are (a cell, a content control around rows or cells, a text box); cells end in "\r\a" in place of
// their last paragraph mark, rows in "\r\a".
class Walker
{
public:
    explicit Walker(TextExtractor::TextBoxes boxes) : m_boxes(boxes) {}

    QString run(pugi::xml_node unit)
    {
        XmlWalk::tree(
            unit, [this](pugi::xml_node n) { return enter(n); }, [this](pugi::xml_node n) { leave(n); });
        return m_out;
    }

private:
    // Open complex fields of the current paragraph: true while in the field's code part.
    using Fields = QList<bool>;

    bool inFieldCode() const { return !m_fields.isEmpty() && m_fields.last().contains(true); }

    void append(const QString& text)
    {
        if (!inFieldCode())
            m_out += text;
    }

    void append(const char* text) { append(QString::fromUtf8(text)); }

    Step enter(pugi::xml_node node)
    {
        const char* n = node.name();
        if (n[0] == 'w' && n[1] == ':') {
            const char* l = n + 2;
            if (!std::strcmp(l, "t")) {
                append(node.child_value());
            } else if (!std::strcmp(l, "tab") || !std::strcmp(l, "ptab")) {
                append("\t");
            } else if (!std::strcmp(l, "br")) {
                const char* type = node.attribute("w:type").value();
                append((!std::strcmp(type, "page") || !std::strcmp(type, "column")) ? "\f" : "\v");
            } else if (!std::strcmp(l, "cr")) {
                append("\v");
            } else if (!std::strcmp(l, "noBreakHyphen")) {
                append("-");
            } else if (!std::strcmp(l, "sym")) {
                bool ok = false;
                const uint code = QString::fromLatin1(node.attribute("w:char").value()).toUInt(&ok, 16);
                if (ok)
                    append(QString(QChar(char16_t(code))));
            } else if (!std::strcmp(l, "fldChar")) {
                fieldChar(node.attribute("w:fldCharType").value());
            } else if (!std::strcmp(l, "p")) {
                m_fields.append(Fields()); // fields are read per paragraph
            } else if (!std::strcmp(l, "txbxContent")) {
                if (m_boxes == TextExtractor::TextBoxes::Skip)
                    return Step::SkipChildren;
                m_fields.append(Fields());
            } else if (!std::strcmp(l, "tc")) {
                m_cells.append(int(m_out.size()));
            } else if (carriesNoText(l)) {
                return Step::SkipChildren;
            }
            return Step::Continue;
        }
        if (!std::strcmp(n, "m:t")) {
            append(node.child_value());
        } else if (!std::strcmp(n, "mc:Choice")) {
            // The choices and the fallback are copies of one object: read the first choice only.
            if (node != node.parent().child("mc:Choice"))
                return Step::SkipChildren;
        } else if (!std::strcmp(n, "mc:Fallback")) {
            if (node.parent().child("mc:Choice"))
                return Step::SkipChildren;
        } else if (!std::strcmp(n, "m:rPr") || !std::strcmp(n, "m:ctrlPr") ||
                   !std::strcmp(n, "m:oMathParaPr")) {
            return Step::SkipChildren;
        }
        return Step::Continue;
    }

    void leave(pugi::xml_node node)
    {
        const char* n = node.name();
        if (n[0] != 'w' || n[1] != ':')
            return;
        if (isW(n, "p")) {
            m_fields.removeLast();
            m_out += QLatin1Char('\r');
        } else if (isW(n, "txbxContent") && m_boxes == TextExtractor::TextBoxes::Include) {
            m_fields.removeLast();
        } else if (isW(n, "tc")) {
            const int start = m_cells.takeLast();
            if (m_out.size() > start && m_out.endsWith(QLatin1Char('\r')))
                m_out.chop(1);
            m_out += QStringLiteral("\r\a");
        } else if (isW(n, "tr")) {
            m_out += QStringLiteral("\r\a");
        }
    }

    void fieldChar(const char* type)
    {
        if (m_fields.isEmpty())
            return; // a field character outside any paragraph
        Fields& fields = m_fields.last();
        if (!std::strcmp(type, "begin"))
            fields.append(true);
        else if (!std::strcmp(type, "separate") && !fields.isEmpty())
            fields.last() = false;
        else if (!std::strcmp(type, "end") && !fields.isEmpty())
            fields.removeLast();
    }

    TextExtractor::TextBoxes m_boxes;
    QString m_out;
    QList<Fields> m_fields; // per open paragraph
    QList<int> m_cells;     // where the text of each open cell starts
};

} // namespace

QString TextExtractor::paragraphCharacters(pugi::xml_node paragraph, TextBoxes boxes)
{
    QString text = Walker(boxes).run(paragraph);
    if (isW(paragraph.name(), "p"))
        text.chop(1); // the paragraph's own mark
    return text;
}

QString TextExtractor::unitText(pugi::xml_node unit, TextBoxes boxes)
{
    return Walker(boxes).run(unit);
}

} // namespace korvo::word
