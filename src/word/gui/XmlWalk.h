#pragma once

#include <pugixml.hpp>

#include <type_traits>

namespace korvo::word {

// Visits the elements of a subtree in document order without recursion (documents from outside may
// nest deeply). The visitor returns nothing to go on, or a Step.
class XmlWalk
{
public:
    enum class Step
    {
        Continue,
        SkipChildren,
        Stop,
    };

    template <typename F> static void elements(pugi::xml_node root, F&& visit)
    {
        if (!root)
            return;
        pugi::xml_node n = root;
        while (true) {
            bool descend = true;
            if (n.type() == pugi::node_element) {
                Step step = Step::Continue;
                if constexpr (std::is_same_v<decltype(visit(n)), Step>)
                    step = visit(n);
                else
                    visit(n);
                if (step == Step::Stop)
                    return;
                descend = step != Step::SkipChildren;
            }
            if (descend && n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n != root && !n.next_sibling())
                n = n.parent();
            if (n == root)
                return;
            n = n.next_sibling();
        }
    }
};

} // namespace korvo::word
