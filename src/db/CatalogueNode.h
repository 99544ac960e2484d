#pragma once

#include "db/TMyRec.h"

#include <vector>

namespace korvo::db {

// One catalogue with its sub-catalogues, as a tree view shows them: children in the order they were
// read (by id within a parent).
struct CatalogueNode
{
    TMyRec rec;
    std::vector<CatalogueNode> children;

    // This node and all its descendants.
    int count() const
    {
        int n = 1;
        for (const CatalogueNode& c : children)
            n += c.count();
        return n;
    }
};

using CatalogueNodes = std::vector<CatalogueNode>;

inline int countNodes(const CatalogueNodes& nodes)
{
    int n = 0;
    for (const CatalogueNode& c : nodes)
        n += c.count();
    return n;
}

} // namespace korvo::db
