#pragma once

#include <QHash>
#include <QString>

namespace korvo::word {

// What a target package remembers about content already imported from one source package: the list
// (numbering) ids, styles and parts it created, so that units pasted one after another from the same
// source continue the same lists and share the same images.
struct ImportMemo
{
    QHash<QString, QString> numIds;         // source w:numId -> target w:numId
    QHash<QString, QString> styleIds;       // source styleId -> target styleId
    QHash<QString, QString> parts;          // source part name -> target part name
    QHash<QString, QString> footnotes;      // source footnote id -> target id
    QHash<QString, QString> endnotes;       // source endnote id -> target id
    QHash<QString, QString> abstractNums;   // source abstractNumId -> target abstractNumId
    QHash<QString, QString> bookmarks;      // source bookmark id -> target id
    QHash<QString, QString> pictureBullets; // source w:numPicBulletId -> target id
};

} // namespace korvo::word
