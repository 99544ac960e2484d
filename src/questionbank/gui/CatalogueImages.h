#pragma once

#include <QIcon>

namespace korvo::questionbank {

// The tree's images: 0 a closed catalogue, 1 an open one, 2 the mark of the active drag mode in the
// menu, 3 a locked root, 4 a root that has a password but was unlocked.
class CatalogueImages
{
public:
    enum Index
    {
        Closed = 0,
        Open = 1,
        Active = 2,
        Locked = 3,
        Unlocked = 4,
    };
    static QIcon icon(int index);
};

} // namespace korvo::questionbank
