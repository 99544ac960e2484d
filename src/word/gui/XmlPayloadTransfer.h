#pragma once

#include "word/gui/XmlPayload.h"

#include <QHash>
#include <QSet>
#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;

// Takes carried XML out of a package's main document and puts it back into one (the same or another):
// relationship ids are kept where the target already has the same relationship, and re-created
// (pictures and embedded parts copied, identical bytes shared) where it has not; namespace
// declarations the XML needs are added to the target's root; drawing ids stay unique.
class XmlPayloadTransfer
{
public:
    static XmlPayload capture(DocxPackage& source, const QList<pugi::xml_node>& nodes, XmlPayload::Kind kind);

    explicit XmlPayloadTransfer(DocxPackage& target);

    // Inserts the payload's elements under `parent` before `before` (appended when null).
    QList<pugi::xml_node> insert(const XmlPayload& payload, pugi::xml_node parent,
                                 pugi::xml_node before = {});

    // The target's id for a resource (reused or created).
    QString mapResource(const XmlResource& resource);

    // A drawing id (wp:docPr/@id) not used yet in the target.
    unsigned newDrawingId();

    // Attributes holding relationship ids.
    static bool isRelationshipAttribute(const char* name);

private:
    void mergeNamespaces(const XmlPayload& payload);
    void renumberDrawings(pugi::xml_node node);

    DocxPackage& m_target;
    QString m_part;
    QHash<QString, QString> m_mapped; // resource key -> target id
    QSet<unsigned> m_drawingIds;
    unsigned m_nextDrawingId = 0;
};

} // namespace korvo::word
