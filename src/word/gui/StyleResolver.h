#pragma once

#include <QHash>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;

// Character formatting after document defaults, styles and direct formatting are applied.
struct RunStyle
{
    QString latinFont;
    QString eastAsiaFont;
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    QString underline;  // "" or "none" = no underline
    QString color;      // RRGGBB, "" = automatic
    QString vertAlign;  // "", "superscript", "subscript"
    QString background; // RRGGBB, "" = none
};

// Paragraph formatting after defaults and styles; lengths in twips.
struct ParagraphStyle
{
    QString alignment; // w:jc value
    int spaceBefore = 0;
    int spaceAfter = 0;
    int line = 240;
    QString lineRule = QStringLiteral("auto");
    int leftIndent = 0;
    int firstLine = 0; // negative: hanging
    QString numId;     // "" or "0": not numbered
    int level = 0;
};

// One level of a list definition.
struct NumberingLevel
{
    QString format = QStringLiteral("decimal"); // w:numFmt
    QString text = QStringLiteral("%1.");       // w:lvlText
    int start = 1;
    bool valid = false;
};

// Resolves WordprocessingML formatting the way a word processor shows it (document defaults, paragraph
// and character styles along basedOn, theme fonts, direct formatting) and turns it into Qt formats.
class StyleResolver
{
public:
    explicit StyleResolver(DocxPackage& package);

    QString defaultParagraphStyle() const { return m_defaultParagraphStyle; }
    // Paragraph style id named by a w:pPr (the default paragraph style when it names none).
    QString paragraphStyleOf(pugi::xml_node pPr) const;

    ParagraphStyle paragraph(pugi::xml_node pPr) const;
    RunStyle run(const QString& paragraphStyle, pugi::xml_node rPr) const;
    NumberingLevel numbering(const QString& numId, int level) const;

    // Applies the elements of a w:rPr / w:pPr on top of what is there.
    void applyRunProperties(RunStyle& style, pugi::xml_node rPr) const;
    static void applyParagraphProperties(ParagraphStyle& style, pugi::xml_node pPr);

    static QTextCharFormat charFormat(const RunStyle& style);
    static QTextBlockFormat blockFormat(const ParagraphStyle& style, bool inList);

    // Lengths: documents are shown at 96 pixels per inch.
    static double pixelsFromTwips(double twips) { return twips / 15.0; }
    static double twipsFromPixels(double px) { return px * 15.0; }
    static double pixelsFromEmu(double emu) { return emu / 9525.0; }
    static double emuFromPixels(double px) { return px * 9525.0; }

    static bool onOff(pugi::xml_node element);

private:
    pugi::xml_node style(const QString& id) const;
    void applyStyleRun(RunStyle& style, const QString& id, int depth) const;
    void applyStyleParagraph(ParagraphStyle& style, const QString& id, int depth) const;
    QString themeFont(const QString& name) const;

    pugi::xml_node m_styles;
    pugi::xml_node m_numbering;
    QHash<QString, pugi::xml_node> m_styleById;
    QString m_defaultParagraphStyle;
    QString m_defaultCharacterStyle;
    QHash<QString, QString> m_themeFonts; // minorHAnsi, minorEastAsia, majorHAnsi, majorEastAsia
    RunStyle m_defaultRun;
    ParagraphStyle m_defaultParagraph;
};

} // namespace korvo::word
