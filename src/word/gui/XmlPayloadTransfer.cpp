/*
 * Moves carried WordprocessingML between DocxPackage documents. capture serialises the chosen
 * nodes of the source's main part, copies the root's namespace declarations and mc:Ignorable, and
 * collects each relationship the XML names, together with the bytes of internal parts. An
 * XmlPayloadTransfer bound to one target then inserts payloads: it maps each resource to a target
 * relationship id, merges namespaces into the target root, rewrites the relationship attributes,
 * copies the elements under the given parent and renumbers wp:docPr ids. The resource map and the
 * set of drawing ids persist across calls on one instance, so sharing and uniqueness hold among
 * the inserts made through the same instance.
 */
#include "word/gui/XmlPayloadTransfer.h"

#include "word/DocxPackage.h"
#include "word/XmlIo.h"
#include "word/gui/XmlWalk.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cstring>

namespace korvo::word {

namespace {

template <typename F> void forEachElement(pugi::xml_node node, F&& f)
{
    XmlWalk::elements(node, f);
}

// The key under which identical resources are shared: external ones by type and address, internal
// ones by type and the SHA-1 of their bytes, so two pictures with equal bytes under different ids
// map to one target part.
QString resourceKey(const XmlResource& r)
{
    if (r.external)
        return QStringLiteral("x|") + r.type + QLatin1Char('|') + r.target;
    return QStringLiteral("p|") + r.type + QLatin1Char('|') +
           QString::fromLatin1(QCryptographicHash::hash(r.data, QCryptographicHash::Sha1).toHex());
}

} // namespace

bool XmlPayloadTransfer::isRelationshipAttribute(const char* name)
{
    // Any attribute with the r: prefix (r:id, r:embed and the like), plus o:relid; matching is by
    // qualified name, so another prefix bound to the same namespace is not recognised.
    return std::strncmp(name, "r:", 2) == 0 || std::strcmp(name, "o:relid") == 0;
}

XmlPayload XmlPayloadTransfer::capture(DocxPackage& source, const QList<pugi::xml_node>& nodes,
                                       XmlPayload::Kind kind)
{
    XmlPayload p;
    p.kind = kind;
    const QString part = source.mainPartName();
    for (pugi::xml_node n : nodes)
        p.xml += XmlIo::serialize(n);

    pugi::xml_node root = source.document().document_element();
    for (pugi::xml_attribute a : root.attributes()) {
        // a.name() + 6 skips "xmlns:" and keeps the prefix; a default xmlns without a prefix is
        // not collected.
        if (std::strncmp(a.name(), "xmlns:", 6) == 0)
            p.namespaces.append({QByteArray(a.name() + 6), QByteArray(a.value())});
        else if (std::strcmp(a.name(), "mc:Ignorable") == 0)
            p.ignorable = a.value();
    }

    // Each id is looked up only once, even when several elements refer to it.
    QSet<QString> seen;
    for (pugi::xml_node n : nodes) {
        forEachElement(n, [&](pugi::xml_node e) {
            for (pugi::xml_attribute a : e.attributes()) {
                if (!isRelationshipAttribute(a.name()) || !*a.value())
                    continue;
                const QString id = str(a.value());
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                const Relationship rel = source.relationship(part, id);
                // Ids with no relationship in the source part are left out, and insert then leaves
                // those attribute values unchanged.
                if (!rel.isValid())
                    continue;
                XmlResource r;
                r.id = id;
                r.type = rel.type;
                r.target = rel.target;
                r.external = rel.external;
                if (!rel.external) {
                    const QString target = source.targetPart(part, id);
                    // An internal relationship whose target part cannot be resolved is dropped
                    // entirely.
                    if (target.isEmpty())
                        continue;
                    r.data = source.partData(target);
                }
                p.resources.append(r);
            }
        });
    }
    return p;
}

XmlPayloadTransfer::XmlPayloadTransfer(DocxPackage& target) : m_target(target), m_part(target.mainPartName())
{
    // Starts from the target's next free drawing id; m_drawingIds records only the ids this
    // instance hands out or meets in inserted XML.
    m_nextDrawingId = target.nextDrawingId();
}

unsigned XmlPayloadTransfer::newDrawingId()
{
    // Skips ids already taken, then reserves the one it returns: with a counter of 5 and ids 5 and
    // 6 taken, it returns 7 and leaves the counter at 8.
    while (m_drawingIds.contains(m_nextDrawingId))
        ++m_nextDrawingId;
    m_drawingIds.insert(m_nextDrawingId);
    return m_nextDrawingId++;
}

QString XmlPayloadTransfer::mapResource(const XmlResource& r)
{
    const QString key = resourceKey(r);
    // A second resource with the same key gets the id chosen the first time, without another
    // lookup or another copied part.
    if (auto it = m_mapped.constFind(key); it != m_mapped.constEnd())
        return *it;

    QString id;
    const Relationship same = m_target.relationship(m_part, r.id);
    // The source's own id is kept when the target has a relationship with that id, type and
    // externality that points at the same address or at identical part bytes, as when XML returns
    // to the document it came from.
    if (same.isValid() && same.type == r.type && same.external == r.external) {
        if (r.external ? same.target == r.target
                       : m_target.partData(m_target.targetPart(m_part, r.id)) == r.data)
            id = r.id;
    }
    // An external address reuses any matching relationship the part already has and is added as a
    // new one only if none exists.
    if (id.isEmpty() && r.external) {
        for (const Relationship& rel : m_target.relationships(m_part)) {
            if (rel.external && rel.type == r.type && rel.target == r.target) {
                id = rel.id;
                break;
            }
        }
        if (id.isEmpty())
            id = m_target.addRelationship(m_part, r.type, r.target, true);
    }
    // Internal parts not matched above are always copied as new media; the extension comes from
    // the source target, so "media/image1.PNG" gives "png", and a target without a suffix gives
    // "bin".
    if (id.isEmpty()) {
        QString ext = QFileInfo(r.target).suffix().toLower();
        if (ext.isEmpty())
            ext = QStringLiteral("bin");
        id = m_target.addMedia(m_part, r.data, ext, r.type.toUtf8().constData());
    }
    m_mapped.insert(key, id);
    return id;
}

void XmlPayloadTransfer::mergeNamespaces(const XmlPayload& payload)
{
    pugi::xml_node root = m_target.document().document_element();
    QList<QByteArray> added;
    for (const auto& ns : payload.namespaces) {
        const QByteArray name = "xmlns:" + ns.first;
        if (root.attribute(name.constData()))
            continue;
        root.append_attribute(name.constData()) = ns.second.constData();
        added.append(ns.first);
    }
    // mc:Ignorable is only touched for prefixes this call declared; prefixes the target already
    // had keep the target's own list.
    if (added.isEmpty() || payload.ignorable.isEmpty())
        return;
    const QList<QByteArray> sourceIgnorable = payload.ignorable.split(' ');
    pugi::xml_attribute ign = root.attribute("mc:Ignorable");
    QList<QByteArray> current = ign ? QByteArray(ign.value()).split(' ') : QList<QByteArray>();
    bool changed = false;
    for (const QByteArray& prefix : added) {
        if (sourceIgnorable.contains(prefix) && !current.contains(prefix)) {
            current.append(prefix);
            changed = true;
        }
    }
    if (!changed)
        return;
    // Splitting an empty or double-spaced value yields empty entries, which are removed before
    // joining.
    current.removeAll(QByteArray());
    if (!ign) {
        // mc:Ignorable needs the mc prefix declared, so the declaration is added when the target
        // root lacks it.
        if (!root.attribute("xmlns:mc"))
            root.append_attribute("xmlns:mc") = "http://schemas.openxmlformats.org/markup-compatibility/2006";
        ign = root.append_attribute("mc:Ignorable");
    }
    ign = current.join(' ').constData();
}

void XmlPayloadTransfer::renumberDrawings(pugi::xml_node node)
{
    forEachElement(node, [&](pugi::xml_node e) {
        if (std::strcmp(e.name(), "wp:docPr") != 0)
            return;
        pugi::xml_attribute id = e.attribute("id");
        if (!id)
            return;
        unsigned value = id.as_uint();
        // Id 0, or an id already seen, is replaced with the counter; the first use of an unseen id
        // is kept. With the counter at 3 and two drawings both using id 3, the first keeps 3 and
        // moves the counter to 4, and the second becomes 4.
        if (value == 0 || m_drawingIds.contains(value)) {
            value = m_nextDrawingId++;
            id = value;
        }
        m_drawingIds.insert(value);
        if (value >= m_nextDrawingId)
            m_nextDrawingId = value + 1;
    });
}

QList<pugi::xml_node> XmlPayloadTransfer::insert(const XmlPayload& payload, pugi::xml_node parent,
                                                 pugi::xml_node before)
{
    QList<pugi::xml_node> out;
    if (payload.isNull())
        return out;
    pugi::xml_document tmp;
    // Parsing as a fragment lets payload.xml hold several sibling elements; declaration and
    // doctype nodes are not kept.
    const unsigned flags =
        (XmlIo::parseFlags & ~(pugi::parse_declaration | pugi::parse_doctype)) | pugi::parse_fragment;
    // A payload may come from another program through the clipboard: held to the nesting bound of
    // package parts, like everything the document engine walks.
    if (!tmp.load_buffer(payload.xml.constData(), size_t(payload.xml.size()), flags, pugi::encoding_utf8) ||
        XmlIo::nestsDeeperThan(tmp, XmlIo::defaultMaxDepth))
        return out;

    // Resources are mapped, and may be added to the target, before any element is copied; a failed
    // parse above returns before touching the target.
    QHash<QString, QString> ids;
    for (const XmlResource& r : payload.resources)
        ids.insert(r.id, mapResource(r));
    mergeNamespaces(payload);

    for (pugi::xml_node n : tmp.children()) {
        if (n.type() != pugi::node_element)
            continue;
        forEachElement(n, [&](pugi::xml_node e) {
            for (pugi::xml_attribute a : e.attributes()) {
                if (isRelationshipAttribute(a.name())) {
                    // Only ids listed among the payload's resources are rewritten; any other value
                    // stays as it is.
                    if (auto it = ids.constFind(str(a.value())); it != ids.constEnd())
                        a = it->toUtf8().constData();
                }
            }
        });
        // The copies belong to the target document; tmp is freed on return, so only the copies are
        // returned.
        pugi::xml_node copy = before ? parent.insert_copy_before(n, before) : parent.append_copy(n);
        // Renumbering runs on the copy, so ids are counted against what actually lands in the
        // target.
        renumberDrawings(copy);
        out.append(copy);
    }
    return out;
}

} // namespace korvo::word
