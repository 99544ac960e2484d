/*
 * Copies WordprocessingML content between packages and rewrites each reference it carries to mean
 * the same in the target: relationships and their parts, styles, lists and picture bullets, notes,
 * bookmark ids and names, drawing ids. Mappings go into the target's memo for the source, so later
 * imports from that source reuse earlier copies. Copying one item can uncover more, such as a
 * style's base or a copied part's relationships; that work is queued in m_pending and run first in
 * first out at the end of each public call.
 */
#include "word/ContentImporter.h"

#include "word/DocxPackage.h"
#include "word/ImportMemo.h"
#include "word/OoxmlNames.h"
#include "word/XmlIo.h"
#include "word/XmlNamespaces.h"
#include "word/XmlTree.h"

#include <QRandomGenerator>

#include <cstring>

namespace korvo::word {

namespace {

// pugixml takes UTF-8, so every value written back goes through this.
QByteArray bytes(const QString& s)
{
    return s.toUtf8();
}

// The highest value of the attribute among root's direct children of that name, or -1 when there
// are none; a missing or non-numeric value counts as 0. Callers add one: ids 0 and 3 give 4, no
// elements give 0.
int maxIntAttribute(pugi::xml_node root, const char* element, const char* attribute)
{
    int highest = -1;
    for (pugi::xml_node c : root.children(element))
        highest = qMax(highest, c.attribute(attribute).as_int());
    return highest;
}

// Splits a part name and strips trailing digits from its base: "word/media/image12.png" gives
// folder "word/media", extension "png" and base "image". A base made only of digits becomes
// "part", so a new name always has a stem.
QString baseNameOf(const QString& partName, QString* folder, QString* extension)
{
    const int slash = partName.lastIndexOf(QLatin1Char('/'));
    *folder = slash < 0 ? QString() : partName.left(slash);
    QString file = partName.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    *extension = dot < 0 ? QString() : file.mid(dot + 1);
    QString base = dot < 0 ? file : file.left(dot);
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    return base.isEmpty() ? QStringLiteral("part") : base;
}

// An extension for a part whose name has none: part names end in one, and readers go by it.
QString extensionForType(const QString& contentType)
{
    static const QHash<QString, QString> extensions = {
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("jpeg")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
        {QStringLiteral("image/tiff"), QStringLiteral("tiff")},
        {QStringLiteral("image/x-wmf"), QStringLiteral("wmf")},
        {QStringLiteral("image/x-emf"), QStringLiteral("emf")},
        {QStringLiteral("image/svg+xml"), QStringLiteral("svg")},
        {QStringLiteral("application/xml"), QStringLiteral("xml")},
    };
    // Checked before the table, so every type ending in "+xml" maps to "xml"; a type not covered
    // gets "bin".
    if (contentType.endsWith(QLatin1String("+xml")))
        return QStringLiteral("xml");
    return extensions.value(contentType, QStringLiteral("bin"));
}

// Styles are matched by type and name (ids are language-specific); names ignore case.
QString styleKey(pugi::xml_node style)
{
    // Type and case-folded name joined by a newline: a paragraph style named "Heading 1" keys as
    // "paragraph\nheading 1".
    return str(style.attribute("w:type").value()) + QLatin1Char('\n') +
           str(style.child("w:name").attribute("w:val").value()).toCaseFolded();
}

// The last segment of a relationship type ("image", "chart", "styles" ...).
QString kindOf(const QString& relType)
{
    // Everything after the last slash; a type without a slash is returned whole.
    return relType.section(QLatin1Char('/'), -1);
}

// Parts a document has once, related from the main document: never something a piece of content
// refers to. An id in moved content that names one of them is a stale id, not a reference.
bool isDocumentLevelKind(const QString& kind)
{
    static const QSet<QString> kinds = {
        QStringLiteral("officeDocument"),
        QStringLiteral("styles"),
        QStringLiteral("stylesWithEffects"),
        QStringLiteral("numbering"),
        QStringLiteral("settings"),
        QStringLiteral("webSettings"),
        QStringLiteral("fontTable"),
        QStringLiteral("theme"),
        QStringLiteral("footnotes"),
        QStringLiteral("endnotes"),
        QStringLiteral("comments"),
        QStringLiteral("commentsExtended"),
        QStringLiteral("commentsIds"),
        QStringLiteral("commentsExtensible"),
        QStringLiteral("people"),
        QStringLiteral("header"),
        QStringLiteral("footer"),
        QStringLiteral("glossaryDocument"),
        QStringLiteral("customXml"),
        QStringLiteral("customXmlProps"),
        QStringLiteral("core-properties"),
        QStringLiteral("extended-properties"),
        QStringLiteral("custom-properties"),
    };
    return kinds.contains(kind);
}

// The relationship kinds an element's reference may name; empty: any piece of content.
QStringList expectedKinds(const QByteArray& uri, const char* local)
{
    // Narrows what a reference on this element may point at: an a:blip accepts only an image
    // relationship, so one naming a chart is treated as unmappable.
    if ((uri == ooxml::nsA && is(local, "blip")) || (uri == ooxml::nsSvg && is(local, "svgBlip")) ||
        (uri == ooxml::nsV && (is(local, "imagedata") || is(local, "fill"))))
        return {QStringLiteral("image")};
    if ((uri == ooxml::nsW && is(local, "hyperlink")) ||
        (uri == ooxml::nsA && (is(local, "hlinkClick") || is(local, "hlinkHover"))))
        return {QStringLiteral("hyperlink")};
    if (uri == ooxml::nsO && is(local, "OLEObject"))
        return {QStringLiteral("oleObject"), QStringLiteral("package")};
    if (uri == ooxml::nsChart && is(local, "chart"))
        return {QStringLiteral("chart")};
    return {};
}

bool isElement(pugi::xml_node n, const NamespaceScope& scope, const char* uri, const char* local)
{
    // Compares by namespace URI resolved through scope, so the prefix used in the document does
    // not matter.
    return n && n.type() == pugi::node_element && is(XmlNamespaces::localName(n.name()), local) &&
           scope.elementUri(n.name()) == uri;
}

// What goes when a reference cannot be carried over. Null: only the attribute (the element stays
// valid without it: a picture frame without picture, a link without target). Otherwise the element,
// or the unit around it that is nothing without it: the SVG extension of a picture that keeps its
// PNG, the drawing around a chart or diagram.
pugi::xml_node dropWithReference(pugi::xml_node e, const QByteArray& uri, const char* local,
                                 const NamespaceScope& scope)
{
    // An SVG picture sits in an a:ext beside its PNG fallback; dropping the ext leaves the
    // fallback picture in place.
    if (uri == ooxml::nsSvg && is(local, "svgBlip")) {
        pugi::xml_node ext = e.parent();
        return isElement(ext, scope, ooxml::nsA, "ext") ? ext : e;
    }
    if ((uri == ooxml::nsW && (is(local, "altChunk") || is(local, "subDoc") || is(local, "headerReference") ||
                               is(local, "footerReference") || is(local, "contentPart"))) ||
        (uri == ooxml::nsW14 && is(local, "contentPart")) || (uri == ooxml::nsA && is(local, "snd")))
        return e;
    pugi::xml_node data = e.parent();
    if (isElement(data, scope, ooxml::nsA, "graphicData")) {
        // Three levels up from a:graphicData; when that is not a w:drawing, only the element
        // itself goes.
        pugi::xml_node drawing = data.parent().parent().parent(); // a:graphic, wp:inline|anchor, w:drawing
        return isElement(drawing, scope, ooxml::nsW, "drawing") ? drawing : e;
    }
    // Null tells the caller to remove just the attribute.
    return {};
}

// Notes parts get a separator and a continuation separator note, ids -1 and 0; %1 becomes the note
// element's name without its prefix.
const char* const noteSeparators =
    R"(<w:%1 w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:r><w:separator/></w:r></w:p></w:%1>)"
    R"(<w:%1 w:type="continuationSeparator" w:id="0"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:%1>)";

const char* const emptyRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";

} // namespace

// m_memo is the target's memo for this source's instance id, so what earlier imports between the
// two mapped is found again; body content's relationships are relative to the two main parts.
ContentImporter::ContentImporter(DocxPackage& source, DocxPackage& target)
    : m_source(source), m_target(target), m_memo(target.importMemo(source.instanceId())),
      m_sourceMain(source.mainPartName()), m_targetMain(target.mainPartName())
{
}

pugi::xml_node ContentImporter::importNode(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node before)
{
    // Inserted before `before` when given, else appended as parent's last child.
    pugi::xml_node copy = before ? parent.insert_copy_before(node, before) : parent.append_copy(node);
    // Declares on the copy the namespaces it uses as they were in scope at the source position, so
    // its prefixes still resolve under the new parent.
    XmlNamespaces::declareUsed(copy, NamespaceScope::at(node.parent()));
    remap(copy, m_sourceMain, m_targetMain);
    // Draining the queue here means every style, list, note and part the copy names is in the
    // target when the call returns.
    runPending();
    return copy;
}

QString ContentImporter::mapStyle(const QString& sourceStyleId)
{
    // Empty when the source does not define the style; the caller then keeps the default style.
    const QString id = styleId(sourceStyleId);
    runPending();
    return id;
}

QString ContentImporter::mapNumbering(const QString& sourceNumId)
{
    const QString id = numberingId(sourceNumId);
    runPending();
    return id;
}

void ContentImporter::runPending()
{
    while (!m_pending.empty()) {
        // The job is copied out before the pop, which destroys the queue entry.
        const Pending job = m_pending.front();
        m_pending.pop_front();
        // A job may queue further jobs, which this same loop goes on to run.
        switch (job.kind) {
        case Pending::Kind::Remap:
            remap(job.node, job.sourcePart, job.targetPart);
            break;
        case Pending::Kind::StyleReferences:
            fixStyleReferences(job.node);
            break;
        case Pending::Kind::NumberingReferences:
            fixNumberingReferences(job.node);
            break;
        case Pending::Kind::PartRelationships:
            copyPartRelationships(job.sourcePart, job.targetPart);
            break;
        }
    }
}

void ContentImporter::remap(pugi::xml_node copy, const QString& sourcePart, const QString& targetPart)
{
    // Elements to remove once the walk is done (removing during it would pull the floor away).
    QSet<const void*> doomed;
    // The copied root itself is never doomed, so the node importNode returns stays valid.
    auto doom = [&](pugi::xml_node n) {
        if (n != copy)
            doomed.insert(n.internal_object());
    };
    auto wAttr = [](pugi::xml_node e, const NamespaceScope& s, const char* local) {
        return XmlNamespaces::attribute(e, s, ooxml::nsW, local);
    };

    // The scope starts at the parent, so declarations above the copy and on it are both seen.
    NamespaceScope scope = NamespaceScope::at(copy.parent());
    XmlTree::walk(copy, scope, [&](pugi::xml_node e, const NamespaceScope& s) {
        const QByteArray uri = s.elementUri(e.name());
        const char* l = XmlNamespaces::localName(e.name());
        if (uri == ooxml::nsW) {
            // Section settings and header/footer links belong to the source's layout; comments stay behind.
            if ((is(l, "sectPr") && isElement(e.parent(), s, ooxml::nsW, "pPr")) ||
                is(l, "commentRangeStart") || is(l, "commentRangeEnd") || is(l, "commentReference")) {
                // Returning false keeps the walk out of an element that goes anyway.
                doom(e);
                return false;
            }
        }
        for (pugi::xml_attribute a = e.first_attribute(); a;) {
            // next is read first because removing a leaves it unusable.
            const pugi::xml_attribute next = a.next_attribute();
            const char* an = a.name();
            if (!XmlNamespaces::isDeclaration(an)) {
                const QByteArray attrUri = s.attributeUri(an);
                const char* al = XmlNamespaces::localName(an);
                // Relationship ids: any attribute in the r namespace, and VML's o:relid.
                if (attrUri == ooxml::nsR || (attrUri == ooxml::nsO && is(al, "relid"))) {
                    // An empty id refers to nothing and is left as it is.
                    if (*a.value()) {
                        const QString mapped =
                            mapRelationship(sourcePart, str(a.value()), targetPart, expectedKinds(uri, l));
                        if (!mapped.isEmpty()) {
                            a.set_value(bytes(mapped).constData());
                        } else if (pugi::xml_node drop = dropWithReference(e, uri, l, s)) {
                            doom(drop);
                        } else {
                            e.remove_attribute(a);
                        }
                    }
                } else if (attrUri == ooxml::nsW14 && (is(al, "paraId") || is(al, "textId"))) {
                    e.remove_attribute(a);
                }
            }
            a = next;
        }
        if (uri == ooxml::nsW) {
            if (is(l, "pStyle") || is(l, "rStyle") || is(l, "tblStyle")) {
                pugi::xml_attribute v = wAttr(e, s, "val");
                // An empty result means the style cannot be mapped; dropping the reference leaves
                // the default style in force.
                const QString mapped = styleId(str(v.value()));
                if (mapped.isEmpty())
                    doom(e);
                else
                    v.set_value(bytes(mapped).constData());
            } else if (is(l, "numId") && isElement(e.parent(), s, ooxml::nsW, "numPr")) {
                pugi::xml_attribute v = wAttr(e, s, "val");
                // A list the source does not define maps to "0", which switches numbering off for
                // the paragraph.
                v.set_value(bytes(numberingId(str(v.value()))).constData());
            } else if (is(l, "footnoteReference") || is(l, "endnoteReference")) {
                pugi::xml_attribute v = wAttr(e, s, "id");
                // l[0] tells footnoteReference from endnoteReference.
                const QString mapped = mapNote(l[0] == 'f', str(v.value()));
                if (mapped.isEmpty())
                    doom(e); // a note the source does not have: the id would name one of the target's
                else
                    v.set_value(bytes(mapped).constData());
            } else if (is(l, "bookmarkStart") || is(l, "bookmarkEnd")) {
                // "bookmark" has eight letters, so l[8] is 'S' for a start and 'E' for an end.
                const bool start = l[8] == 'S';
                pugi::xml_attribute idAttr = wAttr(e, s, "id");
                pugi::xml_attribute nameAttr = wAttr(e, s, "name");
                const QString name = str(nameAttr.value());
                const QString id = str(idAttr.value());
                // A _GoBack start is dropped, and its id is memoised as empty so that its end is
                // dropped too.
                if (start && name == QLatin1String("_GoBack")) {
                    m_memo.bookmarks.insert(id, QString());
                    doom(e);
                    return false;
                }
                // Every start is a new bookmark, also when the same content is pasted again; an end
                // closes the last one started from its source id, which may have come in an earlier
                // paste from the same source.
                QString mapped = start ? QString() : m_memo.bookmarks.value(id, QStringLiteral("?"));
                if (!start && mapped.isEmpty()) { // end of a dropped bookmark
                    doom(e);
                    return false;
                }
                // Start id 5 becomes, say, 12 and the memo maps 5 to 12, so end 5 gets 12; pasting
                // again gives start 13, remaps 5 to 13, and the new end gets 13. An end whose
                // start was never seen gets a fresh id.
                if (start || mapped == QLatin1String("?")) {
                    mapped = QString::number(nextBookmarkId());
                    m_memo.bookmarks.insert(id, mapped);
                }
                idAttr.set_value(bytes(mapped).constData());
                if (start) {
                    QString unique = name;
                    // A taken name gets a suffix: "q1" becomes "q1_2", or "q1_3" when that is
                    // taken too.
                    for (int i = 2; m_bookmarkNames.contains(unique); ++i)
                        unique = name + QLatin1Char('_') + QString::number(i);
                    m_bookmarkNames.insert(unique);
                    if (unique != name)
                        nameAttr.set_value(bytes(unique).constData());
                }
            }
        } else if (uri == ooxml::nsWp && is(l, "docPr")) {
            // Every drawing gets a fresh id from the target's counter, even when the source's id
            // is free there; a missing id attribute is added.
            const unsigned id = m_target.nextDrawingId();
            if (pugi::xml_attribute a = e.attribute("id"))
                a.set_value(id);
            else
                e.append_attribute("id") = id;
        }
        return true;
    });
    if (doomed.isEmpty())
        return;
    // Outermost doomed elements only: what lies inside one goes with it.
    std::vector<pugi::xml_node> outermost;
    NamespaceScope unused;
    // A second walk from the top stops descending at each doomed element, so one doomed inside
    // another is not removed twice; the scope goes unused.
    XmlTree::walk(copy, unused, [&](pugi::xml_node e, const NamespaceScope&) {
        if (!doomed.contains(e.internal_object()))
            return true;
        outermost.push_back(e);
        return false;
    });
    for (pugi::xml_node e : outermost)
        XmlTree::remove(e);
}

// Returns the new relationship id in targetPart for id in sourcePart, or empty when the reference
// cannot be carried over.
QString ContentImporter::mapRelationship(const QString& sourcePart, const QString& id,
                                         const QString& targetPart, const QStringList& expected)
{
    const Relationship rel = m_source.relationship(sourcePart, id);
    if (!rel.isValid())
        return {}; // dangling in the source already
    const QString kind = kindOf(rel.type);
    // Document-level kinds and kinds the element does not accept are refused, e.g. an a:blip whose
    // id names a styles relationship.
    if (isDocumentLevelKind(kind) || (!expected.isEmpty() && !expected.contains(kind)))
        return {};
    if (rel.external)
        return m_target.addRelationship(targetPart, rel.type, rel.target, true);
    const QString sourceName = m_source.targetPart(sourcePart, id);
    if (sourceName.isEmpty())
        return {}; // the part is missing
    // A part copied by an earlier import is reused while it is still in the target; once removed
    // there, it is copied afresh.
    QString targetName = m_memo.parts.value(sourceName);
    if (targetName.isEmpty() || !m_target.hasPart(targetName))
        targetName = copyPart(sourceName, rel.type);
    // The target path is written relative to the part holding the relationship.
    return m_target.addRelationship(targetPart, rel.type,
                                    DocxPackage::relativeTarget(targetPart, targetName));
}

QString ContentImporter::copyPart(const QString& sourceName, const QString& relType)
{
    // Copies a part into the target, or reuses an identical one, and returns its name there.
    const QByteArray data = m_source.partData(sourceName);
    const bool hasRelationships = m_source.hasPart(DocxPackage::relsPartName(sourceName));

    QString folder, ext;
    QString base = baseNameOf(sourceName, &folder, &ext);
    QString type = m_source.contentType(sourceName);
    if (ext.isEmpty())
        ext = extensionForType(type);
    if (type.isEmpty())
        type = DocxPackage::contentTypeForExtension(ext);

    // A part with relationships is always copied, since a same-bytes part in the target may
    // resolve its ids to other parts; only parts without them are matched by content.
    QString targetName = hasRelationships ? QString() : m_target.findPartWithContent(data);
    const bool created = targetName.isEmpty();
    if (created) {
        // New images go to word/media with base "image", OLE and package parts to word/embeddings;
        // other parts keep the source folder and base, so "word/charts/chart3.xml" gives
        // "word/charts" and "chart".
        if (relType == QLatin1String(ooxml::relImage)) {
            folder = QStringLiteral("word/media");
            base = QStringLiteral("image");
        } else if (relType == QLatin1String(ooxml::relOleObject) ||
                   relType == QLatin1String(ooxml::relPackage)) {
            folder = QStringLiteral("word/embeddings");
        }
        targetName = m_target.uniquePartName(folder, base, ext);
        m_target.setPartData(targetName, data);
    }
    // Recorded before its relationships are copied, so a part reached again through them, directly
    // or in a cycle, resolves to this copy instead of being copied again.
    m_memo.parts.insert(sourceName, targetName);
    // A part found in the target keeps the type it has there.
    if (created || m_target.contentType(targetName).isEmpty()) {
        if (m_target.contentType(targetName).isEmpty())
            m_target.ensureDefaultContentType(ext, type);
        if (m_target.contentType(targetName) != type)
            m_target.setContentTypeOverride(targetName, type);
    }
    // Deferred: only a newly made part gets the source's relationships, and copying them may copy
    // further parts.
    if (created && hasRelationships)
        m_pending.push_back({Pending::Kind::PartRelationships, {}, sourceName, targetName});
    return targetName;
}

void ContentImporter::copyPartRelationships(const QString& sourceName, const QString& targetName)
{
    // The copied part keeps its relationship ids: its rels list each target copied in turn.
    const QString relsName = DocxPackage::relsPartName(targetName);
    for (const Relationship& r : m_source.relationships(sourceName)) {
        QString target = r.target;
        if (!r.external) {
            const QString inner = DocxPackage::resolvePartName(sourceName, r.target);
            // Internal targets missing in the source are skipped, so the copy gets no relationship
            // to an absent part.
            if (!m_source.hasPart(inner))
                continue;
            QString copied = m_memo.parts.value(inner);
            if (copied.isEmpty() || !m_target.hasPart(copied))
                copied = copyPart(inner, r.type);
            target = DocxPackage::relativeTarget(targetName, copied);
        }
        // The rels part is made on the first relationship written, so a part whose every target is
        // skipped gets none.
        if (!m_target.hasPart(relsName))
            m_target.setPartData(relsName, emptyRels);
        pugi::xml_node x = m_target.xml(relsName).document_element().append_child("Relationship");
        x.append_attribute("Id") = bytes(r.id).constData();
        x.append_attribute("Type") = bytes(r.type).constData();
        x.append_attribute("Target") = bytes(target).constData();
        if (r.external)
            x.append_attribute("TargetMode") = "External";
    }
}

// Maps a source style id to the target's, copying the style when the target has none of that type
// and name; empty when the source lacks the id.
QString ContentImporter::styleId(const QString& sourceStyleId)
{
    // An empty id means no style and passes through unchanged.
    if (sourceStyleId.isEmpty())
        return sourceStyleId;
    auto cached = m_memo.styleIds.constFind(sourceStyleId);
    if (cached != m_memo.styleIds.constEnd())
        return *cached;

    // The indexes are built once, on the first id not found in the memo.
    indexStyles();
    const pugi::xml_node style = m_styles.sourceById.value(sourceStyleId);
    if (!style) {
        // The source shows its default; the id could name another style in the target.
        m_memo.styleIds.insert(sourceStyleId, QString());
        return {};
    }
    const QString key = styleKey(style);
    // Same type and name: the target's style is used and the source's definition is not copied.
    if (const auto same = m_styles.targetByKey.constFind(key); same != m_styles.targetByKey.constEnd()) {
        m_memo.styleIds.insert(sourceStyleId, *same);
        return *same;
    }
    // Not in the target: copy it under a free id.
    pugi::xml_node dstRoot = m_target.styles(true)->document_element();
    QString id = sourceStyleId;
    // A free id: "Heading1" taken gives "Heading1_2", then "Heading1_3".
    for (int i = 2; m_styles.targetIds.contains(id); ++i)
        id = sourceStyleId + QLatin1Char('_') + QString::number(i);
    m_styles.targetIds.insert(id);
    m_styles.targetByKey.insert(key, id);
    // Memoised before the copy's own references are fixed, so a basedOn chain that leads back to
    // this style finds it.
    m_memo.styleIds.insert(sourceStyleId, id);
    pugi::xml_node copy = dstRoot.append_copy(style);
    XmlNamespaces::declareUsed(copy, NamespaceScope::at(style.parent()));
    copy.attribute("w:styleId").set_value(bytes(id).constData());
    // The copy must not become the target's default style of its type.
    copy.remove_attribute("w:default");
    // basedOn, next, link and the style's list still hold source ids until the queued job maps
    // them.
    m_pending.push_back({Pending::Kind::StyleReferences, copy, {}, {}});
    return id;
}

void ContentImporter::indexStyles()
{
    if (m_styles.built)
        return;
    m_styles.built = true;
    if (pugi::xml_document* src = m_source.styles(false)) {
        for (pugi::xml_node s : src->document_element().children("w:style")) {
            const QString id = str(s.attribute("w:styleId").value());
            // With a duplicated id in the source, the first style keeps it.
            if (!m_styles.sourceById.contains(id))
                m_styles.sourceById.insert(id, s);
        }
    }
    for (pugi::xml_node s : m_target.styles(true)->document_element().children("w:style")) {
        // Every target id is taken, including duplicates whose key is already indexed.
        m_styles.targetIds.insert(str(s.attribute("w:styleId").value()));
        const QString key = styleKey(s);
        if (!m_styles.targetByKey.contains(key)) // the first of a name wins, as a word processor finds it
            m_styles.targetByKey.insert(key, str(s.attribute("w:styleId").value()));
    }
}

void ContentImporter::fixStyleReferences(pugi::xml_node style)
{
    for (const char* ref : {"w:basedOn", "w:next", "w:link"}) {
        pugi::xml_node r = style.child(ref);
        if (!r)
            continue;
        // A referenced style that does not map is removed from the copy.
        const QString mapped = styleId(str(r.attribute("w:val").value()));
        if (mapped.isEmpty())
            style.remove_child(r);
        else
            r.attribute("w:val").set_value(bytes(mapped).constData());
    }
    if (pugi::xml_node num = style.child("w:pPr").child("w:numPr").child("w:numId"))
        num.attribute("w:val").set_value(bytes(numberingId(str(num.attribute("w:val").value()))).constData());
}

// Maps a source list id, copying its w:num and abstract definition into the target; "0" when the
// source lacks either.
QString ContentImporter::numberingId(const QString& sourceNumId)
{
    // "0" means no numbering and passes through, as does an empty id.
    if (sourceNumId.isEmpty() || sourceNumId == QLatin1String("0"))
        return sourceNumId;
    auto cached = m_memo.numIds.constFind(sourceNumId);
    if (cached != m_memo.numIds.constEnd())
        return *cached;

    pugi::xml_document* srcNumbering = m_source.numbering(false);
    pugi::xml_node num = srcNumbering ? srcNumbering->document_element().find_child_by_attribute(
                                            "w:num", "w:numId", bytes(sourceNumId).constData())
                                      : pugi::xml_node();
    if (!num) {
        // Memoised, so the lookup is not repeated for this id.
        m_memo.numIds.insert(sourceNumId, QStringLiteral("0")); // a list the source does not define
        return QStringLiteral("0");
    }
    pugi::xml_node srcRoot = srcNumbering->document_element();
    pugi::xml_node dstRoot = m_target.numbering(true)->document_element();
    const NamespaceScope srcScope = NamespaceScope::at(srcRoot);

    const QString srcAbstract = str(num.child("w:abstractNumId").attribute("w:val").value());
    // Several w:num entries can share one abstract definition; it is copied once per source
    // abstract id.
    QString dstAbstract = m_memo.abstractNums.value(srcAbstract);
    if (dstAbstract.isEmpty()) {
        pugi::xml_node abs = srcRoot.find_child_by_attribute("w:abstractNum", "w:abstractNumId",
                                                             bytes(srcAbstract).constData());
        if (!abs) {
            m_memo.numIds.insert(sourceNumId, QStringLiteral("0"));
            return QStringLiteral("0");
        }
        // New abstract id: the highest in the target plus one, or 0 when there are none.
        dstAbstract = QString::number(maxIntAttribute(dstRoot, "w:abstractNum", "w:abstractNumId") + 1);
        m_memo.abstractNums.insert(srcAbstract, dstAbstract);
        // Abstract definitions come before every w:num.
        pugi::xml_node firstNum = dstRoot.child("w:num");
        // Keeps abstract definitions ahead of every w:num in the target.
        pugi::xml_node copy = firstNum ? dstRoot.insert_copy_before(abs, firstNum) : dstRoot.append_copy(abs);
        XmlNamespaces::declareUsed(copy, srcScope);
        copy.attribute("w:abstractNumId").set_value(bytes(dstAbstract).constData());
        // A fresh list identity, so that the list does not merge with one already in the target.
        const QString nsid = QStringLiteral("%1")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .toUpper();
        // nsid is a random 32-bit value as eight upper-case hex digits, e.g. 0x1a2b gives
        // "00001A2B"; set only when the copy carries w:nsid.
        if (pugi::xml_node n = copy.child("w:nsid"))
            n.attribute("w:val").set_value(bytes(nsid).constData());
        // The abstract copy's style links, level styles and picture bullets are mapped by a queued
        // job.
        m_pending.push_back({Pending::Kind::NumberingReferences, copy, {}, {}});
    }
    // qMax keeps the first new numId at 1 even in an empty part, since 0 means no list.
    const QString dstNum = QString::number(qMax(0, maxIntAttribute(dstRoot, "w:num", "w:numId")) + 1);
    m_memo.numIds.insert(sourceNumId, dstNum);
    pugi::xml_node cleanup = dstRoot.child("w:numIdMacAtCleanup");
    // Inserted before w:numIdMacAtCleanup when present, so that element stays after every w:num.
    pugi::xml_node copy = cleanup ? dstRoot.insert_copy_before(num, cleanup) : dstRoot.append_copy(num);
    XmlNamespaces::declareUsed(copy, srcScope);
    copy.attribute("w:numId").set_value(bytes(dstNum).constData());
    // The copy points at the target's abstract definition, not the source's.
    copy.child("w:abstractNumId").attribute("w:val").set_value(bytes(dstAbstract).constData());
    // A queued job maps the styles and bullets in levels the w:num overrides.
    m_pending.push_back({Pending::Kind::NumberingReferences, copy, {}, {}});
    return dstNum;
}

// Rewrites the style and picture-bullet ids inside a copied definition, dropping those that cannot
// be mapped.
void ContentImporter::fixNumberingReferences(pugi::xml_node definition)
{
    for (const char* link : {"w:styleLink", "w:numStyleLink"}) {
        pugi::xml_node l = definition.child(link);
        if (!l)
            continue;
        const QString mapped = styleId(str(l.attribute("w:val").value()));
        if (mapped.isEmpty())
            definition.remove_child(l);
        else
            l.attribute("w:val").set_value(bytes(mapped).constData());
    }
    // Levels of an abstract definition, and levels a w:num overrides.
    QList<pugi::xml_node> levels;
    // An abstract definition holds w:lvl directly, a w:num inside w:lvlOverride; the one list
    // covers both.
    for (pugi::xml_node lvl : definition.children("w:lvl"))
        levels.append(lvl);
    for (pugi::xml_node o : definition.children("w:lvlOverride")) {
        if (pugi::xml_node lvl = o.child("w:lvl"))
            levels.append(lvl);
    }
    for (pugi::xml_node lvl : levels) {
        if (pugi::xml_node ps = lvl.child("w:pStyle")) {
            const QString mapped = styleId(str(ps.attribute("w:val").value()));
            if (mapped.isEmpty())
                lvl.remove_child(ps);
            else
                ps.attribute("w:val").set_value(bytes(mapped).constData());
        }
        if (pugi::xml_node bullet = lvl.child("w:lvlPicBulletId")) {
            const QString mapped = pictureBulletId(str(bullet.attribute("w:val").value()));
            if (mapped.isEmpty())
                lvl.remove_child(bullet); // the level's text bullet stands in
            else
                bullet.attribute("w:val").set_value(bytes(mapped).constData());
        }
    }
}

// Copies a picture bullet into the target's numbering part and returns its new id; empty when the
// source lacks it.
QString ContentImporter::pictureBulletId(const QString& sourceBulletId)
{
    auto cached = m_memo.pictureBullets.constFind(sourceBulletId);
    if (cached != m_memo.pictureBullets.constEnd())
        return *cached;
    // Found through the source main document's numbering relationship.
    const QString srcPart = m_source.mainRelatedPart(ooxml::relNumbering);
    pugi::xml_node srcRoot = srcPart.isEmpty() ? pugi::xml_node() : m_source.xml(srcPart).document_element();
    pugi::xml_node bullet = srcRoot ? srcRoot.find_child_by_attribute("w:numPicBullet", "w:numPicBulletId",
                                                                      bytes(sourceBulletId).constData())
                                    : pugi::xml_node();
    if (!bullet) {
        m_memo.pictureBullets.insert(sourceBulletId, QString());
        return {};
    }
    pugi::xml_node dstRoot = m_target.numbering(true)->document_element();
    const QString dstPart = m_target.mainRelatedPart(ooxml::relNumbering);
    // The first bullet in a target that has none gets id 0.
    const QString id = QString::number(maxIntAttribute(dstRoot, "w:numPicBullet", "w:numPicBulletId") + 1);
    m_memo.pictureBullets.insert(sourceBulletId, id);
    // Picture bullets come first in the numbering part.
    pugi::xml_node last;
    for (pugi::xml_node b : dstRoot.children("w:numPicBullet"))
        last = b;
    // After the last existing bullet, or first in the part when there is none.
    pugi::xml_node copy = last ? dstRoot.insert_copy_after(bullet, last) : dstRoot.prepend_copy(bullet);
    XmlNamespaces::declareUsed(copy, NamespaceScope::at(srcRoot));
    copy.attribute("w:numPicBulletId").set_value(bytes(id).constData());
    // The bullet's picture is a relationship of the numbering part, so the copy is remapped
    // between the two numbering parts.
    m_pending.push_back({Pending::Kind::Remap, copy, srcPart, dstPart});
    return id;
}

// Copies a footnote or endnote into the target and returns its new id; empty when the source lacks
// it.
QString ContentImporter::mapNote(bool footnote, const QString& id)
{
    // Footnotes and endnotes have separate id spaces, so each has its own memo.
    QHash<QString, QString>& memo = footnote ? m_memo.footnotes : m_memo.endnotes;
    auto cached = memo.constFind(id);
    if (cached != memo.constEnd())
        return *cached;
    const char* relType = footnote ? ooxml::relFootnotes : ooxml::relEndnotes;
    const char* element = footnote ? "w:footnote" : "w:endnote";
    const QString srcPart = m_source.mainRelatedPart(relType);
    pugi::xml_node note = srcPart.isEmpty()
                              ? pugi::xml_node()
                              : m_source.xml(srcPart).document_element().find_child_by_attribute(
                                    element, "w:id", bytes(id).constData());
    if (!note) {
        memo.insert(id, QString());
        return {};
    }
    QString dstPart = m_target.mainRelatedPart(relType);
    // A target without a notes part of this kind gets one, with the two separator notes and a
    // relationship from its main document.
    if (dstPart.isEmpty()) {
        dstPart = footnote ? QStringLiteral("word/footnotes.xml") : QStringLiteral("word/endnotes.xml");
        const char* root = footnote ? "w:footnotes" : "w:endnotes";
        m_target.createXmlPart(dstPart, root,
                               QString::fromLatin1(footnote ? ooxml::ctFootnotes : ooxml::ctEndnotes));
        pugi::xml_document separators;
        // element + 2 skips "w:", so %1 becomes "footnote" or "endnote".
        const QByteArray sep =
            QString::fromLatin1(noteSeparators).arg(QString::fromLatin1(element + 2)).toUtf8();
        // The fragment has two roots and uses the w prefix, so it is parsed inside one element
        // declaring it; only that element's children are copied.
        const QByteArray wrapped = "<x xmlns:w=\"" + QByteArray(ooxml::nsW) + "\">" + sep + "</x>";
        separators.load_buffer(wrapped.constData(), size_t(wrapped.size()));
        for (pugi::xml_node s : separators.document_element().children())
            m_target.xml(dstPart).document_element().append_copy(s);
        m_target.addRelationship(m_targetMain, QString::fromLatin1(relType),
                                 DocxPackage::relativeTarget(m_targetMain, dstPart));
    }
    pugi::xml_node dstRoot = m_target.xml(dstPart).document_element();
    // Ids start above the separators' -1 and 0: the first note copied into a new part gets 1.
    const QString newId = QString::number(qMax(0, maxIntAttribute(dstRoot, element, "w:id")) + 1);
    memo.insert(id, newId);
    pugi::xml_node copy = dstRoot.append_copy(note);
    XmlNamespaces::declareUsed(copy, NamespaceScope::at(note.parent()));
    copy.attribute("w:id").set_value(bytes(newId).constData());
    // The note's content may hold its own references, relative to the notes parts; the queued job
    // remaps them.
    m_pending.push_back({Pending::Kind::Remap, copy, srcPart, dstPart});
    return newId;
}

int ContentImporter::nextBookmarkId()
{
    // A negative counter means the target has not been scanned yet; the scan runs on this
    // importer's first bookmark.
    if (m_nextBookmark < 0) {
        // Bookmark ids are unique across the whole document, notes and headers included.
        DocxPackage::Bookmarks existing = m_target.bookmarks();
        // Existing names join the set, so renaming in remap avoids them too.
        m_bookmarkNames = std::move(existing.names);
        m_nextBookmark = existing.highestId + 1;
    }
    // Each call hands out the next id, so none is given twice by this importer.
    return m_nextBookmark++;
}

} // namespace korvo::word
