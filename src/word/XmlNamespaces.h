#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <pugixml.hpp>

#include <vector>

namespace korvo::word {

// The namespace bindings in force at a point of a pugixml tree. pugixml keeps names as written
// ("w:p"), so whoever needs to know what a prefix means, or has to keep it meaning the same when
// content moves between parts, asks a scope. Walks push and pop one element at a time.
class NamespaceScope
{
public:
    // The bindings in force at `node`, its own declarations included.
    static NamespaceScope at(pugi::xml_node node);

    // Adds the declarations of `element`; leave() takes back those of the last element entered.
    void enter(pugi::xml_node element);
    void leave(pugi::xml_node element = {});

    // The namespace a prefix ("" for the default namespace) stands for, or "" when unbound.
    QByteArray uri(QByteArrayView prefix) const;
    bool isBound(QByteArrayView prefix) const;
    // A prefix bound to `uri`, or a null array.
    QByteArray prefixFor(QByteArrayView uri) const;

    // The namespace of an element's or attribute's name; attributes without prefix have none.
    QByteArray elementUri(const char* qualifiedName) const;
    QByteArray attributeUri(const char* qualifiedName) const;

    // Prefixes the markup-compatibility Ignorable attributes in force let readers ignore.
    bool isIgnorable(QByteArrayView prefix) const;

private:
    struct Binding
    {
        QByteArray prefix;
        QByteArray uri;
    };
    // The declarations in force, outermost first: a lookup goes from the innermost, and a scope holds a
    // few dozen at most.
    const Binding* find(QByteArrayView prefix) const;
    std::vector<Binding> m_bindings;
    QHash<QByteArray, int> m_ignorable;
    std::vector<QByteArray> m_ignored;
    // What each entered element added, as ends of the two lists (most elements add nothing).
    struct Frame
    {
        quint32 declaredEnd;
        quint32 ignoredEnd;
    };
    std::vector<Frame> m_frames;
};

// Helpers for qualified names and for keeping content's prefixes declared where it is moved to.
class XmlNamespaces
{
public:
    static QByteArrayView prefixOf(const char* qualifiedName);
    static const char* localName(const char* qualifiedName);
    static bool isDeclaration(const char* attributeName);

    // The attribute of `element` in namespace `uri` with local name `local` (a null attribute when
    // missing); `scope` is in force at the element.
    static pugi::xml_attribute attribute(pugi::xml_node element, const NamespaceScope& scope, const char* uri,
                                         const char* local);

    // After `copy` has been inserted into another part: every prefix the copy uses but does not
    // declare itself is made to mean in its new place what it meant in its source, where
    // `sourceScope` was in force (the source node's parent). Missing bindings are declared on the
    // part's root, together with the prefix's place in mc:Ignorable when the source let readers
    // ignore it; a prefix the target binds otherwise is declared on the copy itself. Prefixes named
    // in mc:Ignorable, mc:Choice/@Requires and the other compatibility attributes count as used.
    static void declareUsed(pugi::xml_node copy, const NamespaceScope& sourceScope);

    // The usual namespace of a prefix Office writes, for content that uses one undeclared.
    static QByteArray wellKnownUri(QByteArrayView prefix);
};

} // namespace korvo::word
