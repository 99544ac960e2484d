/*
 * Supplies the fixed XML bytes of a minimal WordprocessingML package: content types, package and
 * main-document relationships, the main document, styles, settings and the core and extended
 * property parts. Each function builds a new byte array from adjacent raw string literals, and
 * document() splices rootNamespaces() into its root tag. The part paths are repeated across three
 * functions: content-type overrides, the relationship targets and the parts themselves. Renaming
 * or adding a part means keeping all three consistent.
 */
#include "word/DocxTemplate.h"

namespace korvo::word {

// The text begins with a space and holds only attributes, so it can be appended right after an
// element name inside an open tag. Every prefix listed in mc:Ignorable (w14, wp14) is declared in
// the same string.
const char* DocxTemplate::rootNamespaces()
{
    return R"( xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas")"
           R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
           R"( xmlns:o="urn:schemas-microsoft-com:office:office")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
           R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
           R"( xmlns:v="urn:schemas-microsoft-com:vml")"
           R"( xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing")"
           R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
           R"( xmlns:w10="urn:schemas-microsoft-com:office:word")"
           R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
           R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
           R"( xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup")"
           R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
           R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
           R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
           R"( mc:Ignorable="w14 wp14")";
}

// Override part names carry a leading slash, unlike the package's own part names. The png and jpeg
// defaults give image parts with those extensions a content type without needing an override. Any
// other xml part falls back to application/xml.
QByteArray DocxTemplate::contentTypes()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Default Extension="png" ContentType="image/png"/>)"
           R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
           R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
           R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
           R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
           R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
           R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
           R"(</Types>)";
}

// Targets here are relative to the package root, and the officeDocument relationship is the one
// that points at word/document.xml as the main document. Ids rId1 to rId3 are taken.
QByteArray DocxTemplate::packageRels()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
           R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
           R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
           R"(</Relationships>)";
}

// Targets resolve against the folder of word/document.xml, so "styles.xml" means word/styles.xml.
// Because rId1 and rId2 are taken, relationships added later from the main document must use other
// ids.
QByteArray DocxTemplate::documentRels()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
           R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
           R"(</Relationships>)";
}

// Sizes are in twentieths of a point (1440 per inch). 11906 × 16838 is about 210 × 297 mm, 1440 is
// 2.54 cm and 1800 is 3.175 cm. The text width is therefore 11906 − 2 × 1800 = 8306. The empty
// paragraph precedes sectPr, which stays the last child of the body.
QByteArray DocxTemplate::document()
{
    // A4 portrait with the usual Chinese margins (2.54 cm top and bottom, 3.17 cm left and right).
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document)") +
           rootNamespaces() +
           R"(><w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
           R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
           R"(<w:cols w:space="425"/><w:docGrid w:type="lines" w:linePitch="312"/></w:sectPr></w:body></w:document>)";
}

// Font sizes are in half-points: sz 21 gives the 10.5 pt default and 18 gives 9 pt in headers and
// footers. Each of the four style types has exactly one w:default="1" style. The header and footer
// tab stops match the page: 8306 is the text width computed in document(), and 4153 is its middle.
// That gives a centre tab and a right tab at the margin. If the page or margins change, these tab
// positions must change with them.
QByteArray DocxTemplate::styles()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
           R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
           R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="宋体" w:cs="Times New Roman"/>)"
           R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="24"/><w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
           R"(</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
           R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
           R"(<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)"
           R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
           R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:semiHidden/><w:unhideWhenUsed/>)"
           R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
           R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
           R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
           R"(<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/>)"
           R"(<w:pPr><w:tabs><w:tab w:val="center" w:pos="4153"/><w:tab w:val="right" w:pos="8306"/></w:tabs><w:snapToGrid w:val="0"/><w:jc w:val="center"/></w:pPr><w:rPr><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr></w:style>)"
           R"(<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/>)"
           R"(<w:pPr><w:tabs><w:tab w:val="center" w:pos="4153"/><w:tab w:val="right" w:pos="8306"/></w:tabs><w:snapToGrid w:val="0"/><w:jc w:val="left"/></w:pPr><w:rPr><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr></w:style>)"
           R"(</w:styles>)";
}

// The default tab stop of 420 twips is 21 pt, two characters of the 10.5 pt default font.
QByteArray DocxTemplate::settings()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
           R"(<w:defaultTabStop w:val="420"/><w:characterSpacingControl w:val="compressPunctuation"/>)"
           R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
           R"(</w:settings>)";
}

// Only the creator is set. No title or time stamps are written.
QByteArray DocxTemplate::coreProperties()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
           R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
           R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>korvo</dc:creator></cp:coreProperties>)";
}

// Only the producing application is named. Counts such as pages or words are left out.
QByteArray DocxTemplate::appProperties()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
           R"(<Application>korvo</Application></Properties>)";
}

} // namespace korvo::word
