#pragma once

#include "word/HeaderFooterSpec.h"
#include "word/PageSetup.h"
#include "word/ParagraphFormat.h"
#include "word/RunFormat.h"
#include "word/TableSpec.h"
#include "word/TextBoxSpec.h"

#include <QList>
#include <QString>
#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;

// Writes into a document at its end, the way a typist does with a cursor: text in the current run
// format, new paragraphs, tables, inserted documents, page and section breaks, page setup, headers
// and footers of the last section, text boxes. The document is not owned.
class DocumentBuilder
{
public:
    enum class SectionStart
    {
        NextPage,
        Continuous,
        EvenPage,
        OddPage
    };

    explicit DocumentBuilder(DocxPackage& document);

    DocxPackage& document() { return m_doc; }

    // Formatting of text typed from now on.
    void setRunFormat(const RunFormat& format) { m_run = format; }
    const RunFormat& runFormat() const { return m_run; }
    // Formats the current paragraph; new paragraphs take over its formatting.
    void setParagraphFormat(const ParagraphFormat& format);

    // Types text into the current paragraph; "\r" or "\n" starts a new paragraph, "\t" is a tab and
    // "\v" a line break.
    void typeText(const QString& text);
    // Ends the current paragraph and starts a new one with the same paragraph formatting.
    void typeParagraph();
    pugi::xml_node currentParagraph() const { return m_paragraph; }

    // A table at the cursor. In an empty paragraph the table goes before it; otherwise after it, and a
    // new paragraph follows the table. The cursor is in the paragraph after the table.
    pugi::xml_node addTable(const TableSpec& def);
    // Replaces the text of a cell (0-based row and column).
    static void setCellText(pugi::xml_node table, int row, int column, const QString& text,
                            const RunFormat& format = {});

    // Inserts a whole document at the cursor. When the current paragraph holds text, that text stays
    // first: the inserted first paragraph continues it (as "1. " followed by a question), or, when
    // the inserted document starts with a table, the typed paragraph stays a paragraph of its own
    // before the table. Otherwise the units go before the empty current paragraph. An empty closing
    // paragraph of the inserted document is left out. Returns the inserted or continued units; the
    // cursor is at the end of the last inserted paragraph (or in an empty paragraph after them).
    QList<pugi::xml_node> insertDocument(DocxPackage& source);

    void insertPageBreak();
    // Ends the current section at the current paragraph; the new (last) section starts as given and
    // takes over the page setup, headers and footers.
    void insertSectionBreak(SectionStart start);

    // Page setup of the last section.
    void setPageSetup(const PageSetup& setup);
    // Header or footer of the last section.
    void setHeader(HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def);
    void setFooter(HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def);
    // Odd and even pages with left and right margins swapped.
    void setMirrorMargins(bool on);

    // An absolutely positioned text box anchored in the current paragraph.
    void addTextBox(const TextBoxSpec& def);
    // Adds the text box run to any paragraph (of the main document or a header/footer part).
    static void addTextBox(DocxPackage& document, pugi::xml_node paragraph, const TextBoxSpec& def);

    // Applies paragraph formatting to units (paragraphs, and every paragraph inside tables).
    static void applyParagraphFormat(const QList<pugi::xml_node>& units, const ParagraphFormat& format);

    // Width of the text area of the last section, in twips.
    int textWidthTwips();

private:
    pugi::xml_node finalSectPr();
    pugi::xml_node newParagraphAfter(pugi::xml_node node);
    void setHeaderFooter(bool header, HeaderFooterSpec::Kind kind, const HeaderFooterSpec& def);
    bool hasContent(pugi::xml_node paragraph) const;

    DocxPackage& m_doc;
    pugi::xml_node m_body;
    pugi::xml_node m_paragraph;
    RunFormat m_run;
};

} // namespace korvo::word
