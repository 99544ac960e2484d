#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <deque>

namespace korvo::word {

class DocxPackage;
struct ImportMemo;

// Copies block content (paragraphs, tables) from one package into another so that it looks the same:
// relationships are re-created in the target (images, charts and embedded objects copied once with
// the parts they relate to, identical bytes shared, hyperlinks kept), list definitions copied with
// fresh ids (picture bullets too), styles matched by name or copied, footnotes and endnotes copied,
// drawing and bookmark ids made unique, and every namespace prefix the copies use declared in the
// target part they land in. A reference whose part is missing, or that names a part of another
// kind, is dropped rather than carried over: its id would name something else in the target.
// Section properties and header/footer references of the source are not carried.
//
// Names are resolved by namespace, not by prefix: a relationship attribute is one in the
// relationships namespace (plus VML's o:relid) whatever its prefix. Nothing recurses per element or
// per referenced definition, so deeply nested content cannot exhaust the stack.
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
    // Work left after a copy: references inside copied definitions and parts are resolved from a
    // queue rather than by calling down, however long the chain of definitions.
    struct Pending
    {
        enum class Kind
        {
            Remap,               // a copied subtree of a story (body, note, picture bullet)
            StyleReferences,     // a copied w:style
            NumberingReferences, // a copied w:abstractNum or w:num
            PartRelationships    // a copied part's own relationships
        };
        Kind kind;
        pugi::xml_node node;
        QString sourcePart;
        QString targetPart;
    };

    void remap(pugi::xml_node copy, const QString& sourcePart, const QString& targetPart);
    void runPending();
    QString mapRelationship(const QString& sourcePart, const QString& id, const QString& targetPart,
                            const QStringList& expectedKinds);
    QString copyPart(const QString& sourceName, const QString& relType);
    void copyPartRelationships(const QString& sourceName, const QString& targetName);
    QString styleId(const QString& sourceStyleId);
    QString numberingId(const QString& sourceNumId);
    QString pictureBulletId(const QString& sourceBulletId);
    void indexStyles();
    void fixStyleReferences(pugi::xml_node style);
    void fixNumberingReferences(pugi::xml_node definition);
    QString mapNote(bool footnote, const QString& id);
    int nextBookmarkId();

    DocxPackage& m_source;
    DocxPackage& m_target;
    ImportMemo& m_memo;
    QString m_sourceMain;
    QString m_targetMain;
    int m_nextBookmark = -1;
    QSet<QString> m_bookmarkNames;
    std::deque<Pending> m_pending;
    // Style lookups, indexed on first use: documents hold hundreds of styles, some thousands.
    struct StyleIndex
    {
        bool built = false;
        QHash<QString, pugi::xml_node> sourceById;
        QHash<QString, QString> targetByKey; // type and case-folded name -> target id
        QSet<QString> targetIds;
    };
    StyleIndex m_styles;
};

} // namespace korvo::word
