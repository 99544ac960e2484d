/*
 * Finds element children and siblings past text and comments, and removes subtrees one leaf at a
 * time so that pugixml never frees a deep subtree recursively.
 */
#include "word/XmlTree.h"

namespace korvo::word {

pugi::xml_node XmlTree::firstElement(pugi::xml_node parent)
{
    pugi::xml_node c = parent.first_child();
    while (c && c.type() != pugi::node_element)
        c = c.next_sibling();
    return c;
}

pugi::xml_node XmlTree::nextElement(pugi::xml_node node)
{
    pugi::xml_node c = node.next_sibling();
    while (c && c.type() != pugi::node_element)
        c = c.next_sibling();
    return c;
}

void XmlTree::remove(pugi::xml_node node)
{
    // A null node, or one without a parent such as the document node, is left as it is.
    if (!node || !node.parent())
        return;
    pugi::xml_node current = node;
    for (;;) {
        // Goes down last children to a leaf.
        while (pugi::xml_node last = current.last_child())
            current = last;
        pugi::xml_node parent = current.parent();
        // Once the leaf is `node` itself, everything below it is gone.
        const bool done = current == node;
        parent.remove_child(current); // a leaf: nothing below it to free
        if (done)
            return;
        current = parent;
    }
}

void XmlTree::removeChildren(pugi::xml_node node)
{
    while (pugi::xml_node c = node.first_child())
        remove(c);
}

} // namespace korvo::word
