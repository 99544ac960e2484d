/*
 * Compile-time C strings for WordprocessingML packages: XML namespace URIs, relationship types and
 * content types. Being inline constexpr, each has one definition shared by every file that
 * includes the header.
 */
#pragma once

// Namespace URIs, relationship types and content types of WordprocessingML packages.
namespace korvo::word::ooxml {

// The main WordprocessingML namespace of transitional documents, bound to the w: prefix.
inline constexpr const char* nsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* nsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* nsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* nsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* nsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* nsM = "http://schemas.openxmlformats.org/officeDocument/2006/math";
// Markup compatibility, the namespace of mc:Choice and mc:Fallback.
inline constexpr const char* nsMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr const char* nsWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr const char* nsV = "urn:schemas-microsoft-com:vml";
inline constexpr const char* nsO = "urn:schemas-microsoft-com:office:office";
inline constexpr const char* nsW10 = "urn:schemas-microsoft-com:office:word";
// The Strict Open XML counterpart of nsW.
inline constexpr const char* nsStrictW = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr const char* nsW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr const char* nsChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* nsSvg = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";
// The fixed XML namespace behind the xml: prefix, as in xml:space.
inline constexpr const char* nsXml = "http://www.w3.org/XML/1998/namespace";

// Package-level names, used in .rels parts and in the content-types part.
inline constexpr const char* nsPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* nsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

// Adjacent string literals join at compile time, so each type below is this prefix plus its last
// word. The macro is undefined after use so it does not leak into files that include the header.
#define KORVO_REL "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
// The type that links the package root to its main document part.
inline constexpr const char* relOfficeDocument = KORVO_REL "officeDocument";
inline constexpr const char* relStyles = KORVO_REL "styles";
inline constexpr const char* relNumbering = KORVO_REL "numbering";
inline constexpr const char* relSettings = KORVO_REL "settings";
inline constexpr const char* relHeader = KORVO_REL "header";
inline constexpr const char* relFooter = KORVO_REL "footer";
inline constexpr const char* relImage = KORVO_REL "image";
inline constexpr const char* relHyperlink = KORVO_REL "hyperlink";
inline constexpr const char* relOleObject = KORVO_REL "oleObject";
inline constexpr const char* relPackage = KORVO_REL "package";
inline constexpr const char* relFootnotes = KORVO_REL "footnotes";
inline constexpr const char* relEndnotes = KORVO_REL "endnotes";
inline constexpr const char* relComments = KORVO_REL "comments";
inline constexpr const char* relFontTable = KORVO_REL "fontTable";
inline constexpr const char* relTheme = KORVO_REL "theme";
// The last type built from the prefix before the macro is undefined.
inline constexpr const char* relWebSettings = KORVO_REL "webSettings";
#undef KORVO_REL
// The main document of a Strict Open XML package.
inline constexpr const char* relStrictOfficeDocument =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// Same scheme for content types: the prefix plus the part's own suffix, then undefined again.
#define KORVO_CT "application/vnd.openxmlformats-officedocument.wordprocessingml."
// Content type of the main document part.
inline constexpr const char* ctMain = KORVO_CT "document.main+xml";
inline constexpr const char* ctStyles = KORVO_CT "styles+xml";
inline constexpr const char* ctNumbering = KORVO_CT "numbering+xml";
inline constexpr const char* ctSettings = KORVO_CT "settings+xml";
inline constexpr const char* ctHeader = KORVO_CT "header+xml";
inline constexpr const char* ctFooter = KORVO_CT "footer+xml";
inline constexpr const char* ctFootnotes = KORVO_CT "footnotes+xml";
inline constexpr const char* ctEndnotes = KORVO_CT "endnotes+xml";
#undef KORVO_CT
// Content type of every relationships part.
inline constexpr const char* ctRels = "application/vnd.openxmlformats-package.relationships+xml";
// OLE objects use a content type outside the prefix above.
inline constexpr const char* ctOleObject = "application/vnd.openxmlformats-officedocument.oleObject";

} // namespace korvo::word::ooxml
