#pragma once

#include <pugixml.hpp>

#include <type_traits>
#include <utility>

namespace korvo::word {

// Visits the elements of a subtree in document order without recursion: documents from outside may
// nest deeply, and a walker that recursed per element would run out of stack.
class XmlWalk
{
public:
    enum class Step
    {
        Continue,     // go into the children
        SkipChildren, // leave the children out
        Stop,         // end the walk at once (no further visits, no leave calls)
    };

    // Calls visit(element) for the root (when it is an element) and every element below it. The
    // visitor returns nothing to go on, or a Step.
    template <typename F> static void elements(pugi::xml_node root, F&& visit)
    {
        tree(root, std::forward<F>(visit), [](pugi::xml_node) {});
    }

    // Calls enter(element) before the children of an element and leave(element) after them; leave is
    // called for every element whose enter did not stop the walk, also when its children were
    // skipped, so enter and leave pair like opening and closing tags.
    template <typename Enter, typename Leave>
    static void tree(pugi::xml_node root, Enter&& enter, Leave&& leave)
    {
        if (!root)
            return;
        pugi::xml_node n = root;
        for (;;) {
            bool descend = false;
            if (n.type() == pugi::node_element) {
                Step step = Step::Continue;
                if constexpr (std::is_same_v<decltype(enter(n)), Step>)
                    step = enter(n);
                else
                    enter(n);
                if (step == Step::Stop)
                    return;
                descend = step == Step::Continue;
            } else {
                descend = n == root; // a document node: its children
            }
            if (descend && n.first_child()) {
                n = n.first_child();
                continue;
            }
            // n and everything below it are done: close it and the ancestors it finishes.
            for (;;) {
                if (n.type() == pugi::node_element)
                    leave(n);
                if (n == root)
                    return;
                if (pugi::xml_node next = n.next_sibling()) {
                    n = next;
                    break;
                }
                n = n.parent();
            }
        }
    }

    // Depth of the deepest element below `root`, counting root's children as 1; stops counting as
    // soon as `limit` is passed and returns limit + 1.
    static int depth(pugi::xml_node root, int limit)
    {
        int depth = 0;
        int deepest = 0;
        pugi::xml_node n = root.first_child();
        while (n) {
            if (n.type() == pugi::node_element) {
                ++depth;
                if (depth > deepest) {
                    deepest = depth;
                    if (deepest > limit)
                        return limit + 1;
                }
                if (pugi::xml_node child = n.first_child()) {
                    n = child;
                    continue;
                }
                --depth;
            }
            while (!n.next_sibling()) {
                n = n.parent();
                if (n == root || !n)
                    return deepest;
                --depth;
            }
            n = n.next_sibling();
        }
        return deepest;
    }
};

} // namespace korvo::word
