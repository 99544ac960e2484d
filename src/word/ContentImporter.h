#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;
struct ImportMemo;

// Copies block content (paragraphs, tables) from one package into another so that it looks the same:
// relationships are re-created in the target (images and embedded objects copied once, identical
// bytes shared, hyperlinks kept), list definitions copied with fresh ids, styles matched by name or
// copied, footnotes and endnotes copied, drawing and bookmark ids made unique, namespace declarations
// merged. Section properties and header/footer references of the source are not carried.
//
// The source package is only read. Imports from one source into one target remember their mapping
// in the target, so consecutive pastes continue the same lists.
class ContentImporter
{
public:
    ContentImporter(DocxPackage& source, DocxPackage& target);

    // Copies `node` from the source main document into the target main document, as a child of
    // `parent` before `before` (appended when `before` is null). Returns the copy.
    pugi::xml_node importNode(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node before = {});

    // The target style id for a source style id (copies the style when the target lacks it).
    QString mapStyle(const QString& sourceStyleId);
    // The target w:numId for a source w:numId ("0" stays "0").
    QString mapNumbering(const QString& sourceNumId);

private:
    void mergeNamespaces();
    void remap(pugi::xml_node copy, const QString& sourcePart, const QString& targetPart);
    QString mapRelationship(const QString& sourcePart, const QString& id, const QString& targetPart);
    QString copyPart(const QString& sourceName, const QString& relType);
    QString mapNote(bool footnote, const QString& id);
    int nextBookmarkId();

    DocxPackage& m_source;
    DocxPackage& m_target;
    ImportMemo& m_memo;
    QString m_sourceMain;
    QString m_targetMain;
    bool m_namespacesMerged = false;
    int m_nextBookmark = -1;
    QSet<QString> m_bookmarkNames;
};

} // namespace korvo::word
