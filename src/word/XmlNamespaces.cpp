/*
 * Tracks which namespace each prefix means at a point in an XML tree and repairs declarations
 * after a subtree is copied between parts. NamespaceScope keeps a stack of prefix bindings and of
 * prefixes listed in markup-compatibility Ignorable attributes. enter() pushes an element's
 * entries, leave() truncates back to the previous frame, and at() builds one node's scope by
 * entering its ancestors. declareUsed walks a copy for prefixes it uses without declaring, binds
 * each on the part root or on the copy, and keeps the Ignorable lists in step with those bindings.
 */
#include "word/XmlNamespaces.h"

#include "word/OoxmlNames.h"
#include "word/XmlTree.h"

#include <cstring>

namespace korvo::word {

namespace {

// A key for lookups that does not copy the bytes.
QByteArray key(QByteArrayView v)
{
    // The result borrows the view's bytes and is valid only while they are; here it serves lookups
    // only.
    return QByteArray::fromRawData(v.data(), v.size());
}

// Splits on the four XML whitespace characters; runs of whitespace give no empty tokens, so "
// w14\tw15 " yields w14 and w15 and an empty value yields none. The views point into value and
// stay valid only while it is unchanged.
QList<QByteArrayView> tokens(const char* value)
{
    QList<QByteArrayView> out;
    const char* p = value;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        if (p > start)
            out.append(QByteArrayView(start, p - start));
    }
    return out;
}

bool isMarkupCompatibility(const QByteArray& uri)
{
    return uri == ooxml::nsMc;
}

// Declares a namespace on an element, next to the declarations it already has.
void declare(pugi::xml_node element, const QByteArray& attributeName, const char* uri)
{
    // Skips the leading run of declarations, so on an element with xmlns:w followed by w:rsidR the
    // new declaration goes between the two.
    pugi::xml_attribute firstOther = element.first_attribute();
    while (firstOther && XmlNamespaces::isDeclaration(firstOther.name()))
        firstOther = firstOther.next_attribute();
    pugi::xml_attribute a = firstOther
                                ? element.insert_attribute_before(attributeName.constData(), firstOther)
                                : element.append_attribute(attributeName.constData());
    a.set_value(uri);
}

// The mc:Ignorable attribute of an element (whatever its prefix), or a null attribute.
pugi::xml_attribute ignorableAttribute(pugi::xml_node element, const NamespaceScope& scope)
{
    return XmlNamespaces::attribute(element, scope, ooxml::nsMc, "Ignorable");
}

// Lists `prefix` in the mc:Ignorable attribute of `holder`, declaring the markup-compatibility
// namespace there when nothing is bound to it. Prefixes the list names but nothing declares are
// dropped from it on the way: a reader must be able to resolve every prefix listed.
void addIgnorable(pugi::xml_node holder, QByteArrayView prefix)
{
    NamespaceScope scope = NamespaceScope::at(holder);
    pugi::xml_attribute attr = ignorableAttribute(holder, scope);
    if (!attr) {
        // prefixFor gives a null array when nothing is bound; then the first unbound name of mc,
        // mc2, mc3 and so on is declared on the holder.
        QByteArray mc = scope.prefixFor(ooxml::nsMc);
        if (mc.isNull() || mc.isEmpty()) {
            mc = "mc";
            for (int i = 2; scope.isBound(mc); ++i)
                mc = "mc" + QByteArray::number(i);
            declare(holder, "xmlns:" + mc, ooxml::nsMc);
        }
        attr = holder.attribute((mc + ":Ignorable").constData());
        if (!attr)
            attr = holder.append_attribute((mc + ":Ignorable").constData());
    }
    QByteArray value;
    bool listed = false;
    // The list is rebuilt from copies of the tokens, because set_value below replaces the buffer
    // the views point into. Example: "w14 x9" with x9 undeclared, adding w15, becomes "w14 w15";
    // the added prefix itself is not checked.
    for (QByteArrayView t : tokens(attr.value())) {
        if (!scope.isBound(t))
            continue;
        listed = listed || t == prefix;
        if (!value.isEmpty())
            value += ' ';
        value += t.toByteArray();
    }
    if (!listed) {
        if (!value.isEmpty())
            value += ' ';
        value += prefix.toByteArray();
    }
    attr.set_value(value.constData());
}

} // namespace

// ---- NamespaceScope ---------------------------------------------------------------------------------

NamespaceScope NamespaceScope::at(pugi::xml_node node)
{
    // Ancestors are collected innermost first and entered outermost first, so an inner
    // redeclaration is pushed later and wins in find(); the document node is skipped, and the
    // node's own declarations are included.
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n.type() == pugi::node_element)
            chain.push_back(n);
    }
    NamespaceScope scope;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        scope.enter(*it);
    return scope;
}

const NamespaceScope::Binding* NamespaceScope::find(QByteArrayView prefix) const
{
    // Searches from the latest binding, so the innermost declaration of a prefix shadows outer
    // ones.
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (QByteArrayView(it->prefix) == prefix)
            return &*it;
    }
    return nullptr;
}

void NamespaceScope::enter(pugi::xml_node element)
{
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (!XmlNamespaces::isDeclaration(n))
            continue;
        // n[5] is 0 for a bare xmlns, which binds the default namespace under the empty prefix;
        // for xmlns:w the prefix starts after the colon, at n[6].
        m_bindings.push_back({n[5] ? QByteArray(n + 6) : QByteArray(""), QByteArray(a.value())});
    }
    // After the declarations: the compatibility namespace may be declared on this very element.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (XmlNamespaces::isDeclaration(n) || std::strcmp(XmlNamespaces::localName(n), "Ignorable") != 0 ||
            !isMarkupCompatibility(attributeUri(n)))
            continue;
        // Each listed prefix is counted, since nested elements may list the same one, and recorded
        // in m_ignored so leave() undoes exactly this element's entries.
        for (QByteArrayView t : tokens(a.value())) {
            const QByteArray p = t.toByteArray();
            ++m_ignorable[p];
            m_ignored.push_back(p);
        }
    }
    // The frame marks where this element's additions end; once it is popped, the previous frame's
    // marks tell leave() how far to truncate.
    m_frames.push_back({quint32(m_bindings.size()), quint32(m_ignored.size())});
}

void NamespaceScope::leave(pugi::xml_node)
{
    // The element argument is unused, so calls must mirror enter() in last-in, first-out order;
    // with no frame left the call does nothing, and leaving the outermost frame empties both
    // stacks.
    if (m_frames.empty())
        return;
    m_frames.pop_back();
    const Frame below = m_frames.empty() ? Frame{0, 0} : m_frames.back();
    m_bindings.resize(below.declaredEnd);
    while (m_ignored.size() > below.ignoredEnd) {
        // A count that reaches zero is removed, so isIgnorable reports false once no open element
        // lists the prefix.
        if (--m_ignorable[m_ignored.back()] <= 0)
            m_ignorable.remove(m_ignored.back());
        m_ignored.pop_back();
    }
}

bool NamespaceScope::isBound(QByteArrayView prefix) const
{
    // The xml prefix is bound by definition in XML namespaces and needs no declaration.
    if (prefix == "xml")
        return true;
    return find(prefix) != nullptr;
}

QByteArray NamespaceScope::uri(QByteArrayView prefix) const
{
    if (prefix == "xml")
        return QByteArray(ooxml::nsXml);
    const Binding* b = find(prefix);
    // An unbound prefix gives a null array.
    return b ? b->uri : QByteArray();
}

QByteArray NamespaceScope::prefixFor(QByteArrayView uri) const
{
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        // The default namespace is skipped, having no prefix to return, and a binding counts only
        // while find() still resolves its prefix to it: with outer xmlns:a="U" shadowed by inner
        // xmlns:a="V", prefixFor("U") returns null.
        if (QByteArrayView(it->uri) == uri && !it->prefix.isEmpty() && find(it->prefix) == &*it)
            return it->prefix;
    }
    return {};
}

QByteArray NamespaceScope::elementUri(const char* qualifiedName) const
{
    // An unprefixed element gets the empty prefix and so resolves to the default namespace.
    return uri(XmlNamespaces::prefixOf(qualifiedName));
}

QByteArray NamespaceScope::attributeUri(const char* qualifiedName) const
{
    const QByteArrayView prefix = XmlNamespaces::prefixOf(qualifiedName);
    // Unprefixed attributes are in no namespace, whatever the default namespace is.
    return prefix.isEmpty() ? QByteArray() : uri(prefix);
}

bool NamespaceScope::isIgnorable(QByteArrayView prefix) const
{
    return m_ignorable.contains(key(prefix));
}

// ---- XmlNamespaces ----------------------------------------------------------------------------------

QByteArrayView XmlNamespaces::prefixOf(const char* qualifiedName)
{
    const char* colon = std::strchr(qualifiedName, ':');
    // Only the first colon splits; with none the result is an empty, non-null view, which matches
    // the empty prefix of a default-namespace binding.
    return colon ? QByteArrayView(qualifiedName, colon - qualifiedName) : QByteArrayView("", qsizetype(0));
}

const char* XmlNamespaces::localName(const char* qualifiedName)
{
    const char* colon = std::strchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

bool XmlNamespaces::isDeclaration(const char* attributeName)
{
    // Matches xmlns and xmlns:prefix, but not a name such as xmlnsx.
    return std::strncmp(attributeName, "xmlns", 5) == 0 && (attributeName[5] == 0 || attributeName[5] == ':');
}

pugi::xml_attribute XmlNamespaces::attribute(pugi::xml_node element, const NamespaceScope& scope,
                                             const char* uri, const char* local)
{
    // Matching goes by resolved namespace, not the written prefix, so x:Ignorable with x bound to
    // the compatibility namespace is found too; unprefixed attributes resolve to a null URI and
    // match no namespace.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (std::strcmp(localName(n), local) != 0 || isDeclaration(n))
            continue;
        if (scope.attributeUri(n) == uri)
            return a;
    }
    return {};
}

void XmlNamespaces::declareUsed(pugi::xml_node copy, const NamespaceScope& sourceScope)
{
    // A copy not yet under a parent has no target scope to compare against, so nothing is
    // declared.
    if (!copy || !copy.parent())
        return;
    // The prefixes the copy uses without declaring them itself, in order of first use.
    NamespaceScope local;
    // local holds only the copy's own declarations as the walk descends, so a prefix declared
    // deeper than its first use still counts as free.
    QList<QByteArray> free;
    QSet<QByteArray> seen;
    auto use = [&](QByteArrayView prefix) {
        if (prefix == "xml" || local.isBound(prefix))
            return;
        const QByteArray p = prefix.toByteArray();
        if (!seen.contains(p)) {
            seen.insert(p);
            free.append(p);
        }
    };
    // What a prefix means inside the copy: its own declarations first, then the source's.
    auto meaning = [&](QByteArrayView prefix) {
        if (local.isBound(prefix))
            return local.uri(prefix);
        if (sourceScope.isBound(prefix))
            return sourceScope.uri(prefix);
        return wellKnownUri(prefix);
    };
    XmlTree::walk(copy, local, [&](pugi::xml_node e, const NamespaceScope&) {
        const QByteArrayView elementPrefix = prefixOf(e.name());
        use(elementPrefix);
        // An mc:Choice names prefixes in its unprefixed Requires attribute; those must resolve as
        // well.
        const bool choice =
            isMarkupCompatibility(meaning(elementPrefix)) && std::strcmp(localName(e.name()), "Choice") == 0;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            if (isDeclaration(n))
                continue;
            const QByteArrayView prefix = prefixOf(n);
            const char* l = localName(n);
            if (prefix.isEmpty()) {
                if (choice && !std::strcmp(l, "Requires")) {
                    for (QByteArrayView t : tokens(a.value()))
                        use(t);
                }
                continue;
            }
            use(prefix);
            if (!isMarkupCompatibility(meaning(prefix)))
                continue;
            // Ignorable and MustUnderstand list bare prefixes; the three below list qualified
            // names such as w14:shadow, whose prefix is the part before the colon. A token
            // starting with a colon names no prefix.
            if (!std::strcmp(l, "Ignorable") || !std::strcmp(l, "MustUnderstand")) {
                for (QByteArrayView t : tokens(a.value()))
                    use(t);
            } else if (!std::strcmp(l, "ProcessContent") || !std::strcmp(l, "PreserveElements") ||
                       !std::strcmp(l, "PreserveAttributes")) {
                for (QByteArrayView t : tokens(a.value())) {
                    const qsizetype colon = t.indexOf(':');
                    if (colon > 0)
                        use(t.first(colon));
                }
            }
        }
        return true;
    });
    if (free.isEmpty())
        return;

    // The part's root element: the first element child of the document node, past the declaration.
    pugi::xml_node root = copy.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    // target holds the bindings in force where the copy sits, without the copy's own; atRoot holds
    // those visible on the root.
    const NamespaceScope target = NamespaceScope::at(copy.parent());
    const NamespaceScope atRoot = NamespaceScope::at(root);
    for (const QByteArray& prefix : free) {
        // The source's binding comes before the table, so a source that binds w to another URI
        // keeps that meaning.
        QByteArray uri = sourceScope.isBound(prefix) ? sourceScope.uri(prefix) : wellKnownUri(prefix);
        if (uri.isEmpty() && !sourceScope.isBound(prefix)) {
            // Unknown and undeclared in the source too: only an inherited default namespace can be undone.
            if (prefix.isEmpty() && !target.uri("").isEmpty())
                declare(copy, "xmlns", "");
            continue;
        }
        // Only a prefixed namespace can be listed in mc:Ignorable.
        const bool ignorable = !prefix.isEmpty() && sourceScope.isIgnorable(prefix);
        if (target.isBound(prefix) && target.uri(prefix) == uri) {
            // The root's list is extended only when the root itself binds the prefix to this URI,
            // because every prefix in that list must resolve on the root.
            if (ignorable && !target.isIgnorable(prefix) && atRoot.isBound(prefix) &&
                atRoot.uri(prefix) == uri)
                addIgnorable(root, prefix);
            continue;
        }
        // A binding the target lacks goes on the part's root, as Office writes them; one the target
        // uses for something else is declared where the copy needs it.
        const bool onRoot = !prefix.isEmpty() && !target.isBound(prefix) && !atRoot.isBound(prefix);
        pugi::xml_node holder = onRoot ? root : copy;
        declare(holder, prefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + prefix, uri.constData());
        if (ignorable)
            addIgnorable(holder, prefix);
    }
}

QByteArray XmlNamespaces::wellKnownUri(QByteArrayView prefix)
{
    // Built once on first use; a prefix missing from the table, the empty prefix included, yields
    // a null array.
    static const QHash<QByteArray, QByteArray> known = {
        {"w", ooxml::nsW},
        {"r", ooxml::nsR},
        {"wp", ooxml::nsWp},
        {"a", ooxml::nsA},
        {"pic", ooxml::nsPic},
        {"m", ooxml::nsM},
        {"mc", ooxml::nsMc},
        {"v", ooxml::nsV},
        {"o", ooxml::nsO},
        {"w10", ooxml::nsW10},
        {"wps", ooxml::nsWps},
        {"c", ooxml::nsChart},
        {"asvg", ooxml::nsSvg},
        {"w14", ooxml::nsW14},
        {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
        {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
        {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
        {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
        {"w16du", "http://schemas.microsoft.com/office/word/2023/wordml/word16du"},
        {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
        {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
        {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
        {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
        {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
        {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
        {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
        {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
        {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    };
    return known.value(key(prefix));
}

} // namespace korvo::word
