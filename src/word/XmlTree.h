#pragma once

#include "word/XmlNamespaces.h"

#include <pugixml.hpp>

namespace korvo::word {

// Walking and removing element trees without recursion: content from outside may nest elements
// hundreds of thousands deep, far beyond what a thread's stack holds one frame per level.
class XmlTree
{
public:
    // Visits `root` and its descendant elements in document order. `visit(element, scope)` sees the
    // namespace bindings in force at the element (its own declarations included) and returns whether
    // to descend into it. `scope` holds the bindings above `root` when the walk starts.
    template <typename Visit> static void walk(pugi::xml_node root, NamespaceScope& scope, Visit&& visit);

    // Removes a node and everything below it, deepest first (pugixml frees a subtree recursively).
    static void remove(pugi::xml_node node);
    // Removes every child of a node, deepest first.
    static void removeChildren(pugi::xml_node node);

private:
    static pugi::xml_node firstElement(pugi::xml_node parent);
    static pugi::xml_node nextElement(pugi::xml_node node);
};

template <typename Visit> void XmlTree::walk(pugi::xml_node root, NamespaceScope& scope, Visit&& visit)
{
    if (root.type() != pugi::node_element)
        return;
    pugi::xml_node node = root;
    scope.enter(node);
    bool descend = visit(node, scope);
    for (;;) {
        pugi::xml_node child = descend ? firstElement(node) : pugi::xml_node();
        if (child) {
            node = child;
        } else {
            // Leave elements until one has a following sibling, or the root is left.
            pugi::xml_node next;
            for (;;) {
                scope.leave(node);
                if (node == root)
                    return;
                next = nextElement(node);
                if (next)
                    break;
                node = node.parent();
            }
            node = next;
        }
        scope.enter(node);
        descend = visit(node, scope);
    }
}

} // namespace korvo::word
