#pragma once

#include <QTextDocument>
#include <QTextFormat>

namespace korvo::word {

// Properties the editor keeps on QTextDocument formats so that writing DOCX back can start from the
// original XML and change only what the user changed.
namespace textkeys {

// Character formats.
inline constexpr int originalRunProperties = QTextFormat::UserProperty + 1; // QByteArray: w:rPr
inline constexpr int hyperlink = QTextFormat::UserProperty + 2;             // QByteArray: empty w:hyperlink
inline constexpr int payload = QTextFormat::UserProperty + 3;               // QByteArray: XmlPayload

// Block formats.
inline constexpr int originalParagraphProperties = QTextFormat::UserProperty + 10; // QByteArray: w:pPr
inline constexpr int syntheticBlock = QTextFormat::UserProperty + 11; // bool: a block only Qt needs
// bool: the paragraph's numbering is not shown as a list and is written back as it was.
inline constexpr int keptNumbering = QTextFormat::UserProperty + 13;

// List formats.
inline constexpr int listNumId = QTextFormat::UserProperty + 20; // QString
inline constexpr int listLevel = QTextFormat::UserProperty + 21; // int

// Table and cell formats.
inline constexpr int originalTableProperties = QTextFormat::UserProperty + 30; // QByteArray: w:tblPr
inline constexpr int originalGrid = QTextFormat::UserProperty + 31;            // QVariantList of twips
inline constexpr int originalRowProperties = QTextFormat::UserProperty + 32;   // QVariantList of w:trPr
inline constexpr int originalCellProperties = QTextFormat::UserProperty + 40;  // QByteArray: w:tcPr

// Object type of content the editor keeps but cannot edit.
inline constexpr int opaqueObjectType = QTextFormat::UserObject + 1;

} // namespace textkeys

} // namespace korvo::word
